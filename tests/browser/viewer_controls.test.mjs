// The controls around the viewer's box in a real browser: each of the bar's buttons over HTTP
// and, built with --offline, from disk (styles, labels, spin, reset, full screen, clearing, the
// coordinate file, the image, the catalogue's link); thirty notches of the wheel within the zoom
// limits; the Tab and the keys; the label under the pointer; four clicks on hydrogen peroxide; a
// phone's window and touch; and the time a page of 1000 atoms takes to draw and the frames a
// second it spins at. Screenshots of the water dimer's page on a phone are kept in
// MOLSITE_TEST_OUTPUT.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import {
  atomsOnScreen, decodePng, httpAddress as addressOverHttp, openViewer, outputDir, readXyz, savedFile, sourceDir, variantPage,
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
const waterDimer = (root) => viewerPages(root).find(({ page }) => page.endsWith('Water dimer_jmol.html'));
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/// How far the atoms moved between two drawings, in pixels: the farthest of them.
const moved = (before, after) => Math.max(...after.map((at, i) => Math.hypot(at.x - before[i].x, at.y - before[i].y)));
/// The molecule's drawn size: the larger of the width and the height across its atoms' centres.
const drawnSize = (atoms) => Math.max(...['x', 'y'].map((axis) => Math.max(...atoms.map((a) => a[axis])) -
                                                                  Math.min(...atoms.map((a) => a[axis]))));

/// The box's canvas scaled down to 100 x 100 pixels, as RGBA bytes.
const boxPixels = (page) => page.evaluate(() => {
  const small = document.createElement('canvas');
  small.width = small.height = 100;
  const context = small.getContext('2d');
  context.drawImage(document.querySelector('.molsite-viewer canvas'), 0, 0, 100, 100);
  return [...context.getImageData(0, 0, 100, 100).data];
});
/// The share of the pixels of two drawings that differ.
const changed = (a, b) => {
  let unlike = 0;
  for (let i = 0; i < a.length; i += 4) if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 24) ++unlike;
  return unlike / (a.length / 4);
};
/// The share of a drawing's pixels that are not the black background.
const inked = (a) => changed(a, a.map((value, i) => (i % 4 === 3 ? value : 0)));

