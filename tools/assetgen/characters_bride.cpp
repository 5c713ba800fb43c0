// tools/assetgen/characters_bride.cpp — the bride's full figure for the dress-up, her
// lehengas, bangles and armlets, and the bride of the title screen.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/characters_art.h"

namespace assetgen::chars {

namespace {

// Paints the bride's figure, clothes, bangles and armlets in body space and adds them to the pack
// as separate layers. The clothes and ornaments take their places from the body anchors and their
// look from style tables indexed by a 1-based item. drawComposedBride stacks item 1 of these
// pieces with the face-space pieces from back to front, and addBride renders the pieces into Layer
// windows of matching frames. Fills and strokes made through the shared helpers keep the path, so
// a shape has to clear it before the next one begins.
constexpr double kPi = 3.14159265358979323846;

// Does for a bare cairo context what pushFaceIntoBody does for a Layer; the caller ends it with
// cairo_restore. The left eye at (276, 586) in face space lands at about (350.8, 838.7) in body
// space.
void pushFace(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, kBodyHead.x, kBodyHead.y);
  cairo_scale(cr, kFaceToBody, kFaceToBody);
  cairo_translate(cr, -kFaceOrigin.x, -kFaceOrigin.y);
}

// A forearm from the elbow to the wrist as a tapered band.
void forearm(cairo_t* cr, Pt elbow, Pt wrist, double w0, double w1) {
  // The unit normal gives the band its two sides, so w0 and w1 are half widths: 17 makes an arm 34
  // wide. The two points must differ, or n is zero and the division fails.
  const double dx = wrist.x - elbow.x, dy = wrist.y - elbow.y, n = std::hypot(dx, dy);
  const Pt nrm{-dy / n, dx / n};
  cairo_new_path(cr);
  cairo_move_to(cr, elbow.x + nrm.x * w0, elbow.y + nrm.y * w0);
  cairo_line_to(cr, wrist.x + nrm.x * w1, wrist.y + nrm.y * w1);
  cairo_line_to(cr, wrist.x - nrm.x * w1, wrist.y - nrm.y * w1);
  cairo_line_to(cr, elbow.x - nrm.x * w0, elbow.y - nrm.y * w0);
  cairo_close_path(cr);
  fillWith(cr, kSkin);
  strokeWith(cr, kSkinShade, 1.2);
  // A disc in plain skin colour rounds the elbow end and hides the outline drawn across it, so
  // that two bands meeting there read as one bent arm.
  cairo_new_path(cr);
  ellipsePath(cr, elbow.x, elbow.y, w0, w0);
  setColor(cr, kSkin);
  cairo_fill(cr);
}

}  // namespace

