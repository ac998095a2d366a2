// The viewer's controls around the drawing: the bar under the box (drawing styles, labels,
// spin, reset, full screen, clearing the measurements, the coordinate file, the image, the
// catalogue and a line of help), the keys of the box, full screen, the label shown over an atom
// under the pointer, and the fitting of the box into a phone's or a small window's width. It
// runs in the browser only; the viewer it serves is kit_page.js's.
(function (settings, kitView) {
  "use strict";

  var escapeHtml = settings.escapeHtml;

  var styleTitles = {
    ballsAndSticks: "Balls and sticks", sticks: "Sticks", spaceFilling: "Space filling", wireFrame: "Wire frame"
  };

  // One style sheet for every viewer of the page, put in at the first: small grey buttons that
  // show which are on, the focus of the keyboard, and the box in full screen.
  var styleSheet = [
    ".molsite-viewer canvas { touch-action: none; }",
    ".molsite-viewer:focus { outline: none; }",
    ".molsite-viewer:focus-visible { outline: 2px solid #3b82f6; outline-offset: 2px; }",
    ".molsite-viewer-bar { font: normal 12px/1.3 Arial, Helvetica, sans-serif; color: #333; margin-top: 6px; }",
    // Each button wraps on its own; a group of buttons ends with a wider gap.
    ".molsite-viewer-bar button, .molsite-viewer-leave { font: inherit; color: #222; background: #f4f4f4; " +
        "border: 1px solid #c8c8c8; border-radius: 3px; padding: 3px 5px; margin: 0 4px 4px 0; min-height: 24px; " +
        "vertical-align: middle; cursor: pointer; }",
    ".molsite-viewer-controls > span > :last-child { margin-right: 8px; }",
    ".molsite-viewer-bar button:hover { background: #e9e9e9; border-color: #a8a8a8; }",
    ".molsite-viewer-bar button[aria-pressed=\"true\"] { background: #dce7f6; border-color: #7096c8; color: #0e2d58; }",
    ".molsite-viewer-bar :focus-visible, .molsite-viewer-leave:focus-visible { outline: 2px solid #3b82f6; outline-offset: 1px; }",
    ".molsite-viewer-bar a { color: #1a4f9c; vertical-align: middle; }",
    ".molsite-viewer-help { margin-top: 1px; color: #6a6a6a; font-size: 11px; }",
    "@media (pointer: coarse) { .molsite-viewer-bar button { min-height: 32px; padding: 4px 9px; } }",
    ".molsite-viewer-leave { display: none; position: absolute; top: 8px; right: 8px; z-index: 2; " +
        "font: normal 12px Arial, Helvetica, sans-serif; }",
    ".molsite-viewer:fullscreen .molsite-viewer-leave, .molsite-viewer.molsite-viewer-filling .molsite-viewer-leave { display: block; }",
    ".molsite-viewer.molsite-viewer-filling { position: fixed !important; top: 0; left: 0; width: 100% !important; " +
        "height: 100% !important; z-index: 2147483647; }",
    ".molsite-viewer-tip { display: none; position: absolute; z-index: 2; pointer-events: none; padding: 1px 5px; " +
        "border-radius: 3px; font: normal 12px Arial, Helvetica, sans-serif; background: rgba(0, 0, 0, 0.72); color: #fff; }"
  ].join("\n");

  function addStyleSheet() {
    if (document.getElementById("molsite-viewer-style")) return;
    var style = document.createElement("style");
    style.id = "molsite-viewer-style";
    style.textContent = styleSheet;
    (document.head || document.documentElement).appendChild(style);
  }

  /// A phone shows a page without a viewport tag as a desktop page of 980 pixels, shrunk to the
  /// screen (the box a third of its size): the kit adds the tag that shows it at the screen's
  /// width, where the page has none.
  function addViewportTag() {
    if (document.querySelector('meta[name="viewport"]')) return;
    var meta = document.createElement("meta");
    meta.name = "viewport";
    meta.content = "width=device-width, initial-scale=1";
    (document.head || document.documentElement).appendChild(meta);
  }

  function button(attributes, text) {
    return "<button type=\"button\" " + attributes + ">" + escapeHtml(text) + "</button>";
  }

  /// The bar under the box: its HTML, for the viewer's box of id `boxId` and the coordinate
  /// file `fileName`, `width` wide (CSS).
  function barHtml(boxId, fileName, width) {
    var styles = kitView.styleNames.map(function (name, i) {
      return button('data-style="' + name + '" aria-pressed="' + (i === 0) + '"', styleTitles[name]);
    }).join("");
    return '<div id="' + boxId + 'Bar" class="molsite-viewer-bar" style="width: ' + escapeHtml(width) + '">' +
           '<div class="molsite-viewer-controls">' +
           '<span role="group" aria-label="Drawing style">' + styles + "</span>" +
           '<span role="group" aria-label="View">' +
           button('data-action="labels" aria-pressed="false"', "Atom labels") +
           button('data-action="spin" aria-pressed="false"', "Spin") +
           button('data-action="reset"', "Reset view") +
           button('data-action="fullScreen" aria-pressed="false"', "Full screen") + "</span>" +
           '<span role="group" aria-label="Measurements and files">' +
           button('data-action="clear"', "Clear measurements") +
           button('data-action="download" title="' + escapeHtml("Download " + fileName) + '"', "Download .xyz") +
           button('data-action="save" title="Save the view as a PNG image"', "Save image") +
           '<a class="molsite-viewer-catalogue" hidden>Catalogue</a></span></div>' +
           '<div class="molsite-viewer-help" id="' + boxId + 'Help">Drag: turn \u00b7 Wheel, pinch: zoom \u00b7 ' +
           "Click 2\u20134 atoms: measure \u00b7 Keys: arrows, + \u2212, 0, Esc</div></div>";
  }

  /// The box's and the bar's width fitted to the window's, where the window is narrower than the
  /// page's box (a phone): the box keeps the page's shape.
  function fitToWindow(viewer, box) {
    var width = parseFloat(viewer.width), height = parseFloat(viewer.height);
    if (!/px$/.test(viewer.width) || !/px$/.test(viewer.height)) return;
    var left = box.getBoundingClientRect().left + window.pageXOffset;
    var available = document.documentElement.clientWidth - left - Math.min(left, 8);
    var size = kitView.fittedSize(width, height, available);
    box.style.width = size.width + "px";
    box.style.height = size.height + "px";
    var bar = document.getElementById(viewer.boxId + "Bar");
    if (bar) bar.style.width = size.width + "px";
  }

  function fullScreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  /// Full screen: the box fills the screen, or, where the browser offers no full screen for it
  /// (a phone's), the window; Esc, or the button in the box's corner, leaves.
  function isFullScreen(box) {
    return fullScreenElement() === box || box.classList.contains("molsite-viewer-filling");
  }

  function setFullScreen(viewer, box, on) {
    if (on === isFullScreen(box)) return;
    var fill = function () {
      box.classList.toggle("molsite-viewer-filling", on);
      fullScreenChanged(viewer, box);
    };
    if (on) {
      var ask = box.requestFullscreen || box.webkitRequestFullscreen;
      if (!ask) return fill();
      var asked = ask.call(box);
      if (asked && asked.catch) asked.catch(fill);
    } else if (box.classList.contains("molsite-viewer-filling")) {
      fill();
    } else {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    }
  }

  function fullScreenChanged(viewer, box) {
    var bar = document.getElementById(viewer.boxId + "Bar");
    var on = isFullScreen(box);
    if (bar) bar.querySelector('[data-action="fullScreen"]').setAttribute("aria-pressed", String(on));
    if (on) box.focus({ preventScroll: true });
    viewer.resized();
  }

  /// Shows which of the bar's toggles are on: the style, labels and spin.
  function showState(viewer) {
    var bar = document.getElementById(viewer.boxId + "Bar");
    if (!bar) return;
    Array.prototype.forEach.call(bar.querySelectorAll("[data-style]"), function (b) {
      b.setAttribute("aria-pressed", String(b.getAttribute("data-style") === viewer.styleName));
    });
    bar.querySelector('[data-action="labels"]').setAttribute("aria-pressed", String(viewer.labelsShown));
    bar.querySelector('[data-action="spin"]').setAttribute("aria-pressed", String(viewer.spinning));
  }

  /// The label shown over the atom under the pointer ("O1").
  function showTip(viewer, box, tip, i) {
    var at = viewer.atomOnScreen(i), area = box.getBoundingClientRect();
    if (!at) return;
    tip.textContent = viewer.atomLabel(i);
    tip.style.left = Math.round(at.x - area.left + 10) + "px";
    tip.style.top = Math.round(at.y - area.top - 26) + "px";
    tip.style.display = "block";
  }

  /// Shows the link to the list's catalogue once the site is known to have one: over HTTP a HEAD
  /// request tells. A page opened from disk cannot ask (the browser reads no other file for it),
  /// and a site built with --no-catalogue has none: a link that may lead nowhere is worse than
  /// none, so from disk there is no link.
  function findCatalogue(link) {
    if (!/^https?:$/.test(location.protocol)) return;
    var back = Array.prototype.filter.call(document.getElementsByTagName("a"), function (a) {
      return /\(Back\)/.test(a.textContent) && kitView.catalogueAddress(a.getAttribute("href"));
    })[0];
    if (!back) return;
    var address = kitView.catalogueAddress(back.getAttribute("href"));
    fetch(address, { method: "HEAD", cache: "no-cache" }).then(function (response) {
      if (!response.ok) return;
      link.href = address;
      link.hidden = false;
    }, function () {});
  }

  /// Connects the bar, the keys, the pointer's labels and full screen to the drawn viewer.
  function connect(viewer, box) {
    var bar = document.getElementById(viewer.boxId + "Bar");
    var actions = {
      labels: function () { viewer.showLabels(!viewer.labelsShown); },
      spin: function () { viewer.spin(!viewer.spinning); },
      reset: function () { viewer.resetView(); },
      fullScreen: function () { setFullScreen(viewer, box, !isFullScreen(box)); },
      clear: function () { viewer.clearMeasurement(); },
      download: function () { viewer.downloadCoordinates(); },
      save: function () { viewer.saveImage(); }
    };
    if (bar) {
      bar.addEventListener("click", function (event) {
        var target = event.target.closest ? event.target.closest("button") : null;
        if (!target) return;
        var style = target.getAttribute("data-style"), action = target.getAttribute("data-action");
        if (style) viewer.setStyle(style);
        else if (actions[action]) actions[action]();
        showState(viewer);
      });
      findCatalogue(bar.querySelector(".molsite-viewer-catalogue"));
    }

    box.setAttribute("tabindex", "0");
    box.setAttribute("role", "application");
    box.setAttribute("aria-label", "Molecule " + viewer.file.replace(/^.*\//, "") +
                                   ", turned with the arrow keys and zoomed with + and -");
    box.setAttribute("aria-describedby", viewer.boxId + "Help");
    // 3Dmol.js keeps a click in the box from moving the focus there: the keys then go nowhere.
    box.addEventListener("mousedown", function () { box.focus({ preventScroll: true, focusVisible: false }); });
    box.addEventListener("keydown", function (event) {
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      var action = kitView.keyAction(event.key);
      if (!action) return;
      event.preventDefault();
      if (action.turn) viewer.turn(action.turn[0], action.turn[1]);
      else if (action.zoom) viewer.zoomBy(action.zoom);
      else if (action.reset) viewer.resetView();
      else if (isFullScreen(box)) setFullScreen(viewer, box, false);
      else viewer.clearMeasurement();
    });

    var leave = document.createElement("button");
    leave.type = "button";
    leave.className = "molsite-viewer-leave";
    leave.textContent = "Leave full screen";
    leave.addEventListener("click", function () { setFullScreen(viewer, box, false); });
    leave.addEventListener("mousedown", function (event) { event.stopPropagation(); });
    box.appendChild(leave);
    document.addEventListener("fullscreenchange", function () { fullScreenChanged(viewer, box); });
    document.addEventListener("webkitfullscreenchange", function () { fullScreenChanged(viewer, box); });

    // The label under the pointer: 3Dmol.js finds the atom a moment after the pointer stops, so
    // it may answer once the pointer has left the box, where no label belongs.
    var tip = document.createElement("div"), pointerInside = box.matches(":hover");
    tip.className = "molsite-viewer-tip";
    box.appendChild(tip);
    viewer.onHover(function (i) {
      if (i === null || !pointerInside) tip.style.display = "none";
      else showTip(viewer, box, tip, i);
    });
    box.addEventListener("mouseenter", function () { pointerInside = true; });
    box.addEventListener("mousedown", function () { tip.style.display = "none"; });
    box.addEventListener("mouseleave", function () {
      pointerInside = false;
      tip.style.display = "none";
    });

    // The page's empty link to Jmol.script would be a stop of the Tab key that does nothing.
    Array.prototype.forEach.call(document.querySelectorAll('a[href^="javascript:Jmol.script"]'), function (a) {
      if (a.textContent.trim() === "") {
        a.setAttribute("tabindex", "-1");
        a.setAttribute("aria-hidden", "true");
      }
    });
    window.addEventListener("resize", function () { if (!isFullScreen(box)) fitToWindow(viewer, box); });
  }

  molsiteKit.controls = { addStyleSheet: addStyleSheet, addViewportTag: addViewportTag, barHtml: barHtml,
                          fitToWindow: fitToWindow, connect: connect };
})(molsiteKit.settings, molsiteKit.view);
