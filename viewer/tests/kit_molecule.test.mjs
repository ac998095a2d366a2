// The molecule the viewer draws: the bond rule at its edges and the page's H-P connect rule,
// hydrogen bonds at the edges of their distance and angle, the coordinate file's problems, and
// the turn onto the principal axes (a proper rotation that shows a ring face on).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { atomsOf, elements, molecule, nextUp } from './kit_parts.mjs';

const { bonded, findBonds, findHydrogenBonds, readCoordinates, turnToPrincipalAxes } = molecule;

// Two atoms on the x axis, d apart: the distance the viewer computes is d exactly.
const pair = (a, b, d) => atomsOf([[a, 0, 0, 0], [b, d, 0, 0]]);

describe('the bond rule: 0.4 Å < d <= r_i + r_j + 0.45 Å', () => {
  test('is that of the element table, at both edges', () => {
    assert.equal(elements.shortestBond, 0.4);
    assert.equal(elements.bondTolerance, 0.45);
    const longestCC = 0.76 + 0.76 + 0.45;
    const cases = [
      ['C', 'C', longestCC, true], ['C', 'C', nextUp(longestCC), false],
      ['H', 'H', 0.4, false], ['H', 'H', nextUp(0.4), true],
      ['C', 'C', 0, false], ['C', 'H', 1.09, true], ['H', 'H', 1.78, false],
      ['Fe', 'Cl', 2.2, true], ['Bk', 'Bk', 3.5, true],
      // Pseudo-atoms and anything else without a radius have no bonds.
      ['Tv', 'C', 1.0, false], ['XX', 'H', 1.0, false], ['+3', 'O', 1.0, false], ['constructor', 'C', 1.0, false],
    ];
    for (const [a, b, d, expected] of cases) {
      assert.equal(bonded(a, b, d), expected, `${a}-${b} at ${d}`);
      assert.deepEqual(findBonds(pair(a, b, d), null), expected ? [[0, 1]] : [], `${a}-${b} at ${d}`);
      assert.deepEqual(findBonds(pair(b, a, d), null), expected ? [[0, 1]] : [], `${b}-${a} at ${d}`);
    }
  });

  test('every element 1 to 97 has a radius and a colour, fluorine light green', () => {
    assert.equal(elements.lastElement, 97);
    const symbols = [];
    for (let z = 1; z <= elements.lastElement; ++z) {
      const symbol = elements.symbol(z);
      symbols.push(symbol);
      assert.ok(bonded(symbol, symbol, 2 * elements.radius(symbol)), symbol);
      assert.match(elements.colour(symbol), /^#[0-9a-f]{6}$/, symbol);
    }
    assert.equal(new Set(symbols).size, 97);
    assert.deepEqual([symbols[0], symbols[5], symbols[96]], ['H', 'C', 'Bk']);
    assert.equal(elements.colour('F'), '#90e050');
    assert.equal(elements.symbol(98), undefined);
  });

  test('the page\'s connect command adds H-P bonds from MIN to MAX, and only those', () => {
    const connect = { min: 2.0, max: 2.5 };
    const cases = [
      ['H', 'P', 2.2, connect, true], ['P', 'H', 2.2, connect, true], ['H', 'P', 2.2, null, false],
      ['H', 'P', 2.0, connect, true], ['H', 'P', 2.5, connect, true],
      // A bond by the radii (H-P up to 1.83 Å) whatever the range; none beyond them below MIN.
      ['H', 'P', 1.5, connect, true], ['H', 'P', 1.9, connect, false],
      ['H', 'P', nextUp(2.5), connect, false], ['H', 'N', 2.2, connect, false], ['P', 'P', 3.5, connect, false],
    ];
    for (const [a, b, d, given, expected] of cases)
      assert.deepEqual(findBonds(pair(a, b, d), given), expected ? [[0, 1]] : [], `${a}-${b} at ${d}`);
  });
});

describe('hydrogen bonds', () => {
  // A donor O, its H at the origin and an acceptor O at `reach` from the H, with the angle
  // D-H...A `degrees`.
  const dimer = (reach, degrees, acceptor = 'O') => {
    const turn = (180 - degrees) * Math.PI / 180;
    return atomsOf([['O', -0.96, 0, 0], ['H', 0, 0, 0],
                    [acceptor, reach * Math.cos(turn), reach * Math.sin(turn), 0]]);
  };
  const found = (atoms) => findHydrogenBonds(atoms, findBonds(atoms, null));

  test('H...A up to 2.5 Å and D-H...A from 120 degrees', () => {
    const cases = [
      [2.5, 180, true], [nextUp(2.5), 180, false], [1.9, 180, true],
      [2.0, 120.01, true], [2.0, 119.99, false], [2.0, 90, false],
    ];
    for (const [reach, degrees, expected] of cases)
      assert.deepEqual(found(dimer(reach, degrees)), expected ? [[1, 2]] : [], `${reach} Å, ${degrees} degrees`);
  });

  test('donor and acceptor are N, O or F, the acceptor bonded neither to the H nor to the donor', () => {
    assert.deepEqual(found(dimer(2.0, 170, 'N')), [[1, 2]]);
    assert.deepEqual(found(dimer(2.0, 170, 'F')), [[1, 2]]);
    assert.deepEqual(found(dimer(2.0, 170, 'Cl')), []);
    const carbonDonor = dimer(2.0, 170);
    carbonDonor[0].elem = 'C';
    assert.deepEqual(found(carbonDonor), []);
    // An H bonded to two oxygens (1.2 Å from each) takes neither as its acceptor.
    assert.deepEqual(found(atomsOf([['O', -1.2, 0, 0], ['H', 0, 0, 0], ['O', 1.2, 0, 0]])), []);
    // One H may reach two acceptors.
    const bridge = atomsOf([['O', -0.96, 0, 0], ['H', 0, 0, 0], ['O', 1.9, 0.3, 0], ['N', 1.9, -0.5, 0]]);
    assert.deepEqual(found(bridge), [[1, 2], [1, 3]]);
  });
});

describe('the coordinate file', () => {
  test('reads the atoms, any case of symbol and either line end', () => {
    assert.deepEqual(readCoordinates('2\nwater\n O 0.0 0.0 0.1\n H 0.0 0.7 -0.5\nleft over\n'),
                     { atoms: atomsOf([['O', 0, 0, 0.1], ['H', 0, 0.7, -0.5]]) });
    assert.deepEqual(readCoordinates('  3  \r\n \r\nCL 1 2 3\r\ncl 1 2 4\r\nTv 0 0 9\r\n').atoms.map((a) => a.elem),
                     ['Cl', 'Cl', 'Tv']);
    assert.deepEqual(readCoordinates('1\n\n+3 1e-3 -2 3.5\n').atoms, atomsOf([['+3', 0.001, -2, 3.5]]));
  });

  test('says what is wrong with a file it cannot draw', () => {
    const cases = [
      ['', 'it holds no atoms'], ['0\n\n', 'it holds no atoms'], ['water\n\nO 0 0 0\n', 'it holds no atoms'],
      ['-1\n\nO 0 0 0\n', 'it holds no atoms'], ['2\n\n\nO 0 0 0\nH 1 0 0\n', 'it holds no atoms'],
      ['3\nthree\nO 0 0 0\nH 1 0 0\n', 'it announces 3 atoms and holds 2'],
      ['2\n\nO 0 0 0\nH 1 x 0\n', 'it announces 2 atoms and holds 1'],
      ['2\n\nO 0 0 0\nH 1 0\n', 'it announces 2 atoms and holds 1'],
      ['2\n\nO 0 0 0\nH 1 0 Infinity\n', 'it announces 2 atoms and holds 1'],
    ];
    for (const [text, problem] of cases) assert.deepEqual(readCoordinates(text), { problem }, JSON.stringify(text));
  });
});

describe('the turn onto the principal axes', () => {
  const distances = (atoms) => atoms.flatMap((a, i) => atoms.slice(i + 1).map((b) => Math.hypot(a.x - b.x, a.y - b.y, a.z - b.z)));
  // The signed volume of the first four atoms: its sign is the molecule's handedness.
  const volume = ([a, b, c, d]) => {
    const u = [b.x - a.x, b.y - a.y, b.z - a.z], v = [c.x - a.x, c.y - a.y, c.z - a.z], w = [d.x - a.x, d.y - a.y, d.z - a.z];
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
  };
  // The atoms turned by a rotation of `degrees` about the axis (1, 2, 3) and moved away.
  const elsewhere = (atoms, degrees) => {
    const [x, y, z] = [1, 2, 3].map((c) => c / Math.hypot(1, 2, 3));
    const t = degrees * Math.PI / 180, c = Math.cos(t), s = Math.sin(t), k = 1 - c;
    const m = [[c + x * x * k, x * y * k - z * s, x * z * k + y * s], [y * x * k + z * s, c + y * y * k, y * z * k - x * s],
               [z * x * k - y * s, z * y * k + x * s, c + z * z * k]];
    return atoms.map((a) => ({ elem: a.elem, x: m[0][0] * a.x + m[0][1] * a.y + m[0][2] * a.z + 5,
                               y: m[1][0] * a.x + m[1][1] * a.y + m[1][2] * a.z - 3,
                               z: m[2][0] * a.x + m[2][1] * a.y + m[2][2] * a.z + 1 }));
  };
  const bromochlorofluoromethane = atomsOf([['C', 0, 0, 0], ['F', 1.35, 0, 0], ['Cl', -0.59, 1.66, 0],
                                            ['Br', -0.63, -0.93, 1.58], ['H', -0.36, -0.36, -0.9]]);

  test('keeps every distance and the handedness of a chiral molecule', () => {
    for (const degrees of [0, 37, 160, 290]) {
      const before = elsewhere(bromochlorofluoromethane, degrees);
      const after = before.map((a) => ({ ...a }));
      turnToPrincipalAxes(after);
      distances(after).forEach((d, k) => assert.ok(Math.abs(d - distances(before)[k]) < 1e-9, `${degrees}: ${d}`));
      assert.ok(Math.abs(volume(after) - volume(before)) < 1e-9, `${degrees}: ${volume(after)} ${volume(before)}`);
      assert.ok(Math.abs(after.reduce((sum, a) => sum + a.x, 0)) < 1e-9, 'centred');
    }
  });

  test('shows benzene nearly face on and a chain across the box', () => {
    const ring = [];
    for (let k = 0; k < 6; ++k) {
      const t = k * Math.PI / 3;
      ring.push(['C', 1.397 * Math.cos(t), 1.397 * Math.sin(t), 0], ['H', 2.481 * Math.cos(t), 2.481 * Math.sin(t), 0]);
    }
    const benzene = elsewhere(atomsOf(ring), 75);
    turnToPrincipalAxes(benzene);
    // The ring's normal, from two of its carbons, lies within the tilt (20 and 15 degrees) of
    // the line of sight.
    const [c1, , c2, , c3] = benzene;
    const u = [c2.x - c1.x, c2.y - c1.y, c2.z - c1.z], v = [c3.x - c1.x, c3.y - c1.y, c3.z - c1.z];
    const normal = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
    const tilt = Math.acos(Math.abs(normal[2]) / Math.hypot(...normal)) * 180 / Math.PI;
    assert.ok(Math.abs(tilt - Math.acos(Math.cos(20 * Math.PI / 180) * Math.cos(15 * Math.PI / 180)) * 180 / Math.PI) < 1e-6,
              `${tilt} degrees`);

    const chain = elsewhere(atomsOf([0, 1, 2, 3, 4, 5].map((k) => ['C', 1.25 * k, k % 2 ? 0.85 : 0, 0])), 200);
    turnToPrincipalAxes(chain);
    const spread = (axis) => Math.max(...chain.map((a) => a[axis])) - Math.min(...chain.map((a) => a[axis]));
    assert.ok(spread('x') > 2 * spread('y') && spread('x') > 2 * spread('z'), `${spread('x')} ${spread('y')} ${spread('z')}`);
  });

  test('leaves a single atom where it is', () => {
    const atoms = atomsOf([['Fe', 3, 4, 5]]);
    turnToPrincipalAxes(atoms);
    assert.deepEqual(atoms, atomsOf([['Fe', 3, 4, 5]]));
  });
});
