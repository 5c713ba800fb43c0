// tools/assetgen/interface.cpp — the interface art: every button (round medallions with an
// icon, and a label where a word helps), the panels, the title, the capture banner, the
// turning glow behind the map buttons, the language buttons, the make-up tool pictures and
// the thumbnails of the scenery items (drawn small by the same functions as the items).
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"
#include "tools/assetgen/scenery.h"

namespace assetgen {

namespace {

using Icon = void (*)(cairo_t*, double cx, double cy, double s);  // s: icon box size

// Strokes one segment as a path of its own. The round cap adds half of w beyond both ends, so a
// stroke of width 0.16 s reaches 0.08 s further than its end points. Colour, width and cap stay
// set on the context afterwards, and a later stroke in the same picture that sets no cap of its
// own gets round ends too.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double w, Rgba c) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  setColor(cr, c);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// Fills the current path and then strokes that same path, which is why the fill must be the
// preserving one: cairo_fill would clear the path and leave the stroke nothing to draw. The stroke
// is centred on the edge, so half of w lies outside the shape. The width is in the context's units
// and does not follow the icon's s.
void outlineFill(cairo_t* cr, Rgba c, double w = 2) {
  setColor(cr, c);
  cairo_fill_preserve(cr);
  setColor(cr, darker(c, 0.5));
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

const Rgba kWhite = hex(0xffffff);
const Rgba kGold = hex(0xf2c24a);
// The ribbon lettering in medallion() uses this dark tone, because the ribbon behind it is a pale
// gold gradient.
const Rgba kInk = hex(0x5a1030);

// ---- icons (drawn in white/gold on the medallion, centred, fitting a box of size s) ------

void iconGear(cairo_t* cr, double x, double y, double s) {
  // As in the icons below, offsets are fractions of s and y grows downwards, so a minus on y means
  // up. The teeth are an eight-point star whose radius swings between 0.36 s and 0.46 s.
  starPath(cr, x, y, s * 0.46, s * 0.36, 8);
  fill(cr, kWhite);
  cairo_arc(cr, x, y, s * 0.3, 0, 2 * kPi);
  fill(cr, kWhite);
  // The hub is painted over the white, not cut out of it, so its colour is fixed here and does not
  // follow the base colour of the medallion the icon stands on.
  cairo_arc(cr, x, y, s * 0.13, 0, 2 * kPi);
  fill(cr, hex(0x8a2a6a));
}

void iconNote(cairo_t* cr, double x, double y, double s) {
  ellipse(cr, x - s * 0.22, y + s * 0.28, s * 0.14, s * 0.11);
  fill(cr, kWhite);
  ellipse(cr, x + s * 0.24, y + s * 0.2, s * 0.14, s * 0.11);
  fill(cr, kWhite);
  line(cr, x - s * 0.1, y + s * 0.28, x - s * 0.1, y - s * 0.35, s * 0.07, kWhite);
  line(cr, x + s * 0.36, y + s * 0.2, x + s * 0.36, y - s * 0.43, s * 0.07, kWhite);
  cairo_move_to(cr, x - s * 0.1, y - s * 0.35);
  cairo_line_to(cr, x + s * 0.36, y - s * 0.43);
  cairo_line_to(cr, x + s * 0.36, y - s * 0.28);
  cairo_line_to(cr, x - s * 0.1, y - s * 0.2);
  cairo_close_path(cr);
  fill(cr, kWhite);
}

// The bare speaker, shared by the on and off icons. Both call it shifted 0.05 s to the left, which
// puts its right edge at x - 0.03 s and leaves room for the sound waves.
void iconSpeaker(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x - s * 0.42, y - s * 0.14);
  cairo_line_to(cr, x - s * 0.22, y - s * 0.14);
  cairo_line_to(cr, x + s * 0.02, y - s * 0.38);
  cairo_line_to(cr, x + s * 0.02, y + s * 0.38);
  cairo_line_to(cr, x - s * 0.22, y + s * 0.14);
  cairo_line_to(cr, x - s * 0.42, y + s * 0.14);
  cairo_close_path(cr);
  fill(cr, kWhite);
}

// The strike across the "off" icons, drawn after the symbol so that it lies on top. The wide dark
// stroke has to come first: the narrower bright one then leaves (0.16 - 0.09) / 2 = 0.035 s of
// dark edge on either side.
void slash(cairo_t* cr, double x, double y, double s) {
  line(cr, x - s * 0.45, y - s * 0.45, x + s * 0.45, y + s * 0.45, s * 0.16, hex(0x8a1020));
  line(cr, x - s * 0.45, y - s * 0.45, x + s * 0.45, y + s * 0.45, s * 0.09, hex(0xff4a4a));
}

void iconMusicOn(cairo_t* cr, double x, double y, double s) { iconNote(cr, x, y, s); }
void iconMusicOff(cairo_t* cr, double x, double y, double s) { iconNote(cr, x, y, s); slash(cr, x, y, s); }
void iconEffectOn(cairo_t* cr, double x, double y, double s) {
  iconSpeaker(cr, x - s * 0.05, y, s);
  for (int i = 1; i <= 2; ++i) {
    // The waves have radii 0.34 s and 0.5 s and span 0.8 radians above and below the rightward
    // axis. They are centred on x itself, not on the shifted speaker.
    cairo_arc(cr, x, y, s * (0.18 + 0.16 * i), -0.8, 0.8);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, s * 0.07);
    cairo_stroke(cr);
  }
}
void iconEffectOff(cairo_t* cr, double x, double y, double s) { iconSpeaker(cr, x - s * 0.05, y, s); slash(cr, x, y, s); }

// The lids are two cubic curves between the same corners. Their control points lie 0.36 s away,
// but a cubic of this form bulges to three quarters of that, 0.27 s, which still clears the iris
// of radius 0.17 s. iconEyeColor() paints over the iris and pupil, so the radii 0.17 s and 0.08 s
// must stay equal in both functions.
void iconEye(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x - s * 0.46, y);
  cairo_curve_to(cr, x - s * 0.2, y - s * 0.36, x + s * 0.2, y - s * 0.36, x + s * 0.46, y);
  cairo_curve_to(cr, x + s * 0.2, y + s * 0.36, x - s * 0.2, y + s * 0.36, x - s * 0.46, y);
  cairo_close_path(cr);
  fill(cr, kWhite);
  cairo_arc(cr, x, y, s * 0.17, 0, 2 * kPi);
  fill(cr, hex(0x2a6ac8));
  cairo_arc(cr, x, y, s * 0.08, 0, 2 * kPi);
  fill(cr, hex(0x101020));
  cairo_arc(cr, x - s * 0.05, y - s * 0.05, s * 0.04, 0, 2 * kPi);
  fill(cr, kWhite);
}

void iconShare(cairo_t* cr, double x, double y, double s) {
  const double pts[3][2] = {{-0.28, 0}, {0.26, -0.3}, {0.26, 0.3}};
  // The links go down before the dots, so the dots cover their ends. Both links start at plain y
  // because the first point's y offset is 0; if that entry of the table changes, these two lines
  // must take it into account or the left dot will part from its links.
  line(cr, x + pts[0][0] * s, y, x + pts[1][0] * s, y + pts[1][1] * s, s * 0.08, kWhite);
  line(cr, x + pts[0][0] * s, y, x + pts[2][0] * s, y + pts[2][1] * s, s * 0.08, kWhite);
  for (const auto& p : pts) {
    cairo_arc(cr, x + p[0] * s, y + p[1] * s, s * 0.14, 0, 2 * kPi);
    fill(cr, kWhite);
  }
}

