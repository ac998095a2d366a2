// What the viewer takes from the page: the coordinate file, hydrogen bonds and the H-P range from
// the start-up script (as molsite's pages write it, and as an author may), the box's colour and
// size, and the escaping of text in the box.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { settings } from './kit_parts.mjs';

const { cssColour, cssSize, escapeHtml, readScript } = settings;

test('the start-up script of molsite\'s pages and of others', () => {
  const page = 'load \thydrogen_peroxide.xyz; \tset measurementUnits ANGSTROMS; \thBonds calculate; ' +
               '\tconnect 0.8  1.5 (hydrogen) (phosphorus) create; \tset zoomLarge false;';
  assert.deepEqual(readScript(page),
                   { file: 'hydrogen_peroxide.xyz', hydrogenBonds: true, hydrogenPhosphorus: { min: 0.8, max: 1.5 } });
  const cases = [
    ['load Water.xyz', 'Water.xyz', false], ['LOAD "my water.xyz"; hbonds calculate', 'my water.xyz', true],
    ["load 'a;b.xyz'", 'a;b.xyz', false], ['load a file with blanks.xyz; set x', 'a file with blanks.xyz', false],
    ['set x; load other.pdb; hbonds off', 'other.pdb', false], ['hbonds calculate', '', true], ['', '', false],
  ];
  for (const [script, file, hydrogenBonds] of cases) {
    const read = readScript(script);
    assert.deepEqual([read.file, read.hydrogenBonds, read.hydrogenPhosphorus], [file, hydrogenBonds, null], script);
  }
});

test('the box\'s colour, size and text', () => {
  assert.equal(cssColour('0x000000'), '#000000');
  assert.equal(cssColour(' 0xFFfF00 '), '#ffff00');
  assert.equal(cssColour('#102030'), '#102030');
  assert.equal(cssColour('white'), 'white');
  assert.equal(cssColour(undefined), '#000000');
  assert.equal(cssSize(500, 400), '500px');
  assert.equal(cssSize('320.5', 400), '320.5px');
  assert.equal(cssSize('80%', 400), '80%');
  assert.equal(cssSize(undefined, 400), '400px');
  assert.equal(escapeHtml('<b>"O\'Neil" & co</b>'), '&lt;b&gt;&quot;O&#39;Neil&quot; &amp; co&lt;/b&gt;');
});
