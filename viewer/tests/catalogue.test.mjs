// The catalogue page's script without a page: the words of the filter and the rows they find,
// the filter kept in the address, and the sort keys and order of the columns.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import catalogue from '../catalogue.js';

const { filterWords, searchText, matches, filterOfAddress, addressOfFilter, sortKey, sortedOrder } = catalogue;

test('the filter is its words in lower case, found anywhere in a row and all of them', () => {
  for (const [text, words] of [
    ['', []],
    ['   ', []],
    ['C2', ['c2']],
    ['  Water\tdimer \n2 ', ['water', 'dimer', '2']],
    ['ÉTHANOL Ω', ['éthanol', 'ω']],
  ]) assert.deepEqual(filterWords(text), words, JSON.stringify(text));

  // A row's cells as the page's text gives them, and its data set's name.
  const row = searchText('7Ethanol (Geo)C2H6O9C H OJ. Chem. Phys. 1, 2 (2000)ethanol.xyz', 'Ethanol');
  for (const [text, found] of [
    ['', true],
    ['c2h6', true],
    ['ETHANOL c2', true],
    ['phys. 2000', true],
    ['ethanol methanol', false],
    ['c3', false],
  ]) assert.equal(matches(row, filterWords(text)), found, text);
  // The data set's name is found too, though no cell shows it.
  assert.equal(matches(searchText('1WaterH2O', 'dimer set, hydrogen-bonded'), filterWords('Hydrogen-bonded')), true);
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

test('a column of numbers sorts by value, empty cells first; a column of text without case', () => {
  for (const [kind, cell, key] of [
    ['number', '12', 12],
    ['number', ' 7 ', 7],
    ['number', '', -1],
    ['number', '  ', -1],
    ['text', ' Ethanol ', 'ethanol'],
    ['text', 'C2H6O', 'c2h6o'],
    ['text', '', ''],
  ]) assert.equal(sortKey(kind, cell), key, `${kind} ${JSON.stringify(cell)}`);

  const sorted = (kind, cells, ascending) =>
    sortedOrder(cells.map((cell) => sortKey(kind, cell)), ascending).map((k) => cells[k]);
  assert.deepEqual(sorted('number', ['10', '9', '', '100', '3'], true), ['', '3', '9', '10', '100']);
  assert.deepEqual(sorted('number', ['10', '9', '', '100', '3'], false), ['100', '10', '9', '3', '']);
  assert.deepEqual(sorted('text', ['b', 'B10', 'a', 'b9', 'A'], true), ['a', 'A', 'b', 'B10', 'b9']);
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
