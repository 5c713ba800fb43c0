// The packs streamed by scene: under DevTools' "Slow 4G" the main screen comes with the start
// pack alone, and a tap on the make-up before its pack is in shows the progress on the map and
// then opens the make-up; a pack the server fails to send says so in one line, the map stays
// usable, and a later tap fetches it again. VELMORA_TEST_SHOTS=DIR keeps screenshots of the
// map with the progress and with the failure line.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import { emulateNetwork, launch, paths, sceneOf, serve, tap, waitReady, waitScene, watchConsole } from './harness.mjs';

const where = paths();
const PLAY = [384, 154], MAKEUP = [186.5, 420], STORY = [411, 174];
const shots = process.env.VELMORA_TEST_SHOTS;
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 };

async function shot(page, name) {
  if (shots) await page.screenshot({ path: path.join(shots, name) });
}

async function untilLog(page, pattern, timeout, what, from = 0) {
  const end = Date.now() + timeout;
  while (!page.velmoraLog.slice(from).some((l) => pattern.test(l))) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; the page said:\n${page.velmoraLog.slice(-15).join('\n')}`);
    await page.waitForTimeout(100);
  }
  return page.velmoraLog.slice(from).filter((l) => pattern.test(l));
}

async function toMap(page) {
  await waitScene(page, 'MainScreen', 300000);
  await tap(page, ...PLAY);
  await waitScene(page, 'LevelScreen', 30000);
  await page.waitForTimeout(300);
}

const progress = (page, scene) => page.evaluate((s) => Module.velmoraPacks.progress(s), scene);

test('on Slow 4G the main screen needs the start pack only, and a tap on the make-up shows its progress, then opens it', async (t) => {
  const server = await serve(where.page, { gzip: true });
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  watchConsole(page);
  await emulateNetwork(context, page, 'Slow 4G');
  await page.goto(server.url);
  await waitReady(page, 300000);
  await toMap(page);
  const fetched = server.sent.map(([rel]) => rel);
  assert.ok(fetched.some((r) => /^\/pack-start\./.test(r)), fetched.join(' '));
  assert.ok(fetched.some((r) => /^\/pack-boot\./.test(r)), fetched.join(' '));

  assert.ok((await progress(page, 'MakeUpView')) < 1, 'the make-up\'s pack is not in yet');
  await tap(page, ...MAKEUP);
  const lines = await untilLog(page, /^map: Loading \d+%$/, 30000, 'the progress on the map');
  assert.equal(await sceneOf(page), 'LevelScreen', 'the map waits, usable');
  await shot(page, 'map-loading-390x844.png');
  await waitScene(page, 'MakeUpView', 180000);
  assert.equal(await progress(page, 'MakeUpView'), 1);
  const shown = page.velmoraLog.filter((l) => /^map: Loading \d+%$/.test(l)).map((l) => Number(/(\d+)%/.exec(l)[1]));
  assert.ok(shown.length >= 2 && shown.at(-1) > shown[0], `the count went up: ${shown.join(' ')}`);
  assert.ok(shown.every((n, i) => i === 0 || n >= shown[i - 1]), `never down: ${shown.join(' ')}`);
  assert.ok(lines.length >= 1);
  // The make-up's pack was asked for ahead of the rest: the story's, on its way when the tap
  // came, was set aside.
  const order = server.sent.map(([rel]) => rel).filter((r) => /^\/pack-/.test(r));
  assert.ok(order.findIndex((r) => r.startsWith('/pack-makeup.')) < order.lastIndexOf(order.find((r) => r.startsWith('/pack-story.'))),
    order.join(' '));
  const errors = page.velmoraLog.filter((l) => /pageerror|abort\(|exception|packs: cannot/i.test(l));
  assert.deepEqual(errors, []);
});

test('a pack the server fails to send says so on the map in one line, and the next tap fetches it again', async (t) => {
  let failing = true;
  const server = await serve(where.page, { fail: (rel) => (failing && /^\/pack-makeup\./.test(rel) ? 503 : 0) });
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const context = await browser.newContext({ viewport: { width: 768, height: 1024 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(server.url);
  await waitReady(page);
  await toMap(page);
  await untilLog(page, /^packs: cannot fetch makeup .*HTTP 503/, 30000, 'the background fetch to fail');
  assert.equal(await progress(page, 'MakeUpView'), -1);

  const tapped = page.velmoraLog.length;
  await tap(page, ...MAKEUP);
  await untilLog(page, /^map: Cannot load the make-up\. Tap to try again\.$/, 30000, 'the failure line', tapped);
  assert.equal(await sceneOf(page), 'LevelScreen');
  await page.waitForTimeout(700);   // the press animation settles
  await shot(page, 'map-failed-768x1024.png');
  await page.setViewportSize(PHONE.viewport);
  await page.waitForTimeout(500);
  await shot(page, 'map-failed-390x844.png');
  await page.setViewportSize({ width: 768, height: 1024 });
  await page.waitForTimeout(500);
  const asked = server.sent.filter(([rel]) => /^\/pack-makeup\./.test(rel)).length;

  // The map is still usable, and the server mends: the next tap fetches the pack again, slowly
  // enough to see the count.
  failing = false;
  await emulateNetwork(context, page, 'Slow 4G');
  const before = page.velmoraLog.length;
  await tap(page, ...MAKEUP);
  await untilLog(page, /^map: Loading \d+%$/, 30000, 'the progress after the retry', before);
  await page.waitForTimeout(1500);
  await shot(page, 'map-loading-768x1024.png');
  await waitScene(page, 'MakeUpView', 180000);
  const requests = server.sent.filter(([rel]) => /^\/pack-makeup\./.test(rel)).length;
  assert.equal(requests, asked + 1, 'one more request for the pack: the retry');
  assert.deepEqual(page.velmoraLog.filter((l) => /pageerror|abort\(|exception/i.test(l)), []);
});

test('a tap on a pack that is in opens at once, as on the desktop', async (t) => {
  const server = await serve(where.page);
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const context = await browser.newContext({ viewport: { width: 768, height: 1024 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(server.url);
  await waitReady(page);
  await toMap(page);
  await page.waitForFunction(() => Module.velmoraPacks.progress('StoryView') === 1, null, { timeout: 60000 });
  await tap(page, ...STORY);
  await waitScene(page, 'StoryView', 5000);
  assert.deepEqual(page.velmoraLog.filter((l) => /^map: /.test(l)), [], 'no line for a pack that was in');
});

test('a start pack that cannot be fetched says so over the splash, and a tap tries again', async (t) => {
  let failing = true;
  const server = await serve(where.page, { fail: (rel) => (failing && /^\/pack-start\./.test(rel) ? 500 : 0) });
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const context = await browser.newContext({ viewport: { width: 768, height: 1024 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(server.url);
  await waitReady(page);   // the boot pack is enough for the splash
  const line = page.locator('#failed');
  await line.waitFor({ state: 'visible', timeout: 60000 });
  assert.match(await line.textContent(), /could not be loaded.*tap to try again/i);
  await page.waitForTimeout(2500);   // past the splash's own 1.7 s
  assert.equal(await sceneOf(page), 'testSplash', 'the splash waits, as for an unpack');
  await shot(page, 'splash-failed-768x1024.png');

  failing = false;
  await page.mouse.click(384, 512);
  await waitScene(page, 'MainScreen', 60000);
  assert.equal(await line.isHidden(), true);
  assert.equal(server.sent.filter(([rel]) => /^\/pack-start\./.test(rel)).length, 1, 'fetched once it could be');
});
