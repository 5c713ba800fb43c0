// tools/assetgen/scenery.cpp — the backgrounds: the activity map (a palace garden with its
// paths, the fountain basin and the fire pit where the map puts their particles), the main
// screen's hall, the dressing room, clouds, ten wedding halls, the doli courtyard and the
// doli layers. Each doli layer is drawn in the shared 768 x 1024 frame and cut out around its
// centre, so the layers line up however the scene places them.
#include "tools/assetgen/scenery.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"

namespace assetgen {

namespace {

// Frame point with y up (as the scene tables give it) to cairo's y down.
constexpr double up(double y) { return kFrameH - y; }

// Adds to the current path and fills everything in it, so an earlier shape must be filled, stroked
// or cleared before this is called; cairo_fill then leaves the path empty.
void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgba c) {
  cairo_rectangle(cr, x, y, w, h);
  setColor(cr, c);
  cairo_fill(cr);
}

// The gradient axis runs from y to y + h, so the two colours meet the rectangle's own edges
// whatever its height. With y 880 and h 144 the bottom colour lands at 1024, the frame's last row.
void vGradient(cairo_t* cr, double x, double y, double w, double h, Rgba top, Rgba bottom) {
  cairo_rectangle(cr, x, y, w, h);
  linearFill(cr, 0, y, 0, y + h, top, bottom);
}

// ---- shared scenery pieces -----------------------------------------------------------

void tree(cairo_t* cr, double x, double y, double r, Rgba leaf) {
  // Cairo has no ellipse call, so a unit circle is added under a scaled matrix. The path keeps its
  // shape after cairo_restore, and the later fill works in plain frame units. With r 40 the ground
  // shadow is 36 by 12 in half-axes.
  cairo_save(cr);
  cairo_translate(cr, x + r * 0.15, y + r * 0.95);
  cairo_scale(cr, r * 0.9, r * 0.3);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
  cairo_fill(cr);
  cairo_rectangle(cr, x - r * 0.1, y + r * 0.2, r * 0.2, r * 0.75);
  setColor(cr, hex(0x6b4a2b));
  cairo_fill(cr);
  // Offsets and radii in units of r. Painted in this order, the low middle blob comes last and
  // ends at y + 0.85 r, hiding the trunk (which ends at y + 0.95 r) but for about its lowest tenth
  // of r.
  const double blobs[][3] = {{0, -0.15, 0.75}, {-0.45, 0.15, 0.55}, {0.45, 0.15, 0.55}, {0, 0.3, 0.55}};
  for (const auto& b : blobs) {
    cairo_arc(cr, x + b[0] * r, y + b[1] * r, b[2] * r, 0, 2 * kPi);
    radialFill(cr, x + b[0] * r - r * 0.2, y + b[1] * r - r * 0.25, b[2] * r * 1.5, lighter(leaf, 0.3), darker(leaf, 0.3));
  }
}

// Puffs as (x, y) of the box and radius of its width.
constexpr double kCloudPuffs[][3] = {{0.2, 0.62, 0.2}, {0.38, 0.45, 0.26}, {0.6, 0.4, 0.3}, {0.8, 0.6, 0.2}, {0.5, 0.68, 0.22}};
// Used by cloud as the shadow's offset and by cloudPicture as extra room under the puffs, in units
// before any scaling.
constexpr double kCloudShadowDrop = 4;

// Radii follow w alone, so the puffs stay round and h only spreads their centres. The cloud may
// therefore leave its box: for 200 by 90 at y 260 the third puff has centre y 296 and radius 54,
// and so rises to 242.
void cloud(cairo_t* cr, double x, double y, double w, double h) {
  const auto& blobs = kCloudPuffs;
  // All shadows go down before any puff; drawn puff by puff, a later shadow would darken its
  // neighbour.
  for (const auto& b : blobs) {
    cairo_arc(cr, x + b[0] * w, y + b[1] * h + kCloudShadowDrop, b[2] * w * 0.9, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.55, 0.65, 0.8, 0.25);
    cairo_fill(cr);
  }
  for (const auto& b : blobs) {
    cairo_arc(cr, x + b[0] * w, y + b[1] * h, b[2] * w * 0.9, 0, 2 * kPi);
    radialFill(cr, x + b[0] * w, y + b[1] * h - b[2] * w * 0.5, b[2] * w * 1.4, hex(0xffffff), hex(0xdde8f5));
  }
}

// The map's drifting clouds pass over its buttons (above them, at opacity 200): a veil of soft
// puffs that each fade out to nothing, thickest at the core and never near opaque there,
// with a few thin streaks, so a button under a passing cloud stays readable.
constexpr double kWispCore = 0.55;   // the most a wisp's own pixels cover, before the node's opacity

void wispyCloud(cairo_t* cr, double w, double h) {
  // Each puff fades from its centre; where puffs overlap the cover adds up, so it is drawn
  // into a group and its alpha capped afterwards.
  cairo_push_group(cr);
  // The alphas build up by the usual over rule: two puffs at 0.55 cover 1 - 0.45 * 0.45 = 0.80
  // together, and a single core already reaches 0.85. Both are above kWispCore, which is why the
  // cap is needed.
  for (const auto& b : kCloudPuffs) {
    const double cx = b[0] * w, cy = b[1] * h, r = b[2] * w * 0.9;
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    // The outer circle is the arc itself and its stop has alpha 0, so the puff ends without a rim.
    // The inner point, raised by 0.2 r, stays inside that circle, so the gradient covers the whole
    // disc.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy - r * 0.2, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0.0, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 0.97, 0.98, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1.0, 0.92, 0.95, 1, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  // Streaks drawn out of the puffs along the wind.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The remainders vary the ends without random numbers: i = 4 gives y 0.70 h, from 0.12 w to 0.90
  // w. The streaks keep within the puffs' extent (0.02 w to 0.98 w), so cloudPicture can measure
  // the puffs alone.
  for (int i = 0; i < 5; ++i) {
    const double y = h * (0.42 + 0.07 * i), x0 = w * (0.08 + 0.04 * (i % 3)), x1 = w * (0.9 - 0.05 * (i % 2));
    cairo_move_to(cr, x0, y);
    cairo_curve_to(cr, w * 0.35, y - h * 0.05, w * 0.65, y + h * 0.05, x1, y);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_set_line_width(cr, h * 0.05);
    cairo_stroke(cr);
  }
  // Painting the group at 1.0 leaves its alpha as built up; the limit is applied later by
  // capAlpha, on the finished surface.
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 1.0);
}

// Caps every pixel's cover at `most` (premultiplied ARGB, so colour scales with it).
void capAlpha(cairo_surface_t* s, double most) {
  // The pixels are changed behind cairo's back: pending drawing must be flushed before they are
  // read, and cairo_surface_mark_dirty must follow the last write. This works on image surfaces
  // only.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  // The stride is in bytes and may be more than four times the width, so rows are found by stride
  // and never by counting pixels.
  const int stride = cairo_image_surface_get_stride(s), w = cairo_image_surface_get_width(s), hgt = cairo_image_surface_get_height(s);
  // Rounded to the nearest byte: 0.55 * 255 + 0.5 = 140.75, so the cap is 140.
  const int cap = int(most * 255.0 + 0.5);
  for (int y = 0; y < hgt; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x];
      const int a = int(p >> 24);
      // Pixels at or under the cap stay untouched. Past this line a is above cap and so above 0,
      // which makes the division below valid.
      if (a <= cap) continue;
      // Scales a channel by cap / a, with a / 2 added for rounding. For a 217 and cap 140, a
      // channel of 200 becomes 129 and one of 217 becomes 140. A premultiplied channel never
      // exceeds its alpha, and this keeps that so.
      auto scale = [&](int c) { return uint32_t((c * cap + a / 2) / a); };
      row[x] = (uint32_t(cap) << 24) | (scale(int((p >> 16) & 255)) << 16) | (scale(int((p >> 8) & 255)) << 8) | scale(int(p & 255));
    }
  }
  cairo_surface_mark_dirty(s);
}

// A cloud drawn whole inside its own picture: the puffs' extent (with the shadow below) is
// worked out from the puff table and fitted into the canvas less a margin, so no puff is cut
// off flat at an edge.
void cloudPicture(Pack& pack, const char* name, int width, int height) {
  // In pixels of the finished picture: it is taken off the canvas before the scale is worked out,
  // so it does not shrink with the cloud.
  constexpr double kMargin = 4;
  const double w = width, h = height;
  // The box starts inside out, so the first puff sets all the sides and the rest can only widen
  // it.
  double x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (const auto& b : kCloudPuffs) {
    const double cx = b[0] * w, cy = b[1] * h, r = b[2] * w * 0.9;
    x0 = std::min(x0, cx - r);
    x1 = std::max(x1, cx + r);
    y0 = std::min(y0, cy - r);
    y1 = std::max(y1, cy + r + kCloudShadowDrop);
  }
  // The tighter direction decides, which keeps the puffs round. For 340 by 170 the extent is 326.4
  // by 210.72, giving ratios of 1.017 and 0.769; the height wins and k is 0.769.
  const double k = std::min((w - 2 * kMargin) / (x1 - x0), (h - 2 * kMargin) / (y1 - y0));
  Canvas c(width, height);
  cairo_t* cr = c.cr();
  // Translate comes before scale, so the shift is in canvas pixels: half the space left over, less
  // the scaled position of the extent's corner. Swapping the two calls would scale the shift as
  // well.
  cairo_translate(cr, (w - (x1 - x0) * k) / 2 - x0 * k, (h - (y1 - y0) * k) / 2 - y0 * k);
  cairo_scale(cr, k, k);
  wispyCloud(cr, w, h);
  // Must follow the last drawing call, since anything painted later could rise above the cap
  // again, and must come before the picture goes to the pack.
  capAlpha(c.surface(), kWispCore);
  pack.addImage(name, c.surface());
}

