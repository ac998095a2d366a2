// Times the catalogue page of a large site in headless Chromium, on a desktop's screen (1300 x 900)
// and a phone's (390 x 844, three device pixels a pixel, touch): its size, its load (from the
// start of the navigation to the end of the first frame after the load event), the first scroll
// of 2000 px, a jump to the middle of the list, each key of a typed filter, a sort by atoms and by
// formula, and the longest task of the page's thread over it all. Each time is taken from the
// change to the end of the next frame (script, style, layout and paint of the rows drawn);
// medians of several tries, each in a fresh tab.
//   node bench/catalogue_page.mjs "HTML Files/LIST_catalogue.html" [--tries N] [--thumbnails FOLDER]
// --thumbnails FOLDER times the same list with other pictures: the site's folder is first copied
// as hard links into a temporary folder, each thumbnail replaced by one of FOLDER's *.svg in turn
// (the 1000-atom list's, say), so that a list of 9989 rows shows 1000-atom thumbnails without
// building 9989 of them.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at < 0 ? fallback : args.splice(at, 2)[1];
};
const tries = Number(option('--tries', 5));
const thumbnails = option('--thumbnails', null);
let file = path.resolve(args[0]);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-bench-catalogue-'));

// The site's folder (that of the page) as hard links, with the thumbnails of FOLDER.
function withThumbnails(page, folder) {
  const site = path.dirname(page), copy = path.join(scratch, 'site');
  fs.cpSync(site, copy, { recursive: true, filter: () => true, force: true });
  const pictures = fs.readdirSync(folder).filter((n) => n.endsWith('.svg')).sort();
  const molecules = path.join(copy, 'data_molecules');
  fs.readdirSync(molecules).filter((n) => n.endsWith('.svg')).sort().forEach((name, k) => {
    fs.rmSync(path.join(molecules, name));
    fs.linkSync(path.join(folder, pictures[k % pictures.length]), path.join(molecules, name));
  });
  return path.join(copy, path.basename(page));
}
if (thumbnails) file = withThumbnails(file, path.resolve(thumbnails));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: path.join(scratch, 'profile'),
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic'],
});
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// One try in a fresh tab: every figure of the page, in milliseconds.
async function once(viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(() => {
    window.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) window.longestTask = Math.max(window.longestTask, task.duration);
    }).observe({ type: 'longtask', buffered: true });
    // The end of the first frame after the page's script has run (its rows drawn).
    document.addEventListener('DOMContentLoaded', () => requestAnimationFrame(() => setTimeout(() => {
      window.rowsShown = performance.now();
    }, 0)));
  });
  await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
  const figures = await page.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    // Every picture of the rows drawn is in (none waiting, each loaded), and a frame drawn since.
    const picturesIn = async () => {
      for (;;) {
        const images = [...document.querySelectorAll('#rows img')];
        if (images.every((image) => !image.hasAttribute('data-src') && image.complete)) break;
        await frame();
      }
      await frame();
    };
    // From a change to the end of the next frame (the rows drawn), and to the pictures in; the
    // next change waits for them.
    const timed = async (change) => {
      const start = performance.now();
      change();
      await frame();
      const drawn = performance.now() - start;
      await picturesIn();
      return { drawn, pictures: performance.now() - start };
    };
    // The row under the middle of the view, as laid out: proof that the rows there are drawn.
    const rowInView = () => {
      const row = document.elementFromPoint(innerWidth / 2, innerHeight * 0.6)?.closest('.row');
      return row ? Number(row.getAttribute('aria-rowindex')) - 1 : 0;
    };
    await picturesIn();
    const load = window.rowsShown, loaded = performance.now();
    const rows = document.getElementById('molecules').getAttribute('aria-rowcount') - 1;
    const scroll = await timed(() => window.scrollBy(0, 2000));
    const afterScroll = rowInView();
    const list = document.getElementById('rows');
    const middle = list.getBoundingClientRect().top + scrollY + list.offsetHeight / 2;
    const jump = await timed(() => window.scrollTo(0, middle));
    const afterJump = rowInView();
    window.scrollTo(0, 0);
    await picturesIn();
    const box = document.getElementById('q');
    const keys = [];
    for (const text of ['b', 'be', 'ben', 'bench', 'bench 0', 'bench 00', 'bench 001']) {
      keys.push((await timed(() => { box.value = text; box.dispatchEvent(new Event('input')); })).drawn);
    }
    const found = document.getElementById('count').textContent;
    await timed(() => { box.value = ''; box.dispatchEvent(new Event('input')); });
    const button = (head) => [...document.querySelectorAll('#heads button')].find((b) => b.textContent === head);
    const byAtoms = await timed(() => button('Atoms').click());
    const byFormula = await timed(() => button('Formula').click());
    return { load, loaded, rows, scroll: scroll.drawn, scrollPictures: scroll.pictures, afterScroll,
      jump: jump.drawn, jumpPictures: jump.pictures, afterJump, key: Math.max(...keys), found,
      byAtoms: byAtoms.drawn, byFormula: byFormula.drawn, longestTask: window.longestTask };
  });
  await page.close();
  return figures;
}

try {
  console.log(`page: ${(fs.statSync(file).size / 1e6).toFixed(2)} MB${thumbnails ? `, thumbnails of ${thumbnails}` : ''}`);
  for (const [name, viewport] of [
    ['desktop 1300 x 900', { width: 1300, height: 900 }],
    ['phone 390 x 844', { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  ]) {
    const all = [];
    for (let k = 0; k < tries; k++) all.push(await once(viewport));
    const m = (key) => median(all.map((f) => f[key])).toFixed(0);
    const last = all[all.length - 1];
    console.log(`${name}: ${last.rows} rows; rows shown ${m('load')} ms after the start, pictures in at ${m('loaded')} ms; ` +
      `first scroll of 2000 px drawn in ${m('scroll')} ms, pictures in ${m('scrollPictures')} ms (row ${last.afterScroll} ` +
      `in view); jump to the middle ${m('jump')} ms, pictures ${m('jumpPictures')} ms (row ${last.afterJump}); ` +
      `slowest key of a filter ${m('key')} ms (${last.found}); sort by atoms ${m('byAtoms')} ms, by formula ` +
      `${m('byFormula')} ms; longest task ${m('longestTask')} ms (medians of ${tries})`);
  }
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
