// The catalogue page in a real browser (headless Chromium driven by puppeteer-core), served over
// HTTP and opened from file://: the filter leaves the rows it should and says how many, the
// address keeps it, the heads sort with a click and from the keyboard (formulas in Hill order),
// the thumbnails show pixels and lead to their pages, texts of files.txt that would run as markup
// are shown as text and run nothing, the page's policy stops any that slipped in, point groups as
// written find their molecules and masses sort by value, the quality report beside the catalogue
// lists its findings with links and runs nothing, and a list of
// 9989 rows scrolls and sorts on a phone without blocking the page. Screenshots of the catalogue
// (desktop and phone, small and 1000-atom molecules) and of the report are kept in
// MOLSITE_TEST_OUTPUT. Run by
// ctest's "browser" test, which names the built program (MOLSITE_EXE).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { buildExampleSite, buildList, decodePng, launchBrowser, outputDir, serve, sourceDir } from './support.mjs';

const desktop = { width: 1300, height: 1800 };
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
let browser;
const servers = new Map();  // each site built here, by its root, and the server of its root

// A built site, served over HTTP until the tests end.
async function served(root) {
  servers.set(root, await serve(root));
  return root;
}

// The catalogue of a built site, over HTTP or from disk.
function catalogueOf(root, list, origin) {
  const file = path.join(root, 'HTML Files', `${list}_catalogue.html`);
  if (origin === 'file') return pathToFileURL(file).href;
  return `${servers.get(root).url}/HTML%20Files/${encodeURIComponent(`${list}_catalogue.html`)}`;
}

let example, hostile, chemists, longList, reported;

// The example's data sets, cycled through 9989 molecules whose species read like chemists' names.
function longRecords() {
  const molecules = [['H2O', 'Water'], ['CH4', 'Methane'], ['C2H6O', 'Ethanol'], ['C6H6', 'Benzene'],
    ['C2H4O2', 'Acetic acid'], ['NH3', 'Ammonia'], ['CH2O', 'Formaldehyde'], ['HCN', 'Hydrogen cyanide'],
    ['C2H4', 'Ethylene'], ['(H2O)2', 'Water dimer']];
  return Array.from({ length: 9989 }, (_, k) => {
    const [formula, from] = molecules[k % molecules.length];
    return { formula, dataset: `mol ${String(k + 1).padStart(5, '0')}`, species: `${(k * 7919) % 9989}-${from}`,
      references: k % 3 ? [`Reference ${k + 1}, J. Test. Chem. ${2000 + (k % 25)}`] : [], from };
  });
}

// Texts of files.txt that would run if a page took them as markup; each sets window.pwned.
const payloads = [
  { species: '<img src=x onerror="window.pwned=1">', formula: 'H2O', from: 'Water', shows: '' },
  { species: '<svg onload="window.pwned=2">Svg</svg>', formula: '<img src=x onerror=window.pwned=3>CH4',
    from: 'Methane', shows: 'Svg' },
  { species: 'A<script>window.pwned=4</script>B', formula: 'C2H6O', from: 'Ethanol', shows: 'AB',
    references: ['<svg onload="window.pwned=5">', '<i>(3E)-Penta-1,3-diene</i> (alkenes)'] },
  // Escaped in files.txt, the markup is the text the author means: shown, never run.
  { species: '&lt;img src=x onerror=window.pwned=6&gt;', formula: 'C6H6', from: 'Benzene',
    shows: '<img src=x onerror=window.pwned=6>' },
  { species: '&lt;/script&gt;&lt;script&gt;window.pwned=7&lt;/script&gt;', formula: 'NH3', from: 'Ammonia',
    shows: '</script><script>window.pwned=7</script>' },
  { species: 'H<sub>2</sub>O &amp; &alpha;-D-glucose &rarr; a < b', formula: 'HCN', from: 'Hydrogen cyanide',
    shows: 'H2O & α-D-glucose → a < b' },
  // Quotes that would end an attribute, and bytes that are no UTF-8 (Latin-1 "é", a lone
  // continuation byte): shown as text, the bytes as U+FFFD.
  { species: 'Say "hi" onmouseover=\'window.pwned=12\'', formula: 'CH2O', from: 'Formaldehyde',
    shows: 'Say "hi" onmouseover=\'window.pwned=12\'' },
  { species: Buffer.from([0x43, 0x61, 0x66, 0xe9, 0x20, 0x80, 0x22, 0x3c, 0x62, 0x3e]), formula: 'C2H4', from: 'Ethylene',
    shows: 'Caf\uFFFD \uFFFD"' },
];

