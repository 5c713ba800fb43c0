// Browser figures, measured side by side in one run: the frame time of the map, the make-up
// (a step with its tools out) and the wedding day in headless Chromium (SwiftShader) and in the
// desktop player (llvmpipe), and the time from opening the page to the main screen with a cold
// and with a warm browser cache.
//   VELMORA_WEB_PAGE=build/web/web VELMORA_DESKTOP_PLAYER=build/release/host/velmora2 node web/tests/figures.mjs
// VELMORA_FIGURES_DPR=3 gives the page a phone's pixel ratio and shape (390 x 844 at ratio 3)
// instead of the design's 768 x 1024 at ratio 1; the desktop player keeps 768 x 1024, so its
// figure is the same yardstick at either ratio.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { DESIGN, launch, paths, playOnDesktop, serve, waitReady, waitScene, watchConsole } from './harness.mjs';

const where = paths();
const FRAMES = 600;   // 10 s of game time per measurement
const ROUNDS = 3;     // the median of three

const TO_MAP = `await scene MainScreen 120
wait 1
tap 384 154
await scene LevelScreen 10
wait 1
`;
const TO_WEDDING = `${TO_MAP}tap 656 890.5
await scene WeddingDay 10
wait 1.5
`;
// The make-up as a player meets it: a hair picked, then the eyebrows' step with its pencils.
const TO_MAKEUP = `${TO_MAP}tap 186.5 420
await scene MakeUpView 60
wait 1.5
tap 700.877 535.993
wait 1
tap 716.838 134.328
wait 1.1
`;
const SCENES = [['map', TO_MAP], ['makeup', TO_MAKEUP], ['wedding', TO_WEDDING]];

// The page's shape for each device pixel ratio measured.
const PAGES = {
  1: { viewport: DESIGN, deviceScaleFactor: 1 },
  3: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
};
const DPR = process.env.VELMORA_FIGURES_DPR || '1';
if (!PAGES[DPR]) {
  console.error(`figures: VELMORA_FIGURES_DPR must be one of ${Object.keys(PAGES).join(', ')}, not "${DPR}"`);
  process.exit(2);
}
const PAGE = PAGES[DPR];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The desktop player has no clock command: the frame time is the difference between a run
// that stays FRAMES more frames in the scene and one that does not.
function desktopFrameMs(prefix) {
  const run = (script) => {
    const r = playOnDesktop(where.player, script);
    if (r.rc !== 0) throw new Error('desktop player failed: ' + r.stderr);
    return r.seconds;
  };
  const times = [];
  for (let i = 0; i < ROUNDS; i++) {
    const base = run(prefix);
    const long = run(`${prefix}wait ${FRAMES / 60}\n`);
    times.push(((long - base) * 1000) / FRAMES);
  }
  return median(times);
}

// The median frame time, and the drawing buffer the page chose for its shape and ratio.
async function browserFrameMs(browser, server, prefix) {
  const times = [];
  let buffer = '';
  for (let i = 0; i < ROUNDS; i++) {
    const context = await browser.newContext({ ...PAGE, acceptDownloads: true });
    const page = await context.newPage();
    watchConsole(page);
    await page.goto(server.url + '?scripted&seed=5489');
    await waitReady(page);
    const ms = await page.evaluate(([script, frames]) => {
      if (Module.ccall('velmora_play', 'number', ['string'], [script]) !== 0) return -1;
      return Module.ccall('velmora_time_frames', 'number', ['number'], [frames]);
    }, [prefix, FRAMES]);
    if (ms < 0) throw new Error('the page could not play ' + prefix);
    times.push(ms);
    buffer = await page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
    await context.close();
  }
  return { ms: median(times), buffer };
}

// From navigation to the main screen running, in a fresh profile (cold) and then reloaded
// in the same profile (warm: the page, its wasm and its pack come from the browser's cache).
async function loadSeconds(server) {
  const cold = [], warm = [];
  for (let i = 0; i < ROUNDS; i++) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-profile-'));
    const context = await launch(profile);
    const page = context.pages()[0] || (await context.newPage());
    watchConsole(page);
    for (const into of [cold, warm]) {
      const start = Date.now();
      if (into === cold) await page.goto(server.url);
      else await page.reload();
      await waitReady(page);
      await waitScene(page, 'MainScreen', 60000);
      into.push((Date.now() - start) / 1000);
    }
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return { cold: median(cold), warm: median(warm) };
}

// What the page downloads besides its pack: the wasm and the script, as the build named them.
function sizeLine(dir) {
  const idFile = path.join(dir, 'build-id.txt');
  const id = fs.existsSync(idFile) ? fs.readFileSync(idFile, 'utf8').trim() : '';
  const named = (ext) => [id && `index.${id}.${ext}`, `index.${ext}`].find((f) => f && fs.existsSync(path.join(dir, f)));
  const mb = (f) => (f ? (fs.statSync(path.join(dir, f)).size / 1e6).toFixed(2) + ' MB' : 'missing');
  return `wasm: ${mb(named('wasm'))}, script: ${mb(named('js'))}`;
}

console.log(sizeLine(where.page));
const server = await serve(where.page);
const browser = await launch();
try {
  for (const [name, prefix] of SCENES) {
    const { ms: web, buffer } = await browserFrameMs(browser, server, prefix);
    const desktop = where.player ? desktopFrameMs(prefix) : NaN;
    console.log(`frame ${name} @${DPR}x (buffer ${buffer}): browser (Chromium, SwiftShader) ${web.toFixed(2)} ms, ` +
      `desktop (llvmpipe) ${desktop.toFixed(2)} ms, ratio browser/desktop ${(web / desktop).toFixed(2)}`);
  }
  const load = await loadSeconds(server);
  console.log(`load to main screen: cold ${load.cold.toFixed(2)} s, warm cache ${load.warm.toFixed(2)} s ` +
    '(the splash itself waits 1.5 s before it asks for the pack and 0.2 s after)');
} finally {
  await browser.close();
  await server.close();
}
