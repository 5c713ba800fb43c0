// The page as an installed web app: Chromium finds it installable (manifest, icons, a
// worker with a fetch handler); after one visit online it starts and plays with the network
// gone; and a new build served at the same address replaces every stored file, with the
// old build's cache removed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launch, paths, tapUntilScene, waitReady, waitScene, watchConsole } from './harness.mjs';

const where = paths();
const SOURCE = path.resolve(new URL('..', import.meta.url).pathname);   // web/
const PLAY = [384, 154], MAKEUP = [186.5, 420], WEDDING = [656, 890.5];
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// A static server whose folder can be swapped (a new build deployed at the same address),
// counting the bytes it sends. Everything may sit in the HTTP cache for an hour, so a stale
// page in that cache is a real hazard here.
async function deploy(dir) {
  const state = { dir, bytes: 0, requests: [], methods: [], missing: [] };
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = path.join(state.dir, path.normalize(rel === '/' ? '/index.html' : rel).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(state.dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      state.missing.push(rel);
      res.writeHead(404);
      res.end();
      return;
    }
    const size = fs.statSync(file).size;
    state.bytes += size;
    state.requests.push(rel);
    state.methods.push(`${req.method} ${rel}`);
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': size, 'Cache-Control': 'public, max-age=3600' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  state.url = `http://127.0.0.1:${server.address().port}/`;
  // Gone for good, open connections too: no request can reach it any more.
  state.close = () => {
    const closed = new Promise((r) => server.close(r));
    server.closeAllConnections();
    return closed;
  };
  return state;
}

const buildIdOf = (dir) => fs.readFileSync(path.join(dir, 'build-id.txt'), 'utf8').trim();

// Polls an async check in the page (waitForFunction would take its promise for a truthy value).
async function until(page, check, arg, what, timeout = 120000) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(check, arg))) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await page.waitForTimeout(200);
  }
}

// Resolves once the worker controls the page and this build's cache holds every file.
async function waitStored(page, build) {
  await until(page, async (b) => navigator.serviceWorker.controller !== null &&
    (await caches.keys()).includes('velmora2-' + b), build, 'the worker to store build ' + build);
}

// A browser profile of its own: Chromium offers no install in an incognito context.
async function openProfile(name) {
  const context = await launch(path.join(tmp, name));
  const page = context.pages()[0] || await context.newPage();
  watchConsole(page);
  return { context, page };
}

async function startTimed(page, go) {
  const t0 = Date.now();
  await go();
  await waitReady(page);
  await waitScene(page, 'MainScreen', 60000);
  return Date.now() - t0;
}

