// tools/assetgen/skeletons.cpp — the two johar skeletons: "johar_back" (the wedding mandap
// behind the bride: its arch and pillars, a row of lamps, and the small sacred fire in its
// decorated kund at her feet) and "johar_front" (marigold garlands framing the picture and
// two brass lamp stands at the sides, drawn in front of her). The fire stays low and small,
// below where the bride stands, so that once she has faded nothing large burns in her place.
// Each is a JSON skeleton, a text atlas and one atlas page. The skeleton's origin is the
// anchor 260 points below the bottom edge at the centre of a 768 x 1024 frame, so the picture
// spans y = 260 (bottom edge) to 1284 (top edge) and x = -384..384 in skeleton space.
// Both hold "animation1" (a 2 s opening) and "animation2" (a 3 s loop that starts and ends
// in the same pose, so it repeats without a jump).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;
constexpr double kIntro = 2.0;
constexpr double kLoop = 3.0;

struct Region {
  std::string name;
  int w, h;
  std::function<void(cairo_t*, int, int)> draw;
  int x = 0, y = 0;  // place on the page
};

// Shelf packing, tallest first; regions keep a 2 px gap so filtering does not bleed.
int packRegions(std::vector<Region>& regions, int pageWidth) {
  std::vector<Region*> order;
  for (auto& r : regions) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(), [](const Region* a, const Region* b) { return a->h > b->h; });
  int x = 2, y = 2, shelf = 0;
  for (Region* r : order) {
    if (x + r->w + 2 > pageWidth) {
      x = 2;
      y += shelf + 2;
      shelf = 0;
    }
    r->x = x;
    r->y = y;
    x += r->w + 2;
    shelf = std::max(shelf, r->h);
  }
  int height = y + shelf + 2;
  int pow2 = 64;
  while (pow2 < height) pow2 *= 2;
  return pow2;
}

void writeAtlas(Pack& pack, const std::string& base, std::vector<Region>& regions) {
  constexpr int kPageWidth = 1024;
  const int pageHeight = packRegions(regions, kPageWidth);
  Canvas page(kPageWidth, pageHeight);
  std::string atlas = "\n" + base + ".png\nsize: " + std::to_string(kPageWidth) + "," + std::to_string(pageHeight) +
                      "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
  for (const Region& r : regions) {
    cairo_save(page.cr());
    cairo_rectangle(page.cr(), r.x, r.y, r.w, r.h);
    cairo_clip(page.cr());
    cairo_translate(page.cr(), r.x, r.y);
    r.draw(page.cr(), r.w, r.h);
    cairo_restore(page.cr());
    atlas += r.name + "\n  rotate: false\n  xy: " + std::to_string(r.x) + ", " + std::to_string(r.y) +
             "\n  size: " + std::to_string(r.w) + ", " + std::to_string(r.h) + "\n  orig: " + std::to_string(r.w) +
             ", " + std::to_string(r.h) + "\n  offset: 0, 0\n  index: -1\n";
  }
  pack.addImage(base + ".png", page.surface());
  pack.addText(base + ".atlas", atlas);
}

// ---- region pictures -------------------------------------------------------------------

// A flame: a teardrop with a white-yellow core, orange body and red rim, base at the bottom.
void drawFlame(cairo_t* cr, int w, int h) {
  auto tear = [&](double sx, double sy) {
    const double cx = w / 2.0, base = h * 0.97, r = w * 0.42 * sx, top = h * (1 - 0.97 * sy);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, top);
    cairo_curve_to(cr, cx + r * 0.3, base - (base - top) * 0.55, cx + r * 1.1, base - r * 1.2, cx + r, base - r * 0.6);
    cairo_curve_to(cr, cx + r * 0.9, base, cx - r * 0.9, base, cx - r, base - r * 0.6);
    cairo_curve_to(cr, cx - r * 1.1, base - r * 1.2, cx - r * 0.3, base - (base - top) * 0.55, cx, top);
    cairo_close_path(cr);
  };
  tear(1.0, 1.0);
  linearFill(cr, 0, 0, 0, h, hex(0xd8260c, 0.0), hex(0xe8420e, 0.95));
  tear(0.8, 0.85);
  linearFill(cr, 0, h * 0.1, 0, h, hex(0xff7a1a, 0.2), hex(0xff8c1a, 1));
  tear(0.5, 0.55);
  linearFill(cr, 0, h * 0.4, 0, h, hex(0xffd23a, 0.3), hex(0xfff2a0, 1));
  tear(0.25, 0.3);
  linearFill(cr, 0, h * 0.6, 0, h, hex(0xffffff, 0.2), hex(0xffffff, 0.9));
}