before(async () => {
  example = await served(buildExampleSite(false));
  hostile = await served(buildList('hostile', payloads.map((p, k) => ({ ...p, dataset: `Payload ${k + 1}` }))));
  chemists = await served(buildList('chemists', [
    { formula: 'C11H24', dataset: 'Undecane', species: '10-methyldecane' },
    { formula: 'H2O', dataset: 'Water', species: 'Water', from: 'Water' },
    { formula: 'C2H6', dataset: 'Ethane', species: '2-methylmethane' },
    { formula: 'CH4', dataset: 'Methane', species: 'methane', from: 'Methane' },
    { formula: 'C2H6O', dataset: 'Ethanol', species: 'Ethanol', from: 'Ethanol' },
    { formula: 'ClH', dataset: 'HCl', species: 'hydrogen chloride' },
  ]));
  longList = await served(buildList('long', longRecords()));
  // A list with findings for the quality report: a data set missing, a formula that does not
  // match, a molecule in two fragments, and a species that would run as markup.
  reported = await served(buildList('reported', [
    { formula: 'H2O', dataset: 'Water', species: '<img src=x onerror="window.pwned=1">Water', from: 'Water' },
    { formula: 'CH4', dataset: 'Lost', species: 'Methane, lost' },
    { formula: 'H2O2', dataset: 'Peroxide', species: 'Not <b>peroxide</b>', from: 'Water' },
    { formula: '(H2O)2', dataset: 'Dimer', species: 'Water dimer', from: 'Water dimer' },
    { formula: 'C6H6', dataset: 'Benzene', species: 'Benzene', from: 'Benzene' },
  ]));
  browser = await launchBrowser();
  fs.mkdirSync(outputDir, { recursive: true });
});

after(async () => {
  await browser?.close();
  for (const [root, server] of servers) {
    await server.stop();
    fs.rmSync(root, { recursive: true, force: true });
  }
});

async function open(url, viewport = desktop) {
  const page = await browser.browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' && !/favicon/.test(message.location().url || '')) errors.push(message.text());
  });
  // Every report of the page's policy, from the start.
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  await page.goto(url, { waitUntil: 'load' });
  page.errors = errors;
  return page;
}

// The rows drawn, in the order shown, with the count.
async function shown(page) {
  return page.evaluate(() => ({
    species: [...document.querySelectorAll('#rows .row')].map((row) => row.querySelector('.c-species').textContent),
    count: document.getElementById('count').textContent,
  }));
}

// Waits until every picture of the rows drawn is in.
async function picturesIn(page) {
  await page.waitForFunction(() => [...document.querySelectorAll('#rows img')]
    .every((image) => !image.hasAttribute('data-src') && image.complete));
}

// Pixels of an element's picture that are clearly not the white page.
// The picture is taken within the view: taken beyond it, the browser is briefly given another
// size of screen, and the rows drawn for that size replace those of the page.
async function inkedPixels(element) {
  const png = Buffer.from(await element.screenshot({ type: 'png', captureBeyondViewport: false }));
  const { width, height, channels, pixels } = decodePng(png);
  let inked = 0;
  for (let k = 0; k < width * height; k++) {
    const [r, g, b] = pixels.subarray(k * channels, k * channels + 3);
    if (r + g + b < 3 * 200) inked++;
  }
  return inked;
}

const head = (page, name) => page.evaluateHandle((n) => [...document.querySelectorAll('#heads button')]
  .find((b) => b.textContent === n), name);

