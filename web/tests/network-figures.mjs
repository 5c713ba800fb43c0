// What a phone on a mobile network waits for: a 390 x 844 page at pixel ratio 3 in a fresh
// browser context, with DevTools' "Fast 4G" and "Slow 4G" applied through the protocol
// (harness.mjs NETWORKS), served by the test server with gzip for the page, script and wasm as
// a static server set up for a web app sends them (the packs as they are).
//   VELMORA_WEB_PAGE=build/web/web node web/tests/network-figures.mjs
// VELMORA_FIGURES_GZIP=0 serves everything uncompressed; VELMORA_FIGURES_SHOTS=DIR keeps a
// screenshot of the map while the make-up's pack is on its way.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { launch, paths, serve, emulateNetwork, sceneOf, tap, waitScene, watchConsole } from './harness.mjs';

const where = paths();
const gzip = process.env.VELMORA_FIGURES_GZIP !== '0';
const shots = process.env.VELMORA_FIGURES_SHOTS;
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 };
const MB = (bytes) => (bytes / 1e6).toFixed(2);
// An activity's pack, fetched only once the main screen shows.
const activityPack = (rel) => /^\/pack-(?!boot\.|start\.)[a-z]+\./.test(rel);

async function untilScene(page, name, timeout) {
  await waitScene(page, name, timeout);
  return Date.now();
}

// From navigation to the main screen, the bytes fetched by then, and (when `tapMakeup`) from
// the tap on the make-up, made as soon as the map shows, to the make-up running.
async function visit(browser, network, { tapMakeup = false } = {}) {
  const server = await serve(where.page, { gzip });
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  watchConsole(page);
  try {
    await emulateNetwork(context, page, network);
    const t0 = Date.now();
    await page.goto(server.url, { timeout: 300000 });
    await page.waitForFunction(() => window.Module && Module.velmoraReady === true, null, { timeout: 300000, polling: 50 });
    const mainAt = await untilScene(page, 'MainScreen', 300000);
    // The page's own downloads, each file once: the activities' packs start only now, and an
    // offline worker that a page registers at start (an older build's) copies files again.
    const seen = new Set();
    let before = 0;
    for (const [rel, bytes] of server.sent) {
      if (activityPack(rel) || seen.has(rel) || /^\/(sw\.js|manifest\.webmanifest|icons\/)/.test(rel)) continue;
      seen.add(rel);
      before += bytes;
    }
    const out = { main: (mainAt - t0) / 1000, before };
    if (tapMakeup) {
      await tap(page, 384, 154);
      await waitScene(page, 'LevelScreen', 30000);
      await page.waitForTimeout(300);   // the map's first frames
      const tapAt = Date.now();
      await tap(page, 186.5, 420);
      let shown = false;
      for (;;) {
        const scene = await sceneOf(page);
        if (scene === 'MakeUpView' || Date.now() - tapAt > 300000) break;
        if (!shown && page.velmoraLog.some((l) => /^map: Loading \d+%/.test(l))) {
          shown = true;
          if (shots) await page.screenshot({ path: path.join(shots, 'map-loading-phone.png') });
        }
        await page.waitForTimeout(100);
      }
      if ((await sceneOf(page)) !== 'MakeUpView') throw new Error('the make-up did not open within 300 s');
      out.makeup = (Date.now() - tapAt) / 1000;
      out.progress = shown ? 'shown' : page.velmoraLog.some((l) => /packs: MakeUpView asked for/.test(l))
        ? 'NOT shown' : 'not needed: its files were in';
      out.lines = page.velmoraLog.filter((l) => /^map: Loading/.test(l));
    }
    return out;
  } finally {
    await context.close();
    await server.close();
  }
}

// Every file a full visit can fetch, on disk and as the server sends it.
function wholeBuild() {
  const page = fs.readFileSync(path.join(where.page, 'index.html'), 'utf8');
  const names = new Set(['index.html', 'sw.js', 'manifest.webmanifest']);
  for (const m of page.matchAll(/src="(index\.[0-9a-f]+\.js)"/g)) names.add(m[1]);
  const id = (page.match(/name="velmora-build" content="([0-9a-f]+)"/) || [])[1];
  for (const ext of ['wasm', 'data']) if (id) names.add(`index.${id}.${ext}`);
  if (!id) for (const f of ['index.js', 'index.wasm', 'index.data']) names.add(f);
  for (const m of page.matchAll(/"file"\s*:\s*"(pack-[a-z]+\.[0-9a-f]+\.data)"/g)) names.add(m[1]);
  for (const f of fs.readdirSync(path.join(where.page, 'icons'))) names.add('icons/' + f);
  let disk = 0, served = 0;
  for (const n of names) {
    const file = path.join(where.page, n);
    if (!fs.existsSync(file)) continue;
    const size = fs.statSync(file).size;
    disk += size;
    served += gzip && /\.(html|js|wasm|json|webmanifest)$/.test(n) ? zlib.gzipSync(fs.readFileSync(file), { level: 6 }).length : size;
  }
  return { disk, served };
}

const browser = await launch();
try {
  const fast = await visit(browser, 'Fast 4G');
  const slow = await visit(browser, 'Slow 4G', { tapMakeup: true });
  const whole = wholeBuild();
  console.log(`network figures: 390 x 844 at pixel ratio 3, fresh context, ${gzip ? 'gzip for page, script and wasm' : 'no compression'}`);
  console.log(`bytes before main screen: ${MB(fast.before)} MB`);
  console.log(`main screen on Fast 4G: ${fast.main.toFixed(1)} s`);
  console.log(`main screen on Slow 4G: ${slow.main.toFixed(1)} s`);
  console.log(`make-up after a tap on Slow 4G, right after the main screen: ${slow.makeup.toFixed(1)} s ` +
    `(progress ${slow.progress}${slow.lines.length ? ': ' + slow.lines[0] + ' .. ' + slow.lines.at(-1) : ''})`);
  console.log(`whole build: ${MB(whole.disk)} MB (${MB(whole.served)} MB as served)`);
} finally {
  await browser.close();
}
