// Times the catalogue page of a large site in headless Chromium: the page's size, its load, and
// for a few filters and a sort the time from the change to the end of the next frame (script,
// style, layout and paint of the rows shown), medians of several tries.
//   node bench/catalogue_filter.mjs "HTML Files/LIST_catalogue.html" [TRIES]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const file = path.resolve(process.argv[2]);
const tries = Number(process.argv[3] || 7);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-bench-browser-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--headless'],
});
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  const loads = [];
  let page;
  for (let k = 0; k < tries; k++) {
    await page?.close();
    page = await browser.newPage();
    await page.setViewport({ width: 1300, height: 900 });
    const started = Date.now();
    await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
    loads.push(Date.now() - started);
  }
  const rows = await page.evaluate(() => document.getElementById('rows').children.length);
  console.log(`page: ${(fs.statSync(file).size / 1e6).toFixed(2)} MB, ${rows} rows, load ${median(loads)} ms`);

  // The time from setting the filter to the end of the next frame.
  const filter = (text) => page.evaluate((t) => new Promise((resolve) => {
    const box = document.getElementById('q');
    const start = performance.now();
    box.value = t;
    box.dispatchEvent(new Event('input'));
    requestAnimationFrame(() => setTimeout(() => resolve({
      ms: performance.now() - start, count: document.getElementById('count').textContent,
    }), 0));
  }), text);
  const sort = (column) => page.evaluate((c) => new Promise((resolve) => {
    const start = performance.now();
    document.querySelectorAll('#molecules .h > div')[c].click();
    requestAnimationFrame(() => setTimeout(() => resolve({ ms: performance.now() - start }), 0));
  }), column);

  for (const text of ['C2', 'c1', 'bench 0', 'zzz', 'O']) {
    const times = [];
    let count = '';
    for (let k = 0; k < tries; k++) {
      await filter('');
      const result = await filter(text);
      times.push(result.ms);
      count = result.count;
    }
    console.log(`filter "${text}" (${count}): ${median(times).toFixed(0)} ms; back to all rows after it`);
  }
  const clear = [];
  for (let k = 0; k < tries; k++) {
    await filter('zzz');
    clear.push((await filter('')).ms);
  }
  console.log(`filter cleared (all rows shown again): ${median(clear).toFixed(0)} ms`);
  for (const [column, name] of [[5, 'atoms'], [2, 'species']]) {
    const times = [];
    for (let k = 0; k < tries; k++) times.push((await sort(column)).ms);
    console.log(`sort by ${name}: ${median(times).toFixed(0)} ms`);
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
