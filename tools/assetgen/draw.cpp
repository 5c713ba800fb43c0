// tools/assetgen/draw.cpp — shared cairo helpers of the generator.
#include "tools/assetgen/draw.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
// Cairo stops take offsets from 0 to 1 along the gradient and colours that are not premultiplied,
// which is how Rgba holds them.
void addStop(cairo_pattern_t* p, double at, Rgba c) { cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a); }
}  // namespace

// Alpha is blended along with the colour channels. t is not clamped, so a value outside 0 to 1
// runs past the end colours.
Rgba mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba lighter(Rgba c, double amount) { return mix(c, Rgba{1, 1, 1, c.a}, amount); }
Rgba darker(Rgba c, double amount) { return mix(c, Rgba{0, 0, 0, c.a}, amount); }
void setColor(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// cr_ is made from surface_, and members are initialised in declaration order, so surface_ must
// stay declared before cr_ in the class.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}
// Released in reverse order of creation. Pointers handed out by cr() and surface() are borrowed
// and end with the Canvas unless the caller took its own reference.
Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// The shifts and xors advance the stored state; the multiplication scrambles only the returned
// value. A zero state would stay zero forever, which is why the constructor adds 1 (seed 0 starts
// at 1).
uint64_t Rng::next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545F4914F6CDD1Dull;
}
// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
// result is (2^53 - 1) / 2^53, so 1 is never reached.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
// Uses one draw per call, so adding, removing or reordering calls changes every later number from
// the same Rng.
double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is capped at half the shorter side, so the corner arcs can't overlap: w = 100, h =
  // 20, r = 15 gives 10, a pill shape.
  r = std::min({r, w / 2, h / 2});
  // Without a new sub-path, cairo would draw a line from the current point to the first arc. The
  // straight sides need no calls, since each arc is joined to the one before.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    // Neighbouring vertices are kPi / points apart, 36 degrees for 5 points, alternating outer and
    // inner radius. The -kPi / 2 puts the first tip straight up, and positive rotation turns
    // clockwise because y points down.
    const double a = rotation - kPi / 2 + i * kPi / points;
    const double r = (i % 2 == 0) ? outer : inner;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_sub_path(cr);
  // Starts at the bottom tip, climbs the left lobe to the notch at cy - 0.35 s, then comes back
  // down a mirrored right lobe.
  cairo_move_to(cr, cx, cy + s * 0.9);
  cairo_curve_to(cr, cx - s * 1.3, cy + s * 0.1, cx - s * 0.9, cy - s * 0.9, cx, cy - s * 0.35);
  cairo_curve_to(cr, cx + s * 0.9, cy - s * 0.9, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.9);
  cairo_close_path(cr);
}

// (cx, cy) is the petal's base, not its middle; at angle 0 the tip points straight up.
void petalPath(cairo_t* cr, double cx, double cy, double length, double width, double angle) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, width, -length * 0.3, width * 0.8, -length * 0.9, 0, -length);
  cairo_curve_to(cr, -width * 0.8, -length * 0.9, -width, -length * 0.3, 0, 0);
  cairo_close_path(cr);
  // Restoring resets the transform but keeps the path, whose points were already transformed when
  // added. The caller's gradient and pen are therefore neither rotated nor moved.
  cairo_restore(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // Both radii must be non-zero: cairo rejects a zero scale and leaves the context in an error
  // state.
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

void fill(cairo_t* cr, Rgba c) {
  setColor(cr, c);
  cairo_fill(cr);
}

// Fills whatever path the caller has built and clears it. Past either end point the end colour
// continues flat, cairo's default for gradients.
void linearFill(cairo_t* cr, double x0, double y0, double x1, double y1, Rgba from, Rgba to) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  addStop(p, 0, from);
  addStop(p, 1, to);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this drops only the local one.
  cairo_pattern_destroy(p);
}

