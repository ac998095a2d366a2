// The catalogue page's script without a page: the filter (point groups as written among its
// words) and the address that keeps it, the sort keys (names in natural order, formulas in Hill
// order, numbers: masses), the stable order, the rows made from the page's data, the rotational
// constants as shown, the columns, and the rows in view.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import catalogue from '../catalogue.js';

const {
  filterWords, matches, filterOfAddress, addressOfFilter, naturalKey, elementsOfHill, hillKey, numberKey,
  sortedOrder, rowModel, searchText, columns, sortKey, gridTracks, rowsInView, asciiGroup, constantText,
  constantLines,
} = catalogue;

// The page's data of three molecules, as the catalogue page writes it.
const data = {
  fields: ['species', 'formula', 'hill', 'formula_hill', 'references', 'faults', 'dataset', 'page', 'file',
    'thumbnail', 'group', 'mass', 'rotation'],
  rows: [
    ['Ethanol (Geo)', 'C2H6O', 'C2H6O', null, ['J. Chem. Phys. 1, 2 (2000)', 'second'], [], 'Ethanol', 'Ethanol',
      null, 1, 'Cs', 46.069, [34891.6, 9350.11, 8135.57]],
    ['Water dimer', '(H2O)2', 'H4O2', null, [], ['coincident_atoms'], 'dimer set, hydrogen-bonded',
      'Water%20dimer', 'Water_dimer', 1, null, null, null],
    ['Lost', 'CH4', '', 'CH4', [], ['dataset_missing'], null, 'Lost%2B', null, 0, null, null, null],
    ['Free text', 'water', 'H2O', '', [], [], null, 'Free', 'Free%E2%86%92', 1, 'C2v', 18.015,
      [822483, 437590, 285626]],
    ['Odd', 'H2O2', 'H2O', 'H2O2', [], [], null, 'Odd', '100%', 1, 'C\u221Ev', 102.5, [44324.2]],
  ],
  faults: { coincident_atoms: 'two atoms at one place', dataset_missing: 'data set missing' },
};

const sortedBy = (key, texts, ascending = true) =>
  sortedOrder(texts.map(key), ascending).map((k) => texts[k]);

test('the filter is its words in any case, found anywhere in a row and all of them', () => {
  for (const [text, words] of [
    ['', []],
    ['   ', []],
    ['C2', ['c2']],
    ['  Water\tdimer \n2 ', ['water', 'dimer', '2']],
    ['ÉTHANOL Ω', ['éthanol', 'ω']],
  ]) assert.deepEqual(filterWords(text).map((word) => word.lower), words, JSON.stringify(text));
  assert.deepEqual(filterWords(' D6h  c2 '), [{ written: 'D6h', lower: 'd6h' }, { written: 'c2', lower: 'c2' }]);

  const matches_ = (text, words) => matches(text, [], words);
  const [ethanol, dimer, , free] = rowModel(data).map(searchText);
  for (const [text, found] of [
    ['', true],
    ['c2h6', true],
    ['ETHANOL c2', true],
    ['phys. 2000', true],
    ['ethanol.xyz', true],
    ['1', true],
    ['ethanol methanol', false],
    ['c3', false],
    // No word is found across two cells.
    ['geo)c2h6o', false],
  ]) assert.equal(matches_(ethanol, filterWords(text)), found, text);
  // The data set's name, the state, the coordinate file and a geometry's formula shown are found too.
  for (const text of ['Hydrogen-bonded', 'two atoms', 'water_dimer.xyz', '(h2o)2'])
    assert.equal(matches_(dimer, filterWords(text)), true, text);
  assert.equal(matches_(dimer, filterWords('h4o2')), false);
  assert.equal(matches_(free, filterWords('h2o')), true);
});