// A dome palace silhouette centred on x, standing on `base`.
void palace(cairo_t* cr, double x, double base, double s, Rgba wall, Rgba dome) {
  // One dome: by is its foot, r its half width at the foot. The sides swell a little beyond r,
  // then draw in to a tip 2 r up, with the finial ending at 2.4 r. For the main dome that is 242 *
  // s above base.
  auto onion = [&](double cx, double by, double r) {
    cairo_move_to(cr, cx - r, by);
    cairo_curve_to(cr, cx - r * 1.3, by - r * 1.0, cx - r * 0.2, by - r * 1.3, cx, by - r * 2.0);
    cairo_curve_to(cr, cx + r * 0.2, by - r * 1.3, cx + r * 1.3, by - r * 1.0, cx + r, by);
    cairo_close_path(cr);
    linearFill(cr, cx - r, 0, cx + r, 0, lighter(dome, 0.3), darker(dome, 0.2));
    cairo_move_to(cr, cx, by - r * 2.0);
    cairo_line_to(cr, cx, by - r * 2.4);
    setColor(cr, hex(0xd4a52a));
    cairo_set_line_width(cr, 2 * s);
    cairo_stroke(cr);
  };
  // Back to front: body, raised middle block, side towers, domes on their tops, and the openings
  // last so the walls do not cover them. At s = 1 the walls span 328, from one tower's outer side
  // to the other's.
  fillRect(cr, x - 150 * s, base - 70 * s, 300 * s, 70 * s, wall);
  fillRect(cr, x - 60 * s, base - 110 * s, 120 * s, 110 * s, lighter(wall, 0.1));
  for (double tx : {-150.0, 150.0}) fillRect(cr, x + tx * s - 14 * s, base - 130 * s, 28 * s, 130 * s, wall);
  onion(x, base - 110 * s, 55 * s);
  onion(x - 100 * s, base - 70 * s, 28 * s);
  onion(x + 100 * s, base - 70 * s, 28 * s);
  for (double tx : {-150.0, 150.0}) onion(x + tx * s, base - 130 * s, 16 * s);
  // Arched doorway and windows.
  auto archWin = [&](double cx, double by, double w, double h) {
    // The height h includes the round top, so h must be at least w / 2. The 40 by 70 doorway has
    // straight sides of 50 and a radius of 20. With y down, the arc from pi to 2 pi passes over
    // the top.
    cairo_move_to(cr, cx - w / 2, by);
    cairo_line_to(cr, cx - w / 2, by - h + w / 2);
    cairo_arc(cr, cx, by - h + w / 2, w / 2, kPi, 2 * kPi);
    cairo_line_to(cr, cx + w / 2, by);
    cairo_close_path(cr);
    setColor(cr, darker(wall, 0.45));
    cairo_fill(cr);
  };
  archWin(x, base, 40 * s, 70 * s);
  for (double tx : {-110.0, -70.0, 70.0, 110.0}) archWin(x + tx * s, base - 20 * s, 18 * s, 34 * s);
}

// The flag left says which side the wall is on. Everything is measured from the wall edge towards
// the free edge, so one set of curves serves both hands.
void curtainDrape(cairo_t* cr, double x, double top, double w, double h, bool left, Rgba c) {
  // A drape tied back towards the wall, with folds.
  const double tie = top + h * 0.55;
  // The difference inner - outer is signed, and that does the mirroring. At the tie, a left drape
  // at x 0 and w 200 reaches 60, while a right one at x 568 reaches 768 - 60 = 708.
  const double inner = left ? x + w : x;
  const double outer = left ? x : x + w;
  cairo_move_to(cr, outer, top);
  cairo_line_to(cr, inner, top);
  // The 30 here and the 60 below are pixels, not shares of h, so they weigh more on a short drape.
  // At h 215 the point at tie + 60 lies 178.25 below the top and the next one 182.75, still in
  // order.
  cairo_curve_to(cr, inner, top + h * 0.3, outer + (inner - outer) * 0.35, tie - 30, outer + (inner - outer) * 0.3, tie);
  cairo_curve_to(cr, outer + (inner - outer) * 0.5, tie + 60, inner, top + h * 0.85, inner - (inner - outer) * 0.1, top + h);
  cairo_line_to(cr, outer, top + h);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
  // Nine stops an eighth apart make the folds. Even stops are light, so both edges of the cloth
  // come out light, with four dark folds between them.
  for (int i = 0; i <= 8; ++i) {
    const Rgba k = (i % 2) ? darker(c, 0.3) : lighter(c, 0.12);
    cairo_pattern_add_color_stop_rgba(p, i / 8.0, k.r, k.g, k.b, 1);
  }
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Tie-back band.
  cairo_save(cr);
  cairo_translate(cr, outer + (inner - outer) * 0.32, tie);
  cairo_scale(cr, 26, 9);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  setColor(cr, hex(0xe8b93a));
  cairo_fill(cr);
}

// The cord starts at y 0 of the current matrix, which is the top of the picture only while the
// frame is neither shifted nor scaled. The same holds for lantern.
void chandelier(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x, 0);
  cairo_line_to(cr, x, y);
  setColor(cr, hex(0xb8902a));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  softGlow(cr, x, y + 20 * s, 90 * s, hex(0xfff0b0, 0.55));
  // The hoop is shaped under the scale but stroked after the restore; stroked inside, the pen
  // would be stretched by 60 s across and 14 s down.
  cairo_save(cr);
  cairo_translate(cr, x, y + 20 * s);
  cairo_scale(cr, 60 * s, 14 * s);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  setColor(cr, hex(0xe0b23c));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Seven drops 18 s apart run from -54 s to +54 s, just inside the hoop's half width of 60 s.
  for (int i = 0; i < 7; ++i) {
    const double cx = x - 54 * s + i * 18 * s;
    cairo_move_to(cr, cx, y + 20 * s);
    cairo_line_to(cr, cx, y + 38 * s);
    setColor(cr, hex(0xffffff, 0.8));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    drawSparkle(cr, cx, y + 42 * s, 6 * s, hex(0xffffff));
  }
  softGlow(cr, x, y, 16 * s, hex(0xffffff));
}

// The cord ends at y - 20 s, under the upper gold cap that spans y - 24 s to y - 19 s and is
// painted last, so the join is hidden.
void lantern(cairo_t* cr, double x, double y, double s, Rgba c) {
  cairo_move_to(cr, x, 0);
  cairo_line_to(cr, x, y - 20 * s);
  setColor(cr, hex(0x6a4a2a));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  softGlow(cr, x, y, 50 * s, Rgba{c.r, c.g, c.b, 0.45});
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, 16 * s, 22 * s);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  radialFill(cr, x, y, 22 * s, lighter(c, 0.6), c);
  fillRect(cr, x - 8 * s, y - 24 * s, 16 * s, 5 * s, hex(0xd4a52a));
  fillRect(cr, x - 8 * s, y + 19 * s, 16 * s, 5 * s, hex(0xd4a52a));
}

// ---- the wedding halls ---------------------------------------------------------------

enum class Backdrop { Day, Sunset, Night, Garden, Lake };
enum class Arch { Round, Foil, Pointed };
enum class Decor { Garlands, Lanterns, Chandeliers, Flowers, Drapes };

// Colours are 0xRRGGBB. Some serve twice: trim paints the arch band, wall diamonds and pillar
// ends, pillar also tints the thin line on the arch, carpet also colours the drapes, and accent
// goes to garlands, lanterns, roses and floor petals.
struct HallTheme {
  uint32_t wallTop, wallBottom, floorA, floorB, pillar, trim, carpet, accent;
  Arch arch;
  Backdrop backdrop;
  Decor decor;
};