void radialFill(cairo_t* cr, double cx, double cy, double r, Rgba inner, Rgba outer) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  addStop(p, 0, inner);
  addStop(p, 1, outer);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void softGlow(cairo_t* cr, double cx, double cy, double r, Rgba c) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  addStop(p, 0, c);
  // A straight fade would still have 60% of the alpha here; 45% makes the glow fall off faster
  // near the centre and leaves a long faint rim.
  addStop(p, 0.4, Rgba{c.r, c.g, c.b, c.a * 0.45});
  addStop(p, 1, Rgba{c.r, c.g, c.b, 0});
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// The parameter `fill` hides the function of that name here. The line width and join set below
// stay on the context after the call.
void drawStar(cairo_t* cr, double cx, double cy, double outer, Rgba fill, Rgba edge) {
  starPath(cr, cx, cy, outer, outer * 0.45, 5);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy - outer * 0.2, 0, cx, cy, outer);
  addStop(p, 0, lighter(fill, 0.6));
  addStop(p, 1, fill);
  cairo_set_source(cr, p);
  // Preserving the path lets the stroke below outline the same star.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  setColor(cr, edge);
  cairo_set_line_width(cr, std::max(1.0, outer * 0.08));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Each petal is filled and outlined before the next, so later petals overlap earlier ones. The
// centre goes last to cover the bases where they meet.
void drawFlower(cairo_t* cr, double cx, double cy, double r, int petals, Rgba petal, Rgba centre, double rotation) {
  for (int i = 0; i < petals; ++i) {
    const double a = rotation + i * 2 * kPi / petals;
    petalPath(cr, cx, cy, r, r * 0.45, a);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    addStop(p, 0, darker(petal, 0.15));
    addStop(p, 1, lighter(petal, 0.35));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColor(cr, darker(petal, 0.3));
    cairo_set_line_width(cr, std::max(0.6, r * 0.03));
    cairo_stroke(cr);
  }
  cairo_arc(cr, cx, cy, r * 0.25, 0, 2 * kPi);
  radialFill(cr, cx - r * 0.06, cy - r * 0.06, r * 0.3, lighter(centre, 0.5), centre);
}

void drawRose(cairo_t* cr, double cx, double cy, double r, Rgba c) {
  // Outer petals first, then tighter rings turning inwards: reads as a rose from above.
  for (int ring = 0; ring < 4; ++ring) {
    // The rings shrink to 1, 0.78, 0.56 and 0.34 of r, while the shade goes from light outside to
    // dark inside.
    const double rr = r * (1.0 - ring * 0.22);
    const int n = 5;
    const Rgba shade = mix(lighter(c, 0.15), darker(c, 0.35), ring / 3.0);
    for (int i = 0; i < n; ++i) {
      const double a = ring * 0.6 + i * 2 * kPi / n;
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, a);
      cairo_scale(cr, 1.0, 0.8);
      cairo_arc(cr, rr * 0.35, 0, rr * 0.55, 0, 2 * kPi);
      // Restored before stroking, so the 0.8 squash shapes the petal but not the pen.
      cairo_restore(cr);
      setColor(cr, shade);
      cairo_fill_preserve(cr);
      setColor(cr, darker(c, 0.45));
      cairo_set_line_width(cr, std::max(0.5, r * 0.03));
      cairo_stroke(cr);
    }
  }
  cairo_arc(cr, cx, cy, r * 0.15, 0, 2 * kPi);
  setColor(cr, darker(c, 0.5));
  cairo_fill(cr);
}

// (cx, cy) is the stem end; the leaf grows from it, upwards at angle 0.
void drawLeaf(cairo_t* cr, double cx, double cy, double length, double angle, Rgba c) {
  petalPath(cr, cx, cy, length, length * 0.35, angle);
  setColor(cr, c);
  cairo_fill_preserve(cr);
  setColor(cr, darker(c, 0.35));
  cairo_set_line_width(cr, std::max(0.5, length * 0.04));
  cairo_stroke(cr);
}