// A spark of the sacred fire: a small golden twinkle with a warm halo.
void drawEmber(cairo_t* cr, int w, int h) {
  softGlow(cr, w / 2.0, h / 2.0, w / 2.0, hex(0xffd060, 0.8));
  drawSparkle(cr, w / 2.0, h / 2.0, w * 0.4, hex(0xfff6c8));
}

// The warm light the fire casts on the floor and the kund: a wide, soft, low glow.
void drawGlow(cairo_t* cr, int w, int h) {
  cairo_save(cr);
  cairo_translate(cr, w / 2.0, h / 2.0);
  cairo_scale(cr, 1.0, static_cast<double>(h) / w);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, w / 2.0);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.85, 0.45, 0.55);
  cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.7, 0.3, 0.22);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.6, 0.2, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// The havan kund: a low square altar of painted brick with a brass rim, marigolds along
// its front and a flower at each corner.
void drawAltar(cairo_t* cr, int w, int h) {
  const double steps[][3] = {{0.0, 0.5, 0.5}, {0.1, 0.12, 0.4}};
  for (const auto& s : steps) {
    const double x = w * s[0], y = h * s[1], ww = w * (1 - 2 * s[0]), hh = h * s[2];
    cairo_rectangle(cr, x, y, ww, hh);
    linearFill(cr, x, y, x, y + hh, hex(0xe0603a), hex(0x9a2e1e));
    // Painted chevrons instead of bare brick: white and yellow, as on a wedding kund.
    for (double bx = x + 8; bx < x + ww - 8; bx += 18) {
      cairo_move_to(cr, bx, y + hh * 0.7);
      cairo_line_to(cr, bx + 9, y + hh * 0.3);
      cairo_line_to(cr, bx + 18, y + hh * 0.7);
    }
    setColor(cr, hex(0xfff4d0, 0.85));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    cairo_rectangle(cr, x - 2, y - 4, ww + 4, 7);
    linearFill(cr, 0, y - 4, 0, y + 3, hex(0xffe08a), hex(0xb8862a));
  }
  drawGarland(cr, w * 0.04, h * 0.56, w * 0.96, h * 0.56, h * 0.22, 5, hex(0xff9f1a), hex(0xffd21f));
  for (double fx : {w * 0.06, w * 0.94}) drawFlower(cr, fx, h * 0.5, 9, 8, hex(0xff7f11), hex(0xffd21f));
  for (double fx : {w * 0.16, w * 0.84}) drawFlower(cr, fx, h * 0.12, 7, 8, hex(0xffb21f), hex(0xd6204a));
}