// clang-format off
constexpr HallTheme kHalls[kHallCount] = {
  {0xa3122a, 0x5e0a18, 0xe8d3a8, 0xb88a4a, 0xd8a53a, 0xffd66b, 0xb0102a, 0xff9a1a, Arch::Foil,    Backdrop::Sunset, Decor::Garlands},    // red and gold mandap
  {0xf6d8e4, 0xe7a8c0, 0xfaf3f0, 0xe9cfd8, 0xffffff, 0xf0b8cc, 0xd8527a, 0xff6f9a, Arch::Round,   Backdrop::Garden, Decor::Flowers},     // rose garden pavilion
  {0x2a4a8a, 0x162a55, 0xdfe6f2, 0x9aaed0, 0xf0f2fa, 0xc8d6f0, 0x2d4fa0, 0xffd86b, Arch::Pointed, Backdrop::Night,  Decor::Lanterns},    // blue night courtyard
  {0x5a2a78, 0x2e1244, 0xe6d6f0, 0xa888c0, 0xe8c86a, 0xffe6a0, 0x6a2a8a, 0xffe08a, Arch::Foil,    Backdrop::Night,  Decor::Chandeliers}, // royal purple durbar
  {0xffe3b8, 0xf4b886, 0xfff4e0, 0xe8c8a0, 0xffffff, 0xe8a860, 0xe0683a, 0xff8a3a, Arch::Round,   Backdrop::Lake,   Decor::Drapes},      // lake palace terrace
  {0x0f5a4a, 0x07342a, 0xe8e0c8, 0xa89a70, 0xe0c070, 0xffe59a, 0x0c6a52, 0xffcf3a, Arch::Pointed, Backdrop::Garden, Decor::Garlands},    // emerald temple
  {0xfbeee0, 0xf0d6b8, 0xffffff, 0xeadcc8, 0xe8c880, 0xd8a850, 0xc88a2a, 0xffc83a, Arch::Foil,    Backdrop::Day,    Decor::Chandeliers}, // ivory marble hall
  {0xd8305a, 0x8a1438, 0xf8d8e0, 0xd88aa0, 0xffd0dc, 0xffffff, 0xa0103a, 0xffffff, Arch::Round,   Backdrop::Sunset, Decor::Flowers},     // pink rose hall
  {0x1a1a3a, 0x0a0a1e, 0x2a2a4a, 0x14142a, 0xd8b04a, 0xffd86b, 0x5a1a2a, 0xffb03a, Arch::Pointed, Backdrop::Night,  Decor::Lanterns},    // starlit lantern night
  {0xe8a82a, 0xa0661a, 0xfff0c8, 0xd8a860, 0xfff0b0, 0xffffff, 0xc8401a, 0xff5a2a, Arch::Foil,    Backdrop::Day,    Decor::Drapes},      // golden sun palace
};
// clang-format on

void archPath(cairo_t* cr, Arch arch, double x0, double x1, double top, double bottom) {
  // The curve begins at the spring line, one half width below top, so bottom must lie below top +
  // r. For 150 to 618 with top 130, r is 234 and the spring line is at 364. The path is only built
  // here; the caller clips or strokes it.
  const double cx = (x0 + x1) / 2, r = (x1 - x0) / 2, spring = top + r;
  cairo_new_path(cr);
  cairo_move_to(cr, x0, bottom);
  cairo_line_to(cr, x0, spring);
  // Every case must start at (x0, spring) and finish at (x1, spring), since the line down the
  // right side continues from there.
  switch (arch) {
    case Arch::Round:
      cairo_arc(cr, cx, spring, r, kPi, 2 * kPi);
      break;
    case Arch::Pointed:
      // The two halves meet at a point 0.1 r above top, so a pointed arch stands higher than the
      // top it is given: 106.6 for top 130 and r 234.
      cairo_curve_to(cr, x0, spring - r * 0.6, cx - r * 0.3, top + r * 0.15, cx, top - r * 0.1);
      cairo_curve_to(cr, cx + r * 0.3, top + r * 0.15, x1, spring - r * 0.6, x1, spring);
      break;
    case Arch::Foil: {
      // A cusped (multifoil) arch: small lobes along a round arch.
      const int lobes = 7;
      for (int i = 0; i < lobes; ++i) {
        // Each lobe covers a seventh of the half circle. Both its control points are the same
        // point, at 0.93 * 1.12 = 1.04 r on the middle angle, so the curve swells there and
        // returns to r, leaving a cusp between neighbours.
        const double a0 = kPi + i * kPi / lobes, a1 = kPi + (i + 1) * kPi / lobes;
        const double am = (a0 + a1) / 2;
        const double lx = cx + r * 0.93 * std::cos(am), ly = spring + r * 0.93 * std::sin(am);
        const double ex = cx + r * std::cos(a1), ey = spring + r * std::sin(a1);
        cairo_curve_to(cr, lx + (lx - cx) * 0.12, ly + (ly - spring) * 0.12, lx + (lx - cx) * 0.12,
                       ly + (ly - spring) * 0.12, ex, ey);
      }
      break;
    }
  }
  cairo_line_to(cr, x1, bottom);
  cairo_close_path(cr);
}

// Paints in frame coordinates well beyond the arch, so the caller must set a clip first. The seed
// matters for Night, Garden and Lake; Day and Sunset take nothing from the generator.
void backdrop(cairo_t* cr, Backdrop b, uint64_t seed) {
  Rng rng(seed);
  switch (b) {
    case Backdrop::Day:
      vGradient(cr, 0, 0, kFrameW, kFrameH, hex(0x7cc4f4), hex(0xd8f0ff));
      cloud(cr, 170, 260, 200, 90);
      cloud(cr, 420, 200, 240, 110);
      palace(cr, 384, 700, 0.9, hex(0xfff4e8), hex(0xfff8f0));
      break;
    case Backdrop::Sunset:
      vGradient(cr, 0, 0, kFrameW, kFrameH, hex(0xff8a5a), hex(0xffd27a));
      softGlow(cr, 384, 600, 160, hex(0xfff0a0, 0.95));
      palace(cr, 384, 700, 0.9, hex(0x9a3a3a), hex(0xb04a4a));
      break;
    case Backdrop::Night:
      vGradient(cr, 0, 0, kFrameW, kFrameH, hex(0x0a1440), hex(0x2a2a70));
      for (int i = 0; i < 90; ++i) drawSparkle(cr, rng.range(0, kFrameW), rng.range(0, 650), rng.range(2, 6), hex(0xffffff, rng.range(0.5, 1)));
      cairo_arc(cr, 520, 280, 40, 0, 2 * kPi);
      radialFill(cr, 510, 270, 50, hex(0xfffbe8), hex(0xe8e0c0));
      palace(cr, 384, 700, 0.9, hex(0x20204a), hex(0x2a2a60));
      break;
    case Backdrop::Garden:
      vGradient(cr, 0, 0, kFrameW, kFrameH, hex(0x9ed8ff), hex(0xe8f8e0));
      vGradient(cr, 0, 560, kFrameW, 200, hex(0x6ab04a), hex(0x3a8a3a));
      // Crowns are as wide as 2 r = 90 but stand 65 apart, so they overlap into one belt of green;
      // every second tree sits 20 lower to break the line.
      for (int i = 0; i < 9; ++i) tree(cr, 120 + i * 65, 560 + (i % 2) * 20, 45, hex(0x3f9a45));
      for (int i = 0; i < 40; ++i) {
        drawFlower(cr, rng.range(100, 670), rng.range(640, 760), rng.range(6, 11), 5, hex(i % 2 ? 0xff7aa8 : 0xffe04a), hex(0xffb020));
      }
      break;
    case Backdrop::Lake:
      vGradient(cr, 0, 0, kFrameW, 600, hex(0xffb27a), hex(0xffe0b0));
      vGradient(cr, 0, 600, kFrameW, 424, hex(0x6ab0d8), hex(0x2a6a9a));
      palace(cr, 384, 600, 0.8, hex(0xfff4e8), hex(0xffffff));
      for (int i = 0; i < 30; ++i) {
        const double y = rng.range(610, 780), x = rng.range(120, 650), w = rng.range(20, 70);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        setColor(cr, hex(0xffffff, 0.5));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
      break;
  }
}

// Here x and w describe the shaft; the blocks at its top and foot reach 8 further on each side.
// The grooves stop 20 short of the ends, under blocks 24 high that are painted afterwards.
void pillar(cairo_t* cr, double x, double top, double bottom, double w, Rgba c, Rgba trim) {
  cairo_rectangle(cr, x, top, w, bottom - top);
  linearFill(cr, x, 0, x + w, 0, lighter(c, 0.3), darker(c, 0.3));
  for (int i = 1; i < 4; ++i) {
    cairo_move_to(cr, x + w * i / 4, top + 20);
    cairo_line_to(cr, x + w * i / 4, bottom - 20);
  }
  setColor(cr, darker(c, 0.35));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  for (double y : {top, bottom - 24}) {
    roundedRect(cr, x - 8, y, w + 16, 24, 4);
    linearFill(cr, 0, y, 0, y + 24, lighter(trim, 0.3), darker(trim, 0.3));
  }
}

// The hall number only seeds the scattered leaves of the Flowers case; the other cases place their
// pieces by fixed steps.
void hallDecor(cairo_t* cr, const HallTheme& t, int n) {
  Rng rng(100 + n);
  switch (t.decor) {
    case Decor::Garlands:
      // Four swags of 192 fill the 768 width exactly, each starting where the last one ended.
      for (int i = 0; i < 4; ++i) drawGarland(cr, i * 192, 40, (i + 1) * 192, 40, 70, 10, hex(t.accent), hex(0xffd21f));
      for (double x : {70.0, 698.0}) drawGarland(cr, x, 40, x, 700, 0, 9, hex(t.accent), hex(0xd8204a));
      break;
    case Decor::Lanterns:
      for (int i = 0; i < 7; ++i) lantern(cr, 70 + i * 105, 90 + (i % 3) * 50, 1.0, hex(i % 2 ? 0xff5a3a : t.accent));
      break;
    case Decor::Chandeliers:
      chandelier(cr, 384, 70, 1.3);
      chandelier(cr, 130, 110, 0.8);
      chandelier(cr, 638, 110, 0.8);
      break;
    case Decor::Flowers:
      for (int i = 0; i < 26; ++i) {
        // Twenty-five steps for 26 roses put one at each end of the half circle: from (84, 460)
        // over (384, 160) to (684, 460).
        const double a = kPi + i * kPi / 25;
        drawRose(cr, 384 + 300 * std::cos(a), 460 + 300 * std::sin(a), 20, hex(i % 3 ? t.accent : 0xffffff));
      }
      for (int i = 0; i < 12; ++i) drawLeaf(cr, rng.range(90, 680), rng.range(150, 250), 22, rng.range(0, 6.3), hex(0x3f8f3e));
      break;
    case Decor::Drapes:
      curtainDrape(cr, 0, 0, 200, 760, true, hex(t.carpet));
      curtainDrape(cr, 568, 0, 200, 760, false, hex(t.carpet));
      for (int i = 0; i < 8; ++i) {
        // With y down, the angles 0 to pi give the lower half of a disc, so these hang from the
        // top edge. A radius of 58 at a spacing of 96 makes neighbours overlap by 20.
        cairo_arc(cr, 48 + i * 96, 0, 58, 0, kPi);
        setColor(cr, darker(hex(t.carpet), 0.15));
        cairo_fill(cr);
      }
      break;
  }
}

}  // namespace