for (const origin of ['http', 'file']) {
  test(`filter, address and sort of the example's catalogue (${origin})`, async () => {
    const url = catalogueOf(example, 'molecules', origin);
    const page = await open(url);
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
    const linked = await open(`${url}#q=C2`);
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
    const atoms = await head(page, 'Atoms');
    await atoms.click();
    assert.deepEqual((await shown(page)).species, ['Water', 'Hydrogen cyanide', 'Ammonia', 'Formaldehyde',
      'Methane', 'Ethylene', 'Water dimer', 'Acetic acid', 'Ethanol', 'Benzene']);
    assert.equal(await atoms.evaluate((b) => b.parentNode.getAttribute('aria-sort')), 'ascending');
    await atoms.click();
    assert.deepEqual((await shown(page)).species.slice(0, 3), ['Benzene', 'Ethanol', 'Acetic acid']);
    // The filter still applies to the sorted rows.
    await page.type('#q', 'C2');
    assert.deepEqual(await shown(page), { species: ['Ethanol', 'Acetic acid', 'Ethylene'], count: '3 of 10' });

    assert.deepEqual(page.errors, []);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    await page.close();
  });

  test(`point groups as written find their molecules, and masses sort by value (${origin})`, async () => {
    const page = await open(catalogueOf(example, 'molecules', origin));
    const filter = async (text) => {
      await page.$eval('#q', (box, value) => { box.value = value; box.dispatchEvent(new Event('input')); }, text);
      return shown(page);
    };
    assert.deepEqual(await filter('C2v'), { species: ['Water', 'Formaldehyde'], count: '2 of 10' });
    assert.deepEqual(await filter('c2v'), { species: [], count: '0 of 10' });
    assert.deepEqual((await filter('Cinfv')).species, ['Hydrogen cyanide']);
    assert.deepEqual((await filter('Cs water')).species, ['Water dimer']);
    // The cell writes the group as chemists do, with its subscript.
    assert.equal(await page.$eval('#rows .c-group', (cell) => cell.innerHTML), 'C<sub>s</sub>');
    await filter('');
    const mass = await head(page, 'Mass (u)');
    await mass.click();
    assert.deepEqual((await shown(page)).species, ['Methane', 'Ammonia', 'Water', 'Hydrogen cyanide', 'Ethylene',
      'Formaldehyde', 'Water dimer', 'Ethanol', 'Acetic acid', 'Benzene']);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#rows .c-mass')].slice(0, 3)
      .map((cell) => cell.textContent)), ['16.043', '17.031', '18.015']);
    await mass.click();
    assert.equal((await shown(page)).species[0], 'Benzene');
    // The report is linked from the catalogue's head.
    assert.equal(await page.$eval('a[href="molecules_report.html"]', (a) => a.textContent), 'Quality report');
    assert.deepEqual(page.errors, []);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    await page.close();
  });

  test(`every thumbnail shows pixels and leads to its page, the species its text (${origin})`, async () => {
    const page = await open(catalogueOf(example, 'molecules', origin));
    await picturesIn(page);
    const images = await page.$$('#rows img');
    assert.equal(images.length, 10);
    for (const image of images) {
      const { loaded, lazy, alt, species, link, pageLink } = await image.evaluate((img) => {
        const row = img.closest('.row');
        return {
          loaded: img.naturalWidth > 0, lazy: img.loading === 'lazy', alt: img.alt,
          species: row.querySelector('.c-species').textContent, link: img.closest('a').href,
          pageLink: row.querySelector('.c-species a').href,
        };
      });
      assert.ok(loaded && lazy, alt);
      await image.evaluate((img) => img.decode());
      assert.equal(alt, species);
      assert.equal(link, pageLink);
      assert.ok(await inkedPixels(image) > 100, `${alt} shows too few pixels`);
    }
    // Kept as test output, to be looked at.
    await page.screenshot({ path: path.join(outputDir, `catalogue-${origin}.png`) });

    // The water dimer's thumbnail leads to its viewer page.
    const dimer = await page.$('#rows .row:last-child .c-thumbnail a');
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), dimer.click()]);
    assert.match(decodeURIComponent(page.url()), /data_molecules\/Water dimer_jmol\.html$/);
    assert.match(await page.title(), /Water dimer/i);
    // The page's policy let its own pictures in, also from disk.
    await page.close();
  });

  test(`texts of files.txt that would run are shown as text and run nothing (${origin})`, async () => {
    const page = await open(catalogueOf(hostile, 'hostile', origin));
    await picturesIn(page);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.deepEqual((await shown(page)).species, payloads.map((p) => p.shows));
    const cells = await page.evaluate(() => [...document.querySelectorAll('#rows .row')].map((row) => ({
      formula: row.querySelector('.c-formula').textContent,
      references: row.querySelector('.c-references').innerText,
      alt: row.querySelector('img')?.alt,
      // Elements the script makes, and of them those with a handler attribute.
      strange: [...row.querySelectorAll('*')].filter((e) => !/^(DIV|A|IMG|BR|WBR|SPAN|SUB)$/.test(e.tagName) ||
        [...e.attributes].some((a) => /^on/i.test(a.name))).length,
    })));
    assert.equal(cells[1].formula, 'CH4');
    assert.equal(cells[2].references, '(3E)-Penta-1,3-diene (alkenes)');
    assert.equal(cells[3].alt, '<img src=x onerror=window.pwned=6>');
    // No element came from the list.
    assert.deepEqual(cells.map((c) => c.strange), payloads.map(() => 0));
    assert.deepEqual(await page.evaluate(() => window.violations), []);

    // Markup slipped into the page all the same runs nothing: the policy stops handlers and
    // scripts that are not the page's own.
    await page.evaluate(() => {
      const slipped = document.createElement('div');
      slipped.innerHTML = '<img src="data_molecules/none.svg" onerror="window.pwned=8">' +
        '<svg onload="window.pwned=9"></svg><a id="js" href="javascript:window.pwned=10">x</a>';
      document.body.appendChild(slipped);
      const script = document.createElement('script');
      script.textContent = 'window.pwned = 11;';
      document.body.appendChild(script);
    });
    await page.click('#js');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.ok((await page.evaluate(() => window.violations)).some((v) => v.startsWith('script-src')));
    assert.deepEqual(page.errors.filter((e) => !/Content Security Policy|Failed to load resource/.test(e)), []);
    await page.close();
  });
}

