// tools/assetgen/draw.h — the drawing helpers every module of the generator shares:
// an owned cairo canvas, colours, paths (rounded rects, stars, hearts, petals, flowers),
// gradients, glossy buttons, and text laid out by pango (so Devanagari conjuncts shape
// properly) in any installed font family. Also the generator's one random engine.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace assetgen {

inline constexpr double kPi = 3.14159265358979323846;

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB with an optional alpha.
constexpr Rgba hex(uint32_t rgb, double a = 1.0) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}
Rgba mix(Rgba a, Rgba b, double t);   // a at t = 0, b at t = 1
Rgba lighter(Rgba c, double amount);  // towards white
Rgba darker(Rgba c, double amount);   // towards black
void setColor(cairo_t* cr, Rgba c);

// An ARGB32 surface with its context; cleared to transparent.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Deterministic random numbers (xorshift64*): every picture seeds its own.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next();
  double uniform();                       // [0, 1)
  double range(double lo, double hi);     // [lo, hi)
 private:
  uint64_t state_;
};

// Paths (they only build the path; the caller fills or strokes).
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);
void heartPath(cairo_t* cr, double cx, double cy, double size);
void petalPath(cairo_t* cr, double cx, double cy, double length, double width, double angle);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);   // axis-aligned

// Fills the current path with one colour (and clears it, as cairo_fill does).
void fill(cairo_t* cr, Rgba c);

// Filled shapes.
void linearFill(cairo_t* cr, double x0, double y0, double x1, double y1, Rgba from, Rgba to);
void radialFill(cairo_t* cr, double cx, double cy, double r, Rgba inner, Rgba outer);
void softGlow(cairo_t* cr, double cx, double cy, double r, Rgba c);   // radial fade to transparent
void drawStar(cairo_t* cr, double cx, double cy, double outer, Rgba fill, Rgba edge);
void drawFlower(cairo_t* cr, double cx, double cy, double r, int petals, Rgba petal, Rgba centre, double rotation = 0);
void drawRose(cairo_t* cr, double cx, double cy, double r, Rgba c);
void drawLeaf(cairo_t* cr, double cx, double cy, double length, double angle, Rgba c);
void drawSparkle(cairo_t* cr, double cx, double cy, double r, Rgba c);  // four-point twinkle
// A garland of marigold balls between two points sagging by `sag`.
void drawGarland(cairo_t* cr, double x0, double y0, double x1, double y1, double sag, double ball, Rgba a, Rgba b);

// A glossy rounded button body (shadow, gradient, rim, top highlight).
void glossyRect(cairo_t* cr, double x, double y, double w, double h, double r, Rgba base);
void glossyCircle(cairo_t* cr, double cx, double cy, double r, Rgba base);

struct TextStyle {
  const char* family = "Liberation Sans";
  double size = 24;          // pixels
  bool bold = true;
  bool italic = false;
  Rgba fill = hex(0xffffff);
  Rgba outline = hex(0x000000, 0);   // alpha 0: no outline
  double outlineWidth = 0;
  double maxWidth = 0;       // > 0: wrap at this width (centred lines)
};
// Draws text centred on (cx, cy); returns the laid-out width and height.
void drawText(cairo_t* cr, const std::string& utf8, double cx, double cy, const TextStyle& style,
              double* outW = nullptr, double* outH = nullptr);

// How far an item's pixels stand from the card under them: the mean RGB distance (0-441)
// between `withItem` and `cardOnly`, over the pixels that `itemOnly` covers (three surfaces
// of one size). Thumbnails pick their card by it.
double itemContrast(cairo_surface_t* withItem, cairo_surface_t* cardOnly, cairo_surface_t* itemOnly);

}  // namespace assetgen