// Paints back to front: wall, view, arch, floor, pillars, decorations, petals. An n outside 1 to
// kHallCount takes the nearest theme, while the seeds below use n as given.
void drawHall(cairo_t* cr, int n) {
  const HallTheme& t = kHalls[std::clamp(n, 1, kHallCount) - 1];
  vGradient(cr, 0, 0, kFrameW, kFrameH, hex(t.wallTop), hex(t.wallBottom));
  // Wall pattern: small diamonds in the trim colour.
  for (int y = 30; y < 780; y += 60) {
    // Alternate rows shift by half a step: y 30 gives row 0, which starts at x 60, and y 90 gives
    // row 1, which starts at 30.
    for (int x = (y / 60) % 2 ? 30 : 60; x < kFrameW; x += 60) {
      starPath(cr, x, y, 6, 2.5, 4);
      setColor(cr, hex(t.trim, 0.25));
      cairo_fill(cr);
    }
  }
  // Only the restore lifts the clip, so all that follows depends on this pair. cairo_clip also
  // uses up the path, as each stroke does, which is why the arch is built three times.
  cairo_save(cr);
  archPath(cr, t.arch, 150, 618, 130, 790);
  cairo_clip(cr);
  backdrop(cr, t.backdrop, 40 + n);
  cairo_restore(cr);
  archPath(cr, t.arch, 150, 618, 130, 790);
  setColor(cr, hex(t.trim));
  // A wide band, then a thin dark line down its middle on the same path. The closing line along y
  // 790 is stroked too; its band begins at 782 and disappears under the floor, which starts at
  // 780.
  cairo_set_line_width(cr, 16);
  cairo_stroke(cr);
  archPath(cr, t.arch, 150, 618, 130, 790);
  setColor(cr, darker(hex(t.pillar), 0.25));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // Floor: tiles in perspective and a carpet to the arch.
  vGradient(cr, 0, 780, kFrameW, 244, hex(t.floorA), hex(t.floorB));
  // The lines stand 40 apart at the back edge and 150 at the front, which gives the depth. The
  // cross lines help, with gaps that grow towards the viewer: 30, 40, 50, 60.
  for (int i = -8; i <= 8; ++i) {
    cairo_move_to(cr, 384 + i * 40, 780);
    cairo_line_to(cr, 384 + i * 150, kFrameH);
  }
  for (double y : {810.0, 850.0, 900.0, 960.0}) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, kFrameW, y);
  }
  setColor(cr, hex(t.floorB, 0.6));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // The carpet widens from 168 at the arch to 352 at the front and is painted over the tile lines.
  cairo_move_to(cr, 300, 780);
  cairo_line_to(cr, 468, 780);
  cairo_line_to(cr, 560, kFrameH);
  cairo_line_to(cr, 208, kFrameH);
  cairo_close_path(cr);
  linearFill(cr, 0, 780, 0, kFrameH, darker(hex(t.carpet), 0.1), hex(t.carpet));
  // The pillars reach down to 800, 20 past the floor's back edge, so they must come after the
  // floor to stand on it.
  pillar(cr, 40, 100, 800, 70, hex(t.pillar), hex(t.trim));
  pillar(cr, 658, 100, 800, 70, hex(t.pillar), hex(t.trim));
  hallDecor(cr, t, n);
  // Petals scattered on the floor.
  Rng rng(500 + n);
  for (int i = 0; i < 30; ++i) {
    petalPath(cr, rng.range(20, 748), rng.range(800, 1010), 10, 6, rng.range(0, 6.3));
    setColor(cr, hex(i % 2 ? t.accent : 0xffffff, 0.85));
    cairo_fill(cr);
  }
}

// The drawing pieces are local to this file; these thin wrappers let other modules use them, with
// the palace colours given as 0xRRGGBB numbers.
void paintPalace(cairo_t* cr, double x, double base, double scale, unsigned wall, unsigned dome) {
  palace(cr, x, base, scale, hex(wall), hex(dome));
}
void paintTree(cairo_t* cr, double x, double y, double r) { tree(cr, x, y, r, hex(0x3f9a45)); }
void paintCloud(cairo_t* cr, double x, double y, double w, double h) { cloud(cr, x, y, w, h); }

// The same four colours, in the same order, as kPetals in particles.cpp; changing one table alone
// would part them. Any n outside the range gives the first or last colour.
unsigned roseColor(int n) {
  constexpr unsigned kColors[kRoseCount] = {0xd0122c, 0xf27aa6, 0xfbf3ee, 0xf6cc2e};
  return kColors[std::clamp(n, 1, kRoseCount) - 1];
}

// ---- the doli ------------------------------------------------------------------------

void drawDoliBody(cairo_t* cr, bool front) {
  // The body is two layers in the same frame coordinates, so they fit when laid over each other:
  // the front pillars at 205 to 240 and 530 to 565 cover the back wall's edges at 215 and 555.
  const Rgba red = hex(0xa5122a), gold = hex(0xe8b43a), wood = hex(0x7a4a24);
  if (!front) {
    // Carrying poles, the base platform, the back wall and the dome.
    roundedRect(cr, 100, 778, 568, 18, 9);
    linearFill(cr, 0, 778, 0, 796, lighter(wood, 0.3), darker(wood, 0.3));
    for (double x : {100.0, 650.0}) {
      roundedRect(cr, x, 774, 18, 26, 6);
      setColor(cr, gold);
      cairo_fill(cr);
    }
    cairo_rectangle(cr, 175, 760, 420, 55);
    linearFill(cr, 0, 760, 0, 815, red, darker(red, 0.3));
    cairo_rectangle(cr, 215, 520, 340, 245);
    linearFill(cr, 0, 520, 0, 765, darker(red, 0.35), darker(red, 0.15));
    // Gold lattice (jali) on the back wall.
    cairo_save(cr);
    cairo_rectangle(cr, 215, 520, 340, 245);
    cairo_clip(cr);
    // The diagonals go 245 across for 245 down, so many must start outside the wall to fill its
    // corners: i = -8 starts at -25 and ends at 220, just inside the left edge at 215. The clip
    // trims the rest.
    for (int i = -10; i < 20; ++i) {
      cairo_move_to(cr, 215 + i * 30, 520);
      cairo_line_to(cr, 215 + i * 30 + 245, 765);
      cairo_move_to(cr, 215 + i * 30, 765);
      cairo_line_to(cr, 215 + i * 30 + 245, 520);
    }
    setColor(cr, Rgba{gold.r, gold.g, gold.b, 0.35});
    cairo_set_line_width(cr, 2);
    // The whole lattice is one stroke, so crossings keep the same 0.35 cover; stroking line by
    // line would darken them.
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_move_to(cr, 180, 530);
    cairo_curve_to(cr, 190, 470, 300, 455, 384, 462);
    cairo_curve_to(cr, 468, 455, 578, 470, 590, 530);
    cairo_close_path(cr);
    linearFill(cr, 180, 0, 590, 0, hex(0xc8283a), hex(0x7a0a1a));
    for (int i = 0; i < 9; ++i) {
      const double x = 200 + i * 46;
      cairo_move_to(cr, x, 528);
      // The ribs draw together towards the crown by keeping a fifth of their distance from the
      // middle: the one with its foot at x 200 ends at 384 - 0.2 * 184 = 347.2.
      cairo_curve_to(cr, x + 10, 500, 384 + (x - 384) * 0.3, 470, 384 + (x - 384) * 0.2, 466);
    }
    setColor(cr, Rgba{gold.r, gold.g, gold.b, 0.7});
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return;
  }
  // Front: carved pillars, the eave, a scalloped arch and the seat's front edge.
  for (double x : {205.0, 530.0}) {
    cairo_rectangle(cr, x, 525, 35, 240);
    linearFill(cr, x, 0, x + 35, 0, lighter(gold, 0.35), darker(gold, 0.35));
    for (double y = 545; y < 760; y += 28) {
      cairo_arc(cr, x + 17.5, y, 7, 0, 2 * kPi);
      setColor(cr, hex(0xc8203a));
      cairo_fill(cr);
    }
  }
  roundedRect(cr, 175, 520, 420, 20, 6);
  linearFill(cr, 0, 520, 0, 540, lighter(gold, 0.4), darker(gold, 0.3));
  cairo_new_path(cr);
  cairo_move_to(cr, 240, 540);
  for (int i = 0; i < 8; ++i) {
    const double x0 = 240 + i * 36.25;
    // Going backwards from pi to 0 passes through the lowest point, so each scallop hangs below
    // 540 and the path moves on from left to right. Eight of 36.25 fill the 290 between the
    // pillars.
    cairo_arc_negative(cr, x0 + 18.125, 540, 18.125, kPi, 0);
  }
  cairo_line_to(cr, 530, 540);
  cairo_close_path(cr);
  setColor(cr, gold);
  cairo_fill(cr);
  for (int i = 0; i < 9; ++i) {
    cairo_arc(cr, 240 + i * 36.25, 560, 4, 0, 2 * kPi);
    setColor(cr, hex(0xffffff));
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 195, 745, 380, 20);
  linearFill(cr, 0, 745, 0, 765, lighter(gold, 0.3), darker(gold, 0.3));
  cairo_rectangle(cr, 175, 795, 420, 10);
  setColor(cr, gold);
  cairo_fill(cr);
}