// A download arrow over an open tray. The shaft stops at y + 0.1 s and its round cap adds 0.06 s,
// so it ends inside the arrowhead, whose tip is at y + 0.22 s, and does not blunt the point.
void iconSave(cairo_t* cr, double x, double y, double s) {
  line(cr, x, y - s * 0.42, x, y + s * 0.1, s * 0.12, kWhite);
  cairo_move_to(cr, x - s * 0.26, y - s * 0.06);
  cairo_line_to(cr, x, y + s * 0.22);
  cairo_line_to(cr, x + s * 0.26, y - s * 0.06);
  cairo_close_path(cr);
  fill(cr, kWhite);
  cairo_move_to(cr, x - s * 0.42, y + s * 0.12);
  cairo_line_to(cr, x - s * 0.42, y + s * 0.4);
  cairo_line_to(cr, x + s * 0.42, y + s * 0.4);
  cairo_line_to(cr, x + s * 0.42, y + s * 0.12);
  // The tray's path is left open so that no line crosses its top. Its two upper ends come out
  // round because line(), called for the shaft, has left the round cap set on the context.
  setColor(cr, kWhite);
  cairo_set_line_width(cr, s * 0.1);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void iconMap(cairo_t* cr, double x, double y, double s) {
  // A folded map with a pin.
  cairo_move_to(cr, x - s * 0.45, y - s * 0.3);
  cairo_line_to(cr, x - s * 0.15, y - s * 0.4);
  cairo_line_to(cr, x + s * 0.15, y - s * 0.3);
  cairo_line_to(cr, x + s * 0.45, y - s * 0.4);
  cairo_line_to(cr, x + s * 0.45, y + s * 0.3);
  cairo_line_to(cr, x + s * 0.15, y + s * 0.4);
  cairo_line_to(cr, x - s * 0.15, y + s * 0.3);
  cairo_line_to(cr, x - s * 0.45, y + s * 0.4);
  cairo_close_path(cr);
  fill(cr, hex(0xfff4d8));
  // The creases join the outline's upper and lower bends at x - 0.15 s and x + 0.15 s, so they
  // must move together with those corners. Their width is a fixed 1.5 units, whatever the icon's
  // size.
  line(cr, x - s * 0.15, y - s * 0.4, x - s * 0.15, y + s * 0.3, 1.5, hex(0xc8a060));
  line(cr, x + s * 0.15, y - s * 0.3, x + s * 0.15, y + s * 0.4, 1.5, hex(0xc8a060));
  // The pin's head. With y downwards, the arc from pi to 2 pi runs over the top from left to
  // right; the line to the tip and the closing line then form the two sides. A range of 0 to pi
  // would give the lower half of the circle instead.
  cairo_arc(cr, x + s * 0.02, y - s * 0.08, s * 0.16, kPi, 2 * kPi);
  cairo_line_to(cr, x + s * 0.02, y + s * 0.22);
  cairo_close_path(cr);
  fill(cr, hex(0xe8283a));
  cairo_arc(cr, x + s * 0.02, y - s * 0.08, s * 0.06, 0, 2 * kPi);
  fill(cr, kWhite);
}

void iconHome(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x - s * 0.46, y - s * 0.02);
  cairo_line_to(cr, x, y - s * 0.44);
  cairo_line_to(cr, x + s * 0.46, y - s * 0.02);
  cairo_close_path(cr);
  fill(cr, kWhite);
  // The walls start at y - 0.04 s, a little above the roof's base at y - 0.02 s. The overlap keeps
  // a hairline of the medallion from showing between the two white shapes.
  cairo_rectangle(cr, x - s * 0.32, y - s * 0.04, s * 0.64, s * 0.44);
  fill(cr, kWhite);
  roundedRect(cr, x - s * 0.1, y + s * 0.1, s * 0.2, s * 0.3, 3);
  fill(cr, hex(0x8a2a6a));
}

// One outline serves both directions: dir multiplies the x offsets and nothing else, so 1 points
// right and -1 is the mirror image. It must be one of those two, since another value would also
// stretch or shrink the arrow's length.
void arrow(cairo_t* cr, double x, double y, double s, double dir) {
  cairo_move_to(cr, x - dir * s * 0.38, y - s * 0.12);
  cairo_line_to(cr, x + dir * s * 0.02, y - s * 0.12);
  cairo_line_to(cr, x + dir * s * 0.02, y - s * 0.36);
  cairo_line_to(cr, x + dir * s * 0.44, y);
  cairo_line_to(cr, x + dir * s * 0.02, y + s * 0.36);
  cairo_line_to(cr, x + dir * s * 0.02, y + s * 0.12);
  cairo_line_to(cr, x - dir * s * 0.38, y + s * 0.12);
  cairo_close_path(cr);
  fill(cr, kWhite);
}
void iconNext(cairo_t* cr, double x, double y, double s) { arrow(cr, x, y, s, 1); }
void iconBack(cairo_t* cr, double x, double y, double s) { arrow(cr, x, y, s, -1); }

void iconClose(cairo_t* cr, double x, double y, double s) {
  line(cr, x - s * 0.3, y - s * 0.3, x + s * 0.3, y + s * 0.3, s * 0.16, kWhite);
  line(cr, x - s * 0.3, y + s * 0.3, x + s * 0.3, y - s * 0.3, s * 0.16, kWhite);
}

void iconRate(cairo_t* cr, double x, double y, double s) { drawStar(cr, x, y + s * 0.04, s * 0.5, kGold, hex(0xa86a10)); }

void iconPlay(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x - s * 0.26, y - s * 0.4);
  cairo_line_to(cr, x + s * 0.42, y);
  cairo_line_to(cr, x - s * 0.26, y + s * 0.4);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, s * 0.1);
  // Filling and then stroking in the same white rounds the triangle's corners: the stroke with
  // round joins adds 0.05 s all around. The visible tip therefore stands about 0.47 s right of x,
  // not at the 0.42 s of the path.
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
}

void iconBook(cairo_t* cr, double x, double y, double s) {
  // The pages are mirror images about the spine, side being -1 for the left and 1 for the right.
  // The step of 2 skips 0, at which the page would collapse onto the spine.
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, x, y - s * 0.28);
    cairo_curve_to(cr, x + side * s * 0.2, y - s * 0.4, x + side * s * 0.38, y - s * 0.36, x + side * s * 0.46, y - s * 0.3);
    cairo_line_to(cr, x + side * s * 0.46, y + s * 0.34);
    cairo_curve_to(cr, x + side * s * 0.38, y + s * 0.28, x + side * s * 0.2, y + s * 0.28, x, y + s * 0.38);
    cairo_close_path(cr);
    outlineFill(cr, hex(0xfff8e8), 1.5);
    for (int l = 0; l < 4; ++l) {
      // The four text lines start at -0.16, -0.04, 0.08 and 0.2 s from the middle. They rise by
      // 0.02 s towards the outer edge to suggest the curve of the paper.
      const double ly = y - s * 0.16 + l * s * 0.12;
      line(cr, x + side * s * 0.08, ly, x + side * s * 0.38, ly - s * 0.02, 1.5, hex(0xb89a7a));
    }
  }
  heartPath(cr, x + s * 0.24, y - s * 0.42, s * 0.12);
  fill(cr, hex(0xe8283a));
}

void iconLipstick(cairo_t* cr, double x, double y, double s) {
  roundedRect(cr, x - s * 0.14, y - s * 0.02, s * 0.28, s * 0.42, 3);
  // The gradient runs purely across the case, so its colour depends on x alone and the two y
  // values can be 0. Other icons use the same shortcut, and those with a vertical gradient leave x
  // at 0 in the same way.
  linearFill(cr, x - s * 0.14, 0, x + s * 0.14, 0, hex(0xffe08a), hex(0xb8862a));
  cairo_move_to(cr, x - s * 0.1, y - s * 0.02);
  cairo_line_to(cr, x - s * 0.1, y - s * 0.3);
  cairo_line_to(cr, x + s * 0.1, y - s * 0.44);
  cairo_line_to(cr, x + s * 0.1, y - s * 0.02);
  cairo_close_path(cr);
  linearFill(cr, x - s * 0.1, 0, x + s * 0.1, 0, hex(0xff4a6a), hex(0xb0102a));
}

// The extra tip colour means this does not match the Icon type, so it is called from other icons
// and not put in a button table. It is drawn upright around the origin and turned by 0.6 radians,
// about 34 degrees clockwise, which leans the bristles to the right. The save and restore keep
// that turn from reaching what the caller draws next.
void iconBrush(cairo_t* cr, double x, double y, double s, Rgba tip) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, 0.6);
  roundedRect(cr, -s * 0.05, -s * 0.05, s * 0.1, s * 0.5, 3);
  fill(cr, hex(0x6a3a5a));
  cairo_rectangle(cr, -s * 0.06, -s * 0.12, s * 0.12, s * 0.1);
  fill(cr, hex(0xd8d8e0));
  ellipse(cr, 0, -s * 0.28, s * 0.09, s * 0.18);
  fill(cr, tip);
  cairo_restore(cr);
}

void iconMakeup(cairo_t* cr, double x, double y, double s) {
  iconLipstick(cr, x - s * 0.16, y, s * 0.9);
  iconBrush(cr, x + s * 0.18, y + s * 0.05, s * 0.9, hex(0xf28ab0));
}

// The gown in a colour of the caller's choice. The Icon type has no colour argument, so small
// wrappers such as iconDress() fix it. The two skirt sides use mirrored control points; a change
// to one side needs the same change with the opposite sign on the other.
void dressShape(cairo_t* cr, double x, double y, double s, Rgba c) {
  cairo_move_to(cr, x - s * 0.12, y - s * 0.44);
  cairo_line_to(cr, x + s * 0.12, y - s * 0.44);
  cairo_line_to(cr, x + s * 0.16, y - s * 0.12);
  cairo_curve_to(cr, x + s * 0.3, y + s * 0.1, x + s * 0.44, y + s * 0.3, x + s * 0.46, y + s * 0.44);
  cairo_curve_to(cr, x + s * 0.2, y + s * 0.5, x - s * 0.2, y + s * 0.5, x - s * 0.46, y + s * 0.44);
  cairo_curve_to(cr, x - s * 0.44, y + s * 0.3, x - s * 0.3, y + s * 0.1, x - s * 0.16, y - s * 0.12);
  cairo_close_path(cr);
  linearFill(cr, x - s * 0.4, 0, x + s * 0.4, 0, lighter(c, 0.25), darker(c, 0.2));
  cairo_rectangle(cr, x - s * 0.16, y - s * 0.15, s * 0.32, s * 0.06);
  fill(cr, kGold);
  for (int i = 0; i < 5; ++i) {
    cairo_arc(cr, x - s * 0.32 + i * s * 0.16, y + s * 0.38, s * 0.03, 0, 2 * kPi);
    fill(cr, kGold);
  }
}
void iconDress(cairo_t* cr, double x, double y, double s) { dressShape(cr, x, y, s, hex(0xe8284a)); }

