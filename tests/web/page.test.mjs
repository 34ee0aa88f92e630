// The page around the game as a phone meets it: what it downloads and how fast it shows the
// first frame, what it says when something fails, installing and offline play, the sideways
// prompt, a lost WebGL context, and frame pacing. Debian's chromium on a phone profile
// (390 x 844 CSS pixels at density 3, touch), against tools/serve-web on loopback.
//   node --test tests/web/page.test.mjs        (make test-web builds first and runs every *.test.mjs)
// Environment: ROLLRUN_WEB_SITE (default build/web), CHROMIUM (default: Debian's).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PredefinedNetworkConditions } from 'puppeteer-core';
import { repo, site, sleep, requireSite, launchBrowser, startServeWeb as startServer, stopServeWeb as stopServer,
  pollPage } from './harness.mjs';

const shots = path.join(repo, 'build', 'web-shots');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rollrun-page-'));
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const MiB = 1024 * 1024;
const figures = {};

let browser;
let server = null;  // { child, origin, port }

before(async () => {
  requireSite(['index.html', 'rollrun.js', 'rollrun.wasm', 'rollrun.data', 'sw.js', 'manifest.webmanifest']);
  fs.mkdirSync(shots, { recursive: true });
  server = await startServer();
  browser = await launchBrowser(work);
});

after(async () => {
  if (browser) await browser.close();
  await stopServer(server);
  fs.rmSync(work, { recursive: true, force: true });
  if (Object.keys(figures).length) console.log('page figures: ' + JSON.stringify(figures));
});

