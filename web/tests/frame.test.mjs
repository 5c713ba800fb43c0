// The game's frame on pages of every shape, in Debian's headless Chromium: a phone's page
// shows the 3:4 frame whole, letterboxed in the band colour, with a drawing buffer of at most
// 1152 x 1536 at any pixel ratio; a resized page keeps the frame whole; a tap on the frame
// lands on the same design point; the save note leaves the controls free; the page has its
// icon.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  launch, paths, playInPage, readPng, serve, tap, tapUntilScene, waitReady, waitScene, watchConsole,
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

const BAND = 'rgb(90, 16, 48)';
const PLAY = [384, 154], STORY = [411, 174], MAKEUP = [186.5, 420], SETTINGS = [52, 966.931], SAVE = [518, 966.931];

async function open(viewport, deviceScaleFactor, query = '') {
  const context = await browser.newContext({ viewport, deviceScaleFactor, acceptDownloads: true });
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(server.url + query);
  await waitReady(page);
  return page;
}

async function canvasOf(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height, bufferWidth: c.width, bufferHeight: c.height,
      page: [innerWidth, innerHeight], band: getComputedStyle(document.body).backgroundColor };
  });
}

// The frame line the player prints for `dump frame`.
async function frameLine(page) {
  const before = page.velmoraLog.length;
  const { rc } = await playInPage(page, 'dump frame\n');
  assert.equal(rc, 0);
  return page.velmoraLog.slice(before).find((l) => l.startsWith('frame '));
}

function assertWholeFrame(box, what) {
  const [pw, ph] = box.page;
  assert.ok(Math.abs(box.width / box.height - 0.75) < 0.01, `${what}: a 3:4 frame, got ${box.width}x${box.height}`);
  assert.ok(box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= pw + 0.5 && box.y + box.height <= ph + 0.5,
    `${what}: the frame lies inside the page`);
  assert.ok(Math.abs(box.width - pw) < 1 || Math.abs(box.height - ph) < 1, `${what}: the largest frame that fits`);
  assert.ok(Math.abs(box.x * 2 + box.width - pw) < 1 && Math.abs(box.y * 2 + box.height - ph) < 1, `${what}: centred`);
  assert.ok(box.bufferWidth <= 1152 && box.bufferHeight <= 1536, `${what}: buffer ${box.bufferWidth}x${box.bufferHeight}`);
}

test('a 390 x 844 page at pixel ratio 3 shows the whole 3:4 frame letterboxed, its buffer within 1152 x 1536', async () => {
  const page = await open({ width: 390, height: 844 }, 3, '?scripted');
  const box = await canvasOf(page);
  assertWholeFrame(box, '390x844@3');
  assert.deepEqual([box.x, box.y, box.width, box.height], [0, 162, 390, 520]);
  assert.deepEqual([box.bufferWidth, box.bufferHeight], [1152, 1536], 'every device pixel would be 1170 x 1560');
  assert.equal(box.band, BAND, 'the bands are the game\'s rose, not black');
  assert.equal(await frameLine(page), 'frame 0 0 1152 1536 window 1152 1536');
  // The bands are the page's own, in the band colour: a screenshot (device pixels, three to a
  // page pixel) shows them above and below the frame, every pixel of them, and the frame
  // between them is the game's picture, not the band.
  const shot = readPng(await page.screenshot());
  assert.deepEqual([shot.width, shot.height], [1170, 2532]);
  const pixel = (x, y) => [...shot.rgba.subarray((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3)];
  let band = 0, banded = 0;
  for (const y of [0, 240, 483, 2049, 2300, 2531]) {
    for (let x = 0; x < shot.width; x += 5) {
      band++;
      const [r, g, b] = pixel(x, y);
      if (Math.abs(r - 90) <= 1 && Math.abs(g - 16) <= 1 && Math.abs(b - 48) <= 1) banded++;
    }
  }
  assert.equal(banded, band, `${band - banded} of ${band} pixels of the bands are not the band colour`);
  let inFrame = 0, notBand = 0;
  for (const y of [600, 1266, 1900]) {
    for (let x = 0; x < shot.width; x += 5) {
      inFrame++;
      const [r, g, b] = pixel(x, y);
      if (Math.abs(r - 90) > 8 || Math.abs(g - 16) > 8 || Math.abs(b - 48) > 8) notBand++;
    }
  }
  assert.ok(notBand > inFrame * 0.9, `only ${notBand} of ${inFrame} pixels in the frame show the game`);
  await page.context().close();
});

test('a resized page keeps the frame whole and centred, and a tap on it lands on the same design point', async () => {
  const page = await open({ width: 390, height: 844 }, 3);
  await waitScene(page, 'MainScreen', 60000);
  for (const viewport of [{ width: 900, height: 600 }, { width: 300, height: 700 }, { width: 768, height: 1024 }]) {
    await page.setViewportSize(viewport);
    await page.waitForTimeout(300);
    assertWholeFrame(await canvasOf(page), `${viewport.width}x${viewport.height}`);
  }
  await page.setViewportSize({ width: 900, height: 600 });
  await page.waitForTimeout(300);
  const box = await canvasOf(page);
  assert.deepEqual([box.x, box.y, box.width, box.height], [225, 0, 450, 600]);
  // A tap in the band beside the frame reaches nothing; one on play, in the frame, opens the map.
  await page.mouse.click(100, 500);
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => Module.ccall('velmora_scene', 'string', [], [])), 'MainScreen');
  await tapUntilScene(page, ...PLAY, 'LevelScreen');
  await page.context().close();
});