void turbanShape(cairo_t* cr, double x, double y, double s, Rgba c) {
  ellipse(cr, x, y + s * 0.05, s * 0.44, s * 0.3);
  linearFill(cr, x, y - s * 0.3, x, y + s * 0.35, lighter(c, 0.3), darker(c, 0.25));
  // The folds are arcs around a point below the turban, at y + 0.5 s, with radii 0.42, 0.52 and
  // 0.62 s. Their tops therefore lie at y + 0.08, y - 0.02 and y - 0.12 s, inside the body, which
  // spans from y - 0.25 to y + 0.35 s.
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, x, y + s * 0.5, s * (0.42 + i * 0.1), -2.4, -0.75);
    setColor(cr, darker(c, 0.35));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  ellipse(cr, x, y - s * 0.05, s * 0.09, s * 0.11);
  fill(cr, hex(0xe8283a));
  cairo_move_to(cr, x, y - s * 0.12);
  cairo_curve_to(cr, x - s * 0.05, y - s * 0.35, x + s * 0.1, y - s * 0.45, x + s * 0.2, y - s * 0.46);
  setColor(cr, kWhite);
  cairo_set_line_width(cr, s * 0.06);
  cairo_stroke(cr);
}
void iconGroom(cairo_t* cr, double x, double y, double s) { turbanShape(cr, x, y, s, hex(0xf2a21a)); }

// The ring centres are 0.3 s apart and the radius is 0.24 s, so the two bands cross. The
// four-point stone sits at the top of the left ring, whose centre line peaks at 0.08 - 0.24 =
// -0.16 s.
void iconRings(cairo_t* cr, double x, double y, double s) {
  for (int i = -1; i <= 1; i += 2) {
    cairo_arc(cr, x + i * s * 0.15, y + s * 0.08, s * 0.24, 0, 2 * kPi);
    setColor(cr, kGold);
    cairo_set_line_width(cr, s * 0.08);
    cairo_stroke(cr);
  }
  starPath(cr, x - s * 0.15, y - s * 0.2, s * 0.1, s * 0.05, 4);
  fill(cr, hex(0xd8f0ff));
  heartPath(cr, x + s * 0.3, y - s * 0.36, s * 0.12);
  fill(cr, hex(0xe8283a));
}

// Painted from back to front: carrying pole, cabin, opening, canopy, finial. The cabin's lower
// edge at y + 0.24 s overlaps the pole, whose upper edge is at y + 0.23 s, so the two read as
// joined.
void iconDoli(cairo_t* cr, double x, double y, double s) {
  line(cr, x - s * 0.5, y + s * 0.26, x + s * 0.5, y + s * 0.26, s * 0.06, hex(0x8a5a34));
  cairo_rectangle(cr, x - s * 0.28, y - s * 0.12, s * 0.56, s * 0.36);
  fill(cr, hex(0xd8203a));
  cairo_rectangle(cr, x - s * 0.16, y - s * 0.06, s * 0.32, s * 0.26);
  fill(cr, hex(0xffd24a));
  cairo_move_to(cr, x - s * 0.34, y - s * 0.12);
  cairo_curve_to(cr, x - s * 0.3, y - s * 0.38, x + s * 0.3, y - s * 0.38, x + s * 0.34, y - s * 0.12);
  cairo_close_path(cr);
  fill(cr, kGold);
  cairo_arc(cr, x, y - s * 0.38, s * 0.05, 0, 2 * kPi);
  fill(cr, kGold);
}

void iconFlame(cairo_t* cr, double x, double y, double s) {
  // A diya: a clay lamp with its flame.
  cairo_move_to(cr, x - s * 0.4, y + s * 0.1);
  cairo_curve_to(cr, x - s * 0.3, y + s * 0.42, x + s * 0.3, y + s * 0.42, x + s * 0.4, y + s * 0.1);
  cairo_close_path(cr);
  linearFill(cr, 0, y, 0, y + s * 0.4, hex(0xd8783a), hex(0x8a3a1a));
  // The flame starts at the tip, goes down one side to the lamp's rim and comes back up the other.
  // The second curve ends where the first began, so the shape needs no closing line. It comes
  // after the bowl so that its foot lies over the rim.
  cairo_move_to(cr, x, y - s * 0.45);
  cairo_curve_to(cr, x + s * 0.2, y - s * 0.2, x + s * 0.16, y + s * 0.06, x, y + s * 0.1);
  cairo_curve_to(cr, x - s * 0.16, y + s * 0.06, x - s * 0.2, y - s * 0.2, x, y - s * 0.45);
  linearFill(cr, 0, y - s * 0.45, 0, y + s * 0.1, hex(0xff5a1a), hex(0xffe66a));
}

void iconPicture(cairo_t* cr, double x, double y, double s) {
  roundedRect(cr, x - s * 0.44, y - s * 0.34, s * 0.88, s * 0.68, 4);
  fill(cr, kGold);
  // The picture area is 0.08 s smaller than the gold on all four sides, and what remains visible
  // of the gold is the frame. The hills below start and end at this area's lower corners, so the
  // inset has to match there.
  cairo_rectangle(cr, x - s * 0.36, y - s * 0.26, s * 0.72, s * 0.52);
  linearFill(cr, 0, y - s * 0.26, 0, y + s * 0.26, hex(0x8fd0ff), hex(0xd8f2ff));
  cairo_move_to(cr, x - s * 0.36, y + s * 0.26);
  cairo_line_to(cr, x - s * 0.1, y - s * 0.06);
  cairo_line_to(cr, x + s * 0.08, y + s * 0.12);
  cairo_line_to(cr, x + s * 0.2, y);
  cairo_line_to(cr, x + s * 0.36, y + s * 0.26);
  cairo_close_path(cr);
  fill(cr, hex(0x4e9a3a));
  cairo_arc(cr, x + s * 0.2, y - s * 0.12, s * 0.07, 0, 2 * kPi);
  fill(cr, hex(0xffe04a));
}

void iconRose(cairo_t* cr, double x, double y, double s) {
  drawLeaf(cr, x - s * 0.1, y + s * 0.2, s * 0.3, -2.2, hex(0x3f9a3e));
  drawLeaf(cr, x + s * 0.1, y + s * 0.2, s * 0.3, 2.2, hex(0x3f9a3e));
  drawRose(cr, x, y - s * 0.04, s * 0.34, hex(0xe8203a));
}

void iconCurtain(cairo_t* cr, double x, double y, double s) {
  line(cr, x - s * 0.46, y - s * 0.4, x + s * 0.46, y - s * 0.4, s * 0.06, kGold);
  // A pair of parted drapes, mirrored through side. The inner edge starts 0.04 s from the middle
  // at the rail and swings out to 0.3 s at the hem, while the outer edge stays at 0.44 s, so the
  // opening widens downwards.
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, x + side * s * 0.44, y - s * 0.38);
    cairo_line_to(cr, x + side * s * 0.04, y - s * 0.38);
    cairo_curve_to(cr, x + side * s * 0.1, y, x + side * s * 0.3, y + s * 0.1, x + side * s * 0.3, y + s * 0.42);
    cairo_line_to(cr, x + side * s * 0.44, y + s * 0.42);
    cairo_close_path(cr);
    fill(cr, hex(0xe8284a));
  }
}

void iconCushion(cairo_t* cr, double x, double y, double s) {
  roundedRect(cr, x - s * 0.42, y - s * 0.24, s * 0.84, s * 0.48, s * 0.2);
  linearFill(cr, 0, y - s * 0.24, 0, y + s * 0.24, hex(0xff6a8a), hex(0xb0102a));
  // The tassels go on the corners of the rectangle, so 0.42 and 0.24 repeat its half width and
  // half height and have to change together with it.
  for (double dx : {-0.42, 0.42}) {
    for (double dy : {-0.24, 0.24}) {
      cairo_arc(cr, x + dx * s, y + dy * s, s * 0.06, 0, 2 * kPi);
      fill(cr, kGold);
    }
  }
  cairo_arc(cr, x, y, s * 0.07, 0, 2 * kPi);
  fill(cr, kGold);
}

void iconGarland(cairo_t* cr, double x, double y, double s) {
  drawGarland(cr, x - s * 0.44, y - s * 0.3, x + s * 0.44, y - s * 0.3, s * 0.55, s * 0.07, hex(0xff8a12), hex(0xffd21f));
}

