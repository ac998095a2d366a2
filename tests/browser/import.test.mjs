// Imported titles in a real browser (headless Chromium driven by puppeteer-core), served over
// http and opened from file://: structures whose titles are markup written to run a script
// (from an XYZ, an SD and a CML file, and a file name) are imported with the molsite-import
// beside the molsite under test, the site is built, and the index page and a viewer page show
// each title as text while the flag the markup would set stays unset (a screenshot of each page
// is kept in MOLSITE_TEST_OUTPUT). Skipped where molsite-import is not built.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, outputDir, serve } from './support.mjs';

const importer = process.env.MOLSITE_EXE && path.join(path.dirname(process.env.MOLSITE_EXE), 'molsite-import');
const skip = importer && fs.existsSync(importer) ? false : 'molsite-import is not built';

// Each title, as its page must show it, sets window.owned when it runs.
const titles = {
  'img.xyz': '<img src=x onerror="window.owned=\'img\'">',
  'svg.sdf': '<svg onload="window.owned=\'svg\'"></svg>',
  'script.cml': '<script>window.owned="script"</script> & "more"',
  '<b onmouseover="window.owned=1">bold.xyz': '<b onmouseover="window.owned=1">bold',
};
const files = {
  'img.xyz': `1\n${titles['img.xyz']}\nNe 0.0 0.0 0.0\n`,
  'svg.sdf': `${titles['svg.sdf']}\n  handmade01012512003D\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n` +
    '    0.0000    0.0000    0.0000 Ar  0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n$$$$\n',
  'script.cml': '<?xml version="1.0"?>\n<molecule id="m1" title="&lt;script&gt;window.owned=&quot;script&quot;' +
    '&lt;/script&gt; &amp; &quot;more&quot;" xmlns="http://www.xml-cml.org/schema">\n<atomArray>\n' +
    '<atom id="a1" elementType="Kr" x3="0.0" y3="0.0" z3="0.0"/>\n</atomArray>\n</molecule>\n',
  '<b onmouseover="window.owned=1">bold.xyz': '1\n\nXe 0.0 0.0 0.0\n',
};

let root, browser, server;

before(async () => {
  if (skip) return;
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-import-browser-'));
  const work = path.join(root, 'site');
  fs.mkdirSync(work);
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(work, name), text);
  const imported = spawnSync(importer, ['--list', 'files.txt', ...Object.keys(files)], { cwd: work, encoding: 'utf8' });
  if (imported.status !== 0) throw new Error(`molsite-import failed (${imported.status}): ${imported.stderr}`);
  const run = spawnSync(process.env.MOLSITE_EXE, ['molecules', 'data_sets'], { cwd: work, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`molsite failed (${run.status}): ${run.stderr}`);
  server = await serve(root);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

// Opens a page of the site, moves the mouse over its text and gives a failed image time to
// report; returns what the page shows and whether anything ran.
async function look(url, screenshot) {
  const page = await browser.browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  await page.goto(url, { waitUntil: 'load' });
  for (const bold of await page.$$('b')) await bold.hover();
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.screenshot({ path: path.join(outputDir, screenshot) });
  const seen = await page.evaluate(() => ({
    owned: window.owned,
    text: document.body.innerText,
    injected: document.querySelectorAll('img[src="x"], svg[onload], b[onmouseover]').length,
  }));
  await page.close();
  return seen;
}

for (const origin of ['http', 'file']) {
  test(`imported titles read as text on the index and viewer pages (${origin})`, { skip }, async () => {
    const address = (file) => (origin === 'http'
      ? `${server.url}/${file.split('/').map(encodeURIComponent).join('/')}`
      : pathToFileURL(path.join(root, file)).href);
    fs.mkdirSync(outputDir, { recursive: true });

    const index = await look(address('HTML Files/molecules.html'), `import-index-${origin}.png`);
    assert.equal(index.owned, undefined);
    assert.equal(index.injected, 0);
    for (const title of Object.values(titles)) assert.ok(index.text.includes(title), title);

    // The page of the XYZ title lists its data set, title line included, and its neighbours.
    const pages = fs.readdirSync(path.join(root, 'HTML Files', 'data_molecules')).filter((n) => n.startsWith('_img'));
    assert.equal(pages.filter((n) => n.endsWith('_jmol.html')).length, 1);
    const viewer = await look(address(`HTML Files/data_molecules/${pages.find((n) => n.endsWith('_jmol.html'))}`),
                              `import-viewer-${origin}.png`);
    assert.equal(viewer.owned, undefined);
    assert.equal(viewer.injected, 0);
    assert.ok(viewer.text.split(titles['img.xyz']).length >= 3, 'the title in the heading and the listing');
  });
}
