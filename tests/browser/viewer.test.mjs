// The viewer kit in a real browser: every page of the example site draws its molecule, with the
// bonds and hydrogen bonds expected, over HTTP and, built with --offline, from disk; on the water
// dimer's page the measurements, the mouse and the saved image with the measurement in it;
// coordinate files with awkward names; atoms coloured and bonded by molsite's element table; the
// messages in the box when there is nothing to draw; and a page's own $ left alone. The controls
// around the box are viewer_controls.test.mjs's. Two screenshots of the water dimer's page (over
// HTTP) and one of benzene's (from disk) are kept in MOLSITE_TEST_OUTPUT.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import {
  decodePng, httpAddress as addressOverHttp, openViewer, outputDir, readXyz, savedFile, shareUnlike, variantPage,
  viewerPages, viewerSites, viewerState,
} from './support.mjs';

let served, offline, server, chromium, sites;

before(async () => {
  sites = await viewerSites();
  ({ served, offline, server, chromium } = sites);
});

after(() => sites?.close());

const httpAddress = (root, file) => addressOverHttp(server.url, root, file);
const boxOf = (page) => page.$('.molsite-viewer');

// The share of the box's pixels unlike its black background, read from the viewer's canvas
// scaled down to 100 x 100.
const drawnShare = (page) => page.evaluate(() => {
  const small = document.createElement('canvas');
  small.width = small.height = 100;
  const context = small.getContext('2d');
  context.drawImage(document.querySelector('.molsite-viewer canvas'), 0, 0, 100, 100);
  const rgba = context.getImageData(0, 0, 100, 100).data;
  let unlike = 0;
  for (let i = 0; i < rgba.length; i += 4) if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 24) ++unlike;
  return unlike / 10000;
});

// Bonds by covalent radii as chemists draw them (no H...H in methane, all six ring bonds of
// benzene), and one hydrogen bond in the water dimer alone.
const expectedBonds = {
  'Acetic acid': [7, 0], Ammonia: [3, 0], Benzene: [12, 0], Ethanol: [8, 0], Ethylene: [5, 0],
  Formaldehyde: [3, 0], 'Hydrogen cyanide': [2, 0], Methane: [4, 0], Water: [2, 0], 'Water dimer': [4, 1],
};

async function assertDrawn({ page, errors, viewer }, file, molecule) {
  assert.deepEqual(errors, []);
  assert.equal(viewer.state, 'drawn', viewer.message);
  assert.equal(viewer.atoms, readXyz(file).length);
  assert.deepEqual([viewer.bonds, viewer.hydrogenBonds], expectedBonds[molecule]);
  assert.ok(await drawnShare(page) > 0.005, 'the box shows nothing but its background');
}

describe('every page of the example site draws its molecule', () => {
  for (const [how, root, address] of [
    ['over HTTP', () => served, (file) => httpAddress(served, file)],
    ['from disk, built with --offline', () => offline, (file) => pathToFileURL(file).href],
  ]) {
    test(how, async () => {
      const pages = viewerPages(root());
      assert.equal(pages.length, 10);
      // Three tabs at a time: a page spends much of its time waiting for its files.
      const waiting = [...pages];
      const tab = async () => {
        for (let next; (next = waiting.shift());) {
          const opened = await openViewer(chromium.browser, address(next.page));
          try {
            const molecule = path.basename(next.page, '_jmol.html');
            await assertDrawn(opened, next.file, molecule);
            if (molecule === 'Benzene') {
              // The ring is first shown nearly face on (its principal axes), not edge on: its
              // carbons spread on the screen as far up and down as across.
              const carbons = await opened.page.evaluate((indices) =>
                indices.map((i) => window.molsiteViewer.atomOnScreen(i)),
                readXyz(next.file).flatMap((atom, i) => (atom.elem === 'C' ? [i] : [])));
              const spread = (axis) => Math.max(...carbons.map((c) => c[axis])) - Math.min(...carbons.map((c) => c[axis]));
              assert.ok(spread('y') > 0.7 * spread('x') && spread('x') > 0.7 * spread('y'), JSON.stringify(carbons));
              // A page opened from disk, kept as test output to be looked at.
              if (root() === offline)
                await opened.page.screenshot({ path: path.join(outputDir, 'benzene-from-disk.png') });
            }
          } catch (error) {
            error.message = `${path.basename(next.page)}: ${error.message}`;
            throw error;
          } finally {
            await opened.page.close();
          }
        }
      };
      await Promise.all([tab(), tab(), tab()]);
    });
  }
});

