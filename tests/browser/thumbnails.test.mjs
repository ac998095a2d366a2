// The thumbnails as a browser draws them: the example site's small molecules, a generated
// molecule of 1000 atoms and a cluster of 333 waters, each picture loaded as an image, inked in
// its elements' colours, and kept as a PNG in MOLSITE_TEST_OUTPUT to be looked at. Run by
// ctest's "browser" test, which names the built program (MOLSITE_EXE).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { buildExampleSite, decodePng, launchBrowser, outputDir, sourceDir } from './support.mjs';

let example, large, browser;

// Builds the site of a working folder made by `make(work)` in a fresh folder; returns its root.
function buildSite(make, list) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-thumbnails-'));
  const work = path.join(root, 'work');
  make(work);
  const run = spawnSync(process.env.MOLSITE_EXE, [list, 'data_sets'], { cwd: work, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`molsite failed (${run.status}): ${run.stderr}`);
  return root;
}

// A working folder of two molecules: one of 1000 atoms from the bench's generator and a cluster
// of 333 waters on a grid 2.9 Å apart.
function largeMolecules(work) {
  const generated = spawnSync('python3', [path.join(sourceDir, 'bench', 'generate.py'), work, '1', '1000', '1000', '7'],
                              { encoding: 'utf8' });
  if (generated.status !== 0) throw new Error(`generate.py failed: ${generated.stderr}`);
  const lines = ['PM7', 'Water cluster', '333 waters'];
  let count = 0;
  for (let i = 0; i < 7; i++) {
    for (let j = 0; j < 7; j++) {
      for (let k = 0; k < 7 && count < 333; k++, count++) {
        const [x, y, z] = [2.9 * i + 0.3 * Math.sin(7 * count), 2.9 * j + 0.3 * Math.cos(5 * count), 2.9 * k];
        const atom = (symbol, dx, dy, dz) =>
          ` ${symbol}  ${(x + dx).toFixed(5)} 0 ${(y + dy).toFixed(5)} 0 ${(z + dz).toFixed(5)} 0`;
        lines.push(atom('O', 0, 0, 0), atom('H', 0.757, 0.586, 0.1 * (count % 3)), atom('H', -0.757, 0.586, 0));
      }
    }
  }
  fs.writeFileSync(path.join(work, 'data_sets', 'water cluster.kvi'), lines.join('\n') + '\n');
  fs.appendFileSync(path.join(work, 'files.txt'), '(H2O)333\nwater cluster\nWater cluster\n');
}

before(async () => {
  example = buildExampleSite(false);
  large = buildSite(largeMolecules, 'large.txt');
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  for (const root of [example, large]) if (root) fs.rmSync(root, { recursive: true, force: true });
});

// Draws a thumbnail as an image at twice its size; returns its PNG and whether it loaded.
async function render(file) {
  const page = await browser.browser.newPage();
  await page.setViewport({ width: 340, height: 340 });
  const picture = `data:image/svg+xml;base64,${fs.readFileSync(file).toString('base64')}`;
  await page.setContent(`<body style="margin: 0; background: #fff"><img src="${picture}" ` +
                        'width="320" height="320" style="display: block"></body>');
  await page.waitForFunction(() => document.images[0].complete);
  const loaded = await page.evaluate(() => document.images[0].naturalWidth);
  const png = Buffer.from(await (await page.$('img')).screenshot({ type: 'png' }));
  await page.close();
  return { png, loaded };
}

// The share of the pixels near a colour ([r, g, b], each within 60) and of those not white.
function shares(png, colour) {
  const { width, height, channels, pixels } = decodePng(png);
  let near = 0, inked = 0;
  for (let k = 0; k < width * height; k++) {
    const [r, g, b] = pixels.subarray(k * channels, k * channels + 3);
    if (r + g + b < 3 * 235) inked++;
    if (Math.abs(r - colour[0]) < 60 && Math.abs(g - colour[1]) < 60 && Math.abs(b - colour[2]) < 60) near++;
  }
  return { near: near / (width * height), inked: inked / (width * height) };
}

test('every thumbnail loads and shows its molecule in its elements\' colours', async () => {
  fs.mkdirSync(outputDir, { recursive: true });
  const pages = (root) => path.join(root, 'HTML Files', 'data_molecules');
  const cases = [
    // name, picture, a colour it shows (carbon grey, oxygen red), least inked share
    ['ethanol', path.join(pages(example), 'Ethanol.svg'), [144, 144, 144], 0.08],
    ['benzene', path.join(pages(example), 'Benzene.svg'), [144, 144, 144], 0.08],
    ['water-dimer', path.join(pages(example), 'Water_dimer.svg'), [255, 13, 13], 0.03],
    ['bench-1000-atoms', path.join(pages(large), 'bench_00001.svg'), [122, 122, 122], 0.05],
    ['water-cluster', path.join(pages(large), 'water_cluster.svg'), [217, 11, 11], 0.03],
  ];
  for (const [name, file, colour, least] of cases) {
    const { png, loaded } = await render(file);
    fs.writeFileSync(path.join(outputDir, `thumbnail-${name}.png`), png);
    assert.equal(loaded, 160, `${name}: the picture loads as an image of 160 pixels`);
    const { near, inked } = shares(png, colour);
    assert.ok(inked > least, `${name}: ${inked} of the picture inked`);
    assert.ok(near > 0.002, `${name}: ${near} of the picture in the colour looked for`);
  }
});
