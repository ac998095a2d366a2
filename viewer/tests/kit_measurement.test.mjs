// The measurements the viewer shows: distances in Å with three decimals, angles and dihedral
// angles in degrees with one, atoms named by symbol and place in the file; the labels drawn in
// the scene, and the arc of an angle.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { atomsOf, measurement } from './kit_parts.mjs';

const { angle, angleText, arc, atomName, dihedral, dihedralText, distance, distanceText, measure } = measurement;

// A water dimer as the example site has it: O1 H2 H3 O4 H5 H6.
const dimer = atomsOf([['O', -1.551007, -0.114520, 0], ['H', -1.934259, 0.762503, 0], ['H', -0.599677, 0.040712, 0],
                       ['O', 1.350625, 0.111469, 0], ['H', 1.680398, -0.373741, -0.758561], ['H', 1.680398, -0.373741, 0.758561]]);

test('the texts name the atoms and round the value', () => {
  assert.equal(atomName(dimer, 0), 'O1');
  assert.equal(atomName(dimer, 5), 'H6');
  assert.equal(distanceText(dimer, 0, 3), 'Distance O1-O4: 2.910 \u00c5');
  assert.equal(distanceText(dimer, 3, 0), 'Distance O4-O1: 2.910 \u00c5');
  assert.equal(angleText(dimer, 0, 3, 2), `Angle O1-O4-H3: ${angle(dimer[0], dimer[3], dimer[2]).toFixed(1)}\u00b0`);
  const t = 104.52 * Math.PI / 180;
  const water = atomsOf([['O', 0, 0, 0], ['H', 0.9572, 0, 0], ['H', 0.9572 * Math.cos(t), 0.9572 * Math.sin(t), 0]]);
  assert.equal(angleText(water, 1, 0, 2), 'Angle H2-O1-H3: 104.5\u00b0');
  assert.equal(distanceText(water, 0, 2), 'Distance O1-H3: 0.957 \u00c5');
  assert.equal(distanceText(atomsOf([['C', 0, 0, 0], ['C', 1.0005, 0, 0]]), 0, 1), 'Distance C1-C2: 1.000 \u00c5');
});

test('angles from 0 to 180 degrees, straight lines included', () => {
  const at = (x, y, z) => ({ x, y, z });
  const cases = [
    [at(1, 0, 0), at(0, 0, 0), at(0, 2, 0), 90], [at(1, 0, 0), at(0, 0, 0), at(-3, 0, 0), 180],
    [at(1, 0, 0), at(0, 0, 0), at(5, 0, 0), 0], [at(1, 1, 0), at(0, 0, 0), at(0, 1, 1), 60],
    // Nearly straight: rounding must not take the cosine beyond -1.
    [at(1e8, 1, 0), at(0, 0, 0), at(-1e8, 1, 0), 180],
  ];
  for (const [a, b, c, degrees] of cases) assert.ok(Math.abs(angle(a, b, c) - degrees) < 1e-6, `${degrees}: ${angle(a, b, c)}`);
  assert.equal(distance(at(1, 2, 3), at(4, 6, 3)), 5);
});

// Atoms a, b on the y and x axes and c, d in the plane x = 1.5, d turned from a by `degrees` about
// the bond b-c (along +x), from +y towards +z.
const turnedBy = (degrees) => {
  const t = degrees * Math.PI / 180;
  return atomsOf([['H', 0, 1, 0], ['O', 0, 0, 0], ['O', 1.5, 0, 0], ['H', 1.5, Math.cos(t), Math.sin(t)]]);
};

test('dihedral angles above -180 and up to 180 degrees, positive clockwise seen from the first atoms\' side', () => {
  // Seen along +x (from b towards c) with +z up, +y lies to the left and -y to the right:
  // b-a (along +y) turns clockwise onto c-d at +z through 90 degrees, at -z through 270.
  const seen = (z) => atomsOf([['H', 0, 1, 0], ['O', 0, 0, 0], ['O', 1.5, 0, 0], ['H', 1.5, 0, z]]);
  assert.ok(Math.abs(dihedral(...seen(1)) - 90) < 1e-9, `${dihedral(...seen(1))}`);
  assert.ok(Math.abs(dihedral(...seen(-1)) + 90) < 1e-9, `${dihedral(...seen(-1))}`);
  for (const degrees of [-179.5, -120, -90, -45, -0.5, 0, 0.5, 30, 90, 111.5, 150, 179.5, 180, -180]) {
    const expected = degrees === -180 ? 180 : degrees;
    assert.ok(Math.abs(dihedral(...turnedBy(degrees)) - expected) < 1e-9, `${degrees}: ${dihedral(...turnedBy(degrees))}`);
  }
  // The same angle from the other end, and a mirror image changes the sign.
  const [a, b, c, d] = turnedBy(111.5);
  assert.ok(Math.abs(dihedral(d, c, b, a) - 111.5) < 1e-9);
  const mirrored = [a, b, c, d].map((atom) => ({ ...atom, z: -atom.z }));
  assert.ok(Math.abs(dihedral(...mirrored) + 111.5) < 1e-9);
  // Three atoms on a line, or two at one place, leave no plane: no angle.
  const straight = atomsOf([['H', -1, 0, 0], ['O', 0, 0, 0], ['O', 1.5, 0, 0], ['H', 1.5, 1, 0]]);
  assert.ok(Number.isNaN(dihedral(...straight)));
  assert.ok(Number.isNaN(dihedral(b, b, c, d)));
});