void iconKalash(cairo_t* cr, double x, double y, double s) {
  cairo_arc(cr, x, y + s * 0.12, s * 0.28, 0, 2 * kPi);
  radialFill(cr, x - s * 0.1, y, s * 0.36, hex(0xffe89a), hex(0xb8862a));
  // Five leaves fan out from the pot's mouth: i runs from -2 to 2, which shifts them from -0.16 to
  // 0.16 s and turns them from -0.9 to 0.9 radians. The coconut is drawn afterwards and hides
  // where they meet.
  for (int i = -2; i <= 2; ++i) drawLeaf(cr, x + i * s * 0.08, y - s * 0.12, s * 0.26, i * 0.45, hex(0x3f9a3e));
  cairo_arc(cr, x, y - s * 0.26, s * 0.13, 0, 2 * kPi);
  radialFill(cr, x - s * 0.04, y - s * 0.3, s * 0.16, hex(0xc88a4a), hex(0x7a4a24));
}

// Used both as a category icon and, at 80 pixels, as the crown over the name in title(). A change
// to the outline therefore shows in both pictures.
void iconCrown(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x - s * 0.4, y + s * 0.28);
  cairo_line_to(cr, x - s * 0.46, y - s * 0.24);
  cairo_line_to(cr, x - s * 0.2, y - s * 0.02);
  cairo_line_to(cr, x, y - s * 0.4);
  cairo_line_to(cr, x + s * 0.2, y - s * 0.02);
  cairo_line_to(cr, x + s * 0.46, y - s * 0.24);
  cairo_line_to(cr, x + s * 0.4, y + s * 0.28);
  cairo_close_path(cr);
  linearFill(cr, 0, y - s * 0.4, 0, y + s * 0.28, hex(0xfff0a0), hex(0xc8901a));
  for (int i = -1; i <= 1; ++i) {
    cairo_arc(cr, x + i * s * 0.2, y + s * 0.14, s * 0.06, 0, 2 * kPi);
    fill(cr, i == 0 ? hex(0xe8203a) : hex(0x2a8ad8));
  }
}

void iconEarring(cairo_t* cr, double x, double y, double s) {
  cairo_arc(cr, x, y - s * 0.32, s * 0.08, 0, 2 * kPi);
  fill(cr, kGold);
  cairo_move_to(cr, x - s * 0.26, y - s * 0.04);
  cairo_curve_to(cr, x - s * 0.26, y - s * 0.3, x + s * 0.26, y - s * 0.3, x + s * 0.26, y - s * 0.04);
  cairo_line_to(cr, x, y + s * 0.2);
  cairo_close_path(cr);
  linearFill(cr, x - s * 0.26, 0, x + s * 0.26, 0, hex(0xfff0a0), hex(0xc8901a));
  for (int i = -2; i <= 2; ++i) {
    // The pearls hang in a V along the bell's slanting lower edge: |i| = 2, 1 and 0 give y + 0.1,
    // y + 0.18 and y + 0.26 s, so the middle pearl is the lowest, just beneath the point at y +
    // 0.2 s.
    cairo_arc(cr, x + i * s * 0.1, y + s * 0.1 + (2 - std::abs(i)) * s * 0.08, s * 0.04, 0, 2 * kPi);
    fill(cr, kWhite);
  }
  cairo_arc(cr, x, y - s * 0.12, s * 0.06, 0, 2 * kPi);
  fill(cr, hex(0xe8203a));
}

void iconNecklace(cairo_t* cr, double x, double y, double s) {
  cairo_arc(cr, x, y - s * 0.2, s * 0.36, 0.15 * kPi, 0.85 * kPi);
  setColor(cr, kGold);
  cairo_set_line_width(cr, s * 0.07);
  cairo_stroke(cr);
  for (int i = 0; i < 9; ++i) {
    // Nine beads from 0.18 pi to 0.82 pi, which lies just within the chain's arc of 0.15 pi to
    // 0.85 pi. With i = 4 the angle is 0.5 pi, the lowest point since y grows downwards, so one
    // bead sits centrally over the pendant.
    const double a = 0.18 * kPi + i * 0.08 * kPi;
    cairo_arc(cr, x + s * 0.36 * std::cos(a), y - s * 0.2 + s * 0.36 * std::sin(a), s * 0.05, 0, 2 * kPi);
    fill(cr, kWhite);
  }
  cairo_move_to(cr, x, y + s * 0.42);
  cairo_line_to(cr, x - s * 0.12, y + s * 0.2);
  cairo_line_to(cr, x + s * 0.12, y + s * 0.2);
  cairo_close_path(cr);
  fill(cr, hex(0xe8203a));
}

void iconBangle(cairo_t* cr, double x, double y, double s) {
  for (int i = 0; i < 3; ++i) {
    ellipse(cr, x, y - s * 0.16 + i * s * 0.16, s * 0.4, s * 0.14);
    setColor(cr, i == 1 ? hex(0xe8203a) : kGold);
    cairo_set_line_width(cr, s * 0.08);
    cairo_stroke(cr);
  }
}

void iconArmlet(cairo_t* cr, double x, double y, double s) {
  ellipse(cr, x, y, s * 0.42, s * 0.18);
  setColor(cr, kGold);
  cairo_set_line_width(cr, s * 0.1);
  cairo_stroke(cr);
  // The ornament's centre is lowered by 0.18 s, the band ellipse's own vertical radius. That puts
  // it on the front of the band, and the two numbers belong together.
  ellipse(cr, x, y + s * 0.18, s * 0.14, s * 0.12);
  fill(cr, kGold);
  cairo_arc(cr, x, y + s * 0.18, s * 0.06, 0, 2 * kPi);
  fill(cr, hex(0x2aa05a));
}

void iconHair(cairo_t* cr, double x, double y, double s) {
  // A comb with a flower.
  roundedRect(cr, x - s * 0.42, y - s * 0.22, s * 0.84, s * 0.18, 4);
  fill(cr, hex(0xf6d8a0));
  // Twelve teeth of 0.035 s at a pitch of 0.07 s leave gaps as wide as the teeth. The last one
  // ends at -0.4 + 0.77 + 0.035 = 0.405 s, just inside the comb's back at 0.42 s. Their tops reach
  // 0.01 s into the back so that no seam shows.
  for (int i = 0; i < 12; ++i) {
    cairo_rectangle(cr, x - s * 0.4 + i * s * 0.07, y - s * 0.05, s * 0.035, s * 0.34);
    fill(cr, hex(0xf6d8a0));
  }
  drawFlower(cr, x + s * 0.3, y - s * 0.3, s * 0.18, 6, hex(0xff7aa8), hex(0xffd24a));
}

// Reuses the plain eye and lays a multicoloured iris of the same radius over the blue one. That
// disc also covers the pupil, which is why the pupil has to be painted again at the end.
void iconEyeColor(cairo_t* cr, double x, double y, double s) {
  iconEye(cr, x, y, s);
  cairo_arc(cr, x, y, s * 0.17, 0, 2 * kPi);
  cairo_pattern_t* p = cairo_pattern_create_linear(x - s * 0.17, 0, x + s * 0.17, 0);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.2, 0.6, 0.3);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0.2, 0.4, 0.9);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.6, 0.3, 0.2);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to a source pattern, so the one from the create call can
  // be released here. Leaving this out would leak a pattern for each icon drawn.
  cairo_pattern_destroy(p);
  cairo_arc(cr, x, y, s * 0.08, 0, 2 * kPi);
  fill(cr, hex(0x101020));
}

void iconPalette(cairo_t* cr, double x, double y, double s) {
  roundedRect(cr, x - s * 0.44, y - s * 0.3, s * 0.88, s * 0.6, 6);
  fill(cr, hex(0x2a2030));
  const uint32_t colors[] = {0xf28ab0, 0x8a5ad8, 0x4aa8e8, 0xe8a84a, 0x5ac87a, 0xd84a6a};
  // Fills the grid by rows: i % 3 is the column and i / 3 the row, so i = 4 lands in the middle
  // column of the second row, at x and y + 0.14 s. The bound of 6 must match the number of
  // colours.
  for (int i = 0; i < 6; ++i) {
    cairo_arc(cr, x - s * 0.28 + (i % 3) * s * 0.28, y - s * 0.12 + (i / 3) * s * 0.26, s * 0.1, 0, 2 * kPi);
    fill(cr, hex(colors[i]));
  }
}

void iconBlush(cairo_t* cr, double x, double y, double s) {
  cairo_arc(cr, x - s * 0.08, y + s * 0.1, s * 0.3, 0, 2 * kPi);
  fill(cr, hex(0x2a2030));
  cairo_arc(cr, x - s * 0.08, y + s * 0.1, s * 0.24, 0, 2 * kPi);
  radialFill(cr, x - s * 0.12, y + s * 0.06, s * 0.26, hex(0xffb0c8), hex(0xf06a90));
  iconBrush(cr, x + s * 0.22, y - s * 0.02, s * 0.8, hex(0xf8c0d0));
}