describe('the water dimer', () => {
  let opened, atoms;
  const pageFile = () => viewerPages(served).find(({ page }) => page.endsWith('Water dimer_jmol.html'));

  before(async () => {
    opened = await openViewer(chromium.browser, httpAddress(served, pageFile().page));
    atoms = readXyz(pageFile().file);
    await opened.page.screenshot({ path: path.join(outputDir, 'water-dimer.png') });
  });
  after(() => opened?.page.close());

  test('the page\'s empty link to Jmol.script(jmolApplet0) does nothing, without an error', async () => {
    await opened.page.evaluate(() => Jmol.script(jmolApplet0));
    assert.deepEqual(opened.errors, []);
  });

  test('clicks on atoms show their distance, then their angle, from the coordinate file', async () => {
    const { page } = opened;
    const click = async (i) => {
      const at = await page.evaluate((k) => window.molsiteViewer.atomOnScreen(k), i);
      await page.mouse.click(at.x, at.y);
    };
    const readout = () => page.$eval('.molsite-viewer-measurement', (line) => line.textContent);
    const [o1, , h3, o4] = atoms;
    const d = Math.hypot(o1.x - o4.x, o1.y - o4.y, o1.z - o4.z);
    await click(0);
    await click(3);
    const distance = `Distance O1-O4: ${d.toFixed(3)} \u00c5`;
    assert.equal((await viewerState(page)).measurement, distance);
    assert.equal(await readout(), distance);

    await click(2);
    const u = [o1.x - o4.x, o1.y - o4.y, o1.z - o4.z], v = [h3.x - o4.x, h3.y - o4.y, h3.z - o4.z];
    const cos = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (Math.hypot(...u) * Math.hypot(...v));
    const angle = `Angle O1-O4-H3: ${(Math.acos(cos) * 180 / Math.PI).toFixed(1)}\u00b0`;
    assert.equal((await viewerState(page)).measurement, angle);
    assert.equal(await readout(), angle);
    await (await boxOf(page)).screenshot({ path: path.join(outputDir, 'water-dimer-measured.png') });
  });

  test('a drag turns the molecule and the mouse wheel zooms', async () => {
    const { page } = opened;
    const onScreen = () => page.evaluate((n) => [...Array(n).keys()].map((i) => window.molsiteViewer.atomOnScreen(i)),
                                         atoms.length);
    const apart = ([a, , , b]) => Math.hypot(a.x - b.x, a.y - b.y);
    const box = await (await boxOf(page)).boundingBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height - 40];
    const before = await onScreen();
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let dy = 20; dy <= 120; dy += 20) await page.mouse.move(x, y - dy);
    await page.mouse.up();
    const turned = await onScreen();
    const moved = Math.max(...turned.map((at, i) => Math.hypot(at.x - before[i].x, at.y - before[i].y)));
    assert.ok(moved > 10, `the drag moved no atom more than ${moved} pixels`);
    await page.mouse.move(x, y - 200);
    await page.mouse.wheel({ deltaY: -300 });
    await page.waitForFunction((was) => {
      const [a, b] = [0, 3].map((i) => window.molsiteViewer.atomOnScreen(i));
      return Math.abs(Math.hypot(a.x - b.x, a.y - b.y) / was - 1) > 0.05;
    }, { timeout: 3000 }, apart(turned));
  });

  test('"Save image" saves the view as Water_dimer.png, the measurement written where the box shows it', async () => {
    const { page } = opened;
    await page.click('[data-action=reset]');
    const corner = await page.$eval('.molsite-viewer-measurement', (line) => {
      const at = line.getBoundingClientRect(), box = line.parentElement.getBoundingClientRect();
      return { x: at.left - box.left, y: at.top - box.top, width: at.width, height: at.height };
    });
    assert.ok(corner.width > 100, 'the box shows no measurement');
    const saved = async () => {
      const { name, bytes } = await savedFile(page, () => page.click('[data-action=save]'));
      assert.equal(name, 'Water_dimer.png');
      return decodePng(bytes);
    };
    const measured = await saved();
    assert.equal(measured.width, measured.height);
    assert.ok(measured.width >= 500, `${measured.width} pixels wide`);
    assert.ok(shareUnlike(measured, [0, 0, 0]) > 0.005, 'the saved image shows nothing but the background');
    const scale = measured.width / 500;
    const text = (image) => shareUnlike(crop(image, corner, scale), [0, 0, 0]);
    assert.ok(text(measured) > 0.05, `the measurement's corner holds ${text(measured)} of other pixels`);
    await page.click('[data-action=clear]');
    assert.ok(text(await saved()) < 0.005, 'the corner is not empty without a measurement');
  });
});