namespace {

struct CushionColours {
  Rgba base, trim;
};

// The flat cushion and the pillow both take their colours here, so one choice looks alike in both
// drawings. The number is clamped for the colours; cushionMotif gets it unclamped and draws stars
// for all but 1 to 4.
CushionColours cushionColours(int n) {
  constexpr uint32_t kColors[kCushionCount][2] = {
      {0xd8203a, 0xffd24a}, {0x2a58c8, 0xf0d070}, {0x2a9a5a, 0xffe08a}, {0xf06aa0, 0xffffff}, {0x8a2ab8, 0xffc83a}};
  const auto& c = kColors[std::clamp(n, 1, kCushionCount) - 1];
  return {hex(c[0]), hex(c[1])};
}

// One motif of cushion n's pattern: dots, stripes, diamonds, flowers, stars.
void cushionMotif(cairo_t* cr, int n, double x, double y, double k, double top, double height, Rgba trim) {
  // Positions are the caller's, and so is the clip. The stripe ignores y and runs the full height,
  // so in the pillow rows 0 and 2 lay theirs on the same x, reaching 1 - 0.4 * 0.4 = 0.84 cover
  // against 0.6 for row 1.
  switch (n) {
    case 1: cairo_arc(cr, x, y, 4 * k, 0, 2 * kPi); setColor(cr, trim); cairo_fill(cr); break;
    case 2: cairo_rectangle(cr, x - 3 * k, top, 6 * k, height); setColor(cr, Rgba{trim.r, trim.g, trim.b, 0.6}); cairo_fill(cr); break;
    case 3: starPath(cr, x, y, 9 * k, 4 * k, 4); setColor(cr, trim); cairo_fill(cr); break;
    case 4: drawFlower(cr, x, y, 7 * k, 5, trim, hex(0xffc020)); break;
    default: starPath(cr, x, y, 8 * k, 3.5 * k, 5); setColor(cr, trim); cairo_fill(cr); break;
  }
}

}  // namespace

// Drawn at its fixed place in the doli frame, because addDoliLayer cuts the layer out by frame
// position; drawCushionPillow is the one that can go anywhere.
void drawCushion(cairo_t* cr, int n) {
  const auto [base, trim] = cushionColours(n);
  roundedRect(cr, 250, 712, 270, 52, 24);
  linearFill(cr, 0, 712, 0, 764, lighter(base, 0.3), darker(base, 0.35));
  roundedRect(cr, 250, 712, 270, 52, 24);
  setColor(cr, trim);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // The clip lies 4 inside the edge while the border's inner half takes only 2, so the pattern
  // never runs over the border.
  cairo_save(cr);
  roundedRect(cr, 254, 716, 262, 44, 20);
  cairo_clip(cr);
  for (int i = 0; i < 12; ++i) cushionMotif(cr, n, 265 + i * 22, 738, 1, 712, 52, trim);
  cairo_restore(cr);
  // Bolsters at both ends with tassels.
  for (double x : {238.0, 532.0}) {
    cairo_save(cr);
    cairo_translate(cr, x, 740);
    cairo_scale(cr, 22, 30);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    radialFill(cr, x - 6, 730, 36, lighter(base, 0.4), darker(base, 0.3));
    cairo_arc(cr, x, 740, 8, 0, 2 * kPi);
    setColor(cr, trim);
    cairo_fill(cr);
  }
}

// Centred on (cx, cy) at any size. Corner radius and pattern scale follow h, with scale 1 at h 60,
// but the border, the bowing and the tassels keep fixed pixel sizes.
void drawCushionPillow(cairo_t* cr, int n, double cx, double cy, double w, double h) {
  const auto [base, trim] = cushionColours(n);
  const double x = cx - w / 2, y = cy - h / 2, r = h * 0.3;
  // Tassels at the corners first, so the pillow overlaps their cords.
  for (double tx : {x + 4, x + w - 4}) {
    for (double ty : {y + 4, y + h - 4}) {
      // Each tassel is pushed 5 away from the middle, so its centre lies 1 outside the box and
      // most of the disc shows past the pillow's rounded corner.
      cairo_arc(cr, tx + (tx < cx ? -5 : 5), ty + (ty < cy ? -5 : 5), 7, 0, 2 * kPi);
      setColor(cr, trim);
      cairo_fill(cr);
    }
  }
  // A plump square seat: the sides bow out a little.
  auto outline = [&](double inset) {
    // Goes clockwise from the top left, a bowed side and then a corner each time. Control points 4
    // out push the middle of a side out by three quarters of that, 3 pixels. An inset moves the
    // box in but keeps the corner radius.
    const double l = x + inset, t = y + inset, rr = x + w - inset, b = y + h - inset, bow = 4;
    cairo_new_path(cr);
    cairo_move_to(cr, l + r, t);
    cairo_curve_to(cr, cx - w * 0.2, t - bow, cx + w * 0.2, t - bow, rr - r, t);
    cairo_curve_to(cr, rr, t, rr, t, rr, t + r);
    cairo_curve_to(cr, rr + bow, cy - h * 0.2, rr + bow, cy + h * 0.2, rr, b - r);
    cairo_curve_to(cr, rr, b, rr, b, rr - r, b);
    cairo_curve_to(cr, cx + w * 0.2, b + bow, cx - w * 0.2, b + bow, l + r, b);
    cairo_curve_to(cr, l, b, l, b, l, b - r);
    cairo_curve_to(cr, l - bow, cy + h * 0.2, l - bow, cy - h * 0.2, l, t + r);
    cairo_curve_to(cr, l, t, l, t, l + r, t);
    cairo_close_path(cr);
  };
  outline(0);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - w * 0.15, cy - h * 0.2, h * 0.1, cx, cy, w * 0.62);
  const Rgba hi = lighter(base, 0.35), lo = darker(base, 0.3);
  cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, p);
  // Keeps the outline so that the border stroke below can use it again.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  setColor(cr, trim);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_save(cr);
  outline(6);
  cairo_clip(cr);
  const double k = h / 60;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 5; ++col) {
      // Odd rows move half a column. For w 100 the first row falls at 5, 25, 45, 65 and 85 and the
      // second at 15 to 95; the three rows sit at a sixth, a half and five sixths of h.
      cushionMotif(cr, n, x + w * (col + 0.5 + (row % 2) * 0.5 - 0.25) / 5, y + h * (row + 0.5) / 3, k, y, h, trim);
    }
  }
  cairo_restore(cr);
  // The button tuft in the middle.
  cairo_arc(cr, cx, cy, 4, 0, 2 * kPi);
  setColor(cr, darker(base, 0.45));
  cairo_fill(cr);
}

void drawCurtain(cairo_t* cr, int n) {
  constexpr uint32_t kColors[kCurtainCount][2] = {
      {0xe02a4a, 0xffd24a}, {0xffd24a, 0xd8203a}, {0xf6a8c8, 0xffffff}, {0x3a8ad8, 0xf0d070}, {0x9a3ad8, 0xffe08a}};
  const auto& c = kColors[std::clamp(n, 1, kCurtainCount) - 1];
  const Rgba cloth = hex(c[0], n == 3 ? 0.85 : 1.0), trim = hex(c[1]);
  // The two drapes start exactly at the pillars' inner faces, 240 and 530, and leave 100 open
  // between them at the top.
  curtainDrape(cr, 240, 540, 95, 215, true, cloth);
  curtainDrape(cr, 435, 540, 95, 215, false, cloth);
  // Valance with a fringe.
  cairo_new_path(cr);
  cairo_move_to(cr, 236, 538);
  // Six scallops of 49 run from 236 to 530. Control points at 585 bring the cloth down to 538 +
  // 0.75 * 47 = 573.25, so the balls centred at 578 hang from its lowest points.
  for (int i = 0; i < 6; ++i) cairo_curve_to(cr, 236 + i * 49 + 12, 585, 236 + i * 49 + 37, 585, 236 + (i + 1) * 49, 538);
  cairo_close_path(cr);
  linearFill(cr, 0, 538, 0, 585, lighter(hex(c[0]), 0.2), darker(hex(c[0]), 0.25));
  for (int i = 0; i < 6; ++i) {
    const double x = 236 + i * 49 + 24.5;
    cairo_arc(cr, x, 578, 5, 0, 2 * kPi);
    setColor(cr, trim);
    cairo_fill(cr);
  }
}