// Sticks of wood laid in the kund, their ends glowing.
void drawLogs(cairo_t* cr, int w, int h) {
  for (int i = 0; i < 3; ++i) {
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, (i - 1) * 0.3);
    roundedRect(cr, -w * 0.4, -h * 0.14, w * 0.8, h * 0.28, h * 0.14);
    linearFill(cr, 0, -h * 0.14, 0, h * 0.14, hex(0x9a6a3a), hex(0x4f2e18));
    cairo_arc(cr, w * 0.38, 0, h * 0.1, 0, 2 * kPi);
    setColor(cr, hex(0xffa040));
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

// A clay diya with its small flame and halo, standing on (cx, base).
void diya(cairo_t* cr, double cx, double base, double s) {
  softGlow(cr, cx, base - s * 1.1, s * 1.6, hex(0xffc860, 0.55));
  cairo_move_to(cr, cx - s, base - s * 0.45);
  cairo_curve_to(cr, cx - s * 0.8, base + s * 0.05, cx + s * 0.8, base + s * 0.05, cx + s, base - s * 0.45);
  cairo_close_path(cr);
  linearFill(cr, 0, base - s * 0.45, 0, base, hex(0xd8783a), hex(0x8a3a1a));
  cairo_rectangle(cr, cx - s, base - s * 0.5, s * 2, s * 0.1);
  fill(cr, hex(0xffd86a));
  cairo_move_to(cr, cx, base - s * 1.5);
  cairo_curve_to(cr, cx + s * 0.3, base - s * 1.0, cx + s * 0.25, base - s * 0.55, cx, base - s * 0.5);
  cairo_curve_to(cr, cx - s * 0.25, base - s * 0.55, cx - s * 0.3, base - s * 1.0, cx, base - s * 1.5);
  linearFill(cr, 0, base - s * 1.5, 0, base - s * 0.5, hex(0xff7a1a), hex(0xfff2a0));
}

// A pillar of the mandap wrapped in a marigold spiral, with a capital and a base.
void mandapPillar(cairo_t* cr, double cx, double top, double bottom, double w) {
  cairo_rectangle(cr, cx - w / 2, top, w, bottom - top);
  linearFill(cr, cx - w / 2, 0, cx + w / 2, 0, hex(0xf6e0b0), hex(0xc89a50));
  for (double y = top + 20; y < bottom - 40; y += 46) {
    drawGarland(cr, cx - w / 2, y, cx + w / 2, y + 30, 6, 5.5, hex(0xff8a12), hex(0xffc21f));
  }
  for (double y : {top, bottom - 18}) {
    roundedRect(cr, cx - w / 2 - 10, y - 4, w + 20, 22, 6);
    linearFill(cr, 0, y - 4, 0, y + 18, hex(0xffe08a), hex(0xa8741a));
  }
}

// The mandap behind the bride: a silk-lit cusped arch between two garlanded pillars, a
// toran of mango leaves along the top, a rangoli on the floor and lamps along its edge.
void drawMandap(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, 0, 0, w, h);
  linearFill(cr, 0, 0, 0, h, hex(0x5a0a24), hex(0xa8283a));
  // The arch, lit from within.
  auto arch = [&](double inset) {
    const double l = 150 + inset, r = w - 150 - inset, spring = 430, crown = 120 + inset, cx = w / 2.0;
    cairo_new_path(cr);
    cairo_move_to(cr, l, h - 180);
    cairo_line_to(cr, l, spring);
    cairo_curve_to(cr, l, spring - 150, cx - 90, crown + 60, cx, crown);
    cairo_curve_to(cr, cx + 90, crown + 60, r, spring - 150, r, spring);
    cairo_line_to(cr, r, h - 180);
    cairo_close_path(cr);
  };
  arch(-12);
  linearFill(cr, 0, 100, 0, h - 180, hex(0xf2c24a), hex(0xb07a1a));
  arch(0);
  linearFill(cr, 0, 120, 0, h - 180, hex(0xfbe2b0), hex(0xf09a5a));
  softGlow(cr, w / 2.0, h - 300, 260, hex(0xfff0c0, 0.6));
  // Scallops of gold along the arch's inner edge and marigold swags across it.
  for (int i = 0; i < 5; ++i) {
    const double x0 = 170 + i * 85.6, x1 = x0 + 85.6;
    drawGarland(cr, x0, 250, x1, 250, 36, 6, hex(0xff8a12), hex(0xffc21f));
  }
  // Pillars.
  mandapPillar(cr, 95, 170, h - 170, 64);
  mandapPillar(cr, w - 95, 170, h - 170, 64);
  // Toran: a gold band with mango leaves and bells.
  cairo_rectangle(cr, 0, 0, w, 54);
  linearFill(cr, 0, 0, 0, 54, hex(0xb01840), hex(0x7a0f2c));
  cairo_rectangle(cr, 0, 50, w, 8);
  fill(cr, hex(0xf2c24a));
  for (int i = 0; i < 24; ++i) drawLeaf(cr, 16 + i * 32, 62, 34, kPi / 2 + (i % 2 ? 0.15 : -0.15), hex(0x3f8f2e));
  // The floor, a rangoli in its middle, lamps along its edge.
  cairo_rectangle(cr, 0, h - 180, w, 180);
  linearFill(cr, 0, h - 180, 0, h, hex(0xe8b070), hex(0xb0703a));
  cairo_rectangle(cr, 0, h - 184, w, 6);
  fill(cr, hex(0xf2c24a));
  cairo_save(cr);
  cairo_translate(cr, w / 2.0, h - 80);
  cairo_scale(cr, 1.0, 0.34);
  const Rgba ring[] = {hex(0xd6204a), hex(0xff9f1a), hex(0xffffff), hex(0x2a9a5a)};
  for (int k = 3; k >= 0; --k) {
    cairo_arc(cr, 0, 0, 60 + k * 42, 0, 2 * kPi);
    fill(cr, Rgba{ring[k].r, ring[k].g, ring[k].b, 0.9});
  }
  for (int i = 0; i < 16; ++i) {
    const double a = i * kPi / 8;
    drawFlower(cr, 200 * std::cos(a), 200 * std::sin(a), 16, 6, hex(0xffd21f), hex(0xd6204a), a);
  }
  drawFlower(cr, 0, 0, 50, 8, hex(0xff7f11), hex(0xffe08a));
  cairo_restore(cr);
  for (int i = 0; i < 5; ++i) {
    diya(cr, 40 + i * 44, h - 150 + (i % 2) * 8, 14);
    diya(cr, w - 40 - i * 44, h - 150 + (i % 2) * 8, 14);
  }
}

