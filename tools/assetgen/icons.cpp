// tools/assetgen/icons.cpp — the application icon: a rose tile with a gold rim, a glossy
// heart and the title's gold crown over it, sparkles around. Drawn as vectors at every
// size rather than scaled down, so the 48 px icon keeps crisp edges. The icons are not
// game assets: they go to their own folder for the desktop entry and the web app, never
// into the archive.
#include "tools/assetgen/icons.h"

#include <cairo.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"

namespace assetgen {

namespace {

constexpr Rgba kRoseLight = hex(0xf27aa8);
constexpr Rgba kRoseDeep = hex(0x8a1a4a);
constexpr Rgba kGoldLight = hex(0xfff0a8);
constexpr Rgba kGoldDeep = hex(0xb07a1a);
constexpr Rgba kHeart = hex(0xe8283a);

void crown(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x - s * 0.4, y + s * 0.28);
  cairo_line_to(cr, x - s * 0.48, y - s * 0.26);
  cairo_line_to(cr, x - s * 0.2, y - s * 0.04);
  cairo_line_to(cr, x, y - s * 0.42);
  cairo_line_to(cr, x + s * 0.2, y - s * 0.04);
  cairo_line_to(cr, x + s * 0.48, y - s * 0.26);
  cairo_line_to(cr, x + s * 0.4, y + s * 0.28);
  cairo_close_path(cr);
  linearFill(cr, 0, y - s * 0.42, 0, y + s * 0.28, hex(0xfff4b0), hex(0xc8901a));
  cairo_move_to(cr, x - s * 0.4, y + s * 0.28);
  cairo_line_to(cr, x - s * 0.48, y - s * 0.26);
  cairo_line_to(cr, x - s * 0.2, y - s * 0.04);
  cairo_line_to(cr, x, y - s * 0.42);
  cairo_line_to(cr, x + s * 0.2, y - s * 0.04);
  cairo_line_to(cr, x + s * 0.48, y - s * 0.26);
  cairo_line_to(cr, x + s * 0.4, y + s * 0.28);
  cairo_close_path(cr);
  setColor(cr, hex(0x8a5a10));
  cairo_set_line_width(cr, s * 0.035);
  cairo_stroke(cr);
  for (int i = -1; i <= 1; ++i) {
    cairo_arc(cr, x + i * s * 0.22, y + s * 0.13, s * 0.065, 0, 2 * kPi);
    fill(cr, i == 0 ? kHeart : hex(0x2a8ad8));
  }
  for (int i = -1; i <= 1; ++i) {
    const double px = x + i * s * (i == 0 ? 0 : 0.48), py = y - s * (i == 0 ? 0.42 : 0.26);
    cairo_arc(cr, px, py, s * 0.05, 0, 2 * kPi);
    fill(cr, hex(0xfff8e0));
  }
}

void drawIcon(cairo_t* cr, double n) {
  // The tile fills the square, so a launcher that masks to a circle or a squircle still
  // shows rose to its edge; the heart and crown keep inside the middle 80 %, the part every
  // mask leaves.
  const double rim = n * 0.035;
  roundedRect(cr, 0, 0, n, n, n * 0.22);
  radialFill(cr, n * 0.5, n * 0.38, n * 0.75, kRoseLight, kRoseDeep);
  roundedRect(cr, rim, rim, n - 2 * rim, n - 2 * rim, n * 0.22 - rim);
  setColor(cr, kGoldLight);
  cairo_set_line_width(cr, rim * 0.9);
  cairo_stroke(cr);
  softGlow(cr, n * 0.5, n * 0.56, n * 0.42, hex(0xffe8f0, 0.55));

  const double hx = n * 0.5, hy = n * 0.6, hs = n * 0.31;
  heartPath(cr, hx, hy + n * 0.015, hs);
  fill(cr, hex(0x000000, 0.25));
  heartPath(cr, hx, hy, hs * 1.08);
  linearFill(cr, 0, hy - hs, 0, hy + hs, kGoldLight, kGoldDeep);
  heartPath(cr, hx, hy, hs);
  radialFill(cr, hx - hs * 0.35, hy - hs * 0.35, hs * 1.6, hex(0xff7a8a), hex(0xa0102a));
  // The gloss: a pale crescent on the upper left lobe.
  cairo_save(cr);
  heartPath(cr, hx, hy, hs);
  cairo_clip(cr);
  ellipse(cr, hx - hs * 0.45, hy - hs * 0.32, hs * 0.32, hs * 0.18);
  fill(cr, hex(0xffffff, 0.45));
  cairo_restore(cr);

  crown(cr, n * 0.5, n * 0.3, n * 0.36);

  const struct { double x, y, r; } sparkles[] = {
      {0.2, 0.24, 0.07}, {0.82, 0.3, 0.06}, {0.16, 0.72, 0.05}, {0.84, 0.76, 0.065}};
  for (const auto& s : sparkles) drawSparkle(cr, n * s.x, n * s.y, n * s.r, hex(0xfff4c0));
}

}  // namespace

std::vector<uint8_t> drawAppIcon(int size) {
  Canvas c(size, size);
  drawIcon(c.cr(), size);
  return encodePng(c.surface());
}

bool writeAppIcons(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    eng::log("assetgen: cannot create %s: %s", dir.c_str(), ec.message().c_str());
    return false;
  }
  for (const int size : kAppIconSizes) {
    const std::vector<uint8_t> png = drawAppIcon(size);
    const fs::path path = fs::path(dir) / ("velmora2-" + std::to_string(size) + ".png");
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (png.empty() || !f) {
      eng::log("assetgen: cannot write %s", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace assetgen