void drawDoliFlower(cairo_t* cr, int n) {
  struct Style {
    // The two colours alternate along a strand; ball sizes its flowers, and roses swaps the eave
    // garlands for single drawn roses while the pillar strings stay garlands.
    uint32_t a, b;
    double ball;
    bool roses;
  };
  constexpr Style kStyles[kDoliFlowerCount] = {
      {0xff8a12, 0xffc21f, 9, false}, {0xd8204a, 0xffffff, 8, false}, {0xffffff, 0xf6a8c8, 8, false},
      {0xffd21f, 0xd8204a, 10, false}, {0xd0122c, 0xd0122c, 11, true}, {0xf27aa6, 0xffffff, 10, true},
      {0x8a3ad8, 0xffd21f, 8, false}};
  const Style& s = kStyles[std::clamp(n, 1, kDoliFlowerCount) - 1];
  // Swags along the eave and strings down both pillars.
  for (int i = 0; i < 3; ++i) {
    const double x0 = 185 + i * 133.3, x1 = x0 + 133.3;
    if (s.roses) {
      for (int k = 0; k <= 6; ++k) {
        const double t = k / 6.0;
        // The factor 4 t (1 - t) is 0 at both ends and 1 in the middle, so a swag drops from 535
        // to 580. Both end roses have even k and the same colour, so where two swags meet they
        // coincide.
        drawRose(cr, x0 + (x1 - x0) * t, 535 + 45 * 4 * t * (1 - t), s.ball * 1.3, hex(k % 2 ? s.a : s.b));
      }
    } else {
      drawGarland(cr, x0, 535, x1, 535, 45, s.ball, hex(s.a), hex(s.b));
    }
  }
  for (double x : {200.0, 570.0}) {
    drawGarland(cr, x, 540, x, 780, 0, s.ball * 0.9, hex(s.a), hex(s.b));
    drawFlower(cr, x, 795, 14, 6, hex(s.b), hex(s.a));
  }
  // Painted last, on the four ends and joints of the three swags at 185, 318.3, 451.6 and 584.9,
  // to cover the places where strands meet.
  for (int i = 0; i < 4; ++i) drawFlower(cr, 185 + i * 133.3, 532, 16, 8, hex(0xffffff), hex(0xffc21f));
}

// Each ornament stands on base, which is 16 below the dome's peak at y 462 in drawDoliBody, so its
// foot overlaps the dome instead of floating above it.
void drawTopOption(cairo_t* cr, int n) {
  const double cx = 387.5, base = 478;
  const Rgba gold = hex(0xe8b43a);
  switch (std::clamp(n, 1, kTopOptionCount)) {
    case 1:  // kalash with mango leaves and a coconut
      cairo_arc(cr, cx, base - 28, 26, 0, 2 * kPi);
      radialFill(cr, cx - 8, base - 36, 34, lighter(gold, 0.5), darker(gold, 0.3));
      for (int i = -2; i <= 2; ++i) drawLeaf(cr, cx + i * 9, base - 52, 26, i * 0.45, hex(0x3f9a3e));
      cairo_arc(cr, cx, base - 64, 14, 0, 2 * kPi);
      radialFill(cr, cx - 4, base - 68, 18, hex(0xc88a4a), hex(0x7a4a24));
      break;
    case 2:  // peacock fan
      for (int i = 0; i < 9; ++i) {
        // Nine feathers from -pi + 0.2 to -0.2; the negative angles point upwards with y down. The
        // step of 0.34 at radius 62 is about 21 pixels, so the discs of radius 11 just touch.
        const double a = -kPi + 0.2 + i * (kPi - 0.4) / 8;
        const double x = cx + 62 * std::cos(a), y = base - 10 + 62 * std::sin(a);
        cairo_move_to(cr, cx, base - 10);
        cairo_line_to(cr, x, y);
        setColor(cr, hex(0x2a8a5a));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_arc(cr, x, y, 11, 0, 2 * kPi);
        setColor(cr, hex(0x1aa07a));
        cairo_fill(cr);
        cairo_arc(cr, x, y, 5, 0, 2 * kPi);
        setColor(cr, hex(0x1a3aa8));
        cairo_fill(cr);
      }
      cairo_arc(cr, cx, base - 12, 12, 0, 2 * kPi);
      setColor(cr, hex(0x1a4ac8));
      cairo_fill(cr);
      break;
    case 3:  // a small crown
      cairo_move_to(cr, cx - 45, base);
      cairo_line_to(cr, cx - 50, base - 45);
      cairo_line_to(cr, cx - 25, base - 25);
      cairo_line_to(cr, cx, base - 60);
      cairo_line_to(cr, cx + 25, base - 25);
      cairo_line_to(cr, cx + 50, base - 45);
      cairo_line_to(cr, cx + 45, base);
      cairo_close_path(cr);
      linearFill(cr, 0, base - 60, 0, base, lighter(gold, 0.4), darker(gold, 0.3));
      for (double dx : {-25.0, 0.0, 25.0}) {
        cairo_arc(cr, cx + dx, base - 12, 6, 0, 2 * kPi);
        setColor(cr, hex(dx == 0 ? 0xd8203a : 0x2a8ad8));
        cairo_fill(cr);
      }
      break;
    case 4:  // lotus
      for (int i = 0; i < 7; ++i) {
        petalPath(cr, cx, base - 4, 52, 18, -1.2 + i * 0.4);
        linearFill(cr, 0, base - 56, 0, base, hex(0xffd0e0), hex(0xe84a8a));
      }
      break;
    default:  // royal umbrella (chhatra)
      cairo_move_to(cr, cx, base);
      cairo_line_to(cr, cx, base - 40);
      setColor(cr, gold);
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
      cairo_move_to(cr, cx - 60, base - 40);
      cairo_curve_to(cr, cx - 50, base - 90, cx + 50, base - 90, cx + 60, base - 40);
      cairo_close_path(cr);
      linearFill(cr, cx - 60, 0, cx + 60, 0, hex(0xd8203a), hex(0x8a0a1a));
      for (int i = 0; i < 7; ++i) {
        cairo_arc(cr, cx - 54 + i * 18, base - 38, 5, 0, 2 * kPi);
        setColor(cr, gold);
        cairo_fill(cr);
      }
      drawStar(cr, cx, base - 88, 10, gold, darker(gold, 0.4));
      break;
  }
}