void iconNoseRing(cairo_t* cr, double x, double y, double s) {
  // The arc sweeps 5.5 of the full 6.28 radians, about 315 degrees. The gap that remains lies
  // around 4.7 radians, which is the top of the ring with y downwards. The beads run from 0.5 to
  // 2.5 radians, so the red one in the middle, at 1.5, hangs almost exactly at the bottom.
  cairo_arc(cr, x, y + s * 0.04, s * 0.32, -1.2, 4.3);
  setColor(cr, kGold);
  cairo_set_line_width(cr, s * 0.08);
  cairo_stroke(cr);
  for (int i = 0; i < 5; ++i) {
    const double a = 0.5 + i * 0.5;
    cairo_arc(cr, x + s * 0.32 * std::cos(a), y + s * 0.04 + s * 0.32 * std::sin(a), s * 0.05, 0, 2 * kPi);
    fill(cr, i == 2 ? hex(0xe8203a) : kWhite);
  }
}

void iconBindi(cairo_t* cr, double x, double y, double s) {
  starPath(cr, x, y, s * 0.3, s * 0.2, 8);
  fill(cr, kGold);
  cairo_arc(cr, x, y, s * 0.2, 0, 2 * kPi);
  radialFill(cr, x - s * 0.05, y - s * 0.05, s * 0.22, hex(0xff6a6a), hex(0xb0102a));
  // Eight dots, 45 degrees apart, on a circle of 0.38 s. With a radius of 0.04 s they come in to
  // 0.34 s, which leaves a clear gap around the star's points at 0.3 s.
  for (int i = 0; i < 8; ++i) {
    const double a = i * kPi / 4;
    cairo_arc(cr, x + s * 0.38 * std::cos(a), y + s * 0.38 * std::sin(a), s * 0.04, 0, 2 * kPi);
    fill(cr, kWhite);
  }
}

void iconSherwani(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x - s * 0.14, y - s * 0.44);
  cairo_line_to(cr, x + s * 0.14, y - s * 0.44);
  cairo_line_to(cr, x + s * 0.4, y - s * 0.3);
  cairo_line_to(cr, x + s * 0.34, y + s * 0.46);
  cairo_line_to(cr, x - s * 0.34, y + s * 0.46);
  cairo_line_to(cr, x - s * 0.4, y - s * 0.3);
  cairo_close_path(cr);
  linearFill(cr, x - s * 0.4, 0, x + s * 0.4, 0, hex(0xfff0d0), hex(0xd8b880));
  line(cr, x, y - s * 0.4, x, y + s * 0.46, 1.5, hex(0xa8803a));
  for (int i = 0; i < 5; ++i) {
    cairo_arc(cr, x, y - s * 0.3 + i * s * 0.16, s * 0.035, 0, 2 * kPi);
    fill(cr, hex(0xc8901a));
  }
}

void iconStud(cairo_t* cr, double x, double y, double s) {
  drawFlower(cr, x, y - s * 0.08, s * 0.22, 6, kGold, hex(0xe8203a));
  cairo_arc(cr, x, y + s * 0.28, s * 0.1, 0, 2 * kPi);
  fill(cr, kWhite);
}

void iconMala(cairo_t* cr, double x, double y, double s) {
  for (int i = 0; i < 2; ++i) {
    cairo_arc(cr, x, y - s * 0.2, s * (0.3 + i * 0.12), 0.12 * kPi, 0.88 * kPi);
    setColor(cr, i ? hex(0xe8203a) : kWhite);
    cairo_set_line_width(cr, s * 0.07);
    const double dash[] = {s * 0.02, s * 0.06};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // Dashing is context state and outlives the stroke. Without this reset, the rim that
    // medallion() strokes around the ribbon on the same context would come out dashed as well.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  cairo_arc(cr, x, y + s * 0.3, s * 0.09, 0, 2 * kPi);
  fill(cr, kGold);
}

// The curves run from the heel over the upper to the raised toe at (0.5, -0.22) s and back
// underneath. The closing line from (0.2, 0.24) to (-0.42, 0.2) s forms the sole.
void iconJutti(cairo_t* cr, double x, double y, double s) {
  cairo_move_to(cr, x - s * 0.42, y + s * 0.2);
  cairo_curve_to(cr, x - s * 0.42, y - s * 0.06, x - s * 0.1, y - s * 0.12, x + s * 0.1, y - s * 0.04);
  cairo_curve_to(cr, x + s * 0.3, y, x + s * 0.46, y - s * 0.08, x + s * 0.5, y - s * 0.22);
  cairo_curve_to(cr, x + s * 0.5, y + s * 0.06, x + s * 0.42, y + s * 0.22, x + s * 0.2, y + s * 0.24);
  cairo_close_path(cr);
  linearFill(cr, 0, y - s * 0.2, 0, y + s * 0.24, hex(0xf2c24a), hex(0xa8701a));
  for (int i = 0; i < 4; ++i) {
    cairo_arc(cr, x - s * 0.2 + i * s * 0.14, y + s * 0.06, s * 0.03, 0, 2 * kPi);
    fill(cr, hex(0xe8203a));
  }
}

void iconTurbanIcon(cairo_t* cr, double x, double y, double s) { turbanShape(cr, x, y, s, hex(0xe8284a)); }

// The groom's hand items: a talwar in its scabbard with a small rose posy beside it.
void iconHandItems(cairo_t* cr, double x, double y, double s) {
  cairo_save(cr);
  cairo_translate(cr, x - s * 0.08, y);
  // The sword is drawn upright with its hilt at the bottom, then turned 0.6 radians
  // counter-clockwise around a point left of the middle. The scabbard's end goes to the upper left
  // and the hilt to the lower right. The roses are placed after the restore, so their offsets are
  // in the icon's unturned axes.
  cairo_rotate(cr, -0.6);
  roundedRect(cr, -s * 0.06, -s * 0.46, s * 0.12, s * 0.62, s * 0.05);
  linearFill(cr, -s * 0.06, 0, s * 0.06, 0, hex(0xb3122e), hex(0x6e0f1e));
  for (double t : {-0.3, -0.02}) {
    cairo_rectangle(cr, -s * 0.07, s * t, s * 0.14, s * 0.04);
    fill(cr, kGold);
  }
  cairo_rectangle(cr, -s * 0.18, s * 0.16, s * 0.36, s * 0.06);
  fill(cr, kGold);
  cairo_rectangle(cr, -s * 0.035, s * 0.22, s * 0.07, s * 0.18);
  fill(cr, hex(0xb8862a));
  cairo_arc(cr, 0, s * 0.43, s * 0.06, 0, 2 * kPi);
  fill(cr, kGold);
  cairo_restore(cr);
  drawLeaf(cr, x + s * 0.24, y + s * 0.2, s * 0.22, 2.6, hex(0x2f7a3a));
  drawLeaf(cr, x + s * 0.38, y + s * 0.12, s * 0.22, 0.6, hex(0x2f7a3a));
  drawRose(cr, x + s * 0.24, y - s * 0.02, s * 0.12, hex(0xe0408f));
  drawRose(cr, x + s * 0.38, y + s * 0.04, s * 0.1, hex(0xfff4f8));
}

// A picture of the given size with nothing visible in it: for buttons that must exist, with
// their box and their tap, but must not be seen.
void invisible(Pack& pack, const std::string& name, int w, int h) {
  // A new Canvas is already cleared to transparent, so adding it untouched gives an image with the
  // right size and no visible pixel.
  Canvas c(w, h);
  pack.addImage(name, c.surface());
}

// ---- button bodies ---------------------------------------------------------------------

constexpr uint32_t kPink = 0xe2407e;
constexpr uint32_t kPurple = 0x8a3ab8;
constexpr uint32_t kOrange = 0xf08a1a;
constexpr uint32_t kTeal = 0x1aa0a0;
constexpr uint32_t kGreen = 0x3aa84a;
constexpr uint32_t kRed = 0xd8283a;

// A round medallion: gold ring, glossy face, the icon, and an optional ribbon with a word.
// `fitLabel` narrows the ribbon to its word, for buttons that stand close to others.
// `lift` raises the drawing that many pixels above the picture's middle (lowers it when
// negative), with transparent padding on the other side, for a button that the scene centres
// off its row's line.
void medallion(Pack& pack, const std::string& name, int size, uint32_t base, Icon icon, const char* label,
               double labelSize = 0, bool fitLabel = false, double lift = 0) {
  // A ribbon makes the picture 18 % taller than the disc, cut to whole pixels: size 112 gives 132.
  // h is the height of the drawing itself; the lift's padding comes on top and is kept out of h,
  // so the ribbon's place below does not depend on it.
  const int h = label ? static_cast<int>(size * 1.18) : size;
  // Moving the drawing off the middle by lift takes padding of twice that on the opposite side.
  // For size 112 and lift 25.6 the pad is 51, so the picture is 183 high with its middle at 91.5,
  // while the drawing's own middle stays at 66, which is 25.5 higher. Rounding to whole pixels
  // costs at most a quarter of a pixel of lift.
  const int pad = static_cast<int>(std::lround(2 * std::fabs(lift)));
  Canvas c(size, h + pad);
  cairo_t* cr = c.cr();
  // A positive lift leaves the drawing at the top with the padding below it. A negative one needs
  // the padding above, so everything that follows is moved down by it.
  if (lift < 0) cairo_translate(cr, 0, pad);
  const double cx = size / 2.0, cy = size / 2.0, r = size * 0.44;
  cairo_arc(cr, cx, cy + 3, r + 4, 0, 2 * kPi);
  fill(cr, hex(0x000000, 0.25));
  cairo_arc(cr, cx, cy, r + 4, 0, 2 * kPi);
  radialFill(cr, cx - r * 0.3, cy - r * 0.3, r * 1.6, hex(0xfff0a8), hex(0xb07a1a));
  // The face is drawn over the gold disc and is 5 pixels smaller in radius (r - 1 against r + 4);
  // the gold left uncovered is the ring. The order of shadow, gold, face and icon therefore
  // matters.
  glossyCircle(cr, cx, cy, r - 1, hex(base));
  // The icon's box is slightly larger than the face's radius: for size 112, r is 49.28 and s about
  // 51.7. With a ribbon the icon moves up a little, as the ribbon covers the lower part of the
  // face.
  icon(cr, cx, cy + (label ? -r * 0.08 : 0), r * 1.05);
  if (label) {
    TextStyle t;
    t.size = labelSize > 0 ? labelSize : size * 0.15;
    t.fill = kInk;
    double rw = size * 0.96;
    const double rh = size * 0.3, ry = h - rh - 2;
    if (fitLabel) {
      // drawText() reports the text's width but also draws it, so the measuring is done on a
      // throwaway canvas of one pixel and leaves no mark on the button. It has to use the same
      // style as the final call, or the ribbon will not suit the word.
      Canvas scratch(1, 1);
      double textW = 0;
      drawText(scratch.cr(), label, 0, 0, t, &textW);
      // The word gets half the ribbon's height as margin on either side, which is the radius of
      // the rounded ends. The full width is the upper limit: at size 140 that is 134.4 pixels, so
      // a long word cannot push the ribbon out of the picture.
      rw = std::min(rw, textW + rh);
    }
    roundedRect(cr, (size - rw) / 2, ry, rw, rh, rh / 2);
    linearFill(cr, 0, ry, 0, ry + rh, hex(0xfff4d0), hex(0xf2c24a));
    roundedRect(cr, (size - rw) / 2, ry, rw, rh, rh / 2);
    setColor(cr, hex(0x9a6a10));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    drawText(cr, label, cx, ry + rh / 2, t);
  }
  pack.addImage(name, c.surface());
}

// A drag tool on its own (no medallion), drawn upright with its working end at the bottom.

void panelBottom(Pack& pack) {
  Canvas c(768, 170);
  cairo_t* cr = c.cr();
  // The outline is inset by 4 pixels at the sides because the 6-pixel rim is centred on it and
  // needs 3 pixels outside. The same rectangle is built again for the rim, so the two calls must
  // keep equal numbers.
  roundedRect(cr, 4, 10, 760, 156, 30);
  linearFill(cr, 0, 10, 0, 166, hex(0xfbe0ee, 0.96), hex(0xe890b8, 0.96));
  roundedRect(cr, 4, 10, 760, 156, 30);
  setColor(cr, hex(0xd8a030));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  roundedRect(cr, 14, 20, 740, 136, 22);
  setColor(cr, hex(0xffffff, 0.7));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int i = 0; i < 20; ++i) drawFlower(cr, 30 + i * 37.5, 12, 7, 5, hex(i % 2 ? 0xff6a9a : 0xffd24a), hex(0xffffff));
  pack.addImage("bottom_panel.png", c.surface());
}