describe('the bar under the box', () => {
  for (const [how, root, address] of [
    ['over HTTP', () => served, (file) => httpAddress(served, file)],
    ['from disk, built with --offline', () => offline, (file) => pathToFileURL(file).href],
  ]) {
    describe(how, () => {
      let opened;
      before(async () => { opened = await openViewer(chromium.browser, address(waterDimer(root()).page)); });
      after(() => opened?.page.close());

      test('holds buttons a screen reader names, and the catalogue where the site can tell it has one', async () => {
        const { page } = opened;
        const tree = await page.accessibility.snapshot({ interestingOnly: true });
        const named = [];
        const walk = (node) => { if (node.role === 'button' || node.role === 'link') named.push([node.role, node.name]); (node.children || []).forEach(walk); };
        walk(tree);
        const buttons = named.filter(([role]) => role === 'button').map(([, name]) => name);
        assert.deepEqual(buttons, ['Balls and sticks', 'Sticks', 'Space filling', 'Wire frame', 'Atom labels', 'Spin',
                                   'Reset view', 'Full screen', 'Clear measurements', 'Download .xyz', 'Save image']);
        assert.equal(await page.$$eval('.molsite-viewer-bar button', (all) => all.every((b) => b.type === 'button')), true);
        assert.match(await page.$eval('.molsite-viewer-help', (line) => line.textContent), /^Drag: turn .* Keys: arrows, \+ \u2212, 0, Esc$/);
        // Over HTTP the kit asks the server; from disk it cannot, and shows no link.
        const catalogue = await page.$eval('.molsite-viewer-catalogue', (link) => [link.hidden, link.href]);
        if (root() === served) {
          await page.waitForFunction(() => !document.querySelector('.molsite-viewer-catalogue').hidden, { timeout: 3000 });
          assert.equal(await page.$eval('.molsite-viewer-catalogue', (link) => link.href),
                       `${server.url}/HTML%20Files/molecules_catalogue.html`);
          assert.ok(named.some(([role, name]) => role === 'link' && name === 'Catalogue') || !catalogue[0]);
        } else {
          await pause(200);
          assert.deepEqual(await page.$eval('.molsite-viewer-catalogue', (link) => [link.hidden, link.getAttribute('href')]), [true, null]);
        }
      });

      test('the styles and labels change the drawing, Spin turns it and stops, Reset returns to the first view', async () => {
        const { page } = opened;
        const first = await atomsOnScreen(page);
        const drawn = { ballsAndSticks: await boxPixels(page) };
        for (const style of ['sticks', 'spaceFilling', 'wireFrame', 'ballsAndSticks']) {
          await page.click(`[data-style=${style}]`);
          assert.equal((await viewerState(page)).style, style);
          assert.deepEqual(await page.$$eval('[data-style]', (all) => all.filter((b) => b.getAttribute('aria-pressed') === 'true')
            .map((b) => b.getAttribute('data-style'))), [style]);
          drawn[style] = await boxPixels(page);
        }
        assert.ok(changed(drawn.ballsAndSticks, drawn.sticks) > 0.005, 'sticks look like balls and sticks');
        assert.ok(inked(drawn.spaceFilling) > 2 * inked(drawn.ballsAndSticks), 'space filling fills no more');
        assert.ok(inked(drawn.wireFrame) < inked(drawn.sticks) / 2, 'the wire frame is not thinner');
        assert.ok(changed(drawn.ballsAndSticks, await boxPixels(page)) < 0.001, 'balls and sticks are not as they were');

        await page.click('[data-action=labels]');
        assert.ok(changed(drawn.ballsAndSticks, await boxPixels(page)) > 0.002, 'the labels show nothing');
        await page.click('[data-action=labels]');
        assert.ok(changed(drawn.ballsAndSticks, await boxPixels(page)) < 0.001, 'the labels stay');

        await page.click('[data-action=spin]');
        await pause(400);
        const spun = await atomsOnScreen(page);
        assert.ok(moved(first, spun) > 5, `spinning moved no atom more than ${moved(first, spun)} pixels`);
        await page.click('[data-action=spin]');
        const stopped = await atomsOnScreen(page);
        await pause(200);
        assert.ok(moved(stopped, await atomsOnScreen(page)) < 0.5, 'the spin goes on');
        await page.click('[data-action=reset]');
        assert.ok(moved(first, await atomsOnScreen(page)) < 1, 'Reset does not return to the first view');
      });

      test('Full screen fills the window with the box, and Esc leaves it', async () => {
        const { page } = opened;
        const size = () => page.$eval('.molsite-viewer', (box) => [box.clientWidth, box.clientHeight,
                                                                    box.querySelector('canvas').clientWidth]);
        // 3Dmol.js fits its canvas to the box when it sees the box's new size, a moment later.
        const sized = (width, height) => page.waitForFunction((w, h) => {
          const box = document.querySelector('.molsite-viewer');
          return box.clientWidth === w && box.clientHeight === h && box.querySelector('canvas').clientWidth === w;
        }, { timeout: 3000 }, width, height).catch(async () => assert.fail(`the box is ${await size()}`));
        await page.click('[data-action=fullScreen]');
        await sized(1000, 800);
        assert.equal(await page.$eval('[data-action=fullScreen]', (b) => b.getAttribute('aria-pressed')), 'true');
        await page.keyboard.press('Escape');
        await sized(500, 500);
        assert.equal(await page.$eval('[data-action=fullScreen]', (b) => b.getAttribute('aria-pressed')), 'false');
      });

      test('Clear measurements clears them; Download saves the coordinate file\'s bytes, Save image the view', async () => {
        const { page } = opened;
        for (const i of [0, 3]) {
          const at = await page.evaluate((k) => window.molsiteViewer.atomOnScreen(k), i);
          await page.mouse.click(at.x, at.y);
        }
        assert.match((await viewerState(page)).measurement, /^Distance O1-O4: /);
        await page.click('[data-action=clear]');
        assert.equal((await viewerState(page)).measurement, '');
        assert.equal(await page.$eval('.molsite-viewer-measurement', (line) => line.textContent), '');
        const { name, bytes } = await savedFile(page, () => page.click('[data-action=download]'));
        assert.equal(name, 'Water_dimer.xyz');
        assert.ok(bytes.equals(fs.readFileSync(waterDimer(root()).file)), 'the saved file is not the coordinate file');
        const image = await savedFile(page, () => page.click('[data-action=save]'));
        assert.equal(image.name, 'Water_dimer.png');
        assert.equal(decodePng(image.bytes).width, 500);
      });
    });
  }

  test('a site without a catalogue gets no link to one', async () => {
    const { page } = await openViewer(chromium.browser, httpAddress(served, waterDimer(served).page), {
      beforeLoad: async (tab) => {
        await tab.setRequestInterception(true);
        tab.on('request', (request) => (/_catalogue\.html$/.test(request.url())
          ? request.respond({ status: 404, body: '' }) : request.continue()));
      },
    });
    await pause(300);
    assert.equal(await page.$eval('.molsite-viewer-catalogue', (link) => link.hidden), true);
    await page.close();
  });
});

