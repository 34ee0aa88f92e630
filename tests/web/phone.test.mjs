// The WebAssembly build as a phone player meets it: Debian's chromium with a phone's screen
// (390 x 844 CSS pixels at density 3, touch), no autoplay exemption for audio, driven by
// puppeteer-core against a loopback server of build/web. Sound and vibration, lost fingers,
// and saves with two tabs, failing storage, no storage and a corrupt save file.
//   node --test tests/web/phone.test.mjs        (make test-web builds first and runs this)
// Environment: ROLLRUN_WEB_SITE (default build/web), CHROMIUM (default: Debian's).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { sleep, requireSite, launchBrowser, servePlain, pollPage } from './harness.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rollrun-phone-'));
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Every pattern the game vibrates with: pickup, bin, won, lost.
const patterns = [[20], [40], [60, 60, 90], [300]].map((p) => JSON.stringify(p));

let server;
let origin;
let browser;

before(async () => {
  requireSite(['index.html', 'rollrun.js', 'rollrun.wasm', 'rollrun.data']);
  server = await servePlain();
  origin = server.origin;
  // No --autoplay-policy flag: audio must wait for a touch, as on a phone.
  browser = await launchBrowser(work);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// ---- helpers ----
// A page of the game; `setup` runs in the page before any of its scripts (stubs). The log keeps
// every console message with its level, and uncaught exceptions.
async function openGame(query = '', { ctx = null, setup = null } = {}) {
  const context = ctx || await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  const log = [];
  page.on('console', (m) => log.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => log.push({ type: 'pageerror', text: e.message }));
  if (setup) await page.evaluateOnNewDocument(setup);
  await page.goto(`${origin}/index.html${query}`, { waitUntil: 'load' });
  return { ctx: context, page, log };
}

const waitFor = (page, fn, arg, what, timeout = 60000) => pollPage(page, fn, arg, what, timeout,
  () => JSON.stringify({ state: window.rollrun.state, prefs: window.Module.rollrunPrefs,
    audio: window.Module.rollrunAudio, told: window.Module.rollrunTold }));

const loaded = (page) => waitFor(page, () => window.rollrun.state && window.rollrun.state.levelLoaded, null, 'level loaded');
const state = (page) => page.evaluate(() => window.rollrun.state);
const problems = (log) => log.filter((l) => ['error', 'warn', 'warning', 'pageerror'].includes(l.type));

// Where a finger would press the named button now (null when it is not pressable).
const buttonAt = (page, name) => page.evaluate((n) => (window.Module.rollrunButtons ? window.Module.rollrunButtons()[n] : null) || null, name);
async function waitForButton(page, name, timeout = 10000) {
  await waitFor(page, (n) => window.Module.rollrunButtons && !!window.Module.rollrunButtons()[n], name, `button ${name}`, timeout);
  return buttonAt(page, name);
}
async function tapButton(page, name) {
  const at = await waitForButton(page, name);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger that lands at (x, y) and is then taken by the system (a notification pulled down).
async function lostFinger(page, x, y) {
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(100);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
  await cdp.detach();
}

// Another tab in front hides the game's page (the moment it writes its preferences out).
async function toBackgroundAndBack(page) {
  const other = await page.browserContext().newPage();
  await other.bringToFront();
  await waitFor(page, () => window.rollrun.state.paused, null, 'pause on going to the background', 5000);
  await other.close();
  await page.bringToFront();
  await waitFor(page, () => !window.rollrun.state.paused, null, 'resume', 5000);
}

const told = (page) => page.evaluate(() => window.Module.rollrunTold.map((t) => t.kind));
const onScreen = (page, text) => page.evaluate((t) => document.body.innerText.includes(t), text);

// navigator.vibrate as a recorder.
function recordVibrations() {
  window.vibrations = [];
  navigator.vibrate = (pattern) => { window.vibrations.push([].concat(pattern)); return true; };
}

// The stored folder as the game keeps it in IndexedDB: {path: bytes as latin-1 text}.
async function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/prefs', 21);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const out = {};
      const tx = open.result.transaction(['FILE_DATA'], 'readonly');
      tx.objectStore('FILE_DATA').openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (!c) return;
        if (c.value.contents) out[c.key] = String.fromCharCode(...new Uint8Array(c.value.contents).slice(0, 64));
        c.continue();
      };
      tx.oncomplete = () => { open.result.close(); resolve(out); };
    };
  }));
}

