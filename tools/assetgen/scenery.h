// tools/assetgen/scenery.h — the item drawers of the scenery, shared by the full pictures
// (scenery.cpp) and their thumbnails (interface.cpp), so a thumbnail shows its own item.
#pragma once

#include <cairo.h>

namespace assetgen {

constexpr int kFrameW = 768;
constexpr int kFrameH = 1024;
constexpr int kHallCount = 10;
constexpr int kCushionCount = 5;
constexpr int kCurtainCount = 5;
constexpr int kDoliFlowerCount = 7;
constexpr int kTopOptionCount = 5;
constexpr int kRoseCount = 4;

// A doli layer: its size and the centre it is placed at, in the 768 x 1024 reference frame
// with y up (the scene's table), so every layer lines up with the others.
struct DoliLayer {
  double cx, cy;
  int w, h;
};
constexpr DoliLayer kDoliBack{384.5, 343, 580, 560};
constexpr DoliLayer kDoliFront{384, 345, 580, 560};
constexpr DoliLayer kDoliCushion{387.5, 269, 320, 120};
constexpr DoliLayer kDoliCurtain{385.5, 348.5, 360, 300};
constexpr DoliLayer kDoliTop{387.5, 594, 170, 170};
constexpr DoliLayer kDoliFlower{389.5, 373.5, 440, 330};

// Each draws item n in frame coordinates (cairo, y down, 768 x 1024).
void drawHall(cairo_t* cr, int n);
void drawCushion(cairo_t* cr, int n);
// Cushion n as a plump square seat seen from the front, centred on (cx, cy), for its thumbnail.
void drawCushionPillow(cairo_t* cr, int n, double cx, double cy, double w, double h);
void drawCurtain(cairo_t* cr, int n);
void drawDoliFlower(cairo_t* cr, int n);
void drawTopOption(cairo_t* cr, int n);
void drawDoliBody(cairo_t* cr, bool front);
// Pieces of scenery the story pages reuse (cairo coordinates, y down).
void paintPalace(cairo_t* cr, double x, double base, double scale, unsigned wall, unsigned dome);
void paintTree(cairo_t* cr, double x, double y, double r);
void paintCloud(cairo_t* cr, double x, double y, double w, double h);

// Rose effect n (1 red, 2 pink, 3 white, 4 yellow): its colour as 0xRRGGBB.
unsigned roseColor(int n);

}  // namespace assetgen