// ---- helpers ----
// A page in a browser context of its own (its own caches, storage and service workers).
// `setup(page)` runs before the page is opened.
async function open(query = '', { ctx = null, setup = null, viewport = phone, origin = server.origin } = {}) {
  ctx = ctx || await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setViewport(viewport);
  const log = [];
  page.on('console', (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  if (setup) await setup(page);
  await page.goto(`${origin}/index.html${query}`, { waitUntil: 'load' });
  return { ctx, page, log };
}

const waitFor = (page, fn, arg, what, timeout = 60000) => pollPage(page, fn, arg, what, timeout,
  () => JSON.stringify({ ...window.rollrun, frameMs: undefined }));
const firstFrame = (page, timeout) => waitFor(page, () => window.rollrun.firstFrameMs !== null, null, 'first frame', timeout);
const levelLoaded = (page) => waitFor(page, () => window.rollrun.state && window.rollrun.state.levelLoaded, null, 'level loaded');

// Bytes on the wire per URL (what the network carried, headers included) and each response's
// content encoding, through the browser's own network log.
async function countTransfer(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const urls = new Map();
  const seen = { bytes: 0, byFile: {}, encoding: {} };
  cdp.on('Network.responseReceived', (e) => {
    const name = new URL(e.response.url).pathname.slice(1);
    urls.set(e.requestId, name);
    const h = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    seen.encoding[name] = h['content-encoding'] || 'identity';
  });
  cdp.on('Network.loadingFinished', (e) => {
    const name = urls.get(e.requestId) || '?';
    seen.bytes += e.encodedDataLength;
    seen.byFile[name] = (seen.byFile[name] || 0) + e.encodedDataLength;
  });
  return seen;
}

async function shot(page, name) {
  const file = path.join(shots, name);
  await page.screenshot({ path: file, type: 'png' });
  return file;
}

// ---- loading ----
test('the first visit transfers at most 1.2 MiB, compressed, behind one progress bar, and the first frame is timed', async () => {
  // Loopback, then Fast 4G with the CPU four times slower, each in a fresh context (nothing cached).
  const runs = [
    ['loopback', null],
    ['fast4gCpu4', async (page) => {
      await page.emulateNetworkConditions(PredefinedNetworkConditions['Fast 4G']);
      await page.emulateCPUThrottling(4);
    }],
  ];
  const times = {};
  for (const [name, throttle] of [...runs, ...runs, ...runs]) {
    let seen = null;
    const { ctx, page, log } = await open('?nosw', { setup: async (p) => {
      seen = await countTransfer(p);
      if (throttle) await throttle(p);
      // Every width the bar takes, in order.
      await p.evaluateOnNewDocument(() => {
        window.rollrunBar = [];
        new MutationObserver(() => {
          const bar = document.querySelector('#load .bar');
          if (bar) window.rollrunBar.push(parseFloat(bar.style.width) || 0);
        }).observe(document, { attributes: true, subtree: true, attributeFilter: ['style'] });
      });
    } });
    await firstFrame(page, 120000);
    const ms = await page.evaluate(() => window.rollrun.firstFrameMs);
    (times[name] = times[name] || []).push(Math.round(ms));
    figures[`transferredKiB_${name}`] = Math.round(seen.bytes / 1024);
    assert.ok(seen.bytes <= 1.2 * MiB, `${name}: ${seen.bytes} bytes transferred: ${JSON.stringify(seen.byFile)}`);
    for (const f of ['rollrun.wasm', 'rollrun.data', 'rollrun.js', 'index.html'])
      assert.equal(seen.encoding[f], 'br', `${name}: ${f} sent as ${seen.encoding[f]}`);
    const bar = await page.evaluate(() => ({ widths: window.rollrunBar, loaded: window.rollrun.loaded }));
    const sizes = Object.fromEntries(['rollrun.js', 'rollrun.wasm', 'rollrun.data']
      .map((f) => [f, fs.statSync(path.join(site, f)).size]));
    assert.deepEqual(bar.loaded, sizes, 'the bar counts every byte of the three files');
    assert.ok(bar.widths.length > 1, `the bar never moved: ${bar.widths}`);
    assert.deepEqual(bar.widths, [...bar.widths].sort((a, b) => a - b), 'the bar went backwards');
    assert.equal(bar.widths[bar.widths.length - 1], 100);
    assert.deepEqual(log.filter((l) => /^(error|pageerror)/.test(l)), []);
    await ctx.close();
  }
  // The median of three: the machine's load shows in single runs.
  for (const [name, list] of Object.entries(times)) figures[`firstFrameMs_${name}`] = list.sort((a, b) => a - b)[1];
  figures.firstFrameMsRuns = times;
  figures.wasmBytes = fs.statSync(path.join(site, 'rollrun.wasm')).size;
  figures.wasmBrBytes = fs.statSync(path.join(site, 'rollrun.wasm.br')).size;
});

// ---- failures ----
test('every way the page can fail shows a message on screen, and a tap reloads', async () => {
  const noWebGL2 = (page) => page.evaluateOnNewDocument(() => {
    delete window.WebGL2RenderingContext;
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
  const missing = (file) => async (page) => {
    await page.setRequestInterception(true);
    page.on('request', (r) => (new URL(r.url()).pathname === `/${file}` ? r.respond({ status: 404, body: 'gone' }) : r.continue()));
  };
  // A JavaScript exception in a frame: the game reads rollrun.turned every frame.
  const throwInFrame = async (page) => {
    await firstFrame(page);
    await page.evaluate(() => {
      Object.defineProperty(window.rollrun, 'turned', { get() { throw new Error('broken in a frame'); } });
    });
  };
  const cases = [
    // name, query, before opening, after opening, title, detail
    ['no-webgl2', '', noWebGL2, null, /cannot show the game/, /WebGL2/],
    ['bad-option', '?arg=--no-such-option', null, null, /could not start/, /--no-such-option/],
    ['bad-value', '?arg=--levels&arg=many', null, null, /could not start/, /levels/],
    ['failed-start', '?arg=--data&arg=/nowhere', null, null, /could not start/, /\/nowhere/],
    ['no-font', '?arg=--font&arg=/nowhere.ttf', null, null, /could not start/, /nowhere\.ttf/],
    ['missing-data', '', missing('rollrun.data'), null, /could not be loaded/, /rollrun\.data.*404/],
    ['missing-wasm', '', missing('rollrun.wasm'), null, /could not be loaded/, /rollrun\.wasm.*404/],
    ['missing-js', '', missing('rollrun.js'), null, /could not be loaded/, /rollrun\.js.*404/],
    ['exception', '', null, throwInFrame, /stopped/, /broken in a frame/],
  ];
  for (const [name, query, setup, then, title, detail] of cases) {
    const { ctx, page } = await open(query ? `${query}&nosw` : '?nosw', { setup });
    if (then) await then(page);
    await waitFor(page, () => window.rollrun.failure, null, `${name}: a failure message`, 30000);
    const shown = await page.evaluate(() => {
      const fail = document.getElementById('fail');
      return { visible: getComputedStyle(fail).display !== 'none', text: fail.innerText, ...window.rollrun.failure };
    });
    await shot(page, `fail-${name}.png`);
    assert.ok(shown.visible, `${name}: the message is not on screen`);
    assert.match(shown.title, title, name);
    assert.match(shown.detail, detail, name);
    assert.match(shown.text, /tap to reload/i, name);
    await ctx.close();
  }
  // The tap reloads (here after a bad option: the page comes back with the same address).
  const { ctx, page } = await open('?arg=--no-such-option&nosw');
  await waitFor(page, () => window.rollrun.failure, null, 'a failure message');
  const reloaded = page.waitForNavigation({ waitUntil: 'load' });
  await page.touchscreen.tap(phone.width / 2, phone.height / 2);
  await reloaded;
  await waitFor(page, () => window.rollrun.failure, null, 'the message again after the reload');
  await ctx.close();
});

test('a lost WebGL context pauses the game and a restored one draws the level again', async () => {
  const { ctx, page, log } = await open('?nosw');
  await levelLoaded(page);
  await page.evaluate(() => { window.rollrunLose = window.Module.ctx.getExtension('WEBGL_lose_context'); window.rollrunLose.loseContext(); });
  await waitFor(page, () => window.rollrun.state.paused, null, 'paused while the context is lost', 5000);
  const frame = (await page.evaluate(() => window.rollrun.state)).frame;
  await sleep(300);
  assert.equal((await page.evaluate(() => window.rollrun.state)).frame, frame, 'the game ran on blind');
  await page.evaluate(() => window.rollrunLose.restoreContext());
  await waitFor(page, () => window.rollrun.state.restores === 1 && !window.rollrun.state.paused, null, 'restored', 10000);
  await waitFor(page, (f) => window.rollrun.state.frame > f + 10, frame, 'frames after the restore', 10000);
  // Drawn again: the canvas holds a picture, not a cleared buffer.
  const colours = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = 200; copy.height = 400;
    return new Promise((resolve) => requestAnimationFrame(() => {
      copy.getContext('2d').drawImage(c, 0, 0, 200, 400);
      const d = copy.getContext('2d').getImageData(0, 0, 200, 400).data;
      const set = new Set();
      for (let i = 0; i < d.length; i += 4) set.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
      resolve(set.size);
    }));
  });
  await shot(page, 'context-restored.png');
  assert.ok(colours > 20, `the restored canvas is nearly blank (${colours} colours)`);
  assert.equal(await page.evaluate(() => window.rollrun.failure), null);
  assert.deepEqual(log.filter((l) => /^(error|pageerror)/.test(l)), []);
  await ctx.close();
});

// ---- installing and offline ----
test('the manifest names the game with its icons, and the favicon is a real picture', async () => {
  const { ctx, page } = await open('?nosw');
  const got = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const manifest = await (await fetch(link.href)).json();
    const size = async (src) => {
      const img = new Image();
      img.src = new URL(src, link.href).href;
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    };
    const icons = [];
    for (const icon of manifest.icons) icons.push({ sizes: icon.sizes, type: icon.type, real: await size(icon.src) });
    const favicon = document.querySelector('link[rel=icon]').href;
    return { manifest, icons, favicon: await size(favicon), type: (await fetch(favicon)).headers.get('content-type') };
  });
  assert.equal(got.manifest.name, 'rollrun');
  assert.equal(got.manifest.display, 'standalone');
  assert.equal(got.manifest.orientation, 'portrait');
  assert.match(got.manifest.theme_color, /^#[0-9a-f]{6}$/i);
  assert.deepEqual(got.icons.map((i) => [i.sizes, i.type]), [['192x192', 'image/png'], ['512x512', 'image/png']]);
  for (const i of got.icons) assert.equal(i.real.join('x'), i.sizes, 'an icon is not the size it claims');
  assert.deepEqual(got.favicon, [32, 32]);
  assert.equal(got.type, 'image/png');
  // The icon is the sprite set's picture, not an empty square.
  const png = fs.readFileSync(path.join(site, 'icon-512.png'));
  assert.ok(png.length > 4000, `icon-512.png is ${png.length} bytes`);
  await ctx.close();
});

test('after one visit the game starts offline, and a new build served replaces the offline copy', async () => {
  // A site of our own on a port of our own: it is taken down and replaced here.
  const copy = path.join(work, 'site');
  fs.cpSync(site, copy, { recursive: true });
  const requests = [];
  let own = await startServer(copy, 0, requests);
  const origin = own.origin;
  const ctx = await browser.createBrowserContext();
  try {
    const first = (await open('', { ctx, origin })).page;
    await firstFrame(first);
    const version = await first.evaluate(() => window.rollrun.version);
    await waitFor(first, async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return reg && reg.active && reg.active.state === 'activated' && (await caches.keys()).length === 1;
    }, null, 'the service worker holding its copy', 60000);
    // The worker copied the files from the HTTP cache: each was sent once.
    for (const f of ['rollrun.wasm', 'rollrun.data', 'rollrun.js']) {
      const sent = requests.filter((l) => l.includes(`GET /${f}?`) && / 200 /.test(l));
      assert.equal(sent.length, 1, `${f} sent ${sent.length} times: ${sent}`);
    }
    await first.close();

    await stopServer(own);  // offline: nothing answers on the port any more
    const offline = (await open('', { ctx, origin })).page;
    await firstFrame(offline);
    await levelLoaded(offline);
    assert.equal(await offline.evaluate(() => window.rollrun.failure), null);
    assert.equal(await offline.evaluate(() => window.rollrun.version), version);
    await offline.close();

    // A new build: the same files under another version (what a rebuild changes).
    const next = 'f'.repeat(version.length);
    for (const f of ['index.html', 'sw.js']) {
      const file = path.join(copy, f);
      fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replaceAll(version, next));
      for (const ext of ['.br', '.gz']) fs.rmSync(file + ext, { force: true });
    }
    own = await startServer(copy, own.port);
    const updated = (await open('', { ctx, origin })).page;
    await firstFrame(updated);
    assert.equal(await updated.evaluate(() => window.rollrun.version), next, 'the page of the new build');
    await waitFor(updated, async (next) => {
      const keys = await caches.keys();
      return keys.length === 1 && keys[0] === 'rollrun-' + next;
    }, next, 'the offline copy replaced by the new build', 60000);
    await updated.close();
  } finally {
    await ctx.close();
    await stopServer(own);
  }
});