for (const origin of ['http', 'file']) {
  test(`the quality report lists each finding, links its molecules and runs nothing (${origin})`, async () => {
    const url = catalogueOf(reported, 'reported', origin).replace('_catalogue.html', '_report.html');
    for (const [name, viewport] of [['desktop', desktop], ['phone', phone]]) {
      const page = await open(url, viewport);
      assert.equal(await page.$eval('#summary', (p) => p.textContent), '5 molecules: 2 without finding, ' +
        '1 whose data set is missing, 1 whose formula does not match its geometry, 1 in more than one fragment.');
      const rows = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('section')].map((s) =>
        [s.id, [...s.querySelectorAll('tbody tr')].map((row) => [...row.cells].map((cell) => cell.textContent).join(' | '))])));
      assert.deepEqual(rows, {
        geometry_fault: [], dataset_missing: ['2 | Methane, lost | data_sets/Lost.kvi'],
        formula_mismatch: ['3 | Not peroxide | H2O2 | H2O | the geometry has 1 O fewer'], close_atoms: [],
        short_bond: [], fragments: ['4 | Water dimer | 2'],
      });
      // Nothing of the list is markup, and a wide table scrolls within its box on a phone.
      assert.equal(await page.evaluate(() => window.pwned), undefined);
      assert.equal(await page.evaluate(() => document.querySelectorAll('img, script, b').length), 0);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth + 1));
      await page.screenshot({ path: path.join(outputDir, `report-${name}-${origin}.png`), fullPage: true });
      assert.deepEqual(page.errors, []);
      assert.deepEqual(await page.evaluate(() => window.violations), []);
      // A row leads to its molecule's page.
      const dimer = await page.$('#fragments tbody a');
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), dimer.click()]);
      assert.match(decodeURIComponent(page.url()), /data_molecules\/Dimer_jmol\.html$/);
      await page.close();
    }
  });
}