let tmp;
before(() => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-offline-'));
});
after(() => {
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

test('Chromium finds the page installable; after one visit it starts and plays offline', async (t) => {
  const server = await deploy(where.page);
  const { context, page } = await openProfile('first');
  t.after(() => Promise.all([context.close(), server.close()]));
  const build = buildIdOf(where.page);
  assert.match(build, /^[0-9a-f]{16}$/);

  const online = await startTimed(page, () => page.goto(server.url));
  assert.equal(await page.evaluate(() => Module.buildId), build);
  await waitStored(page, build);
  console.log(`first visit: ${server.bytes} bytes fetched`);
  // Only this build's names were asked for: a page can never load another build's files.
  const plain = server.requests.filter((r) => /^\/index\.(js|wasm|data)$/.test(r));
  assert.deepEqual(plain, []);
  assert.ok(server.requests.includes(`/index.${build}.data`), server.requests.join(' '));

  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  assert.equal(manifest.name, 'Velmora 2');
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'portrait');
  for (const size of ['192x192', '512x512']) assert.ok(manifest.icons.some((i) => i.sizes === size), size);
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const stored = await page.evaluate(async (b) => (await (await caches.open('velmora2-' + b)).keys())
    .map((r) => new URL(r.url).pathname).sort(), build);
  const packFiles = await page.evaluate(() => Module.velmoraPacks.list.map((p) => '/' + p.file));
  assert.equal(packFiles.length, 9, 'the boot and start packs and one per activity');
  for (const file of ['/', `/index.${build}.js`, `/index.${build}.wasm`, `/index.${build}.data`, '/manifest.webmanifest',
    '/icons/velmora2-192.png', '/icons/velmora2-512.png', ...packFiles]) assert.ok(stored.includes(file), `${file} in ${stored}`);
  for (const file of packFiles) assert.match(file, /^\/pack-[a-z]+\.[0-9a-f]{16}\.data$/, 'named by its content');

  // Offline twice over: the browser's network emulation, and no server at all (the browser
  // checks for a new worker past the emulation).
  await context.setOffline(true);
  await server.close();
  const offline = await startTimed(page, () => page.reload());
  await tapUntilScene(page, ...PLAY, 'LevelScreen');
  // Every activity's pack comes from the stored build: the make-up and the wedding day open.
  await tapUntilScene(page, ...MAKEUP, 'MakeUpView');
  await startTimed(page, () => page.reload());
  await tapUntilScene(page, ...PLAY, 'LevelScreen');
  await tapUntilScene(page, ...WEDDING, 'WeddingDay');
  // A scripted page (another query) is the same stored page.
  await page.goto(server.url + '?scripted&seed=5489');
  await waitReady(page);
  assert.equal(await page.evaluate(() => Module.buildId), build);

  const errors = page.velmoraLog.filter((l) => /pageerror|abort|exception|offline:|packs: cannot/i.test(l));
  assert.deepEqual(errors, []);
  console.log(`start to main screen: offline ${offline} ms, online first visit ${online} ms`);
});

test('a new build served at the same address replaces the stored files and removes the old cache', async (t) => {
  // The second build: the same outputs stamped anew, as a rebuild with a change would be.
  const second = path.join(tmp, 'second');
  fs.cpSync(where.page, second, { recursive: true, filter: (f) => !f.includes('CMakeFiles') });
  const stamp = spawnSync('cmake', ['-DDIR=' + second, '-DSOURCE=' + SOURCE, '-DICONS=' + path.join(second, 'icons'),
    '-DSALT=second', '-P', path.join(SOURCE, 'stamp.cmake')], { encoding: 'utf8' });
  assert.equal(stamp.status, 0, stamp.stderr);
  const oldBuild = buildIdOf(where.page), newBuild = buildIdOf(second);
  assert.notEqual(newBuild, oldBuild);
  assert.ok(!fs.existsSync(path.join(second, `index.${oldBuild}.wasm`)), 'the old build\'s files are gone from its folder');

  const server = await deploy(where.page);
  const { context, page } = await openProfile('second');
  t.after(() => Promise.all([context.close(), server.close()]));
  await page.goto(server.url);
  await waitReady(page);
  await waitStored(page, oldBuild);

  {
    server.dir = second;
    // The open page keeps running its own build; the browser finds the new worker on the
    // next load, which stores the new files and drops the old cache.
    await page.reload();
    await waitReady(page);
    await until(page, async (b) => {
      const keys = (await caches.keys()).filter((k) => k.startsWith('velmora2-'));
      return keys.length === 1 && keys[0] === 'velmora2-' + b;
    }, newBuild, 'only the new build\'s cache');
  }
  await page.reload();
  await waitReady(page);
  assert.equal(await page.evaluate(() => Module.buildId), newBuild);
  assert.equal(await page.locator('meta[name="velmora-build"]').getAttribute('content'), newBuild);

  // And offline, the new build is what starts.
  await context.setOffline(true);
  await page.reload();
  await waitReady(page);
  await waitScene(page, 'MainScreen', 60000);
  assert.equal(await page.evaluate(() => Module.buildId), newBuild);
  const errors = page.velmoraLog.filter((l) => /pageerror|abort|exception|offline:/i.test(l));
  assert.deepEqual(errors, []);
});

test('a half-deployed server (a new worker beside the old page) stores nothing and keeps the old build', async (t) => {
  // The new build's worker is already served, but the page is still the old build's.
  const half = path.join(tmp, 'half');
  fs.cpSync(where.page, half, { recursive: true, filter: (f) => !f.includes('CMakeFiles') });
  const stamp = spawnSync('cmake', ['-DDIR=' + half, '-DSOURCE=' + SOURCE, '-DICONS=' + path.join(half, 'icons'),
    '-DSALT=half', '-P', path.join(SOURCE, 'stamp.cmake')], { encoding: 'utf8' });
  assert.equal(stamp.status, 0, stamp.stderr);
  const oldBuild = buildIdOf(where.page);
  fs.copyFileSync(path.join(where.page, 'index.html'), path.join(half, 'index.html'));

  const server = await deploy(where.page);
  const { context, page } = await openProfile('half');
  t.after(() => Promise.all([context.close(), server.close()]));
  await page.goto(server.url);
  await waitReady(page);
  await waitStored(page, oldBuild);

  server.dir = half;
  const served = server.requests.length;
  // Ask for the new worker and wait until its install has run its course.
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
  await until(page, async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return !r.installing && !r.waiting;
  }, null, 'the new worker\'s install to end');
  assert.ok(server.requests.slice(served).includes('/sw.js'), 'the browser fetched the new worker');
  assert.deepEqual(await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('velmora2-'))),
    ['velmora2-' + oldBuild]);

  await context.setOffline(true);
  await server.close();
  await page.reload();
  await waitReady(page);
  await waitScene(page, 'MainScreen', 60000);
  assert.equal(await page.evaluate(() => Module.buildId), oldBuild);
});

