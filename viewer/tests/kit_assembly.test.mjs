// The viewer script as the build puts it together (MOLSITE_GENERATED/JSmol.min.js): the outline
// viewer/kit.js with every part it names, each whole and once, in its order, the element table
// the build generated among them; and a script the browser can parse.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { generatedDir } from './kit_parts.mjs';

const viewerDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

test('the kit holds the outline and each of its parts, in order', () => {
  const kit = fs.readFileSync(path.join(generatedDir, 'JSmol.min.js'), 'utf8');
  const outline = fs.readFileSync(path.join(viewerDir, 'kit.js'), 'utf8');
  const names = [...outline.matchAll(/^\/\* @part (\S+) \*\/$/gm)].map((m) => m[1]);
  assert.deepEqual(names, ['element_table.js', 'kit_measurement.js', 'kit_molecule.js', 'kit_settings.js', 'kit_view.js',
                           'kit_controls.js', 'kit_page.js']);
  let from = 0;
  for (const name of names) {
    const file = path.join(name === 'element_table.js' ? generatedDir : viewerDir, name);
    const part = fs.readFileSync(file, 'utf8').replace(/\n$/, '');
    const at = kit.indexOf(part, from);
    assert.ok(at >= from, `${name} is not in the kit after the parts before it`);
    assert.equal(kit.indexOf(part, at + 1), -1, `${name} is in the kit twice`);
    from = at + part.length;
  }
  assert.ok(kit.startsWith(outline.slice(0, outline.indexOf('/* @part'))));
  assert.doesNotMatch(kit, /@part/);
  assert.doesNotThrow(() => new vm.Script(kit, { filename: 'JSmol.min.js' }));
});
