// The WebAssembly build in a real browser: Debian's chromium (software WebGL2 through ANGLE's
// SwiftShader), driven by puppeteer-core against a loopback HTTP server of build/web.
//   node --test tests/web/browser.test.mjs        (make test-web builds first and runs this)
// Environment: ROLLRUN_WEB_SITE (default build/web), ROLLRUN_NATIVE (the native program, for
// the replay's reference line; default build/debug/rollrun), CHROMIUM (default: Debian's).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { repo, site, requireSite, launchBrowser, servePlain, pollPage } from './harness.mjs';

const native = path.resolve(process.env.ROLLRUN_NATIVE || path.join(repo, 'build/debug/rollrun'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rollrun-web-'));
const phone = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const figures = {};

let server;  // build/web, and /fixtures/ from the test's own folder
let origin;
let browser;

before(async () => {
  requireSite(['index.html', 'rollrun.js', 'rollrun.wasm', 'rollrun.data']);
  server = await servePlain(work);
  origin = server.origin;
  browser = await launchBrowser(work, ['--autoplay-policy=no-user-gesture-required']);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
  if (Object.keys(figures).length) console.log('web figures: ' + JSON.stringify(figures));
});

// ---- helpers ----
// A page in a browser context of its own: its own IndexedDB, so every test starts unplayed.
async function openGame(query = '', context = null, viewport = phone) {
  const ctx = context || await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setViewport(viewport);
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  await page.goto(`${origin}/index.html${query}`, { waitUntil: 'load' });
  return { ctx, page, log };
}

const waitFor = (page, fn, arg, what, timeout = 60000) => pollPage(page, fn, arg, what, timeout,
  () => JSON.stringify({ ...window.rollrun, frameMs: undefined }));

const state = (page) => page.evaluate(() => window.rollrun.state);

// The colour of the roller's body in the packaged data: a node tagged "Roller" with a Renderer.
function rollerColour() {
  const found = [];
  const visit = (v) => {
    if (Array.isArray(v)) return v.forEach(visit);
    if (!v || typeof v !== 'object') return;
    if (v.tag === 'Roller' && Array.isArray(v.components)) {
      for (const c of v.components) if (c.type === 'Renderer' && Array.isArray(c.color)) found.push(c.color);
    }
    Object.values(v).forEach(visit);
  };
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (e.name.endsWith('.json')) visit(JSON.parse(fs.readFileSync(p, 'utf8')));
    }
  };
  walk(path.join(repo, 'data'));
  return found[0] || null;
}

// Pixel statistics of a PNG screenshot, worked out in the page (no image library needed here).
async function analyse(page, png, colour) {
  return page.evaluate(async (b64, colour) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    let like = 0;
    const half = Math.floor(c.height / 2);
    for (let y = 0; y < c.height; y += 2) {
      for (let x = 0; x < c.width; x += 2) {
        const i = (y * c.width + x) * 4;
        const [r, gr, b] = [d[i], d[i + 1], d[i + 2]];
        colours.add((r >> 3) << 10 | (gr >> 3) << 5 | (b >> 3));
        if (colour && y >= half) {
          // Lit surfaces scale the base colour: compare the direction of the colour, and its
          // brightness within a broad band.
          const k = (r * colour[0] + gr * colour[1] + b * colour[2]) /
                    (255 * (colour[0] ** 2 + colour[1] ** 2 + colour[2] ** 2));
          const dr = r / 255 - k * colour[0], dg = gr / 255 - k * colour[1], db = b / 255 - k * colour[2];
          if (k > 0.45 && k < 1.3 && Math.sqrt(dr * dr + dg * dg + db * db) < 0.06) like++;
        }
      }
    }
    const lowerSamples = Math.ceil((c.height - half) / 2) * Math.ceil(c.width / 2);
    return { width: c.width, height: c.height, colours: colours.size, rollerShare: like / lowerSamples };
  }, Buffer.from(png).toString('base64'), colour);
}

function nativeReplay(replay, levels, prefs) {
  const r = spawnSync(native, ['--headless', '--replay', replay, '--report', '--levels', String(levels), '--prefs', prefs],
    { encoding: 'utf8', timeout: 120000 });
  assert.equal(r.status, 0, `native replay failed: ${r.stderr}`);
  return r.stdout.trim().split('\n').filter(Boolean);
}

// The report line without its wall-clock figures, which differ between any two runs.
function comparable(line) {
  const j = JSON.parse(line);
  for (const k of Object.keys(j)) if (/wall|Ms$|seconds|time/i.test(k)) delete j[k];
  return JSON.stringify(j);
}