// A copy of the built page stamped as another build (as a rebuild with a change would be).
function restamped(name) {
  const dir = path.join(tmp, name);
  fs.cpSync(where.page, dir, { recursive: true, filter: (f) => !f.includes('CMakeFiles') });
  const stamp = spawnSync('cmake', ['-DDIR=' + dir, '-DSOURCE=' + SOURCE, '-DICONS=' + path.join(dir, 'icons'),
    '-DSALT=' + name, '-P', path.join(SOURCE, 'stamp.cmake')], { encoding: 'utf8' });
  assert.equal(stamp.status, 0, stamp.stderr);
  return dir;
}

const storedFiles = (page, build) => page.evaluate(async (b) => (await (await caches.open('velmora2-' + b)).keys())
  .map((r) => new URL(r.url).pathname).sort(), build);
const ourCaches = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('velmora2-')));

test('a new build whose files cannot all be fetched stores nothing and the stored build plays on', async (t) => {
  // The new build is served, but one of its files answers 404: its worker's install fails.
  const broken = restamped('broken');
  const oldBuild = buildIdOf(where.page), newBuild = buildIdOf(broken);
  fs.rmSync(path.join(broken, `index.${newBuild}.data`));

  const server = await deploy(where.page);
  const { context, page } = await openProfile('broken');
  t.after(() => Promise.all([context.close(), server.close()]));
  await page.goto(server.url);
  await waitReady(page);
  await waitStored(page, oldBuild);
  const before = await storedFiles(page, oldBuild);

  server.dir = broken;
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
  await until(page, async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return !r.installing && !r.waiting;
  }, null, 'the new worker\'s install to end');
  assert.ok(server.missing.includes(`/index.${newBuild}.data`), `the new worker asked for its pack: ${server.missing}`);
  assert.deepEqual(await ourCaches(page), ['velmora2-' + oldBuild]);
  assert.deepEqual(await storedFiles(page, oldBuild), before, 'the stored build is whole');

  await context.setOffline(true);
  await server.close();
  await page.reload();
  await waitReady(page);
  await waitScene(page, 'MainScreen', 60000);
  assert.equal(await page.evaluate(() => Module.buildId), oldBuild);
});

test('what the worker does not store goes to the server, and other caches outlive a new build', async (t) => {
  // The page's own folder with a file the build does not name, changed while the page runs.
  const base = path.join(tmp, 'base');
  fs.cpSync(where.page, base, { recursive: true, filter: (f) => !f.includes('CMakeFiles') });
  fs.writeFileSync(path.join(base, 'note.txt'), 'one');
  const next = restamped('next');
  fs.writeFileSync(path.join(next, 'note.txt'), 'three');
  const oldBuild = buildIdOf(base), newBuild = buildIdOf(next);

  const server = await deploy(base);
  const { context, page } = await openProfile('passing');
  t.after(() => Promise.all([context.close(), server.close()]));
  await page.goto(server.url);
  await waitReady(page);
  await waitStored(page, oldBuild);

  const read = (init) => page.evaluate(async (i) => {
    const r = await fetch('note.txt', { cache: 'no-store', ...i });
    return [r.status, await r.text()];
  }, init);
  assert.deepEqual(await read(), [200, 'one']);
  fs.writeFileSync(path.join(base, 'note.txt'), 'two');
  assert.deepEqual(await read(), [200, 'two'], 'an unstored file comes from the server each time');
  await read({ method: 'POST', body: 'x' });
  assert.ok(server.methods.includes('POST /note.txt'), 'a POST reaches the server');
  assert.ok(!(await storedFiles(page, oldBuild)).includes('/note.txt'), 'and nothing of it is stored');

  // Someone else's caches on the same origin, and one whose name only starts like ours.
  await page.evaluate(async () => {
    await (await caches.open('someone-else')).put('/kept', new Response('kept'));
    await (await caches.open('velmora2')).put('/kept', new Response('also kept'));
  });
  server.dir = next;
  await page.reload();
  await waitReady(page);
  await until(page, async (b) => {
    const keys = (await caches.keys()).filter((k) => k.startsWith('velmora2-'));
    return keys.length === 1 && keys[0] === 'velmora2-' + b;
  }, newBuild, 'only the new build\'s cache of ours');
  const others = await page.evaluate(async () => Promise.all(['someone-else', 'velmora2'].map(async (name) => {
    const hit = await (await caches.open(name)).match('/kept');
    return hit ? hit.text() : null;
  })));
  assert.deepEqual(others, ['kept', 'also kept']);
  assert.ok((await page.evaluate(() => caches.keys())).includes('someone-else'));
});
