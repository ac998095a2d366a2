// The part of the viewer kit that talks to the page and to 3Dmol.js: it loads 3Dmol.js and the
// coordinate file, draws the molecule in the page's box, answers clicks, and provides what the
// pages call (Jmol.getAppletHtml, Jmol.script, and $ where the page has none) and the hook
// window.molsiteViewer. It runs in the browser only, after the pure parts of the kit.
(function (elements, molecule, measurement, settings) {
  "use strict";

  var cssColour = settings.cssColour, cssSize = settings.cssSize, escapeHtml = settings.escapeHtml;
  var pickColour = "#ffd700";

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

  var handedOver = {};
  var handedOverWaiting = {};

  /// Called by NAME.xyz.js with the coordinate file's name and text.
  window.molsiteCoordinates = function (name, text) {
    handedOver[name] = String(text);
    if (handedOverWaiting[name]) handedOverWaiting[name]();
  };

  /// The coordinate file's text: fetched over HTTP, from NAME.xyz.js when the page is a file.
  function loadCoordinates(file) {
    var address = encodeURIComponent(file);
    if (location.protocol === "file:") {
      return new Promise(function (resolve, reject) {
        if (handedOver[file] !== undefined) return resolve(handedOver[file]);
        handedOverWaiting[file] = function () { resolve(handedOver[file]); };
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
      return response.text();
    }, function (error) {
      throw new Error("it could not be loaded (" + error.message + ")");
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

  // ---- The viewer ----

  var viewerCount = 0;

  // How the molecule can be drawn, by name: 3Dmol.js's styles (balls sized by 3Dmol.js's van der
  // Waals radii, coloured by the atoms' colours).
  var drawingStyles = {
    ballsAndSticks: { stick: { radius: 0.12 }, sphere: { scale: 0.25 } }
  };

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
    this.atoms = [];
    this.bonds = [];
    this.hydrogenBonds = [];
    this.measurement = "";
    this.message = "";
    this.picked = [];
    this.marks = [];
    this.readout = null;
    this.view = null;
    this.model = null;
    this.style = "";
  }

  Viewer.prototype.html = function () {
    var light = isDark(this.background);
    return '<div id="' + this.boxId + '" class="molsite-viewer" style="position: relative; ' +
           "width: " + this.width + "; height: " + this.height + "; background: " +
           escapeHtml(this.background) + "; color: " + (light ? "#e8e8e8" : "#202020") +
           '; overflow: hidden"></div>' +
           '<div id="' + this.boxId + 'Bar" class="molsite-viewer-bar" style="font: normal 13px ' +
           'Arial, Helvetica, sans-serif; margin-top: 4px; width: ' + this.width + '">' +
           '<a href="#" id="' + this.boxId + 'Save">Save image</a></div>';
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
    var bar = document.getElementById(this.boxId + "Bar");
    if (bar) bar.style.display = "none";
  };

  /// Draws the molecule of the coordinate file's text in the box, or says in the box why not.
  Viewer.prototype.draw = function (box, text, $3Dmol) {
    var self = this;
    var read = molecule.readCoordinates(text);
    if (read.problem) return this.fail(box, read.problem);
    if (!webGLAvailable()) return this.fail(box, "this browser offers no WebGL, which the viewer draws with");
    var atoms = read.atoms;
    molecule.turnToPrincipalAxes(atoms);
    this.atoms = atoms;
    this.bonds = molecule.findBonds(atoms, this.settings.hydrogenPhosphorus);
    this.hydrogenBonds = this.settings.hydrogenBonds ? molecule.findHydrogenBonds(atoms, this.bonds) : [];

    var view;
    try {
      // Smoothed edges, without 3Dmol.js's drawing at twice the resolution on ordinary screens:
      // that costs a browser without a graphics processor (software WebGL) 2 to 3 times the time.
      view = $3Dmol.createViewer(box, { backgroundColor: this.background, antialias: true,
                                        upscale: false, minimumZoomToDistance: 2.5 });
    } catch (e) {
      return this.fail(box, "the browser could not start WebGL (" + e + ")");
    }
    if (!view) return this.fail(box, "the browser could not start WebGL");
    this.view = view;
    this.addModel();
    this.setStyle("ballsAndSticks");
    this.addHydrogenBonds();
    view.setClickable({}, true, function (atom) { self.pick(atom.index); });
    this.showFirstView();
    this.addReadout(box);
    this.connectBar();
    this.state = "drawn";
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
  };

  /// Draws the molecule in one of drawingStyles, by name (shown at the next render).
  Viewer.prototype.setStyle = function (name) {
    this.style = name;
    this.view.setStyle({}, drawingStyles[name]);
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
  /// filling it, and a view 1.25 times as wide leaves a margin for the balls.
  Viewer.prototype.showFirstView = function () {
    this.view.zoomTo();
    this.view.zoom(0.8);
    this.view.render();
  };

  /// The line in the box's top left corner that shows the last measurement.
  Viewer.prototype.addReadout = function (box) {
    this.readout = document.createElement("div");
    this.readout.className = "molsite-viewer-measurement";
    this.readout.setAttribute("style", "position: absolute; top: 8px; left: 10px; z-index: 1; " +
                              "font: normal 14px Arial, Helvetica, sans-serif; pointer-events: none");
    box.appendChild(this.readout);
  };

  /// What the bar under the box does: "Save image".
  Viewer.prototype.connectBar = function () {
    var self = this;
    var save = document.getElementById(this.boxId + "Save");
    if (save) {
      save.addEventListener("click", function (event) {
        event.preventDefault();
        self.saveImage();
      });
    }
  };

  /// A click on atom i: two picks give a distance, three an angle; a pick of an atom already
  /// picked clears the picks. The picked atoms are ringed and joined by thin lines; the value
  /// is shown in the box's top left corner.
  Viewer.prototype.pick = function (i) {
    var view = this.view, atoms = this.atoms, p = this.picked;
    var again = p.indexOf(i) >= 0;
    if (again || p.length === 3) this.clearPicks();
    if (again) return view.render();
    p = this.picked;
    p.push(i);
    this.marks.push(view.addSphere({ center: atoms[i], radius: 0.42, color: pickColour,
                                     opacity: 0.55 }));
    if (p.length > 1) {
      this.marks.push(view.addCylinder({ start: atoms[p[p.length - 2]], end: atoms[i],
                                         radius: 0.025, color: pickColour }));
    }
    if (p.length === 2) {
      this.measurement = measurement.distanceText(atoms, p[0], p[1]);
    } else if (p.length === 3) {
      this.measurement = measurement.angleText(atoms, p[0], p[1], p[2]);
    }
    this.readout.textContent = p.length > 1 ? this.measurement : "";
    view.render();
  };

  Viewer.prototype.clearPicks = function () {
    var view = this.view;
    this.marks.forEach(function (mark) { view.removeShape(mark); });
    this.marks = [];
    this.picked = [];
    this.readout.textContent = "";
  };

  Viewer.prototype.saveImage = function () {
    this.view.render();
    var link = document.createElement("a");
    link.href = this.view.pngURI();
    link.download = this.file.replace(/^.*\//, "").replace(/\.xyz$/i, "") + ".png";
    document.body.appendChild(link);
    link.click();
    link.remove();
  };

  Viewer.prototype.atomOnScreen = function (i) {
    if (!this.view || !this.atoms[i]) return null;
    var at = this.view.modelToScreen(this.atoms[i]);
    return { x: at.x - window.pageXOffset, y: at.y - window.pageYOffset };
  };

  function publish(viewer) {
    var hook = {};
    ["state", "file", "measurement", "message"].forEach(function (key) {
      Object.defineProperty(hook, key, { enumerable: true, get: function () { return viewer[key]; } });
    });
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
})(molsiteKit.elements, molsiteKit.molecule, molsiteKit.measurement, molsiteKit.settings);
