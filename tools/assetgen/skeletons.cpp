// tools/assetgen/skeletons.cpp — the two johar skeletons: "johar_back" (a fire altar with
// swaying flames and rising embers, drawn behind the bride) and "johar_front" (marigold
// garlands framing the picture and two torches at the sides, drawn in front of her). Each
// is a JSON skeleton, a text atlas and one atlas page. The skeleton's origin is the anchor
// 260 points below the bottom edge at the centre of a 768 x 1024 frame, so the picture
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

void drawEmber(cairo_t* cr, int w, int h) {
  softGlow(cr, w / 2.0, h / 2.0, w / 2.0, hex(0xffb040));
  cairo_arc(cr, w / 2.0, h / 2.0, w * 0.14, 0, 2 * kPi);
  setColor(cr, hex(0xfff3c0));
  cairo_fill(cr);
}

void drawGlow(cairo_t* cr, int w, int h) {
  cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h / 2.0, 0, w / 2.0, h / 2.0, w / 2.0);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.75, 0.3, 0.75);
  cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.5, 0.15, 0.3);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.4, 0.1, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// The havan kund: a stepped square fire altar of brick with a brass rim.
void drawAltar(cairo_t* cr, int w, int h) {
  const double steps[][3] = {{0.0, 0.62, 1.0}, {0.08, 0.34, 0.84}, {0.16, 0.08, 0.68}};
  for (const auto& s : steps) {
    const double x = w * s[0], y = h * s[1], ww = w * (1 - 2 * s[0]), hh = h * 0.3;
    cairo_rectangle(cr, x, y, ww, hh);
    linearFill(cr, x, y, x, y + hh, hex(0xc9643a), hex(0x7f3219));
    // Brick courses.
    setColor(cr, hex(0x5a200e, 0.6));
    cairo_set_line_width(cr, 1.2);
    for (int row = 1; row < 3; ++row) {
      cairo_move_to(cr, x, y + hh * row / 3);
      cairo_line_to(cr, x + ww, y + hh * row / 3);
    }
    for (int row = 0; row < 3; ++row) {
      for (double bx = x + ((row % 2) ? 14 : 0); bx < x + ww; bx += 28) {
        cairo_move_to(cr, bx, y + hh * row / 3);
        cairo_line_to(cr, bx, y + hh * (row + 1) / 3);
      }
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, x - 2, y - 4, ww + 4, 7);
    linearFill(cr, 0, y - 4, 0, y + 3, hex(0xffe08a), hex(0xb8862a));
  }
  // A marigold string along the front.
  drawGarland(cr, w * 0.05, h * 0.72, w * 0.95, h * 0.72, h * 0.12, 6, hex(0xff9f1a), hex(0xffd21f));
}

