// tools/assetgen/characters_groom.cpp — the groom: his figure and eyes, safas, sherwanis,
// malas, ear studs, mojaris and what he holds; and the splash picture of the couple.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/characters_art.h"

namespace assetgen::chars {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Rgba kGroomShade = hex(0xB97A50);
constexpr Rgba kHairBlack = hex(0x1E1410);

// Draws a tapered bar between two joints. The widths are half-widths measured out from the centre
// line, so wa 24 gives an end 48 across. The two points must differ: with equal points n is 0 and
// the division leaves no usable corners.
void limb(cairo_t* cr, Pt a, Pt b, double wa, double wb, Rgba c) {
  const double dx = b.x - a.x, dy = b.y - a.y, n = std::hypot(dx, dy);
  const Pt nrm{-dy / n, dx / n};
  cairo_new_path(cr);
  cairo_move_to(cr, a.x + nrm.x * wa, a.y + nrm.y * wa);
  cairo_line_to(cr, b.x + nrm.x * wb, b.y + nrm.y * wb);
  cairo_line_to(cr, b.x - nrm.x * wb, b.y - nrm.y * wb);
  cairo_line_to(cr, a.x - nrm.x * wa, a.y - nrm.y * wa);
  cairo_close_path(cr);
  fillWith(cr, c);
  strokeWith(cr, darker(c, 0.25), 1.2);
  cairo_new_path(cr);
}

// His arms hang a little away from the coat, so that each sleeve reads as part of it and
// each hand stands clear of the coat's hem: the right hand is where "In Hand" items are held.
struct Arm {
  // Heights grow upwards here, so a hanging arm runs from shoulder 734 down to hand 470. The body,
  // the sleeves and the held items all take their joints from these points, which keeps cloth,
  // skin and grip lined up.
  Pt shoulder, elbow, wrist, hand;
  double side;   // -1 his right (our left), +1 the other
};
// The two arms mirror each other about x 384: the elbows, for example, are at 266 and 502, which
// add up to 768. Move a joint in one arm and the other needs the matching change to stay
// symmetrical.
constexpr Arm kArms[] = {
    {{298, 734}, {266, 604}, {258, 494}, {257, 470}, -1},
    {{470, 734}, {502, 604}, {510, 494}, {511, 470}, 1},
};
// The choice of carrying arm is made in this one place; drawHandItem takes the hand, wrist and
// side from it.
const Arm& holdingArm() { return kArms[1]; }

// An open hand hanging at his side: palm, the thumb in front and the fingers' creases.
void openHand(cairo_t* cr, const Arm& a) {
  const Pt h = a.hand;
  cairo_new_path(cr);
  cairo_move_to(cr, h.x - 13, h.y + 22);
  cairo_curve_to(cr, h.x - 17, h.y + 4, h.x - 15, h.y - 16, h.x - 4, h.y - 22);
  cairo_curve_to(cr, h.x + 4, h.y - 26, h.x + 14, h.y - 16, h.x + 15, h.y - 2);
  cairo_curve_to(cr, h.x + 16, h.y + 8, h.x + 14, h.y + 18, h.x + 13, h.y + 22);
  cairo_close_path(cr);
  fillWith(cr, kGroomSkin);
  strokeWith(cr, kGroomShade, 1.3);
  cairo_new_path(cr);
  // The thumb lies on the side towards the body.
  ellipsePath(cr, h.x - a.side * 11, h.y + 6, 5.5, 11);
  fillWith(cr, lighter(kGroomSkin, 0.06));
  strokeWith(cr, kGroomShade, 1.1);
  cairo_new_path(cr);
  // The creases sit at -2, 3 and 8 from the middle of the hand, counted away from the body, so
  // they stay clear of the thumb. They gather in one path and are stroked together after the loop.
  for (int k = 0; k < 3; ++k) {
    const double x = h.x + a.side * (k * 5 - 2);
    cairo_move_to(cr, x, h.y - 4);
    cairo_line_to(cr, x + a.side * 0.5, h.y - 18);
  }
  strokeWith(cr, kGroomShade, 1);
  cairo_new_path(cr);
}

}  // namespace

