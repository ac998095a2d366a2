// What the browser tests share: building the example site with the molsite program under test,
// serving it over HTTP, driving headless Chromium, catching the files it saves, and reading PNG
// images and coordinate files.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const chromium = process.env.MOLSITE_CHROMIUM || '/usr/bin/chromium';
// Screenshots kept as test output go here (CMake passes the build folder of these tests).
export const outputDir = process.env.MOLSITE_TEST_OUTPUT || path.join(sourceDir, 'build', 'tests', 'browser');

/// Copies the example site's working folder into a fresh folder and runs molsite in it; returns
/// the site's root (holding "HTML Files", jsmol and site).
export function buildExampleSite(offline) {
  const exe = process.env.MOLSITE_EXE;
  if (!exe) throw new Error('MOLSITE_EXE names no molsite program');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-browser-'));
  fs.cpSync(path.join(sourceDir, 'examples', 'site'), path.join(root, 'site'), { recursive: true });
  const args = ['molecules.txt', 'data_sets'];
  const run = spawnSync(exe, offline ? ['--offline', ...args] : args, { cwd: path.join(root, 'site'), encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`molsite failed (${run.status}): ${run.stderr}`);
  // The tests draw with the kit that molsite wrote, never with one of their own.
  if (!fs.existsSync(path.join(root, 'jsmol', 'molsite-viewer-kit.txt'))) throw new Error('molsite wrote no viewer kit');
  return root;
}

/// What the viewer's tests work on: the example site built twice, `served` over HTTP by
/// `server` and `offline` (built with --offline) for opening from disk, and `chromium`
/// (launchBrowser's); the folder of the kept screenshots is made. close() ends it all.
export async function viewerSites() {
  const sites = { served: buildExampleSite(false), offline: buildExampleSite(true) };
  sites.server = await serve(sites.served);
  sites.chromium = await launchBrowser();
  fs.mkdirSync(outputDir, { recursive: true });
  sites.close = async () => {
    await sites.chromium.close();
    await sites.server.stop();
    for (const root of [sites.served, sites.offline]) fs.rmSync(root, { recursive: true, force: true });
  };
  return sites;
}

/// Builds a list of `records` into a fresh folder with the molsite program under test and returns
/// the site's root (holding "HTML Files", jsmol and site). A record is {formula, dataset, species,
/// references: [...], from}: its data set is a copy of the example site's data set `from`
/// ("Water"), or missing without one; a species given as a Buffer goes into files.txt byte for
/// byte (bytes that are no UTF-8). `args` go before the operands (["--offline"]).
export function buildList(listName, records, args = []) {
  const exe = process.env.MOLSITE_EXE;
  if (!exe) throw new Error('MOLSITE_EXE names no molsite program');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-browser-'));
  const work = path.join(root, 'site'), sets = path.join(work, 'data_sets');
  fs.mkdirSync(sets, { recursive: true });
  const examples = path.join(sourceDir, 'examples', 'site', 'data_sets');
  const lines = ['<H2>Test list</H2>', '++++', '++++'];
  for (const record of records) {
    lines.push(record.formula, record.dataset, ...(record.references || []).map((r) => `REF: ${r}`), record.species);
    if (record.from) fs.copyFileSync(path.join(examples, `${record.from}.kvi`), path.join(sets, `${record.dataset}.kvi`));
  }
  fs.writeFileSync(path.join(work, 'files.txt'),
    Buffer.concat(lines.map((line) => Buffer.concat([Buffer.isBuffer(line) ? line : Buffer.from(line), Buffer.from('\n')]))));
  const run = spawnSync(exe, [...args, listName, 'data_sets'], { cwd: work, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`molsite failed (${run.status}): ${run.stderr}`);
  return root;
}

/// The viewer pages of a built site: [{page, file}] with the page's path and the coordinate
/// file's path as the page's script names it.
export function viewerPages(root) {
  const folder = path.join(root, 'HTML Files', 'data_molecules');
  return fs.readdirSync(folder).filter((n) => n.endsWith('_jmol.html')).sort().map((name) => {
    const html = fs.readFileSync(path.join(folder, name), 'latin1');
    const load = /"load \t\\\n(.*?); \\\n/.exec(html);
    if (!load) throw new Error(`${name} loads no coordinate file`);
    return { page: path.join(folder, name), file: path.join(folder, load[1]) };
  });
}

/// The address over HTTP of `file`, a file of the site at `root`, served at `url` (serve's).
export function httpAddress(url, root, file) {
  return `${url}/${path.relative(root, file).split(path.sep).map(encodeURIComponent).join('/')}`;
}

/// A page made from the water page of the site at `root` that loads the coordinate file `xyz`
/// instead, written beside the site's pages as `name`, with `text` as the coordinate file unless
/// it is undefined; returns the page's path.
export function variantPage(root, name, xyz, text) {
  const folder = path.join(root, 'HTML Files', 'data_molecules');
  const html = fs.readFileSync(path.join(folder, 'Water_jmol.html'), 'latin1');
  fs.writeFileSync(path.join(folder, name), html.replace('\nWater.xyz; \\', `\n${xyz}; \\`), 'latin1');
  if (text !== undefined) fs.writeFileSync(path.join(folder, xyz), text);
  return path.join(folder, name);
}

/// Where the page's viewer draws its atoms: [{x, y}] in the window's CSS pixels, in file order.
export function atomsOnScreen(page) {
  return page.evaluate(() => [...Array(window.molsiteViewer.atoms).keys()].map((i) => window.molsiteViewer.atomOnScreen(i)));
}

/// The atoms of a coordinate file: [{elem, x, y, z}], as many as its first line announces.
export function readXyz(file) {
  const lines = fs.readFileSync(file, 'latin1').split('\n');
  const count = Number(lines[0]);
  return lines.slice(2, 2 + count).map((line) => {
    const [elem, x, y, z] = line.trim().split(/\s+/);
    return { elem, x: Number(x), y: Number(y), z: Number(z) };
  });
}

/// Serves ROOT with python3 -m http.server on 127.0.0.1 at a free port; returns {url, stop}.
export async function serve(root) {
  const port = await new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', root],
                       { stdio: 'ignore' });
  // A test run cut short (a time-out) leaves no server behind.
  const stopAtExit = () => server.kill();
  process.once('exit', stopAtExit);
  const url = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; ++tries) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.once('error', () => resolve(false));
    });
    if (up) break;
    if (tries > 100 || server.exitCode !== null) throw new Error('python3 -m http.server did not start');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    url,
    stop: () => new Promise((resolve) => {
      process.removeListener('exit', stopAtExit);
      if (server.exitCode !== null) return resolve();
      server.once('exit', resolve);
      server.kill();
    }),
  };
}

