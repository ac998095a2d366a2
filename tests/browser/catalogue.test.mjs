// The catalogue page of the example site in a real browser (headless Chromium driven by
// puppeteer-core), served over http and opened from file://: the filter leaves the rows it should
// and says how many, the address keeps it, a click on a column head sorts, and every thumbnail
// shows pixels. Run with `node --test tests/browser/`; MOLSITE names the built program (default
// build/molsite; MOLSITE_EXE as ctest gives it), CHROMIUM the browser (default /usr/bin/chromium;
// MOLSITE_CHROMIUM as ctest gives it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const molsite = process.env.MOLSITE_EXE || process.env.MOLSITE || path.join(source, 'build', 'molsite');
const chromium = process.env.MOLSITE_CHROMIUM || process.env.CHROMIUM || '/usr/bin/chromium';

let folder, browser, server, origins;

// A port nobody listens on now.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitForServer(url) {
  for (let k = 0; k < 100; k++) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no server at ${url}`);
}

// Decodes a PNG of 8-bit RGB or RGBA, not interlaced, as the browser's screenshots are.
function decodePng(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels && body[12] === 0, 'RGB or RGBA, not interlaced');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      pixels[y * stride + x] = (v + predicted) & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

// Pixels of an element's picture that are clearly not the white page.
async function inkedPixels(element) {
  const { width, height, channels, pixels } = decodePng(Buffer.from(await element.screenshot({ type: 'png' })));
  let inked = 0;
  for (let k = 0; k < width * height; k++) {
    const [r, g, b] = pixels.subarray(k * channels, k * channels + 3);
    if (r + g + b < 3 * 200) inked++;
  }
  return inked;
}

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-catalogue-'));
  fs.cpSync(path.join(source, 'examples', 'site'), path.join(folder, 'site'), { recursive: true });
  execFileSync(molsite, ['molecules.txt', 'data_sets'], { cwd: path.join(folder, 'site'), stdio: 'pipe' });

  const port = await freePort();
  server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1'],
    { cwd: path.join(folder, 'HTML Files'), stdio: 'ignore' });
  const served = `http://127.0.0.1:${port}/molecules_catalogue.html`;
  await waitForServer(served);
  origins = {
    http: served,
    file: pathToFileURL(path.join(folder, 'HTML Files', 'molecules_catalogue.html')).href,
  };

  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    protocolTimeout: 30000,
    userDataDir: path.join(folder, 'browser-profile'),
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--disable-quic', '--headless'],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

// The species and the count of the rows shown.
async function shown(page) {
  return page.evaluate(() => ({
    species: [...document.getElementById('rows').children]
      .filter((row) => !row.hidden).map((row) => row.children[2].textContent),
    count: document.getElementById('count').textContent,
  }));
}

async function open(url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1300, height: 1800 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url, { waitUntil: 'load' });
  page.errors = errors;
  return page;
}

for (const origin of ['http', 'file']) {
  test(`filter, address and sort of the example's catalogue (${origin})`, async () => {
    const page = await open(origins[origin]);
    assert.deepEqual(await shown(page), {
      species: ['Water', 'Methane', 'Ethanol', 'Benzene', 'Acetic acid', 'Ammonia', 'Formaldehyde',
        'Hydrogen cyanide', 'Ethylene', 'Water dimer'],
      count: '10 of 10',
    });

    // "C2" in any case: the formulas C2H6O, C2H4O2 and C2H4.
    await page.type('#q', 'c2');
    const c2 = { species: ['Ethanol', 'Acetic acid', 'Ethylene'], count: '3 of 10' };
    assert.deepEqual(await shown(page), c2);
    assert.equal(await page.evaluate(() => location.hash), '#q=c2');

    // The address brings the filter back in a new page.
    const linked = await open(`${origins[origin]}#q=C2`);
    assert.equal(await linked.$eval('#q', (box) => box.value), 'C2');
    assert.deepEqual(await shown(linked), c2);
    // A data-set name and a reference are searched too.
    await linked.evaluate(() => { location.hash = '#q=' + encodeURIComponent('hydrogen-bonded'); });
    await linked.waitForFunction(() => document.getElementById('count').textContent === '1 of 10');
    assert.deepEqual((await shown(linked)).species, ['Water dimer']);
    assert.deepEqual(linked.errors, []);
    await linked.close();
    await page.bringToFront();

    // A click on "Atoms" sorts by atom count, a second click the other way round; ties keep
    // the list's order.
    await page.$eval('#q', (box) => { box.value = ''; box.dispatchEvent(new Event('input')); });
    const atomsHead = (await page.$$('#molecules .h > div'))[5];
    assert.equal(await atomsHead.evaluate((h) => h.textContent), 'Atoms');
    await atomsHead.click();
    assert.deepEqual((await shown(page)).species, ['Water', 'Hydrogen cyanide', 'Ammonia', 'Formaldehyde',
      'Methane', 'Ethylene', 'Water dimer', 'Acetic acid', 'Ethanol', 'Benzene']);
    await atomsHead.click();
    assert.deepEqual((await shown(page)).species.slice(0, 3), ['Benzene', 'Ethanol', 'Acetic acid']);
    // The filter still applies to the sorted rows.
    await page.type('#q', 'C2');
    assert.deepEqual(await shown(page), { species: ['Ethanol', 'Acetic acid', 'Ethylene'], count: '3 of 10' });

    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test(`every thumbnail shows pixels (${origin})`, async () => {
    const page = await open(origins[origin]);
    const images = await page.$$('#molecules img');
    assert.equal(images.length, 10);
    for (const image of images) {
      await image.scrollIntoView();
      await image.evaluate((img) => (img.complete ? null : new Promise((r) => { img.onload = img.onerror = r; })));
      const { loaded, lazy, name } = await image.evaluate((img) => ({
        loaded: img.naturalWidth > 0, lazy: img.loading === 'lazy', name: img.getAttribute('src'),
      }));
      assert.ok(loaded && lazy, name);
      assert.ok(await inkedPixels(image) > 100, `${name} shows too few pixels`);
    }
    await page.close();
  });
}
