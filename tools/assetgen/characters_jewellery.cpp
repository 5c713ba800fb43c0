// tools/assetgen/characters_jewellery.cpp — the bride's hair styles, crowns, earrings,
// necklaces, nose rings and bindis, each item a row of a table of shapes and colours.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/characters_art.h"

namespace assetgen::chars {

namespace {

constexpr double kPi = 3.14159265358979323846;

// --- Hair -------------------------------------------------------------------------------
struct HairStyle {
  Rgba colour;
  Rgba sheen;       // the light the strands catch
  // An absolute y in the y-up face space, not a distance: backOutline ends the hair exactly here,
  // so -520 is the longest style and 120 the shortest.
  double length;    // how far the back falls below the close-up (face space y)
  // Negative moves the parting left. Any non-zero value also makes drawHairFront lower the
  // hairline on the +x side, whatever the sign.
  double parting;   // x shift of the parting
  // The flags are independent of each other. drawHairBack reads waves and bun, drawHairFront reads
  // waves and braid, so a change to waves shows in both pictures.
  bool waves, bun, braid;
};
// Style numbers start at 1 and row style - 1 is used. The clamp to 4 in drawHairBack and
// drawHairFront and the two counts of 4 in addJewellery must follow the number of rows.
constexpr HairStyle kHair[] = {
    {hex(0x2A1712), hex(0x7A5444), -520, 0, false, false, false},  // long and straight
    {hex(0x4A2618), hex(0x9A6A4A), 120, -30, false, true, false},  // side parting, low bun with jasmine
    {hex(0x6E2A18), hex(0xC0704A), -480, 0, true, false, false},   // open auburn waves
    {hex(0x16141E), hex(0x5A5A78), 40, 0, false, false, true},     // blue-black braid over the shoulder
};

// Fills the current path, lighter at yTop and darker at yBottom, with yTop the larger value
// because y grows upwards. Callers clip to the same path straight afterwards, so they depend on
// the fill leaving it in place.
void hairFill(cairo_t* cr, const HairStyle& h, double yTop, double yBottom) {
  vFill(cr, yTop, yBottom, lighter(h.colour, 0.12), darker(h.colour, 0.15));
}

// A lock's strands: `n` strokes along the curves between two cubic edges (each four points),
// in shades of the hair from a little darker to its sheen, the lighter ones where the light
// falls (u from `lit0` to `lit1` across the lock). The caller clips to the lock's shape.
struct Edge {
  // Control points run from the root of the hair to its tip. Both edges given to strands must run
  // the same way, because point k of one is blended with point k of the other.
  Pt p[4];
};
Pt lerp(Pt a, Pt b, double t) { return a + (b - a) * t; }
void strands(cairo_t* cr, const HairStyle& h, const Edge& from, const Edge& to, int n, double lit0, double lit1,
             uint64_t seed, double wave = 0, double waveLength = 110) {
  // Each call starts its own generator, so the strokes of one lock do not depend on how many
  // numbers another lock has drawn. Left and right locks get different seeds to keep them from
  // being mirror copies.
  Rng rng(seed);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < n; ++i) {
    // Each strand gets its own slot of width 1/n and a random place inside it, so strands look
    // uneven but neither bunch up nor leave large gaps. With n = 16 the first lands between 0.006
    // and 0.056.
    const double u = (i + rng.range(0.1, 0.9)) / n;
    // The random number is drawn only when u lies inside the lit range, so changing lit0 or lit1
    // also changes the numbers that the later strands receive. About a quarter of the strands in
    // the range stay unlit, which breaks up the highlight.
    const bool lit = u > lit0 && u < lit1 && rng.uniform() < 0.75;
    const Rgba c = lit ? mix(h.colour, h.sheen, rng.range(0.45, 0.9)) : rng.uniform() < 0.5 ? darker(h.colour, 0.35)
                                                                                              : lighter(h.colour, 0.1);
    Pt q[4];
    // A cubic curve is linear in its control points, so blending the four points gives a curve
    // that lies the same fraction u of the way between the edges along its whole length.
    for (int k = 0; k < 4; ++k) q[k] = lerp(from.p[k], to.p[k], u);
    // A quarter radian either way keeps neighbouring strands nearly in step, so they read as one
    // wave and not as noise.
    const double phase = rng.range(-0.25, 0.25);
    cairo_new_path(cr);
    // The curve is evaluated by hand in 48 segments, because the sideways wave has to be added to
    // each point and cairo_curve_to could not do that.
    for (int k = 0; k <= 48; ++k) {
      const double t = k / 48.0, v = 1 - t;
      // The four cubic Bezier weights, which add up to 1. Halfway, at k = 24, they are 1/8, 3/8,
      // 3/8 and 1/8.
      Pt p = q[0] * (v * v * v) + q[1] * (3 * v * v * t) + q[2] * (3 * v * t * t) + q[3] * (t * t * t);
      // Waves grow from nothing at the top of the lock.
      p.x += wave * t * std::sin((q[0].y - p.y) / waveLength * 2 * kPi + phase);
      // After cairo_new_path there is no current point, so the first cairo_line_to acts as a move.
      // The other loops here that open a path with cairo_line_to rely on the same rule.
      cairo_line_to(cr, p.x, p.y);
    }
    // Partly transparent, so crossing strands build up tone and the gradient of the fill still
    // shows through.
    setColor(cr, Rgba{c.r, c.g, c.b, lit ? 0.8 : 0.55});
    cairo_set_line_width(cr, lit ? rng.range(2, 3.5) : rng.range(1.5, 4));
    cairo_stroke(cr);
  }
}

void jasmine(cairo_t* cr, double cx, double cy, double r) {
  drawFlower(cr, cx, cy, r, 6, hex(0xFFFFF4), hex(0xF4E27A));
}

// The volume around the head, falling behind the shoulders.
void backOutline(cairo_t* cr, const HairStyle& h) {
  // Only builds the path and paints nothing; drawHairBack fills it and then clips to it. The path
  // runs from the top of the head down the +x side, across at h.length and up the other side as
  // its mirror image.
  const double ax = face(F::Axis).x;
  const Pt hc = face(F::HeadCentre);
  // Moves only a control point, whose weight on the curve is at most 4/9, so a flare of 30 pushes
  // the edge itself out by about 13.
  const double flare = h.waves ? 30 : 0;
  cairo_new_path(cr);
  cairo_move_to(cr, ax, hc.y + 370);
  cairo_curve_to(cr, ax + 200, hc.y + 370, ax + 270, hc.y + 220, ax + 262, hc.y);
  cairo_curve_to(cr, ax + 255, hc.y - 250, ax + 280 + flare, h.length + 300, ax + 240, h.length);
  cairo_line_to(cr, ax - 240, h.length);
  cairo_curve_to(cr, ax - 280 - flare, h.length + 300, ax - 255, hc.y - 250, ax - 262, hc.y);
  cairo_curve_to(cr, ax - 270, hc.y + 220, ax - 200, hc.y + 370, ax, hc.y + 370);
  cairo_close_path(cr);
}

// One wavy lock for the open waves: a ribbon down the side whose centre line snakes, filled
// and then combed with strands of its own.
void waveLock(cairo_t* cr, const HairStyle& h, double x0, double top, double bottom, double side, double phase,
              uint64_t seed) {
  constexpr int kSteps = 60;
  // w0 and w1 are half widths: the lock is 16 wide at the top, 52 wide at 15 percent of its length
  // and 24 wide at the tip.
  const double amp = 16, period = 120, w0 = 26, w1 = 12;
  // The lock starts thin under the hair above it, swells, and thins again to its tip.
  auto halfWidth = [&](double t) { return t < 0.15 ? 8 + (w0 - 8) * t / 0.15 : w0 + (w1 - w0) * (t - 0.15) / 0.85; };
  // The sway fades in over the first third of the lock, so at t = 0 the centre is exactly x0
  // whatever the phase, and at t = 1/6 the swing has half its size, 8. The side term drifts the
  // tip 18 outwards.
  auto centre = [&](double t) {
    const double y = top + (bottom - top) * t;
    return Pt{x0 + side * 18 * t + amp * std::min(1.0, t * 3) * std::sin((top - y) / period * 2 * kPi + phase), y};
  };
  cairo_new_path(cr);
  // Down the left edge and then back up the right one, which gives a single closed ribbon. The
  // half width is measured horizontally and not across the centre line, so the ribbon looks
  // thinner where it slants.
  for (int i = 0; i <= kSteps; ++i) {
    const double t = double(i) / kSteps;
    const Pt c = centre(t);
    cairo_line_to(cr, c.x - halfWidth(t), c.y);
  }
  for (int i = kSteps; i >= 0; --i) {
    const double t = double(i) / kSteps;
    const Pt c = centre(t);
    cairo_line_to(cr, c.x + halfWidth(t), c.y);
  }
  cairo_close_path(cr);
  hairFill(cr, h, top, bottom);
  cairo_save(cr);
  cairo_clip(cr);
  // Varies only the stroke widths; the course of the strands comes from the centre line.
  Rng rng(seed);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 6; ++i) {
    // Six strands at the middles of six equal strips: -21.7, -13, -4.3 and the same on the right.
    // The lit ones, 1 and 2, lie just left of the middle.
    const double off = -w0 + 2 * w0 * (i + 0.5) / 6;
    const bool lit = i == 1 || i == 2;
    cairo_new_path(cr);
    for (int k = 0; k <= kSteps; ++k) {
      const double t = double(k) / kSteps;
      const Pt c = centre(t);
      // Scaling the offset by the local half width makes the strands draw together at both ends,
      // where a fixed offset would be cut off by the clip.
      cairo_line_to(cr, c.x + off * halfWidth(t) / w0, c.y);
    }
    const Rgba col = lit ? mix(h.colour, h.sheen, 0.7) : (i % 2 ? darker(h.colour, 0.35) : lighter(h.colour, 0.08));
    setColor(cr, Rgba{col.r, col.g, col.b, lit ? 0.75 : 0.5});
    cairo_set_line_width(cr, rng.range(1.8, 3.2));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// The bun: a coil of hair, its strands wound round from the rim to the middle.
void bun(cairo_t* cr, const HairStyle& h, Pt c) {
  ellipsePath(cr, c.x, c.y, 95, 85);
  // The ellipse stays current after the fill and becomes the clip below, which keeps the thick
  // strokes inside the rim.
  hairFill(cr, h, c.y + 85, c.y - 85);
  cairo_save(cr);
  cairo_clip(cr);
  Rng rng(21);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 22; ++i) {
    // Starting radii go from 90 down to 14.4 in steps of 3.6, and each strand starts at a random
    // angle so that the ends do not line up. Whether it is lit is tested at a0 + 0.7 pi, the
    // middle of its sweep.
    const double r0 = 90 - i * 3.6, a0 = rng.range(0, 2 * kPi);
    cairo_new_path(cr);
    for (int k = 0; k <= 40; ++k) {
      // Each strand turns 252 degrees while its radius shrinks by a quarter, the first from 90 to
      // 67.5, which gives the wound look. The factor 0.9 on y flattens it to match the 95 by 85
      // ellipse.
      const double a = a0 + k * kPi * 1.4 / 40, r = r0 * (1 - 0.25 * k / 40.0);
      cairo_line_to(cr, c.x + r * std::cos(a), c.y + r * 0.9 * std::sin(a));
    }
    // The light falls on the coil's upper left.
    const bool lit = std::sin(a0 + 0.7 * kPi) > 0.3;
    const Rgba col = lit ? mix(h.colour, h.sheen, 0.7) : darker(h.colour, 0.3);
    setColor(cr, Rgba{col.r, col.g, col.b, lit ? 0.75 : 0.55});
    cairo_set_line_width(cr, rng.range(2, 3.5));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
}

// A three-strand plait: lobes that lean left and right by turns, each tucked under the one
// below it, combed along its length and shaded where it disappears.
void braid(cairo_t* cr, const HairStyle& h, double bx, double top, int lobes, double step) {
  // The body of the plait under its lobes, so no gap shows between them.
  cairo_new_path(cr);
  // The spine is bx + 14 sin(i / 2). The lobes below and the gold ties in drawHairFront repeat
  // this formula, so all of them must change together. The half width 24 - 0.6 i stays positive up
  // to i = 39, beyond which the two edges would cross.
  for (int i = 0; i < lobes; ++i) cairo_line_to(cr, bx + 14 * std::sin(i * 0.5) - (24 - i * 0.6), top - i * step);
  for (int i = lobes - 1; i >= 0; --i) cairo_line_to(cr, bx + 14 * std::sin(i * 0.5) + (24 - i * 0.6), top - i * step);
  cairo_close_path(cr);
  fillWith(cr, darker(h.colour, 0.2));
  cairo_new_path(cr);
  // Lobes are painted from the top down. A lobe reaches about 36 above and below its centre and
  // the step used is 40, so each new lobe covers the lower tip of the one before it.
  for (int i = 0; i < lobes; ++i) {
    const double y = top - i * step;
    const double lean = i % 2 ? 1 : -1;
    const double x = bx + 14 * std::sin(i * 0.5) + lean * 13;
    const double len = 44 - i * 0.8, wid = 25 - i * 0.5;
    // This outer save undoes the move and rotation of the lobe; the inner one further down undoes
    // only the clip.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Turns local +x downwards, 0.6 radians (about 34 degrees) off the vertical and towards the
    // spine. A lobe on the right, lean 1, points along (-0.56, -0.83), so lobes from the two sides
    // cross in the middle.
    cairo_rotate(cr, -lean * 0.6 - kPi / 2);
    // The lobe: a leaf pointed at both ends along its length (local x).
    cairo_new_path(cr);
    cairo_move_to(cr, -len, 0);
    // A cubic curve with both inner controls at one height rises to 3/4 of it, so 1.25 wid gives a
    // half width of about 0.94 wid, just inside the gradient's range.
    cairo_curve_to(cr, -len * 0.5, wid * 1.25, len * 0.5, wid * 1.25, len, 0);
    cairo_curve_to(cr, len * 0.5, -wid * 1.25, -len * 0.5, -wid * 1.25, -len, 0);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -wid, 0, wid);
    const Rgba edge = darker(h.colour, 0.3), mid = mix(h.colour, h.sheen, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0, edge.r, edge.g, edge.b);
    cairo_pattern_add_color_stop_rgb(p, 0.45, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(p, 1, edge.r, edge.g, edge.b);
    cairo_set_source(cr, p);
    // The path is kept because the clip below is made from it.
    cairo_fill_preserve(cr);
    // cairo_set_source holds its own reference to the pattern, so ours can be dropped here.
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Seven strands that spread in the middle of the lobe and close up most at the tucked end. The
    // three nearest the centre take the sheen.
    for (int k = -3; k <= 3; ++k) {
      cairo_new_path(cr);
      cairo_move_to(cr, -len, k * wid * 0.22);
      cairo_curve_to(cr, -len * 0.4, k * wid * 0.42, len * 0.4, k * wid * 0.42, len, k * wid * 0.1);
      const Rgba col = std::abs(k) <= 1 ? lighter(h.sheen, 0.15) : mix(h.colour, h.sheen, 0.3);
      setColor(cr, Rgba{col.r, col.g, col.b, 0.7});
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    // Where it tucks under the next lobe down, it falls into shadow.
    cairo_pattern_t* shade = cairo_pattern_create_linear(len * 0.35, 0, len, 0);
    // A linear gradient extends its end colours by default, so everything before 0.35 len stays
    // fully transparent and keeps its colour.
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.45);
    cairo_set_source(cr, shade);
    // Paints the whole clip region, which is the lobe alone. Without the clip the shadow would
    // spread over the entire picture.
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
  }
}

}  // namespace

void drawHairBack(cairo_t* cr, int style) {
  // Out-of-range style numbers fall back to the nearest row: 0 gives style 1 and 9 gives style 4.
  const HairStyle& h = kHair[std::clamp(style, 1, 4) - 1];
  const double ax = face(F::Axis).x;
  const Pt hc = face(F::HeadCentre);
  backOutline(cr, h);
  hairFill(cr, h, hc.y + 370, h.length);
  cairo_save(cr);
  cairo_clip(cr);
  for (double side : {-1.0, 1.0}) {
    // From the crown over the back of the head and down behind the shoulders; only the
    // outer part shows beside the face and the front hair, so only it is combed.
    const Edge inner{{{ax + side * 70, hc.y + 372}, {ax + side * 215, hc.y + 300}, {ax + side * 250, hc.y - 140},
                      {ax + side * 210, h.length}}};
    const Edge outer{{{ax + side * 120, hc.y + 370}, {ax + side * 300, hc.y + 260}, {ax + side * 290, hc.y - 200},
                      {ax + side * 260, h.length}}};
    // Wavy hair gets half as many strands with a sway of 12, since the separate locks drawn next
    // cover much of it.
    strands(cr, h, inner, outer, h.waves ? 8 : 16, 0.1, 0.45, side < 0 ? 31 : 32, h.waves ? 12 : 0);
  }
  // The clip must be lifted before the locks and the bun: the bun reaches 345 left of the axis,
  // well outside the outline.
  cairo_restore(cr);
  cairo_new_path(cr);
  if (h.waves) {
    for (double side : {-1.0, 1.0}) {
      for (int k = 0; k < 4; ++k) {
        // From k = 0 to 3 each lock starts 20 further out and 20 lower and ends 30 higher, so the
        // outer locks are shorter and sit over the inner ones. Phase and seed differ for each lock
        // and side: 40 to 43 on the left, 50 to 53 on the right.
        waveLock(cr, h, ax + side * (196 + 20 * k), hc.y + 40 - 20 * k, h.length + 40 + 30 * k, side, k * 1.3 + side,
                 static_cast<uint64_t>(40 + k + (side > 0 ? 10 : 0)));
      }
    }
  }
  if (h.bun) {
    const Pt at{ax - 250, hc.y - 150};
    bun(cr, h, at);
    for (int i = 0; i < 11; ++i) {
      // Eleven flowers from 135 to 261 degrees, around the outer left of the bun. They stand about
      // 20 apart with a radius of 15, so they overlap into a garland.
      const double a = kPi * (0.15 + 0.07 * i) + kPi * 0.6;
      jasmine(cr, at.x + 92 * std::cos(a), at.y + 82 * std::sin(a), 15);
    }
  }
}

void drawHairFront(cairo_t* cr, int style) {
  const HairStyle& h = kHair[std::clamp(style, 1, 4) - 1];
  // The hair starts at px but comes down at fixed distances from ax, so a shifted parting makes
  // one sweep wider without moving the hair at the ears.
  const double ax = face(F::Axis).x, px = ax + h.parting;
  const Pt hc = face(F::HeadCentre), part = face(F::Parting);
  for (double side : {-1.0, 1.0}) {
    // One sweep from the parting over the temple to above the ear; the side opposite a
    // side parting sweeps lower.
    const double drop = (h.parting != 0 && side > 0) ? 40 : 0;
    cairo_new_path(cr);
    cairo_move_to(cr, px, part.y + 6);
    cairo_curve_to(cr, px + side * 20, hc.y + 378, ax + side * 250, hc.y + 280, ax + side * 240, hc.y + 60);
    cairo_curve_to(cr, ax + side * 236, hc.y, ax + side * 222, hc.y - 30, ax + side * 214, hc.y - 30);
    // The lower edge returns to the parting along the forehead. Subtracting drop lowers it, and
    // the inner edge given to strands subtracts the same amount so that the combing follows the
    // outline.
    cairo_curve_to(cr, ax + side * 206, hc.y + 40 - drop, ax + side * 180, hc.y + 150 - drop, ax + side * 110,
                   hc.y + 190 - drop);
    cairo_curve_to(cr, ax + side * 50, hc.y + 215 - drop, px + side * 10, hc.y + 222, px, hc.y + 216);
    cairo_close_path(cr);
    hairFill(cr, h, part.y + 100, hc.y);
    cairo_save(cr);
    cairo_clip(cr);
    // Strands fanning out of the parting and combed down over the temple, lit where the
    // sweep turns.
    const Edge top{{{px, part.y + 4}, {px + side * 30, hc.y + 380}, {ax + side * 255, hc.y + 285},
                    {ax + side * 238, hc.y - 30}}};
    // The trailing underscore keeps this local from hiding the function face().
    const Edge face_{{{px, hc.y + 200}, {ax + side * 60, hc.y + 212 - drop}, {ax + side * 185, hc.y + 150 - drop},
                      {ax + side * 206, hc.y - 30}}};
    strands(cr, h, top, face_, 26, 0.2, 0.5, side < 0 ? 51 : 52);
    cairo_restore(cr);
    cairo_new_path(cr);
    if (h.waves) {
      // Ringlets in front of the ears.
      for (int i = 0; i < 3; ++i) {
        // Each ringlet runs from y + 20 to y - 36 and the next starts 40 lower, so they overlap by
        // 16 and read as one curl.
        const double y = hc.y - 40 - i * 40;
        cairo_move_to(cr, ax + side * 212, y + 20);
        cairo_curve_to(cr, ax + side * 240, y, ax + side * 190, y - 14, ax + side * 214, y - 36);
        // Both strokes use the same path, a broad one in the hair colour and a thin sheen on top.
        // The path is cleared only after the second.
        strokeWith(cr, h.colour, 8);
        strokeWith(cr, Rgba{h.sheen.r, h.sheen.g, h.sheen.b, 0.6}, 2.5);
        cairo_new_path(cr);
      }
    }
  }
  if (h.braid) {
    // A braid over the right shoulder, with gold ties and a tassel.
    const double bx = ax + 244, top = hc.y - 60;
    constexpr int kLobes = 14;
    constexpr double kStep = 40;
    braid(cr, h, bx, top, kLobes, kStep);
    // Ties after lobes 3, 7 and 11, half a step below the centre of the lobe and on the same
    // swaying spine that braid uses.
    for (int i = 3; i < kLobes; i += 4) goldBead(cr, bx + 14 * std::sin(i * 0.5), top - i * kStep - kStep * 0.5, 10);
    // With 14 lobes this is 550 below the top. The last lobe is centred at 520 and reaches about
    // 28 further, so the tassel starts just where it ends.
    const double ty = top - kLobes * kStep + 10;
    for (int k = -2; k <= 2; ++k) {
      cairo_move_to(cr, bx, ty);
      cairo_line_to(cr, bx + k * 9, ty - 70);
      strokeWith(cr, kGold, 5);
      cairo_new_path(cr);
      goldBead(cr, bx + k * 9, ty - 74, 7);
    }
  }
}

// --- Crowns: a band over the hair and the maang tikka on the parting -------------------------
namespace {
enum class Band { None, Tiara, Pearls, Flowers, Tall, Fringe };
enum class Drop { Round, Tear, Crescent, Star, Heart };
struct CrownStyle {
  Band band;
  // Read only for Tiara and Tall, where it must be at least 2 because the spacing of the stones
  // divides by peaks - 1. An odd number puts one stone exactly in the middle.
  int peaks;
  Drop drop;
  Rgba gem;
  // Scales the stones set along a Tiara or Tall band and the pendant on the forehead; the band
  // keeps its own height and width.
  double size;
};
constexpr CrownStyle kCrowns[] = {
    {Band::Tiara, 5, Drop::Round, kGems[0], 1.0},   {Band::Pearls, 0, Drop::Tear, kGems[1], 1.0},
    {Band::Tall, 5, Drop::Round, kGems[2], 1.1},    {Band::Flowers, 0, Drop::Heart, kGems[7], 0.9},
    {Band::Fringe, 0, Drop::Star, kGems[4], 1.1},   {Band::None, 0, Drop::Crescent, kGems[5], 1.3},
    {Band::Tiara, 7, Drop::Heart, kGems[6], 0.9},   {Band::Tiara, 3, Drop::Star, kGems[7], 1.2},
    {Band::Tall, 7, Drop::Tear, kGems[3], 1.2},     {Band::None, 0, Drop::Tear, kGems[9], 0.8},
};

// The shape is built around (cx, cy) in units of r, then filled with gold, edged and given a stone
// of 0.6 r. Round is a bare stone, so it returns before the gold is laid down. Necklaces and nose
// rings use it for their drops too.
void dropShape(cairo_t* cr, Drop d, double cx, double cy, double r, Rgba gemColour) {
  cairo_new_path(cr);
  switch (d) {
    case Drop::Round:
      gem(cr, cx, cy, r, gemColour);
      return;
    case Drop::Tear:
      // With y upwards, the point is at the top, 1.6 r above the centre, and the round end is 1.3
      // r below it. Callers hang the drop by that point.
      cairo_move_to(cr, cx, cy + r * 1.6);
      cairo_curve_to(cr, cx + r * 1.4, cy - r * 0.2, cx + r, cy - r * 1.3, cx, cy - r * 1.3);
      cairo_curve_to(cr, cx - r, cy - r * 1.3, cx - r * 1.4, cy - r * 0.2, cx, cy + r * 1.6);
      break;
    case Drop::Crescent:
      cairo_arc(cr, cx, cy, r * 1.5, kPi, 2 * kPi);
      cairo_arc_negative(cr, cx, cy - r * 0.4, r * 1.1, 2 * kPi, kPi);
      cairo_close_path(cr);
      break;
    case Drop::Star:
      starPath(cr, cx, cy, r * 1.5, r * 0.7, 6, 0);
      break;
    case Drop::Heart:
      heartPath(cr, cx, cy, r * 1.3);  // y-up: the point faces the bride's nose
      break;
  }
  fillWith(cr, kGold);
  strokeWith(cr, kGoldDark, 2.5);
  cairo_new_path(cr);
  gem(cr, cx, cy, r * 0.6, gemColour);
}
}  // namespace

void drawCrown(cairo_t* cr, int item) {
  const CrownStyle& c = kCrowns[std::clamp(item, 1, 10) - 1];
  const double ax = face(F::Axis).x;
  const Pt part = face(F::Parting), hc = face(F::HeadCentre);
  const double bandY = part.y + 36;
  // The band follows the head's curve over the hair.
  auto bandPoint = [&](double t) {  // t in [-1, 1]
    // t = 0 is the top of the head, at exactly bandY, and t = -1 and 1 lie 0.9 radians to either
    // side, about 184 from the axis. There the height above hc.y + 5 has fallen to 62 percent.
    const double a = kPi / 2 - t * 0.9;
    return Pt{ax + 235 * std::cos(a), hc.y + 5 + (bandY - hc.y - 5) * std::sin(a)};
  };
  switch (c.band) {
    case Band::None:
      break;
    case Band::Tiara:
    case Band::Tall: {
      const double h = c.band == Band::Tall ? 80 : 44;
      cairo_new_path(cr);
      for (int i = 0; i <= 40; ++i) {
        const Pt p = bandPoint(-1 + i / 20.0);
        i == 0 ? cairo_move_to(cr, p.x, p.y) : cairo_line_to(cr, p.x, p.y);
      }
      for (int i = 40; i >= 0; --i) {
        const double t = -1 + i / 20.0;
        const Pt p = bandPoint(t);
        const double phase = std::cos((t + 1) * c.peaks * kPi / 2);
        const double lift = 12 + h * std::max(0.0, phase) * (1 - 0.5 * std::abs(t));
        cairo_line_to(cr, p.x, p.y + lift);
      }
      cairo_close_path(cr);
      vFill(cr, bandY + h, bandY - 30, kGoldLight, kGoldDark);
      strokeWith(cr, kGoldDark, 3);
      cairo_new_path(cr);
      for (int k = 0; k < c.peaks; ++k) {
        const double t = -1 + (2.0 * k) / (c.peaks - 1);
        // The factor 0.98 draws the end stones slightly inwards, away from the band's corners.
        const Pt p = bandPoint(t * 0.98);
        gem(cr, p.x, p.y + 14 + h * 0.45 * (1 - 0.5 * std::abs(t)), (k == c.peaks / 2 ? 13 : 8) * c.size, c.gem);
      }
      break;
    }
    case Band::Pearls:
      for (int row = 0; row < 2; ++row) {
        for (int i = 0; i <= 30; ++i) {
          const Pt p = bandPoint(-1 + i / 15.0);
          pearl(cr, p.x, p.y + row * 18, 8);
        }
      }
      break;
    case Band::Fringe:
      // A matha patti: a gold band with strings of drops over the forehead's sides.
      for (int i = 0; i <= 30; ++i) {
        const Pt p = bandPoint(-1 + i / 15.0);
        goldBead(cr, p.x, p.y, 6);
        // A string hangs from every third bead except the middle one, i = 15, where the maang
        // tikka's chain comes down. That leaves ten strings, each with the item's own colour only
        // on its lowest stone.
        if (i % 3 == 0 && i != 15) {
          for (int k = 1; k <= 3; ++k) gem(cr, p.x, p.y - k * 16, 4, k == 3 ? c.gem : kGems[0]);
        }
      }
      break;
    case Band::Flowers:
      for (int i = 0; i <= 14; ++i) {
        const Pt p = bandPoint(-1 + i / 7.0);
        drawFlower(cr, p.x, p.y + 8, 16, 6, i % 2 ? hex(0xFFFFF4) : hex(0xFFB0C8), hex(0xF4C23A), i * 0.4);
      }
      break;
  }
  // The maang tikka: a chain down the parting and its pendant on the forehead.
  const double dropY = hc.y + 192;
  // Reached for every band, None included, and drawn last so that the chain lies over the band.
  cairo_new_path(cr);
  cairo_move_to(cr, ax, bandY + 10);
  cairo_line_to(cr, ax, dropY + 20 * c.size);
  strokeWith(cr, kGold, 5);
  cairo_new_path(cr);
  // Beads stop 24 sizes above the pendant's centre, so they do not run into it.
  for (double y = bandY; y > dropY + 24 * c.size; y -= 14) goldBead(cr, ax, y, 4.5);
  dropShape(cr, c.drop, ax, dropY, 17 * c.size, c.gem);
  pearl(cr, ax, dropY - 28 * c.size, 5.5);
}

// --- Earrings, at both lobes --------------------------------------------------------------
namespace {
enum class Ear { Jhumka, Chandbali, Stud, Hoop, Chain };
struct EarStyle {
  Ear kind;
  double size;
  Rgba gem;
  // For Jhumka and Chandbali this chooses pearls or gold beads for the fringe. For the other kinds
  // it adds pearls, and without it nothing takes their place.
  bool pearls;
};
constexpr EarStyle kEarrings[] = {
    {Ear::Jhumka, 1.0, kGems[0], true},     {Ear::Chandbali, 1.0, kGems[1], true},
    {Ear::Stud, 1.2, kGems[4], false},      {Ear::Hoop, 1.0, kGems[2], false},
    {Ear::Chain, 1.0, kGems[3], true},      {Ear::Jhumka, 1.3, kGems[6], false},
    {Ear::Chandbali, 1.25, kGems[7], false}, {Ear::Hoop, 1.35, kGems[5], true},
    {Ear::Stud, 0.8, kGems[9], true},       {Ear::Chain, 1.3, kGems[8], false},
};
}  // namespace

void drawEarrings(cairo_t* cr, int item) {
  const EarStyle& e = kEarrings[std::clamp(item, 1, 10) - 1];
  // Both ears get the same drawing, moved but not mirrored. Everything is measured down from the
  // lobe and multiplied by the size, apart from some line widths that stay fixed.
  for (F id : {F::LobeL, F::LobeR}) {
    const Pt l = face(id);
    const double s = e.size;
    gem(cr, l.x, l.y, 8 * s, e.gem);
    switch (e.kind) {
      case Ear::Jhumka: {
        const double top = l.y - 18 * s, bottom = l.y - 78 * s;
        cairo_new_path(cr);
        cairo_move_to(cr, l.x - 6 * s, top);
        cairo_curve_to(cr, l.x - 36 * s, top - 20 * s, l.x - 34 * s, bottom + 8 * s, l.x - 38 * s, bottom);
        cairo_line_to(cr, l.x + 38 * s, bottom);
        cairo_curve_to(cr, l.x + 34 * s, bottom + 8 * s, l.x + 36 * s, top - 20 * s, l.x + 6 * s, top);
        cairo_close_path(cr);
        vFill(cr, top, bottom, kGoldLight, kGoldDark);
        strokeWith(cr, kGoldDark, 2);
        cairo_new_path(cr);
        gem(cr, l.x, (top + bottom) / 2, 8 * s, e.gem);
        // Seven beads 11 apart span 33 to each side, just inside the rim's 38.
        for (int k = -3; k <= 3; ++k) {
          if (e.pearls) pearl(cr, l.x + k * 11 * s, bottom - 7 * s, 5 * s);
          else goldBead(cr, l.x + k * 11 * s, bottom - 6 * s, 4.5 * s);
        }
        break;
      }
      case Ear::Chandbali: {
        const double cy = l.y - 50 * s;
        cairo_new_path(cr);
        // In y-up space the angles from pi to 2 pi are the lower half, so the horns point upwards.
        // The inner arc has radius 26 and a centre 12 higher, which leaves the crescent 26 thick
        // at the bottom; the stone sits at about the middle of that.
        cairo_arc(cr, l.x, cy, 40 * s, kPi, 2 * kPi);
        cairo_arc_negative(cr, l.x, cy + 12 * s, 26 * s, 2 * kPi, kPi);
        cairo_close_path(cr);
        vFill(cr, cy + 10 * s, cy - 40 * s, kGoldLight, kGold);
        strokeWith(cr, kGoldDark, 2);
        cairo_new_path(cr);
        gem(cr, l.x, cy - 26 * s, 7 * s, e.gem);
        for (int k = 0; k < 9; ++k) {
          // The half step puts the nine beads at 190, 210 and so on to 350 degrees, clear of the
          // horn tips and even on both sides.
          const double a = kPi + kPi * (k + 0.5) / 9;
          const double x = l.x + 44 * s * std::cos(a), y = cy + 44 * s * std::sin(a);
          e.pearls ? pearl(cr, x, y, 4.5 * s) : goldBead(cr, x, y, 4 * s);
        }
        cairo_move_to(cr, l.x, l.y - 8 * s);
        cairo_line_to(cr, l.x, cy + 12 * s);
        strokeWith(cr, kGold, 3);
        cairo_new_path(cr);
        break;
      }
      case Ear::Stud:
        drawFlower(cr, l.x, l.y, 20 * s, 8, kGold, kGoldLight);
        // The flower lies over the stone that was set at the lobe before the switch, so a slightly
        // larger one is set again on top.
        gem(cr, l.x, l.y, 9 * s, e.gem);
        if (e.pearls) pearl(cr, l.x, l.y - 28 * s, 7 * s);
        break;
      case Ear::Hoop:
        cairo_new_path(cr);
        // The top of the hoop is 2 sizes below the lobe and its bottom is 66 below, which is where
        // the stone goes.
        cairo_arc(cr, l.x, l.y - 34 * s, 32 * s, 0, 2 * kPi);
        strokeWith(cr, kGoldDark, 8 * s);
        // The narrower gold over the dark stroke leaves a dark rim of 1.5 sizes on each side of
        // the wire.
        strokeWith(cr, kGold, 5 * s);
        cairo_new_path(cr);
        gem(cr, l.x, l.y - 66 * s, 6 * s, e.gem);
        if (e.pearls) {
          for (int k = 0; k < 6; ++k) {
            // Six pearls from 1.15 pi to 1.85 pi. The even number leaves the lowest point, 1.5 pi,
            // free for the stone.
            const double a = kPi * (1.15 + 0.14 * k);
            pearl(cr, l.x + 32 * s * std::cos(a), l.y - 34 * s + 32 * s * std::sin(a), 4 * s);
          }
        }
        break;
      case Ear::Chain:
        for (int k = 0; k < 3; ++k) {
          const double y = l.y - (22 + 26 * k) * s;
          cairo_move_to(cr, l.x, y + 20 * s);
          cairo_line_to(cr, l.x, y);
          strokeWith(cr, kGold, 2.5);
          cairo_new_path(cr);
          gem(cr, l.x, y, (5 + 2 * k) * s, e.gem);
        }
        if (e.pearls) pearl(cr, l.x, l.y - 100 * s, 7 * s);
        break;
    }
  }
}

// --- Necklaces ------------------------------------------------------------------------------
namespace {
enum class Neck { Choker, RaniHaar, Pearls, Kundan, Coins };
struct NeckStyle {
  Neck kind;
  Rgba gem;
  // Each kind takes its own share: RaniHaar and Pearls reach the full depth, Kundan half of it and
  // Coins 0.4, while Choker ignores it. neckCurve adds a further sag of 30 in the middle.
  double depth;  // how far it hangs below the neck base
};
constexpr NeckStyle kNecklaces[] = {
    {Neck::Choker, kGems[0], 0},     {Neck::RaniHaar, kGems[1], 260}, {Neck::Pearls, kGems[7], 200},
    {Neck::Kundan, kGems[4], 120},   {Neck::Coins, kGems[9], 150},    {Neck::Choker, kGems[2], 0},
    {Neck::RaniHaar, kGems[3], 300}, {Neck::Pearls, kGems[5], 150},   {Neck::Kundan, kGems[6], 160},
    {Neck::Coins, kGems[8], 230},
};

// A U-shaped curve below the neck: t in [0, 1] from the left to the right.
Pt neckCurve(double t, double depth, double spread) {
  const double ax = face(F::Axis).x;
  const Pt nb = face(F::NeckBase);
  // The x of NeckBase serves as a half width measured from the axis and not as a position. The
  // spread widens the curve equally on both sides.
  const double x = ax + (t * 2 - 1) * (nb.x + spread);
  // The ends stay at nb.y + 45 for any depth and only the middle drops. With a depth of 200 the
  // lowest point is 185 below nb.y.
  const double y = nb.y + 45 - depth * std::sin(kPi * t) - 30 * std::sin(kPi * t);
  return {x, y};
}
}  // namespace

void drawNecklace(cairo_t* cr, int item) {
  const NeckStyle& n = kNecklaces[std::clamp(item, 1, 10) - 1];
  switch (n.kind) {
    case Neck::Choker: {
      for (int i = 0; i <= 16; ++i) {
        const Pt p = neckCurve(i / 16.0, 0, 10);
        gem(cr, p.x, p.y, 10, i % 2 ? n.gem : kGems[4]);
      }
      // Drops hang only from the odd stones, those in the item's colour. The curve arguments match
      // the loop above, so each drop sits straight below its stone.
      for (int i = 1; i < 16; i += 2) {
        const Pt p = neckCurve(i / 16.0, 0, 10);
        dropShape(cr, Drop::Tear, p.x, p.y - 26, 7, n.gem);
      }
      break;
    }
    case Neck::RaniHaar:
    case Neck::Pearls: {
      // Within this block the name hides the strands function used for hair.
      const int strands = n.kind == Neck::Pearls ? 3 : 2;
      for (int s = 0; s < strands; ++s) {
        // The innermost strand hangs at half the depth and the outermost at all of it: 100, 150
        // and 200 for a Pearls necklace of depth 200. The max keeps a single strand from dividing
        // by zero.
        const double depth = n.depth * (0.5 + 0.5 * s / std::max(1, strands - 1));
        for (int i = 0; i <= 40; ++i) {
          const Pt p = neckCurve(i / 40.0, depth, 20 + s * 26);
          n.kind == Neck::Pearls ? pearl(cr, p.x, p.y, 7) : goldBead(cr, p.x, p.y, 6);
        }
      }
      // Repeats the arguments of the outermost strand at its middle, so the pendant stays attached
      // if the strand count changes.
      const Pt bottom = neckCurve(0.5, n.depth, 20 + (strands - 1) * 26);
      dropShape(cr, n.kind == Neck::Pearls ? Drop::Round : Drop::Tear, bottom.x, bottom.y - 26, 22, n.gem);
      break;
    }
    case Neck::Kundan: {
      // A broad collar of set stones with a fringe of drops.
      cairo_new_path(cr);
      for (int i = 0; i <= 30; ++i) {
        const Pt p = neckCurve(i / 30.0, 0, 10);
        i == 0 ? cairo_move_to(cr, p.x, p.y) : cairo_line_to(cr, p.x, p.y);
      }
      // Walks back along the lower edge, which is deeper and wider than the upper one, to close
      // the collar.
      for (int i = 30; i >= 0; --i) {
        const Pt p = neckCurve(i / 30.0, n.depth * 0.5, 50);
        cairo_line_to(cr, p.x, p.y);
      }
      cairo_close_path(cr);
      vFill(cr, face(F::NeckBase).y + 50, face(F::NeckBase).y - 120, kGoldLight, kGold);
      strokeWith(cr, kGoldDark, 3);
      cairo_new_path(cr);
      for (int i = 1; i < 12; ++i) {
        // Spread 30 and a quarter of the depth are the averages of the collar's two edges, so the
        // stones run along its middle. The pearls and drops take the lower edge's own values.
        const Pt p = neckCurve(i / 12.0, n.depth * 0.25, 30);
        gem(cr, p.x, p.y - 4, 11, i % 2 ? n.gem : kGems[4]);
        const Pt q = neckCurve(i / 12.0, n.depth * 0.5, 50);
        pearl(cr, q.x, q.y - 10, 6);
        dropShape(cr, Drop::Tear, q.x, q.y - 30, 7, n.gem);
      }
      break;
    }
    case Neck::Coins: {
      for (int i = 0; i <= 24; ++i) {
        const Pt p = neckCurve(i / 24.0, n.depth * 0.4, 20);
        goldBead(cr, p.x, p.y, 5);
      }
      for (int i = 1; i < 12; ++i) {
        // The same curve as the chain, so coin i hangs from bead 2 i.
        const Pt p = neckCurve(i / 12.0, n.depth * 0.4, 20);
        // The coins grow from about 15.6 at the ends to 20 in the middle. Placing the centre at r
        // + 2 below the chain keeps every coin's top 2 below it, whatever its size.
        const double r = 14 + 6 * std::sin(kPi * i / 12.0);
        cairo_new_path(cr);
        ellipsePath(cr, p.x, p.y - r - 2, r, r);
        vFill(cr, p.y, p.y - 2 * r, kGoldLight, kGoldDark);
        strokeWith(cr, kGoldDark, 2);
        cairo_new_path(cr);
        ellipsePath(cr, p.x, p.y - r - 2, r * 0.45, r * 0.45);
        setColor(cr, n.gem);
        cairo_fill(cr);
      }
      break;
    }
  }
}

// --- Nose rings ---------------------------------------------------------------------------------
namespace {
enum class Nose { Hoop, Stud, PearlHoop, DropHoop, Crescent };
struct NoseStyle {
  Nose kind;
  // The radius of the ring for the hoops. A Stud takes it as a base size instead, with a flower of
  // 1.5 r and a stone of 0.7 r.
  double r;
  Rgba gem;
};
constexpr NoseStyle kNoseRings[] = {
    {Nose::Hoop, 26, kGems[0]},      {Nose::Stud, 9, kGems[4]},     {Nose::PearlHoop, 28, kGems[7]},
    {Nose::DropHoop, 24, kGems[1]},  {Nose::Hoop, 20, kGems[2]},    {Nose::Stud, 12, kGems[0]},
    {Nose::PearlHoop, 22, kGems[3]}, {Nose::Crescent, 22, kGems[5]}, {Nose::Hoop, 30, kGems[6]},
    {Nose::Stud, 7, kGems[11]},
};
}  // namespace

void drawNoseRing(cairo_t* cr, int item) {
  const NoseStyle& n = kNoseRings[std::clamp(item, 1, 10) - 1];
  const Pt at = face(F::Nostril);
  // Stud and Crescent draw themselves and return, because the rest of the function draws the ring
  // shared by the three hoop kinds.
  if (n.kind == Nose::Stud) {
    drawFlower(cr, at.x, at.y, n.r * 1.5, 6, kGold, kGoldLight);
    gem(cr, at.x, at.y, n.r * 0.7, n.gem);
    return;
  }
  if (n.kind == Nose::Crescent) {
    // A half-moon nath hanging from a short chain, set with stones and fringed with pearls.
    const Pt c{at.x + 14, at.y - 18};
    cairo_new_path(cr);
    cairo_move_to(cr, at.x, at.y);
    cairo_line_to(cr, c.x, c.y + 6);
    strokeWith(cr, kGold, 2.5);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, n.r, kPi, 2 * kPi);
    cairo_arc_negative(cr, c.x, c.y - n.r * 0.35, n.r * 0.7, 2 * kPi, kPi);
    cairo_close_path(cr);
    fillWith(cr, kGold);
    strokeWith(cr, kGoldDark, 2);
    cairo_new_path(cr);
    for (int k = 0; k < 3; ++k) gem(cr, c.x - 12 + k * 12, c.y - n.r * 0.75, 3.2, n.gem);
    for (int k = 0; k < 7; ++k) {
      const double a = kPi * (1.08 + 0.14 * k);
      pearl(cr, c.x + (n.r + 4) * std::cos(a), c.y + (n.r + 4) * std::sin(a), 3.2);
    }
    return;
  }
  // The hoop passes through the nostril and hangs towards the cheek.
  const Pt c{at.x + n.r * 0.85, at.y + 4 - n.r * 0.55};
  // The centre is placed so that the ring passes close to the nostril. For r = 26 it lies 22.1 to
  // the side and 10.3 below, 24.4 away, so the rim is under 2 from the piercing.
  cairo_new_path(cr);
  cairo_arc(cr, c.x, c.y, n.r, 0, 2 * kPi);
  strokeWith(cr, kGoldDark, 5);
  strokeWith(cr, kGold, 3);
  cairo_new_path(cr);
  if (n.kind == Nose::PearlHoop) {
    for (int k = 0; k < 5; ++k) {
      // Negative angles are the lower half in y-up space. The five pearls run from -0.2 pi to -0.8
      // pi, centred on the lowest point.
      const double a = -kPi * (0.2 + 0.15 * k);
      pearl(cr, c.x + n.r * std::cos(a), c.y + n.r * std::sin(a), 4.5);
    }
  }
  // 0.7 is close to the cosine of 45 degrees, so the stone sits on the ring at its lower right.
  gem(cr, c.x + n.r * 0.7, c.y - n.r * 0.7, 5.5, n.gem);
  if (n.kind == Nose::DropHoop) {
    // The tear's point is 1.6 x 6 = 9.6 above its centre, so a centre 10 below the ring makes it
    // hang right from the wire.
    dropShape(cr, Drop::Tear, c.x, c.y - n.r - 10, 6, n.gem);
  }
}