describe('zooming, turning and the keys', () => {
  let opened, first, box;
  before(async () => {
    opened = await openViewer(chromium.browser, httpAddress(served, waterDimer(served).page));
    first = await atomsOnScreen(opened.page);
    box = await (await boxOf(opened.page)).boundingBox();
  });
  after(() => opened?.page.close());

  test('thirty notches of the wheel out and in keep the molecule between a fifth and five times the box', async (t) => {
    const { page } = opened;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const sizes = {};
    for (const [way, deltaY] of [['out', -100], ['in', 100]]) {
      for (let notch = 0; notch < 30; ++notch) await page.mouse.wheel({ deltaY });
      await pause(50);
      sizes[way] = drawnSize(await atomsOnScreen(page)) / box.height;
    }
    t.diagnostic(`the water dimer across ${(drawnSize(first) / box.height).toFixed(2)} of the box at first, ` +
                 `${sizes.out.toFixed(2)} zoomed out, ${sizes.in.toFixed(2)} zoomed in`);
    assert.ok(sizes.out >= 0.19 && sizes.out < 0.25, `zoomed out to ${sizes.out} of the box`);
    // The atoms nearer the camera than the centre are drawn a little larger than five times.
    assert.ok(sizes.in > 4 && sizes.in <= 5.5, `zoomed in to ${sizes.in} times the box`);
    await page.click('[data-action=reset]');
    assert.ok(moved(first, await atomsOnScreen(page)) < 1, 'Reset does not return to the first view');
  });

  test('Tab reaches the box, past the page\'s empty link, and shows the focus', async () => {
    const { page } = opened;
    // A click on the page's title: the Tab key goes on from there.
    await page.mouse.click(20, 20);
    const stops = [];
    for (let presses = 0; presses < 20; ++presses) {
      await page.keyboard.press('Tab');
      const stop = await page.evaluate(() => document.activeElement.getAttribute('href') ?? document.activeElement.className);
      stops.push(stop);
      if (stop === 'molsite-viewer') break;
    }
    assert.equal(stops.at(-1), 'molsite-viewer', stops.join(', '));
    assert.ok(!stops.some((stop) => /^javascript:/.test(stop)), stops.join(', '));
    assert.equal(await page.$eval('a[href^="javascript:"]', (link) => link.tabIndex), -1);
    assert.notEqual(await page.$eval('.molsite-viewer', (b) => getComputedStyle(b).outlineStyle), 'none');
  });

  test('the arrow keys turn, + and - zoom within the limits, 0 and Home reset, Esc clears', async () => {
    const { page } = opened;
    await page.focus('.molsite-viewer');
    const press = async (key, times = 1) => { for (let k = 0; k < times; ++k) await page.keyboard.press(key); return atomsOnScreen(page); };
    const shift = (before, after) => after.reduce((sum, at, i) => [sum[0] + Math.abs(at.x - before[i].x), sum[1] + Math.abs(at.y - before[i].y)], [0, 0]);
    const right = await press('ArrowRight');
    const [dx, dy] = shift(first, right);
    assert.ok(dx > 5 && dx > 3 * dy, `ArrowRight moved the atoms ${dx} across and ${dy} up or down`);
    assert.ok(moved(first, await press('ArrowLeft')) < 1, 'ArrowLeft does not turn back');
    const down = await press('ArrowDown');
    const [ex, ey] = shift(first, down);
    assert.ok(ey > 5 && ey > 3 * ex, `ArrowDown moved the atoms ${ex} across and ${ey} up or down`);
    await press('ArrowUp');
    const zoomed = drawnSize(await press('+')) / drawnSize(first);
    assert.ok(Math.abs(zoomed - 1.25) < 0.05, `+ zoomed by ${zoomed}`);
    assert.ok(Math.abs(drawnSize(await press('-')) / drawnSize(first) - 1) < 0.01, '- does not zoom back');
    assert.ok(drawnSize(await press('+', 20)) / box.height <= 5.5, 'the keys zoom beyond the limit');
    assert.ok(drawnSize(await press('-', 40)) / box.height >= 0.19, 'the keys zoom beyond the limit');
    assert.ok(moved(first, await press('0')) < 1, '0 does not reset');
    await press('ArrowRight', 3);
    assert.ok(moved(first, await press('Home')) < 1, 'Home does not reset');
    for (const i of [0, 3]) {
      const at = await page.evaluate((k) => window.molsiteViewer.atomOnScreen(k), i);
      await page.mouse.click(at.x, at.y);
    }
    assert.notEqual((await viewerState(page)).measurement, '');
    await press('Escape');
    assert.equal((await viewerState(page)).measurement, '');
  });

  test('the pointer over an atom shows its label', async () => {
    const { page } = opened;
    const at = await page.evaluate(() => window.molsiteViewer.atomOnScreen(3));
    await page.mouse.move(at.x + 1, at.y + 1);
    await page.mouse.move(at.x, at.y);
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.molsite-viewer-tip')).display !== 'none',
                               { timeout: 3000 });
    assert.equal(await page.$eval('.molsite-viewer-tip', (tip) => tip.textContent), 'O4');
    await page.mouse.move(box.x - 20, box.y - 20);
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.molsite-viewer-tip')).display === 'none',
                               { timeout: 3000 });
  });
});