// Works from the legs up, each part covering the open end of the one before: the legs start at y
// 470 and the torso reaches down to 460, so their top edges disappear under it. The head goes
// last, over the tops of the arms.
void drawBrideBody(cairo_t* cr) {
  const Pt waist = body(B::Waist);
  const double wh = body(B::WaistHalf).x;
  // Legs and feet (mostly under the skirt; the toes peek out below the hem).
  for (B f : {B::FootL, B::FootR}) {
    const Pt p = body(f);
    cairo_new_path(cr);
    cairo_move_to(cr, p.x - 14, 470);
    cairo_line_to(cr, p.x - 10, p.y + 14);
    // The sole reaches 8 below the anchor, to y 14. The middle of the skirt's hem dips to about
    // 23.5, which leaves the toes in view.
    cairo_curve_to(cr, p.x - 18, p.y + 4, p.x - 16, p.y - 8, p.x, p.y - 8);
    cairo_curve_to(cr, p.x + 18, p.y - 8, p.x + 18, p.y + 4, p.x + 10, p.y + 14);
    cairo_line_to(cr, p.x + 14, 470);
    cairo_close_path(cr);
    fillWith(cr, kSkin);
    strokeWith(cr, kSkinShade, 1.2);
    cairo_new_path(cr);
    // Mehndi-red toe tips and a silver anklet.
    ellipsePath(cr, p.x, p.y - 5, 12, 3);
    setColor(cr, hex(0xB0322A, 0.8));
    cairo_fill(cr);
    for (int k = -3; k <= 3; ++k) {
      ellipsePath(cr, p.x + k * 3.5, p.y + 18, 2, 2);
      setColor(cr, hex(0xE8E8F0));
      cairo_fill(cr);
    }
  }
  // The torso from the armpits to the hips.
  cairo_new_path(cr);
  // Runs down the left side, across the hips and back up the right with mirrored offsets. Change
  // both halves together, or the figure becomes lopsided about the waist's x.
  cairo_move_to(cr, waist.x - 62, 690);
  cairo_curve_to(cr, waist.x - 60, 640, waist.x - wh - 2, 600, waist.x - wh, waist.y);
  cairo_curve_to(cr, waist.x - wh - 8, 520, waist.x - 64, 490, waist.x - 60, 460);
  cairo_line_to(cr, waist.x + 60, 460);
  cairo_curve_to(cr, waist.x + 64, 490, waist.x + wh + 8, 520, waist.x + wh, waist.y);
  cairo_curve_to(cr, waist.x + wh + 2, 600, waist.x + 60, 640, waist.x + 62, 690);
  cairo_close_path(cr);
  fillWith(cr, kSkin);
  strokeWith(cr, kSkinShade, 1.2);
  cairo_new_path(cr);
  ellipsePath(cr, waist.x, waist.y + 8, 2.5, 3.5);  // navel
  setColor(cr, kSkinShade);
  cairo_fill(cr);
  // Upper arms down to the elbows, then the head, neck and shoulders of the close-up.
  forearm(cr, Pt{body(B::ArmletL).x, 700}, body(B::ElbowL), 17, 13);
  forearm(cr, Pt{body(B::ArmletR).x, 700}, body(B::ElbowR), 17, 13);
  // The close-up's shoulders and arms run on downwards, so the clip stops them at body y 640,
  // about -61 in face space. It is set before pushFace because its rectangle is in body units; the
  // two restores below then undo the face mapping first and the clip second.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 640, 768, 400);
  cairo_clip(cr);
  pushFace(cr);
  drawHeadSkin(cr);
  cairo_restore(cr);
  cairo_restore(cr);
}

// Kept apart from drawBrideBody so that the skirt can be painted between the two: the forearms and
// hands lie in front of the dress.
void drawBrideHands(cairo_t* cr) {
  const Pt wl = body(B::HandsL), wr = body(B::HandsR);
  forearm(cr, body(B::ElbowL), wl, 12, 9);
  forearm(cr, body(B::ElbowR), wr, 12, 9);
  // Clasped hands, the left over the right, with mehndi.
  const Pt meet{(wl.x + wr.x) / 2, wl.y - 18};
  // The right hand is drawn first and the left covers it. The sign of side mirrors one outline for
  // both, and each passes the meeting point (386.5, 525) by 6, so the fingers overlap by 12.
  for (int k = 0; k < 2; ++k) {
    const Pt w = k == 0 ? wr : wl;
    const double side = k == 0 ? 1 : -1;
    cairo_new_path(cr);
    cairo_move_to(cr, w.x - side * 2, w.y + 10);
    cairo_curve_to(cr, meet.x + side * 14, w.y + 6, meet.x + side * 4, meet.y + 4, meet.x - side * 6, meet.y - 8);
    cairo_curve_to(cr, meet.x, meet.y - 14, meet.x + side * 22, w.y - 20, w.x + side * 4, w.y - 8);
    cairo_close_path(cr);
    fillWith(cr, kSkin);
    strokeWith(cr, kSkinShade, 1.3);
    cairo_new_path(cr);
    // Mehndi: a dotted vine and a flower on the back of the hand.
    drawFlower(cr, (w.x + meet.x) / 2, (w.y + meet.y) / 2 + 2, 4.5, 6, Rgba{kMehndi.r, kMehndi.g, kMehndi.b, 0.75},
               kMehndi);
    // The dots sit at 0, 1/4, 1/2 and 3/4 of the way from the wrist to the meeting point, so the
    // vine stops before the other hand.
    for (int d = 0; d < 4; ++d) {
      ellipsePath(cr, w.x + (meet.x - w.x) * d / 4.0, w.y + 4 + (meet.y - w.y) * d / 4.0, 1.2, 1.2);
      setColor(cr, kMehndi);
      cairo_fill(cr);
    }
  }
}

