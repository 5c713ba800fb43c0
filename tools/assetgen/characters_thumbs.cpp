// tools/assetgen/characters_thumbs.cpp — the thumbnails of every character item, the make-up
// tools with their drag sprites and hints, the erasing brush and the probe.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/assetgen/characters_art.h"

namespace assetgen::chars {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kThumbW = 150, kThumbH = 120;

// The box of a surface's visible pixels (x0, y0, x1, y1), or false when it is empty.
bool opaqueBox(cairo_surface_t* s, int box[4]) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) > 24) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return false;
  box[0] = x0, box[1] = y0, box[2] = x1 + 1, box[3] = y1 + 1;
  return true;
}

// A thumbnail card: a soft rounded tile with a gold rim, in plain pixel space (y down). The
// light card is tinted by the category; the velvet one is the jewellery-box red that pearls,
// silver and pale gold stand out on.
constexpr Rgba kVelvet = hex(0x8A1A4A);

void card(cairo_t* cr, int w, int h, Rgba tint, bool velvet = false) {
  roundedRect(cr, 4, 4, w - 8, h - 8, 18);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgba top = velvet ? lighter(kVelvet, 0.08) : lighter(tint, 0.75);
  const Rgba bottom = velvet ? darker(kVelvet, 0.35) : lighter(tint, 0.45);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  setColor(cr, kGold);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// Paints the visible part of `src` scaled to fit the box (x, y, w, h), centred.
void fitInto(cairo_t* cr, cairo_surface_t* src, double x, double y, double w, double h) {
  int b[4];
  if (!opaqueBox(src, b)) return;
  const double bw = b[2] - b[0], bh = b[3] - b[1];
  const double k = std::min(w / bw, h / bh);
  cairo_save(cr);
  cairo_translate(cr, x + (w - bw * k) / 2, y + (h - bh * k) / 2);
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, src, -b[0], -b[1]);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

using Painter = std::function<void(cairo_t*)>;

// The thumbnails of one category: each shows what its painter draws inside `frame` of its
// design space, on the tinted card or on the velvet one. A category shares the card its
// items stand out on best (the list then reads as one set, not a patchwork); only when no
// card suits them all does each item take the card that suits it.
constexpr double kMinItemContrast = 90;

struct ThumbItem {
  std::string name;
  Painter paint;
};

// `turn` (radians, clockwise) lays a long upright item across the card's diagonal, where it
// can be drawn larger.
void thumbSet(Pack& pack, const std::vector<ThumbItem>& items, const Frame& frame, Rgba tint, double turn = 0) {
  std::vector<std::unique_ptr<Canvas>> fitted;
  for (const ThumbItem& item : items) {
    Layer art(frame);
    item.paint(art.cr());
    fitted.push_back(std::make_unique<Canvas>(kThumbW, kThumbH));
    if (turn == 0) {
      fitInto(fitted.back()->cr(), art.surface(), 14, 12, kThumbW - 28, kThumbH - 24);
      continue;
    }
    const int w = cairo_image_surface_get_width(art.surface()), h = cairo_image_surface_get_height(art.surface());
    const int side = static_cast<int>(std::ceil(std::hypot(w, h)));
    Canvas turned(side, side);
    cairo_translate(turned.cr(), side / 2.0, side / 2.0);
    cairo_rotate(turned.cr(), turn);
    cairo_set_source_surface(turned.cr(), art.surface(), -w / 2.0, -h / 2.0);
    cairo_paint(turned.cr());
    fitInto(fitted.back()->cr(), turned.surface(), 14, 12, kThumbW - 28, kThumbH - 24);
  }
  auto compose = [&](const Canvas& item, bool velvet, Canvas& out) {
    card(out.cr(), kThumbW, kThumbH, tint, velvet);
    cairo_set_source_surface(out.cr(), item.surface(), 0, 0);
    cairo_paint(out.cr());
  };
  // contrast[v][i]: item i on the tinted (v = 0) or the velvet (v = 1) card.
  std::vector<double> contrast[2];
  for (int v = 0; v < 2; ++v) {
    Canvas bare(kThumbW, kThumbH);
    card(bare.cr(), kThumbW, kThumbH, tint, v == 1);
    for (const auto& item : fitted) {
      Canvas on(kThumbW, kThumbH);
      compose(*item, v == 1, on);
      contrast[v].push_back(itemContrast(on.surface(), bare.surface(), item->surface()));
    }
  }
  const double worstTinted = *std::min_element(contrast[0].begin(), contrast[0].end());
  const double worstVelvet = *std::min_element(contrast[1].begin(), contrast[1].end());
  const bool shared = std::max(worstTinted, worstVelvet) >= kMinItemContrast;
  const bool velvetForAll = worstTinted < kMinItemContrast && worstVelvet > worstTinted;
  for (size_t i = 0; i < items.size(); ++i) {
    const bool velvet = shared ? velvetForAll : contrast[1][i] > contrast[0][i];
    Canvas out(kThumbW, kThumbH);
    compose(*fitted[i], velvet, out);
    pack.addImage(items[i].name, out.surface());
  }
}

void thumb(Pack& pack, const std::string& name, const Frame& frame, const Painter& paint, Rgba tint) {
  thumbSet(pack, {{name, paint}}, frame, tint);
}

// The remove-item thumbnail: an empty card with a red "none" sign.
void removeThumb(Pack& pack, const std::string& name) {
  Canvas c(kThumbW, kThumbH);
  cairo_t* cr = c.cr();
  card(cr, kThumbW, kThumbH, hex(0xE0E0E8));
  cairo_arc(cr, kThumbW / 2.0, kThumbH / 2.0, 34, 0, 2 * kPi);
  cairo_move_to(cr, kThumbW / 2.0 - 24, kThumbH / 2.0 - 24);
  cairo_line_to(cr, kThumbW / 2.0 + 24, kThumbH / 2.0 + 24);
  setColor(cr, hex(0xD0202A));
  cairo_set_line_width(cr, 9);
  cairo_stroke(cr);
  pack.addImage(name, c.surface());
}

Frame around(Pt centre, int w, int h) { return Frame{centre, w, h}; }

// The right eye with everything it wears, for the eye thumbnails.
Frame eyeFrame() { return around(face(F::EyeR) + Pt{10, 18}, 200, 150); }

// --- A lipstick tube: `tipX`/`tipY` say where the bullet's tip ends up (picture pixels). -----
void lipstickTube(cairo_t* cr, double cx, double bottom, double scale, Rgba colour, bool withBullet) {
  cairo_save(cr);
  cairo_translate(cr, cx, bottom);
  cairo_scale(cr, scale, scale);
  // Case and collar (y down, the tube stands on y = 0).
  roundedRect(cr, -16, -62, 32, 62, 5);
  linearFill(cr, -16, 0, 16, 0, hex(0x9A6A1A), kGoldLight);
  roundedRect(cr, -13, -78, 26, 18, 3);
  linearFill(cr, -13, 0, 13, 0, hex(0xB8B8C8), hex(0xF4F4FF));
  if (withBullet) {
    cairo_move_to(cr, -11, -78);
    cairo_line_to(cr, -11, -104);
    cairo_line_to(cr, 11, -122);
    cairo_line_to(cr, 11, -78);
    cairo_close_path(cr);
    linearFill(cr, -11, 0, 11, 0, darker(colour, 0.15), lighter(colour, 0.25));
  }
  cairo_restore(cr);
}

void tubeThumb(Pack& pack, const std::string& name, Rgba colour, bool withBullet) {
  Canvas c(kThumbW, kThumbH);
  card(c.cr(), kThumbW, kThumbH, withBullet ? colour : hex(0xD8D8E0));
  cairo_save(c.cr());
  cairo_translate(c.cr(), kThumbW / 2.0, kThumbH / 2.0 + 4);
  cairo_rotate(c.cr(), 0.5);
  lipstickTube(c.cr(), 0, 48, 0.78, colour, withBullet);
  cairo_restore(c.cr());
  pack.addImage(name, c.surface());
}

// The lipstick in the hand. The scene holds it by the picture's bottom centre at 0.9 of its
// design scale and paints (-20, 100) design points from there: the bullet's peak is drawn on
// exactly that point, and the tube leans so that its foot stands on the bottom centre.
void tubeMove(Pack& pack, const std::string& name, Rgba colour) {
  constexpr int kW = 100, kH = 150;
  constexpr double kHeld = 0.9;
  const Pt foot{kW / 2.0, kH}, peak{foot.x - 20 / kHeld, foot.y - 100 / kHeld};   // pixels, y down
  // lipstickTube's own peak and foot: (11, -122) and (0, 0).
  const Pt tubePeak{11, -122};
  const Pt want = foot - peak, have = Pt{0, 0} - tubePeak;
  const double k = std::hypot(want.x, want.y) / std::hypot(have.x, have.y);
  const double turn = std::atan2(want.y, want.x) - std::atan2(have.y, have.x);
  Canvas c(kW, kH);
  cairo_save(c.cr());
  cairo_translate(c.cr(), peak.x, peak.y);
  cairo_rotate(c.cr(), turn);
  cairo_scale(c.cr(), k, k);
  cairo_translate(c.cr(), -tubePeak.x, -tubePeak.y);
  lipstickTube(c.cr(), 0, 0, 1, colour, true);
  cairo_restore(c.cr());
  pack.addImage(name, c.surface());
}

// --- Tool buttons ------------------------------------------------------------------------------
constexpr int kBtn = 128;

void buttonBase(cairo_t* cr, Rgba base) { glossyCircle(cr, kBtn / 2.0, kBtn / 2.0, kBtn / 2.0 - 8, base); }

void pencil(cairo_t* cr, double x0, double y0, double x1, double y1, double w, Rgba colour) {
  // From the tip (x0, y0) to the end (x1, y1), pixel space.
  const double dx = x1 - x0, dy = y1 - y0, n = std::hypot(dx, dy);
  cairo_save(cr);
  cairo_translate(cr, x0, y0);
  cairo_rotate(cr, std::atan2(dy, dx));
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, w * 1.6, -w / 2);
  cairo_line_to(cr, w * 1.6, w / 2);
  cairo_close_path(cr);
  setColor(cr, hex(0xF0C890));
  cairo_fill(cr);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, w * 0.7, -w * 0.22);
  cairo_line_to(cr, w * 0.7, w * 0.22);
  cairo_close_path(cr);
  setColor(cr, colour);
  cairo_fill(cr);
  cairo_rectangle(cr, w * 1.6, -w / 2, n - w * 1.6, w);
  linearFill(cr, 0, -w / 2, 0, w / 2, lighter(colour, 0.35), darker(colour, 0.2));
  cairo_rectangle(cr, n - w * 0.8, -w / 2, w * 0.8, w);
  setColor(cr, kGold);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The pencil in the hand. The scene holds it by the picture's bottom centre at its design