test('four clicks on hydrogen peroxide give its H-O-O-H dihedral angle from the coordinate file', async () => {
  const xyz = fs.readFileSync(path.join(sourceDir, 'tests/fixtures/site/expected/data_molecules/hydrogen_peroxide.xyz'), 'latin1');
  const pagePath = variantPage(served, 'Peroxide_jmol.html', 'Peroxide.xyz', xyz);
  const { page, errors } = await openViewer(chromium.browser, httpAddress(served, pagePath));
  const [o1, o2, h3, h4] = readXyz(pagePath.replace(/[^/]*$/, 'Peroxide.xyz'));
  // The angle between the O-H bonds seen along O1-O2 (projected on the plane across it),
  // positive where O1-H4 turns clockwise onto O2-H3 seen from O1.
  const minus = (a, b) => [a.x - b.x, a.y - b.y, a.z - b.z];
  const dot = (u, v) => u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  const axis = minus(o2, o1).map((x) => x / Math.hypot(...minus(o2, o1)));
  const across = (v) => v.map((x, k) => x - dot(v, axis) * axis[k]);
  const [front, back] = [across(minus(h4, o1)), across(minus(h3, o2))];
  const turn = [front[1] * back[2] - front[2] * back[1], front[2] * back[0] - front[0] * back[2], front[0] * back[1] - front[1] * back[0]];
  const degrees = Math.acos(dot(front, back) / Math.hypot(...front) / Math.hypot(...back)) * 180 / Math.PI *
                  Math.sign(dot(turn, axis));
  for (const i of [3, 0, 1, 2]) {
    const at = await page.evaluate((k) => window.molsiteViewer.atomOnScreen(k), i);
    await page.mouse.click(at.x, at.y);
  }
  assert.equal((await viewerState(page)).measurement, `Dihedral H4-O1-O2-H3: ${degrees.toFixed(1)}\u00b0`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a phone\'s window of 390 x 844: the box fits, its canvas draws 2 pixels a pixel, touch turns, picks and pinches', async () => {
  const { page, errors } = await openViewer(chromium.browser, pathToFileURL(waterDimer(offline).page).href, {
    beforeLoad: (tab) => tab.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }),
  });
  assert.deepEqual(errors, []);
  const fit = await page.evaluate(() => {
    const box = document.querySelector('.molsite-viewer').getBoundingClientRect();
    const canvas = document.querySelector('.molsite-viewer canvas');
    return { scale: visualViewport.scale, window: visualViewport.width, left: box.left, right: box.right, height: box.height,
             pixels: canvas.width, css: canvas.getBoundingClientRect().width };
  });
  // Shown at the screen's width (the kit's viewport tag), not shrunk as a desktop page.
  assert.deepEqual([fit.scale, fit.window], [1, 390]);
  assert.ok(fit.left >= 0 && fit.right <= 390 && fit.right > 360, JSON.stringify(fit));
  assert.equal(fit.height, fit.right - fit.left);
  assert.ok(fit.pixels <= 2 * fit.css && fit.pixels >= 1.9 * fit.css, JSON.stringify(fit));
  await page.screenshot({ path: path.join(outputDir, 'water-dimer-phone.png') });

  const first = await atomsOnScreen(page);
  const box = await (await boxOf(page)).boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height - 30];
  const finger = await page.touchscreen.touchStart(x, y);
  for (let dx = 15; dx <= 90; dx += 15) await finger.move(x + dx, y);
  await finger.end();
  assert.ok(moved(first, await atomsOnScreen(page)) > 10, 'one finger does not turn the molecule');
  await page.evaluate(() => { document.querySelector('.molsite-viewer-bar [data-action=reset]').click(); });
  for (const i of [0, 3]) {
    const at = await page.evaluate((k) => window.molsiteViewer.atomOnScreen(k), i);
    await page.touchscreen.tap(at.x, at.y);
  }
  assert.match((await viewerState(page)).measurement, /^Distance O1-O4: /);
  await page.screenshot({ path: path.join(outputDir, 'water-dimer-phone-measured.png') });

  // Two fingers moving apart zoom in, never beyond the limit.
  const session = await page.createCDPSession();
  const [cx, cy] = [box.x + box.width / 2, box.y + box.height / 2];
  const fingers = (apart) => [{ x: cx - apart, y: cy, id: 1 }, { x: cx + apart, y: cy, id: 2 }];
  const before = drawnSize(await atomsOnScreen(page));
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(20) });
  for (let apart = 30; apart <= 180; apart += 10) {
    await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(apart) });
  }
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const after = drawnSize(await atomsOnScreen(page));
  assert.ok(after > 1.5 * before && after <= 5.5 * box.height, `pinched from ${before} to ${after} pixels`);
  await page.close();
});