void drawSparkle(cairo_t* cr, double cx, double cy, double r, Rgba c) {
  softGlow(cr, cx, cy, r * 0.7, Rgba{c.r, c.g, c.b, c.a * 0.6});
  cairo_new_sub_path(cr);
  for (int i = 0; i < 8; ++i) {
    const double a = -kPi / 2 + i * kPi / 4;
    const double rr = (i % 2 == 0) ? r : r * 0.18;
    cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
}

void drawGarland(cairo_t* cr, double x0, double y0, double x1, double y1, double sag, double ball, Rgba a, Rgba b) {
  const double len = std::hypot(x1 - x0, y1 - y0) + sag;
  // n counts gaps, so n + 1 balls are drawn. With len = 300 and ball = 10, n is 20 and a straight
  // garland has a ball every 15 pixels, overlapping at diameter 20. The minimum of 2 keeps a
  // middle ball; `ball` must be above zero.
  const int n = std::max(2, static_cast<int>(len / (ball * 1.5)));
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double x = x0 + (x1 - x0) * t;
    // 4t(1 - t) is 0 at both ends and 1 halfway, so the middle hangs exactly `sag` below the
    // straight line; at t = 0.25 the drop is 0.75 of it.
    const double y = y0 + (y1 - y0) * t + sag * 4 * t * (1 - t);
    const Rgba c = (i % 2 == 0) ? a : b;
    cairo_arc(cr, x, y, ball, 0, 2 * kPi);
    radialFill(cr, x - ball * 0.3, y - ball * 0.3, ball * 1.2, lighter(c, 0.4), darker(c, 0.2));
    // Ruffled edge of a marigold.
    for (int k = 0; k < 8; ++k) {
      const double ang = k * kPi / 4;
      // The small discs reach 0.8 + 0.3 = 1.1 times the ball's radius, so they stick out just past
      // its edge.
      cairo_arc(cr, x + ball * 0.8 * std::cos(ang), y + ball * 0.8 * std::sin(ang), ball * 0.3, 0, 2 * kPi);
      setColor(cr, darker(c, 0.1));
      cairo_fill(cr);
    }
  }
}

// Layers are painted back to front. Each fill or stroke clears the path, so every layer builds its
// own.
void glossyRect(cairo_t* cr, double x, double y, double w, double h, double r, Rgba base) {
  // Drop shadow.
  roundedRect(cr, x + 2, y + 4, w, h, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
  cairo_fill(cr);
  roundedRect(cr, x, y, w, h, r);
  linearFill(cr, x, y, x, y + h, lighter(base, 0.25), darker(base, 0.25));
  // Inset by half the pen width, this light rim covers the 3 pixels inside the edge. The dark
  // stroke that follows then covers the outermost one, leaving 2 light pixels.
  roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, r - 1.5);
  setColor(cr, lighter(base, 0.55));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  roundedRect(cr, x, y, w, h, r);
  setColor(cr, darker(base, 0.5));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Top highlight.
  roundedRect(cr, x + w * 0.08, y + h * 0.07, w * 0.84, h * 0.38, r * 0.7);
  // The gradient ends at 0.45 h, the bottom edge of the highlight (0.07 + 0.38).
  linearFill(cr, x, y, x, y + h * 0.45, Rgba{1, 1, 1, 0.55}, Rgba{1, 1, 1, 0.05});
}

void glossyCircle(cairo_t* cr, double cx, double cy, double r, Rgba base) {
  cairo_arc(cr, cx + 1.5, cy + 3, r, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  // The light centre sits up and to the left, so the far lower right edge lies about 1.46 r from
  // it and gets the full dark colour.
  radialFill(cr, cx - r * 0.3, cy - r * 0.35, r * 1.4, lighter(base, 0.35), darker(base, 0.3));
  cairo_arc(cr, cx, cy, r - 2, 0, 2 * kPi);
  setColor(cr, lighter(base, 0.6));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  setColor(cr, darker(base, 0.55));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy - r * 0.42);
  cairo_scale(cr, r * 0.7, r * 0.38);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  // The transform must be undone before linearFill, whose gradient points are given in the
  // caller's coordinates.
  cairo_restore(cr);
  linearFill(cr, cx, cy - r * 0.8, cx, cy - r * 0.05, Rgba{1, 1, 1, 0.6}, Rgba{1, 1, 1, 0.0});
}