// Paints the figure from back to front: legs, torso, arms, neck, ears, hair, then the face and its
// features. Later shapes hide the ends of earlier ones, so the order matters. The eyes are left
// out, because addGroom exports them as separate open and closed images that go over this one. Not
// every value from groom() is a position: HeadSize holds half-sizes, NeckBase.x is half the neck's
// width and EyeGap.x is the distance from the face's middle to one eye.
void drawGroomBody(cairo_t* cr) {
  const Pt hc = groom(G::HeadCentre), hs = groom(G::HeadSize);
  const Pt shL = groom(G::ShoulderL), shR = groom(G::ShoulderR);
  const Pt hip = groom(G::Hip), knee = groom(G::Knee);
  const Rgba kurta = hex(0xF4ECDC);
  // Legs, torso and arms in a plain cream kurta and churidar.
  for (G f : {G::FootL, G::FootR}) {
    const Pt p = groom(f);
    // The top of the thigh moves 4 towards the middle line, so the legs part slightly on the way
    // down. Thigh and calf share the knee point and the half-width 20, which makes the joint meet
    // without a step.
    limb(cr, Pt{p.x + (p.x < 384 ? 4 : -4), hip.y}, Pt{p.x, knee.y}, 24, 20, kurta);
    limb(cr, Pt{p.x, knee.y}, Pt{p.x, p.y + 16}, 20, 14, kurta);
    ellipsePath(cr, p.x, p.y + 4, 12, 8);
    setColor(cr, kGroomSkin);
    cairo_fill(cr);
  }
  // The torso comes after the legs and reaches 20 below the hip, so it covers their upper ends.
  // The arms follow, and cover its sides in turn.
  cairo_new_path(cr);
  cairo_move_to(cr, shL.x, shL.y);
  cairo_curve_to(cr, shL.x + 40, shL.y + 14, shR.x - 40, shR.y + 14, shR.x, shR.y);
  cairo_curve_to(cr, shR.x + 6, 650, hip.x + 70, 520, hip.x + 66, hip.y - 20);
  cairo_line_to(cr, hip.x - 66, hip.y - 20);
  cairo_curve_to(cr, hip.x - 70, 520, shL.x - 6, 650, shL.x, shL.y);
  cairo_close_path(cr);
  fillWith(cr, kurta);
  strokeWith(cr, darker(kurta, 0.2), 1.5);
  cairo_new_path(cr);
  for (const Arm& a : kArms) {
    limb(cr, a.shoulder, a.elbow, 20, 17, kurta);
    limb(cr, a.elbow, a.wrist, 17, 14, kurta);
    openHand(cr, a);
  }
  // Neck, ears and the face with short black hair, brows, nose and a moustache.
  const Pt nb = groom(G::NeckBase);
  // The neck starts 20 below its base and ends 20 below the head's centre. The face is painted
  // later and hides that upper edge.
  cairo_rectangle(cr, hc.x - nb.x, nb.y - 20, nb.x * 2, hc.y - nb.y);
  fillWith(cr, kGroomSkin);
  cairo_new_path(cr);
  for (G e : {G::EarL, G::EarR}) {
    const Pt c = groom(e);
    ellipsePath(cr, c.x, c.y, 10, 17);
    fillWith(cr, kGroomSkin);
    strokeWith(cr, kGroomShade, 1.5);
    cairo_new_path(cr);
  }
  // The hair is a dark ellipse set 18 higher than the face and painted before it, so what shows is
  // the part the face leaves free. At the crown it reaches hs.y + 10 above the centre while the
  // face stops at hs.y - 16, which leaves a band 26 high.
  ellipsePath(cr, hc.x, hc.y + 18, hs.x + 2, hs.y - 8);
  setColor(cr, kHairBlack);
  cairo_fill(cr);
  cairo_move_to(cr, hc.x, hc.y + hs.y - 16);
  cairo_curve_to(cr, hc.x + hs.x, hc.y + hs.y - 16, hc.x + hs.x, hc.y - 10, hc.x + hs.x - 4, hc.y - 24);
  cairo_curve_to(cr, hc.x + hs.x - 12, hc.y - 60, hc.x + 20, hc.y - hs.y, hc.x, hc.y - hs.y);
  cairo_curve_to(cr, hc.x - 20, hc.y - hs.y, hc.x - hs.x + 12, hc.y - 60, hc.x - hs.x + 4, hc.y - 24);
  cairo_curve_to(cr, hc.x - hs.x, hc.y - 10, hc.x - hs.x, hc.y + hs.y - 16, hc.x, hc.y + hs.y - 16);
  cairo_close_path(cr);
  // The inner circle of the gradient is set 10 to the left and 10 up, so the light seems to come
  // from there and the skin darkens towards the edge.
  cairo_pattern_t* p = cairo_pattern_create_radial(hc.x - 10, hc.y + 10, 8, hc.x, hc.y, hs.y);
  const Rgba light = lighter(kGroomSkin, 0.2);
  cairo_pattern_add_color_stop_rgba(p, 0, light.r, light.g, light.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.6, kGroomSkin.r, kGroomSkin.g, kGroomSkin.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, kGroomShade.r, kGroomShade.g, kGroomShade.b, 1);
  cairo_set_source(cr, p);
  // The fill keeps the path because the outline stroke below uses it again. The pattern can be
  // released straight after, since the context holds its own reference to its source.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  strokeWith(cr, kGroomShade, 1.5);
  cairo_new_path(cr);
  const Pt eyes = groom(G::Eyes);
  const double gap = groom(G::EyeGap).x;
  // One set of offsets serves both halves of the face: multiplying by side turns them outwards. A
  // brow runs from gap - 14 near the nose to gap + 18 at the temple, and the blush lies 24 below
  // the eye line.
  for (double side : {-1.0, 1.0}) {
    cairo_move_to(cr, eyes.x + side * (gap - 14), eyes.y + 15);
    cairo_curve_to(cr, eyes.x + side * gap, eyes.y + 22, eyes.x + side * (gap + 10), eyes.y + 21, eyes.x + side * (gap + 18),
                   eyes.y + 14);
    strokeWith(cr, kHairBlack, 5);
    cairo_new_path(cr);
    softGlow(cr, eyes.x + side * (gap + 6), eyes.y - 24, 14, hex(0xF08A7A, 0.25));
  }
  cairo_move_to(cr, eyes.x - 5, eyes.y - 28);
  cairo_curve_to(cr, eyes.x - 2, eyes.y - 32, eyes.x + 2, eyes.y - 32, eyes.x + 5, eyes.y - 28);
  strokeWith(cr, kGroomShade, 2.5);
  cairo_new_path(cr);
  const Pt m = groom(G::Mouth);
  cairo_move_to(cr, m.x - 18, m.y + 9);
  cairo_curve_to(cr, m.x - 10, m.y + 16, m.x - 3, m.y + 12, m.x, m.y + 10);
  cairo_curve_to(cr, m.x + 3, m.y + 12, m.x + 10, m.y + 16, m.x + 18, m.y + 9);
  cairo_curve_to(cr, m.x + 10, m.y + 10, m.x - 10, m.y + 10, m.x - 18, m.y + 9);
  fillWith(cr, kHairBlack);
  strokeWith(cr, kHairBlack, 2.5);
  cairo_new_path(cr);
  // The control points lie 7 below the corners of the mouth, and since y grows upwards this curve
  // is a smile. Raising them above m.y would turn it into a frown.
  cairo_move_to(cr, m.x - 12, m.y);
  cairo_curve_to(cr, m.x - 6, m.y - 7, m.x + 6, m.y - 7, m.x + 12, m.y);
  strokeWith(cr, hex(0x8A3A2A), 3);
  cairo_new_path(cr);
}

// Draws both eyes at the positions the body uses for brows and cheeks, so an exported eye image
// fits the face as long as both read the same groom() points. The open eye is built from white,
// iris, pupil, highlight and lash line; the closed one is a single lash line.
void drawGroomEyes(cairo_t* cr, bool open) {
  const Pt c = groom(G::Eyes);
  const double gap = groom(G::EyeGap).x;
  for (double side : {-1.0, 1.0}) {
    const Pt e{c.x + side * gap, c.y};
    if (open) {
      cairo_new_path(cr);
      cairo_move_to(cr, e.x - 14, e.y);
      cairo_curve_to(cr, e.x - 8, e.y + 11, e.x + 8, e.y + 11, e.x + 14, e.y + 1);
      cairo_curve_to(cr, e.x + 8, e.y - 8, e.x - 8, e.y - 8, e.x - 14, e.y);
      cairo_close_path(cr);
      fillWith(cr, hex(0xFFFDFB));
      cairo_save(cr);
      // fillWith leaves the eye's shape as the current path, and the clip takes it over. The iris
      // needs this: it spans 8.5 above to 6.5 below the eye's centre, while the lids at the middle
      // reach about 8.4 and 5.9, so its edges tuck under them.
      cairo_clip(cr);
      // Iris and pupil shift by 1 towards the nose in both eyes, which keeps the gaze together.
      ellipsePath(cr, e.x - side * 1, e.y + 1, 7.5, 7.5);
      setColor(cr, hex(0x3A2012));
      cairo_fill(cr);
      ellipsePath(cr, e.x - side * 1, e.y + 1, 3.5, 3.5);
      setColor(cr, hex(0x0A0605));
      cairo_fill(cr);
      // The highlight is not multiplied by side: it sits up and to the right in both eyes, as from
      // one light.
      ellipsePath(cr, e.x + 2, e.y + 4, 2.2, 2);
      setColor(cr, hex(0xFFFFFF));
      cairo_fill(cr);
      cairo_restore(cr);
      cairo_new_path(cr);
      cairo_move_to(cr, e.x - 14, e.y);
      cairo_curve_to(cr, e.x - 8, e.y + 11, e.x + 8, e.y + 11, e.x + 15, e.y + 2);
      strokeWith(cr, kHairBlack, 2.6);
      cairo_new_path(cr);
    } else {
      // The closed lid sags: its ends are about 4 below the eye's centre and its control points 10
      // below, so the lashes rest where the lower lid would be.
      cairo_move_to(cr, e.x - 14, e.y - 4);
      cairo_curve_to(cr, e.x - 7, e.y - 10, e.x + 7, e.y - 10, e.x + 14, e.y - 3);
      strokeWith(cr, kHairBlack, 2.6);
      cairo_new_path(cr);
    }
  }
}