// scale, turned 40 degrees anticlockwise, and paints (-90, 27) design points from there: the
// lead's point is drawn on that point turned back, and the pencil runs from it to the hand.
void pencilInHand(Pack& pack, const std::string& name, Rgba colour) {
  constexpr int kW = 150, kH = 100;
  constexpr double kTurn = 40 * kPi / 180;
  const Pt hand{kW / 2.0, kH};
  // (-90, 27) turned 40 degrees clockwise, y-up; then into pixels, y down.
  const Pt up{-90 * std::cos(kTurn) + 27 * std::sin(kTurn), 90 * std::sin(kTurn) + 27 * std::cos(kTurn)};
  const Pt tip{hand.x + up.x, hand.y - up.y};
  const double w = 13, length = std::hypot(up.x, up.y);
  Canvas c(kW, kH);
  cairo_t* cr = c.cr();
  cairo_save(cr);
  cairo_translate(cr, tip.x, tip.y);
  cairo_rotate(cr, std::atan2(hand.y - tip.y, hand.x - tip.x));
  // Along +x from the point (0, 0) to the hand: lead, sharpened wood, painted body, ferrule
  // and eraser. The lead's end is round, so its very point is drawn solid.
  cairo_move_to(cr, 1.6, -1.6);
  cairo_line_to(cr, w * 2.2, -w / 2);
  cairo_line_to(cr, w * 2.2, w / 2);
  cairo_line_to(cr, 1.6, 1.6);
  cairo_arc(cr, 1.6, 0, 1.6, kPi / 2, 3 * kPi / 2);
  cairo_close_path(cr);
  linearFill(cr, 0, -w / 2, 0, w / 2, hex(0xF6D7A8), hex(0xD9A86A));
  cairo_move_to(cr, 1.6, -1.6);
  cairo_line_to(cr, w * 0.95, -w * 0.27);
  cairo_line_to(cr, w * 0.95, w * 0.27);
  cairo_line_to(cr, 1.6, 1.6);
  cairo_arc(cr, 1.6, 0, 1.6, kPi / 2, 3 * kPi / 2);
  cairo_close_path(cr);
  setColor(cr, colour);
  cairo_fill(cr);
  const double ferrule = length - w * 1.3, eraser = length - w * 0.55;
  cairo_rectangle(cr, w * 2.2, -w / 2, ferrule - w * 2.2, w);
  linearFill(cr, 0, -w / 2, 0, w / 2, lighter(colour, 0.45), darker(colour, 0.1));
  cairo_rectangle(cr, w * 2.2, -w * 0.12, ferrule - w * 2.2, w * 0.24);
  setColor(cr, hex(0xFFFFFF, 0.18));
  cairo_fill(cr);
  cairo_rectangle(cr, ferrule, -w / 2, eraser - ferrule, w);
  linearFill(cr, 0, -w / 2, 0, w / 2, kGoldLight, kGold);
  roundedRect(cr, eraser, -w / 2, length - eraser, w, 3);
  setColor(cr, hex(0xF4A3B8));
  cairo_fill(cr);
  cairo_restore(cr);
  pack.addImage(name, c.surface());
}