test('a point group written as it is written finds its molecules, with every other word', () => {
  const rows = rowModel(data);
  const found = (text) => rows.filter((row) => matches(searchText(row), row.groups, filterWords(text)))
    .map((row) => row.number);
  for (const [text, numbers] of [
    ['C2v', [4]],
    ['c2v', []],             // a group is found as written; the texts hold no "c2v"
    ['C2V', []],
    ['Cs', [1]],
    ['Cinfv', [5]],          // C∞v by its ASCII form, and as written
    ['C\u221Ev', [5]],
    ['C2v free', [4]],       // every word: the group and a word of the species
    ['C2v ethanol', []],
    ['Cs c2h6o', [1]],
    ['D6h', []],
  ]) assert.deepEqual(found(text), numbers, text);
  assert.equal(asciiGroup('D\u221Eh'), 'Dinfh');
  assert.equal(asciiGroup('C2v'), 'C2v');
});

test('the address keeps the filter, and a broken escape is taken as written', () => {
  for (const text of ['', 'C2', 'water dimer', 'a&b#c%d/e?f', 'Jurečka → ✓'])
    assert.equal(filterOfAddress(addressOfFilter(text)), text, text);
  assert.equal(addressOfFilter('water dimer'), '#q=water%20dimer');
  for (const [hash, text] of [
    ['', ''],
    ['#', ''],
    ['#top', ''],
    ['#q=', ''],
    ['#q=C2', 'C2'],
    ['#q=%E2%86%92', '→'],
    ['#q=%E2%86', '%E2%86'],
    ['#q=100%', '100%'],
    ['#Q=C2', ''],
  ]) assert.equal(filterOfAddress(hash), text, hash);
});

test('names sort naturally: without case, runs of digits as numbers, equal names in list order', () => {
  assert.deepEqual(sortedBy(naturalKey, ['10-methylundecane', '2-methylpentane', '2,2-dimethylbutane',
    'benzene 10', 'Benzene', 'benzene 2', 'Ethanol', 'ethanol', 'a10', 'A1', 'a01', 'a2', '007', '7', 'b', '']),
  ['', '2,2-dimethylbutane', '2-methylpentane', '007', '7', '10-methylundecane', 'A1', 'a01', 'a2',
    'a10', 'b', 'Benzene', 'benzene 2', 'benzene 10', 'Ethanol', 'ethanol']);
  // A number of any length compares as a number.
  assert.deepEqual(sortedBy(naturalKey, ['x123456789012', 'x99', 'x1000']), ['x99', 'x1000', 'x123456789012']);
  // Down, names of equal keys still keep their order.
  assert.deepEqual(sortedBy(naturalKey, ['b', 'A', 'a', 'B'], false), ['b', 'B', 'A', 'a']);
});

test('formulas sort by their elements in Hill order, element by element and count by count', () => {
  assert.deepEqual(elementsOfHill('C2H6O'), [['C', 2], ['H', 6], ['O', 1]]);
  assert.deepEqual(elementsOfHill('ClH'), [['Cl', 1], ['H', 1]]);
  assert.deepEqual(elementsOfHill(''), []);
  assert.deepEqual(sortedBy(hillKey, ['C11H24', 'H2O', 'N2', 'C2H6', 'Cl2', 'C2H6O', 'H2O2', '', 'ClH', 'CH4',
    'NH3', 'C2H5Cl', 'He', 'Br', 'C1000H2002']),
  ['', 'Br', 'CH4', 'C2H5Cl', 'C2H6', 'C2H6O', 'C11H24', 'C1000H2002', 'ClH', 'Cl2', 'H2O', 'H2O2', 'He', 'NH3',
    'N2']);
});

test('a number sorts by value, an empty cell first', () => {
  assert.deepEqual(sortedBy(numberKey, [10, 9, '', 100, 3]), ['', 3, 9, 10, 100]);
  assert.deepEqual(sortedBy(numberKey, [10, 9, '', 100, 3], false), [100, 10, 9, 3, '']);
});

