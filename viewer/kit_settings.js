// What the viewer takes from the page: the settings in its start-up script, and the colour and
// sizes of the box as the page gives them, turned into CSS; and the escaping of text put into
// the box's HTML.
(function (make) {
  if (typeof module === "object" && module && module.exports) module.exports = make();
  else molsiteKit.settings = make();
})(function () {
  "use strict";

  /// What the viewer takes from the page's start-up script: the coordinate file's name, whether
  /// to draw hydrogen bonds, and the H-P range of a connect command ({min, max} in Å, or null).
  function readScript(script) {
    var settings = { file: "", hydrogenBonds: false, hydrogenPhosphorus: null };
    var load = /(?:^|;)\s*load\s+(?:"([^"]*)"|'([^']*)'|(\S.*?\.xyz)(?=\s*(?:;|$))|([^;]*))/i
                   .exec(script);
    if (load) settings.file = (load[1] || load[2] || load[3] || load[4] || "").trim();
    settings.hydrogenBonds = /(?:^|;)\s*hbonds\s+calculate\s*(?:;|$)/i.test(script);
    var connect = /(?:^|;)\s*connect\s+([\d.]+)\s+([\d.]+)\s+\(hydrogen\)\s+\(phosphorus\)\s+create/i
                      .exec(script);
    if (connect) settings.hydrogenPhosphorus = { min: Number(connect[1]), max: Number(connect[2]) };
    return settings;
  }

  /// The page's colour ("0xRRGGBB", "#RRGGBB" or a CSS colour) as CSS; black when none is given.
  function cssColour(colour) {
    var hex = /^(?:0x|#)([0-9a-f]{6})$/i.exec(String(colour || "").trim());
    if (hex) return "#" + hex[1].toLowerCase();
    return colour ? String(colour) : "#000000";
  }

  /// The page's width or height as CSS: a plain number counts pixels; `fallback` pixels when
  /// none is given.
  function cssSize(size, fallback) {
    if (size === undefined || size === null || size === "") return fallback + "px";
    return /^\d+(\.\d+)?$/.test(String(size)) ? size + "px" : String(size);
  }

  /// Text made safe to put into HTML.
  function escapeHtml(text) {
    return String(text).replace(/[&<>"']/g, function (c) {
      return { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" }[c];
    });
  }

  return { readScript: readScript, cssColour: cssColour, cssSize: cssSize, escapeHtml: escapeHtml };
});
