// The catalogue page of the example site in a real browser (headless Chromium driven by
// puppeteer-core), served over http and opened from file://: the filter leaves the rows it should
// and says how many, the address keeps it, a click on a column head sorts, and every thumbnail
// shows pixels (a screenshot of each page is kept in MOLSITE_TEST_OUTPUT). Run by ctest's
// "browser" test, which names the built program (MOLSITE_EXE).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { buildExampleSite, decodePng, launchBrowser, outputDir, serve } from './support.mjs';

let root, browser, server, origins;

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
  root = buildExampleSite(false);
  server = await serve(root);
  origins = {
    http: `${server.url}/HTML%20Files/molecules_catalogue.html`,
    file: pathToFileURL(path.join(root, 'HTML Files', 'molecules_catalogue.html')).href,
  };
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  if (root) fs.rmSync(root, { recursive: true, force: true });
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
  const page = await browser.browser.newPage();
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
    // Kept as test output, to be looked at.
    fs.mkdirSync(outputDir, { recursive: true });
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: path.join(outputDir, `catalogue-${origin}.png`) });
    await page.close();
  });
}