// One tap starts the run; the roller rolls on by itself to the end of the level, where the win
// or the lose screen offers its button. Returns that button's name.
const endButtons = ['NextButton', 'RetryButton'];
async function playToTheEnd(page) {
  await page.touchscreen.tap(phone.width / 2, phone.height * 0.6);
  await waitFor(page, () => window.rollrun.state.starts === 1, null, 'the run started', 10000);
  await waitFor(page, (names) => window.Module.rollrunButtons && names.some((n) => window.Module.rollrunButtons()[n]),
    endButtons, 'the end screen', 240000);
  return (await page.evaluate((names) => names.filter((n) => window.Module.rollrunButtons()[n]), endButtons))[0];
}

// ---- sound, vibration, touch ----
test('sound and vibration start with the first touch and follow a whole level; a lost finger presses no button; nothing is logged', async () => {
  const { ctx, page, log } = await openGame('', { setup: recordVibrations });
  await loaded(page);
  assert.equal(await page.evaluate(() => window.Module.rollrunAudio.state), 'waiting for a touch');
  const settings = await waitForButton(page, 'SettingsButton');
  await lostFinger(page, settings.x, settings.y);
  await sleep(500);
  assert.equal(await buttonAt(page, 'Sound'), null, 'the settings opened from a lost finger');

  const end = await playToTheEnd(page);
  const audio = await page.evaluate(() => window.Module.rollrunAudio);
  assert.equal(audio.state, 'running');
  await waitFor(page, () => window.Module.rollrunAudio.mixed > 0, null, 'samples out of the mixer', 10000);
  const vibrations = await page.evaluate(() => window.vibrations.map((p) => JSON.stringify(p)));
  assert.deepEqual(vibrations.filter((p) => !patterns.includes(p)), [], 'unknown vibration patterns');
  assert.ok(vibrations.includes(end === 'NextButton' ? patterns[2] : patterns[3]), `no vibration for the level's end: ${vibrations}`);

  // A notification pulled down over the end screen's button does not press it.
  const button = await buttonAt(page, end);
  const loads = (await state(page)).loads;
  await lostFinger(page, button.x, button.y);
  await sleep(1500);
  assert.equal((await state(page)).loads, loads, `${end} pressed by a lost finger`);
  assert.ok(await buttonAt(page, end), `${end} gone after a lost finger`);
  await page.touchscreen.tap(button.x, button.y);
  await waitFor(page, (n) => window.rollrun.state.loads > n, loads, `a level loaded from a tap on ${end}`, 20000);
  assert.deepEqual(problems(log), []);
  await ctx.close();
});

test('switched off in the settings, a whole level plays without a sound or a vibration', async () => {
  const { ctx, page, log } = await openGame('', { setup: recordVibrations });
  await loaded(page);
  await tapButton(page, 'SettingsButton');
  await tapButton(page, 'Sound');
  await tapButton(page, 'Vibration');
  await waitFor(page, () => window.Module.rollrunAudio.state === 'running', null, 'audio running after the taps', 10000);
  await playToTheEnd(page);
  await sleep(1000);
  assert.deepEqual(await page.evaluate(() => window.Module.rollrunAudio), { state: 'running', started: 0, mixed: 0 });
  assert.deepEqual(await page.evaluate(() => window.vibrations), []);
  assert.deepEqual(problems(log), []);
  await ctx.close();
});

// ---- saves ----
test('a second tab says the game is open elsewhere and never writes over the first tab\'s progress', async () => {
  const ctx = await browser.createBrowserContext();
  const first = await openGame('', { ctx });
  await loaded(first.page);
  const second = await openGame('', { ctx });
  await loaded(second.page);
  assert.deepEqual([await first.page.evaluate(() => window.Module.rollrunPrefs.owner),
    await second.page.evaluate(() => window.Module.rollrunPrefs.owner)], [true, false]);
  assert.ok(await onScreen(second.page, 'open in another tab'), 'the second tab does not say why it keeps nothing');
  assert.ok(!(await onScreen(first.page, 'open in another tab')));

  // Newer progress in the first tab (sound switched off), stored.
  await first.page.bringToFront();
  await tapButton(first.page, 'SettingsButton');
  await tapButton(first.page, 'Sound');
  await toBackgroundAndBack(first.page);
  await waitFor(first.page, () => { const p = window.Module.rollrunPrefs; return p.synced > 0 && !p.busy; }, null, 'first tab stored');
  const stored = await storedFiles(first.page);
  assert.ok(stored['/prefs/prefs.db'], `nothing stored: ${Object.keys(stored)}`);

  // The second tab, with its older copy, goes to the background and closes: nothing of it is stored.
  await toBackgroundAndBack(second.page);
  await second.page.close();
  await waitFor(first.page, () => true, null, 'first tab');
  assert.ok(await first.page.evaluate(() => window.Module.rollrunPrefs.owner));
  assert.deepEqual(await storedFiles(first.page), stored, 'the second tab wrote the save');
  await ctx.close();
});

