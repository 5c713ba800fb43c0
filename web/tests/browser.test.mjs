// The browser build end to end in Debian's headless Chromium: the page loads and the splash
// gives way to the main screen; real taps on the canvas reach the game (play, the map, the
// story book and back); each scene's frame matches the desktop player's frame of the same
// scripted moment; and a file the game wrote in its writable folder (the capture the
// settings menu's save makes) survives a reload of the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  compareFrames, frameBox, launch, newPage, paths, playInPage, playOnDesktop, readPng, serve, sceneOf, sha256, tapUntilScene,
  tap, waitReady, waitScene,
} from './harness.mjs';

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

// Points from the demo tour (design points, bottom-left origin).
const PLAY = [384, 154], STORY = [411, 174], SETTINGS = [52, 966.931], SAVE = [518, 966.931];
const BACK_TO_MAP = [52, 873.931], HOME = [55, 962], WEDDING = [656, 890.5];

// From the main screen, by taps, to the story book with its settings menu open.
async function toStorySettings(page) {
  await waitScene(page, 'MainScreen', 60000);
  await tapUntilScene(page, ...PLAY, 'LevelScreen');
  await tapUntilScene(page, ...STORY, 'StoryView');
  await page.waitForTimeout(2600);
  await tap(page, ...SETTINGS);
  await page.waitForTimeout(900);
}

test('the splash gives way to the main screen, and taps go play -> map -> story book -> map -> wedding day -> map -> home', async () => {
  const page = await newPage(browser);
  await page.goto(server.url);
  await waitReady(page);
  assert.equal(await sceneOf(page), 'testSplash');
  // The loading bar is gone once the game runs; the canvas fills the 3:4 page.
  assert.equal(await page.locator('#loading').isHidden(), true);
  const box = await page.locator('#canvas').boundingBox();
  assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, 768, 1024]);

  await toStorySettings(page);
  await tap(page, ...BACK_TO_MAP);
  await waitScene(page, 'LevelScreen');
  await tapUntilScene(page, ...WEDDING, 'WeddingDay');
  await page.waitForTimeout(1600);
  await tap(page, ...SETTINGS);
  await page.waitForTimeout(900);
  await tap(page, ...BACK_TO_MAP);
  await waitScene(page, 'LevelScreen');
  await tapUntilScene(page, ...HOME, 'MainScreen');
  const errors = page.velmoraLog.filter((l) => /pageerror|abort|exception/i.test(l));
  assert.deepEqual(errors, []);
  await page.context().close();
});

test('a desktop-sized page is letterboxed at 3:4, and so is a phone-sized one', async () => {
  const wide = await newPage(browser, { width: 1280, height: 720 });
  await wide.goto(server.url);
  await waitReady(wide);
  const w = await frameBox(wide);
  assert.ok(Math.abs(w.height - 720) < 1 && Math.abs(w.width - 540) < 1, JSON.stringify(w));
  assert.ok(Math.abs(w.x - (1280 - 540) / 2) < 1, 'centred');
  await wide.context().close();

  const phone = await newPage(browser, { width: 390, height: 844 });
  await phone.goto(server.url);
  await waitReady(phone);
  const p = await frameBox(phone);
  // The layout holds only at 3:4 (README, "The frame"): bands above and below, the canvas
  // (covering the page) drawing the scene's backdrop into them.
  assert.deepEqual([p.x, p.y, p.width, p.height], [0, 162, 390, 520]);
  await phone.context().close();
});

// The demo tour (host/demo/tour.vscript), with a shot of each scene. The page runs no clock of its own (?scripted) and draws
// from the same seed, so it makes exactly the frames the desktop player makes.
// Its first part, splash to the story book and back to the map: the whole tour under the
// sanitizers takes longer than a test may.
const FULL_TOUR = fs.readFileSync(new URL('../../host/demo/tour.vscript', import.meta.url), 'utf8');
const END = 'shot out/demo/09-activity-map-again.png\n';
const TOUR = FULL_TOUR.slice(0, FULL_TOUR.indexOf(END) + END.length);

// Never skipped: without a desktop player there is nothing to hold the browser's frames
// against, and that is a failure to say, not a pass.
test('every scene of the demo tour looks as the desktop build draws it at the same moment', async () => {
  assert.ok(fs.existsSync(where.player), `no desktop player at ${where.player}: build it (scripts/web.sh --test does) ` +
    'or name it in VELMORA_DESKTOP_PLAYER');
  const desktop = playOnDesktop(where.player, TOUR);
  assert.equal(desktop.rc, 0, desktop.stderr);

  const page = await newPage(browser);
  await page.goto(server.url + '?scripted&seed=5489');   // the seed playOnDesktop gives the player
  await waitReady(page);
  const web = await playInPage(page, TOUR);
  assert.equal(web.rc, 0, page.velmoraLog.slice(-20).join('\n'));
  await page.context().close();

  const names = Object.keys(desktop.shots);
  assert.ok(names.length >= 9, `the tour took ${names.length} shots`);
  const keep = process.env.VELMORA_WEB_SHOTS;   // a folder to keep both builds' frames in
  if (keep) {
    fs.mkdirSync(keep, { recursive: true });
    for (const name of names) {
      fs.writeFileSync(path.join(keep, 'desktop-' + path.basename(name)), desktop.shots[name]);
      if (web.shots[name]) fs.writeFileSync(path.join(keep, 'browser-' + path.basename(name)), web.shots[name]);
    }
  }
  for (const name of names) {
    assert.ok(web.shots[name], `the page took ${name}`);
    const a = readPng(desktop.shots[name]), b = readPng(web.shots[name]);
    const d = compareFrames(a, b);
    console.log(`frame ${name}: mean channel difference ${d.mean.toFixed(3)}, pixels off by more than 48: ${(100 * d.loudShare).toFixed(3)}%`);
    assert.ok(d.sameSize, `${name}: ${a.width}x${a.height} on the desktop, ${b.width}x${b.height} in the browser`);
    // SwiftShader and llvmpipe round differently at the edges of scaled pictures; anything a
    // player would see (a missing or misplaced node, wrong colours) is far outside this.
    assert.ok(d.mean < 0.5, `${name}: mean difference ${d.mean}`);
    assert.ok(d.loudShare < 0.001, `${name}: ${d.loudShare} of the pixels differ a lot`);
  }
});

test('the capture saved from the story book is offered as a download and survives a reload', async () => {
  const page = await newPage(browser);
  await page.goto(server.url);
  await waitReady(page);
  await toStorySettings(page);
  const download = page.waitForEvent('download', { timeout: 20000 });
  await tap(page, ...SAVE);
  const offered = await download;
  assert.match(offered.suggestedFilename(), /^velmora2-\d{8}-\d{6}-\d+\.jpg$/);
  const saved = await page.evaluate(async () => {
    await Module.velmoraSyncData();
    return Array.from(FS.readFile('/data/my_image.jpg'));
  });
  assert.ok(saved.length > 1000 && saved[0] === 0xff && saved[1] === 0xd8, 'a JPEG in the writable folder');

  await page.reload();
  await waitReady(page);
  const restored = await page.evaluate(() => ({
    list: Module.velmoraRestored,
    bytes: Array.from(FS.readFile('/data/my_image.jpg')),
  }));
  assert.ok(restored.list.some((f) => f.path === '/data/my_image.jpg' && f.size === saved.length),
    JSON.stringify(restored.list));
  assert.equal(sha256(Buffer.from(restored.bytes)), sha256(Buffer.from(saved)));
  await page.context().close();
});