// --- Safas ---------------------------------------------------------------------------------
namespace {
struct TurbanStyle {
  Rgba base, stripe, gem;
  int pattern;  // 0 diagonal folds, 1 bandhani dots, 2 chevrons, 3 plain with a border
};
constexpr TurbanStyle kTurbans[] = {
    {hex(0xE8641B), hex(0xF5C518), kGems[0], 0}, {hex(0xC8102E), hex(0xF4E9C8), kGems[1], 1},
    {hex(0xF5C518), hex(0xE8641B), kGems[2], 2}, {hex(0xE0408F), hex(0xF4A3C8), kGems[4], 0},
    {hex(0xF4E9C8), kGold, kGems[0], 3},         {hex(0x1B6F4A), hex(0xF2C94C), kGems[7], 1},
    {hex(0x8E1B4A), kGold, kGems[4], 2},         {hex(0x17A5A8), hex(0xF4F0FF), kGems[5], 0},
    {hex(0x3A2A8F), hex(0xD9C26A), kGems[6], 3}, {hex(0xF07A20), hex(0xC8102E), kGems[3], 1},
};
// Items count from 1 and the table from 0. Numbers outside the range take the nearest entry: 0
// gives the first safa and 14 the tenth. The limit 10 is written by hand, so a longer table needs
// it raised here and in addGroom's count.
const TurbanStyle& turbanStyle(int item) { return kTurbans[std::clamp(item, 1, 10) - 1]; }

// Adds the outline to the current path and paints nothing, so drawTurban can use it once for the
// cloth and once for the edge. The brim arches over the forehead: it is 34 above the head's centre
// at the sides and about 43 in the middle.
void turbanDome(cairo_t* cr) {
  const Pt hc = groom(G::HeadCentre);
  cairo_move_to(cr, hc.x - 72, hc.y + 34);
  cairo_curve_to(cr, hc.x - 92, hc.y + 90, hc.x - 70, hc.y + 128, hc.x - 10, hc.y + 132);
  cairo_curve_to(cr, hc.x + 50, hc.y + 136, hc.x + 92, hc.y + 110, hc.x + 74, hc.y + 34);
  cairo_curve_to(cr, hc.x + 40, hc.y + 46, hc.x - 40, hc.y + 46, hc.x - 72, hc.y + 34);
  cairo_close_path(cr);
}
}  // namespace

// Holds the parts of the safa that belong behind him, so it has to be painted before the body, as
// drawComposedGroom does. It takes its colours from the same table row as drawTurban, which keeps
// front and back of one item matched.
void drawTurbanBack(cairo_t* cr, int item) {
  const TurbanStyle& t = turbanStyle(item);
  const Pt hc = groom(G::HeadCentre);
  // The tail of the safa falling behind the left shoulder, and the fan over the crown.
  cairo_new_path(cr);
  cairo_move_to(cr, hc.x - 40, hc.y + 60);
  cairo_curve_to(cr, hc.x - 90, hc.y + 20, hc.x - 110, hc.y - 80, hc.x - 100, hc.y - 170);
  cairo_line_to(cr, hc.x - 64, hc.y - 176);
  cairo_curve_to(cr, hc.x - 70, hc.y - 90, hc.x - 50, hc.y, hc.x - 10, hc.y + 40);
  cairo_close_path(cr);
  vFill(cr, hc.y + 60, hc.y - 176, t.base, darker(t.base, 0.25));
  strokeWith(cr, t.stripe, 3);
  cairo_new_path(cr);
  cairo_move_to(cr, hc.x + 40, hc.y + 110);
  cairo_curve_to(cr, hc.x + 100, hc.y + 150, hc.x + 110, hc.y + 100, hc.x + 96, hc.y + 60);
  cairo_line_to(cr, hc.x + 60, hc.y + 80);
  cairo_close_path(cr);
  fillWith(cr, darker(t.base, 0.15));
  cairo_new_path(cr);
}

