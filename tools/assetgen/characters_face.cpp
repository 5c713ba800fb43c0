// tools/assetgen/characters_face.cpp — the bride's face: skin, eyes, lashes, brows, lips and
// the make-up layers of the close-up, all drawn from the face anchors.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/characters_art.h"

namespace assetgen::chars {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each eye is drawn in a frame of its own: origin at the eye's centre, x towards the outer
// corner (the temple), y up. `side` is -1 for the left eye, whose outer corner is on the
// left, so the one drawing serves both eyes and every corner lifts towards the temple.
struct Eye {
  Pt c;
  double side;
};
const Eye eyes[2] = {{face(F::EyeL), -1}, {face(F::EyeR), 1}};

void enterEye(cairo_t* cr, const Eye& e) {
  cairo_save(cr);
  cairo_translate(cr, e.c.x, e.c.y);
  cairo_scale(cr, e.side, 1);
}

struct Curve {
  Pt p0, p1, p2, p3;
  Pt at(double t) const {
    const double u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
  }
  // The unit normal on the left of the direction of travel (up, for a curve run inner to outer).
  Pt normal(double t) const {
    const Pt a = at(std::max(0.0, t - 0.01)), b = at(std::min(1.0, t + 0.01));
    const double dx = b.x - a.x, dy = b.y - a.y, n = std::hypot(dx, dy);
    return {-dy / n, dx / n};
  }
};

constexpr double kEyeA = face(F::EyeSize).x, kEyeB = face(F::EyeSize).y;
constexpr Pt kInner{-kEyeA, -2}, kOuter{kEyeA, kEyeB * 0.3};
// The open eye: the upper lid from the inner corner up over the iris and down to the lifted
// outer corner; the lower lid back.
constexpr Curve kUpperLid{kInner, {-kEyeA * 0.55, kEyeB * 1.3}, {kEyeA * 0.55, kEyeB * 1.45}, kOuter};
constexpr Curve kLowerLid{kOuter, {kEyeA * 0.55, -kEyeB * 0.95}, {-kEyeA * 0.5, -kEyeB * 1.05}, kInner};
// The shut lid's lash line: one smooth curve low across the eye, corner to corner.
constexpr Curve kShutLid{kInner, {-kEyeA * 0.45, -kEyeB * 0.6}, {kEyeA * 0.45, -kEyeB * 0.55}, kOuter};
// The crease of the shut lid, where the folded lid meets the brow bone.
constexpr Curve kShutCrease{{-kEyeA * 0.8, kEyeB * 0.15}, {-kEyeA * 0.35, kEyeB * 0.95}, {kEyeA * 0.4, kEyeB * 1.0},
                            {kEyeA * 0.9, kEyeB * 0.5}};

// The outline of one eye, in the eye's frame.
void eyeOutline(cairo_t* cr) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, kInner.x, kInner.y);
  cairo_curve_to(cr, kUpperLid.p1.x, kUpperLid.p1.y, kUpperLid.p2.x, kUpperLid.p2.y, kOuter.x, kOuter.y);
  cairo_curve_to(cr, kLowerLid.p1.x, kLowerLid.p1.y, kLowerLid.p2.x, kLowerLid.p2.y, kInner.x, kInner.y);
  cairo_close_path(cr);
}

void eyePath(cairo_t* cr, const Eye& e) {
  enterEye(cr, e);
  eyeOutline(cr);
  cairo_restore(cr);
}

// A band along a curve from t0 to t1 whose width runs from w0 to w1: a liner that tapers to a
// soft point instead of ending in a blunt cap.
void band(cairo_t* cr, const Curve& k, double t0, double t1, double w0, double w1) {
  constexpr int kSteps = 32;
  cairo_new_path(cr);
  for (int i = 0; i <= kSteps; ++i) {
    const double f = static_cast<double>(i) / kSteps, t = t0 + (t1 - t0) * f, w = (w0 + (w1 - w0) * f) / 2;
    const Pt p = k.at(t), n = k.normal(t);
    cairo_line_to(cr, p.x + n.x * w, p.y + n.y * w);
  }
  for (int i = kSteps; i >= 0; --i) {
    const double f = static_cast<double>(i) / kSteps, t = t0 + (t1 - t0) * f, w = (w0 + (w1 - w0) * f) / 2;
    const Pt p = k.at(t), n = k.normal(t);
    cairo_line_to(cr, p.x - n.x * w, p.y - n.y * w);
  }
  cairo_close_path(cr);
}

// The liner along a lid line, thin at the inner corner and fullest at the outer one, with
// its wing: a flick that leaves the line near the outer corner and rises towards the temple.
void liner(cairo_t* cr, const Curve& lid, double width, double wing, double lift, Rgba colour) {
  band(cr, lid, 0.03, 1.0, width * 0.25, width);
  fillWith(cr, colour);
  cairo_new_path(cr);
  if (wing <= 0) return;
  const double n = std::hypot(1.0, lift);
  const Pt d{1 / n, lift / n};
  const Curve flick{lid.at(0.82), kOuter + d * (wing * 0.15), kOuter + d * (wing * 0.55), kOuter + d * wing};
  band(cr, flick, 0, 1, width * 0.95, 0.6);
  fillWith(cr, colour);
  cairo_new_path(cr);
}