// --- Lehengas -------------------------------------------------------------------------------
namespace {
// The pattern drawn over the skirt, clipped to its outline; a new value needs its own case in
// drawDress.
enum class Motif { Butti, Panels, Florals, Waves, Checks };
// One outfit. The border colour also serves the waistband, the trims and most motifs, so it has to
// stand out from both skirt and choli.
struct DressStyle {
  Rgba choli, skirt, border, dupatta;
  Motif motif;
};
// Row 0 is item 1. A new row also needs the upper limit in dressStyle and the loop in addBride
// raised, or it is never drawn.
constexpr DressStyle kDresses[] = {
    {hex(0xC8102E), hex(0xB00D28), kGold, hex(0xE8456E), Motif::Butti},
    {hex(0xE0408F), hex(0xD02A7A), kGold, hex(0xF4A3C8), Motif::Florals},
    {hex(0x1B6F4A), hex(0x157A48), hex(0xE8B53C), hex(0xF2C94C), Motif::Panels},
    {hex(0x3A2A8F), hex(0x2E2378), hex(0xD9C26A), hex(0xB58BE8), Motif::Waves},
    {hex(0xE8641B), hex(0xF07A20), hex(0xB3122E), hex(0xF9D04A), Motif::Checks},
    {hex(0x8E1B4A), hex(0x7A1040), kGold, hex(0xD23A55), Motif::Panels},
    {hex(0x17A5A8), hex(0x128C90), hex(0xF4E9C8), hex(0xE86A7A), Motif::Butti},
    {hex(0xF4E1C8), hex(0xEBD2B0), hex(0xC8102E), hex(0xC8102E), Motif::Florals},
    {hex(0x9B1B1B), hex(0x1B3A8F), kGold, hex(0xE8B53C), Motif::Waves},
    {hex(0x6CBF3C), hex(0xE0408F), kGold, hex(0x6CBF3C), Motif::Checks},
    {hex(0x2A2A2A), hex(0x8A1030), kGold, hex(0x7AD0B0), Motif::Butti},
    {hex(0xF5C518), hex(0xE8A21A), hex(0xC8102E), hex(0x2A9AD0), Motif::Panels},
    {hex(0xB58BE8), hex(0x9A6BD6), hex(0xF4F0FF), hex(0xD0B8F0), Motif::Florals},
    {hex(0x0F5A5A), hex(0xA83A1A), kGold, hex(0xF07A20), Motif::Waves},
    {hex(0xD4826E), hex(0xE8B4A0), kGold, hex(0xF4E9C8), Motif::Checks},
};
// Out-of-range items take the nearest row instead of reading outside the table: 0 gives the first
// dress and 20 the fifteenth.
const DressStyle& dressStyle(int item) { return kDresses[std::clamp(item, 1, 15) - 1]; }

// Body-space heights of the skirt's top and hem, and half the hem's width. The skirt spans x 184
// to 576, which fits the dress window's 154 to 614; widening it much further would cut it off at
// the picture's edge.
constexpr double kSkirtTop = 572, kHemY = 34, kHemHalf = 196;

// Only appends to the path, so the caller clears it first. The top is 50 to each side of the
// waist, 4 more than the body, so no skin shows beside it. drawDress uses the same outline for the
// fill, the clip and the final edge.
void skirtPath(cairo_t* cr) {
  const double ax = body(B::Waist).x, wh = body(B::WaistHalf).x + 4;
  cairo_move_to(cr, ax - wh, kSkirtTop);
  cairo_curve_to(cr, ax - wh - 40, 420, ax - kHemHalf + 10, 160, ax - kHemHalf, kHemY);
  cairo_curve_to(cr, ax - 80, kHemY - 14, ax + 80, kHemY - 14, ax + kHemHalf, kHemY);
  cairo_curve_to(cr, ax + kHemHalf - 10, 160, ax + wh + 40, 420, ax + wh, kSkirtTop);
  cairo_close_path(cr);
}
}  // namespace