// The thumbnails' column. The make-up stands its 150-wide cards 7.4 left of the column's
// middle, at full size; the dress-ups stand them on the middle at 0.9: the frame is wide enough
// for the make-up's cards to lie inside its rim.
void panelSide(Pack& pack) {
  // The rim's inner edges lie at 9 and 179. A full-size make-up card is centred on 94 - 7.4 = 86.6
  // and spans 11.6 to 161.6, so it clears the left edge by 2.6 pixels. At 0.9 a card on the middle
  // spans 26.5 to 161.5.
  constexpr int kW = 188;
  Canvas c(kW, 760);
  cairo_t* cr = c.cr();
  roundedRect(cr, 6, 6, kW - 12, 748, 40);
  linearFill(cr, 6, 0, kW - 6, 0, hex(0xfbe0ee, 0.95), hex(0xf0a8c8, 0.95));
  roundedRect(cr, 6, 6, kW - 12, 748, 40);
  setColor(cr, hex(0xd8a030));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  for (int i = 0; i < 14; ++i) drawFlower(cr, 8, 40 + i * 52, 7, 5, hex(i % 2 ? 0xff6a9a : 0xffd24a), hex(0xffffff));
  pack.addImage("side_panel.png", c.surface());
}

// Paints the crown, flourishes, name and subtitle into one picture. The name is drawn twice, first
// with its outline and then as a pale sheen confined to the upper part of the letters.
void title(Pack& pack) {
  Canvas c(600, 260);
  cairo_t* cr = c.cr();
  // Crown over the name, flourishes and hearts.
  iconCrown(cr, 300, 48, 80);
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, 300 + side * 60, 215);
    cairo_curve_to(cr, 300 + side * 160, 250, 300 + side * 250, 210, 300 + side * 270, 150);
    setColor(cr, hex(0xd8a030));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    heartPath(cr, 300 + side * 270, 140, 14);
    fill(cr, hex(0xe8283a));
  }
  TextStyle t;
  t.family = "Liberation Serif";
  t.size = 118;
  t.italic = true;
  t.fill = hex(0xffd86a);
  t.outline = hex(0x7a0a2a);
  t.outlineWidth = 7;
  drawText(cr, "Velmora 2", 300, 142, t);
  // The sheen matches the letters because it copies the style and is drawn with the same text and
  // centre. Its size is set again below, so a new size for the name has to be entered in both
  // places. The outline's alpha of 0 turns the outline off for this pass.
  TextStyle shine = t;
  shine.outline = hex(0xffffff, 0);
  shine.fill = hex(0xfff4c0, 0.55);
  shine.size = 118;
  cairo_save(cr);
  // Limits the sheen to rows 80 to 135, the upper part of a name centred on 142. The clip must be
  // lifted before the subtitle at 228, which lies wholly outside it and would otherwise vanish.
  cairo_rectangle(cr, 0, 80, 600, 55);
  cairo_clip(cr);
  drawText(cr, "Velmora 2", 300, 142, shine);
  cairo_restore(cr);
  TextStyle sub;
  sub.size = 26;
  sub.fill = hex(0xffffff);
  sub.outline = hex(0x9a1a4a);
  sub.outlineWidth = 3;
  drawText(cr, "Royal Wedding", 300, 228, sub);
  pack.addImage("default_title.png", c.surface());
}

// The capture's bottom banner: low enough (70 of its 80 rows are band) to pass under the
// caption of the story book's frame, whose letters stand 85 points above the bottom.
void shareBanner(Pack& pack) {
  constexpr int kW = 768, kH = 80, kTop = 12;
  Canvas c(kW, kH);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, kTop, kW, kH - kTop);
  linearFill(cr, 0, kTop, 0, kH, hex(0xc01858, 0.92), hex(0x6a0a3a, 0.95));
  cairo_rectangle(cr, 0, kTop, kW, 5);
  fill(cr, hex(0xf2c24a));
  // Eight swags of 96 pixels make up exactly the banner's 768, so they meet end to end from one
  // side to the other. A different width needs a different count or span.
  for (int i = 0; i < 8; ++i) drawGarland(cr, i * 96, kTop + 2, (i + 1) * 96, kTop + 2, 10, 4, hex(0xff9a1a), hex(0xffd21f));
  TextStyle t;
  t.family = "Liberation Serif";
  t.size = 32;
  t.italic = true;
  t.fill = hex(0xffe08a);
  t.outline = hex(0x3a0418);
  t.outlineWidth = 3;
  drawText(cr, "My Royal Wedding Look", kW / 2.0, 52, t);
  heartPath(cr, 130, 52, 13);
  fill(cr, hex(0xff6a8a));
  heartPath(cr, kW - 130, 52, 13);
  fill(cr, hex(0xff6a8a));
  pack.addImage("share_bg_bottom.png", c.surface());
}