void drawText(cairo_t* cr, const std::string& utf8, double cx, double cy, const TextStyle& style, double* outW,
              double* outH) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, style.family);
  // An absolute size is in device units rather than points, so the text size doesn't depend on a
  // font resolution setting.
  pango_font_description_set_absolute_size(desc, style.size * PANGO_SCALE);
  pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, desc);
  if (style.maxWidth > 0) {
    pango_layout_set_width(layout, static_cast<int>(style.maxWidth * PANGO_SCALE));
    // Lines break only between words, so a single word wider than maxWidth sticks out of the box.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  }
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_text(layout, utf8.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  // With wrapping on, the reported width is maxWidth itself, not the width of the longest line.
  const double w = style.maxWidth > 0 ? style.maxWidth : logical.width;
  const double h = logical.height;
  // A wrapped layout is already centred inside its maxWidth box, so only the box is placed.
  // Otherwise the measured width is used: 80 wide around cx = 100 starts at 60 when logical.x is
  // 0.
  const double x = cx - (style.maxWidth > 0 ? style.maxWidth / 2 : logical.width / 2.0 + logical.x);
  const double y = cy - h / 2.0 - logical.y;
  cairo_save(cr);
  cairo_move_to(cr, x, y);
  pango_cairo_layout_path(cr, layout);
  if (style.outline.a > 0 && style.outlineWidth > 0) {
    setColor(cr, style.outline);
    // A stroke straddles the glyph edge and the fill painted afterwards covers the inner half, so
    // the width is doubled: outlineWidth 3 strokes 6 and shows 3 outside an opaque fill.
    cairo_set_line_width(cr, style.outlineWidth * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  setColor(cr, style.fill);
  cairo_fill(cr);
  cairo_restore(cr);
  if (outW) *outW = w;
  if (outH) *outH = h;
  pango_font_description_free(desc);
  g_object_unref(layout);
}

// How far the item's pixels stand from the card under them: the mean RGB distance (0-441)
// between `withItem` and `cardOnly`, over the pixels that `itemOnly` covers.
double itemContrast(cairo_surface_t* withItem, cairo_surface_t* cardOnly, cairo_surface_t* itemOnly) {
  // Cairo may hold back drawing, so surfaces must be flushed before their pixels are read
  // directly.
  for (cairo_surface_t* s : {withItem, cardOnly, itemOnly}) cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(withItem), h = cairo_image_surface_get_height(withItem);
  // This one stride steps through all three surfaces, so they must share the same 32-bit format as
  // well as the same size.
  const int stride = cairo_image_surface_get_stride(withItem);
  double sum = 0;
  long count = 0;
  for (int y = 0; y < h; ++y) {
    const size_t row = static_cast<size_t>(y) * stride;
    const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(withItem) + row);
    const auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(cardOnly) + row);
    const auto* m = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(itemOnly) + row);
    for (int x = 0; x < w; ++x) {
      // The top byte is alpha. Pixels the item covers less than about half, such as soft edges and
      // faint glows, are left out of the mean.
      if ((m[x] >> 24) < 128) continue;
      double d2 = 0;
      for (int shift : {0, 8, 16}) {
        // Converted to double before subtracting, because the unsigned channels would wrap round
        // when b is larger. Differences of 30, 40 and 0 give a distance of 50.
        const double d = static_cast<double>((a[x] >> shift) & 0xff) - static_cast<double>((b[x] >> shift) & 0xff);
        d2 += d * d;
      }
      sum += std::sqrt(d2);
      ++count;
    }
  }
  // An item that covers no pixels scores 0, the same as one that blends completely into its card.
  return count ? sum / count : 0;
}

}  // namespace assetgen
