// How the viewer's view may change and fit the page: the zoom limits around the molecule, the
// turns and zooms of the keys, the drawing styles with their radii, the box's size in a narrow
// window, the pixel ratio of its canvas, and the address of the site's catalogue. Views are
// those of 3Dmol.js: [x, y, z of the model's shift, z of the rotation's centre, quaternion x,
// y, z, w], the quaternion turning the model's coordinates into the camera's (x to the right,
// y up, z towards the visitor).
(function (make) {
  if (typeof module === "object" && module && module.exports) module.exports = make;
  else molsiteKit.view = make(molsiteKit.elements);
})(function (elements) {
  "use strict";

  /// The camera's field of view from the bottom of the box to its top, degrees.
  var fieldOfView = 20;
  /// The radius (Å) of the smallest sphere the first view fits: a small molecule does not fill
  /// the box.
  var smallestRadius = 2.5;
  /// The share of the box's height the molecule's sphere spans in the first view.
  var firstShare = 0.8;
  /// The molecule's sphere spans at least a fifth of the box's height, at most five times it.
  var smallestShare = 1 / 5, largestShare = 5;

  /// The radius (Å) of the sphere about the atoms' centre that holds every atom's centre, at
  /// least smallestRadius: the sphere the first view fits into the box.
  function moleculeRadius(atoms) {
    var n = atoms.length, cx = 0, cy = 0, cz = 0, farthest = 0;
    atoms.forEach(function (a) { cx += a.x / n; cy += a.y / n; cz += a.z / n; });
    atoms.forEach(function (a) {
      farthest = Math.max(farthest, Math.hypot(a.x - cx, a.y - cy, a.z - cz));
    });
    return Math.max(smallestRadius, farthest);
  }

  /// The camera's distance from the molecule's centre (Å) at which a length of `length` Å
  /// there spans `share` of the box's height.
  function distanceForShare(length, share) {
    return length / (2 * share * Math.tan(fieldOfView * Math.PI / 360));
  }

  /// The nearest and farthest distances of the camera from the molecule's centre (Å) for atoms
  /// as the first view shows them (x across the box, y up it): there the molecule's width or
  /// height across its atoms' centres, whichever is larger, spans from five times the box's
  /// height down to a fifth of it. A length of at least a quarter of the first view's sphere
  /// keeps the first view within the limits (a molecule of one atom has no width).
  function zoomLimits(atoms) {
    var extent = function (axis) {
      var values = atoms.map(function (a) { return a[axis]; });
      return Math.max.apply(null, values) - Math.min.apply(null, values);
    };
    var length = Math.max(extent("x"), extent("y"), 2 * moleculeRadius(atoms) / 4);
    return { nearest: distanceForShare(length, largestShare), farthest: distanceForShare(length, smallestShare) };
  }

  /// The view turned by `degrees` about the camera's horizontal ("x") or vertical ("y") axis,
  /// the molecule's centre kept in place; a new array.
  function turned(view, axis, degrees) {
    var half = degrees * Math.PI / 360, s = Math.sin(half), c = Math.cos(half);
    var r = axis === "x" ? [s, 0, 0, c] : [0, s, 0, c];
    var q = view.slice(4, 8);
    // r times q: the turn r follows the view's own, in the camera's axes.
    var product = [
      r[3] * q[0] + r[0] * q[3] + r[1] * q[2] - r[2] * q[1],
      r[3] * q[1] - r[0] * q[2] + r[1] * q[3] + r[2] * q[0],
      r[3] * q[2] + r[0] * q[1] - r[1] * q[0] + r[2] * q[3],
      r[3] * q[3] - r[0] * q[0] - r[1] * q[1] - r[2] * q[2]
    ];
    return view.slice(0, 4).concat(product, view.slice(8));
  }

  var keyTurn = 10;  // degrees
  var keyZoom = 1.25;

  /// What a key pressed in the box does (KeyboardEvent.key): {turn: [axis, degrees]} for the
  /// arrow keys (the molecule's front moves the way the arrow points), {zoom: factor} for + and
  /// - (also = and _, the same keys without or with shift), {reset: true} for 0 and Home,
  /// {escape: true} for Esc; null for any other key.
  function keyAction(key) {
    switch (key) {
      case "ArrowRight": return { turn: ["y", keyTurn] };
      case "ArrowLeft": return { turn: ["y", -keyTurn] };
      case "ArrowUp": return { turn: ["x", -keyTurn] };
      case "ArrowDown": return { turn: ["x", keyTurn] };
      case "+": case "=": return { zoom: keyZoom };
      case "-": case "_": return { zoom: 1 / keyZoom };
      case "0": case "Home": return { reset: true };
      case "Escape": case "Esc": return { escape: true };
      default: return null;
    }
  }

  // The drawing styles by name: stick radius (Å) and the atoms' spheres as a share of their
  // van der Waals radius, or lines.
  var styles = {
    ballsAndSticks: { stick: 0.12, sphere: 0.25 },
    sticks: { stick: 0.16 },
    spaceFilling: { sphere: 1 },
    wireFrame: { line: true }
  };

  /// The names of the drawing styles, the first the one a page starts with.
  var styleNames = ["ballsAndSticks", "sticks", "spaceFilling", "wireFrame"];

  /// 3Dmol.js's style for the atoms of the element `elem` (a symbol) in the drawing style
  /// `name`: balls sized by the element's van der Waals radius from molsite's table, an element
  /// without one (a pseudo-atom) as large as carbon.
  function styleOf(name, elem) {
    var style = styles[name], drawn = {};
    if (style.stick) drawn.stick = { radius: style.stick };
    if (style.sphere) {
      var radius = elements.vanDerWaalsRadius(elem);
      drawn.sphere = { radius: style.sphere * (radius === undefined ? elements.vanDerWaalsRadius("C") : radius) };
    }
    if (style.line) drawn.line = {};
    return drawn;
  }

  /// The box's size (CSS pixels) in a window whose width leaves `available` pixels for it: the
  /// page's width and height when they fit, else the available width and the page's shape.
  function fittedSize(width, height, available) {
    if (!(available > 0) || width <= available) return { width: width, height: height };
    var fitted = Math.max(1, Math.floor(available));
    return { width: fitted, height: Math.max(1, Math.round(height * fitted / width)) };
  }

  /// The canvas's pixels per CSS pixel: the screen's, at most 2 (a phone's 3 would draw 2.25
  /// times the pixels for no visible gain, and a phone draws without much of a graphics
  /// processor); 1 where the screen gives none.
  function canvasPixelRatio(devicePixelRatio) {
    return Math.min(2, Number(devicePixelRatio) || 1);
  }

  /// The catalogue page of the list that the page's Back link names ("../LIST.html#anchor"
  /// gives "../LIST_catalogue.html"); null where the link names no list page beside the index.
  function catalogueAddress(backLink) {
    var list = /^(\.\.\/[^\/?#]+)\.html(?:[?#]|$)/.exec(String(backLink || ""));
    return list ? list[1] + "_catalogue.html" : null;
  }

  return { fieldOfView: fieldOfView, firstShare: firstShare, moleculeRadius: moleculeRadius,
           distanceForShare: distanceForShare, zoomLimits: zoomLimits, turned: turned,
           keyAction: keyAction, styleNames: styleNames, styleOf: styleOf, fittedSize: fittedSize,
           canvasPixelRatio: canvasPixelRatio, catalogueAddress: catalogueAddress };
});