void glowBrush(cairo_t* cr, double tipX, double tipY, double endX, double endY, double w) {
  const double dx = endX - tipX, dy = endY - tipY, n = std::hypot(dx, dy);
  cairo_save(cr);
  cairo_translate(cr, tipX, tipY);
  cairo_rotate(cr, std::atan2(dy, dx));
  // Bristles, ferrule, handle.
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, w * 0.2, -w, w * 1.4, -w * 0.8, w * 1.8, -w * 0.45);
  cairo_line_to(cr, w * 1.8, w * 0.45);
  cairo_curve_to(cr, w * 1.4, w * 0.8, w * 0.2, w, 0, 0);
  linearFill(cr, 0, 0, w * 1.8, 0, hex(0xF4A3C8), hex(0x8A5A3A));
  cairo_rectangle(cr, w * 1.8, -w * 0.45, w * 1.2, w * 0.9);
  linearFill(cr, 0, -w * 0.45, 0, w * 0.45, hex(0xF4F4FF), hex(0x9090A0));
  roundedRect(cr, w * 3, -w * 0.32, n - w * 3, w * 0.64, w * 0.3);
  linearFill(cr, 0, -w * 0.3, 0, w * 0.3, hex(0xE86A9A), hex(0x9B0F5A));
  cairo_restore(cr);
  for (int k = 0; k < 4; ++k) drawSparkle(cr, tipX - 8 + k * 7, tipY - 10 + (k % 2) * 14, 4, hex(0xFFF0A0, 0.95));
}