void drawLogs(cairo_t* cr, int w, int h) {
  for (int i = 0; i < 3; ++i) {
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, (i - 1) * 0.35);
    roundedRect(cr, -w * 0.42, -h * 0.16, w * 0.84, h * 0.32, h * 0.16);
    linearFill(cr, 0, -h * 0.16, 0, h * 0.16, hex(0x8a5a34), hex(0x3f2414));
    cairo_arc(cr, w * 0.4, 0, h * 0.13, 0, 2 * kPi);
    setColor(cr, hex(0xff7b2a));
    cairo_fill(cr);
    cairo_restore(cr);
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

// A brass torch bowl on a short stand; the flame is its own region.
void drawTorch(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0;
  cairo_rectangle(cr, cx - 7, h * 0.3, 14, h * 0.62);
  linearFill(cr, cx - 7, 0, cx + 7, 0, hex(0xf6d27a), hex(0x8a5c1a));
  cairo_move_to(cr, cx - w * 0.45, h * 0.12);
  cairo_curve_to(cr, cx - w * 0.4, h * 0.36, cx + w * 0.4, h * 0.36, cx + w * 0.45, h * 0.12);
  cairo_close_path(cr);
  linearFill(cr, cx - w * 0.45, 0, cx + w * 0.45, 0, hex(0xffe79a), hex(0x9a6a1e));
  cairo_save(cr);
  cairo_translate(cr, cx, h * 0.95);
  cairo_scale(cr, w * 0.4, h * 0.05);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  setColor(cr, hex(0xa8741e));
  cairo_fill(cr);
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
      {"glow", 420, 420, drawGlow},       {"altar", 340, 150, drawAltar},   {"logs", 220, 70, drawLogs},
      {"flame_big", 180, 320, drawFlame}, {"flame_mid", 130, 230, drawFlame},
      {"flame_small", 90, 150, drawFlame}, {"ember", 22, 22, drawEmber},
  };
  writeAtlas(pack, "johar_back", regions);

  struct FlameSpec {
    const char* name;
    const char* region;
    double x, y;
    int w, h;
    double phase, sway, breathe;
  };
  constexpr FlameSpec kFlames[] = {
      {"flame_left", "flame_mid", -70, 440, 130, 230, 0.7, 7, 0.10},
      {"flame_right", "flame_mid", 72, 440, 130, 230, 2.2, 7, 0.12},
      {"flame_centre", "flame_big", 0, 440, 180, 320, 0.0, 4, 0.08},
      {"flame_tip_left", "flame_small", -34, 470, 90, 150, 4.0, 10, 0.15},
      {"flame_tip_right", "flame_small", 38, 470, 90, 150, 5.1, 10, 0.15},
  };
  struct EmberSpec {
    double x, y, phase, height, drift;
  };
  constexpr EmberSpec kEmbers[] = {
      {-40, 620, 0.0, 420, -30}, {30, 640, 0.35, 380, 40}, {-90, 580, 0.6, 460, -60},
      {80, 600, 0.15, 440, 70},  {5, 700, 0.8, 360, 10},   {-20, 560, 0.5, 480, 25},
  };

  Json bones = Json::array({bone("root", "", 0, 0), bone("altar", "root", 0, 380), bone("glow", "root", 0, 600)});
  Json slots = Json::array({slot("glow", "glow", "glow", "ffffffff")});
  Json skin;
  skin["glow"]["glow"] = region(0, 0, 420, 420);
  for (const FlameSpec& f : kFlames) {
    bones.push_back(bone(f.name, "root", f.x, f.y));
    slots.push_back(slot(f.name, f.name, f.region));
    skin[f.name][f.region] = region(0, f.h / 2.0 - 10, f.w, f.h);
  }
  bones.push_back(bone("logs", "root", 0, 450));
  slots.push_back(slot("logs", "logs", "logs"));
  skin["logs"]["logs"] = region(0, 0, 220, 70);
  slots.push_back(slot("altar", "altar", "altar"));
  skin["altar"]["altar"] = region(0, 0, 340, 150);
  for (size_t i = 0; i < std::size(kEmbers); ++i) {
    const std::string n = "ember" + std::to_string(i + 1);
    bones.push_back(bone(n, "root", kEmbers[i].x, kEmbers[i].y));
    slots.push_back(slot(n, n, "ember"));
    skin[n]["ember"] = region(0, 0, 22, 22);
  }

  // Opening: the fire catches — flames grow from the logs, the glow brightens, embers appear.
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
    introBones[n] = Json{{"translate", Json::array({Json{{"time", 0}, {"x", 0}, {"y", -200}},
                                                    Json{{"time", kIntro}, {"x", e.drift * e.phase}, {"y", e.height * e.phase}}})}};
    introSlots[n] = Json{{"color", Json::array({Json{{"time", 0}, {"color", "ffffff00"}},
                                               Json{{"time", kIntro}, {"color", e.phase < 0.7 ? "ffffffff" : "ffffff40"}}})}};
  }
  // Loop: the flames sway and breathe, the glow pulses, embers drift up and fade.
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
      {"torch", 90, 210, drawTorch},              {"flame_side", 80, 140, drawFlame},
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
    bones.push_back(bone(torch, "root", t.x, 380));
    bones.push_back(bone(flame, torch, 0, 96));
    slots.push_back(slot(torch, torch, "torch"));
    slots.push_back(slot(flame, flame, "flame_side"));
    skin[torch]["torch"] = region(0, 0, 90, 210);
    skin[flame]["flame_side"] = region(0, 60, 80, 140);
  }
  bones.push_back(bone("swag", "top", 0, -75));
  slots.push_back(slot("swag", "swag", "garland_top"));
  skin["swag"]["garland_top"] = region(0, 0, 768, 150);

  // Opening: the garlands drop in from above and settle with a swing; the torches light.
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
  // Loop: the strings swing gently, each in its own phase; the torch flames flicker.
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