// A vertical string of marigolds with a tassel, hanging from the top.
void drawGarlandString(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0;
  setColor(cr, hex(0x3b7a2a));
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, cx, 0);
  cairo_line_to(cr, cx, h - 40);
  cairo_stroke(cr);
  int i = 0;
  for (double y = 14; y < h - 60; y += 22, ++i) {
    const Rgba c = (i % 3 == 2) ? hex(0xd6204a) : (i % 2 ? hex(0xffb21f) : hex(0xff7f11));
    drawGarland(cr, cx, y, cx, y, 0, w * 0.28, c, c);
    if (i % 4 == 3) {
      drawLeaf(cr, cx - 6, y + 6, 18, -2.2, hex(0x3f8f2e));
      drawLeaf(cr, cx + 6, y + 6, 18, 2.2, hex(0x3f8f2e));
    }
  }
  // Tassel: a small bell.
  cairo_move_to(cr, cx - 12, h - 10);
  cairo_curve_to(cr, cx - 12, h - 40, cx + 12, h - 40, cx + 12, h - 10);
  cairo_close_path(cr);
  linearFill(cr, cx - 12, 0, cx + 12, 0, hex(0xffe27a), hex(0xb07a1c));
}

// A swag of marigolds along the top edge with hanging drops.
void drawGarlandTop(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, 0, 0, w, 16);
  linearFill(cr, 0, 0, 0, 16, hex(0xb01840), hex(0x7a0f2c));
  const int swags = 4;
  for (int s = 0; s < swags; ++s) {
    const double x0 = w * s / swags, x1 = w * (s + 1) / swags;
    drawGarland(cr, x0, 18, x1, 18, h * 0.45, 9, hex(0xff8a12), hex(0xffc21f));
    drawGarland(cr, x0 + 10, 14, x1 - 10, 14, h * 0.25, 7, hex(0xd8204a), hex(0xf05a7a));
    drawFlower(cr, x1, 20, 16, 8, hex(0xffffff), hex(0xffc21f));
  }
}