/// Headless Chromium with a fresh profile, WebGL drawn by SwiftShader, and nothing fetched from
/// the network on its own; returns {browser, close}.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: [
      `--user-data-dir=${profile}`,
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    ],
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// Opens URL in a new tab and waits until the viewer has drawn or failed; returns {page, errors,
/// viewer} with the page errors seen and a copy of window.molsiteViewer.
export async function openViewer(browser, url, { beforeLoad } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' && !/favicon/.test(message.location().url || '')) {
      errors.push(message.text());
    }
  });
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.molsiteViewer && window.molsiteViewer.state !== 'loading',
                             { timeout: 10000 });
  return { page, errors, viewer: await viewerState(page) };
}

export function viewerState(page) {
  return page.evaluate(() => ({ ...window.molsiteViewer }));
}

/// Runs `action` (async) on the page and returns {name, bytes} of the one file the browser saves
/// for it, waiting up to `timeout` milliseconds.
export async function savedFile(page, action, { timeout = 5000 } = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'molsite-downloads-'));
  try {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await action();
    for (let waited = 0; waited < timeout; waited += 25) {
      const done = fs.readdirSync(folder).filter((name) => !name.endsWith('.crdownload'));
      if (done.length === 1) return { name: done[0], bytes: fs.readFileSync(path.join(folder, done[0])) };
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    throw new Error(`no file saved within ${timeout} ms`);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

/// Decodes an 8-bit, non-interlaced RGB or RGBA PNG: {width, height, channels, pixels}.
export function decodePng(buffer) {
  if (!buffer.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]))) {
    throw new Error('not a PNG');
  }
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) throw new Error('a PNG of a kind not read here');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      pixels[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

/// The share of an image's pixels whose colour differs from `background` ([r, g, b]).
export function shareUnlike(image, background) {
  let unlike = 0;
  const count = image.width * image.height;
  for (let i = 0; i < count; ++i) {
    const at = i * image.channels;
    const far = Math.abs(image.pixels[at] - background[0]) + Math.abs(image.pixels[at + 1] - background[1]) +
                Math.abs(image.pixels[at + 2] - background[2]);
    if (far > 24) ++unlike;
  }
  return unlike / count;
}
