// The game's frame on pages of every shape, in Debian's headless Chromium: a phone's page
// shows the 3:4 frame whole, letterboxed, the scene's backdrop carried on into the bands, with
// the frame's part of the drawing buffer at most 1152 x 1536 at any pixel ratio; a resized
// page keeps the frame whole; a tap on the frame lands on the same design point and one on a
// band reaches nothing; the save note leaves the controls free; the page has its icon.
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

// The frame's box on the page (CSS pixels), the canvas's, and the canvas's drawing buffer.
async function canvasOf(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    const [x, y, width, height] = Module.velmoraFrame;
    return { x, y, width, height, canvas: [r.left, r.top, r.width, r.height], bufferWidth: c.width,
      bufferHeight: c.height, page: [innerWidth, innerHeight], band: getComputedStyle(document.body).backgroundColor };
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
  assert.deepEqual(box.canvas, [0, 0, pw, ph], `${what}: the canvas covers the page`);
  const density = box.bufferWidth / pw;
  assert.ok(Math.abs(box.bufferHeight / ph - density) < 0.01, `${what}: the buffer has the page's shape`);
  assert.ok(box.width * density <= 1152.5 && box.height * density <= 1536.5,
    `${what}: the frame's part of the buffer ${box.width * density}x${box.height * density}`);
}

// The share of a band's pixels (rows [from, to) of an RGBA shot, top row first) that show the
// frame's rows mirrored about the frame's edge at row `edge`, shaded as the renderer shades a
// band (0.78 at the edge, evenly darker to 0.42 at `depth` from it), and how many are the flat
// band colour. What the scene draws over its backdrop near the edge lowers the share.
function checkBand(shot, from, to, edge, depth) {
  let sampled = 0, matching = 0, flat = 0;
  const at = (x, y) => shot.rgba.subarray((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3);
  for (let y = from; y < to; y += 5) {
    const mirror = 2 * edge - y - 1;
    const shade = 0.78 + (0.42 - 0.78) * Math.min(1, Math.abs(y + 0.5 - edge) / depth);
    for (let x = 0; x < shot.width; x += 5) {
      const band = at(x, y), frame = at(x, mirror);
      sampled++;
      if (band[0] === 90 && band[1] === 16 && band[2] === 48) flat++;
      if ([0, 1, 2].every((k) => Math.abs(band[k] - frame[k] * shade) <= 8)) matching++;
    }
  }
  return { mirrored: matching / sampled, flat };
}

test('a 390 x 844 page at pixel ratio 3 shows the whole 3:4 frame letterboxed, the map carried into the bands', async () => {
  const page = await open({ width: 390, height: 844 }, 3, '?scripted');
  const box = await canvasOf(page);
  assertWholeFrame(box, '390x844@3');
  for (const [got, want] of [[box.x, 0], [box.y, 162], [box.width, 390], [box.height, 520]])
    assert.ok(Math.abs(got - want) < 0.5, `frame ${[box.x, box.y, box.width, box.height]}, want 0,162,390,520`);
  // Every device pixel would give the frame 1170 x 1560: the whole buffer is scaled to 1152 / 1170.
  assert.deepEqual([box.bufferWidth, box.bufferHeight], [1152, 2493]);
  assert.equal(box.band, BAND, 'the page around the canvas is the game\'s rose, not black');
  assert.equal(await frameLine(page), 'frame 0 478 1152 1536 window 1152 2493');
  const { rc, shots } = await playInPage(page, 'await scene MainScreen 120\nwait 1\ntap 384 154\n' +
    'await scene LevelScreen 20\nwait 1\nshot /tmp/phone-map.png\n');
  assert.equal(rc, 0);
  const shot = readPng(shots['/tmp/phone-map.png']);
  assert.deepEqual([shot.width, shot.height], [1152, 2493]);
  // Rows from the top: the frame spans 479 to 2014, the bands 479 above and below.
  for (const [name, band] of [['above', checkBand(shot, 0, 479, 479, 479)], ['below', checkBand(shot, 2015, 2493, 2015, 478)]]) {
    assert.ok(band.mirrored >= 0.6, `${name} the frame: ${band.mirrored} of the band mirrors the map`);
    assert.equal(band.flat, 0, `${name} the frame: no flat band colour`);
  }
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
  // A tap in the band beside the frame (where the main screen's backdrop shows) reaches
  // nothing; one on play, in the frame, opens the map.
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