// A brass lamp stand (samai): a tall turned stem on a round foot, a wide dish of lamps at
// the top with marigolds round its rim; the flame of its wick is its own region.
void drawTorch(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0;
  cairo_rectangle(cr, cx - 5, h * 0.18, 10, h * 0.72);
  linearFill(cr, cx - 5, 0, cx + 5, 0, hex(0xf6d27a), hex(0x8a5c1a));
  for (double y : {0.35, 0.55, 0.75}) {
    ellipse(cr, cx, h * y, 11, 6);
    linearFill(cr, cx - 11, 0, cx + 11, 0, hex(0xffe79a), hex(0x9a6a1e));
  }
  cairo_move_to(cr, cx - w * 0.46, h * 0.1);
  cairo_curve_to(cr, cx - w * 0.4, h * 0.22, cx + w * 0.4, h * 0.22, cx + w * 0.46, h * 0.1);
  cairo_close_path(cr);
  linearFill(cr, cx - w * 0.45, 0, cx + w * 0.45, 0, hex(0xffe79a), hex(0x9a6a1e));
  for (int i = 0; i < 5; ++i) drawFlower(cr, cx - w * 0.36 + i * w * 0.18, h * 0.15, 5, 8, hex(0xff8a12), hex(0xffd21f));
  cairo_save(cr);
  cairo_translate(cr, cx, h * 0.95);
  cairo_scale(cr, w * 0.36, h * 0.05);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  linearFill(cr, cx - w * 0.36, 0, cx + w * 0.36, 0, hex(0xf6d27a), hex(0x8a5c1a));
}

// The mandap at three quarters of its size on the page, so that it shares one 1024 x 1024
// page with the fire; the skin shows it at full size, where its soft light loses nothing.
void drawMandapPage(cairo_t* cr, int w, int h) {
  cairo_scale(cr, w / 768.0, h / 1024.0);
  drawMandap(cr, 768, 1024);
}

// ---- skeleton JSON helpers -------------------------------------------------------------

Json bone(const std::string& name, const std::string& parent, double x, double y) {
  Json b{{"name", name}};
  if (!parent.empty()) b["parent"] = parent;
  b["x"] = x;
  b["y"] = y;
  b["rotation"] = 0;
  b["scaleX"] = 1;
  b["scaleY"] = 1;
  return b;
}

Json slot(const std::string& name, const std::string& boneName, const std::string& attachment,
          const std::string& color = "ffffffff") {
  return Json{{"name", name}, {"bone", boneName}, {"attachment", attachment}, {"color", color}};
}

Json region(double x, double y, int w, int h) {
  return Json{{"x", x}, {"y", y}, {"rotation", 0}, {"width", w}, {"height", h}};
}

Json rotateKeys(std::initializer_list<std::pair<double, double>> keys) {
  Json a = Json::array();
  for (auto [t, angle] : keys) a.push_back(Json{{"time", t}, {"angle", angle}});
  return a;
}

Json scaleKeys(std::initializer_list<std::tuple<double, double, double>> keys) {
  Json a = Json::array();
  for (auto [t, x, y] : keys) a.push_back(Json{{"time", t}, {"x", x}, {"y", y}});
  return a;
}

// A flame sways and breathes through one loop: rotation and height return to the start.
Json flameLoop(double phase, double sway, double breathe) {
  const double q = kLoop / 4;
  return Json{{"rotate", rotateKeys({{0, sway * std::sin(phase)},
                                     {q, sway * std::sin(phase + kPi / 2)},
                                     {2 * q, sway * std::sin(phase + kPi)},
                                     {3 * q, sway * std::sin(phase + 1.5 * kPi)},
                                     {kLoop, sway * std::sin(phase)}})},
              {"scale", scaleKeys({{0, 1, 1},
                                   {kLoop * 0.25, 1 - breathe * 0.5, 1 + breathe},
                                   {kLoop * 0.5, 1, 1 - breathe * 0.6},
                                   {kLoop * 0.75, 1 + breathe * 0.3, 1 + breathe * 0.7},
                                   {kLoop, 1, 1}})}};
}

