// The measurements the viewer shows: distances in Å with three decimals, angles in degrees with
// one, atoms named by symbol and place in the file.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { atomsOf, measurement } from './kit_parts.mjs';

const { angle, angleText, atomName, distance, distanceText } = measurement;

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