// A tap in the band that a mapping gone wrong would hand to a button: on a 900 x 600 page the
// frame is 450 x 600 at x 225, and the make-up's button on the map (design 186.5, 420) lies
// at page x 109 if the frame's offset were left out, or at the frame's left edge if the band
// were clamped onto it. Such a tap opens nothing; the same button tapped in the frame opens
// the make-up.
test('a tap in the band where a button would be without the letterbox reaches nothing', async () => {
  const page = await open({ width: 900, height: 600 }, 1);
  await waitScene(page, 'MainScreen', 60000);
  const box = await canvasOf(page);
  assert.deepEqual([box.x, box.y, box.width, box.height], [225, 0, 450, 600]);
  await tapUntilScene(page, ...PLAY, 'LevelScreen');
  const y = box.y + box.height * (1 - MAKEUP[1] / 1024);
  for (const x of [MAKEUP[0] / 768 * box.width, box.x - 3]) {
    await page.mouse.click(x, y);
    await page.waitForTimeout(2000);   // a hit would have left the map by now (1 s, then the fade)
    assert.equal(await page.evaluate(() => Module.ccall('velmora_scene', 'string', [], [])), 'LevelScreen', `a tap at ${x}`);
  }
  await tapUntilScene(page, ...MAKEUP, 'MakeUpView');
  await page.context().close();
});

test('the save note sits over the middle of the picture, clear of the controls, and lets taps through', async () => {
  const page = await open({ width: 390, height: 844 }, 3);
  await waitScene(page, 'MainScreen', 60000);
  await tapUntilScene(page, ...PLAY, 'LevelScreen');
  await tapUntilScene(page, ...STORY, 'StoryView');
  await page.waitForTimeout(2600);
  await tap(page, ...SETTINGS);
  await page.waitForTimeout(900);
  await tap(page, ...SAVE);
  await page.waitForFunction(() => !document.getElementById('note').hidden, null, { timeout: 30000 });
  const { note, canvas, events } = await page.evaluate(() => {
    const n = document.getElementById('note');
    const r = n.getBoundingClientRect(), c = document.getElementById('canvas').getBoundingClientRect();
    return { note: [r.left, r.top, r.width, r.height], canvas: [c.left, c.top, c.width, c.height],
      events: getComputedStyle(n).pointerEvents };
  });
  const [nx, ny, nw, nh] = note, [cx, cy, cw, ch] = canvas;
  // Every scene keeps its controls along the edges: the settings row at the top, tools and
  // arrows at the bottom and the sides. The note stays within the middle of the frame.
  assert.ok(ny >= cy + ch * 0.2 && ny + nh <= cy + ch * 0.8, `note ${note} within the frame's middle rows ${canvas}`);
  assert.ok(nx >= cx + cw * 0.15 && nx + nw <= cx + cw * 0.85, `note ${note} clear of the side columns ${canvas}`);
  assert.equal(events, 'none');
  await page.context().close();
});

test('the page has its icon', async () => {
  const page = await open({ width: 768, height: 1024 }, 1);
  const size = await page.evaluate(async () => {
    const link = document.querySelector('link[rel~="icon"]');
    if (!link) return null;
    const img = new Image();
    img.src = link.href;
    await img.decode();
    return [img.naturalWidth, img.naturalHeight];
  });
  assert.ok(size && size[0] > 0 && size[1] > 0, `an icon that decodes, got ${size}`);
  await page.context().close();
});