test('a formula sort puts C2H6 before C11H24, and names sort naturally', async () => {
  const page = await open(catalogueOf(chemists, 'chemists', 'http'));
  const formulas = async () => page.evaluate(() => [...document.querySelectorAll('#rows .c-formula')].map((c) => c.textContent));
  await (await head(page, 'Formula')).click();
  assert.deepEqual(await formulas(), ['CH4', 'C2H6', 'C2H6O', 'C11H24', 'ClH', 'H2O']);
  await (await head(page, 'Species')).click();
  assert.deepEqual((await shown(page)).species, ['2-methylmethane', '10-methyldecane', 'Ethanol',
    'hydrogen chloride', 'methane', 'Water']);
  await page.close();
});

// The positions and atom counts of the rows drawn and in view, in the order shown.
async function rowsInView(page) {
  return page.evaluate(() => [...document.querySelectorAll('#rows .row')].filter((row) => {
    const box = row.getBoundingClientRect();
    return box.bottom > 0 && box.top < innerHeight;
  }).map((row) => ({ at: Number(row.getAttribute('aria-rowindex')), atoms: Number(row.querySelector('.c-atoms').textContent) })));
}

test('on a phone, 9989 rows scroll and sort by atoms with a click and from the keyboard', async () => {
  const page = await open(catalogueOf(longList, 'long', 'file'), phone);
  assert.equal((await shown(page)).count, '9989 of 9989');
  // Only the rows about the view are drawn.
  assert.ok((await shown(page)).species.length < 40);
  await page.evaluate(() => window.scrollBy(0, 2000));
  await page.waitForFunction(() => [...document.querySelectorAll('#rows .row')].some((row) => row.getAttribute('aria-rowindex') > 20));
  await picturesIn(page);
  await page.screenshot({ path: path.join(outputDir, 'catalogue-long-phone-scrolled.png') });

  // The heads stay in view below the filter box, and a click there sorts.
  const atoms = await head(page, 'Atoms');
  const uncovered = await atoms.evaluate((button) => {
    const box = button.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight &&
      document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === button;
  });
  assert.ok(uncovered, 'the head "Atoms" is hidden after the scroll');
  const scrolled = await page.evaluate(() => scrollY);
  await atoms.tap();
  assert.equal(await page.evaluate(() => scrollY), scrolled);
  let view = await rowsInView(page);
  assert.ok(view.length >= 5, JSON.stringify(view));
  // Atom counts 3 (water, hydrogen cyanide) fill the first 1998 places: the rows here have 3.
  assert.deepEqual(view.map((r) => r.atoms), view.map(() => 3));
  assert.equal(await atoms.evaluate((b) => b.parentNode.getAttribute('aria-sort')), 'ascending');

  // From the keyboard: Tab from the filter box to the head, Enter sorts the other way round, and
  // the focus shows.
  await page.focus('#q');
  for (let k = 0; k < 10 && !(await atoms.evaluate((b) => b === document.activeElement)); k++) await page.keyboard.press('Tab');
  assert.ok(await atoms.evaluate((b) => b === document.activeElement), 'Tab does not reach the head "Atoms"');
  assert.notEqual(await atoms.evaluate((b) => getComputedStyle(b).outlineStyle), 'none');
  await page.keyboard.press('Enter');
  assert.equal(await atoms.evaluate((b) => b.parentNode.getAttribute('aria-sort')), 'descending');
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.waitForFunction(() => document.querySelector('#rows .row[aria-rowindex="2"]'));
  view = await rowsInView(page);
  assert.equal(view[0].atoms, 12);
  for (let k = 1; k < view.length; k++) assert.ok(view[k - 1].atoms >= view[k].atoms, JSON.stringify(view));
  await page.keyboard.press('Space');
  assert.equal(await atoms.evaluate((b) => b.parentNode.getAttribute('aria-sort')), 'ascending');
  assert.equal((await rowsInView(page))[0].atoms, 3);

  // The table as a screen reader reads it: the rows drawn say their place among all.
  assert.deepEqual(await page.evaluate(() => ({
    table: document.getElementById('molecules').getAttribute('aria-rowcount'),
    cells: document.querySelector('#rows .row').querySelectorAll('[role=cell]').length,
    heads: document.querySelectorAll('#heads [role=columnheader]').length,
  })), { table: '9990', cells: 13, heads: 13 });
  await picturesIn(page);
  await page.screenshot({ path: path.join(outputDir, 'catalogue-long-phone.png') });
  assert.deepEqual(page.errors, []);
  await page.close();
});

