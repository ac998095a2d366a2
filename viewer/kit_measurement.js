// The viewer's measurements: distances (Å), angles and dihedral angles (degrees) between atoms
// {elem, x, y, z}, the texts the box shows for them, with atoms named by symbol and place in the
// file ("O1" is the file's first atom, an oxygen), and the shorter labels drawn in the scene.
(function (make) {
  if (typeof module === "object" && module && module.exports) module.exports = make();
  else molsiteKit.measurement = make();
})(function () {
  "use strict";

  function minus(a, b) { return [a.x - b.x, a.y - b.y, a.z - b.z]; }
  function dot(u, v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
  function cross(u, v) {
    return [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
  }

  /// The distance between atoms a and b.
  function distance(a, b) {
    var dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return Math.sqrt(dx * dx + dy * dy + dz * dz);
  }

  /// The angle at b between a and c, in degrees (0 to 180); NaN where a or c stands on b.
  function angle(a, b, c) {
    var u = minus(a, b), v = minus(c, b);
    var cos = dot(u, v) / (Math.sqrt(dot(u, u)) * Math.sqrt(dot(v, v)));
    return Math.acos(Math.max(-1, Math.min(1, cos))) * 180 / Math.PI;
  }

  /// The dihedral angle a-b-c-d in degrees, above -180 and up to 180, signed as chemists sign
  /// it: seen along the bond b-c from b's side, positive when the bond b-a must turn clockwise
  /// to cover c-d. NaN where a, b, c or b, c, d lie on one line (no plane to turn).
  function dihedral(a, b, c, d) {
    var b1 = minus(b, a), b2 = minus(c, b), b3 = minus(d, c);
    var n1 = cross(b1, b2), n2 = cross(b2, b3);
    // The squared sines of the two bond angles: three atoms on one line (or two at one place)
    // leave a plane's normal of no length, and the sign to the rounding of the coordinates.
    var sin1 = dot(n1, n1) / (dot(b1, b1) * dot(b2, b2)), sin2 = dot(n2, n2) / (dot(b2, b2) * dot(b3, b3));
    if (!(sin1 > 1e-12 && sin2 > 1e-12)) return NaN;
    var degrees = Math.atan2(Math.sqrt(dot(b2, b2)) * dot(b1, n2), dot(n1, n2)) * 180 / Math.PI;
    return degrees === -180 ? 180 : degrees;
  }

  /// Atom i (0-based) by its symbol and its place in the file: "O1".
  function atomName(atoms, i) {
    return atoms[i].elem + (i + 1);
  }

  /// Degrees with one decimal and the degree sign ("104.5°", "-87.3°"); a value that rounds to
  /// -180.0 is 180.0 and one that rounds to -0.0 is 0.0, the same angles. "not defined" for NaN.
  function degreesText(degrees) {
    if (isNaN(degrees)) return "not defined";
    var text = degrees.toFixed(1);
    if (text === "-180.0") text = "180.0";
    if (text === "-0.0") text = "0.0";
    return text + "\u00b0";
  }

  function angstromText(d) {
    return d.toFixed(3) + " \u00c5";
  }

  /// "Distance O1-O4: 2.910 Å" for atoms i and j (0-based).
  function distanceText(atoms, i, j) {
    return "Distance " + atomName(atoms, i) + "-" + atomName(atoms, j) + ": " +
           angstromText(distance(atoms[i], atoms[j]));
  }

  /// "Angle O1-O4-H3: 17.1°" for the angle at atom j between atoms i and k (0-based).
  function angleText(atoms, i, j, k) {
    return "Angle " + atomName(atoms, i) + "-" + atomName(atoms, j) + "-" + atomName(atoms, k) + ": " +
           degreesText(angle(atoms[i], atoms[j], atoms[k]));
  }

  /// "Dihedral H4-O1-O2-H3: 115.6°" for the dihedral angle of atoms i, j, k, l (0-based).
  function dihedralText(atoms, i, j, k, l) {
    return "Dihedral " + [i, j, k, l].map(function (n) { return atomName(atoms, n); }).join("-") +
           ": " + degreesText(dihedral(atoms[i], atoms[j], atoms[k], atoms[l]));
  }

  /// What 2, 3 or 4 picked atoms (0-based, in the order picked) measure: {kind ("distance",
  /// "angle" or "dihedral"), text (the box's line), label (the value alone, drawn in the scene)};
  /// null for fewer than two.
  function measure(atoms, picked) {
    var p = picked.map(function (i) { return atoms[i]; });
    if (p.length === 2) {
      return { kind: "distance", text: distanceText(atoms, picked[0], picked[1]),
               label: angstromText(distance(p[0], p[1])) };
    }
    if (p.length === 3) {
      return { kind: "angle", text: angleText(atoms, picked[0], picked[1], picked[2]),
               label: degreesText(angle(p[0], p[1], p[2])) };
    }
    if (p.length === 4) {
      return { kind: "dihedral", text: dihedralText(atoms, picked[0], picked[1], picked[2], picked[3]),
               label: degreesText(dihedral(p[0], p[1], p[2], p[3])) };
    }
    return null;
  }

  /// The arc that marks the angle at b between a and c: `count` + 1 points {x, y, z} from the
  /// direction of a to that of c, `radius` Å from b, in the plane of the three atoms. No points
  /// where the angle is not defined; the straight angle, which has no one plane, is left out too.
  function arc(a, b, c, radius, count) {
    var u = minus(a, b), v = minus(c, b);
    var lu = Math.sqrt(dot(u, u)), lv = Math.sqrt(dot(v, v));
    if (!(lu > 0 && lv > 0)) return [];
    u = u.map(function (x) { return x / lu; });
    v = v.map(function (x) { return x / lv; });
    var theta = Math.acos(Math.max(-1, Math.min(1, dot(u, v))));
    var sin = Math.sin(theta);
    if (!(sin > 1e-6)) return [];
    var points = [];
    for (var k = 0; k <= count; k++) {
      // Spherical interpolation between the two unit directions.
      var t = k / count, wa = Math.sin((1 - t) * theta) / sin, wc = Math.sin(t * theta) / sin;
      points.push({ x: b.x + radius * (wa * u[0] + wc * v[0]), y: b.y + radius * (wa * u[1] + wc * v[1]),
                    z: b.z + radius * (wa * u[2] + wc * v[2]) });
    }
    return points;
  }

  return { distance: distance, angle: angle, dihedral: dihedral, atomName: atomName,
           degreesText: degreesText, distanceText: distanceText, angleText: angleText,
           dihedralText: dihedralText, measure: measure, arc: arc };
});