void tileBack(Pack& pack) {
  // A glow disc with rays: it turns behind each map button.
  Canvas c(200, 200);
  cairo_t* cr = c.cr();
  // Sixteen wedges, 22.5 degrees apart. Each is 0.18 radians wide, about 10 degrees, so the gaps
  // are slightly wider than the rays. The layout is symmetrical around (100, 100), so the picture
  // can turn about its middle without wobbling.
  for (int i = 0; i < 16; ++i) {
    const double a = i * kPi / 8;
    cairo_move_to(cr, 100, 100);
    cairo_arc(cr, 100, 100, 98, a - 0.09, a + 0.09);
    cairo_close_path(cr);
    // The ray keeps its full strength out to radius 30 and fades to nothing at 98, where the wedge
    // ends, so no hard tip shows. Staying within 100 also keeps the rays clear of the picture's
    // edges.
    cairo_pattern_t* p = cairo_pattern_create_radial(100, 100, 30, 100, 100, 98);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.6, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.8, 0.4, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  softGlow(cr, 100, 100, 80, hex(0xfff4b0, 0.9));
  pack.addImage("default_tile_back.png", c.surface());
}

// The backdrop and both buttons fit between the settings menu's save button (its right edge
// at x 563 of the design frame when folded out) and the window's right edge: the backdrop is
// centred on 656 and the buttons on 604.42 and 712.29.
void languageButtons(Pack& pack) {
  // These widths follow from the positions above. The backdrop spans 656 - 91 = 565 to 747, just
  // right of the save button's 563. The buttons span 570.4 to 638.4 and 678.3 to 746.3, so both
  // stay on the backdrop; a wider button would run over its right end.
  constexpr int kBackW = 182, kBackH = 90, kButtonW = 68, kButtonH = 66;
  {
    Canvas c(kBackW, kBackH);
    roundedRect(c.cr(), 4, 6, kBackW - 8, kBackH - 12, 36);
    linearFill(c.cr(), 0, 6, 0, kBackH - 6, hex(0x8a1a4a, 0.9), hex(0x4a0a2a, 0.9));
    roundedRect(c.cr(), 4, 6, kBackW - 8, kBackH - 12, 36);
    setColor(c.cr(), hex(0xf2c24a));
    cairo_set_line_width(c.cr(), 4);
    cairo_stroke(c.cr());
    pack.addImage("btn_Language_back.png", c.surface());
  }
  struct Lang {
    const char* file;
    const char* word;
    const char* family;
    double size;
    uint32_t color;
  };
  // The family goes with the script of the word, and the size is set per word because the two
  // fonts differ in appearance at equal size. Another language needs a family that contains its
  // letters.
  constexpr Lang kLangs[] = {{"btn_Language_english.png", "English", "Liberation Sans", 16, kTeal},
                             {"btn_Language_hindi.png", "हिंदी", "Lohit Devanagari", 20, kOrange}};
  for (const Lang& l : kLangs) {
    Canvas c(kButtonW, kButtonH);
    // The body is 56 high and starts at 3, which puts its middle at 31, the height at which the
    // word is centred below. The rows left under it give the body's shadow some room.
    glossyRect(c.cr(), 3, 3, kButtonW - 6, kButtonH - 10, 26, hex(l.color));
    TextStyle t;
    t.family = l.family;
    t.size = l.size;
    t.outline = darker(hex(l.color), 0.5);
    t.outlineWidth = 2;
    drawText(c.cr(), l.word, kButtonW / 2.0, 31, t);
    pack.addImage(l.file, c.surface());
  }
}

// ---- thumbnails of scenery items ----------------------------------------------------------

// The scenery's thumbnail card: blush pink, or deep maroon for an item too pale for pink.
void thumbCard(cairo_t* cr, int w, int h, bool deep = false) {
  // The 3-pixel inset leaves space for the 4-pixel gold rim, which reaches 2 pixels outside the
  // outline. The outline is built a second time for that rim after the gradient has been filled.
  roundedRect(cr, 3, 3, w - 6, h - 6, 16);
  if (deep)
    linearFill(cr, 0, 3, 0, h - 3, hex(0x9a2456), hex(0x5a0a2e));
  else
    linearFill(cr, 0, 3, 0, h - 3, hex(0xfff8fb), hex(0xf6cfe0));
  roundedRect(cr, 3, 3, w - 6, h - 6, 16);
  setColor(cr, hex(0xd8a030));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// Puts a drawn item on the pink card, or on the deep one when it would fade into the pink.
void onThumbCard(Pack& pack, const std::string& name, const Canvas& item) {
  // The card takes its size from the item's canvas, and the comparison needs surfaces of one size.
  // The item must come on a transparent background, since it is painted over the card and its
  // covered pixels decide which ones are measured.
  const int w = item.width(), h = item.height();
  Canvas pink(w, h), bare(w, h);
  thumbCard(pink.cr(), w, h);
  thumbCard(bare.cr(), w, h);
  cairo_set_source_surface(pink.cr(), item.surface(), 0, 0);
  cairo_paint(pink.cr());
  constexpr double kMinContrast = 90;
  // The bare card is the reference: the value is how far the item changes the pink beneath it,
  // averaged over the item's own pixels, so a thin item is not diluted by the empty card around
  // it. On the scale of 0 to 441, exactly 90 still keeps the pink. The maroon card is drawn just
  // for items that fall below.
  if (itemContrast(pink.surface(), bare.surface(), item.surface()) >= kMinContrast) {
    pack.addImage(name, pink.surface());
    return;
  }
  Canvas deep(w, h);
  thumbCard(deep.cr(), w, h, true);
  cairo_set_source_surface(deep.cr(), item.surface(), 0, 0);
  cairo_paint(deep.cr());
  pack.addImage(name, deep.surface());
}

void hallThumb(Pack& pack, int n) {
  constexpr int kW = 120, kH = 150;
  Canvas c(kW, kH);
  cairo_t* cr = c.cr();
  thumbCard(cr, kW, kH);
  cairo_save(cr);
  roundedRect(cr, 9, 9, kW - 18, kH - 18, 10);
  cairo_clip(cr);
  // Taking the larger of the two ratios makes the hall cover the whole window, and whatever
  // overhangs in the other direction is cut by the clip. The smaller ratio would show the full
  // frame but leave strips of the card bare. The translation then centres the scaled frame.
  const double k = std::max((kW - 18.0) / kFrameW, (kH - 18.0) / kFrameH);
  cairo_translate(cr, kW / 2.0 - kFrameW * k / 2, kH / 2.0 - kFrameH * k / 2);
  cairo_scale(cr, k, k);
  drawHall(cr, n);
  cairo_restore(cr);
  pack.addImage("thumb_weding_bg (" + std::to_string(n) + ").png", c.surface());
}

// A doli item's thumbnail: the item cut from its layer box, scaled to fit the card. A focus
// (a point of the frame, y down) centres the crop on a part of the item instead of its box.
struct Focus {
  // A negative x means that no focus is set. doliThumb() tests x alone, so a real focus needs an x
  // of 0 or more, and y has no say in the choice.
  double x = -1, y = -1;
};

void doliThumb(Pack& pack, const std::string& name, const DoliLayer& box, void (*draw)(cairo_t*, int), int n,
               double cropW, double cropH, Focus focus = {}) {
  constexpr int kS = 120;
  Canvas item(kS, kS);
  cairo_t* cr = item.cr();
  // The smaller ratio fits the whole crop into 100 pixels. A crop of 300 by 240 gives k = 1/3 and
  // appears 100 by 80. The clip is 106 pixels wide, so a little of what surrounds the crop can
  // show as well.
  const double k = std::min((kS - 20) / cropW, (kS - 20) / cropH);
  cairo_save(cr);
  roundedRect(cr, 7, 7, kS - 14, kS - 14, 12);
  cairo_clip(cr);
  // Read from the last call back: the chosen frame point moves to the origin, is scaled there, and
  // then goes to the card's middle. In another order the offset would be scaled wrongly. The box's
  // cy counts from the bottom of the frame, hence kFrameH - box.cy to turn it into a distance from
  // the top.
  cairo_translate(cr, kS / 2.0, kS / 2.0);
  cairo_scale(cr, k, k);
  if (focus.x < 0)
    cairo_translate(cr, -box.cx, -(kFrameH - box.cy));
  else
    cairo_translate(cr, -focus.x, -focus.y);
  draw(cr, n);
  cairo_restore(cr);
  onThumbCard(pack, name, item);
}

// A cushion's thumbnail: the long doli cushion would be a thin bar at this size, so the card
// shows the same cloth and pattern as a plump seat cushion that fills it.
void cushionThumb(Pack& pack, int n) {
  constexpr int kS = 120;
  Canvas c(kS, kS);
  thumbCard(c.cr(), kS, kS);
  // The pillow is painted straight onto the pink card, without the contrast check that the other
  // doli items go through in onThumbCard().
  drawCushionPillow(c.cr(), n, kS / 2.0, kS / 2.0 + 2, 86, 66);
  pack.addImage("thumb_doli_cushion_ (" + std::to_string(n) + ").png", c.surface());
}

void roseThumb(Pack& pack, int n) {
  constexpr int kS = 120;
  Canvas c(kS, kS);
  cairo_t* cr = c.cr();
  const Rgba col = hex(roseColor(n));
  // Seeding with n gives each rose its own scatter of petals.
  Rng rng(70 + n);
  for (int i = 0; i < 7; ++i) {
    // Centres between 20 and 100 keep petals of length 14 away from the card's rim, which takes up
    // the outer 5 pixels. They come first, so the leaves and the large rose lie over them.
    petalPath(cr, rng.range(20, 100), rng.range(20, 100), 14, 8, rng.range(0, 6.3));
    setColor(cr, Rgba{col.r, col.g, col.b, 0.9});
    cairo_fill_preserve(cr);
    setColor(cr, darker(col, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  drawLeaf(cr, 50, 76, 26, -2.3, hex(0x3f9a3e));
  drawLeaf(cr, 70, 76, 26, 2.3, hex(0x3f9a3e));
  drawRose(cr, 60, 58, 28, col);
  onThumbCard(pack, "thumb_flower_" + std::to_string(n) + ".png", c);
}

// One row of a button table. A null label gives a medallion without a ribbon, and so a square
// picture unless a lift pads it. The lift takes effect in the category table alone, as the loops
// over the other two tables do not pass it on.
struct ButtonRow {
  const char* file;
  uint32_t color;
  Icon icon;
  const char* label;
  double lift = 0;   // pixels; see medallion()
};

}  // namespace

// Draws the interface pictures and adds them to the pack under their file names. Each picture has
// a canvas of its own, so line caps, clips or colours left over from one cannot affect another.
void drawInterface(Pack& pack) {
  // Round controls without words: settings menu, navigation, sound switches.
  constexpr ButtonRow kRound[] = {
      {"btn_game_settings.png", kPurple, iconGear, nullptr},
      {"btn_game_music_on.png", kPink, iconMusicOn, nullptr},
      {"btn_game_music_off.png", 0x9a8aa0, iconMusicOff, nullptr},
      {"btn_game_Effect_on.png", kPink, iconEffectOn, nullptr},
      {"btn_game_Effect_off.png", 0x9a8aa0, iconEffectOff, nullptr},
      {"btn_game_preview.png", kTeal, iconEye, nullptr},
      {"btn_game_share.png", kGreen, iconShare, nullptr},
      {"btn_game_save.png", kOrange, iconSave, nullptr},
      {"btn_game_level_map.png", kPurple, iconMap, nullptr},
      {"btn_home.png", kPurple, iconHome, nullptr},
      {"btn_next.png", kGreen, iconNext, nullptr},
      {"btn_back.png", kGreen, iconBack, nullptr},
      {"btn_close.png", kRed, iconClose, nullptr},
      {"btn_rate.png", kOrange, iconRate, nullptr},
  };
  for (const ButtonRow& b : kRound) medallion(pack, b.file, 90, b.color, b.icon, b.label);
  // The doli's three placeholder buttons sit at the window's corner: a medallion there would
  // show as a stray quarter-button, so they are drawn empty at a medallion's size.
  for (const char* name : {"btn_xmas_ball.png", "btn_xmas_leaf.png", "btn_xmas_socks.png"}) invisible(pack, name, 90, 90);
  medallion(pack, "btn_play.png", 170, kPink, iconPlay, nullptr);

  // The activity map: one medallion per activity with its name.
  constexpr ButtonRow kMap[] = {
      {"btn_story.png", kTeal, iconBook, "Story"},
      {"btn_velmora_makeup.png", kPink, iconMakeup, "Makeup"},
      {"btn_velmora_dressup.png", kRed, iconDress, "Dress Up"},
      {"btn_arvan_tovik_dressu.png", kOrange, iconGroom, "Groom"},
      {"btn_wedding_day.png", kPurple, iconRings, "Wedding Day"},
      {"btn_doli_decoration.png", kRed, iconDoli, "Doli"},
      {"btn_johar.png", kOrange, iconFlame, "Johar"},
  };
  // The map's buttons stand close together (the johar's ribbon would reach under the dress-up
  // medallion): each ribbon is only as wide as its word.
  for (const ButtonRow& b : kMap) medallion(pack, b.file, 140, b.color, b.icon, b.label, 19, true);

  // Category buttons of the activities' bottom panels, each with its word. The scenes centre
  // some buttons of a row higher or lower than the others (at 0.91 of the design scale in the
  // dress-ups and the make-up's jewellery step, at the design scale in its first step); the
  // lifts bring every row's medallions and words onto one line: the make-up's step 7 and the
  // bride's first page on the necklace's, her second page on the crown's (which the make-up
  // shares), the make-up's first step on the hair button's (which her second page shares), and
  // the groom's pages on the shoes' and the necklace's.
  constexpr ButtonRow kCategories[] = {
      {"btn_bg.png", kTeal, iconPicture, "Hall"},
      {"btn_flower.png", kPink, iconRose, "Roses"},
      {"btn_doli_curtain.png", kPurple, iconCurtain, "Curtain"},
      {"btn_doli_cushion.png", kPink, iconCushion, "Cushion"},
      {"btn_doli_flower.png", kOrange, iconGarland, "Garland"},
      {"btn_doli_top_option.png", kTeal, iconKalash, "Top"},
      {"btn_dressup_armlet.png", kPurple, iconArmlet, "Armlet", 25.6},
      {"btn_dressup_bangle.png", kPink, iconBangle, "Bangles", 2.1},
      {"btn_dressup_crown.png", kOrange, iconCrown, "Crown", 2.6},
      {"btn_dressup_dress.png", kRed, iconDress, "Dress", 2.1},
      {"btn_dressup_earring.png", kTeal, iconEarring, "Earrings", 21.9},
      {"btn_dressup_necklace.png", kPurple, iconNecklace, "Necklace"},
      {"btn_r_dressup_dress.png", kOrange, iconSherwani, "Sherwani", -25.3},
      {"btn_r_dressup_earring.png", kTeal, iconStud, "Earring"},
      {"btn_r_dressup_handon.png", kPurple, iconHandItems, "In Hand", 30.2},
      {"btn_r_dressup_necklace.png", kRed, iconMala, "Necklace"},
      {"btn_r_dressup_shoes.png", kPink, iconJutti, "Shoes"},
      {"btn_r_dressup_turban.png", kOrange, iconTurbanIcon, "Turban"},
      {"btn_makeup_bindi.png", kRed, iconBindi, "Bindi", 1.1},
      {"btn_makeup_cheekglow.png", kPink, iconBlush, "Blush"},
      {"btn_makeup_eyecolor.png", kTeal, iconEyeColor, "Eyes", 30.1},
      {"btn_makeup_eyeshadow.png", kPurple, iconPalette, "Shadow"},
      {"btn_makeup_hairstyle.png", kOrange, iconHair, "Hair", 37.3},
      {"btn_makeup_lipstick.png", kRed, iconLipstick, "Lipstick"},
      {"btn_makeup_nosering.png", kOrange, iconNoseRing, "Nose Ring"},
  };
  // A label size of 0 selects the default, 0.15 of the size or 16.8 here, and the ribbons keep
  // their full width of about 107.5 pixels. Picture heights differ with the lift: the hair button
  // has 75 rows of padding on top of its 132.
  for (const ButtonRow& b : kCategories) medallion(pack, b.file, 112, b.color, b.icon, b.label, 0, false, b.lift);

  // The make-up tools (buttons, drag sprites, hints) are drawn with the face they work on.

  panelBottom(pack);
  panelSide(pack);
  title(pack);
  shareBanner(pack);
  tileBack(pack);
  languageButtons(pack);

  // Items are numbered from 1 up to and including their count, and the number goes into the file
  // name.
  for (int n = 1; n <= kHallCount; ++n) hallThumb(pack, n);
  for (int n = 1; n <= kRoseCount; ++n) roseThumb(pack, n);
  // Makes the thumbnails for one kind of doli item. The width and height are the crop in frame
  // units, so they set the zoom: the garland's 200 by 180 is drawn at 0.5 and the top's 140 by 140
  // at about 0.71. Cushions have their own function, though their file names follow the same
  // pattern.
  auto doliRow = [&](const char* base, const DoliLayer& box, void (*draw)(cairo_t*, int), int count, double w, double h,
                     Focus focus = {}) {
    for (int n = 1; n <= count; ++n) {
      doliThumb(pack, std::string("thumb_doli_") + base + "_ (" + std::to_string(n) + ").png", box, draw, n, w, h, focus);
    }
  };
  for (int n = 1; n <= kCushionCount; ++n) cushionThumb(pack, n);
  doliRow("curtain", kDoliCurtain, drawCurtain, kCurtainCount, 300, 240);
  // The whole garland frame would be threads at this size: the card shows its first swag and
  // the top of its string, where the flowers can be told apart.
  doliRow("flower", kDoliFlower, drawDoliFlower, kDoliFlowerCount, 200, 180, Focus{272, 600});
  doliRow("top_option", kDoliTop, drawTopOption, kTopOptionCount, 140, 140);
}

}  // namespace assetgen