/// The part {x, y, width, height} (CSS pixels, `scale` image pixels each) of a decoded image.
function crop(image, { x, y, width, height }, scale) {
  const [left, top] = [Math.floor(x * scale), Math.floor(y * scale)];
  const [w, h] = [Math.ceil(width * scale), Math.ceil(height * scale)];
  const pixels = Buffer.alloc(w * h * image.channels);
  for (let row = 0; row < h; ++row) {
    const from = ((top + row) * image.width + left) * image.channels;
    image.pixels.copy(pixels, row * w * image.channels, from, from + w * image.channels);
  }
  return { width: w, height: h, channels: image.channels, pixels };
}

test('a coordinate file named with ; # % and holding upper-case symbols draws, over HTTP and from disk', async () => {
  const xyz = 'Odd;name#1%.xyz';
  const text = '    3\n \n O 0 0 0\n H 0.96 0 0\n CL -0.5 1.6 0\n';
  const overHttp = variantPage(served, 'Odd_jmol.html', xyz, text);
  const fromDisk = variantPage(offline, 'Odd_jmol.html', xyz, text);
  fs.writeFileSync(`${fromDisk.replace(/[^/]*$/, '')}${xyz}.js`,
                   `molsiteCoordinates(${JSON.stringify(xyz)}, ${JSON.stringify(text)});\n`);
  for (const address of [httpAddress(served, overHttp), pathToFileURL(fromDisk).href]) {
    const { page, errors, viewer } = await openViewer(chromium.browser, address);
    assert.deepEqual(errors, []);
    assert.deepEqual([viewer.state, viewer.file, viewer.atoms, viewer.bonds], ['drawn', xyz, 3, 2], address);
    await page.close();
  }
});

test('atoms are coloured and bonded by molsite\'s element table: fluorine light green, berkelium bonded', async () => {
  const text = '    4\n \n F 0 0 0\n F 1.42 0 0\n Bk 6 0 0\n Bk 9.2 0 0\n';
  const { page, errors, viewer } = await openViewer(chromium.browser,
                                                    httpAddress(served, variantPage(served, 'Table_jmol.html', 'Table.xyz', text)));
  assert.deepEqual(errors, []);
  assert.deepEqual([viewer.state, viewer.atoms, viewer.bonds], ['drawn', 4, 2]);
  // The mean colour of a few pixels around the first fluorine's centre: the table's #90e050 in
  // the light of the scene, not 3Dmol.js's own goldenrod (#daa520).
  const [r, g, b] = await page.evaluate(() => {
    const canvas = document.querySelector('.molsite-viewer canvas');
    const at = window.molsiteViewer.atomOnScreen(0), box = canvas.getBoundingClientRect();
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const scale = canvas.width / box.width;
    const rgba = context.getImageData(Math.round((at.x - box.left) * scale) - 2, Math.round((at.y - box.top) * scale) - 2, 5, 5).data;
    const mean = [0, 0, 0];
    for (let i = 0; i < rgba.length; i += 4) for (let c = 0; c < 3; ++c) mean[c] += rgba[i + c] / 25;
    return mean;
  });
  assert.ok(g > r + 30 && g > b + 60, `fluorine drawn as rgb(${r}, ${g}, ${b})`);
  await page.close();
});