// How long the page's thread is kept from drawing while the list scrolls: the longest task (the
// browser reports those over 50 ms) and the longest gap between two frames, over scrolls by the
// mouse wheel, a jump to the middle and one to the end.
async function scrollBlocking(page) {
  await page.evaluate(() => {
    window.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) window.longestTask = Math.max(window.longestTask, task.duration);
    }).observe({ type: 'longtask' });
    window.longestGap = 0;
    let last = performance.now();
    const tick = (now) => {
      window.longestGap = Math.max(window.longestGap, now - last);
      last = now;
      if (!window.stopFrames) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.mouse.move(200, 400);
  for (let k = 0; k < 12; k++) {
    await page.mouse.wheel({ deltaY: 500 });
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
  for (const to of [0.5, 1, 0.25]) {
    await page.evaluate((share) => window.scrollTo(0, share * document.documentElement.scrollHeight), to);
    await new Promise((resolve) => setTimeout(resolve, 150));
  }
  return page.evaluate(() => {
    window.stopFrames = true;
    return { task: Math.round(window.longestTask), gap: Math.round(window.longestGap),
      row: document.elementFromPoint(innerWidth / 2, innerHeight / 2).closest('.row')?.getAttribute('aria-rowindex') };
  });
}

// A scroll must be drawn within 300 ms, so no task of the page's thread may take longer: drawn as
// they come into view, the rows cost a few milliseconds a frame and no task here reaches the 50 ms
// that the browser reports, so the limit leaves six times that for a CI machine running several
// builds at once. Rows laid out whole, as before, took the tab 0.5 s at a first scroll on a quiet
// machine and over a minute on a busy one. The gap between frames also counts the compositing of
// the frames, which headless Chromium does in software (up to 300 ms here with no long task at
// all): its limit only catches a page kept from drawing by many shorter tasks.
const taskLimit = 300, gapLimit = 1000;
for (const [name, viewport] of [['desktop', { width: 1300, height: 900 }], ['phone', phone]]) {
  test(`a scroll of 9989 rows never blocks the page for long (${name})`, async () => {
    const page = await open(catalogueOf(longList, 'long', 'http'), viewport);
    const blocking = await scrollBlocking(page);
    assert.ok(blocking.task < taskLimit && blocking.gap < gapLimit,
      `the longest task took ${blocking.task} ms and the longest gap between frames ${blocking.gap} ms`);
    assert.ok(Number(blocking.row) > 2000, `the view shows row ${blocking.row}`);
    await page.close();
  });
}

test('screenshots of the catalogue, desktop and phone, with small and 1000-atom molecules', async () => {
  // A short list of 1000-atom molecules, made by the bench's generator.
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-browser-'));
  const generated = spawnSync('python3', [path.join(sourceDir, 'bench', 'generate.py'), path.join(root, 'site'),
    '12', '1000', '1000', '3'], { encoding: 'utf8' });
  assert.equal(generated.status, 0, generated.stderr);
  const run = spawnSync(process.env.MOLSITE_EXE, ['large', 'data_sets'], { cwd: path.join(root, 'site'), encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  await served(root);
  for (const [list, site] of [['long', longList], ['large', root]]) {
    for (const [name, viewport] of [['desktop', { width: 1300, height: 900 }], ['phone', phone]]) {
      const page = await open(catalogueOf(site, list, 'http'), viewport);
      await picturesIn(page);
      await page.screenshot({ path: path.join(outputDir, `catalogue-${list}-${name}.png`) });
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  }
});
