// How the view may change: the zoom limits (a fifth to five times the box), the turns and zooms
// of the keys, the drawing styles' radii from molsite's table, the box in a narrow window, the
// canvas's pixel ratio and the catalogue's address from the page's Back link.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { atomsOf, elements, view } from './kit_parts.mjs';

const { canvasPixelRatio, catalogueAddress, distanceForShare, fittedSize, keyAction, moleculeRadius, styleOf,
        turned, zoomLimits } = view;

// The share of the box's height that `length` Å at the molecule's centre spans, seen from
// `distance` Å: what the camera's field of view of 20 degrees shows there.
const share = (length, distance) => length / (2 * distance * Math.tan(10 * Math.PI / 180));

test('zooming keeps the molecule, as first shown, between a fifth and five times the box', () => {
  // A chain 12 Å across and 3 Å high; a water molecule and an atom, shown in the first view in
  // a sphere of 2.5 Å, which go by a quarter of its 5 Å: 1.25 Å.
  const chain = atomsOf([['C', -6, 0, 0], ['C', 6, 0.5, 0.2], ['H', 0, -1.5, 0], ['H', 0, 1.5, 0.3]]);
  const water = atomsOf([['O', 0, 0, 0], ['H', 0.96, 0, 0], ['H', -0.24, 0.93, 0]]);
  const atom = atomsOf([['Xe', 1, 2, 3]]);
  for (const [name, atoms, length] of [['chain', chain, 12], ['water', water, 1.25], ['one atom', atom, 1.25]]) {
    const { nearest, farthest } = zoomLimits(atoms);
    assert.ok(Math.abs(share(length, nearest) - 5) < 1e-12, `${name}: ${share(length, nearest)}`);
    assert.ok(Math.abs(share(length, farthest) - 1 / 5) < 1e-12, `${name}: ${share(length, farthest)}`);
    // The first view (the molecule's sphere across 0.8 of the box) lies within the limits.
    const first = distanceForShare(2 * moleculeRadius(atoms), 0.8);
    assert.ok(nearest < first && first <= farthest, `${name}: ${nearest} ${first} ${farthest}`);
  }
  assert.equal(moleculeRadius(water), 2.5); // a small molecule does not fill the box
  assert.equal(moleculeRadius(atomsOf([['C', -6, 0, 0], ['C', 6, 0, 0]])), 6);
});

// The camera's coordinates of a point of the model, turned by the view's quaternion.
function seen(v, [x, y, z] = [0, 0, 1]) {
  const [qx, qy, qz, qw] = v.slice(4, 8);
  const t = [2 * (qy * z - qz * y), 2 * (qz * x - qx * z), 2 * (qx * y - qy * x)];
  return [x + qw * t[0] + qy * t[2] - qz * t[1], y + qw * t[1] + qz * t[0] - qx * t[2], z + qw * t[2] + qx * t[1] - qy * t[0]];
}

test('the arrow keys turn the front of the molecule the way they point, + and - zoom, 0 and Home reset', () => {
  const first = [1, 2, 3, 40, 0, 0, 0, 1];
  const front = (key) => seen(turned(first, ...keyAction(key).turn));
  const cases = [['ArrowRight', 0, 1], ['ArrowLeft', 0, -1], ['ArrowUp', 1, 1], ['ArrowDown', 1, -1]];
  for (const [key, axis, sign] of cases) {
    const [x, y, z] = front(key);
    assert.ok(Math.sign([x, y][axis]) === sign && Math.abs([y, x][axis]) < 1e-12 && z > 0.98, `${key}: ${[x, y, z]}`);
  }
  // A turn follows the view's own: after a quarter turn to the right, up still moves the front
  // (now the model's -x side) up the box, and thirty-six turns come back.
  let v = first;
  for (let k = 0; k < 9; ++k) v = turned(v, 'y', 10);
  const up = seen(turned(v, 'x', -10), [-1, 0, 0]);
  assert.ok(up[1] > 0.17 && Math.abs(up[0]) < 1e-9, `${up}`);
  for (let k = 0; k < 27; ++k) v = turned(v, 'y', 10);
  assert.deepEqual(v.slice(0, 4), first.slice(0, 4));
  assert.ok(Math.abs(Math.abs(v[7]) - 1) < 1e-12, `${v}`);

  assert.deepEqual(['+', '=', '-', '_'].map((key) => keyAction(key)), [{ zoom: 1.25 }, { zoom: 1.25 }, { zoom: 0.8 }, { zoom: 0.8 }]);
  assert.deepEqual(['0', 'Home', 'Escape'].map((key) => keyAction(key)), [{ reset: true }, { reset: true }, { escape: true }]);
  assert.deepEqual(['a', 'Enter', 'Tab', ' '].map((key) => keyAction(key)), [null, null, null, null]);
});

test('the drawing styles size the balls by the van der Waals radii of molsite\'s element table', () => {
  assert.equal(elements.vanDerWaalsRadius('C'), 1.77);
  assert.equal(elements.vanDerWaalsRadius('H'), 1.2);
  for (let z = 1; z <= elements.lastElement; ++z) {
    const symbol = elements.symbol(z);
    assert.ok(elements.vanDerWaalsRadius(symbol) > elements.radius(symbol), symbol);
  }
  assert.deepEqual(styleOf('spaceFilling', 'O'), { sphere: { radius: 1.5 } });
  assert.deepEqual(styleOf('ballsAndSticks', 'H'), { stick: { radius: 0.12 }, sphere: { radius: 0.3 } });
  assert.deepEqual(styleOf('sticks', 'H'), { stick: { radius: 0.16 } });
  assert.deepEqual(styleOf('wireFrame', 'H'), { line: {} });
  // A pseudo-atom, without a radius in the table, is drawn as large as carbon.
  assert.deepEqual(styleOf('spaceFilling', 'Tv'), { sphere: { radius: 1.77 } });
});

test('a narrow window fits the box to its width, in the page\'s shape; the canvas draws at most 2 pixels a pixel', () => {
  const cases = [
    [[500, 500, 374], { width: 374, height: 374 }], [[500, 500, 800], { width: 500, height: 500 }],
    [[500, 500, 500], { width: 500, height: 500 }], [[600, 400, 300.7], { width: 300, height: 200 }],
    [[500, 500, 0], { width: 500, height: 500 }], [[500, 500, NaN], { width: 500, height: 500 }],
  ];
  for (const [[width, height, available], expected] of cases) assert.deepEqual(fittedSize(width, height, available), expected);
  assert.deepEqual([3, 2.625, 2, 1.5, 1, 0.5, undefined].map(canvasPixelRatio), [2, 2, 2, 1.5, 1, 0.5, 1]);
});

test('the catalogue is named after the list of the Back link', () => {
  const cases = [
    ['../molecules.html#\nWater dimer', '../molecules_catalogue.html'], ['../molecules.html', '../molecules_catalogue.html'],
    ['../my list.html#x', '../my list_catalogue.html'], ['../a.b.html?x#y', '../a.b_catalogue.html'],
    ['molecules.html#x', null], ['../../molecules.html', null], ['https://example.org/x.html', null],
    ['../molecules.htm', null], ['', null], [null, null],
  ];
  for (const [back, expected] of cases) assert.equal(catalogueAddress(back), expected, back);
});