void drawDressBack(cairo_t* cr, int item) {
  const DressStyle& d = dressStyle(item);
  const double ax = body(B::Waist).x;
  // The dupatta's fall behind the figure, from the shoulders to the floor.
  cairo_new_path(cr);
  // The cloth widens from 90 to each side at the shoulders to 215 at the floor. Its lower edge at
  // y 14, with half of the 6-wide border, still clears the window's bottom at y 8.
  cairo_move_to(cr, ax - 90, 712);
  cairo_curve_to(cr, ax - 150, 600, ax - 210, 300, ax - 215, 14);
  cairo_line_to(cr, ax + 215, 14);
  cairo_curve_to(cr, ax + 210, 300, ax + 150, 600, ax + 90, 712);
  cairo_close_path(cr);
  vFill(cr, 712, 14, Rgba{d.dupatta.r, d.dupatta.g, d.dupatta.b, 0.75}, Rgba{d.dupatta.r, d.dupatta.g, d.dupatta.b, 0.9});
  strokeWith(cr, d.border, 6);
  cairo_new_path(cr);
  // The seed depends on the item alone, so adding or reordering dresses does not move the sparkles
  // of another one. Item 1 starts from 8 and item 2 from 15.
  Rng rng(static_cast<uint64_t>(item) * 7 + 1);
  for (int i = 0; i < 40; ++i) {
    const double y = rng.range(40, 640);
    // A straight-line estimate of the cloth's half width that stays inside its curved edge: about
    // 102 at y 640 and 203 at y 40. It keeps the sparkles on the fabric.
    const double half = 90 + (712 - y) / 712 * 120;
    drawSparkle(cr, ax + rng.range(-half, half), y, rng.range(2, 4), Rgba{d.border.r, d.border.g, d.border.b, 0.8});
  }
}