void glossStick(cairo_t* cr, double tipX, double tipY, double endX, double endY, double w) {
  const double dx = endX - tipX, dy = endY - tipY, n = std::hypot(dx, dy);
  cairo_save(cr);
  cairo_translate(cr, tipX, tipY);
  cairo_rotate(cr, std::atan2(dy, dx));
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, 0, -w * 0.5, w * 0.4, -w * 0.5, w * 1.4, -w * 0.35);
  cairo_line_to(cr, w * 1.4, w * 0.35);
  cairo_curve_to(cr, w * 0.4, w * 0.5, 0, w * 0.5, 0, 0);
  setColor(cr, hex(0xF08AB0));
  cairo_fill(cr);
  cairo_rectangle(cr, w * 1.4, -w * 0.2, w * 1.2, w * 0.4);
  setColor(cr, hex(0xD0D0DA));
  cairo_fill(cr);
  roundedRect(cr, w * 2.6, -w * 0.5, n - w * 2.6, w, w * 0.3);
  linearFill(cr, 0, -w * 0.5, 0, w * 0.5, hex(0xFFD0E4, 0.95), hex(0xE0508A, 0.95));
  cairo_restore(cr);
}

void cottonPad(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.86, 0.88, 0.94);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  setColor(cr, hex(0xB8C0D0));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int k = 0; k < 3; ++k) {
    cairo_arc(cr, cx, cy, r * (0.35 + 0.2 * k), 0.3 + k, 1.6 + k);
    cairo_stroke(cr);
  }
}