// One lash from `p`, leaving along `n` and sweeping towards the outer corner at its tip.
void lash(cairo_t* cr, Pt p, Pt n, double l, double curl, double tipLift) {
  const Pt c1 = p + n * (l * 0.5);
  const Pt c2 = p + n * (l * 0.88) + Pt{curl * l * 0.2, 0};
  const Pt tip = p + n * (l * 0.82) + Pt{curl * l * 0.55, tipLift * l};
  cairo_move_to(cr, p.x, p.y);
  cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, tip.x, tip.y);
}

}  // namespace

void drawHeadSkin(cairo_t* cr) {
  const double ax = face(F::Axis).x;
  const Pt hc = face(F::HeadCentre), hs = face(F::HeadSize);
  const Pt neck = face(F::NeckBase), shL = face(F::ShoulderL), shR = face(F::ShoulderR);
  const Pt armL = face(F::ArmL), armR = face(F::ArmR);
  // Neck, shoulders and arms, in one shape down past the bottom of the close-up.
  cairo_new_path(cr);
  cairo_move_to(cr, ax - neck.x, hc.y - 120);
  cairo_line_to(cr, ax - neck.x, neck.y + 30);
  cairo_curve_to(cr, ax - neck.x - 10, neck.y - 20, shL.x + 110, shL.y + 70, shL.x + 20, shL.y + 10);
  cairo_curve_to(cr, shL.x - 30, shL.y - 20, armL.x - 60, armL.y + 40, armL.x - 60, armL.y - 400);
  cairo_line_to(cr, armR.x + 60, armR.y - 400);
  cairo_curve_to(cr, armR.x + 60, armR.y + 40, shR.x + 30, shR.y - 20, shR.x - 20, shR.y + 10);
  cairo_curve_to(cr, shR.x - 110, shR.y + 70, ax + neck.x + 10, neck.y - 20, ax + neck.x, neck.y + 30);
  cairo_line_to(cr, ax + neck.x, hc.y - 120);
  cairo_close_path(cr);
  vFill(cr, neck.y + 100, armL.y - 300, kSkin, darker(kSkin, 0.05));
  cairo_new_path(cr);
  // Shade under the chin and the line between arms and chest.
  ellipsePath(cr, ax, neck.y + 150, neck.x + 6, 60);
  setColor(cr, hex(0xB8764C, 0.35));
  cairo_fill(cr);
  for (double side : {-1.0, 1.0}) {
    const double x = side < 0 ? armL.x + 56 : armR.x - 56;
    cairo_move_to(cr, x, armL.y + 60);
    cairo_curve_to(cr, x - side * 4, armL.y + 20, x - side * 6, armL.y - 20, x - side * 8, armL.y - 400);
    strokeWith(cr, hex(0xB8764C, 0.5), 5);
    cairo_new_path(cr);
    // Collarbones.
    cairo_move_to(cr, ax + side * 40, neck.y - 40);
    cairo_curve_to(cr, ax + side * 90, neck.y - 30, ax + side * 150, neck.y - 35, ax + side * 190, neck.y - 55);
    strokeWith(cr, hex(0xC98A62, 0.55), 4);
    cairo_new_path(cr);
  }
  // Ears.
  for (F e : {F::EarL, F::EarR}) {
    const Pt c = face(e);
    const double side = c.x < ax ? -1 : 1;
    ellipsePath(cr, c.x, c.y, 30, 54);
    fillWith(cr, kSkin);
    strokeWith(cr, kSkinShade, 3);
    cairo_new_path(cr);
    ellipsePath(cr, c.x + side * 4, c.y + 6, 14, 32);
    setColor(cr, hex(0xC98A62, 0.6));
    cairo_fill(cr);
  }
  // The face.
  cairo_new_path(cr);
  const double top = hc.y + hs.y, chin = face(F::Chin).y;
  cairo_move_to(cr, ax, top);
  cairo_curve_to(cr, ax + hs.x * 0.6, top, ax + hs.x, hc.y + 150, ax + hs.x, hc.y + 10);
  cairo_curve_to(cr, ax + hs.x, hc.y - 140, ax + 100, chin + 6, ax, chin);
  cairo_curve_to(cr, ax - 100, chin + 6, ax - hs.x, hc.y - 140, ax - hs.x, hc.y + 10);
  cairo_curve_to(cr, ax - hs.x, hc.y + 150, ax - hs.x * 0.6, top, ax, top);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(ax - 30, hc.y + 40, 40, ax, hc.y - 20, hs.y * 1.05);
  cairo_pattern_add_color_stop_rgba(p, 0, kSkinLight.r, kSkinLight.g, kSkinLight.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.55, kSkin.r, kSkin.g, kSkin.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, kSkinShade.r, kSkinShade.g, kSkinShade.b, 1);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  strokeWith(cr, hex(0xB97A50, 0.8), 3);
  cairo_new_path(cr);
  // A natural warmth on the cheeks.
  for (F c : {F::CheekL, F::CheekR}) softGlow(cr, face(c).x, face(c).y, 70, hex(0xF08A7A, 0.25));
  // The nose: a soft bridge shadow, the tip and the nostrils.
  const Pt tip = face(F::NoseTip);
  cairo_move_to(cr, tip.x - 6, tip.y + 70);
  cairo_curve_to(cr, tip.x - 10, tip.y + 40, tip.x - 22, tip.y + 20, tip.x - 20, tip.y + 2);
  strokeWith(cr, hex(0xB97A50, 0.45), 4);
  cairo_new_path(cr);
  cairo_move_to(cr, tip.x - 22, tip.y + 4);
  cairo_curve_to(cr, tip.x - 14, tip.y - 10, tip.x + 14, tip.y - 10, tip.x + 22, tip.y + 4);
  strokeWith(cr, hex(0xA86A42, 0.85), 4.5);
  cairo_new_path(cr);
  ellipsePath(cr, tip.x, tip.y + 10, 10, 7);
  setColor(cr, hex(0xFFFFFF, 0.35));
  cairo_fill(cr);
}