// An ember rises `height` in one loop, starting at `phase` of its climb, and fades out at the top.
void emberLoop(Json& bones, Json& slots, const std::string& name, double phase, double height, double drift) {
  const double tTop = (1 - phase) * kLoop;
  Json translate = Json::array();
  Json color = Json::array();
  translate.push_back(Json{{"time", 0}, {"x", drift * phase}, {"y", height * phase}});
  color.push_back(Json{{"time", 0}, {"color", phase < 0.7 ? "ffffffff" : "ffffff40"}});
  if (tTop > 0.01 && tTop < kLoop - 0.01) {
    translate.push_back(Json{{"time", tTop}, {"x", drift}, {"y", height}, {"curve", "stepped"}});
    translate.push_back(Json{{"time", tTop + 0.01}, {"x", 0}, {"y", 0}});
    color.push_back(Json{{"time", tTop}, {"color", "ffffff00"}, {"curve", "stepped"}});
    color.push_back(Json{{"time", tTop + 0.01}, {"color", "ffffff00"}});
    color.push_back(Json{{"time", std::min(kLoop, tTop + 0.3)}, {"color", "ffffffff"}});
  }
  translate.push_back(Json{{"time", kLoop}, {"x", drift * phase}, {"y", height * phase}});
  color.push_back(Json{{"time", kLoop}, {"color", phase < 0.7 ? "ffffffff" : "ffffff40"}});
  bones[name] = Json{{"translate", translate}};
  slots[name] = Json{{"color", color}};
}

Json skeletonHeader(const char* name) {
  return Json{{"hash", name}, {"spine", "3.8"}, {"x", -384}, {"y", 260}, {"width", 768}, {"height", 1024},
              {"images", ""}};
}

// ---- the two skeletons -----------------------------------------------------------------

void joharBack(Pack& pack) {
  std::vector<Region> regions = {
      {"backdrop", 576, 768, drawMandapPage}, {"glow", 300, 150, drawGlow},       {"altar", 230, 96, drawAltar},
      {"logs", 110, 30, drawLogs},         {"flame_big", 60, 96, drawFlame},   {"flame_mid", 44, 70, drawFlame},
      {"flame_small", 30, 48, drawFlame},  {"ember", 14, 14, drawEmber},
  };
  writeAtlas(pack, "johar_back", regions);

  // The kund stands on the floor below the bride's feet (the bride's container starts 130
  // points above the bottom edge, y 390 here); its flames reach no higher than her hem.
  struct FlameSpec {
    const char* name;
    const char* region;
    double x, y;
    int w, h;
    double phase, sway, breathe;
  };
  constexpr FlameSpec kFlames[] = {
      {"flame_left", "flame_mid", -24, 352, 44, 70, 0.7, 6, 0.10},
      {"flame_right", "flame_mid", 26, 352, 44, 70, 2.2, 6, 0.12},
      {"flame_centre", "flame_big", 0, 354, 60, 96, 0.0, 4, 0.08},
      {"flame_tip_left", "flame_small", -48, 350, 30, 48, 4.0, 9, 0.15},
      {"flame_tip_right", "flame_small", 50, 350, 30, 48, 5.1, 9, 0.15},
  };
  // Sparks rise a little way above the flames and go out.
  struct EmberSpec {
    double x, y, phase, height, drift;
  };
  constexpr EmberSpec kEmbers[] = {
      {-20, 400, 0.0, 120, -20}, {16, 410, 0.35, 100, 24}, {-44, 390, 0.6, 130, -30},
      {40, 396, 0.15, 120, 30},  {4, 420, 0.8, 90, 6},     {-8, 384, 0.5, 140, 14},
  };

  Json bones = Json::array({bone("root", "", 0, 0), bone("backdrop", "root", 0, 772), bone("altar", "root", 0, 318),
                            bone("glow", "root", 0, 350)});
  Json slots = Json::array({slot("backdrop", "backdrop", "backdrop"), slot("glow", "glow", "glow", "ffffffff")});
  Json skin;
  skin["backdrop"]["backdrop"] = region(0, 0, 768, 1024);
  skin["glow"]["glow"] = region(0, 0, 300, 150);
  for (const FlameSpec& f : kFlames) {
    bones.push_back(bone(f.name, "root", f.x, f.y));
    slots.push_back(slot(f.name, f.name, f.region));
    skin[f.name][f.region] = region(0, f.h / 2.0 - 6, f.w, f.h);
  }
  bones.push_back(bone("logs", "root", 0, 356));
  slots.push_back(slot("logs", "logs", "logs"));
  skin["logs"]["logs"] = region(0, 0, 110, 30);
  slots.push_back(slot("altar", "altar", "altar"));
  skin["altar"]["altar"] = region(0, 0, 230, 96);
  for (size_t i = 0; i < std::size(kEmbers); ++i) {
    const std::string n = "ember" + std::to_string(i + 1);
    bones.push_back(bone(n, "root", kEmbers[i].x, kEmbers[i].y));
    slots.push_back(slot(n, n, "ember"));
    skin[n]["ember"] = region(0, 0, 14, 14);
  }

  // Opening: the fire is lit — flames grow from the wood, the glow brightens, sparks appear.
  Json introBones, introSlots;
  for (const FlameSpec& f : kFlames) {
    introBones[f.name] = Json{{"scale", scaleKeys({{0, 0.2, 0.05}, {kIntro * 0.6, 0.9, 1.1}, {kIntro, 1, 1}})},
                              {"rotate", rotateKeys({{0, 0}, {kIntro * 0.5, f.sway}, {kIntro, f.sway * std::sin(f.phase)}})}};
  }
  introBones["glow"] = Json{{"scale", scaleKeys({{0, 0.3, 0.3}, {kIntro, 1, 1}})}};
  introSlots["glow"] = Json{{"color", Json::array({Json{{"time", 0}, {"color", "ffffff00"}},
                                                  Json{{"time", kIntro}, {"color", "ffffffff"}}})}};
  for (size_t i = 0; i < std::size(kEmbers); ++i) {
    const std::string n = "ember" + std::to_string(i + 1);
    const auto& e = kEmbers[i];
    introBones[n] = Json{{"translate", Json::array({Json{{"time", 0}, {"x", 0}, {"y", -40}},
                                                    Json{{"time", kIntro}, {"x", e.drift * e.phase}, {"y", e.height * e.phase}}})}};
    introSlots[n] = Json{{"color", Json::array({Json{{"time", 0}, {"color", "ffffff00"}},
                                               Json{{"time", kIntro}, {"color", e.phase < 0.7 ? "ffffffff" : "ffffff40"}}})}};
  }
  // Loop: the flames sway and breathe, the glow pulses, sparks drift up and fade.
  Json loopBones, loopSlots;
  for (const FlameSpec& f : kFlames) loopBones[f.name] = flameLoop(f.phase, f.sway, f.breathe);
  loopBones["glow"] = Json{{"scale", scaleKeys({{0, 1, 1}, {kLoop / 2, 1.08, 1.08}, {kLoop, 1, 1}})}};
  for (size_t i = 0; i < std::size(kEmbers); ++i) {
    const auto& e = kEmbers[i];
    emberLoop(loopBones, loopSlots, "ember" + std::to_string(i + 1), e.phase, e.height, e.drift);
  }

  Json doc{{"skeleton", skeletonHeader("johar_back")}, {"bones", bones}, {"slots", slots},
           {"skins", Json{{"default", skin}}},
           {"animations", Json{{"animation1", Json{{"bones", introBones}, {"slots", introSlots}}},
                               {"animation2", Json{{"bones", loopBones}, {"slots", loopSlots}}}}}};
  pack.addText("johar_back.json", doc.dump(1));
}