test('a failed or aborted write-out is retried and holds no later one back; lasting failures are told once', async () => {
  // Storage that fails the next write-outs as asked: 'abort' as a full quota does (the
  // transaction aborts after its requests succeeded), 'throw' as a refused request.
  const failing = () => {
    window.failWrites = [];
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const tx = this.transaction;
      if (tx.mode === 'readwrite' && !tx.failing && window.failWrites.length) {
        tx.failing = window.failWrites.shift();
        if (tx.failing === 'throw') throw new DOMException('refused', 'DataCloneError');
      }
      const request = put.apply(this, args);
      if (tx.failing === 'abort') request.addEventListener('success', () => { try { tx.abort(); } catch (e) { /* ended */ } });
      return request;
    };
  };
  const { ctx, page } = await openGame('', { setup: failing });
  await loaded(page);
  const prefs = () => page.evaluate(() => window.Module.rollrunPrefs);
  // Write-outs with `failures` failing, ended when the last one passed and no retry waits.
  async function writeOuts(failures, what) {
    const before = await prefs();
    await page.evaluate((f) => { window.failWrites = f; }, failures);
    await toBackgroundAndBack(page);
    await waitFor(page, (b) => { const p = window.Module.rollrunPrefs;
      return p.synced > b.synced && !p.busy && !p.retrying && !p.again; }, before, what, 30000);
    const after = await prefs();
    assert.equal(after.failed - before.failed, failures.length, what);
  }
  await writeOuts([], 'a write-out');
  await writeOuts(['abort', 'throw'], 'a write-out after an abort and a refused request');
  assert.deepEqual(await told(page), [], 'failures that pass are not worth a word');
  await writeOuts(['abort', 'abort', 'abort'], 'a write-out after three aborts');
  assert.deepEqual(await told(page), ['not-stored']);
  assert.ok(await onScreen(page, 'could not be saved'), 'the player is not told');
  await writeOuts(['abort', 'abort', 'abort'], 'a write-out after three more aborts');
  assert.deepEqual(await told(page), ['not-stored'], 'told once');
  await ctx.close();
});

test('without storage for progress the player is told once and the game plays', async () => {
  const cases = {
    'no IndexedDB': () => { Object.defineProperty(window, 'indexedDB', { value: undefined }); },
    // A private window that refuses to open a database.
    'IndexedDB refused': () => {
      IDBFactory.prototype.open = function () {
        const request = new EventTarget();
        setTimeout(() => {
          Object.defineProperty(request, 'error', { value: new DOMException('refused', 'InvalidStateError') });
          if (request.onerror) request.onerror(new Event('error', { cancelable: true }));
        }, 0);
        return request;
      };
    },
  };
  for (const [name, setup] of Object.entries(cases)) {
    const { ctx, page } = await openGame('', { setup });
    await loaded(page);
    assert.deepEqual(await told(page), ['not-kept'], name);
    assert.ok(await onScreen(page, 'cannot be kept'), `${name}: the player is not told`);
    await page.touchscreen.tap(phone.width / 2, phone.height * 0.6);
    await waitFor(page, () => window.rollrun.state.starts === 1, null, `${name}: the run started`, 10000);
    await toBackgroundAndBack(page);
    assert.deepEqual(await told(page), ['not-kept'], `${name}: told once`);
    await ctx.close();
  }
});

test('a corrupt save file is kept aside and the game starts fresh', async () => {
  const ctx = await browser.createBrowserContext();
  const junk = 'this is not a preference database '.repeat(20);
  const blank = await ctx.newPage();
  await blank.goto(`${origin}/no-such-page`);
  await blank.evaluate((text) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/prefs', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100666, contents: new TextEncoder().encode(text) }, '/prefs/prefs.db');
      tx.oncomplete = () => { open.result.close(); resolve(); };
    };
  }), junk);
  await blank.close();

  const { page, log } = await openGame('', { ctx });
  await loaded(page);
  assert.deepEqual(await told(page), ['unreadable']);
  assert.ok(await onScreen(page, 'kept aside'), 'the player is not told');
  assert.ok(log.some((l) => /prefs\.db: .*kept aside as \/prefs\/prefs\.db\.unusable/.test(l.text)), JSON.stringify(log));
  await page.touchscreen.tap(phone.width / 2, phone.height * 0.6);
  await waitFor(page, () => window.rollrun.state.starts === 1, null, 'the run started', 10000);
  await toBackgroundAndBack(page);
  await waitFor(page, () => { const p = window.Module.rollrunPrefs; return p.synced > 0 && !p.busy; }, null, 'stored');
  const stored = await storedFiles(page);
  assert.equal(stored['/prefs/prefs.db.unusable'], junk.slice(0, 64), 'the old bytes are not kept');
  assert.match(stored['/prefs/prefs.db'] || '', /^SQLite format 3/, 'no fresh save');
  await ctx.close();
});
