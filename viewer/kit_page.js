// The part of the viewer kit that talks to the page and to 3Dmol.js: it loads 3Dmol.js and the
// coordinate file, draws the molecule in the page's box, answers clicks, and provides what the
// pages call (Jmol.getAppletHtml, Jmol.script, and $ where the page has none) and the hook
// window.molsiteViewer. The bar and the keys are kit_controls.js's. It runs in the browser only,
// after the other parts of the kit.
(function (elements, molecule, measurement, settings, kitView, controls) {
  "use strict";

  var cssColour = settings.cssColour, cssSize = settings.cssSize, escapeHtml = settings.escapeHtml;
  var pickColour = "#ffd700";
  var spinSpeed = 30; // degrees a second

  var kitFolder = (function () {
    var script = document.currentScript;
    if (!script) {
      var scripts = document.getElementsByTagName("script");
      for (var i = scripts.length - 1; i >= 0; i--) {
        if (/JSmol\.min\.js(\?.*)?$/.test(scripts[i].src)) script = scripts[i];
      }
    }
    return script ? script.src.replace(/[^\/]*$/, "") : "../../jsmol/";
  })();

  /// True for a dark colour, so that text on it is drawn light.
  function isDark(colour) {
    var probe = document.createElement("canvas").getContext("2d");
    if (!probe) return true;
    probe.fillStyle = "#000";
    probe.fillStyle = colour;
    var rgb = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(probe.fillStyle);
    if (!rgb) return true;
    var r = parseInt(rgb[1], 16), g = parseInt(rgb[2], 16), b = parseInt(rgb[3], 16);
    return 0.299 * r + 0.587 * g + 0.114 * b < 128;
  }

  /// Hands the browser a file to save under `name`, from the address `url`.
  function saveAs(url, name) {
    var link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  // ---- Loading ----

  var library = null;

  /// 3Dmol.js, loaded once from the kit's folder.
  function loadLibrary() {
    if (!library) {
      library = new Promise(function (resolve, reject) {
        if (window.$3Dmol) return resolve(window.$3Dmol);
        var script = document.createElement("script");
        script.src = kitFolder + "3Dmol-min.js";
        script.onload = function () {
          if (window.$3Dmol) resolve(window.$3Dmol);
          else reject(new Error("3Dmol-min.js in the jsmol folder is not 3Dmol.js"));
        };
        script.onerror = function () {
          reject(new Error("3Dmol-min.js could not be loaded from the jsmol folder"));
        };
        document.head.appendChild(script);
      });
    }
    return library;
  }
  loadLibrary().catch(function () {}); // started at once; its fault is shown by each viewer
  controls.addViewportTag();

  var handedOver = {};
  var handedOverWaiting = {};

  /// Called by NAME.xyz.js with the coordinate file's name and text.
  window.molsiteCoordinates = function (name, text) {
    handedOver[name] = String(text);
    if (handedOverWaiting[name]) handedOverWaiting[name]();
  };

  /// The coordinate file: {text, bytes}, fetched over HTTP (bytes as the server sent them), from
  /// NAME.xyz.js when the page is a file (bytes null: the text is the file's, which molsite
  /// writes in ASCII).
  function loadCoordinates(file) {
    var address = encodeURIComponent(file);
    if (location.protocol === "file:") {
      return new Promise(function (resolve, reject) {
        var done = function () { resolve({ text: handedOver[file], bytes: null }); };
        if (handedOver[file] !== undefined) return done();
        handedOverWaiting[file] = done;
        var script = document.createElement("script");
        script.src = address + ".js";
        script.onload = function () {
          if (handedOver[file] === undefined) {
            reject(new Error(file + ".js does not hold the coordinates of " + file));
          }
        };
        script.onerror = function () {
          reject(new Error("a page opened from disk (file://) cannot read it. Serve the site " +
                           "(python3 -m http.server in the folder that holds \"HTML Files\" and " +
                           "jsmol, then open http://localhost:8000/) or build it with " +
                           "molsite --offline"));
        };
        document.head.appendChild(script);
      });
    }
    return fetch(address, { cache: "no-cache" }).then(function (response) {
      if (!response.ok) {
        throw new Error("it could not be loaded (HTTP " + response.status +
                        (response.statusText ? " " + response.statusText : "") + ")");
      }
      return response.arrayBuffer();
    }, function (error) {
      throw new Error("it could not be loaded (" + error.message + ")");
    }).then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      return { text: new TextDecoder().decode(bytes), bytes: bytes };
    });
  }

  function webGLAvailable() {
    try {
      if (!window.WebGLRenderingContext) return false;
      var canvas = document.createElement("canvas");
      var gl = canvas.getContext("webgl2") || canvas.getContext("webgl");
      if (!gl) return false;
      // A browser keeps only a few contexts at a time: give this one back at once.
      var lose = gl.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  /// Waits until the element with this id is in the page (the page inserts the box's HTML
  /// right after asking for it).
  function whenInPage(id) {
    return new Promise(function (resolve) {
      var element = document.getElementById(id);
      if (element) return resolve(element);
      var watcher = new MutationObserver(function () {
        var found = document.getElementById(id);
        if (found) {
          watcher.disconnect();
          resolve(found);
        }
      });
      watcher.observe(document.documentElement, { childList: true, subtree: true });
    });
  }

  /// 3Dmol.js sizes its canvas by the screen's pixel ratio, which it reads itself: each of its
  /// renderers is given kitView.canvasPixelRatio instead, for as long as it sizes the canvas.
  function capPixelRatio(renderer) {
    var prototype = Object.getPrototypeOf(renderer);
    if (prototype.molsiteCappedSetSize) return;
    var setSize = prototype.setSize;
    prototype.setSize = function (width, height) {
      var screens = Object.getOwnPropertyDescriptor(window, "devicePixelRatio");
      Object.defineProperty(window, "devicePixelRatio", {
        value: kitView.canvasPixelRatio(window.devicePixelRatio), configurable: true });
      try {
        return setSize.call(this, width, height);
      } finally {
        if (screens) Object.defineProperty(window, "devicePixelRatio", screens);
        else delete window.devicePixelRatio;
      }
    };
    prototype.molsiteCappedSetSize = true;
  }

  // ---- The viewer ----

  var viewerCount = 0;

  function Viewer(id, info) {
    info = info || {};
    var given = settings.readScript(String(info.script || ""));
    this.id = id;
    this.file = given.file;
    this.settings = given;
    this.background = cssColour(info.color);
    this.width = cssSize(info.width, 500);
    this.height = cssSize(info.height, 500);
    this.boxId = "molsiteViewer" + (++viewerCount);
    this.state = "loading";
    this.drawnAt = null;
    this.coordinates = null;
    this.atoms = [];
    this.bonds = [];
    this.hydrogenBonds = [];
    this.measurement = "";
    this.measured = null;
    this.message = "";
    this.picked = [];
    this.marks = [];          // the picks' spheres and lines
    this.measureMarks = [];   // the measurement's arc
    this.measureLabels = [];  // the measurement's value in the scene
    this.atomLabels = [];
    this.labelsShown = false;
    this.spinning = false;
    this.spinFrames = 0;
    this.readout = null;
    this.view = null;
    this.model = null;
    this.styleName = "";
    this.firstView = null;
    this.hover = function () {};
  }

  Viewer.prototype.html = function () {
    var light = isDark(this.background);
    controls.addStyleSheet(); // before the bar shows
    return '<div id="' + this.boxId + '" class="molsite-viewer" style="position: relative; ' +
           "width: " + this.width + "; height: " + this.height + "; background: " +
           escapeHtml(this.background) + "; color: " + (light ? "#e8e8e8" : "#202020") +
           '; overflow: hidden"></div>' +
           controls.barHtml(this.boxId, this.file.replace(/^.*\//, ""), this.width);
  };

  Viewer.prototype.start = function () {
    var self = this;
    var inPage = whenInPage(this.boxId);
    var coordinates = this.file ? loadCoordinates(this.file)
                                : Promise.reject(new Error("the page names no coordinate file"));
    Promise.all([inPage, coordinates, loadLibrary()]).then(function (ready) {
      self.draw(ready[0], ready[1], ready[2]);
    }).catch(function (error) {
      inPage.then(function (box) { self.fail(box, (error && error.message) || String(error)); });
    });
  };

  Viewer.prototype.fail = function (box, cause) {
    var name = this.file || "the molecule";
    this.state = "failed";
    this.message = "The viewer cannot show " + name + ": " + cause + ".";
    box.innerHTML = '<div class="molsite-viewer-message" style="padding: 16px; font: normal ' +
                    '14px/1.4 Arial, Helvetica, sans-serif; white-space: normal">' +
                    escapeHtml(this.message) + "</div>";
    controls.fitToWindow(this, box);
    var bar = document.getElementById(this.boxId + "Bar");
    if (bar) bar.style.display = "none";
  };

  /// Draws the molecule of the coordinate file in the box, or says in the box why not.
  Viewer.prototype.draw = function (box, coordinates, $3Dmol) {
    var self = this;
    var read = molecule.readCoordinates(coordinates.text);
    if (read.problem) return this.fail(box, read.problem);
    if (!webGLAvailable()) return this.fail(box, "this browser offers no WebGL, which the viewer draws with");
    this.coordinates = coordinates;
    var atoms = read.atoms;
    molecule.turnToPrincipalAxes(atoms);
    this.atoms = atoms;
    this.bonds = molecule.findBonds(atoms, this.settings.hydrogenPhosphorus);
    this.hydrogenBonds = this.settings.hydrogenBonds ? molecule.findHydrogenBonds(atoms, this.bonds) : [];

    controls.fitToWindow(this, box);
    var view;
    try {
      // Smoothed edges, without 3Dmol.js's drawing at twice the resolution on ordinary screens:
      // that costs a browser without a graphics processor (software WebGL) 2 to 3 times the time.
      view = $3Dmol.createViewer(box, { backgroundColor: this.background, antialias: true,
                                        upscale: false, minimumZoomToDistance: 2.5, hoverDuration: 150 });
    } catch (e) {
      return this.fail(box, "the browser could not start WebGL (" + e + ")");
    }
    if (!view) return this.fail(box, "the browser could not start WebGL");
    this.view = view;
    capPixelRatio(view.getRenderer());
    view.resize();
    view.setCameraParameters({ fov: kitView.fieldOfView });
    this.addModel();
    this.setStyle(kitView.styleNames[0]);
    this.addHydrogenBonds();
    view.setClickable({}, true, function (atom) { self.pick(atom.index); });
    view.setHoverable({}, true, function (atom) { self.hover(atom.index); }, function () { self.hover(null); });
    this.showFirstView();
    this.addReadout(box);
    controls.connect(this, box);
    this.state = "drawn";
    this.drawnAt = performance.now();
  };

  /// The atoms and bonds as 3Dmol.js's model, each atom in its element's colour from molsite's
  /// table (a pseudo-atom, which has none, in 3Dmol.js's colour for an unknown element).
  Viewer.prototype.addModel = function () {
    var atoms = this.atoms;
    var modelAtoms = atoms.map(function (atom, i) {
      return { elem: atom.elem, atom: measurement.atomName(atoms, i), x: atom.x, y: atom.y, z: atom.z,
               color: elements.colour(atom.elem), index: i, serial: i + 1, bonds: [], bondOrder: [] };
    });
    this.bonds.forEach(function (bond) {
      modelAtoms[bond[0]].bonds.push(bond[1]);
      modelAtoms[bond[0]].bondOrder.push(1);
      modelAtoms[bond[1]].bonds.push(bond[0]);
      modelAtoms[bond[1]].bondOrder.push(1);
    });
    this.model = this.view.addModel();
    this.model.addAtoms(modelAtoms);
    var present = {};
    atoms.forEach(function (atom) { present[atom.elem] = true; });
    this.elementsPresent = Object.keys(present);
  };

  /// Draws the molecule in one of kitView's drawing styles, by name.
  Viewer.prototype.setStyle = function (name) {
    var view = this.view;
    this.styleName = name;
    this.elementsPresent.forEach(function (elem) { view.setStyle({ elem: elem }, kitView.styleOf(name, elem)); });
    view.render();
  };

  /// The hydrogen bonds as dashed lines, in a colour that shows on the background.
  Viewer.prototype.addHydrogenBonds = function () {
    var view = this.view, atoms = this.atoms;
    var dashColour = isDark(this.background) ? "#7fd0ff" : "#1060c0";
    this.hydrogenBonds.forEach(function (pair) {
      view.addCylinder({ start: atoms[pair[0]], end: atoms[pair[1]], radius: 0.04,
                         color: dashColour, dashed: true, dashLength: 0.12, gapLength: 0.12,
                         fromCap: 1, toCap: 1 });
    });
  };

  /// The first view: the molecule (turned onto its principal axes) in the middle of the box.
  /// zoomTo fits the sphere around the centre that holds every atom, so the molecule stays in
  /// the box in any orientation; a radius of at least 2.5 Å keeps a small molecule from
  /// filling it, and a view 1.25 times as wide leaves a margin for the balls (the sphere spans
  /// kitView.firstShare of the box). The wheel, pinch and keys then zoom within kitView's
  /// limits around that sphere.
  Viewer.prototype.showFirstView = function () {
    this.view.zoomTo();
    this.view.zoom(kitView.firstShare);
    this.firstView = this.view.getView();
    var limits = kitView.zoomLimits(this.atoms);
    this.view.setZoomLimits(limits.nearest, limits.farthest);
    this.view.render();
  };

  /// Back to the first view's orientation and zoom.
  Viewer.prototype.resetView = function () {
    this.view.setView(this.firstView);
  };

  /// Turns the molecule about the box's horizontal ("x") or vertical ("y") axis.
  Viewer.prototype.turn = function (axis, degrees) {
    this.view.setView(kitView.turned(this.view.getView(), axis, degrees));
  };

  /// Zooms in (factor above 1) or out, within the zoom limits.
  Viewer.prototype.zoomBy = function (factor) {
    this.view.zoom(factor);
  };

  /// Spins the molecule about the box's vertical axis, one turn in 12 seconds, a step each
  /// frame the browser draws; or stops.
  Viewer.prototype.spin = function (on) {
    var self = this, token = {}, last = null;
    this.spinning = on;
    this.spinToken = token;
    if (!on) return;
    var frame = function (now) {
      if (self.spinToken !== token) return;
      if (last !== null) {
        self.turn("y", spinSpeed * Math.min(now - last, 100) / 1000);
        self.spinFrames++;
      }
      last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  };

  /// The text of atom i's label: its symbol and place in the file.
  Viewer.prototype.atomLabel = function (i) {
    return measurement.atomName(this.atoms, i);
  };

  /// Shows or hides every atom's label.
  Viewer.prototype.showLabels = function (on) {
    var view = this.view, self = this;
    this.labelsShown = on;
    if (this.atomLabels.length) {
      // 3Dmol.js draws the scene again for each label it removes (seconds for a thousand
      // atoms): all of them go at once, and the measurement's label comes back.
      this.atomLabels.forEach(function (label) { label.dispose(); });
      this.atomLabels = [];
      this.measureLabels = [];
      view.removeAllLabels();
      this.showMeasurement();
    }
    if (on) {
      // White on a dark, half-transparent plate: readable on white hydrogens and on any background.
      this.atomLabels = this.atoms.map(function (atom, i) {
        return view.addLabel(self.atomLabel(i), { position: atom, font: "Arial", fontSize: 11, fontColor: "#ffffff",
                                                  backgroundColor: "#000000", backgroundOpacity: 0.55,
                                                  inFront: true, alignment: "center" }, undefined, true);
      });
    }
    view.render();
  };

  /// `callback(i)` is called with the atom under the pointer, and with null when it leaves.
  Viewer.prototype.onHover = function (callback) {
    this.hover = callback;
  };

  /// The line in the box's top left corner that shows the last measurement.
  Viewer.prototype.addReadout = function (box) {
    this.readout = document.createElement("div");
    this.readout.className = "molsite-viewer-measurement";
    this.readout.setAttribute("style", "position: absolute; top: 8px; left: 10px; z-index: 1; " +
                              "font: normal 14px Arial, Helvetica, sans-serif; pointer-events: none");
    this.readout.setAttribute("aria-live", "polite");
    box.appendChild(this.readout);
  };

  /// A click on atom i: two picks give a distance, three an angle, four a dihedral angle; a
  /// fifth starts anew, and a pick of an atom already picked clears the picks. The picked atoms
  /// are ringed and joined by thin lines; the value is shown in the box's top left corner and
  /// in the scene, beside the line, the angle's arc or the middle bond.
  Viewer.prototype.pick = function (i) {
    var view = this.view, atoms = this.atoms;
    var again = this.picked.indexOf(i) >= 0;
    if (again || this.picked.length === 4) this.clearMeasurement();
    if (again) return;
    var p = this.picked;
    p.push(i);
    this.marks.push(view.addSphere({ center: atoms[i], radius: 0.42, color: pickColour, opacity: 0.55 }));
    if (p.length > 1) {
      this.marks.push(view.addCylinder({ start: atoms[p[p.length - 2]], end: atoms[i],
                                         radius: 0.025, color: pickColour }));
    }
    this.showMeasurement();
    view.render();
  };

  /// The measurement of the picked atoms, in the box's corner and in the scene.
  Viewer.prototype.showMeasurement = function () {
    var view = this.view, atoms = this.atoms, p = this.picked;
    this.measureMarks.forEach(function (mark) { view.removeShape(mark); });
    this.measureLabels.forEach(function (label) { view.removeLabel(label); });
    this.measureMarks = [];
    this.measureLabels = [];
    var measured = measurement.measure(atoms, p);
    this.measured = measured;
    this.measurement = measured ? measured.text : "";
    this.readout.textContent = measured ? measured.text : "";
    if (!measured) return;
    var at = function (i) { return atoms[p[i]]; };
    var middle = function (a, b) { return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, z: (a.z + b.z) / 2 }; };
    var place;
    if (measured.kind === "angle") {
      // Half way along the shorter arm: outside the vertex's ball of balls and sticks.
      var radius = 0.5 * Math.min(measurement.distance(at(0), at(1)), measurement.distance(at(2), at(1)));
      var points = measurement.arc(at(0), at(1), at(2), radius, 16);
      for (var k = 1; k < points.length; k++) {
        this.measureMarks.push(view.addCylinder({ start: points[k - 1], end: points[k], radius: 0.02,
                                                  color: pickColour, fromCap: 1, toCap: 1 }));
      }
      // The value beyond the arc's middle, clear of it.
      place = points.length ? measurement.arc(at(0), at(1), at(2), 2 * radius, 2)[1] : at(1);
    } else {
      place = measured.kind === "distance" ? middle(at(0), at(1)) : middle(at(1), at(2));
    }
    this.measureLabels.push(view.addLabel(measured.label, {
      position: place, font: "Arial", fontSize: 13, fontColor: "#000000", backgroundColor: pickColour,
      backgroundOpacity: 0.85, inFront: true, alignment: "center" }));
  };

  /// Clears the picks and their measurement.
  Viewer.prototype.clearMeasurement = function () {
    var view = this.view;
    this.marks.forEach(function (mark) { view.removeShape(mark); });
    this.marks = [];
    this.picked = [];
    this.showMeasurement();
    view.render();
  };

  /// The coordinate file's name without its folder: "Water.xyz".
  Viewer.prototype.fileName = function () {
    return this.file.replace(/^.*\//, "");
  };

  /// Saves the view as NAME.png, with the measurement shown in the box's corner.
  Viewer.prototype.saveImage = function () {
    this.view.render();
    var canvas = this.view.getCanvas();
    var image = document.createElement("canvas");
    image.width = canvas.width;
    image.height = canvas.height;
    var context = image.getContext("2d");
    context.drawImage(canvas, 0, 0);
    if (this.measured) {
      // As the readout stands in the box: 14-pixel Arial, 10 pixels from the left, 8 from the top.
      var scale = canvas.width / canvas.getBoundingClientRect().width;
      context.font = 14 * scale + "px Arial, Helvetica, sans-serif";
      context.textBaseline = "top";
      context.fillStyle = getComputedStyle(this.readout).color;
      context.fillText(this.measured.text, 10 * scale, 8 * scale);
    }
    saveAs(image.toDataURL("image/png"), this.fileName().replace(/\.xyz$/i, "") + ".png");
  };

  /// Saves the coordinate file as it came: over HTTP the bytes the server sent, from disk the
  /// text that NAME.xyz.js handed over.
  Viewer.prototype.downloadCoordinates = function () {
    var blob = new Blob([this.coordinates.bytes || this.coordinates.text], { type: "chemical/x-xyz" });
    var url = URL.createObjectURL(blob);
    saveAs(url, this.fileName());
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  };

  /// The box changed its size (full screen): 3Dmol.js fits its canvas.
  Viewer.prototype.resized = function () {
    if (this.view) this.view.resize();
  };

  Viewer.prototype.atomOnScreen = function (i) {
    if (!this.view || !this.atoms[i]) return null;
    var at = this.view.modelToScreen(this.atoms[i]);
    return { x: at.x - window.pageXOffset, y: at.y - window.pageYOffset };
  };

  function publish(viewer) {
    var hook = {};
    ["state", "file", "measurement", "message", "drawnAt", "spinFrames"].forEach(function (key) {
      Object.defineProperty(hook, key, { enumerable: true, get: function () { return viewer[key]; } });
    });
    Object.defineProperty(hook, "style", { enumerable: true, get: function () { return viewer.styleName; } });
    Object.defineProperty(hook, "atoms", { enumerable: true, get: function () {
      return viewer.model ? viewer.model.selectedAtoms({}).length : 0;
    } });
    Object.defineProperty(hook, "bonds", { enumerable: true, get: function () {
      return viewer.state === "drawn" ? viewer.bonds.length : 0;
    } });
    Object.defineProperty(hook, "hydrogenBonds", { enumerable: true, get: function () {
      return viewer.state === "drawn" ? viewer.hydrogenBonds.length : 0;
    } });
    hook.atomOnScreen = function (i) { return viewer.atomOnScreen(i); };
    window.molsiteViewer = Object.freeze(hook);
  }

  // ---- What the pages call ----

  window.Jmol = window.Jmol || {};
  window.Jmol.getAppletHtml = function (id, info) {
    var viewer = new Viewer(id, info);
    window[id] = viewer;
    if (!window.molsiteViewer) publish(viewer);
    viewer.start();
    return viewer.html();
  };
  window.Jmol.script = function () {};

  if (window.$ === undefined) {
    var whenParsed = function (fn) {
      if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", function () { fn(); });
      } else {
        setTimeout(fn, 0);
      }
    };
    window.$ = function (what) {
      if (typeof what === "function") return whenParsed(what);
      var elements = [];
      if (what === document || what === window) {
        elements = [document];
      } else if (typeof what === "string") {
        elements = Array.prototype.slice.call(document.querySelectorAll(what));
      } else if (what && what.nodeType) {
        elements = [what];
      }
      return {
        length: elements.length,
        ready: function (fn) { whenParsed(fn); return this; },
        html: function (html) {
          if (html === undefined) return elements.length ? elements[0].innerHTML : undefined;
          elements.forEach(function (element) { element.innerHTML = html; });
          return this;
        }
      };
    };
  }
})(molsiteKit.elements, molsiteKit.molecule, molsiteKit.measurement, molsiteKit.settings, molsiteKit.view,
   molsiteKit.controls);