void joharFront(Pack& pack) {
  std::vector<Region> regions = {
      {"garland_top", 768, 150, drawGarlandTop}, {"garland_side", 56, 620, drawGarlandString},
      {"torch", 90, 230, drawTorch},              {"flame_side", 34, 56, drawFlame},
  };
  writeAtlas(pack, "johar_front", regions);

  struct Hang {
    const char* name;
    double x, len, phase;
  };
  // Strings of marigolds hanging from the top edge (y 1284), longest at the sides.
  constexpr Hang kStrings[] = {
      {"string_l1", -350, 620, 0.0}, {"string_l2", -290, 480, 1.3}, {"string_l3", -232, 360, 2.4},
      {"string_r3", 232, 360, 0.9},  {"string_r2", 290, 480, 2.0},  {"string_r1", 350, 620, 3.1},
  };
  struct Torch {
    const char* side;
    double x;
    double phase;
  };
  constexpr Torch kTorches[] = {{"left", -300, 0.4}, {"right", 300, 2.6}};

  Json bones = Json::array({bone("root", "", 0, 0), bone("top", "root", 0, 1284)});
  Json slots = Json::array();
  Json skin;
  for (const Hang& s : kStrings) {
    bones.push_back(bone(s.name, "top", s.x, 0));
    slots.push_back(slot(s.name, s.name, "garland_side"));
    // Hung from its top: the picture sits below the bone, scaled to the string's length.
    Json r = region(0, -s.len / 2, 56, static_cast<int>(s.len));
    skin[s.name]["garland_side"] = r;
  }
  for (const Torch& t : kTorches) {
    const std::string torch = std::string("torch_") + t.side, flame = std::string("flame_") + t.side;
    bones.push_back(bone(torch, "root", t.x, 390));
    bones.push_back(bone(flame, torch, 0, 100));
    slots.push_back(slot(torch, torch, "torch"));
    slots.push_back(slot(flame, flame, "flame_side"));
    skin[torch]["torch"] = region(0, 0, 90, 230);
    skin[flame]["flame_side"] = region(0, 22, 34, 56);
  }
  bones.push_back(bone("swag", "top", 0, -75));
  slots.push_back(slot("swag", "swag", "garland_top"));
  skin["swag"]["garland_top"] = region(0, 0, 768, 150);

  // Opening: the garlands drop in from above and settle with a swing; the lamps are lit.
  Json introBones, introSlots;
  introBones["top"] = Json{{"translate", Json::array({Json{{"time", 0}, {"x", 0}, {"y", 700}},
                                                      Json{{"time", kIntro * 0.55}, {"x", 0}, {"y", -20}},
                                                      Json{{"time", kIntro * 0.8}, {"x", 0}, {"y", 8}},
                                                      Json{{"time", kIntro}, {"x", 0}, {"y", 0}}})}};
  for (const Hang& s : kStrings) {
    introBones[s.name] = Json{{"rotate", rotateKeys({{0, 0}, {kIntro * 0.55, 6 * std::cos(s.phase)},
                                                     {kIntro * 0.8, -3 * std::cos(s.phase)},
                                                     {kIntro, 2.5 * std::sin(s.phase)}})}};
  }
  for (const Torch& t : kTorches) {
    const std::string flame = std::string("flame_") + t.side;
    introBones[flame] = Json{{"scale", scaleKeys({{0, 0.1, 0.1}, {kIntro * 0.5, 0.1, 0.1}, {kIntro, 1, 1}})}};
    introSlots[flame] = Json{{"color", Json::array({Json{{"time", 0}, {"color", "ffffff00"}},
                                                   Json{{"time", kIntro * 0.5}, {"color", "ffffff00"}},
                                                   Json{{"time", kIntro}, {"color", "ffffffff"}}})}};
  }
  // Loop: the strings swing gently, each in its own phase; the lamp flames flicker.
  Json loopBones;
  for (const Hang& s : kStrings) {
    loopBones[s.name] = Json{{"rotate", rotateKeys({{0, 2.5 * std::sin(s.phase)},
                                                    {kLoop / 4, 2.5 * std::sin(s.phase + kPi / 2)},
                                                    {kLoop / 2, 2.5 * std::sin(s.phase + kPi)},
                                                    {3 * kLoop / 4, 2.5 * std::sin(s.phase + 1.5 * kPi)},
                                                    {kLoop, 2.5 * std::sin(s.phase)}})}};
  }
  for (const Torch& t : kTorches) loopBones[std::string("flame_") + t.side] = flameLoop(t.phase, 8, 0.14);
  loopBones["swag"] = Json{{"scale", scaleKeys({{0, 1, 1}, {kLoop / 2, 1, 1.04}, {kLoop, 1, 1}})}};

  Json doc{{"skeleton", skeletonHeader("johar_front")}, {"bones", bones}, {"slots", slots},
           {"skins", Json{{"default", skin}}},
           {"animations", Json{{"animation1", Json{{"bones", introBones}, {"slots", introSlots}}},
                               {"animation2", Json{{"bones", loopBones}}}}}};
  pack.addText("johar_front.json", doc.dump(1));
}

}  // namespace

void writeSkeletons(Pack& pack) {
  joharBack(pack);
  joharFront(pack);
}

}  // namespace assetgen