void bottle(cairo_t* cr, double cx, double bottom) {
  roundedRect(cr, cx - 18, bottom - 56, 36, 56, 8);
  linearFill(cr, cx - 18, 0, cx + 18, 0, hex(0x9AD8F0, 0.9), hex(0xD8F4FF, 0.9));
  cairo_rectangle(cr, cx - 8, bottom - 70, 16, 14);
  setColor(cr, hex(0xE0408F));
  cairo_fill(cr);
}

void addTools(Pack& pack) {
  for (int n = 1; n <= 3; ++n) {
    Canvas c(kBtn, kBtn);
    static constexpr Rgba kPencilButtons[] = {hex(0xF4A3C8), hex(0xB58BE8), hex(0xF9C08A)};
    buttonBase(c.cr(), kPencilButtons[n - 1]);
    pencil(c.cr(), 30, 98, 104, 24, 13, browColour(n));
    pack.addImage(numbered("btn_makeup_eyebrow_pencil_%d.png", n), c.surface());
  }
  pencilInHand(pack, "btn_makeup_eyebrow_pencil_1_move.png", browColour(1));
  for (int set = 1; set <= 2; ++set) {
    Canvas c(kBtn, kBtn);
    buttonBase(c.cr(), set == 1 ? hex(0x9AD8F0) : hex(0xB58BE8));
    Layer eye(eyeFrame());
    drawEyeWhites(eye.cr());
    drawIrises(eye.cr(), 1);
    drawLashes(eye.cr(), set, set == 1 ? 2 : 4, true);
    fitInto(c.cr(), eye.surface(), 22, 26, kBtn - 44, kBtn - 52);
    pack.addImage(numbered("btn_makeup_eyelashes_%d.png", set), c.surface());
  }
  {
    Canvas full(kBtn, kBtn), empty(kBtn, kBtn), brush(160, 80);
    buttonBase(full.cr(), hex(0xF9D04A));
    buttonBase(empty.cr(), hex(0xF9D04A));
    for (cairo_t* cr : {full.cr(), empty.cr()}) {
      ellipsePath(cr, 64, 86, 34, 14);
      setColor(cr, hex(0xFFF4D0));
      cairo_fill(cr);
      for (int k = 0; k < 6; ++k) drawSparkle(cr, 40 + k * 10, 84 + (k % 2) * 6, 5, hex(0xE8A21A));
    }
    glowBrush(full.cr(), 34, 74, 104, 26, 14);
    glowBrush(brush.cr(), 35, 45, 156, 8, 15);
    pack.addImage("btn_makeup_eyeshadow_glow.png", full.surface());
    pack.addImage("btn_makeup_eyeshadow_glow_empty.png", empty.surface());
    pack.addImage("btn_makeup_eyeshadow_glow_brush.png", brush.surface());
  }
  {
    Canvas full(kBtn, kBtn), empty(kBtn, kBtn), stick(140, 160);
    buttonBase(full.cr(), hex(0xF4A3C8));
    buttonBase(empty.cr(), hex(0xF4A3C8));
    for (cairo_t* cr : {full.cr(), empty.cr()}) {
      roundedRect(cr, 44, 60, 40, 46, 10);
      linearFill(cr, 44, 0, 84, 0, hex(0xF08AB0, 0.8), hex(0xFFD0E4, 0.9));
    }
    glossStick(full.cr(), 34, 30, 100, 96, 14);
    glossStick(stick.cr(), 40, 22, 124, 150, 15);
    pack.addImage("btn_makeup_lipglow.png", full.surface());
    pack.addImage("btn_makeup_lipglow_empty.png", empty.surface());
    pack.addImage("btn_makeup_lipglow_move.png", stick.surface());
  }
  {
    Canvas full(kBtn, kBtn), empty(kBtn, kBtn), pad(96, 96);
    buttonBase(full.cr(), hex(0x9AD8F0));
    buttonBase(empty.cr(), hex(0x9AD8F0));
    bottle(full.cr(), 86, 104);
    bottle(empty.cr(), 86, 104);
    cottonPad(full.cr(), 50, 62, 26);
    cottonPad(pad.cr(), 48, 48, 40);
    pack.addImage("btn_makeup_remover.png", full.surface());
    pack.addImage("btn_makeup_remover_empty.png", empty.surface());
    pack.addImage("btn_makeup_remover_move.png", pad.surface());
  }
  // The hints: which feature the tool in the hand paints.
  {
    Canvas c(140, 140);
    glossyCircle(c.cr(), 70, 70, 62, hex(0xFFF4E0));
    Layer brows(around(face(F::BrowR), 200, 80));
    drawBrows(brows.cr(), 1);
    fitInto(c.cr(), brows.surface(), 26, 40, 88, 60);
    pack.addImage("makeup_hint_eyebrow.png", c.surface());
  }
  {
    Canvas c(140, 140);
    glossyCircle(c.cr(), 70, 70, 62, hex(0xFFF4E0));
    Layer lips(kFrameLips);
    drawLips(lips.cr(), lipstickColour(1));
    fitInto(c.cr(), lips.surface(), 24, 40, 92, 60);
    pack.addImage("makeup_hint_lipstick.png", c.surface());
  }
  // The erasing brush: white, opaque in the middle, fading to nothing at the rim.
  {
    Canvas c(100, 100);
    cairo_pattern_t* p = cairo_pattern_create_radial(50, 50, 0, 50, 50, 50);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.45, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(c.cr(), p);
    cairo_paint(c.cr());
    cairo_pattern_destroy(p);
    pack.addImage("fire.png", c.surface());
  }
  {
    Canvas c(40, 40);
    cairo_rectangle(c.cr(), 0, 0, 40, 40);
    setColor(c.cr(), hex(0xFFE600));
    cairo_fill(c.cr());
    pack.addImage("Yellow.png", c.surface());
  }
}

}  // namespace

