// The viewer's measurements: distances (Å) and angles (degrees) between atoms {elem, x, y, z},
// and the texts the box shows for them, with atoms named by symbol and place in the file
// ("O1" is the file's first atom, an oxygen).
(function (make) {
  if (typeof module === "object" && module && module.exports) module.exports = make();
  else molsiteKit.measurement = make();
})(function () {
  "use strict";

  /// The distance between atoms a and b.
  function distance(a, b) {
    var dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return Math.sqrt(dx * dx + dy * dy + dz * dz);
  }

  /// The angle at b between a and c, in degrees (0 to 180).
  function angle(a, b, c) {
    var ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
    var vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
    var cos = (ux * vx + uy * vy + uz * vz) /
              (Math.sqrt(ux * ux + uy * uy + uz * uz) * Math.sqrt(vx * vx + vy * vy + vz * vz));
    return Math.acos(Math.max(-1, Math.min(1, cos))) * 180 / Math.PI;
  }

  /// Atom i (0-based) by its symbol and its place in the file: "O1".
  function atomName(atoms, i) {
    return atoms[i].elem + (i + 1);
  }

  /// "Distance O1-O4: 2.910 Å" for atoms i and j (0-based).
  function distanceText(atoms, i, j) {
    return "Distance " + atomName(atoms, i) + "-" + atomName(atoms, j) + ": " +
           distance(atoms[i], atoms[j]).toFixed(3) + " \u00c5";
  }

  /// "Angle O1-O4-H3: 17.1°" for the angle at atom j between atoms i and k (0-based).
  function angleText(atoms, i, j, k) {
    return "Angle " + atomName(atoms, i) + "-" + atomName(atoms, j) + "-" + atomName(atoms, k) + ": " +
           angle(atoms[i], atoms[j], atoms[k]).toFixed(1) + "\u00b0";
  }

  return { distance: distance, angle: angle, atomName: atomName, distanceText: distanceText,
           angleText: angleText };
});