test('rows of equal keys keep their order, sorted up and down', () => {
  // The atom counts of the example's list: 3 9 3 12 8 4 4 3 6 6 (Water ... Water dimer).
  const keys = [3, 9, 3, 12, 8, 4, 4, 3, 6, 6];
  assert.deepEqual(sortedOrder(keys, true), [0, 2, 7, 5, 6, 8, 9, 4, 1, 3]);
  assert.deepEqual(sortedOrder(keys, false), [3, 1, 4, 8, 9, 5, 6, 0, 2, 7]);
  assert.deepEqual(sortedOrder([], true), []);
  // Many equal keys, where a sort that is not stable would show it.
  const many = Array.from({ length: 1000 }, (_, k) => k % 3);
  const order = sortedOrder(many, false);
  for (let k = 1; k < order.length; k++) {
    const [a, b] = [order[k - 1], order[k]];
    assert.ok(many[a] > many[b] || (many[a] === many[b] && a < b), `positions ${a} and ${b}`);
  }
});

test('a row of the page\'s data gives every cell of the row', () => {
  const rows = rowModel(data);
  const cells = (row) => ({
    number: row.number, geometry: row.geometry, formulaKey: row.formulaKey, atoms: row.atoms,
    elements: row.elements, state: row.state, dataset: row.dataset, page: row.page,
    coordinates: row.coordinates, coordinatesAddress: row.coordinatesAddress, thumbnail: row.thumbnail,
  });
  assert.deepEqual(rows.map(cells), [
    { number: 1, geometry: '', formulaKey: 'C2H6O', atoms: 9, elements: 'C H O', state: '', dataset: 'Ethanol',
      page: 'data_molecules/Ethanol_jmol.html', coordinates: 'Ethanol.xyz',
      coordinatesAddress: 'data_molecules/Ethanol.xyz', thumbnail: 'data_molecules/Ethanol.svg' },
    // A formula read as the geometry's atoms ("(H2O)2") shows no geometry formula; a page and
    // coordinate file of other names; the words of a fault.
    { number: 2, geometry: '', formulaKey: 'H4O2', atoms: 6, elements: 'H O', state: 'two atoms at one place',
      dataset: 'dimer set, hydrogen-bonded', page: 'data_molecules/Water%20dimer_jmol.html',
      coordinates: 'Water_dimer.xyz', coordinatesAddress: 'data_molecules/Water_dimer.xyz',
      thumbnail: 'data_molecules/Water_dimer.svg' },
    // No geometry: no atoms, no coordinate file, no picture; sorted by the list's formula.
    { number: 3, geometry: '', formulaKey: 'CH4', atoms: '', elements: '', state: 'data set missing',
      dataset: 'Lost', page: 'data_molecules/Lost%2B_jmol.html', coordinates: '',
      coordinatesAddress: 'data_molecules/Lost%2B.xyz', thumbnail: '' },
    // A formula of free text: the geometry's formula is shown and sorted by; a file name shown as
    // its address decodes.
    { number: 4, geometry: 'H2O', formulaKey: 'H2O', atoms: 3, elements: 'H O', state: '', dataset: 'Free text',
      page: 'data_molecules/Free_jmol.html', coordinates: 'Free→.xyz',
      coordinatesAddress: 'data_molecules/Free%E2%86%92.xyz', thumbnail: 'data_molecules/Free%E2%86%92.svg' },
    // A formula that does not match its geometry: both shown, sorted by the list's; an address
    // that does not decode is shown as written.
    { number: 5, geometry: 'H2O', formulaKey: 'H2O2', atoms: 3, elements: 'H O', state: '', dataset: 'Odd',
      page: 'data_molecules/Odd_jmol.html', coordinates: '100%.xyz', coordinatesAddress: 'data_molecules/100%.xyz',
      thumbnail: 'data_molecules/100%.svg' },
  ]);
  assert.deepEqual(rows[0].references, ['J. Chem. Phys. 1, 2 (2000)', 'second']);
  assert.deepEqual(rows[2].faults, [{ code: 'dataset_missing', words: 'data set missing' }]);
  // The properties: none for a geometry with a fault or no data set; the mass shown to 0.001 u.
  assert.deepEqual(rows.map((row) => [row.group, row.mass, row.rotation.length]),
    [['Cs', '46.069', 3], ['', '', 0], ['', '', 0], ['C2v', '18.015', 3], ['C\u221Ev', '102.500', 1]]);
  // A field the data adds later is ignored; the fields may come in any order.
  const reordered = { ...data, fields: [...data.fields].reverse().concat('later'),
    rows: data.rows.map((row) => [...row].reverse().concat(1)) };
  assert.deepEqual(rowModel(reordered).map(cells), rows.map(cells));
});