namespace {

// Draws a doli layer cut out of the frame around its centre.
void addDoliLayer(Pack& pack, const std::string& name, const DoliLayer& layer, void (*draw)(cairo_t*, int), int n) {
  // The shift brings the layer's centre, given with y up, to the canvas centre: with cx 384 and w
  // 400 the drawing moves left by 184 and x 384 lands on 200. Whatever falls outside w by h is cut
  // off, so drawings must fit their DoliLayer.
  Canvas c(layer.w, layer.h);
  cairo_translate(c.cr(), -(layer.cx - layer.w / 2.0), -(up(layer.cy) - layer.h / 2.0));
  draw(c.cr(), n);
  pack.addImage(name, c.surface());
}

// These adapt drawDoliBody to the function type addDoliLayer takes; the number is ignored.
void doliBack(cairo_t* cr, int) { drawDoliBody(cr, false); }
void doliFront(cairo_t* cr, int) { drawDoliBody(cr, true); }

// ---- full backgrounds ----------------------------------------------------------------

struct MapSpot {
  double x, y;  // reference frame, y up
};
// The seven activity buttons of the map, from the map's table.
constexpr MapSpot kMapButtons[] = {{411, 174}, {186.5, 420}, {655, 304}, {595, 660.5},
                                   {656, 890.5}, {371, 869.5}, {546, 412.5}};
// Given with y up like the buttons and passed through up() before drawing: the fountain comes to y
// 310 and the fire to 443.
constexpr MapSpot kFountain{270, 714};
constexpr MapSpot kFire{460, 581};

void drawMap(cairo_t* cr) {
  Rng rng(3);
  vGradient(cr, 0, 0, kFrameW, 220, hex(0x8fd0ff), hex(0xd8f2ff));
  palace(cr, 384, 215, 1.2, hex(0xfff0f0), hex(0xffe6f0));
  // The grass starts 10 above the palace's base of 215, so it covers the foot of the walls.
  vGradient(cr, 0, 205, kFrameW, kFrameH - 205, hex(0x8fd468), hex(0x4e9a3a));
  // Mowing stripes.
  for (int i = 0; i < 12; ++i) {
    cairo_rectangle(cr, i * 64, 205, 32, kFrameH);
    setColor(cr, hex(0xffffff, 0.05));
    cairo_fill(cr);
  }
  for (int i = 0; i < 500; ++i) {
    cairo_arc(cr, rng.range(0, kFrameW), rng.range(215, kFrameH), rng.range(1, 2.5), 0, 2 * kPi);
    setColor(cr, hex(i % 3 ? 0x3f8a30 : 0xa8e07a, 0.6));
    cairo_fill(cr);
  }
  // Paths: a main walk from the bottom to the palace gate, and a branch to every spot. Each
  // branch leaves from the trunk's own middle line, and every edge is laid before any paving,
  // so the branches run out of the trunk as one road.
  constexpr double kTrunkBottom = kFrameH + 30, kTrunkTop = 240, kTrunkBend = -60;
  struct Walk {
    // The ends of the walk's middle line with y down; bend moves both control points sideways.
    // trunkX repeats this curve's formula, so the two must change together.
    double x0, y0, x1, y1, bend;
  };
  std::vector<Walk> walks{{384, kTrunkBottom, 384, kTrunkTop, kTrunkBend}};
  // The trunk's middle at height y: its curve runs from x 384 out by 3/4 of the bend at half way.
  auto trunkX = [&](double y) {
    // The curve gives x and y by t, so y is solved for t by halving: 40 rounds leave an interval
    // of 2 to the power -40. For y 647, half way between 1054 and 240, t is 0.5 and x is 384 - 45
    // = 339.
    double lo = 0, hi = 1;   // y falls as t rises
    for (int i = 0; i < 40; ++i) {
      const double t = (lo + hi) / 2, u = 1 - t;
      const double ty = kTrunkBottom * (u * u * u + 3 * u * u * t) + kTrunkTop * (3 * u * t * t + t * t * t);
      (ty > y ? lo : hi) = t;
    }
    const double t = (lo + hi) / 2;
    return 384 + kTrunkBend * 3 * t * (1 - t);
  };
  auto branch = [&](double fromY, double x, double y) {
    // Heights beyond the trunk's ends are brought to the nearest end, so every branch starts on
    // the trunk.
    const double y0 = std::clamp(fromY, kTrunkTop, kTrunkBottom);
    walks.push_back({trunkX(y0), y0, x, y, 0});
  };
  // The joint lies 40 closer to height 600 than the button does, so the path arrives at a slant.
  // The button at y 174 is at 850 and joins at 810; the one at 890.5 is at 133.5, asks for 173.5
  // and is held at 240.
  for (const MapSpot& s : kMapButtons) branch(up(s.y) < 600 ? up(s.y) + 40 : up(s.y) - 40, s.x, up(s.y));
  branch(up(kFountain.y), kFountain.x, up(kFountain.y));
  branch(up(kFire.y), kFire.x, up(kFire.y));
  for (int pass = 0; pass < 2; ++pass) {
    for (const Walk& w : walks) {
      const double mx = (w.x0 + w.x1) / 2 + w.bend;
      cairo_move_to(cr, w.x0, w.y0);
      cairo_curve_to(cr, mx, w.y0, mx, w.y1, w.x1, w.y1);
      setColor(cr, pass == 0 ? hex(0xb89a6a) : hex(0xead8b0));
      // A 50 wide edge under 40 of paving leaves a kerb of 5 on each side.
      cairo_set_line_width(cr, pass == 0 ? 50 : 40);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
    }
  }
  // A paved round at every button.
  for (const MapSpot& s : kMapButtons) {
    cairo_arc(cr, s.x, up(s.y), 74, 0, 2 * kPi);
    setColor(cr, hex(0xb89a6a));
    cairo_fill(cr);
    cairo_arc(cr, s.x, up(s.y), 68, 0, 2 * kPi);
    radialFill(cr, s.x, up(s.y), 68, hex(0xfff4d8), hex(0xe0c898));
    // Sixteen flowers in two alternating colours; the count must stay even, or two of the same
    // colour would meet where the ring closes.
    for (int k = 0; k < 16; ++k) {
      const double a = k * kPi / 8;
      drawFlower(cr, s.x + 78 * std::cos(a), up(s.y) + 78 * std::sin(a), 7, 5, hex(k % 2 ? 0xff6a9a : 0xffe04a), hex(0xffa020));
    }
  }
  // Fountain basin: stone rim, water, a pedestal and a bowl where the spray rises.
  {
    const double x = kFountain.x, y = up(kFountain.y);
    cairo_save(cr);
    cairo_translate(cr, x, y + 10);
    // Here the fills happen before the restore, so shading and ripples flatten with the basin.
    // Offsets shrink too: the rim's -10 lifts it by only 5.5 pixels.
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 0, 0, 100, 0, 2 * kPi);
    setColor(cr, hex(0x000000, 0.2));
    cairo_fill(cr);
    cairo_arc(cr, 0, -10, 96, 0, 2 * kPi);
    radialFill(cr, 0, -30, 110, hex(0xf4f0ea), hex(0xa8a098));
    cairo_arc(cr, 0, -12, 80, 0, 2 * kPi);
    radialFill(cr, 0, -30, 90, hex(0x9ee0ff), hex(0x2a88c8));
    for (int r = 20; r < 80; r += 16) {
      cairo_arc(cr, 0, -12, r, 0, 2 * kPi);
      setColor(cr, hex(0xffffff, 0.35));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
    // Back in plain units, the pedestal stands upright out of the flattened water; the bowl
    // follows it and hides its top edge.
    cairo_rectangle(cr, x - 9, y - 48, 18, 44);
    linearFill(cr, x - 9, 0, x + 9, 0, hex(0xf4f0ea), hex(0xa8a098));
    cairo_save(cr);
    cairo_translate(cr, x, y - 50);
    cairo_scale(cr, 1, 0.4);
    cairo_arc(cr, 0, 0, 32, 0, 2 * kPi);
    cairo_restore(cr);
    radialFill(cr, x, y - 56, 36, hex(0xffffff), hex(0xb0a8a0));
  }
  // The havan kund: a ring of painted bricks garlanded with marigolds, wood in its middle
  // and a warm glow on the grass.
  {
    const double x = kFire.x, y = up(kFire.y);
    softGlow(cr, x, y, 90, hex(0xffb040, 0.4));
    for (int k = 0; k < 12; ++k) {
      const double a = k * kPi / 6;
      cairo_save(cr);
      cairo_translate(cr, x + 42 * std::cos(a), y + 24 * std::sin(a));
      cairo_scale(cr, 1, 0.7);
      cairo_arc(cr, 0, 0, 12, 0, 2 * kPi);
      cairo_restore(cr);
      radialFill(cr, x + 42 * std::cos(a) - 4, y + 24 * std::sin(a) - 4, 16, hex(0xe8704a), hex(0x8a2e1e));
    }
    for (int k = 0; k < 12; ++k) {
      // Half a step on from the bricks, so each marigold covers the joint between two of them.
      const double a = (k + 0.5) * kPi / 6;
      drawFlower(cr, x + 44 * std::cos(a), y + 25 * std::sin(a), 7, 8, hex(k % 2 ? 0xff8a12 : 0xffc21f), hex(0xd6204a));
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 0, 0, 34, 0, 2 * kPi);
    cairo_restore(cr);
    radialFill(cr, x, y, 34, hex(0xffa030), hex(0x5a2a10));
    for (int i = 0; i < 3; ++i) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
      // The logs turn by -0.6, 0 and 0.6 radians about the pit's centre and so cross there.
      cairo_rotate(cr, (i - 1) * 0.6);
      roundedRect(cr, -30, -5, 60, 10, 5);
      cairo_restore(cr);
      setColor(cr, hex(0x6a3a1a));
      cairo_fill(cr);
    }
  }
  // Trees and hedges around the edges, away from the buttons.
  const double trees[][3] = {{40, 300, 42}, {730, 260, 40}, {30, 520, 36},  {740, 520, 34}, {60, 760, 44},
                             {720, 820, 46}, {200, 960, 40}, {560, 980, 42}, {150, 250, 30}, {620, 470, 28},
                             {250, 520, 26}, {80, 640, 30}};
  // These rows are x, y and r with y already downwards, unlike the MapSpot tables, so they must
  // not go through up().
  for (const auto& t : trees) tree(cr, t[0], t[1], t[2], hex(0x3f9a45));
  for (int i = 0; i < 14; ++i) {
    roundedRect(cr, i * 56, 205, 50, 24, 12);
    setColor(cr, hex(0x2f7a35));
    cairo_fill(cr);
  }
}

void drawMainBackground(cairo_t* cr) {
  vGradient(cr, 0, 0, kFrameW, kFrameH, hex(0xf8b8d8), hex(0xa04a9a));
  softGlow(cr, 384, 420, 420, hex(0xfff0f8, 0.8));
  cairo_save(cr);
  archPath(cr, Arch::Foil, 150, 618, 260, 900);
  cairo_clip(cr);
  backdrop(cr, Backdrop::Sunset, 77);
  cairo_restore(cr);
  archPath(cr, Arch::Foil, 150, 618, 260, 900);
  setColor(cr, hex(0xffe08a));
  cairo_set_line_width(cr, 14);
  cairo_stroke(cr);
  // The floor begins at 880 and hides the arch's closing line at 900, whose band of 14 starts at
  // 893.
  vGradient(cr, 0, 880, kFrameW, 144, hex(0xe8b8d0), hex(0xb86a9a));
  curtainDrape(cr, 0, 0, 190, 900, true, hex(0xc01858));
  curtainDrape(cr, 578, 0, 190, 900, false, hex(0xc01858));
  for (int i = 0; i < 4; ++i) drawGarland(cr, i * 192, 20, (i + 1) * 192, 20, 60, 9, hex(0xff9a1a), hex(0xffd21f));
  Rng rng(9);
  for (int i = 0; i < 40; ++i) drawSparkle(cr, rng.range(0, kFrameW), rng.range(0, kFrameH), rng.range(3, 8), hex(0xffffff, 0.8));
}

