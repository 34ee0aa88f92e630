// What the browser suites share: where the build is, Debian's chromium started for software
// WebGL2, a loopback server of the site (a small plain one, or tools/serve-web with its
// compressed files and headers), and polling a page until something holds.
// Environment: ROLLRUN_WEB_SITE (default build/web), CHROMIUM (default: Debian's).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = path.resolve(process.env.ROLLRUN_WEB_SITE || path.join(repo, 'build/web'));
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// Fails at once, with the command that makes them, when files of the built site are missing.
export function requireSite(files) {
  for (const f of files) assert.ok(fs.existsSync(path.join(site, f)), `${site}/${f}: missing; run make web`);
}

function chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  // The program itself: /usr/bin/chromium is a wrapper script around it.
  for (const p of ['/usr/lib/chromium/chromium', '/usr/bin/chromium']) if (fs.existsSync(p)) return p;
  throw new Error('no chromium: run tools/install-deps --web');
}

/// Headless chromium with the only flags that keep WebGL2 here, a profile in `work`, and
/// `extraArgs` after them.
export async function launchBrowser(work, extraArgs = []) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox', ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium(), headless: true, args,
    userDataDir: path.join(work, 'profile'), protocolTimeout: 120000 });
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.txt': 'text/plain' };

/// A plain loopback server of the site, uncompressed and never cached; with `fixtures`, that
/// folder's files under /fixtures/. Resolves to { origin, close() }.
export async function servePlain(fixtures = null) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const fixture = fixtures !== null && url.pathname.startsWith('/fixtures/');
    const root = fixture ? fixtures : site;
    const rel = decodeURIComponent(fixture ? url.pathname.slice('/fixtures/'.length) : url.pathname.slice(1)) || 'index.html';
    const file = path.resolve(root, rel);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

/// tools/serve-web of `dir` on loopback; `port` 0 lets the system choose. `requests` collects
/// its log lines ("GET /path HTTP/1.1" status) when given. Resolves to { child, origin, port }.
export async function startServeWeb(dir = site, port = 0, requests = null) {
  const child = spawn('python3', [path.join(repo, 'tools/serve-web'), '--bind', '127.0.0.1', '--port', String(port),
    ...(requests ? [] : ['--quiet']), dir], { stdio: ['ignore', 'pipe', requests ? 'pipe' : 'inherit'] });
  if (requests) child.stderr.on('data', (d) => requests.push(...String(d).split('\n').filter(Boolean)));
  const line = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.split('\n')[0]);
    });
    child.on('exit', (code) => reject(new Error(`serve-web exited with ${code}`)));
  });
  const origin = line.match(/(http:\/\/\S+)\/$/)[1];
  return { child, origin, port: Number(new URL(origin).port) };
}

export async function stopServeWeb(s) {
  if (!s || s.child.exitCode !== null) return;
  const gone = new Promise((resolve) => s.child.on('exit', resolve));
  s.child.kill('SIGTERM');
  await gone;
}

/// Waits until `fn(arg)` holds in the page, polled from here: one waitForFunction call is a
/// single protocol request, which the connection's protocol timeout would cut short on a long
/// wait. On a timeout the error carries `describe()`, evaluated in the page.
export async function pollPage(page, fn, arg, what, timeout, describe) {
  const until = Date.now() + timeout;
  while (!(await page.evaluate(fn, arg).catch(() => false))) {
    if (Date.now() > until) {
      const s = await page.evaluate(describe).catch(() => '?');
      throw new Error(`${what}: not within ${timeout} ms (page ${s})`);
    }
    await sleep(50);
  }
}
