// The molecule the viewer draws: its atoms read from the coordinate file, turned onto their
// principal axes, and its bonds and hydrogen bonds. Atoms are {elem, x, y, z} (Å), elem a
// symbol in mixed case ("Cl"); bonds are pairs [i, j] of 0-based places in the file.
(function (make) {
  if (typeof module === "object" && module && module.exports) module.exports = make;
  else molsiteKit.molecule = make(molsiteKit.elements, molsiteKit.measurement);
})(function (elements, measurement) {
  "use strict";

  var distance = measurement.distance, angle = measurement.angle;
  var hBondLongest = 2.5; // Å, H...A
  var hBondNarrowest = 120; // degrees, D-H...A

  /// Whether an atom of this element may give or take a hydrogen bond.
  function hBondPartner(elem) {
    return elem === "N" || elem === "O" || elem === "F";
  }

  /// Reads the text of a coordinate file (a count line, a comment line, then one line
  /// "SYMBOL x y z" per atom, Å). Returns {atoms: [{elem, x, y, z}]} or {problem: text}.
  function readCoordinates(text) {
    var lines = String(text).split(/\r?\n/);
    var announced = /^\s*(\d+)\s*$/.exec(lines[0] || "");
    if (!announced || Number(announced[1]) === 0) return { problem: "it holds no atoms" };
    var count = Number(announced[1]);
    var atoms = [];
    for (var i = 2; i < lines.length && atoms.length < count; i++) {
      var fields = lines[i].trim().split(/\s+/);
      if (fields.length < 4) break;
      var x = Number(fields[1]), y = Number(fields[2]), z = Number(fields[3]);
      if (!isFinite(x) || !isFinite(y) || !isFinite(z)) break;
      // "CL" and "cl" are chlorine too: the radii and colours go by mixed-case symbols.
      var elem = /^[a-z]{1,3}$/i.test(fields[0])
                     ? fields[0].charAt(0).toUpperCase() + fields[0].slice(1).toLowerCase()
                     : fields[0];
      atoms.push({ elem: elem, x: x, y: y, z: z });
    }
    if (atoms.length === 0) return { problem: "it holds no atoms" };
    if (atoms.length < count) {
      return { problem: "it announces " + count + " atoms and holds " + atoms.length };
    }
    return { atoms: atoms };
  }

  /// The bond rule of molsite's element table: atoms of the elements `a` and `b` (symbols) at a
  /// distance d (Å) are bonded when shortestBond < d <= r_a + r_b + bondTolerance. An element
  /// without a radius (a pseudo-atom) has no bonds.
  function bonded(a, b, d) {
    var ra = elements.radius(a), rb = elements.radius(b);
    return ra !== undefined && rb !== undefined && d > elements.shortestBond &&
           d <= ra + rb + elements.bondTolerance;
  }

  /// The bonds as pairs [i, j] (i < j): by the bond rule, and between hydrogen and phosphorus
  /// also where hydrogenPhosphorus ({min, max} in Å, from the page's connect command, or null)
  /// holds min <= d <= max.
  function findBonds(atoms, hydrogenPhosphorus) {
    var bonds = [];
    for (var i = 0; i < atoms.length; i++) {
      for (var j = i + 1; j < atoms.length; j++) {
        var d = distance(atoms[i], atoms[j]);
        var pair = atoms[i].elem + atoms[j].elem;
        var byConnect = hydrogenPhosphorus && (pair === "HP" || pair === "PH") &&
                        d >= hydrogenPhosphorus.min && d <= hydrogenPhosphorus.max;
        if (bonded(atoms[i].elem, atoms[j].elem, d) || byConnect) bonds.push([i, j]);
      }
    }
    return bonds;
  }

  /// The hydrogen bonds as pairs [h, a]: hydrogen h bonded to a donor D (N, O or F), and an
  /// acceptor a (N, O or F) bonded neither to h nor to D, with h...a <= 2.5 Å and the angle
  /// D-h...a >= 120 degrees. One pair per hydrogen and acceptor.
  function findHydrogenBonds(atoms, bonds) {
    var neighbours = atoms.map(function () { return {}; });
    bonds.forEach(function (bond) {
      neighbours[bond[0]][bond[1]] = true;
      neighbours[bond[1]][bond[0]] = true;
    });
    var found = [];
    atoms.forEach(function (h, hi) {
      if (h.elem !== "H") return;
      var acceptors = {};
      Object.keys(neighbours[hi]).forEach(function (key) {
        var di = Number(key), donor = atoms[di];
        if (!hBondPartner(donor.elem)) return;
        atoms.forEach(function (acceptor, ai) {
          if (!hBondPartner(acceptor.elem) || ai === di || acceptors[ai]) return;
          if (neighbours[hi][ai] || neighbours[di][ai]) return;
          if (distance(h, acceptor) <= hBondLongest && angle(donor, h, acceptor) >= hBondNarrowest) {
            acceptors[ai] = true;
            found.push([hi, ai]);
          }
        });
      });
    });
    return found;
  }

  /// Turns the atoms about their centre so that their principal axes (of the spread of their
  /// positions) lie nearly along x, y and z, the largest spread along x: a flat ring is then
  /// seen nearly face on and a chain lies across the box. A proper rotation, so distances,
  /// angles and the handedness of the molecule are those of the file. The axes are found by
  /// Jacobi rotations of the 3 x 3 spread matrix; the atoms are changed in place.
  function turnToPrincipalAxes(atoms) {
    var n = atoms.length;
    if (n < 2) return;
    var centre = [0, 0, 0];
    atoms.forEach(function (a) { centre[0] += a.x / n; centre[1] += a.y / n; centre[2] += a.z / n; });
    var offsets = atoms.map(function (a) { return [a.x - centre[0], a.y - centre[1], a.z - centre[2]]; });
    var m = [[0, 0, 0], [0, 0, 0], [0, 0, 0]];
    offsets.forEach(function (d) {
      for (var r = 0; r < 3; r++) for (var c = 0; c < 3; c++) m[r][c] += d[r] * d[c];
    });
    var v = [[1, 0, 0], [0, 1, 0], [0, 0, 1]];  // columns: the axes
    for (var sweep = 0; sweep < 50; sweep++) {
      var off = m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[1][2] * m[1][2];
      if (off <= 1e-30 * (m[0][0] * m[0][0] + m[1][1] * m[1][1] + m[2][2] * m[2][2])) break;
      for (var p = 0; p < 2; p++) {
        for (var q = p + 1; q < 3; q++) {
          if (m[p][q] === 0) continue;
          var theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
          var t = (theta >= 0 ? 1 : -1) / (Math.abs(theta) + Math.sqrt(theta * theta + 1));
          var cs = 1 / Math.sqrt(t * t + 1), sn = t * cs, k, x, y;
          for (k = 0; k < 3; k++) { x = m[k][p]; y = m[k][q]; m[k][p] = cs * x - sn * y; m[k][q] = sn * x + cs * y; }
          for (k = 0; k < 3; k++) { x = m[p][k]; y = m[q][k]; m[p][k] = cs * x - sn * y; m[q][k] = sn * x + cs * y; }
          for (k = 0; k < 3; k++) { x = v[k][p]; y = v[k][q]; v[k][p] = cs * x - sn * y; v[k][q] = sn * x + cs * y; }
        }
      }
    }
    var order = [0, 1, 2].sort(function (a, b) { return m[b][b] - m[a][a]; });
    var first = [v[0][order[0]], v[1][order[0]], v[2][order[0]]];
    var second = [v[0][order[1]], v[1][order[1]], v[2][order[1]]];
    // The third axis as the cross product of the first two: never a mirror image.
    var third = [first[1] * second[2] - first[2] * second[1], first[2] * second[0] - first[0] * second[2],
                 first[0] * second[1] - first[1] * second[0]];
    var dot = function (a, b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // Then tilted a little about the horizontal and the vertical axis, so that atoms lying in one
    // plane with the line of sight (a molecule seen edge on) do not hide one another.
    var tilt = 20 * Math.PI / 180, turn = 15 * Math.PI / 180;
    var ct = Math.cos(tilt), st = Math.sin(tilt), cr = Math.cos(turn), sr = Math.sin(turn);
    offsets.forEach(function (d, i) {
      var x = dot(d, first), y = dot(d, second), z = dot(d, third);
      var y1 = ct * y - st * z, z1 = st * y + ct * z;
      atoms[i].x = cr * x + sr * z1;
      atoms[i].y = y1;
      atoms[i].z = -sr * x + cr * z1;
    });
  }

  return { readCoordinates: readCoordinates, bonded: bonded, findBonds: findBonds,
           findHydrogenBonds: findHydrogenBonds, turnToPrincipalAxes: turnToPrincipalAxes };
});