// ---- tests ----
test('the page starts, WebGL2 is live and the level is drawn in portrait', async () => {
  const { ctx, page, log } = await openGame();
  await waitFor(page, () => window.rollrun.firstFrameMs !== null, null, 'first frame');
  figures.firstFrameMs = Math.round(await page.evaluate(() => window.rollrun.firstFrameMs));
  const gl = await page.evaluate(() => {
    const c = window.Module.ctx;
    return { webgl2: typeof WebGL2RenderingContext !== 'undefined' && c instanceof WebGL2RenderingContext,
      lost: c ? c.isContextLost() : null, version: c ? c.getParameter(c.VERSION) : null };
  });
  assert.ok(gl.webgl2, `no WebGL2 context: ${JSON.stringify(gl)}`);
  assert.equal(gl.lost, false);
  figures.webgl = gl.version;
  await waitFor(page, () => window.rollrun.state && window.rollrun.state.levelLoaded, null, 'level loaded');
  await new Promise((r) => setTimeout(r, 500));  // the cover fades out over 0.2 s
  const png = await page.screenshot({ type: 'png' });
  fs.writeFileSync(path.join(repo, 'build', 'web-portrait.png'), png);
  const stats = await analyse(page, png, rollerColour());
  assert.equal(stats.width, phone.width);
  assert.equal(stats.height, phone.height);
  assert.ok(stats.colours > 20, `the screenshot is nearly blank (${stats.colours} colours)`);
  assert.ok(rollerColour(), 'no roller colour found in data/');
  assert.ok(stats.rollerShare > 0.002, `the roller's colour is not in the lower half (${JSON.stringify(stats)})`);
  assert.deepEqual(log.filter((l) => /pageerror|Aborted/.test(l)), []);
  await ctx.close();
});

// A replay follows the recorded run only where both builds draw the same random numbers, and
// the two standard libraries map the engine's output differently unless the game maps it itself.
test('the browser build draws the same random numbers as the desktop program', async () => {
  const exe = path.join(work, 'random-draws');
  const cc = spawnSync('c++', ['-std=c++20', '-O1', '-I', path.join(repo, 'src'), path.join(repo, 'src/app/web/RandomDraws.cpp'),
    path.join(repo, 'tests/web/RandomDrawsMain.cpp'), '-o', exe], { encoding: 'utf8', timeout: 120000 });
  assert.equal(cc.status, 0, `the desktop side did not build: ${cc.stderr}`);
  const seeds = [12345, 0, 7, 2 ** 40 + 3];
  const desktop = spawnSync(exe, seeds.map(String), { encoding: 'utf8' }).stdout.trim().split('\n');
  assert.match(desktop[0], /^ints 46 21 85 54 -370522347 floats bf15a998 /, 'the desktop sequence the core tests pin');
  const { ctx, page } = await openGame();
  await waitFor(page, () => window.rollrun.firstFrameMs !== null, null, 'first frame');
  const drawn = await page.evaluate((seeds) => seeds.map((seed) => {
    window.Module._rollrun_random_draws(seed);
    return window.Module.rollrunRandomDraws;
  }), seeds);
  assert.deepEqual(drawn, desktop);
  await ctx.close();
});

test('a tap starts the level', async () => {
  const { ctx, page } = await openGame();
  await waitFor(page, () => window.rollrun.state && window.rollrun.state.levelLoaded, null, 'level loaded');
  await new Promise((r) => setTimeout(r, 300));
  assert.equal((await state(page)).starts, 0, 'the level started without a tap');
  await page.touchscreen.tap(phone.width / 2, phone.height * 0.6);
  await waitFor(page, () => window.rollrun.state.starts > 0, null, 'level start after the tap', 5000);
  await ctx.close();
});

// Three levels: the third has a blade that cuts the roller's body, so the cut (inline in this
// build) and the cut mesh's drawing run in the browser too.
// One native recording of the bot over three levels (the third has a blade that cuts the
// roller's body) and the native headless replay's report lines, shared by the two replay tests.
const recordedLevels = 3;
let recording = null;
function recorded() {
  if (recording) return recording;
  const replay = path.join(work, 'level.replay');
  const rec = spawnSync(native, ['--headless', '--autoplay', '--levels', String(recordedLevels), '--record', replay,
    '--prefs', path.join(work, 'record.db')], { encoding: 'utf8', timeout: 120000 });
  assert.equal(rec.status, 0, `recording failed: ${rec.stderr}`);
  const expected = nativeReplay(replay, recordedLevels, path.join(work, 'replay.db'));
  assert.equal(expected.length, recordedLevels, `native report: ${expected}`);
  assert.ok(expected.some((l) => JSON.parse(l).cuts > 0), `no cut in the recorded levels: ${expected}`);
  recording = { replay, expected };
  return recording;
}

