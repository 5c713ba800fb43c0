// What the browser tests and the browser figures share: a static server for the built page on
// 127.0.0.1, Debian's Chromium through playwright-core (never a downloaded browser), the
// desktop player for reference frames, and a PNG reader for comparing them.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

export const DESIGN = { width: 768, height: 1024 };

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.jpg': 'image/jpeg',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};

// Serves `dir` until close(); files may be cached by the browser for an hour, as a real
// deployment would let them, so a second load shows the warm cache. With `gzip`, the page, its
// script, its wasm and the JSON files go gzipped to a browser that accepts it, as a static
// server configured for a web app sends them (nginx's gzip_types); the packs (pictures and
// sounds, compressed already) and the preloaded data go as they are. `fail(rel)`, when given,
// may answer a request with an HTTP status of its own (an injected server error). The server
// counts what it sends: `sent` lists [path, bytes] in order.
const GZIP_TYPES = new Set(['.html', '.js', '.wasm', '.json', '.webmanifest']);
export async function serve(dir, { gzip = false, fail = null } = {}) {
  const sent = [];
  const zipped = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const rel = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.join(dir, path.normalize(rel).replace(/^(\.\.[/\\])+/, ''));
    const status = fail ? fail(rel) : 0;
    if (status) {
      res.writeHead(status);
      res.end();
      return;
    }
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'public, max-age=3600',
    };
    let body = null;
    if (gzip && GZIP_TYPES.has(path.extname(file)) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      if (!zipped.has(file)) zipped.set(file, zlib.gzipSync(fs.readFileSync(file), { level: 6 }));
      body = zipped.get(file);
      headers['Content-Encoding'] = 'gzip';
      headers['Vary'] = 'Accept-Encoding';
    }
    headers['Content-Length'] = body ? body.length : fs.statSync(file).size;
    res.writeHead(200, headers);
    sent.push([rel, headers['Content-Length']]);
    if (body) res.end(body);
    else fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`, sent,
    close: () => {
      const closed = new Promise((r) => server.close(r));
      server.closeAllConnections();
      return closed;
    },
  };
}

// DevTools' network presets as the tests and figures use them: the download rate and the
// latency they name, through the protocol, for one page.
export const NETWORKS = {
  'Fast 4G': { latency: 60, downloadThroughput: (9e6 / 8), uploadThroughput: (1.5e6 / 8) },
  'Slow 4G': { latency: 150, downloadThroughput: (1.6e6 / 8), uploadThroughput: (750e3 / 8) },
};
export async function emulateNetwork(context, page, name) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, ...NETWORKS[name] });
  return cdp;
}

export const CHROMIUM = process.env.VELMORA_CHROMIUM || '/usr/bin/chromium';

// Headless Chromium drawing WebGL with SwiftShader; a fresh profile unless one is given.
export async function launch(userDataDir) {
  const args = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required', '--disable-gpu-sandbox'];
  const options = { executablePath: CHROMIUM, headless: true, args };
  if (userDataDir) {
    return chromium.launchPersistentContext(userDataDir, {
      ...options, viewport: DESIGN, deviceScaleFactor: 1, acceptDownloads: true,
    });
  }
  const browser = await chromium.launch(options);
  return browser;
}

export async function newPage(browser, viewport = DESIGN) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1, acceptDownloads: true });
  const page = await context.newPage();
  watchConsole(page);
  return page;
}

export function watchConsole(page) {
  page.velmoraLog = [];
  page.on('console', (m) => page.velmoraLog.push(m.text()));
  page.on('pageerror', (e) => page.velmoraLog.push('pageerror: ' + e.message));
}

export async function waitReady(page, timeout = 120000) {
  await page.waitForFunction(() => window.Module && Module.velmoraReady === true, null, { timeout });
}

export async function sceneOf(page) {
  return page.evaluate(() => Module.ccall('velmora_scene', 'string', [], []));
}

export async function waitScene(page, name, timeout = 30000) {
  await page.waitForFunction((n) => Module.ccall('velmora_scene', 'string', [], []) === n, name,
    { timeout, polling: 50 });
}

// The game's frame on the page in CSS pixels, as the platform layer placed it.
export async function frameBox(page) {
  const [x, y, width, height] = await page.evaluate(() => Module.velmoraFrame);
  return { x, y, width, height };
}

// A finger (the mouse) at a design point, bottom-left origin, held for a few frames.
export async function tap(page, x, y) {
  const box = await frameBox(page);
  const px = box.x + (x / DESIGN.width) * box.width;
  const py = box.y + (1 - y / DESIGN.height) * box.height;
  await page.mouse.move(px, py);
  await page.mouse.down();
  await page.waitForTimeout(60);
  await page.mouse.up();
}

// Taps a design point until `scene` runs: a tap that comes before the button takes taps (a
// scene still fading in, a button still appearing) is simply made again, so no fixed pause
// has to guess how long that takes on a loaded machine. Only for taps that open a scene and
// are ignored once they have (every scene switches input off until the next one runs).
export async function tapUntilScene(page, x, y, scene, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    await tap(page, x, y);
    try {
      // The scene opens a second after the tap and fades for half a second.
      await waitScene(page, scene, 2500);
      return;
    } catch (e) {
      if (Date.now() > end) throw new Error(`${scene} did not open after taps at (${x}, ${y}): ${e.message}`);
    }
  }
}

// Plays a script in a page opened with ?scripted; returns what it printed and the PNG bytes
// of every shot it took.
export async function playInPage(page, script) {
  const result = await page.evaluate((text) => {
    const rc = Module.ccall('velmora_play', 'number', ['string'], [text]);
    const shots = {};
    for (const line of text.split('\n')) {
      const m = /^\s*shot\s+(\S+)/.exec(line);
      if (!m || !FS.analyzePath(m[1]).exists) continue;
      const bytes = FS.readFile(m[1]);
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      shots[m[1]] = btoa(binary);
    }
    return { rc, shots };
  }, script);
  const shots = {};
  for (const [name, base64] of Object.entries(result.shots)) shots[name] = Buffer.from(base64, 'base64');
  return { rc: result.rc, shots };
}

// The desktop build's headless player on the same script (SDL's offscreen driver: Mesa's
// llvmpipe), in a fresh folder; the shots it wrote, by their names in the script.
export function playOnDesktop(player, script, { window = '768x1024', seed = 5489 } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-desktop-'));
  fs.writeFileSync(path.join(dir, 'script.vscript'), script);
  const started = process.hrtime.bigint();
  const run = spawnSync(player, ['--headless', '--window', window, '--seed', String(seed), '--data', path.join(dir, 'data'),
    '--cache', path.join(dir, 'cache'), '--script', path.join(dir, 'script.vscript')],
  { cwd: dir, encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' },
    timeout: 300000 });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const shots = {};
  for (const line of script.split('\n')) {
    const m = /^\s*shot\s+(\S+)/.exec(line);
    if (m && fs.existsSync(path.join(dir, m[1]))) shots[m[1]] = fs.readFileSync(path.join(dir, m[1]));
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return { rc: run.status, stdout: run.stdout, stderr: run.stderr, shots, seconds };
}

// 8-bit, non-interlaced PNG (grey, RGB, RGBA) to RGBA pixels.
export function readPng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('only 8-bit non-interlaced PNG');
      type = data[9];
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[type];
  if (!channels) throw new Error('PNG colour type ' + type);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0, b = up[i], c = i >= channels ? up[i - channels] : 0;
      let v = src[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const s = rows.subarray(i * channels, i * channels + channels);
    const [r, g, b, a] = channels >= 3 ? [s[0], s[1], s[2], channels === 4 ? s[3] : 255]
      : [s[0], s[0], s[0], channels === 2 ? s[1] : 255];
    rgba.set([r, g, b, a], i * 4);
  }
  return { width, height, rgba };
}

// How far two frames are apart: the mean difference of a colour channel (0-255) and the
// share of pixels whose largest channel difference exceeds `loud`.
export function compareFrames(a, b, loud = 48) {
  if (a.width !== b.width || a.height !== b.height) {
    return { sameSize: false, mean: Infinity, loudShare: 1 };
  }
  let sum = 0, loudPixels = 0;
  const n = a.width * a.height;
  for (let i = 0; i < n; i++) {
    let worst = 0;
    for (let c = 0; c < 3; c++) {
      const d = Math.abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]);
      sum += d;
      if (d > worst) worst = d;
    }
    if (worst > loud) loudPixels++;
  }
  return { sameSize: true, mean: sum / (n * 3), loudShare: loudPixels / n };
}

export function sha256(buf) {
  return createHash('sha256').update(buf).digest('hex');
}

// Where the build put things, from the environment the test command sets.
// The desktop player defaults to the release build's beside this checkout (the one
// scripts/web.sh builds), so the frames are compared whenever there is one to compare with.
export function paths() {
  const page = process.env.VELMORA_WEB_PAGE;
  const repo = path.resolve(new URL('../..', import.meta.url).pathname);
  const player = process.env.VELMORA_DESKTOP_PLAYER || path.join(repo, 'build/release/host/velmora2');
  if (!page || !fs.existsSync(path.join(page, 'index.html'))) throw new Error('VELMORA_WEB_PAGE must name the built page');
  return { page: path.resolve(page), player: path.resolve(player) };
}