// ---- the phone held sideways ----
test('held sideways, a prompt to turn the phone covers the paused game; upright again, it goes on', async () => {
  const { ctx, page } = await open('?nosw');
  await levelLoaded(page);
  await page.setViewport({ ...phone, width: phone.height, height: phone.width });
  await waitFor(page, () => window.rollrun.state.paused, null, 'paused when sideways', 5000);
  const prompt = await page.evaluate(() => {
    const turn = document.getElementById('turn');
    return { visible: getComputedStyle(turn).display !== 'none', text: turn.innerText };
  });
  await shot(page, 'landscape-prompt.png');
  assert.ok(prompt.visible);
  assert.match(prompt.text, /turn your phone/i);
  await page.setViewport(phone);
  await waitFor(page, () => !window.rollrun.state.paused, null, 'going on when upright', 5000);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display), 'none');
  await ctx.close();
});

// ---- frames ----
// The browser's animation frames are counted by the page itself next to the game's frames.
async function pacing(page, callbacks) {
  return page.evaluate((callbacks) => new Promise((resolve) => {
    let offered = 0;
    let start = null;
    let startFrame = 0;
    let startMs = 0;
    const tick = (t) => {
      if (start === null) {
        start = t;
        startFrame = window.rollrun.state.frame;
        startMs = window.rollrun.frameMs.length;
      } else offered++;
      if (offered < callbacks) { requestAnimationFrame(tick); return; }
      const work = window.rollrun.frameMs.slice(startMs).sort((a, b) => a - b);
      resolve({ offered, drawn: window.rollrun.state.frame - startFrame, seconds: (t - start) / 1000,
        workMedian: work[Math.floor(work.length / 2)] });
    };
    requestAnimationFrame(tick);
  }), callbacks);
}