describe('a box with nothing to draw says why', () => {
  const noWebGL = (page) => page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
    };
  });
  const cases = [
    {
      name: 'a missing coordinate file',
      address: () => httpAddress(served, variantPage(served, 'Missing_jmol.html', 'Nowhere.xyz')),
      message: 'The viewer cannot show Nowhere.xyz: it could not be loaded (HTTP 404 File not found).',
    },
    {
      name: 'a coordinate file without atoms',
      address: () => httpAddress(served, variantPage(served, 'Empty_jmol.html', 'Empty.xyz', '    0\n \n')),
      message: 'The viewer cannot show Empty.xyz: it holds no atoms.',
    },
    {
      name: 'a coordinate file cut short',
      address: () => httpAddress(served, variantPage(served, 'Short_jmol.html', 'Short.xyz',
                                                 '    3\n \n O 0 0 0\n H 0.96 0 0\n')),
      message: 'The viewer cannot show Short.xyz: it announces 3 atoms and holds 2.',
    },
    {
      name: 'a page opened from disk without --offline',
      address: () => pathToFileURL(viewerPages(served).find(({ page }) => page.endsWith('Water_jmol.html')).page).href,
      message: 'The viewer cannot show Water.xyz: a page opened from disk (file://) cannot read it. ' +
               'Serve the site (python3 -m http.server in the folder that holds "HTML Files" and jsmol, ' +
               'then open http://localhost:8000/) or build it with molsite --offline.',
    },
    {
      name: 'a kit without 3Dmol-min.js',
      address: () => httpAddress(served, viewerPages(served).find(({ page }) => page.endsWith('Water_jmol.html')).page),
      beforeLoad: async (page) => {
        await page.setRequestInterception(true);
        page.on('request', (request) => (/3Dmol-min\.js$/.test(request.url()) ? request.abort() : request.continue()));
      },
      message: 'The viewer cannot show Water.xyz: 3Dmol-min.js could not be loaded from the jsmol folder.',
    },
    {
      name: 'a browser without WebGL',
      address: () => httpAddress(served, viewerPages(served).find(({ page }) => page.endsWith('Water_jmol.html')).page),
      beforeLoad: noWebGL,
      message: 'The viewer cannot show Water.xyz: this browser offers no WebGL, which the viewer draws with.',
    },
  ];
  for (const { name, address, beforeLoad, message } of cases) {
    test(name, async () => {
      const { page, viewer } = await openViewer(chromium.browser, address(), { beforeLoad });
      assert.equal(viewer.state, 'failed');
      assert.equal(viewer.message, message);
      assert.equal(await page.$eval('.molsite-viewer', (box) => box.textContent), message);
      assert.equal(await page.$eval('.molsite-viewer-bar', (bar) => getComputedStyle(bar).display), 'none');
      await page.close();
    });
  }
});

test('a page that has its own $ keeps it, and the viewer draws', async () => {
  const water = viewerPages(served).find(({ page }) => page.endsWith('Water_jmol.html'));
  const opened = await openViewer(chromium.browser, httpAddress(served, water.page), {
    // A stand-in for a library the page would load before the viewer's script.
    beforeLoad: (page) => page.evaluateOnNewDocument(() => {
      window.$ = (what) => (typeof what === 'function' ? document.addEventListener('DOMContentLoaded', what) : {
        ready: (fn) => document.addEventListener('DOMContentLoaded', fn),
        html: (html) => { document.querySelector(what).innerHTML = html; },
      });
      window.$.pagesOwn = true;
    }),
  });
  assert.equal(await opened.page.evaluate(() => window.$.pagesOwn), true);
  await assertDrawn(opened, water.file, 'Water');
  await opened.page.close();
});