void drawDress(cairo_t* cr, int item) {
  const DressStyle& d = dressStyle(item);
  const double ax = body(B::Waist).x;
  // The lehenga.
  cairo_new_path(cr);
  skirtPath(cr);
  vFill(cr, kSkirtTop, kHemY, lighter(d.skirt, 0.08), darker(d.skirt, 0.18));
  // From here to the matching restore everything is cut to the skirt, which is why the motifs and
  // the hem can use simple grids and full-width rectangles that run past its edge. cairo_clip also
  // uses up the path.
  cairo_save(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  switch (d.motif) {
    case Motif::Butti:
      for (int r = 0; r < 9; ++r) {
        for (int c = -6; c <= 6; ++c) {
          // Odd rows move by 15, half the column step of 30, so that the flowers are staggered.
          // The nine rows run from y 532 down to 116.
          const double y = kSkirtTop - 40 - r * 52, x = ax + c * 30 + (r % 2) * 15;
          drawFlower(cr, x, y, 5 + r * 0.3, 5, d.border, lighter(d.border, 0.4));
        }
      }
      break;
    case Motif::Panels:
      for (int c = -7; c <= 7; ++c) {
        // The lines fan out from 6 apart at the top to 28 apart at the hem, where the outermost, c
        // = 7, reaches 196 and meets the hem's corner.
        cairo_move_to(cr, ax + c * 6, kSkirtTop);
        cairo_line_to(cr, ax + c * 28, kHemY);
        strokeWith(cr, Rgba{d.border.r, d.border.g, d.border.b, 0.8}, 3);
        cairo_new_path(cr);
        if (c % 2 == 0) {
          for (int r = 1; r < 8; ++r) {
            const double t = r / 8.0;
            drawStar(cr, ax + c * (6 + 22 * t) + 12 * t, kSkirtTop - (kSkirtTop - kHemY) * t, 4 + 3 * t, d.border,
                     darker(d.border, 0.3));
          }
        }
      }
      break;
    case Motif::Florals:
      for (int r = 0; r < 5; ++r) {
        for (int c = -3; c <= 3; ++c) {
          // Roses are 58 apart with odd rows shifted by half of that, and they grow from 10 to 16
          // towards the hem as the skirt widens.
          const double y = kSkirtTop - 70 - r * 95, x = ax + c * 58 + (r % 2) * 29;
          drawRose(cr, x, y, 10 + r * 1.5, lighter(d.dupatta, 0.1));
          drawLeaf(cr, x + 12, y - 8, 12, -0.6, hex(0x3A8A3A));
        }
      }
      break;
    case Motif::Waves:
      for (int r = 0; r < 10; ++r) {
        const double y = kSkirtTop - 30 - r * 50;
        for (int c = -8; c <= 8; ++c) {
          // Without this the arc would be joined by a line to the previous one, which strokeWith
          // leaves in the path. With y up, 0 to pi is the upper half, and a radius of 12 at a step
          // of 26 leaves gaps of 2.
          cairo_new_path(cr);
          cairo_arc(cr, ax + c * 26, y, 12, 0, kPi);
          strokeWith(cr, d.border, 2.5);
        }
      }
      cairo_new_path(cr);
      break;
    case Motif::Checks:
      // Both diagonals are gathered into one path and stroked once. Stroked one by one, the
      // half-transparent lines would darken at every crossing.
      for (int c = -10; c <= 10; ++c) {
        cairo_move_to(cr, ax + c * 24 - 200, kSkirtTop + 100);
        cairo_line_to(cr, ax + c * 24 + 300, kHemY - 300);
        cairo_move_to(cr, ax + c * 24 + 200, kSkirtTop + 100);
        cairo_line_to(cr, ax + c * 24 - 300, kHemY - 300);
      }
      strokeWith(cr, Rgba{d.border.r, d.border.g, d.border.b, 0.6}, 2);
      cairo_new_path(cr);
      break;
  }
  // The broad embroidered hem and the waistband.
  cairo_rectangle(cr, 0, 0, 768, 96);
  vFill(cr, 96, 0, d.border, darker(d.border, 0.3));
  cairo_new_path(cr);
  for (int c = -9; c <= 9; ++c) drawFlower(cr, ax + c * 22, 62, 8, 6, lighter(d.border, 0.5), d.skirt);
  cairo_move_to(cr, 0, 97);
  cairo_line_to(cr, 768, 97);
  strokeWith(cr, darker(d.skirt, 0.3), 3);
  cairo_new_path(cr);
  cairo_restore(cr);
  // cairo_restore brings back the clip but not the path, which is cleared separately. The outline
  // is drawn again here so that its full width lies on top of the motifs and the hem.
  cairo_new_path(cr);
  skirtPath(cr);
  strokeWith(cr, darker(d.skirt, 0.35), 2);
  cairo_new_path(cr);
  // The band covers y 558 to 576 and hides the skirt's top edge at 572. The choli ends at about
  // 601, which leaves some 25 units of bare midriff between them.
  cairo_rectangle(cr, ax - 50, kSkirtTop - 14, 100, 18);
  fillWith(cr, d.border);
  cairo_new_path(cr);
  // The choli: a fitted blouse with cap sleeves, ending above the waist.
  cairo_move_to(cr, ax - 82, 708);
  cairo_curve_to(cr, ax - 100, 700, ax - 104, 690, ax - 96, 672);  // left sleeve
  cairo_line_to(cr, ax - 62, 672);
  cairo_curve_to(cr, ax - 56, 640, ax - 52, 622, ax - 48, 606);
  cairo_curve_to(cr, ax - 20, 600, ax + 20, 600, ax + 48, 606);
  cairo_curve_to(cr, ax + 52, 622, ax + 56, 640, ax + 62, 672);
  cairo_line_to(cr, ax + 96, 672);
  cairo_curve_to(cr, ax + 104, 690, ax + 100, 700, ax + 82, 708);
  cairo_curve_to(cr, ax + 50, 712, ax + 34, 712, ax + 20, 712);
  // The control points at 690 pull the neckline down to about 695 in the middle.
  cairo_curve_to(cr, ax + 12, 690, ax - 12, 690, ax - 20, 712);  // neckline
  cairo_curve_to(cr, ax - 34, 712, ax - 50, 712, ax - 82, 708);
  cairo_close_path(cr);
  vFill(cr, 712, 600, lighter(d.choli, 0.1), darker(d.choli, 0.15));
  strokeWith(cr, d.border, 3);
  cairo_new_path(cr);
  cairo_move_to(cr, ax - 48, 608);
  cairo_curve_to(cr, ax - 20, 602, ax + 20, 602, ax + 48, 608);
  strokeWith(cr, d.border, 4);
  cairo_new_path(cr);
  // The row forms a shallow arch, at 650 in the middle and 644 at the ends.
  for (int k = -2; k <= 2; ++k) drawFlower(cr, ax + k * 16, 650 - std::abs(k) * 3, 4, 5, d.border, lighter(d.border, 0.5));
}

// The part of the dupatta that hangs in front. In the composed figure it comes after the hands,
// bangles and crown, so it covers whatever it crosses on the viewer's left.
void drawDressFront(cairo_t* cr, int item) {
  const DressStyle& d = dressStyle(item);
  const double ax = body(B::Waist).x;
  // The dupatta over the left shoulder, falling down the side to the floor.
  cairo_new_path(cr);
  cairo_move_to(cr, ax - 104, 706);
  cairo_curve_to(cr, ax - 84, 716, ax - 62, 712, ax - 56, 690);
  cairo_curve_to(cr, ax - 66, 560, ax - 108, 300, ax - 120, 40);
  cairo_curve_to(cr, ax - 150, 30, ax - 180, 34, ax - 200, 46);
  cairo_curve_to(cr, ax - 170, 300, ax - 130, 560, ax - 104, 706);
  cairo_close_path(cr);
  vFill(cr, 716, 30, Rgba{d.dupatta.r, d.dupatta.g, d.dupatta.b, 0.92}, Rgba{darker(d.dupatta, 0.15).r,
                                                                           darker(d.dupatta, 0.15).g,
                                                                           darker(d.dupatta, 0.15).b, 0.95});
  strokeWith(cr, d.border, 5);
  cairo_new_path(cr);
  for (int i = 0; i < 14; ++i) {
    const double t = i / 13.0;
    // The 14 flowers go in a straight line from (290, 670) to (220, 60), close to the middle of
    // the strip.
    drawFlower(cr, ax - 90 - 70 * t, 670 - 610 * t, 4, 5, d.border, lighter(d.border, 0.5));
  }
  // Its gold-edged end with tassels.
  for (int k = 0; k < 6; ++k) {
    // Six tassels from x 184 to 259, each 1.5 lower than the last to follow the slanting end of
    // the cloth. The lowest bead reaches y 11.5, still above the window's bottom at 8.
    const double x = ax - 196 + k * 15;
    cairo_move_to(cr, x, 44 - k * 1.5);
    cairo_line_to(cr, x, 24 - k * 1.5);
    strokeWith(cr, d.border, 2);
    cairo_new_path(cr);
    goldBead(cr, x, 22 - k * 1.5, 3);
  }
}

// --- Bangles and armlets ----------------------------------------------------------------------
namespace {
// One set of bangles: a and b alternate along the arm starting with a, count is the number on each
// wrist, and gems puts a white dot on every second one.
struct BangleStyle {
  Rgba a, b;
  int count;
  bool gems;
};
constexpr BangleStyle kBangles[] = {
    {hex(0xC8102E), kGold, 6, false},      {hex(0x1B8F4A), kGold, 5, true},
    {kGold, kGoldLight, 4, true},          {hex(0x1C5FC9), hex(0xF2F2FF), 6, false},
    {hex(0xE0408F), kGold, 7, false},      {hex(0x8E2BB5), hex(0xB58BE8), 5, true},
    {hex(0xF2F2FF), hex(0xC8102E), 6, false}, {hex(0xE8641B), hex(0xF5C518), 7, true},
    {hex(0x17A5A8), kGold, 5, false},      {hex(0x2A2A2A), kGold, 4, true},
};
// The gem colour is the stone's; the metal is gold in each style.
struct ArmletStyle {
  Rgba gem;
  int motif;  // 0 round, 1 leaf, 2 peacock fan, 3 double band, 4 pearl loop
};
constexpr ArmletStyle kArmlets[] = {
    {kGems[0], 0}, {kGems[1], 1}, {kGems[2], 2}, {kGems[3], 3}, {kGems[4], 4},
    {kGems[5], 1}, {kGems[6], 2}, {kGems[7], 0}, {kGems[8], 4}, {kGems[9], 3},
};
}  // namespace

// Places the rings along the line from wrist to elbow, the same line drawBrideHands uses for the
// forearm, so moving either anchor moves skin and bangles together.
void drawBangles(cairo_t* cr, int item) {
  const BangleStyle& s = kBangles[std::clamp(item, 1, 10) - 1];
  for (int k = 0; k < 2; ++k) {
    const Pt w = k == 0 ? body(B::HandsL) : body(B::HandsR);
    const Pt e = k == 0 ? body(B::ElbowL) : body(B::ElbowR);
    const double dx = e.x - w.x, dy = e.y - w.y, n = std::hypot(dx, dy);
    const double angle = std::atan2(dy, dx);
    for (int i = 0; i < s.count; ++i) {
      // Any count is spread over the same 20 units, starting 3 from the wrist: six bangles sit
      // about 3.3 apart, four sit 5 apart.
      const double t = 3 + i * (20.0 / s.count);
      const double cx = w.x + dx / n * t, cy = w.y + dy / n * t;
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      // Turns x along the forearm, so the narrow ellipse becomes a ring seen nearly edge-on: 3.2
      // along the arm and 13 or a little more across it.
      cairo_rotate(cr, angle);
      cairo_new_path(cr);
      ellipsePath(cr, 0, 0, 3.2, 13 + i * 0.25);
      // The wider dark stroke goes first and the coloured one over the same kept path, leaving a
      // dark rim of 0.6 on both sides.
      strokeWith(cr, darker(i % 2 ? s.b : s.a, 0.35), 3.6);
      strokeWith(cr, i % 2 ? s.b : s.a, 2.4);
      cairo_new_path(cr);
      cairo_restore(cr);
      if (s.gems && i % 2 == 0) {
        // (dy, -dx) / n is the unit vector across the arm; 12 along it puts the dot just inside
        // the ring's tip at 13.
        const double px = cx + dy / n * 12, py = cy - dx / n * 12;
        ellipsePath(cr, px, py, 1.8, 1.8);
        setColor(cr, hex(0xFFFFFF));
        cairo_fill(cr);
      }
    }
  }
}

// Draws both armlets in one call. The plain band comes first so that the stones and pearls of the
// motif lie on it.
void drawArmlets(cairo_t* cr, int item) {
  const ArmletStyle& s = kArmlets[std::clamp(item, 1, 10) - 1];
  for (B id : {B::ArmletL, B::ArmletR}) {
    const Pt c = body(id);
    cairo_new_path(cr);
    cairo_rectangle(cr, c.x - 17, c.y - 4, 34, 8);
    vFill(cr, c.y + 4, c.y - 4, kGoldLight, kGoldDark);
    cairo_new_path(cr);
    // The second band lies 4 below the first; the stone is shared with the round style in the
    // switch.
    if (s.motif == 3) {
      cairo_rectangle(cr, c.x - 17, c.y - 13, 34, 5);
      vFill(cr, c.y - 8, c.y - 13, kGoldLight, kGoldDark);
      cairo_new_path(cr);
    }
    switch (s.motif) {
      case 0:
      case 3:
        gem(cr, c.x, c.y, 6, s.gem);
        break;
      case 1:
        drawLeaf(cr, c.x - 2, c.y, 14, kPi / 2, kGold);
        drawLeaf(cr, c.x + 2, c.y, 14, -kPi / 2, kGold);
        gem(cr, c.x, c.y, 4.5, s.gem);
        break;
      case 2:
        for (int k = 0; k < 5; ++k) {
          // Angles run from 27 to 153 degrees in steps of 31.5, an even fan above the band because
          // y grows upwards.
          const double a = kPi * (0.15 + 0.175 * k);
          gem(cr, c.x + 11 * std::cos(a), c.y + 11 * std::sin(a), 2.6, s.gem);
        }
        gem(cr, c.x, c.y, 4, s.gem);
        break;
      case 4:
        // The offset is a parabola: the middle pearl hangs 17 below the centre and the outer two
        // hang 8 below it.
        for (int k = -3; k <= 3; ++k) pearl(cr, c.x + k * 4.5, c.y - 8 - (9 - k * k), 2.4);
        gem(cr, c.x, c.y, 4.5, s.gem);
        break;
    }
  }
}

// --- The pictures --------------------------------------------------------------------------
namespace {

// The whole bride in body space, as the dress-up and the wedding compose her with item 1 of
// everything (eyes left out when `eyes` is false: the title picture blinks them itself).
void drawComposedBride(cairo_t* cr, bool eyes) {
  drawDressBack(cr, 1);
  pushFace(cr);
  drawHairBack(cr, 1);
  cairo_restore(cr);
  drawBrideBody(cr);
  drawDress(cr, 1);
  drawArmlets(cr, 1);
  pushFace(cr);
  drawNecklace(cr, 1);
  drawEarrings(cr, 1);
  drawCheekGlow(cr, 1);
  if (eyes) {
    drawEyeWhites(cr);
    drawIrises(cr, 1);
    drawLashes(cr, 1, 1, true);
  }
  drawLips(cr, lipstickColour(1));
  drawBrows(cr, 1);
  drawHairFront(cr, 1);
  drawNoseRing(cr, 1);
  cairo_restore(cr);
  drawBrideHands(cr);
  drawBangles(cr, 1);
  pushFace(cr);
  drawCrown(cr, 1);
  cairo_restore(cr);
  drawDressFront(cr, 1);
  pushFace(cr);
  drawBindi(cr, 1);
  cairo_restore(cr);
}

// Body space into the title picture: the eyes' midpoint lands on the title's eye point.
void pushBodyIntoTitle(Layer& l) {
  const Pt eyeMid = faceToBody((face(F::EyeL) + face(F::EyeR)) * 0.5);
  l.push(eyeMid, kTitleScale / kFaceToBody, kFrameTitleEyes.centre);
}

}  // namespace

// Gives the other drawing files access to the composed figure, which is local to this one.
void drawBrideFigure(cairo_t* cr, bool eyes) { drawComposedBride(cr, eyes); }

// Every picture gets a fresh Layer, so nothing drawn for one item shows in the next.
void addBride(Pack& pack) {
  {
    Layer l(kFrameFull);
    drawBrideBody(l.cr());
    pack.addImage("dressup_char.png", l.surface());
  }
  {
    Layer l(kFrameFull);
    drawBrideHands(l.cr());
    pack.addImage("dressup_char_front.png", l.surface());
  }
  for (int i = 1; i <= 15; ++i) {
    // All three parts share one frame, so they line up when placed on the same point.
    Layer back(kFrameDress), dress(kFrameDress), front(kFrameDress);
    drawDressBack(back.cr(), i);
    drawDress(dress.cr(), i);
    drawDressFront(front.cr(), i);
    pack.addImage(numbered("dress_%d_back.png", i), back.surface());
    pack.addImage(numbered("dress_%d.png", i), dress.surface());
    pack.addImage(numbered("dress_%d_front.png", i), front.surface());
  }
  for (int i = 1; i <= 10; ++i) {
    // The armlet window is centred on the right armlet but is 380 wide, from x 264.5 to 644.5, so
    // that it also takes in the left one at 306.
    Layer b(kFrameBangles), a(kFrameArmlet);
    drawBangles(b.cr(), i);
    drawArmlets(a.cr(), i);
    pack.addImage(numbered("dressup_bangles_%d.png", i), b.surface());
    pack.addImage(numbered("dressup_armlet_%d.png", i), a.surface());
  }
  // The title screen's bride and her two eye pictures.
  {
    Layer l(kFrameTitleBride);
    pushBodyIntoTitle(l);
    // The eyes are left out because they come as two pictures of their own below. The window ends
    // at about y 492 in body space, so she is shown from just below the waist up.
    drawComposedBride(l.cr(), false);
    l.pop();
    pack.addImage("default_char.png", l.surface());
  }
  for (bool open : {true, false}) {
    Layer l(kFrameTitleEyes);
    // The same mapping as for the figure, so both eye pictures fit her face; change it for one and
    // the eyes drift. The closed picture holds only the lashes, without whites or irises.
    pushBodyIntoTitle(l);
    pushFace(l.cr());
    if (open) {
      drawEyeWhites(l.cr());
      drawIrises(l.cr(), 1);
    }
    drawLashes(l.cr(), 1, 1, open);
    cairo_restore(l.cr());
    l.pop();
    pack.addImage(open ? "default_char_eye_open.png" : "default_char_eye_close.png", l.surface());
  }
}

}  // namespace assetgen::chars