test('a recorded replay plays a level in the page to the same report line as the native headless run', async () => {
  const { expected } = recorded();
  // The recording's screen: the native run's 720 x 1280 pixels. On another shape the anchored
  // buttons sit elsewhere, and on another size the same finger path swerves by other amounts
  // (the swerve follows the finger's movement in screen pixels).
  const { ctx, page } = await openGame('?replay=/fixtures/level.replay&arg=--report&arg=--levels&arg=1',
    null, { ...phone, width: 360, height: 640, deviceScaleFactor: 2 });
  const ended = () => window.rollrun.out.length > 0 || (window.rollrun.state && window.rollrun.state.quit) ||
    window.rollrun.err.some((l) => /stopped/.test(l));
  await waitFor(page, ended, null, 'report line', 240000);
  const { out, err, seconds } = await page.evaluate(() => ({ out: window.rollrun.out, err: window.rollrun.err,
    seconds: (performance.now() - window.rollrun.firstFrameMs) / 1000 }));
  assert.equal(out.length, 1, `the page's report: ${JSON.stringify({ out, err })}`);
  assert.equal(comparable(out[0]), comparable(expected[0]));
  const ms = await page.evaluate(() => window.rollrun.frameMs.slice().sort((a, b) => a - b));
  if (ms.length) {
    figures.replayFrames = ms.length;
    figures.replayFps = +(ms.length / seconds).toFixed(1);
    figures.frameMsMedian = +ms[Math.floor(ms.length / 2)].toFixed(2);
    figures.frameMsP99 = +ms[Math.min(ms.length - 1, Math.floor(ms.length * 0.99))].toFixed(2);
  }
  await ctx.close();
});

// The same .js/.wasm under node, headless: every recorded level, the cut included (inline in this
// single-threaded build), ends as natively. The page plays only the first: the others would take
// minutes of software-rendered frames.
test('the WebAssembly program replays every recorded level, a cut included, as the native program does', () => {
  const { replay, expected } = recorded();
  const r = spawnSync('node', ['--no-experimental-fetch', 'rollrun.js', '--headless', '--replay', `/host${replay}`,
    '--report', '--levels', String(recordedLevels)], { cwd: site, encoding: 'utf8', timeout: 120000 });
  assert.equal(r.status, 0, `node run failed: ${r.stderr}`);
  const lines = r.stdout.trim().split('\n').filter(Boolean);
  assert.deepEqual(lines.map(comparable), expected.map(comparable));
});

test('going to the background pauses the game and writes the preferences out; coming back resumes', async () => {
  const { ctx, page } = await openGame();
  await waitFor(page, () => window.rollrun.state && window.rollrun.state.levelLoaded, null, 'level loaded');
  await page.touchscreen.tap(phone.width / 2, phone.height * 0.6);
  await waitFor(page, () => window.rollrun.state.starts > 0, null, 'level start after the tap', 5000);
  const synced = await page.evaluate(() => window.Module.rollrunPrefs.synced);
  const other = await ctx.newPage();  // another tab in front hides the game's
  await other.bringToFront();
  await waitFor(page, () => window.rollrun.state.paused, null, 'pause on going to the background', 5000);
  await waitFor(page, (n) => window.Module.rollrunPrefs.synced > n, synced, 'preferences written out on hiding', 10000);
  await other.close();
  await page.bringToFront();
  await waitFor(page, () => !window.rollrun.state.paused, null, 'resume on coming back', 5000);
  const frame = (await state(page)).frame;
  await waitFor(page, (f) => window.rollrun.state.frame > f + 10, frame, 'frames after coming back', 10000);
  await ctx.close();
});

test('the stored level and coins survive a reload', async () => {
  const ctx = await browser.createBrowserContext();
  // A bot's run keeps the stored progress only when it is given the page's preference file.
  const { page } = await openGame('?arg=--autoplay&arg=--prefs&arg=/prefs/prefs.db', ctx);
  await waitFor(page, () => window.rollrun.state && window.rollrun.state.storedLevel > 0, null, 'a level won', 180000);
  await waitFor(page, () => { const p = window.Module.rollrunPrefs; return p.synced > 0 && !p.busy; }, null, 'saves written out');
  const saved = await state(page);
  await page.close();
  const again = (await openGame('', ctx)).page;
  await waitFor(again, () => window.rollrun.state && window.rollrun.state.levelLoaded, null, 'level loaded after reload');
  const loaded = await state(again);
  assert.ok(loaded.storedLevel >= saved.storedLevel, `level ${loaded.storedLevel} after reload, ${saved.storedLevel} before`);
  assert.equal(loaded.storedLevel, saved.storedLevel);
  assert.equal(loaded.storedCoins, saved.storedCoins);
  await ctx.close();
});