// A display of `hz` frames per second as the page sees it: every animation frame carries the
// next vsync's timestamp of that display, however late the software renderer runs it.
const display = (hz) => (page) => page.evaluateOnNewDocument((hz) => {
  const real = window.requestAnimationFrame.bind(window);
  let vsync = 0;
  let last = null;  // callbacks of one frame share its timestamp
  window.requestAnimationFrame = (callback) => real((t) => {
    if (t !== last) { last = t; vsync++; }
    callback(1000 + vsync * 1000 / hz);
  });
}, hz);

test('the game draws one frame per animation frame on a 60 Hz display and keeps its 60 fps cap on faster ones', async () => {
  const rates = {};
  // name, display, share of the offered frames drawn under the 60 fps cap
  for (const [hz, share] of [[60, 1], [120, 1 / 2], [144, 60 / 144], [90, 60 / 90]]) {
    const { ctx, page } = await open('?nosw', { setup: display(hz) });
    await levelLoaded(page);
    await page.touchscreen.tap(phone.width / 2, phone.height * 0.6);  // the level runs
    const p = await pacing(page, 180);
    rates[`${hz}Hz`] = { offered: p.offered, drawn: p.drawn };
    // The two counts start one callback apart.
    assert.ok(Math.abs(p.drawn - p.offered * share) <= 1.5, `${hz} Hz: ${p.drawn} frames drawn of ${p.offered} offered`);
    await ctx.close();
  }
  figures.pacingByDisplay = rates;
});

test('the browser\'s own animation frames each draw a game frame; the drawing buffer density is capped', async () => {
  const rates = {};
  for (const [name, query, ratio] of [['capped', '', 2], ['density3', '&density=3', 3]]) {
    const { ctx, page } = await open(`?nosw${query}`);
    await levelLoaded(page);
    await page.touchscreen.tap(phone.width / 2, phone.height * 0.6);  // the level runs
    await sleep(500);
    const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    assert.deepEqual(size, [phone.width * ratio, phone.height * ratio], `${name}: drawing buffer`);
    const p = await pacing(page, 40);
    rates[name] = { offeredPerS: +(p.offered / p.seconds).toFixed(1), drawnPerS: +(p.drawn / p.seconds).toFixed(1),
      workMsMedian: +p.workMedian.toFixed(2) };
    // Software rendering offers fewer than 60 a second here; each one offered must draw.
    assert.ok(p.drawn >= p.offered - 1, `${name}: ${p.drawn} frames drawn of ${p.offered} offered`);
    await ctx.close();
  }
  figures.pacing = rates;
});