// --- Bindis ---------------------------------------------------------------------------------
namespace {
enum class Dot { Round, Tear, Star, MoonDot, Diamond, Vee, Flower, Jewel, Long, Heart };
struct BindiStyle {
  Dot kind;
  Rgba colour;
  // The unit for the shape's measurements, not its overall height: a Round bindi reaches one size
  // above the centre and a Tear 2.2.
  double size;
};
constexpr BindiStyle kBindis[] = {
    {Dot::Round, hex(0xC8102E), 12},  {Dot::Tear, hex(0x9B0F5A), 13},   {Dot::Star, hex(0xE8A21A), 15},
    {Dot::MoonDot, hex(0xD0202A), 14}, {Dot::Diamond, hex(0x1C5FC9), 13}, {Dot::Vee, hex(0xB3122E), 14},
    {Dot::Flower, hex(0xE0408F), 15}, {Dot::Jewel, hex(0x1B8F4A), 12},  {Dot::Long, hex(0x8E2BB5), 14},
    {Dot::Heart, hex(0xFF3A5A), 13},
};
}  // namespace

void drawBindi(cairo_t* cr, int item) {
  const BindiStyle& b = kBindis[std::clamp(item, 1, 10) - 1];
  const Pt at = face(F::Bindi);
  const double s = b.size;
  cairo_new_path(cr);
  // Kinds that break leave an outline for the shared fill and edge below the switch. Flower and
  // Jewel paint themselves and return, so they also go without the small stone drawn at the end.
  switch (b.kind) {
    case Dot::Round:
      ellipsePath(cr, at.x, at.y, s, s);
      break;
    case Dot::Tear:
      cairo_move_to(cr, at.x, at.y + s * 2.2);
      cairo_curve_to(cr, at.x + s * 1.2, at.y, at.x + s, at.y - s, at.x, at.y - s);
      cairo_curve_to(cr, at.x - s, at.y - s, at.x - s * 1.2, at.y, at.x, at.y + s * 2.2);
      break;
    case Dot::Star:
      starPath(cr, at.x, at.y, s * 1.4, s * 0.6, 5, kPi);  // y-up: a star pointing upwards
      break;
    case Dot::MoonDot:
      cairo_arc(cr, at.x, at.y + s * 0.8, s * 1.3, kPi * 1.05, kPi * 1.95);
      cairo_arc_negative(cr, at.x, at.y + s * 1.3, s * 1.1, kPi * 1.9, kPi * 1.1);
      cairo_close_path(cr);
      ellipsePath(cr, at.x, at.y - s * 0.6, s * 0.55, s * 0.55);
      break;
    case Dot::Diamond:
      cairo_move_to(cr, at.x, at.y + s * 1.6);
      cairo_line_to(cr, at.x + s, at.y);
      cairo_line_to(cr, at.x, at.y - s * 1.6);
      cairo_line_to(cr, at.x - s, at.y);
      cairo_close_path(cr);
      break;
    case Dot::Vee:
      // The outline goes down the outside to the tip at -1.2 s and back along the inside through
      // the notch at 0.1 s, which leaves arms 0.6 s wide at the top.
      cairo_move_to(cr, at.x - s * 1.3, at.y + s * 1.6);
      cairo_line_to(cr, at.x, at.y - s * 1.2);
      cairo_line_to(cr, at.x + s * 1.3, at.y + s * 1.6);
      cairo_line_to(cr, at.x + s * 0.7, at.y + s * 1.6);
      cairo_line_to(cr, at.x, at.y + s * 0.1);
      cairo_line_to(cr, at.x - s * 0.7, at.y + s * 1.6);
      cairo_close_path(cr);
      break;
    case Dot::Flower:
      drawFlower(cr, at.x, at.y, s * 1.5, 6, b.colour, kGold);
      return;
    case Dot::Jewel:
      for (int k = 0; k < 6; ++k) {
        const double a = k * kPi / 3 + kPi / 2;
        pearl(cr, at.x + s * 1.5 * std::cos(a), at.y + s * 1.5 * std::sin(a), s * 0.35);
      }
      gem(cr, at.x, at.y, s * 0.8, b.colour);
      return;
    case Dot::Long:
      // The ellipse is raised by 0.4 s and extends 2.2 s upwards, so its top is at 2.6 s, exactly
      // where the small stone is centred.
      ellipsePath(cr, at.x, at.y + s * 0.4, s * 0.45, s * 2.2);
      break;
    case Dot::Heart:
      heartPath(cr, at.x, at.y, s);
      break;
  }
  fillWith(cr, b.colour);
  strokeWith(cr, darker(b.colour, 0.3), 1.5);
  cairo_new_path(cr);
  // A tiny sparkle stone above every bindi.
  gem(cr, at.x, at.y + s * 2.6, 3.5, kGems[4]);
}

