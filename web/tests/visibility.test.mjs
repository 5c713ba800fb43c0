// A hidden page rests, in Debian's headless Chromium: while the page is hidden the game's
// clock stands still and its audio context is suspended; shown again, the same scene goes on
// with the clock where it stopped, never a burst of steps for the time it was away.
//
// Headless Chromium never hides a page of its own, so the page is told it is hidden the way a
// browser tells it: document.hidden and visibilityState report "hidden" and a visibilitychange
// event is dispatched (the game's own handlers read both). A real browser also stops painting
// a hidden page; the test does that too, holding back every animation-frame callback for part
// of the hidden time and giving them back when the page shows.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch, newPage, paths, serve, waitReady, waitScene } from './harness.mjs';

const where = paths();
let server, browser;

before(async () => {
  server = await serve(where.page);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// The page's visibility and painting under the test's hand.
function installVisibility() {
  const realRaf = window.requestAnimationFrame.bind(window);
  const held = [];
  let hidden = false;
  window.velmoraTest = { holdFrames: false };
  window.requestAnimationFrame = (cb) => {
    if (window.velmoraTest.holdFrames) {
      held.push(cb);
      return 0;
    }
    return realRaf(cb);
  };
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  window.velmoraTest.setHidden = (h) => {
    hidden = h;
    if (!h) window.velmoraTest.holdFrames = false;
    document.dispatchEvent(new Event('visibilitychange'));
    if (!h) held.splice(0).forEach((cb) => realRaf(cb));
  };
  window.velmoraTest.clock = () => ({
    frames: Module.ccall('velmora_game_frames', 'number', [], []),
    time: Module.ccall('velmora_game_time', 'number', [], []),
    audio: Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none',
    scene: Module.ccall('velmora_scene', 'string', [], []),
  });
}

const clock = (page) => page.evaluate(() => window.velmoraTest.clock());

test('a hidden page stops its clock and its sound, and goes on without a jump when shown', async () => {
  const page = await newPage(browser);
  await page.goto(server.url);
  await waitReady(page);
  await waitScene(page, 'MainScreen', 60000);
  await page.evaluate(installVisibility);
  await page.waitForFunction(() => window.velmoraTest.clock().audio === 'running', null, { timeout: 10000 });
  const running = await clock(page);
  await page.waitForTimeout(300);
  assert.ok((await clock(page)).frames > running.frames, 'the clock runs while the page shows');

  await page.evaluate(() => window.velmoraTest.setHidden(true));
  const hidden = await clock(page);
  // First the event alone, with the page still painting: the game must stop on it.
  await page.waitForTimeout(1000);
  // Then as a browser has it: no painting either.
  await page.evaluate(() => { window.velmoraTest.holdFrames = true; });
  await page.waitForTimeout(1000);
  const still = await clock(page);
  assert.equal(still.frames, hidden.frames, 'no step while hidden');
  assert.equal(still.time, hidden.time, 'no game time while hidden');
  assert.equal(still.audio, 'suspended', 'the audio context rests while hidden');

  // Shown again: from that moment the clock may pay for the time since, and no more.
  const samples = await page.evaluate(() => new Promise((resolve) => {
    const t0 = performance.now();
    const f0 = window.velmoraTest.clock().frames;
    window.velmoraTest.setHidden(false);
    const out = [];
    const sample = () => {
      out.push({ ms: performance.now() - t0, steps: window.velmoraTest.clock().frames - f0 });
      if (out.length < 45) requestAnimationFrame(sample);
      else resolve(out);
    };
    requestAnimationFrame(sample);
  }));
  for (const s of samples) {
    assert.ok(s.steps <= Math.floor((s.ms / 1000) * 60) + 1,
      `${s.steps} steps ${s.ms.toFixed(1)} ms after showing: the hidden time was counted`);
  }
  const shown = await clock(page);
  assert.ok(shown.frames > still.frames, 'the clock goes on once shown');
  assert.equal(shown.scene, hidden.scene, 'the same scene goes on');
  await page.waitForFunction(() => window.velmoraTest.clock().audio === 'running', null, { timeout: 10000 });
  await page.context().close();
});