test('a page of 1000 atoms draws within a few seconds and spins smoothly', async (t) => {
  // Twenty chains of 16 carbons with their hydrogens, side by side: 1000 atoms, 980 bonds.
  const lines = [];
  for (let chain = 0; chain < 20; ++chain) {
    const [y0, z0] = [(chain % 5) * 5, Math.floor(chain / 5) * 5];
    for (let k = 0; k < 16; ++k) {
      const [x, y] = [k * 1.26, y0 + (k % 2 ? 0.44 : -0.44)];
      lines.push(`C ${x.toFixed(5)} ${y.toFixed(5)} ${z0.toFixed(5)}`);
      const out = k % 2 ? 1 : -1;
      lines.push(`H ${x.toFixed(5)} ${(y + 0.51 * out).toFixed(5)} ${(z0 + 0.89).toFixed(5)}`);
      lines.push(`H ${x.toFixed(5)} ${(y + 0.51 * out).toFixed(5)} ${(z0 - 0.89).toFixed(5)}`);
    }
    lines.push(`H ${(-1.03).toFixed(5)} ${(y0 - 0.44 - 0.3).toFixed(5)} ${z0.toFixed(5)}`);
    lines.push(`H ${(15 * 1.26 + 1.03).toFixed(5)} ${(y0 + 0.44 + 0.3).toFixed(5)} ${z0.toFixed(5)}`);
  }
  const text = `${lines.length}\n \n${lines.join('\n')}\n`;
  const { page, errors, viewer } = await openViewer(chromium.browser,
                                                    httpAddress(served, variantPage(served, 'Large_jmol.html', 'Large.xyz', text)));
  assert.deepEqual(errors, []);
  assert.deepEqual([viewer.state, viewer.atoms, viewer.bonds], ['drawn', 1000, 980]);
  await page.click('[data-action=spin]');
  await pause(300);
  const frames = await page.evaluate(() => window.molsiteViewer.spinFrames);
  await pause(2000);
  const perSecond = ((await page.evaluate(() => window.molsiteViewer.spinFrames)) - frames) / 2;
  await page.click('[data-action=spin]');
  t.diagnostic(`1000 atoms drawn ${Math.round(viewer.drawnAt)} ms after the page began to load; spun at ${perSecond} frames a second`);
  // Generous bounds for a machine shared with other work; the figures above tell the speed.
  assert.ok(viewer.drawnAt < 4000, `drawn after ${viewer.drawnAt} ms`);
  assert.ok(perSecond >= 15, `${perSecond} frames a second`);
  await page.close();
});