// Works in three passes: the dome's cloth, the folds or dots clipped to it, then the outline and
// the brooch on top. The patterns are drawn larger than the dome on purpose, and the clip trims
// them to its edge.
void drawTurban(cairo_t* cr, int item) {
  const TurbanStyle& t = turbanStyle(item);
  const Pt hc = groom(G::HeadCentre);
  cairo_new_path(cr);
  turbanDome(cr);
  vFill(cr, hc.y + 136, hc.y + 34, lighter(t.base, 0.12), darker(t.base, 0.12));
  cairo_save(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  switch (t.pattern) {
    case 0:
      // The folds lean right as they rise, from k * 16 - 60 at the brim to k * 16 + 70 above. The
      // range of k has to overshoot because of that lean: k = -8 starts 188 left of centre, yet
      // ends only 58 left of it.
      for (int k = -8; k <= 8; ++k) {
        cairo_move_to(cr, hc.x + k * 16 - 60, hc.y + 30);
        cairo_curve_to(cr, hc.x + k * 16, hc.y + 70, hc.x + k * 16 + 20, hc.y + 110, hc.x + k * 16 + 70, hc.y + 140);
      }
      strokeWith(cr, t.stripe, 4);
      break;
    case 1: {
      for (int r = 0; r < 7; ++r) {
        for (int c = -6; c <= 6; ++c) {
          // Odd rows move 6 to the right, nearly half the spacing of 13, so the dots fall between
          // those of the row below.
          ellipsePath(cr, hc.x + c * 13 + (r % 2) * 6, hc.y + 40 + r * 14, 2.4, 2.4);
        }
      }
      setColor(cr, t.stripe);
      cairo_fill(cr);
      break;
    }
    case 2:
      for (int r = 0; r < 6; ++r) {
        const double y = hc.y + 42 + r * 16;
        for (int c = -6; c <= 6; ++c) {
          // Each chevron is 14 wide and so is the step between them, so the end of one is the
          // start of the next and a row reads as an unbroken zigzag.
          cairo_move_to(cr, hc.x + c * 14 - 7, y);
          cairo_line_to(cr, hc.x + c * 14, y + 7);
          cairo_line_to(cr, hc.x + c * 14 + 7, y);
        }
      }
      strokeWith(cr, t.stripe, 3);
      break;
    case 3:
      for (int k = 0; k < 4; ++k) {
        cairo_move_to(cr, hc.x - 90, hc.y + 50 + k * 22);
        cairo_curve_to(cr, hc.x - 30, hc.y + 70 + k * 22, hc.x + 30, hc.y + 70 + k * 22, hc.x + 90, hc.y + 50 + k * 22);
      }
      strokeWith(cr, darker(t.base, 0.15), 2);
      cairo_new_path(cr);
      // The border follows the arch of the brim a little higher up, and its outer ends run past
      // the dome to be cut by the clip.
      cairo_move_to(cr, hc.x - 90, hc.y + 40);
      cairo_curve_to(cr, hc.x - 30, hc.y + 54, hc.x + 30, hc.y + 54, hc.x + 90, hc.y + 40);
      strokeWith(cr, t.stripe, 8);
      break;
  }
  cairo_new_path(cr);
  // The clip used up the dome's path, so the outline needs it built again. Restoring first matters
  // too: under the clip the outer half of the line would vanish.
  cairo_restore(cr);
  turbanDome(cr);
  strokeWith(cr, darker(t.base, 0.35), 2);
  cairo_new_path(cr);
  // The sarpech: a jewelled brooch with a feather.
  const Pt b{hc.x + 8, hc.y + 78};
  cairo_move_to(cr, b.x, b.y + 8);
  cairo_curve_to(cr, b.x + 6, b.y + 50, b.x + 30, b.y + 76, b.x + 40, b.y + 92);
  cairo_curve_to(cr, b.x + 22, b.y + 80, b.x - 4, b.y + 54, b.x - 6, b.y + 8);
  cairo_close_path(cr);
  fillWith(cr, hex(0xFFFFFF, 0.95));
  strokeWith(cr, hex(0xC8C0B0), 1.2);
  cairo_new_path(cr);
  drawFlower(cr, b.x, b.y, 13, 8, kGold, kGoldLight);
  gem(cr, b.x, b.y, 7, t.gem);
  // The pearls are 6 apart, from 12 left to 12 right of the brooch, and the second and fourth hang
  // 3 lower.
  for (int k = 0; k < 5; ++k) pearl(cr, b.x - 12 + k * 6, b.y - 16 - (k % 2) * 3, 2.6);
}

// --- Sherwanis ------------------------------------------------------------------------------
namespace {
struct SherwaniStyle {
  Rgba coat, trim, stole;
  int pattern;  // 0 plain, 1 butti, 2 brocade stripes, 3 paisley, 4 yoke
};
constexpr SherwaniStyle kSherwanis[] = {
    {hex(0xF4E9C8), kGold, hex(0xC8102E), 1},     {hex(0xC8102E), kGold, hex(0xF5C518), 0},
    {hex(0x1B3A8F), hex(0xD9C26A), hex(0xF4E9C8), 2}, {hex(0x1B6F4A), kGold, hex(0xE8641B), 3},
    {hex(0x8E1B4A), kGold, hex(0xF4A3C8), 4},     {hex(0xF5C518), hex(0xC8102E), hex(0xC8102E), 1},
    {hex(0x2A2A2A), kGold, hex(0xB3122E), 2},     {hex(0xE8B4A0), hex(0x8A1030), hex(0x8A1030), 3},
    {hex(0xFFFFFF), hex(0xB8B8C8), hex(0x17A5A8), 0}, {hex(0x6E2A18), kGold, hex(0xF4E9C8), 4},
    {hex(0x17A5A8), hex(0xF4F0FF), hex(0xF5C518), 1}, {hex(0xE8641B), kGold, hex(0x1B6F4A), 2},
    {hex(0x3A2A8F), hex(0xF2C94C), hex(0xE0408F), 3}, {hex(0xB58BE8), hex(0xF4F0FF), hex(0x3A2A8F), 4},
    {hex(0x9B1B1B), hex(0xF4E9C8), hex(0xF4E9C8), 0},
};

// Adds the coat's outline to the current path without painting it. The sides follow the groom's
// shoulder and knee points, but the collar (28 either side of 384) and the hem (100 either side)
// are fixed numbers, so a change to the figure's width needs these checked as well.
void coatPath(cairo_t* cr) {
  const Pt shL = groom(G::ShoulderL), shR = groom(G::ShoulderR), knee = groom(G::Knee);
  cairo_move_to(cr, 384 - 28, 792);
  cairo_line_to(cr, 384 + 28, 792);
  cairo_line_to(cr, 384 + 30, 770);
  cairo_curve_to(cr, shR.x - 40, shR.y + 14, shR.x, shR.y + 6, shR.x + 8, shR.y - 14);
  cairo_curve_to(cr, shR.x + 6, 640, 462, 520, 484, knee.y + 10);  // flare to the knee
  cairo_curve_to(cr, 420, knee.y - 4, 348, knee.y - 4, 284, knee.y + 10);
  cairo_curve_to(cr, 306, 520, shL.x - 6, 640, shL.x - 8, shL.y - 14);
  cairo_curve_to(cr, shL.x, shL.y + 6, shL.x + 40, shL.y + 14, 384 - 30, 770);
  cairo_close_path(cr);
}

// A sleeve from the shoulder seam to the cuff, a little wider at the top, bending at the elbow.
void sleevePath(cairo_t* cr, const Arm& a) {
  auto normal = [](Pt p, Pt q) {
    const double dx = q.x - p.x, dy = q.y - p.y, n = std::hypot(dx, dy);
    return Pt{-dy / n, dx / n};
  };
  const Pt n1 = normal(a.shoulder, a.elbow), n2 = normal(a.elbow, a.wrist);
  // At the elbow the two directions are averaged, so upper arm and forearm share one pair of
  // corners and the sleeve bends without a gap. The half-widths 27, 23 and 19.5 exceed the arm's
  // 20, 17 and 14, which lets the sleeve hide the kurta beneath it.
  const Pt ne = (n1 + n2) * 0.5;
  const Pt top{a.shoulder.x, a.shoulder.y + 8};
  cairo_move_to(cr, top.x + n1.x * 27, top.y + n1.y * 27);
  cairo_line_to(cr, a.elbow.x + ne.x * 23, a.elbow.y + ne.y * 23);
  cairo_line_to(cr, a.wrist.x + n2.x * 19.5, a.wrist.y + n2.y * 19.5);
  cairo_line_to(cr, a.wrist.x - n2.x * 19.5, a.wrist.y - n2.y * 19.5);
  cairo_line_to(cr, a.elbow.x - ne.x * 23, a.elbow.y - ne.y * 23);
  cairo_line_to(cr, top.x - n1.x * 27, top.y - n1.y * 27);
  cairo_curve_to(cr, top.x - n1.x * 20, top.y + 14, top.x + n1.x * 20, top.y + 14, top.x + n1.x * 27, top.y + n1.y * 27);
  cairo_close_path(cr);
}

}  // namespace

// Builds the outfit from the inside out: churidar, sleeves, coat, trimmings, stole. A number
// outside 1 to 15 takes the nearest style, and the 15 must stay equal to the length of the table.
void drawGroomDress(cairo_t* cr, int item) {
  const SherwaniStyle& s = kSherwanis[std::clamp(item, 1, 15) - 1];
  const Pt knee = groom(G::Knee);
  // Churidar: gathered folds from the knee down to the ankle.
  for (G f : {G::FootL, G::FootR}) {
    const Pt p = groom(f);
    cairo_new_path(cr);
    // The height knee.y - p.y added to a start of p.y + 16 puts the top 16 above the knee, where
    // the coat painted later covers it.
    cairo_rectangle(cr, p.x - 20, p.y + 16, 40, knee.y - p.y);
    fillWith(cr, hex(0xFBF6EA));
    strokeWith(cr, hex(0xD8CCB0), 1.2);
    cairo_new_path(cr);
    for (int k = 0; k < 7; ++k) {
      cairo_move_to(cr, p.x - 20, p.y + 24 + k * 9);
      cairo_curve_to(cr, p.x - 6, p.y + 30 + k * 9, p.x + 6, p.y + 18 + k * 9, p.x + 20, p.y + 24 + k * 9);
    }
    strokeWith(cr, hex(0xD8CCB0), 1.2);
    cairo_new_path(cr);
  }
  // The coat's cloth, with its pattern, over whatever path is current (kept for the outline).
  auto cloth = [&] {
    vFill(cr, 792, knee.y, lighter(s.coat, 0.08), darker(s.coat, 0.14));
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    switch (s.pattern) {
      case 0:
        break;
      case 1:
        for (int r = 0; r < 16; ++r) {
          // Odd rows shift by 11, half the spacing of 22, like laid bricks. The grid is wider than
          // the coat's body because the sleeves use it as well.
          for (int c = -6; c <= 6; ++c) drawFlower(cr, 384 + c * 22 + (r % 2) * 11, 770 - r * 32, 3.5, 5, s.trim, s.trim);
        }
        break;
      case 2:
        for (int c = -8; c <= 8; ++c) {
          cairo_rectangle(cr, 384 + c * 24 - 3, knee.y - 10, 6, 520);
        }
        setColor(cr, Rgba{s.trim.r, s.trim.g, s.trim.b, 0.5});
        cairo_fill(cr);
        break;
      case 3:
        for (int r = 0; r < 8; ++r) {
          for (int c = -3; c <= 3; ++c) {
            const double x = 384 + c * 40 + (r % 2) * 20, y = 760 - r * 62;
            // strokeWith leaves its path in place, so without this reset the next motif would
            // stroke the previous ones again.
            cairo_new_path(cr);
            cairo_arc(cr, x, y, 8, 0, 2 * kPi);
            cairo_move_to(cr, x + 8, y);
            cairo_curve_to(cr, x + 10, y - 14, x + 2, y - 20, x - 6, y - 22);
            strokeWith(cr, s.trim, 2);
          }
        }
        cairo_new_path(cr);
        break;
      case 4:
        // The yoke is a tint at 35 percent over the coat from height 640 up, with eleven stars 18
        // apart along its lower edge. The clip gives it the shape of the shoulders.
        cairo_rectangle(cr, 260, 640, 250, 160);
        setColor(cr, Rgba{s.trim.r, s.trim.g, s.trim.b, 0.35});
        cairo_fill(cr);
        for (int c = -5; c <= 5; ++c) drawStar(cr, 384 + c * 18, 660, 5, s.trim, darker(s.trim, 0.3));
        break;
    }
    cairo_restore(cr);
  };
  // Sleeves of the same cloth, sewn on at the shoulders, with embroidered cuffs; drawn first
  // so the coat's shoulder seam lies over their tops.
  for (const Arm& a : kArms) {
    cairo_new_path(cr);
    sleevePath(cr, a);
    cloth();
    sleevePath(cr, a);
    strokeWith(cr, darker(s.coat, 0.4), 2);
    cairo_new_path(cr);
    // The cuff is a short limb, 13 high, with half-widths of 19 and 18.5 against the sleeve's
    // 19.5, so it covers the end of the sleeve almost from edge to edge.
    limb(cr, Pt{a.wrist.x + a.side * 0.5, a.wrist.y + 14}, Pt{a.wrist.x, a.wrist.y + 1}, 19, 18.5, s.trim);
  }
  cairo_new_path(cr);
  coatPath(cr);
  cloth();
  cairo_new_path(cr);
  coatPath(cr);
  strokeWith(cr, darker(s.coat, 0.4), 2);
  cairo_new_path(cr);
  // The collar, the front placket with its buttons and the hem border.
  cairo_rectangle(cr, 384 - 28, 770, 56, 22);
  fillWith(cr, s.trim);
  cairo_new_path(cr);
  cairo_rectangle(cr, 384 - 5, knee.y, 10, 770 - knee.y);
  fillWith(cr, s.trim);
  cairo_new_path(cr);
  // Nine buttons, 26 apart, run from 752 down to 544, so the lower part of the placket stays
  // plain.
  for (int k = 0; k < 9; ++k) goldBead(cr, 384, 752 - k * 26, 4.5);
  cairo_new_path(cr);
  // The band repeats the hem's curve 6 higher. At 9 thick it reaches 4.5 either way, which leaves
  // about 1.5 of the coat showing under it.
  cairo_move_to(cr, 284, knee.y + 16);
  cairo_curve_to(cr, 348, knee.y + 2, 420, knee.y + 2, 484, knee.y + 16);
  strokeWith(cr, s.trim, 9);
  cairo_new_path(cr);
  // The stole over the right shoulder, falling down the front of the coat to below the knee,
  // inside the sleeve so his arm and hand stay free.
  const Pt shR = groom(G::ShoulderR);
  // The stole is 64 wide at the shoulder and narrows to 36 at its lower end. It is painted after
  // the placket and the hem, so it hangs over both.
  cairo_move_to(cr, shR.x - 62, shR.y + 14);
  cairo_curve_to(cr, shR.x - 30, shR.y + 30, shR.x - 2, shR.y + 18, shR.x + 2, shR.y - 6);
  cairo_curve_to(cr, shR.x - 2, 560, shR.x - 10, 400, shR.x - 14, 190);
  cairo_line_to(cr, shR.x - 50, 186);
  cairo_curve_to(cr, shR.x - 48, 400, shR.x - 46, 560, shR.x - 62, shR.y + 14);
  cairo_close_path(cr);
  vFill(cr, shR.y + 28, 186, s.stole, darker(s.stole, 0.2));
  strokeWith(cr, kGold, 3);
  cairo_new_path(cr);
  for (int k = 0; k < 5; ++k) {
    // Five threads, 8 apart and 16 long, start at 188, near the stole's lower edge. Their x
    // offsets of -46 to -14 keep them within its width, so they must move with it.
    cairo_move_to(cr, shR.x - 46 + k * 8, 188);
    cairo_line_to(cr, shR.x - 46 + k * 8, 172);
    strokeWith(cr, kGold, 2);
    cairo_new_path(cr);
  }
}

// --- Malas, studs, mojaris and what he holds ----------------------------------------------------
namespace {
struct MalaStyle {
  int strands;
  Rgba bead;     // pearl white draws pearls, gold draws gold beads, anything else stone beads
  Rgba pendant;
  double depth;
};
constexpr MalaStyle kMalas[] = {
    {3, kPearl, kGems[0], 120},          {1, kGold, kGems[1], 150},          {2, hex(0xE8502A), kGems[2], 100},
    {4, hex(0x1B8F4A), kGems[3], 140},   {2, kGold, kGems[4], 130},          {1, hex(0x6E3A1A), kGems[5], 90},
    {3, kGold, kGems[6], 160},           {5, hex(0x3A2A8F), kGems[7], 150},         {2, hex(0xB3122E), kGems[8], 170},
    {1, kGold, kGems[9], 110},
};
struct ShoeStyle {
  Rgba base, work;
  bool curled;
};
constexpr ShoeStyle kShoes[] = {
    {hex(0xC8102E), kGold, true},     {kGold, hex(0xC8102E), true},      {hex(0xF4E9C8), kGold, false},
    {hex(0x1B3A8F), hex(0xD9C26A), true}, {hex(0x2A2A2A), kGold, false}, {hex(0x1B6F4A), kGold, true},
    {hex(0x8E1B4A), hex(0xF4A3C8), false}, {hex(0xE8641B), hex(0xF5C518), true},
    {hex(0xFFFFFF), hex(0xB8B8C8), false}, {hex(0x6E2A18), kGold, true},
};
}  // namespace

void drawGroomNecklace(cairo_t* cr, int item) {
  const MalaStyle& m = kMalas[std::clamp(item, 1, 10) - 1];
  const Pt nb = groom(G::NeckBase);
  for (int s = 0; s < m.strands; ++s) {
    // Strands hang in steps from 55 percent of the depth to the full depth. Item 1, with 3 strands
    // and a depth of 120, gets 66, 93 and 120. Each further strand also starts 8 wider, so the
    // rows lie outside one another.
    const double depth = m.depth * (0.55 + 0.45 * s / std::max(1, m.strands - 1)), spread = nb.x + 10 + s * 8;
    for (int i = 0; i <= 30; ++i) {
      const double t = i / 30.0;
      // The sine term is 0 at both ends and largest in the middle, so the strand bellies out over
      // the chest and still meets the neck at its set width. The same sine gives the sag in y.
      const double x = 388 + (t * 2 - 1) * spread * (1 + 0.3 * std::sin(kPi * t));
      const double y = nb.y + 6 - depth * std::sin(kPi * t);
      // The exact comparison works because the table copies its beads from kPearl and kGold. Blue
      // is not compared, so a new stone colour that shares red and green with either would be
      // drawn as that kind of bead.
      if (m.bead.r == kPearl.r && m.bead.g == kPearl.g) {
        pearl(cr, x, y, 3.8);
      } else if (m.bead.r == kGold.r && m.bead.g == kGold.g) {
        goldBead(cr, x, y, 3.4);
      } else {
        cairo_new_path(cr);
        ellipsePath(cr, x, y, 3.8, 3.8);
        radialFill(cr, x - 1, y + 1, 3.8, lighter(m.bead, 0.4), m.bead);
      }
    }
  }
  const double y = nb.y + 6 - m.depth - 14;
  cairo_new_path(cr);
  ellipsePath(cr, 388, y, 12, 15);
  fillWith(cr, kGold);
  strokeWith(cr, kGoldDark, 1.5);
  cairo_new_path(cr);
  gem(cr, 388, y, 7, m.pendant);
}

void drawGroomEarrings(cairo_t* cr, int item) {
  static constexpr int kStone[] = {0, 1, 2, 3, 11, 5, 6, 7, 4, 10};
  const Rgba c = kGems[kStone[std::clamp(item, 1, 10) - 1]];
  for (G e : {G::EarL, G::EarR}) {
    const Pt p = groom(e);
    // The ear is drawn 17 high either way from its centre, so 18 below it is the tip of the lobe;
    // the stud also moves 1 outwards.
    const Pt lobe{p.x + (p.x < 384 ? -1 : 1), p.y - 18};
    // The remainder picks the design: 3, 6 and 9 are hoops with radii 7.5, 9 and 10.5; 1, 4, 7 and
    // 10 are single stones; 2, 5 and 8 are flowers with a stone. In the flowers item / 2 drops the
    // fraction, so 4 + item / 2 gives 5, 6 and 8.
    if (item % 3 == 0) {
      cairo_new_path(cr);
      cairo_arc(cr, lobe.x, lobe.y - 7, 6 + item * 0.5, 0, 2 * kPi);
      strokeWith(cr, kGold, 2.6);
      cairo_new_path(cr);
      gem(cr, lobe.x, lobe.y - 14, 2.6, c);
    } else if (item % 3 == 1) {
      gem(cr, lobe.x, lobe.y, 4 + (item % 4), c);
    } else {
      drawFlower(cr, lobe.x, lobe.y, 7, 4 + item / 2, kGold, kGoldLight);
      if (item != 5) pearl(cr, lobe.x, lobe.y - 10, 3.4);
      gem(cr, lobe.x, lobe.y, 3.6, c);
    }
  }
}

void drawShoes(cairo_t* cr, int item) {
  const ShoeStyle& s = kShoes[std::clamp(item, 1, 10) - 1];
  for (G f : {G::FootL, G::FootR}) {
    const Pt p = groom(f);
    // The toes point outwards, away from the middle line, and this sign also mirrors the
    // embroidery.
    const double side = p.x < 384 ? -1 : 1;
    cairo_new_path(cr);
    cairo_move_to(cr, p.x - 20, p.y + 18);
    cairo_curve_to(cr, p.x - 24, p.y, p.x - 18, p.y - 12, p.x, p.y - 12);
    // The toe ends 36 out from the foot's centre: 8 above it when curled, 4 below it when flat.
    cairo_curve_to(cr, p.x + side * 20, p.y - 12, p.x + side * 30, p.y - 6, p.x + side * 36, s.curled ? p.y + 8 : p.y - 4);
    cairo_curve_to(cr, p.x + side * 26, p.y + 4, p.x + 18, p.y + 16, p.x + 20, p.y + 18);
    cairo_close_path(cr);
    vFill(cr, p.y + 18, p.y - 12, lighter(s.base, 0.1), darker(s.base, 0.2));
    strokeWith(cr, darker(s.base, 0.4), 1.5);
    cairo_new_path(cr);
    // The flowers alternate in height: k = -2, 0 and 2 sit 3 higher than k = -1 and 1. The test
    // also holds for -1, whose remainder is -1 and so not zero.
    for (int k = -2; k <= 2; ++k) drawFlower(cr, p.x + side * k * 6, p.y + (k % 2 ? 0 : 3), 3, 5, s.work, s.work);
  }
}

namespace {

// His right hand closed round a grip that runs up and down through it: the back of the hand,
// four curled fingers in front and the thumb over them on the side towards his body.
void fist(cairo_t* cr, Pt c, double side) {
  cairo_new_path(cr);
  roundedRect(cr, c.x - 16, c.y - 19, 32, 40, 10);
  fillWith(cr, kGroomSkin);
  strokeWith(cr, kGroomShade, 1.3);
  cairo_new_path(cr);
  for (int k = 0; k < 4; ++k) {
    ellipsePath(cr, c.x + side * 3, c.y + 12 - k * 9.5, 14, 5.2);
    fillWith(cr, k % 2 ? kGroomSkin : lighter(kGroomSkin, 0.05));
    strokeWith(cr, kGroomShade, 1.1);
    cairo_new_path(cr);
  }
  ellipsePath(cr, c.x - side * 12, c.y + 7, 6, 11);
  fillWith(cr, lighter(kGroomSkin, 0.08));
  strokeWith(cr, kGroomShade, 1.1);
  cairo_new_path(cr);
}

}  // namespace

namespace {

// Draws one item at the carrying arm, with the closed hand if held is set. The fist is painted in
// the middle of the sword and the bouquet, between the parts behind the fingers and those in
// front, so it can't be moved out to the callers. The garlands hang from the wrist and look the
// same either way.
void drawHandItem(cairo_t* cr, int item, bool held) {
  const Arm& arm = holdingArm();
  const Pt h = arm.hand;
  switch (std::clamp(item, 1, 5)) {
    case 1:
    case 2: {
      // A talwar in its scabbard, hanging from his fist: the grip in the hand, the guard just
      // below it, the pommel above.
      const bool gold = item == 2;
      const Rgba sheath = gold ? hex(0x6E0F1E) : hex(0xB3122E);
      const Rgba metal = gold ? kGold : hex(0xD8D8E0), dark = gold ? kGoldDark : hex(0x909098);
      // The scabbard starts 26 below the hand's centre, under the fist, and ends at the fixed
      // height 264, 12 to the right. If the hand is moved up or down, the scabbard changes its
      // length.
      const Pt top{h.x, h.y - 26}, tip{h.x + 12, 264};
      cairo_new_path(cr);
      cairo_move_to(cr, top.x - 7, top.y);
      cairo_curve_to(cr, top.x - 6, 380, tip.x - 8, 320, tip.x - 3, tip.y + 2);
      cairo_curve_to(cr, tip.x - 1, tip.y - 4, tip.x + 3, tip.y - 4, tip.x + 5, tip.y + 4);
      cairo_curve_to(cr, tip.x + 2, 320, top.x + 8, 380, top.x + 7, top.y);
      cairo_close_path(cr);
      fillWith(cr, sheath);
      strokeWith(cr, metal, 2);
      cairo_new_path(cr);
      for (double t : {0.25, 0.6}) {
        // Squaring t for x makes the metal bands follow the scabbard's curve, which bends more
        // near the tip. With the hand at (511, 470), t = 0.25 gives about (511.8, 399) and t = 0.6
        // about (515.3, 336).
        const double y = top.y + (tip.y - top.y) * t, x = top.x + (tip.x - top.x) * t * t;
        cairo_rectangle(cr, x - 8, y - 3, 16, 6);
        fillWith(cr, metal);
        cairo_new_path(cr);
      }
      // The cross-guard, curling down at its ends, and the grip.
      cairo_move_to(cr, h.x - 20, h.y - 30);
      cairo_curve_to(cr, h.x - 14, h.y - 20, h.x + 14, h.y - 20, h.x + 20, h.y - 30);
      strokeWith(cr, metal, 6);
      cairo_new_path(cr);
      cairo_rectangle(cr, h.x - 4, h.y - 24, 8, 56);
      fillWith(cr, dark);
      cairo_new_path(cr);
      if (held) fist(cr, h, arm.side);
      // The pommel follows the fist and covers the top of the grip, which ends at h.y + 32.
      ellipsePath(cr, h.x, h.y + 34, 10, 6);
      fillWith(cr, metal);
      strokeWith(cr, dark, 1.2);
      cairo_new_path(cr);
      if (gold) gem(cr, h.x, h.y + 34, 4, kGems[0]);
      break;
    }
    case 3:
    case 4: {
      // A varmala hung over the wrist: a long loop of roses or marigolds with a tassel flower.
      const bool roses = item == 3;
      const Pt wrist{arm.wrist.x + 2, arm.wrist.y + 4};
      const double rx = 25, ry = 112;
      // Placing the centre one ry below the wrist puts the top of the loop exactly at the wrist: i
      // = 0 gives sine 0 and cosine 1, so the first flower lands at c.y + 112.
      const Pt c{wrist.x + 3, wrist.y - ry};
      constexpr int kFlowers = 30;
      for (int i = 0; i < kFlowers; ++i) {
        const double a = 2 * kPi * i / kFlowers;
        const double x = c.x + rx * std::sin(a), y = c.y + ry * std::cos(a);
        if (roses) drawRose(cr, x, y, 9, hex(0xC8102E));
        else drawFlower(cr, x, y, 10, 12, hex(0xF59A1B), hex(0xE86A10), i);
      }
      // Drawn last, so this flower covers the loop's lowest blooms, 4 below the bottom of the
      // ellipse.
      drawFlower(cr, c.x, c.y - ry - 4, 14, 8, hex(0xFFFFF4), kGold);
      break;
    }
    case 5: {
      // A bunch of roses carried head down, the stems in his fist and tied with a ribbon.
      cairo_new_path(cr);
      for (int k = -2; k <= 2; ++k) {
        cairo_move_to(cr, h.x + k * 3, h.y + 28);
        // The stems are 3 apart at the top and 6 apart at the bottom, so they spread from the fist
        // towards the blooms.
        cairo_line_to(cr, h.x + k * 6, h.y - 62);
      }
      strokeWith(cr, hex(0x2F7A3A), 4);
      cairo_new_path(cr);
      // Leaves round the flowers' lower half, pointing away from them.
      for (int i = 0; i < 7; ++i) {
        // The angles run from 171 to about 371 degrees. With y growing upwards that is the lower
        // half of the circle, with a little over at both sides.
        const double a = kPi * (0.95 + 0.185 * i);
        drawLeaf(cr, h.x + 26 * std::cos(a), h.y - 90 + 22 * std::sin(a), 18, a, hex(0x2F7A3A));
      }
      for (int i = 0; i < 7; ++i) {
        // Integer division splits the seven roses into rows of 3, 3 and 1, each 18 lower than the
        // last. The middle row shifts by 10, half the spacing, to fill the gaps of the first.
        const double x = h.x - 20 + (i % 3) * 20 + (i / 3 == 1 ? 10 : 0), y = h.y - 76 - (i / 3) * 18;
        drawRose(cr, x, y, 11, i % 2 ? hex(0xE0408F) : hex(0xF4F0FF));
      }
      if (held) fist(cr, h, arm.side);
      cairo_new_path(cr);
      roundedRect(cr, h.x - 9, h.y - 34, 18, 12, 4);
      fillWith(cr, hex(0xE8456E));
      cairo_new_path(cr);
      heartPath(cr, h.x, h.y - 40, 8);
      fillWith(cr, hex(0xE8456E));
      cairo_new_path(cr);
      break;
    }
  }
}

}  // namespace

void drawHandOn(cairo_t* cr, int item) { drawHandItem(cr, item, true); }
void drawHandOnAlone(cairo_t* cr, int item) { drawHandItem(cr, item, false); }

namespace {

// Dresses him in item 1 of each kind, and shows the order in which the separate layers fit
// together: safa tail behind the body, mala over the coat, ear studs after the safa.
void drawComposedGroom(cairo_t* cr, bool eyes) {
  drawTurbanBack(cr, 1);
  drawGroomBody(cr);
  if (eyes) drawGroomEyes(cr, true);
  drawGroomDress(cr, 1);
  drawShoes(cr, 1);
  drawHandOn(cr, 1);
  drawGroomNecklace(cr, 1);
  drawTurban(cr, 1);
  drawGroomEarrings(cr, 1);
}

// Renders items 1 to count, each on a fresh layer, and the same number goes to the draw function
// and into the file name. The count should match the function's table: a higher one would add
// files that repeat the last style, as the lookups clamp.
void addItems(Pack& pack, const char* pattern, const Frame& frame, void (*draw)(cairo_t*, int), int count) {
  for (int i = 1; i <= count; ++i) {
    Layer l(frame);
    draw(l.cr(), i);
    pack.addImage(numbered(pattern, i), l.surface());
  }
}

// The splash: the couple under a gold arch on a royal maroon ground, with a dark foot for
// the loading line.
void drawSplash(Pack& pack) {
  Layer l(kFrameFull);
  cairo_t* cr = l.cr();
  cairo_rectangle(cr, 0, 0, 768, 1024);
  cairo_pattern_t* bg = cairo_pattern_create_radial(384, 560, 60, 384, 560, 700);
  cairo_pattern_add_color_stop_rgb(bg, 0, 0.98, 0.78, 0.45);
  cairo_pattern_add_color_stop_rgb(bg, 0.45, 0.78, 0.16, 0.24);
  cairo_pattern_add_color_stop_rgb(bg, 1, 0.36, 0.04, 0.12);
  cairo_set_source(cr, bg);
  cairo_fill(cr);
  cairo_pattern_destroy(bg);
  for (int ring = 0; ring < 3; ++ring) {
    for (int k = 0; k < 24; ++k) {
      // There are 24 petals 15 degrees apart on rings of radius 250, 340 and 430. The added
      // quarter turn lays them along the ring, and they fade from 0.18 to 0.10 on the way out.
      const double a = k * kPi / 12, r = 250 + ring * 90;
      petalPath(cr, 384 + r * std::cos(a), 600 + r * std::sin(a), 40, 14, a + kPi / 2);
      setColor(cr, Rgba{1, 0.85, 0.45, 0.18 - ring * 0.04});
      cairo_fill(cr);
    }
  }
  // The arch.
  cairo_new_path(cr);
  cairo_move_to(cr, 60, 140);
  cairo_line_to(cr, 60, 720);
  cairo_curve_to(cr, 60, 900, 300, 960, 384, 1000);
  cairo_curve_to(cr, 468, 960, 708, 900, 708, 720);
  cairo_line_to(cr, 708, 140);
  // Both strokes use the same path. The thin light line runs along the middle of the wide one and
  // leaves 6 of the darker gold on either side.
  strokeWith(cr, kGold, 18);
  strokeWith(cr, kGoldLight, 6);
  cairo_new_path(cr);
  drawGarland(cr, 60, 720, 708, 720, -60, 16, hex(0xF59A1B), hex(0xF5C518));
  // The couple stands on the arch's steps, above the dark foot where the game writes its
  // loading line (centred 200 above the bottom, 50 high), so the words never cross them.
  constexpr double kCoupleScale = 0.72, kCoupleFoot = 262;
  // Places the figure's middle line at x 534 with its height 0 on the foot line. Heights shrink by
  // 0.72: the groom's shoulder at 734 lands at about 262 + 528 = 790, inside the arch. Each push
  // needs its pop, or the next figure would be scaled twice.
  l.push(Pt{384, 0}, kCoupleScale, Pt{534, kCoupleFoot});
  drawBrideFigure(cr, true);
  l.pop();
  l.push(Pt{384, 0}, kCoupleScale, Pt{240, kCoupleFoot});
  drawComposedGroom(cr, true);
  l.pop();
  // The seed is a constant, so a rebuild starts the scatter from the same point.
  Rng rng(77);
  for (int i = 0; i < 40; ++i) drawSparkle(cr, rng.range(20, 748), rng.range(260, 1000), rng.range(4, 10), hex(0xFFF4C0, 0.85));
  cairo_rectangle(cr, 0, 0, 768, 260);
  // The dark foot fades from clear at 260 to 90 percent at the bottom edge. It is painted last and
  // ends just below the couple's foot line at 262, so it doesn't dim them.
  vFill(cr, 260, 0, hex(0x3A0410, 0.0), hex(0x3A0410, 0.9));
  cairo_new_path(cr);
  pack.addImage("Default~ipad.png", l.surface());
}

}  // namespace

// Adds the groom's images to the pack: the bare figure, both eye states, the numbered items and
// the splash. File names, frames and counts are paired here, so a new item kind needs its draw
// function, its frame and a line in this list.
void addGroom(Pack& pack) {
  {
    Layer l(kFrameFull);
    drawGroomBody(l.cr());
    pack.addImage("char_arvan.png", l.surface());
  }
  for (bool open : {true, false}) {
    Layer l(open ? kFrameGroomEyesOpen : kFrameGroomEyesClosed);
    drawGroomEyes(l.cr(), open);
    pack.addImage(open ? "eye_open.png" : "eye_close.png", l.surface());
  }
  // Front and back of a safa share one frame, so the two images line up when the figure is placed
  // between them.
  addItems(pack, "turban_%d.png", kFrameTurban, drawTurban, 10);
  addItems(pack, "turban_%d_back.png", kFrameTurban, drawTurbanBack, 10);
  addItems(pack, "boy_dress_%d.png", kFrameGroomDress, drawGroomDress, 15);
  addItems(pack, "necklace_%d.png", kFrameGroomNecklace, drawGroomNecklace, 10);
  addItems(pack, "earring_%d.png", kFrameGroomEarring, drawGroomEarrings, 10);
  addItems(pack, "shoe_%d.png", kFrameShoes, drawShoes, 10);
  addItems(pack, "hand_on_%d.png", kFrameHandOn, drawHandOn, 5);
  drawSplash(pack);
}

}  // namespace assetgen::chars