void drawDressingRoom(cairo_t* cr) {
  vGradient(cr, 0, 0, kFrameW, kFrameH, hex(0xfde6ee), hex(0xf4c4d6));
  // Damask wallpaper: small flowers on a lattice.
  for (int y = 20; y < 800; y += 70) {
    for (int x = (y / 70) % 2 ? 20 : 55; x < kFrameW; x += 70) drawFlower(cr, x, y, 10, 6, hex(0xffffff, 0.55), hex(0xf0a8c0, 0.8));
  }
  // A tall arched window with a soft light.
  cairo_save(cr);
  archPath(cr, Arch::Round, 234, 534, 120, 700);
  cairo_clip(cr);
  backdrop(cr, Backdrop::Day, 21);
  cairo_restore(cr);
  archPath(cr, Arch::Round, 234, 534, 120, 700);
  setColor(cr, hex(0xffffff));
  cairo_set_line_width(cr, 14);
  cairo_stroke(cr);
  // The drapes come after the window and overlap it by 46 on each side: 234 to 280 and 488 to 534.
  curtainDrape(cr, 160, 80, 120, 660, true, hex(0xf08ab0));
  curtainDrape(cr, 488, 80, 120, 660, false, hex(0xf08ab0));
  // Wainscot and floor.
  vGradient(cr, 0, 760, kFrameW, 80, hex(0xffffff), hex(0xf0d8e0));
  vGradient(cr, 0, 840, kFrameW, 184, hex(0xe8c0a0), hex(0xb8886a));
  for (int i = 0; i < 14; ++i) {
    cairo_move_to(cr, i * 60, 840);
    cairo_line_to(cr, i * 60 - 40, kFrameH);
  }
  setColor(cr, hex(0x8a5a3a, 0.35));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// What the courtyard's arches look out on: the evening sky over the palace's far wing, its
// domes standing in the upper half of each arch (the doli hides the lower half).
void courtyardView(cairo_t* cr, double cx, int n) {
  // Fills 130 to each side of the centre, more than the 114 of the arch opening, so no gap shows
  // at its edge; the caller's clip trims the rest. The number n only changes which birds fly
  // lower.
  vGradient(cr, cx - 130, 170, 260, 560, hex(0xff9a6a), hex(0xffe0a0));
  softGlow(cr, cx, 430, 120, hex(0xfff4c0, 0.9));
  for (int k = 0; k < 3; ++k) {
    cairo_move_to(cr, cx - 70 + k * 55, 250 + 18 * ((k + n) % 2));
    cairo_rel_curve_to(cr, 6, -6, 12, -6, 16, 0);
    cairo_rel_curve_to(cr, 4, -6, 10, -6, 16, 0);
    setColor(cr, hex(0x7a3a3a, 0.7));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  palace(cr, cx, 520, 0.55, hex(0xf4d2b8), hex(0xfbe6d8));
  // The far parapet and the tops of the garden's trees.
  fillRect(cr, cx - 130, 520, 260, 40, hex(0xe0a878));
  for (int k = 0; k < 9; ++k) fillRect(cr, cx - 126 + k * 30, 508, 16, 14, hex(0xe0a878));
  for (int k = 0; k < 5; ++k) tree(cr, cx - 110 + k * 55, 560, 26, hex(0x4f8a3a));
}

// Carved stone screens on the piers between the arches.
void jali(cairo_t* cr, double x, double y, double w, double h) {
  roundedRect(cr, x, y, w, h, w / 2);
  setColor(cr, hex(0xe89a62));
  cairo_fill(cr);
  cairo_save(cr);
  // The inner radius is smaller by the same 3 as the inset, so the plain rim keeps an even width
  // around the round ends; w must be more than 6.
  roundedRect(cr, x + 3, y + 3, w - 6, h - 6, w / 2 - 3);
  cairo_clip(cr);
  for (double yy = y; yy < y + h; yy += 10) {
    for (double xx = x + ((int((yy - y) / 10) % 2) ? 5 : 0); xx < x + w; xx += 10) {
      starPath(cr, xx, yy, 4, 2, 4, kPi / 4);
      setColor(cr, hex(0x9a4a2a, 0.6));
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

void drawCourtyard(cairo_t* cr) {
  vGradient(cr, 0, 0, kFrameW, kFrameH, hex(0xffc88a), hex(0xf07a5a));
  // The upper wall: a carved frieze under the cornice.
  vGradient(cr, 0, 0, kFrameW, 150, hex(0xf4a868), hex(0xffc88a));
  fillRect(cr, 0, 128, kFrameW, 14, hex(0xfff0d0));
  for (int x = 12; x < kFrameW; x += 32) {
    drawFlower(cr, x, 100, 10, 8, hex(0xfff0d0, 0.8), hex(0xe07a4a));
  }
  for (int i = 0; i < 3; ++i) {
    // Arches 228 wide at steps of 250 leave piers of 22 between them, 248 to 270 and 498 to 520,
    // and that is where the screens and the two large lanterns go.
    const double x0 = 20 + i * 250;
    cairo_save(cr);
    archPath(cr, Arch::Foil, x0, x0 + 228, 180, 720);
    cairo_clip(cr);
    courtyardView(cr, x0 + 114, i);
    cairo_restore(cr);
    archPath(cr, Arch::Foil, x0, x0 + 228, 180, 720);
    setColor(cr, hex(0xfff0d0));
    cairo_set_line_width(cr, 12);
    cairo_stroke(cr);
  }
  // Jali screens on the piers, marigold strings hanging down them.
  for (double px : {0.0, 248.0, 498.0, 748.0}) {
    const double x = px == 0 ? 0 : px - 0, w = 20;
    jali(cr, x, 330, w, 300);
    for (double yy = 200; yy < 700; yy += 14) drawFlower(cr, x + w / 2, yy, 6, 7, hex(int(yy) % 28 ? 0xff8a12 : 0xffd21f), hex(0xd6204a));
  }
  for (int i = 0; i < 4; ++i) drawGarland(cr, i * 192, 30, (i + 1) * 192, 30, 80, 10, hex(0xff8a12), hex(0xffd21f));
  // A second swag of roses and jasmine along the arches' tops.
  for (int i = 0; i < 3; ++i) {
    const double x0 = 20 + i * 250;
    drawGarland(cr, x0 + 10, 190, x0 + 218, 190, 46, 7, hex(0xe0305a), hex(0xfff6e8));
  }
  // Lanterns hung on long cords over the piers and the outer arches.
  const double lanterns[][3] = {{259, 300, 1.2}, {509, 300, 1.2}, {70, 250, 0.9}, {698, 250, 0.9}, {384, 160, 0.8}};
  const unsigned colours[] = {0xff5a3a, 0xff5a3a, 0xffb02a, 0xffb02a, 0xe0305a};
  // The two tables are matched by position and the loop counts only the first, so a lantern added
  // there needs its colour as well, or the read runs past the end of colours.
  for (size_t k = 0; k < std::size(lanterns); ++k) lantern(cr, lanterns[k][0], lanterns[k][1], lanterns[k][2], hex(colours[k]));
  vGradient(cr, 0, 720, kFrameW, 304, hex(0xf4e0c0), hex(0xc89a6a));
  for (int y = 740; y < kFrameH; y += 50) {
    for (int x = ((y / 50) % 2) * 40; x < kFrameW; x += 80) {
      starPath(cr, x, y, 18, 8, 8);
      setColor(cr, hex(0xd8203a, 0.25));
      cairo_fill(cr);
    }
  }
  // A rangoli in the middle of the floor.
  for (int ring = 4; ring >= 1; --ring) {
    // Largest ring first, from 112 down to 28, since each flower is painted over the one before;
    // the other way round the big one would hide them all.
    drawFlower(cr, 384, 900, ring * 28, 8 + ring * 2, hex(ring % 2 ? 0xff4a7a : 0xffd21f), hex(0xffffff), ring * 0.2);
  }
}

void fullPicture(Pack& pack, const std::string& name, void (*draw)(cairo_t*)) {
  Canvas c(kFrameW, kFrameH);
  draw(c.cr());
  pack.addImage(name, c.surface());
}

}  // namespace

// The order of the pictures does not matter, as each gets a canvas of its own. What counts is the
// file names and that numbering starts at 1, as the drawing functions expect.
void drawScenery(Pack& pack) {
  fullPicture(pack, "option_screen_bg.png", drawMap);
  fullPicture(pack, "default_bg.png", drawMainBackground);
  fullPicture(pack, "bg_default.png", drawDressingRoom);
  // quantisePictures in quantise.cpp picks files by the ending .png alone, so a picture under this
  // name is passed over there.
  fullPicture(pack, "bg_doli_decoration.jpg", drawCourtyard);
  cloudPicture(pack, "cloud_1.png", 340, 170);
  cloudPicture(pack, "cloud_2.png", 260, 130);
  for (int n = 1; n <= kHallCount; ++n) {
    Canvas c(kFrameW, kFrameH);
    drawHall(c.cr(), n);
    pack.addImage("wedding_bg_" + std::to_string(n) + ".png", c.surface());
  }
  addDoliLayer(pack, "doli_back.png", kDoliBack, doliBack, 0);
  addDoliLayer(pack, "doli_front.png", kDoliFront, doliFront, 0);
  // The space and the brackets are part of the file name: the first cushion is "doli_cushion_
  // (1).png".
  for (int n = 1; n <= kCushionCount; ++n) addDoliLayer(pack, "doli_cushion_ (" + std::to_string(n) + ").png", kDoliCushion, drawCushion, n);
  for (int n = 1; n <= kCurtainCount; ++n) addDoliLayer(pack, "doli_curtain_ (" + std::to_string(n) + ").png", kDoliCurtain, drawCurtain, n);
  for (int n = 1; n <= kDoliFlowerCount; ++n) addDoliLayer(pack, "doli_flower_ (" + std::to_string(n) + ").png", kDoliFlower, drawDoliFlower, n);
  for (int n = 1; n <= kTopOptionCount; ++n) addDoliLayer(pack, "doli_top_option_ (" + std::to_string(n) + ").png", kDoliTop, drawTopOption, n);
}

}  // namespace assetgen