void drawEyeWhites(cairo_t* cr) {
  for (const Eye& e : eyes) {
    eyePath(cr, e);
    fillWith(cr, hex(0xFFFDFB));
    cairo_new_path(cr);
    // The lid's soft shadow on the white.
    cairo_save(cr);
    eyePath(cr, e);
    cairo_clip(cr);
    ellipsePath(cr, e.c.x, e.c.y + 48, 80, 30);
    setColor(cr, hex(0xC9B8C8, 0.45));
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void drawIrises(cairo_t* cr, int colour) {
  struct Iris {
    Rgba outer, inner;
  };
  static constexpr Iris kIris[] = {
      {hex(0x3A2012), hex(0x8A5A2E)},  // deep brown
      {hex(0x4A3A10), hex(0xB08A2A)},  // hazel
      {hex(0x0F4A2A), hex(0x3FAE6A)},  // green
      {hex(0x10356E), hex(0x4C9BE8)},  // blue
      {hex(0x3C1F5E), hex(0x9A6BD6)},  // violet
  };
  const Iris& ir = kIris[std::clamp(colour, 1, 5) - 1];
  for (const Eye& e : eyes) {
    cairo_save(cr);
    eyePath(cr, e);
    cairo_clip(cr);
    const double cx = e.c.x - e.side * 4, cy = e.c.y + 4, r = 34;
    cairo_new_path(cr);
    ellipsePath(cr, cx, cy, r, r);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy - 8, 4, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, ir.inner.r, ir.inner.g, ir.inner.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.7, mix(ir.inner, ir.outer, 0.4).r, mix(ir.inner, ir.outer, 0.4).g,
                                      mix(ir.inner, ir.outer, 0.4).b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, ir.outer.r, ir.outer.g, ir.outer.b, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeWith(cr, darker(ir.outer, 0.4), 3);
    cairo_new_path(cr);
    // Fine spokes of the iris.
    setColor(cr, lighter(ir.inner, 0.35));
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 18; ++i) {
      const double a = i * kPi / 9;
      cairo_move_to(cr, cx + 17 * std::cos(a), cy + 17 * std::sin(a));
      cairo_line_to(cr, cx + 29 * std::cos(a), cy + 29 * std::sin(a));
    }
    cairo_stroke(cr);
    ellipsePath(cr, cx, cy, 15, 15);
    setColor(cr, hex(0x120A08));
    cairo_fill(cr);
    ellipsePath(cr, cx + 10, cy + 12, 10, 8);
    setColor(cr, hex(0xFFFFFF, 0.95));
    cairo_fill(cr);
    ellipsePath(cr, cx - 11, cy - 12, 5, 4);
    setColor(cr, hex(0xFFFFFF, 0.8));
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

namespace {
struct LashStyle {
  int count;
  double length;
  double curl;    // how far the tips sweep outwards
  double line;    // width of the lid line
  double wing;    // length of the liner wing (0 none)
  Rgba colour;
  bool lower;     // lower lashes
  bool doubled;   // a second, shorter row
};
// Set 1: everyday lashes, from natural to full. Set 2: dramatic lashes with coloured liner.
constexpr LashStyle kLashes[2][6] = {
    {{7, 16, 0.35, 5, 0, hex(0x2A1A14), false, false},
     {9, 22, 0.5, 6, 0, hex(0x140C0A), true, false},
     {11, 28, 0.7, 6.5, 8, hex(0x0A0606), true, false},
     {8, 34, 0.9, 7, 0, hex(0x3B2418), false, true},
     {13, 24, 0.45, 8, 14, hex(0x000000), true, true},
     {6, 40, 1.1, 6, 4, hex(0x1B1230), false, false}},
    {{12, 36, 0.8, 9, 26, hex(0x0B0B2E), true, false},
     {10, 30, 0.6, 10, 34, hex(0x4A0E3A), true, true},
     {14, 42, 1.0, 8, 20, hex(0x06331E), false, true},
     {9, 46, 1.2, 11, 40, hex(0x000000), true, false},
     {16, 26, 0.5, 9, 30, hex(0x5A2A0A), true, true},
     {11, 50, 1.3, 12, 46, hex(0x18083A), false, true}},
};
}  // namespace

void drawLashes(cairo_t* cr, int set, int item, bool open) {
  const LashStyle& st = kLashes[std::clamp(set, 1, 2) - 1][std::clamp(item, 1, 6) - 1];
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const Eye& e : eyes) {
    enterEye(cr, e);
    if (open) {
      liner(cr, kUpperLid, st.line, st.wing, 0.55, st.colour);
      // The lashes rise from the lid line and sweep out towards the temple, longest at the
      // outer corner.
      for (int row = 0; row < (st.doubled ? 2 : 1); ++row) {
        const double len = st.length * (row == 0 ? 1.0 : 0.6);
        const int n = st.count + row * 3;
        for (int i = 0; i < n; ++i) {
          const double t = 0.22 + 0.74 * (i + 0.5 * row + 0.5) / n;
          lash(cr, kUpperLid.at(t), kUpperLid.normal(t), len * (0.6 + 0.5 * t), st.curl * (0.4 + t), 0.05);
        }
      }
      strokeWith(cr, st.colour, 2.6);
      cairo_new_path(cr);
      if (st.lower) {
        // A few short lashes under the outer half of the lower lid (which runs outer to inner,
        // so its left-hand normal points down).
        for (int i = 0; i < 6; ++i) {
          const double t = 0.12 + 0.08 * i;
          lash(cr, kLowerLid.at(t), kLowerLid.normal(t), 9 + 3 * (1 - t), 0.6, 0);
        }
        strokeWith(cr, mix(st.colour, kSkinShade, 0.2), 1.8);
        cairo_new_path(cr);
      }
    } else {
      // Shut: the crease of the lid, then the lash line low across the eye with the lashes
      // hanging from it and curling out at their tips.
      band(cr, kShutCrease, 0, 1, 1.2, 2.8);
      fillWith(cr, hex(0xB97A50, 0.55));
      cairo_new_path(cr);
      liner(cr, kShutLid, st.line * 0.85, st.wing * 0.8, 0.4, st.colour);
      for (int row = 0; row < (st.doubled ? 2 : 1); ++row) {
        const double len = st.length * (row == 0 ? 0.62 : 0.4);
        const int n = st.count + row * 3;
        for (int i = 0; i < n; ++i) {
          const double t = 0.2 + 0.76 * (i + 0.5 * row + 0.5) / n;
          lash(cr, kShutLid.at(t), kShutLid.normal(t) * -1, len * (0.6 + 0.5 * t), st.curl * (0.3 + t), 0.1);
        }
      }
      strokeWith(cr, st.colour, 2.4);
      cairo_new_path(cr);
    }
    cairo_restore(cr);
  }
}

namespace {
// The eyebrow pictures by number: 1 is the bride's own brow (the default wherever she is
// drawn, and what the remover brings back), 2 and 3 are the brows of pencils 2 and 3, and 4
// that of pencil 1, which therefore paints a colour of its own rather than her own brow's.
// Dark brown, soft black, auburn and taupe lie at least 27 (CIE76) apart, so a stroke with
// any pencil shows on any brow.
constexpr Rgba kBrowPictures[] = {hex(0x4A2A1A), hex(0x121015), hex(0xA0481E), hex(0x8C7A6B)};
constexpr int kPencilPicture[] = {4, 2, 3};
}  // namespace

Rgba browColour(int pencil) { return kBrowPictures[kPencilPicture[std::clamp(pencil, 1, 3) - 1] - 1]; }

namespace {

// The one outline every eyebrow picture shares: a soft arch, blunt at the nose and tapering
// to a point at the temple. The inner ends stay far enough apart that a brush stroke along
// one brow never reaches the other.
void browPath(cairo_t* cr, Pt c, double side) {
  const double in = c.x - side * 64, out = c.x + side * 80;
  cairo_new_path(cr);
  cairo_move_to(cr, in, c.y - 8);
  cairo_curve_to(cr, in - side * 2, c.y + 4, in + side * 30, c.y + 16, c.x + side * 10, c.y + 18);
  cairo_curve_to(cr, c.x + side * 40, c.y + 19, out - side * 12, c.y + 4, out, c.y - 14);
  cairo_curve_to(cr, out - side * 22, c.y - 2, c.x + side * 36, c.y + 5, c.x + side * 8, c.y + 3);
  cairo_curve_to(cr, in + side * 30, c.y + 1, in + side * 8, c.y - 6, in, c.y - 8);
  cairo_close_path(cr);
}

}  // namespace

// Every brow has the same outline and differs only in colour, so that a pencil repaints the
// brow the player strokes and nothing else. The painting lays the canvas copy of brow 1 over
// the pencil's brow; brow 1 alone carries a 2.5 px rim of its own colour around the outline,
// so every pixel a pencil's brow touches (its soft edge included, at any scale the texture
// is filtered at) lies under a fully opaque pixel of that copy and stays hidden until the
// brush opens it. Inside the outline the brows are opaque: the hairs are shades, not holes.
void drawBrows(cairo_t* cr, int style) {
  const Rgba colour = kBrowPictures[std::clamp(style, 1, 4) - 1];
  for (F id : {F::BrowL, F::BrowR}) {
    const Pt c = face(id);
    const double side = c.x < face(F::Axis).x ? -1 : 1;
    browPath(cr, c, side);
    if (style == 1) {
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      setColor(cr, colour);
      cairo_set_line_width(cr, 5);
      cairo_stroke_preserve(cr);
    }
    const double in = c.x - side * 64, out = c.x + side * 80;
    cairo_pattern_t* p = cairo_pattern_create_linear(in, 0, out, 0);
    const Rgba head = lighter(colour, 0.22), tail = darker(colour, 0.15);
    cairo_pattern_add_color_stop_rgb(p, 0, head.r, head.g, head.b);
    cairo_pattern_add_color_stop_rgb(p, 0.45, colour.r, colour.g, colour.b);
    cairo_pattern_add_color_stop_rgb(p, 1, tail.r, tail.g, tail.b);
    cairo_set_source(cr, p);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Fine hairs, rising at the nose and lying down towards the temple.
    const Rgba hair = lighter(colour, 0.18);
    cairo_set_line_width(cr, 1.1);
    cairo_set_source_rgb(cr, hair.r, hair.g, hair.b);
    for (int i = 0; i < 22; ++i) {
      const double t = (i + 0.5) / 22;
      const double x = in + (out - in) * t;
      const double y = c.y - 6 + 20 * std::sin(kPi * std::min(1.0, t * 1.15)) * (1 - 0.4 * t);
      const double lean = side * (4 + 12 * t);
      cairo_move_to(cr, x - lean * 0.5, y - 7 + 6 * t);
      cairo_line_to(cr, x + lean, y + 6 - 4 * t);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

Rgba lipstickColour(int item) {
  static constexpr Rgba kLip[] = {hex(0xD23A55), hex(0xB0102A), hex(0xE86A7A), hex(0x8E1B4A),
                                  hex(0xF0505A), hex(0xC25A3A), hex(0x7A1020), hex(0xE23D8C),
                                  hex(0xA84A5A), hex(0xFF7A5A), hex(0x5E1A3A), hex(0xD4826E)};
  return kLip[std::clamp(item, 1, 12) - 1];
}

void drawLips(cairo_t* cr, Rgba colour) {
  const Pt c = face(F::Lips), s = face(F::LipSize);
  const double l = c.x - s.x, r = c.x + s.x, y = c.y + 4;
  cairo_new_path(cr);
  // Upper lip with its bow.
  cairo_move_to(cr, l, y + 2);
  cairo_curve_to(cr, l + 16, y + 14, c.x - 30, y + s.y - 2, c.x - 13, y + s.y - 1);
  cairo_curve_to(cr, c.x - 6, y + s.y - 1, c.x - 3, y + s.y - 6, c.x, y + s.y - 7);
  cairo_curve_to(cr, c.x + 3, y + s.y - 6, c.x + 6, y + s.y - 1, c.x + 13, y + s.y - 1);
  cairo_curve_to(cr, c.x + 30, y + s.y - 2, r - 16, y + 14, r, y + 2);
  cairo_curve_to(cr, c.x + 30, y - 3, c.x - 30, y - 3, l, y + 2);
  cairo_close_path(cr);
  vFill(cr, y + s.y, y, lighter(colour, 0.05), darker(colour, 0.2));
  cairo_new_path(cr);
  // Lower lip.
  cairo_move_to(cr, l, y + 2);
  cairo_curve_to(cr, c.x - 30, y - 3, c.x + 30, y - 3, r, y + 2);
  cairo_curve_to(cr, r - 10, y - 30, l + 10, y - 30, l, y + 2);
  cairo_close_path(cr);
  vFill(cr, y, y - s.y - 2, colour, darker(colour, 0.15));
  cairo_new_path(cr);
  // Parting line and a soft highlight.
  cairo_move_to(cr, l + 2, y + 2);
  cairo_curve_to(cr, c.x - 30, y - 3, c.x + 30, y - 3, r - 2, y + 2);
  strokeWith(cr, darker(colour, 0.5), 2.5);
  cairo_new_path(cr);
  ellipsePath(cr, c.x - 4, y - 14, 18, 5);
  setColor(cr, hex(0xFFFFFF, 0.3));
  cairo_fill(cr);
}

Rgba eyeShadowColour(int item) {
  static constexpr Rgba kShadow[] = {hex(0xD9A23A), hex(0xE0608A), hex(0x8A3FC0), hex(0x1AA0A0), hex(0x9A5A2A),
                                     hex(0xC0202A), hex(0x3A9A3A), hex(0x2A5AD0), hex(0xB8B8C8), hex(0xE09070)};
  return kShadow[std::clamp(item, 1, 10) - 1];
}

namespace {

// The lid of one eye, in the eye's frame: below along the shut lid's lash line (a hair under
// it, so the liner covers the seam), above along an arch that follows the lid's curve and
// leaves bare skin under the brow. Open, the whites drawn over it hide all of it below the
// upper lash line; shut, it is the whole lid from the lashes to the crease and above.
void lidPath(cairo_t* cr) {
  const Pt in = kShutLid.at(0), out = kShutLid.at(1);
  cairo_new_path(cr);
  cairo_move_to(cr, in.x, in.y - 1.5);
  cairo_curve_to(cr, kShutLid.p1.x, kShutLid.p1.y - 1.5, kShutLid.p2.x, kShutLid.p2.y - 1.5, out.x, out.y - 1.5);
  cairo_curve_to(cr, kEyeA * 0.7, kEyeB * 2.0, -kEyeA * 0.55, kEyeB * 1.95, in.x, in.y - 1.5);
  cairo_close_path(cr);
}

}  // namespace

void drawEyeShadow(cairo_t* cr, int item) {
  const Rgba c = eyeShadowColour(item);
  const Rgba deep = darker(c, 0.35);
  for (const Eye& e : eyes) {
    enterEye(cr, e);
    cairo_push_group(cr);
    lidPath(cr);
    cairo_clip_preserve(cr);
    // Full colour on the lid, from the lashes up past the open lid line, fading towards the
    // brow.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, kEyeB * 1.05, 0, kEyeB * 1.6);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Every other shade deepens the lifted outer corner; the rest shimmer in the middle.
    if (item % 2 == 0) {
      const double qx = kEyeA * 0.68, qy = kEyeB * 0.55;
      cairo_pattern_t* q = cairo_pattern_create_radial(qx, qy, 2, qx, qy, 40);
      cairo_pattern_add_color_stop_rgba(q, 0, deep.r, deep.g, deep.b, 0.9);
      cairo_pattern_add_color_stop_rgba(q, 1, deep.r, deep.g, deep.b, 0);
      cairo_set_source(cr, q);
      cairo_paint(cr);
      cairo_pattern_destroy(q);
    } else {
      softGlow(cr, 0, kEyeB * 1.15, 24, lighter(c, 0.6));
      softGlow(cr, 0, kEyeB * 0.3, 26, lighter(c, 0.45));
    }
    cairo_pop_group_to_source(cr);
    // Fading out at both corners, where no lash line borders the whites.
    cairo_pattern_t* fade = cairo_pattern_create_linear(-kEyeA, 0, kEyeA, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0.2, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(fade, 0.8, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    cairo_restore(cr);
  }
}

Rgba cheekColour(int item) {
  static constexpr Rgba kCheek[] = {hex(0xFF6F7F), hex(0xFF9A6A), hex(0xE0508A), hex(0xC8604A), hex(0xFF7AC0)};
  return kCheek[std::clamp(item, 1, 5) - 1];
}

void drawCheekGlow(cairo_t* cr, int item) {
  const Rgba c = cheekColour(item);
  const double radius = 58 + 6 * item;
  for (F id : {F::CheekL, F::CheekR}) {
    const Pt p = face(id);
    softGlow(cr, p.x, p.y, radius, Rgba{c.r, c.g, c.b, 0.6});
    // The shimmer: a few sparkles, a different pattern per item.
    Rng rng(static_cast<uint64_t>(item) * 31 + (p.x < 372 ? 1 : 2));
    for (int i = 0; i < 3 + item; ++i) {
      const double a = rng.range(0, 2 * kPi), d = rng.range(0, radius * 0.55);
      drawSparkle(cr, p.x + d * std::cos(a), p.y + d * std::sin(a), rng.range(4, 8), hex(0xFFFFFF, 0.75));
    }
  }
}

namespace {

void addLayer(Pack& pack, const std::string& name, const Frame& frame, void (*draw)(cairo_t*, int), int item) {
  Layer l(frame);
  draw(l.cr(), item);
  pack.addImage(name, l.surface());
}

// The glow lies on the lid like the shadow: a warm sheen and sparkles in the band between the
// upper lash line and the brow, seen open and shut, and more over the eye itself, which the
// whites hide while the eye is open and the shut lid shows.
void drawEyeShadowGlow(cairo_t* cr) {
  for (const Eye& e : eyes) {
    enterEye(cr, e);
    softGlow(cr, 0, kEyeB * 0.7, 66, hex(0xFFF0C0, 0.45));
    Rng rng(e.side < 0 ? 11 : 12);
    for (int i = 0; i < 18; ++i) {
      const double t = 0.12 + 0.76 * rng.uniform();
      const Pt top = kUpperLid.at(t), bottom = kShutLid.at(t);
      // Every third sparkle above the open lid line, the others on the lid over the eye.
      const double y = i % 3 == 0 ? top.y + rng.range(6, 16) : bottom.y + 9 + (top.y - bottom.y - 16) * rng.uniform();
      drawSparkle(cr, top.x, y, rng.range(4, 8), i % 3 ? hex(0xFFFFFF, 0.9) : hex(0xFFE27A, 0.95));
    }
    cairo_restore(cr);
  }
}

void drawLipGloss(cairo_t* cr) {
  const Pt c = face(F::Lips), s = face(F::LipSize);
  ellipsePath(cr, c.x - 8, c.y - 12, 24, 7);
  setColor(cr, hex(0xFFFFFF, 0.65));
  cairo_fill(cr);
  ellipsePath(cr, c.x - 22, c.y + 18, 10, 4);
  setColor(cr, hex(0xFFFFFF, 0.5));
  cairo_fill(cr);
  ellipsePath(cr, c.x + 22, c.y + 18, 10, 4);
  cairo_fill(cr);
  softGlow(cr, c.x, c.y, s.x, hex(0xFFD0E0, 0.35));
  drawSparkle(cr, c.x + 26, c.y - 10, 9, hex(0xFFFFFF, 0.95));
  drawSparkle(cr, c.x - 34, c.y + 4, 6, hex(0xFFFFFF, 0.9));
}

void drawLiner(cairo_t* cr) {
  for (const Eye& e : eyes) {
    enterEye(cr, e);
    liner(cr, kUpperLid, 6, 30, 0.55, hex(0x0A0A0A));
    cairo_restore(cr);
  }
}

// The plain blouse of the close-up, the veil behind the head and the drape over a shoulder.
constexpr Rgba kClothPink = hex(0xD8336A);
constexpr Rgba kClothRed = hex(0xB3122E);

void drawDefaultCloth(cairo_t* cr) {
  const double ax = face(F::Axis).x;
  const Pt shL = face(F::ShoulderL), shR = face(F::ShoulderR), neck = face(F::NeckBase);
  cairo_new_path(cr);
  cairo_move_to(cr, shL.x - 60, -10);
  cairo_line_to(cr, shL.x - 40, shL.y - 10);
  cairo_curve_to(cr, shL.x + 10, shL.y + 46, ax - 170, neck.y - 22, ax - 120, neck.y - 30);
  cairo_curve_to(cr, ax - 80, neck.y - 110, ax - 40, neck.y - 150, ax, neck.y - 155);
  cairo_curve_to(cr, ax + 40, neck.y - 150, ax + 80, neck.y - 110, ax + 120, neck.y - 30);
  cairo_curve_to(cr, ax + 170, neck.y - 22, shR.x - 10, shR.y + 46, shR.x + 40, shR.y - 10);
  cairo_line_to(cr, shR.x + 60, -10);
  cairo_close_path(cr);
  vFill(cr, shL.y + 40, -10, lighter(kClothPink, 0.1), darker(kClothPink, 0.2));
  cairo_new_path(cr);
  // The gold border of the neckline.
  cairo_move_to(cr, ax - 120, neck.y - 30);
  cairo_curve_to(cr, ax - 80, neck.y - 110, ax - 40, neck.y - 150, ax, neck.y - 155);
  cairo_curve_to(cr, ax + 40, neck.y - 150, ax + 80, neck.y - 110, ax + 120, neck.y - 30);
  strokeWith(cr, kGold, 12);
  strokeWith(cr, kGoldLight, 4);
  cairo_new_path(cr);
  for (int i = 0; i < 9; ++i) {
    const double t = (i + 0.5) / 9.0;
    const double x = ax - 100 + 200 * t;
    const double y = neck.y - 60 - 90 * std::sin(kPi * t);
    drawFlower(cr, x, y, 7, 5, kGoldLight, kGold);
  }
}

void drawDefaultClothBack(cairo_t* cr) {
  const double ax = face(F::Axis).x;
  cairo_new_path(cr);
  cairo_move_to(cr, ax - 300, -10);
  cairo_curve_to(cr, ax - 330, 400, ax - 300, 900, ax, 1000);
  cairo_curve_to(cr, ax + 300, 900, ax + 330, 400, ax + 300, -10);
  cairo_close_path(cr);
  vFill(cr, 1000, 0, hex(0xC8203F, 0.85), hex(0x8A0F25, 0.9));
  strokeWith(cr, kGold, 14);
  cairo_new_path(cr);
  Rng rng(5);
  for (int i = 0; i < 70; ++i) {
    const double x = ax + rng.range(-280, 280), y = rng.range(20, 900);
    drawSparkle(cr, x, y, rng.range(3, 7), hex(0xFFD86A, 0.8));
  }
}

void drawDefaultClothFront(cairo_t* cr) {
  const Pt shL = face(F::ShoulderL);
  cairo_new_path(cr);
  cairo_move_to(cr, shL.x - 70, shL.y + 30);
  cairo_curve_to(cr, shL.x + 20, shL.y + 90, shL.x + 120, shL.y + 40, shL.x + 150, -20);
  cairo_line_to(cr, shL.x - 90, -20);
  cairo_close_path(cr);
  vFill(cr, shL.y + 90, -20, hex(0xE8456E, 0.95), hex(0xA81E45, 0.95));
  cairo_new_path(cr);
  cairo_move_to(cr, shL.x - 70, shL.y + 30);
  cairo_curve_to(cr, shL.x + 20, shL.y + 90, shL.x + 120, shL.y + 40, shL.x + 150, -20);
  strokeWith(cr, kGold, 16);
  strokeWith(cr, kGoldLight, 5);
  cairo_new_path(cr);
  for (int i = 0; i < 8; ++i) drawFlower(cr, shL.x - 40 + 20 * i, shL.y - 20 - 18 * i, 6, 5, kGoldLight, kGold);
}

// The region pictures of the drag tools: faint boxes whose size is what matters.
void regionPicture(Pack& pack, const char* name, int w, int h) {
  Canvas c(w, h);
  roundedRect(c.cr(), 1, 1, w - 2, h - 2, 12);
  setColor(c.cr(), hex(0xFFFFFF, 0.08));
  cairo_fill(c.cr());
  pack.addImage(name, c.surface());
}

}  // namespace

void addFacePictures(Pack& pack) {
  {
    Layer body(kFrameFull);
    drawHeadSkin(body.cr());
    pack.addImage("makeup_char.png", body.surface());
  }
  {
    Layer l(kFrameFull);
    drawDefaultCloth(l.cr());
    pack.addImage("makeup_default_cloth.png", l.surface());
  }
  {
    Layer l(kFrameFull);
    drawDefaultClothBack(l.cr());
    pack.addImage("makeup_default_cloth_back.png", l.surface());
  }
  {
    Layer l(kFrameFull);
    drawDefaultClothFront(l.cr());
    pack.addImage("makeup_default_cloth_front.png", l.surface());
  }
  {
    Layer l(kFrameEyes);
    drawEyeWhites(l.cr());
    pack.addImage("makeup_eye_back.png", l.surface());
  }
  for (int i = 1; i <= 5; ++i) addLayer(pack, numbered("makeup_eye_color_%d.png", i), kFrameEyes, drawIrises, i);
  for (int set = 1; set <= 2; ++set) {
    for (int i = 1; i <= 6; ++i) {
      for (bool open : {true, false}) {
        Layer l(kFrameEyes);
        drawLashes(l.cr(), set, i, open);
        pack.addImage(numbered(open ? "makeup_eye_lashes_%d_%d_open.png" : "makeup_eye_lashes_%d_%d_close.png", set, i),
                      l.surface());
      }
    }
  }
  for (int i = 1; i <= 4; ++i) addLayer(pack, numbered("makeup_eye_brow_%d.png", i), kFrameBrows, drawBrows, i);
  {
    Layer l(kFrameEyes);
    drawLiner(l.cr());
    pack.addImage("makeup_eye_liner (1).png", l.surface());
  }
  for (int i = 1; i <= 10; ++i) addLayer(pack, numbered("makeup_eyeshadow_%d.png", i), kFrameEyes, drawEyeShadow, i);
  {
    Layer l(kFrameEyes);
    drawEyeShadowGlow(l.cr());
    pack.addImage("makeup_eye_shadow_glow.png", l.surface());
  }
  for (int i = 1; i <= 5; ++i) addLayer(pack, numbered("makeup_cheekglow_%d.png", i), kFrameCheeks, drawCheekGlow, i);
  for (int i = 1; i <= 12; ++i) {
    Layer l(kFrameLips);
    drawLips(l.cr(), lipstickColour(i));
    pack.addImage(numbered("makeup_lipstick_%d.png", i), l.surface());
  }
  {
    Layer l(kFrameLips);
    drawLipGloss(l.cr());
    pack.addImage("makeup_lipstick_glow.png", l.surface());
  }
  // The eye region covers both eyes with room for the brush; the cheek region both cheeks.
  regionPicture(pack, "dummyGlow.png", 440, 230);
  regionPicture(pack, "dummyCheekGlow.png", 420, 160);
}

}  // namespace assetgen::chars