void addThumbnails(Pack& pack) {
  const Pt hc = face(F::HeadCentre);
  for (int i = 1; i <= 4; ++i) {
    thumb(pack, numbered("thumb_hair_%d.png", i), around(Pt{372, hc.y - 60}, 680, 1100), [i](cairo_t* cr) {
      drawHairBack(cr, i);
      drawHeadSkin(cr);
      drawHairFront(cr, i);
    }, hex(0xF4A3C8));
  }
  for (int i = 1; i <= 5; ++i) {
    thumb(pack, numbered("thumb_eye_color_%d.png", i), eyeFrame(), [i](cairo_t* cr) {
      drawEyeWhites(cr);
      drawIrises(cr, i);
      drawLashes(cr, 1, 1, true);
    }, hex(0x9AD8F0));
  }
  for (int set = 1; set <= 2; ++set) {
    for (int i = 1; i <= 6; ++i) {
      thumb(pack, numbered("thumb_eye_lashes_%d_%d.png", set, i), eyeFrame(), [set, i](cairo_t* cr) {
        drawEyeWhites(cr);
        drawIrises(cr, 1);
        drawLashes(cr, set, i, true);
      }, hex(0xE0E0F0));
    }
  }
  for (int i = 1; i <= 10; ++i) {
    thumb(pack, numbered("thumb_eyeshadow_%d.png", i), eyeFrame(), [i](cairo_t* cr) {
      drawEyeShadow(cr, i);
      drawEyeWhites(cr);
      drawIrises(cr, 1);
      drawLashes(cr, 1, 2, true);
    }, eyeShadowColour(i));
  }
  for (int i = 1; i <= 5; ++i) {
    // A blush compact: a gold case round a pan of pressed powder in the shade itself, so the
    // five swatches show five colours.
    Canvas c(kThumbW, kThumbH);
    cairo_t* cr = c.cr();
    const Rgba shade = cheekColour(i);
    const double cx = kThumbW / 2.0, cy = kThumbH / 2.0;
    card(cr, kThumbW, kThumbH, hex(0xF4F0F4));
    glossyCircle(cr, cx, cy, 46, kGold);
    cairo_arc(cr, cx, cy, 38, 0, 2 * kPi);
    radialFill(cr, cx - 12, cy - 12, 50, lighter(shade, 0.25), darker(shade, 0.12));
    // A flower pressed into the powder, and the shimmer.
    drawFlower(cr, cx, cy, 20, 6, Rgba{1, 1, 1, 0.28}, lighter(shade, 0.4));
    Rng rng(static_cast<uint64_t>(i) + 100);
    for (int k = 0; k < 2 + i; ++k) {
      drawSparkle(cr, cx + rng.range(-24, 24), cy + rng.range(-24, 24), 5, hex(0xFFFFFF, 0.9));
    }
    pack.addImage(numbered("thumb_cheekglow_%d.png", i), c.surface());
  }
  for (int i = 1; i <= 12; ++i) {
    tubeThumb(pack, numbered("thumb_lipstick_%d.png", i), lipstickColour(i), true);
    tubeMove(pack, numbered("thumb_lipstick_%d_move.png", i), lipstickColour(i));
  }
  tubeThumb(pack, "thumb_lipstick_empty.png", hex(0xD8D8E0), false);

  struct ItemThumbs {
    const char* name;
    Frame frame;
    void (*draw)(cairo_t*, int);
    int count;
    bool removable;
    Rgba tint;
    double turn = 0;
  };
  const ItemThumbs kItems[] = {
      {"thumb_earring_%d.png", around(face(F::LobeL) + Pt{0, -40}, 150, 170), drawEarrings, 10, true, hex(0xF9D04A)},
      {"thumb_necklace_%d.png", kFrameNecklace, drawNecklace, 10, true, hex(0xF9D04A)},
      {"thumb_bindi_%d.png", around(face(F::Bindi) + Pt{0, 8}, 90, 90), drawBindi, 10, true, hex(0xF4A3C8)},
      {"thumb_nosering_%d.png", kFrameNoseRing, drawNoseRing, 10, true, hex(0xF9D04A)},
      {"thumb_crown_%d.png", kFrameCrown, drawCrown, 10, false, hex(0xF9D04A)},
      {"thumb_bangle_%d.png", kFrameBangles, drawBangles, 10, true, hex(0xF4A3C8)},
      {"thumb_armlet_%d.png", around(body(B::ArmletR), 60, 40), drawArmlets, 10, true, hex(0xF9D04A)},
      {"thumb_hand_on_%d.png", kFrameHandOn, drawHandOnAlone, 5, true, hex(0x9AD8F0), 0.9},
      {"thumb_r_dress_%d.png", kFrameGroomDress, drawGroomDress, 15, false, hex(0x9AD8F0)},
      {"thumb_r_earring_%d.png", around(groom(G::EarR) + Pt{0, -18}, 40, 40), drawGroomEarrings, 10, true,
       hex(0x9AD8F0)},
      {"thumb_r_necklace_%d.png", kFrameGroomNecklace, drawGroomNecklace, 10, true, hex(0x9AD8F0)},
      {"thumb_r_shoes_%d.png", kFrameShoes, drawShoes, 10, false, hex(0x9AD8F0)},
  };
  for (const ItemThumbs& t : kItems) {
    if (t.removable) removeThumb(pack, numbered(t.name, 0));
    std::vector<ThumbItem> set;
    for (int i = 1; i <= t.count; ++i) set.push_back({numbered(t.name, i), [&t, i](cairo_t* cr) { t.draw(cr, i); }});
    thumbSet(pack, set, t.frame, t.tint, t.turn);
  }
  for (int i = 1; i <= 15; ++i) {
    thumb(pack, numbered("thumb_dress_ (%d).png", i), kFrameDress, [i](cairo_t* cr) {
      drawDressBack(cr, i);
      drawDress(cr, i);
      drawDressFront(cr, i);
    }, hex(0xF4A3C8));
  }
  // The front alone: with its tail hanging behind, the turban reads as a question mark.
  std::vector<ThumbItem> turbans;
  for (int i = 1; i <= 10; ++i) turbans.push_back({numbered("thumb_turban_%d.png", i), [i](cairo_t* cr) { drawTurban(cr, i); }});
  thumbSet(pack, turbans, kFrameTurban, hex(0x9AD8F0));
  addTools(pack);
}

}  // namespace assetgen::chars