// --- The pictures ---------------------------------------------------------------------------
namespace {
// The draw functions place everything by face() and know nothing of the frame, which goes to the
// Layer alone. The pattern needs a place for the item number.
void addItems(Pack& pack, const char* pattern, const Frame& frame, void (*draw)(cairo_t*, int), int count) {
  // Numbers start at 1, as the draw functions expect. A count larger than the table does not fail:
  // the clamp repeats the last row, so a count of 11 for crowns would store crown 10 again under
  // the number 11.
  for (int i = 1; i <= count; ++i) {
    // A new layer for each item, so no paint, clip or path carries over from the one before.
    Layer l(frame);
    draw(l.cr(), i);
    pack.addImage(numbered(pattern, i), l.surface());
  }
}
}  // namespace

// Adds 58 pictures: a front and a back for each of the four hair styles and ten of each other
// kind. Both hair pictures use the same frame, so they line up when one is laid over the other.
void addJewellery(Pack& pack) {
  addItems(pack, "makeup_hair_%d.png", kFrameHair, drawHairFront, 4);
  addItems(pack, "makeup_hair_%d_back.png", kFrameHair, drawHairBack, 4);
  addItems(pack, "makeup_crown_%d.png", kFrameCrown, drawCrown, 10);
  addItems(pack, "makeup_earring_%d.png", kFrameEarrings, drawEarrings, 10);
  addItems(pack, "makeup_necklace_%d.png", kFrameNecklace, drawNecklace, 10);
  addItems(pack, "makeup_nose_ring_%d.png", kFrameNoseRing, drawNoseRing, 10);
  addItems(pack, "makeup_bindi_%d.png", kFrameBindi, drawBindi, 10);
}

}  // namespace assetgen::chars