test('the texts and scene labels of two, three and four picked atoms', () => {
  // Hydrogen peroxide: O1 O2 H3 (on O2) H4 (on O1), as molsite writes its coordinate file.
  const peroxide = atomsOf([['O', 0, 0, 0], ['O', 1.45, 0, 0], ['H', 1.61844, 0.95526, 0],
                            ['H', -0.16844, -0.47763, -0.82728]]);
  const cases = [
    [[0, 1], 'distance', 'Distance O1-O2: 1.450 \u00c5', '1.450 \u00c5'],
    [[3, 0, 1], 'angle', 'Angle H4-O1-O2: 100.0\u00b0', '100.0\u00b0'],
    [[3, 0, 1, 2], 'dihedral', 'Dihedral H4-O1-O2-H3: 120.0\u00b0', '120.0\u00b0'],
    [[2, 1, 0, 3], 'dihedral', 'Dihedral H3-O2-O1-H4: 120.0\u00b0', '120.0\u00b0'],
  ];
  for (const [picked, kind, text, label] of cases) assert.deepEqual(measure(peroxide, picked), { kind, text, label });
  assert.equal(measure(peroxide, [2]), null);
  assert.equal(measure(peroxide, []), null);
  // Rounding: -0.04 degrees is 0.0, -179.96 is 180.0; an angle without a plane says so.
  assert.equal(dihedralText(turnedBy(-0.04), 0, 1, 2, 3), 'Dihedral H1-O2-O3-H4: 0.0\u00b0');
  assert.equal(dihedralText(turnedBy(179.96), 0, 1, 2, 3), 'Dihedral H1-O2-O3-H4: 180.0\u00b0');
  assert.equal(dihedralText(turnedBy(-179.96), 0, 1, 2, 3), 'Dihedral H1-O2-O3-H4: 180.0\u00b0');
  assert.equal(dihedralText(turnedBy(87.34), 0, 1, 2, 3), 'Dihedral H1-O2-O3-H4: 87.3\u00b0');
  assert.equal(dihedralText(turnedBy(-87.36), 0, 1, 2, 3), 'Dihedral H1-O2-O3-H4: -87.4\u00b0');
  const straight = atomsOf([['H', -1, 0, 0], ['O', 0, 0, 0], ['O', 1.5, 0, 0], ['H', 1.5, 1, 0]]);
  assert.equal(measure(straight, [0, 1, 2, 3]).text, 'Dihedral H1-O2-O3-H4: not defined');
  assert.equal(angleText(atomsOf([['O', 0, 0, 0], ['O', 0, 0, 0], ['H', 1, 0, 0]]), 0, 1, 2), 'Angle O1-O2-H3: not defined');
});

test('the arc of an angle runs from one arm to the other at its radius, in the atoms\' plane', () => {
  const [a, b, c] = atomsOf([['H', 2, 0, 0], ['O', 1, 1, 1], ['H', 1, 3, 1]]);
  const points = arc(a, b, c, 0.4, 16);
  assert.equal(points.length, 17);
  const along = (p, q) => [q.x - p.x, q.y - p.y, q.z - p.z];
  const unit = (v) => v.map((x) => x / Math.hypot(...v));
  assert.deepEqual(unit(along(b, points[0])).map((x) => x.toFixed(9)), unit(along(b, a)).map((x) => x.toFixed(9)));
  assert.deepEqual(unit(along(b, points[16])).map((x) => x.toFixed(9)), unit(along(b, c)).map((x) => x.toFixed(9)));
  const normal = [1, 0, 1]; // of the plane through a, b and c
  for (const p of points) {
    assert.ok(Math.abs(distance(p, b) - 0.4) < 1e-12);
    const v = along(b, p);
    assert.ok(Math.abs(v[0] * normal[0] + v[1] * normal[1] + v[2] * normal[2]) < 1e-12);
  }
  // The middle point halves the angle.
  assert.ok(Math.abs(angle(a, b, points[8]) - angle(a, b, c) / 2) < 1e-9);
  assert.deepEqual(arc(a, b, b, 0.4, 16), []);
  assert.deepEqual(arc(a, b, { x: 0, y: 2, z: 2 }, 0.4, 16), []); // a straight angle
});