test('rotational constants are shown A, B, C (B alone for a linear molecule) to four figures', () => {
  assert.deepEqual(constantLines([822482.65, 437589.91, 285626.2]), ['A 822483', 'B 437590', 'C 285626']);
  assert.deepEqual(constantLines([5686.818, 5686.818, 2843.409]), ['A 5687', 'B 5687', 'C 2843']);
  assert.deepEqual(constantLines([44324.2]), ['B 44324']);
  assert.deepEqual(constantLines([]), []);
  for (const [value, text] of [[999.94, '999.9'], [443.21, '443.2'], [12.3456, '12.35'], [0.98764, '0.9876'],
    [0.000123456, '0.0001235'], [1000, '1000']]) assert.equal(constantText(value), text, String(value));
});

test('every column names a value of the rows and a kind of sort, and sorts by it', () => {
  const rows = rowModel(data);
  const kinds = new Set(['number', 'natural', 'formula']);
  for (const column of columns) {
    assert.ok(column.head && column.width, column.key);
    assert.ok(column.key in rows[0], `${column.head}: no value ${column.key}`);
    if (column.sort !== null) assert.ok(kinds.has(column.sort), `${column.head}: sort ${column.sort}`);
  }
  const byHead = (head) => columns.find((column) => column.head === head);
  const order = (head) => sortedOrder(rows.map((row) => sortKey(byHead(head), row)), true).map((k) => k + 1);
  assert.deepEqual(order('Atoms'), [3, 4, 5, 2, 1]);
  assert.deepEqual(order('Formula'), [3, 1, 4, 5, 2]);
  assert.deepEqual(order('Species'), [1, 4, 3, 5, 2]);
  assert.deepEqual(order('References'), [2, 3, 4, 5, 1]);
  // Masses by value (102.5 after 46.069, where a text would come first), molecules without one
  // first, and in list order among them.
  assert.deepEqual(order('Mass (u)'), [2, 3, 4, 1, 5]);
  assert.deepEqual(sortedOrder(rows.map((row) => sortKey(byHead('Mass (u)'), row)), false).map((k) => k + 1),
    [5, 1, 4, 2, 3]);
  assert.deepEqual(order('Point group'), [2, 3, 4, 5, 1]);
  assert.deepEqual(order('Rotational constants (MHz)'), [2, 3, 1, 5, 4]);
  assert.equal(gridTracks(columns.slice(0, 2)), '3.5em 80px');
});

test('the rows in view are those the view shows, with spare rows on either side', () => {
  for (const [top, view, height, count, spare, first, last] of [
    [100, 900, 88, 9989, 0, 0, 10],     // the list starts 100 px down the view
    [0, 900, 88, 9989, 6, 0, 17],
    [-2000, 900, 88, 9989, 6, 16, 39],  // scrolled 2000 px into the list
    [-879000, 900, 88, 9989, 6, 9982, 9989],  // at its end
    [-1000000, 900, 88, 9989, 6, 9989, 9989],  // past it
    [2000, 900, 88, 9989, 6, 0, 0],     // the list below the view
    [0, 900, 88, 3, 6, 0, 3],
    [0, 900, 88, 0, 6, 0, 0],
  ]) assert.deepEqual(rowsInView(top, view, height, count, spare), { first, last }, `${top} ${count}`);
});
