// tools/assetgen/characters.cpp — the bride, the groom and everything they wear: the entry
// of the character group and the helpers its drawing files share.
#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "tools/assetgen/characters_art.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"

namespace assetgen {

namespace chars {

// Helpers the character drawings share: a Layer window that lets them draw in design coordinates,
// path and paint primitives, and three small shaded ornaments. Layer sets the flipped base matrix
// once, and push and pop nest further mappings on top of it. The paint helpers keep the current
// path so that a fill and a stroke can share it, while the ornaments start by clearing the path
// and leave it empty. drawCharacters runs the picture groups one after another on the same pack.
constexpr double kPi = 3.14159265358979323846;

Layer::Layer(const Frame& frame) : frame_(frame), canvas_(frame.w, frame.h) {
  // Pixel (0, 0) is the window's top-left corner; design y grows upwards.
  cairo_matrix_t m;
  // The -1 flips y, and the offsets put the window's centre in the middle of the picture. For
  // kFrameBangles, centred on (386.5, 543) at 150 x 70, they are -311.5 and 578, so the centre
  // lands on pixel (75, 35).
  cairo_matrix_init(&m, 1, 0, 0, -1, frame.w / 2.0 - frame.centre.x, frame.centre.y + frame.h / 2.0);
  cairo_set_matrix(canvas_.cr(), &m);
  cairo_set_line_join(canvas_.cr(), CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(canvas_.cr(), CAIRO_LINE_CAP_ROUND);
}

// Cairo applies the last transform first: a point is moved by -origin, then scaled, then moved to
// target. Each push needs its own pop, because it saves the whole cairo state.
void Layer::push(Pt origin, double scale, Pt target) {
  cairo_save(cr());
  cairo_translate(cr(), target.x, target.y);
  cairo_scale(cr(), scale, scale);
  cairo_translate(cr(), -origin.x, -origin.y);
}
void Layer::pop() { cairo_restore(cr()); }

// The scale is undone before the caller strokes, so the outline keeps an even width. The new
// sub-path stops cairo joining the arc to an earlier point. Both radii must be non-zero, since
// cairo rejects a zero scale.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

void fillWith(cairo_t* cr, Rgba c) {
  setColor(cr, c);
  cairo_fill_preserve(cr);
}
void strokeWith(cairo_t* cr, Rgba c, double width) {
  setColor(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke_preserve(cr);
}
// With y up, yTop is the larger number. Beyond the two ends cairo carries on the end colours.
void vFill(cairo_t* cr, double yTop, double yBottom, Rgba top, Rgba bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, yTop, 0, yBottom);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
}

void gem(cairo_t* cr, double cx, double cy, double r, Rgba c) {
  cairo_new_path(cr);
  ellipsePath(cr, cx, cy, r * 1.25, r * 1.25);
  fillWith(cr, kGold);
  strokeWith(cr, kGoldDark, r * 0.18);
  cairo_new_path(cr);
  ellipsePath(cr, cx, cy, r, r);
  // The highlight sits up and to the left, at +y because y grows upwards. The stops are opaque, so
  // the alpha of c is ignored.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy + r * 0.35, r * 0.1, cx, cy, r);
  const Rgba hi = lighter(c, 0.6), lo = darker(c, 0.35);
  cairo_pattern_add_color_stop_rgba(p, 0, hi.r, hi.g, hi.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.5, c.r, c.g, c.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, 1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  ellipsePath(cr, cx - r * 0.35, cy + r * 0.35, r * 0.22, r * 0.16);
  setColor(cr, hex(0xffffff, 0.85));
  cairo_fill(cr);
}

void pearl(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  ellipsePath(cr, cx, cy, r, r);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy + r * 0.35, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.6, kPearl.r, kPearl.g, kPearl.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.78, 0.72, 0.66, 1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void goldBead(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  ellipsePath(cr, cx, cy, r, r);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy + r * 0.35, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(p, 0, kGoldLight.r, kGoldLight.g, kGoldLight.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.55, kGold.r, kGold.g, kGold.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, kGoldDark.r, kGoldDark.g, kGoldDark.b, 1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// The pattern must hold exactly one int conversion; a result over 127 characters is cut short.
std::string numbered(const char* pattern, int n) {
  char buf[128];
  std::snprintf(buf, sizeof buf, pattern, n);
  return buf;
}
std::string numbered(const char* pattern, int a, int b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}

}  // namespace chars

void drawCharacters(Pack& pack) {
  chars::addFacePictures(pack);
  chars::addJewellery(pack);
  chars::addBride(pack);
  chars::addGroom(pack);
  chars::addThumbnails(pack);
}

}  // namespace assetgen
