// The make-up's painting through the real renderer, read back from the files the scene
// writes: lipstick and pencil strokes open the canvas onto the picture beneath, bakes keep
// earlier strokes, the remover brings back the defaults; and the counted moves of the glow
// brush, the gloss and the remover.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "makeup_fixture.h"
#include "shell/LookState.h"
#include "support/test_support.h"

namespace {

using gametest::MakeUp;
using gametest::channelDistance;
using gametest::pixelAt;
using M = MakeUpView;

// The brush's erasing core: within this many window pixels of a stamp's centre every stroke
// of overlapping stamps takes the canvas away completely.
constexpr float kCore = 2.f;
// Pictures count as told apart where a channel differs by more than this.
constexpr int kDistinct = 16;

// `top` over `bottom`, both straight RGBA, as the renderer blends premultiplied colours.
std::array<uint8_t, 4> over(const uint8_t* top, const uint8_t* bottom) {
  const float ta = top[3] / 255.f, ba = bottom[3] / 255.f;
  const float a = ta + ba * (1 - ta);
  std::array<uint8_t, 4> out{0, 0, 0, uint8_t(std::lround(a * 255))};
  for (int c = 0; c < 3 && a > 0; ++c)
    out[c] = uint8_t(std::lround((top[c] * ta + bottom[c] * ba * (1 - ta)) / a));
  return out;
}

class Painting : public MakeUp {
 protected:
  // Where the brush of each stamp stood, in window points.
  struct Stroke {
    std::vector<eng::Vec2> stamps;
  };
  // A horizontal stroke whose stamps cross `centre` from -half to +half, the finger held
  // `offset` (design points) away from the brush as the tool holds it.
  Stroke drag(eng::Vec2 centre, float half, eng::Vec2 offset, int moves = 24) {
    Stroke s;
    const eng::Vec2 fingerOffset{-offset.x * sx(), -offset.y * sy()};
    const eng::Vec2 from = centre + eng::Vec2{-half, 0} + fingerOffset;
    const eng::Vec2 to = centre + eng::Vec2{half, 0} + fingerOffset;
    for (int i = 1; i <= moves; ++i) {
      const eng::Vec2 finger = from + (to - from) * (float(i) / float(moves));
      moveTo(finger);
      s.stamps.push_back(finger - fingerOffset);
    }
    return s;
  }
  static float distanceTo(const Stroke& s, eng::Vec2 p) {
    float best = 1e9f;
    for (eng::Vec2 q : s.stamps) best = std::min(best, q.distance(p));
    return best;
  }
  float brushRadius() const { return 50.f * 0.4f * sy(); }

  // The middle of the run of a column at window x where both pictures are opaque.
  static eng::Vec2 opaqueMiddle(const eng::Image& image, const eng::Image& other, float x, int minAlpha = 255) {
    int low = -1, high = -1;
    for (int y = 0; y < image.height; ++y)
      if (pixelAt(image, {x, y + 0.5f})[3] >= minAlpha && pixelAt(other, {x, y + 0.5f})[3] >= minAlpha) {
        if (low < 0) low = y;
        high = y;
      }
    return {x, (low + high) / 2.f + 0.5f};
  }
  static eng::Rect opaqueBox(const eng::Image& image, int minAlpha = 255) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (pixelAt(image, {x + 0.5f, y + 0.5f})[3] >= minAlpha) {
          x0 = std::min(x0, float(x)), x1 = std::max(x1, float(x));
          y0 = std::min(y0, float(y)), y1 = std::max(y1, float(y));
        }
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // Every window pixel where the pictures told apart differ clearly, both opaque.
  template <class Check>
  void forDistinctPixels(const eng::Image& a, const eng::Image& b, Check check) {
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const eng::Vec2 p{x + 0.5f, a.height - 1 - y + 0.5f};
        const uint8_t* pa = pixelAt(a, p);
        const uint8_t* pb = pixelAt(b, p);
        if (pa[3] == 255 && pb[3] == 255 && channelDistance(pa, pb) > kDistinct) check(p, pa, pb);
      }
  }
};

TEST_F(Painting, ALipstickStrokeShowsItsColourWhereTheBrushPassedAndLipstickOneElsewhere) {
  open();
  showStep(6);
  tapNode(view_->button(M::LipstickButton));
  eng::Sprite* lips = view_->sprite(M::Lips);
  const eng::Image one = drawAlone(*lips, "makeup_lipstick_1.png");
  const eng::Image three = drawAlone(*lips, "makeup_lipstick_3.png");
  press(centreOf(view_->thumb(M::LipstickThumbs, 3)));
  EXPECT_EQ(look().LipsNo, 3);
  EXPECT_EQ(view_->drag(M::LipstickDrag)->getTag(), M::kToolInHand);
  advanceSeconds(0.5f);   // the lips take lipstick 3 beneath the canvas
  EXPECT_EQ(lips->getFileName(), "makeup_lipstick_3.png");
  const eng::Rect mouth = opaqueBox(one);
  const Stroke stroke = drag(opaqueMiddle(one, three, mouth.midX()), mouth.size.width * 0.3f, {-20, 100});
  lift(stroke.stamps.back());
  view_->getLips();
  step();

  const eng::Image saved = savedFile(M::kLipsFile);
  ASSERT_EQ(saved.width, gametest::kWindowWidth);
  ASSERT_EQ(saved.height, gametest::kWindowHeight);
  int onPath = 0, away = 0;
  forDistinctPixels(one, three, [&](eng::Vec2 p, const uint8_t* a, const uint8_t* b) {
    const uint8_t* got = pixelAt(saved, p);
    const float d = distanceTo(stroke, p);
    if (d <= kCore) {
      ++onPath;
      EXPECT_LE(channelDistance(got, b), 6) << p.x << "," << p.y;
    } else if (d > brushRadius() + 1) {
      ++away;
      EXPECT_LE(channelDistance(got, a), 2) << p.x << "," << p.y;
    }
  });
  EXPECT_GT(onPath, 20);
  EXPECT_GT(away, 50);
  // Outside the lips the picture is transparent.
  EXPECT_EQ(pixelAt(saved, {2, 2})[3], 0);
}

TEST_F(Painting, PencilsKeepTheirBakedStrokesAndTheRemoverBringsBackEyebrowOne) {
  open();
  showStep(2);
  eng::Sprite* brows = view_->sprite(M::Eyebrows);
  const eng::Image one = drawAlone(*brows, "makeup_eye_brow_1.png");
  const eng::Image two = drawAlone(*brows, "makeup_eye_brow_2.png");
  const eng::Image three = drawAlone(*brows, "makeup_eye_brow_3.png");
  // The eyebrows are soft: half opaque and more is what the strokes aim at.
  constexpr int kSolid = 128;
  const eng::Rect box = opaqueBox(one, kSolid);
  const eng::Vec2 left = opaqueMiddle(one, two, box.minX() + box.size.width * 0.2f, kSolid);
  const eng::Vec2 right = opaqueMiddle(one, three, box.minX() + box.size.width * 0.8f, kSolid);
  const float half = box.size.width * 0.05f;

  auto takeAndDraw = [&](M::ButtonId pencil, eng::Vec2 at) {
    press(centreOf(view_->button(pencil)));
    EXPECT_FALSE(view_->button(pencil)->isVisible());
    advanceSeconds(0.5f);
    const Stroke s = drag(at, half, {-90, 27});
    lift(s.stamps.back());
    EXPECT_TRUE(view_->button(pencil)->isVisible());
    return s;
  };
  const Stroke withTwo = takeAndDraw(M::PencilButton2, left);
  const Stroke withThree = takeAndDraw(M::PencilButton3, right);
  view_->getEyeBrow();
  step();
  const eng::Image painted = savedFile(M::kBrowFile);

  ASSERT_FALSE(painted.empty());

  int seenTwo = 0, seenThree = 0, untouched = 0;
  for (int y = 0; y < painted.height; ++y)
    for (int x = 0; x < painted.width; ++x) {
      const eng::Vec2 p{x + 0.5f, painted.height - 1 - y + 0.5f};
      const uint8_t *a = pixelAt(one, p), *b = pixelAt(two, p), *c = pixelAt(three, p);
      const uint8_t* got = pixelAt(painted, p);
      if (distanceTo(withTwo, p) <= kCore && b[3] >= kSolid && channelDistance(a, b) > kDistinct) {
        ++seenTwo;
        // Baked, the stroke lies in the canvas over eyebrow 3, the picture beneath at the end.
        EXPECT_LE(channelDistance(got, over(b, c).data()), 6) << "pencil 2 at " << p.x << "," << p.y;
      } else if (distanceTo(withThree, p) <= kCore && c[3] >= kSolid && channelDistance(a, c) > kDistinct) {
        ++seenThree;
        EXPECT_LE(channelDistance(got, c), 6) << "pencil 3 at " << p.x << "," << p.y;
      } else if (a[3] >= kSolid && distanceTo(withTwo, p) > brushRadius() + 1 &&
                 distanceTo(withThree, p) > brushRadius() + 1) {
        ++untouched;
        // Eyebrow 1, its soft parts thickened by each bake over the picture beneath then:
        // itself at the first pencil, eyebrow 2 at the second, eyebrow 3 at the save.
        const auto expected = over(over(over(a, a).data(), b).data(), c);
        EXPECT_LE(channelDistance(got, expected.data()), 3) << "untouched at " << p.x << "," << p.y;
      }
    }
  EXPECT_GT(seenTwo, 10);
  EXPECT_GT(seenThree, 10);
  EXPECT_GT(untouched, 10);

  // The remover opens the canvas onto the default eyebrows again.
  press(centreOf(view_->button(M::RemoverButton2)));
  EXPECT_TRUE(view_->removerHeld);
  advanceSeconds(0.5f);
  EXPECT_EQ(brows->getFileName(), "makeup_eye_brow_1.png");
  const Stroke rubbed = drag(left, half, {0, 0});
  lift(rubbed.stamps.back());
  EXPECT_FALSE(view_->removerHeld);
  view_->getEyeBrow();
  step();
  const eng::Image cleaned = savedFile(M::kBrowFile);
  int restored = 0;
  for (eng::Vec2 p : withTwo.stamps) {
    const uint8_t *a = pixelAt(one, p), *b = pixelAt(two, p);
    if (distanceTo(rubbed, p) > kCore || a[3] < kSolid || channelDistance(a, b) <= kDistinct) continue;
    ++restored;
    EXPECT_LE(channelDistance(pixelAt(cleaned, p), a), 6) << p.x << "," << p.y;
  }
  EXPECT_GT(restored, 5);
}

TEST_F(Painting, TakingAPencilTwiceWithoutDrawingBakesOnce) {
  open();
  showStep(2);
  EXPECT_TRUE(view_->brows().dirty);
  eng::Vec2 pencil = centreOf(view_->button(M::PencilButton2));
  press(pencil);
  lift(pencil);
  EXPECT_FALSE(view_->brows().dirty);
  advanceSeconds(0.5f);
  // Eyebrow 2 lies wholly under the canvas's copy of eyebrow 1, so a bake of it would leave no
  // trace: beneath lies a picture the canvas does not cover, which a second bake would fold in.
  view_->sprite(M::Eyebrows)->setTexture("makeup_eye_back.png");
  const eng::Image before = view_->canvas(M::BrowCanvas)->readImage();
  pencil = centreOf(view_->button(M::PencilButton3));
  press(pencil);
  lift(pencil);
  const eng::Image after = view_->canvas(M::BrowCanvas)->readImage();
  EXPECT_TRUE(before.rgba == after.rgba);
  // And a bake now does change it: the comparison above could tell.
  bake(view_->brows());
  EXPECT_FALSE(view_->canvas(M::BrowCanvas)->readImage().rgba == after.rgba);
}

// A stroke whose only stamp over the eyebrows is its last still counts: the next pencil bakes
// it in before the picture beneath changes.
TEST_F(Painting, AStrokeWhoseOnlyStampOverTheFeatureIsItsLastIsKept) {
  open();
  showStep(2);
  eng::Sprite* brows = view_->sprite(M::Eyebrows);
  const eng::Vec2 pencil = centreOf(view_->button(M::PencilButton2));
  press(pencil);
  lift(pencil);
  ASSERT_FALSE(view_->brows().dirty);
  advanceSeconds(0.5f);
  const eng::Rect box = gametest::worldBox(*brows);
  const eng::Vec2 at{box.minX() + box.size.width * 0.22f, box.midY()};
  const eng::Vec2 finger = at + eng::Vec2{90 * sx(), -27 * sy()};
  press(centreOf(view_->button(M::PencilButton3)));
  moveTo(finger + eng::Vec2{0, -300 * sy()});   // well away from the eyebrows
  moveTo(finger);                                // the one stamp over them
  lift(finger);
  EXPECT_TRUE(view_->brows().dirty);
}

// --- pencils that change nothing until they move, one brow at a time -----------------------

struct PencilCase {
  M::ButtonId button;
  const char* picture;   // what lies beneath the canvas once it is taken
};
// Pencil 1 has a brow of its own: eyebrow 1 is the bride's own brow, the one the canvas is a
// copy of, and a pencil opening the canvas onto it would change nothing a player could see.
// Every pencil's brow lies wholly under the copy's opaque part, so taking one changes nothing
// at all until it moves.
const PencilCase kPencils[] = {
    {M::PencilButton1, "makeup_eye_brow_4.png"},
    {M::PencilButton2, "makeup_eye_brow_2.png"},
    {M::PencilButton3, "makeup_eye_brow_3.png"},
};

class PencilsInHand : public Painting, public ::testing::WithParamInterface<PencilCase> {};

TEST_P(PencilsInHand, TakenAndPutBackUnmovedLeaveEyebrowOne) {
  const PencilCase& c = GetParam();
  open();
  showStep(2);
  const eng::Image start = seen(view_->brows());
  ASSERT_GT(opaqueBox(start).size.width, 0.f);
  const eng::Vec2 button = centreOf(view_->button(c.button));
  press(button);
  advanceSeconds(0.5f);
  EXPECT_EQ(view_->sprite(M::Eyebrows)->getFileName(), c.picture);
  const eng::Image held = seen(view_->brows());
  lift(button);
  view_->getEyeBrow();
  step();
  const eng::Image saved = savedFile(M::kBrowFile);
  ASSERT_EQ(saved.width, start.width);
  ASSERT_EQ(saved.height, start.height);
  int changed = 0;
  for (const eng::Image* now : {&held, &saved})
    for (size_t i = 0; i < start.rgba.size(); i += 4) {
      const uint8_t *was = &start.rgba[i], *got = &now->rgba[i];
      if (channelDistance(got, was) > 1) ++changed;
    }
  EXPECT_EQ(changed, 0);
}

INSTANTIATE_TEST_SUITE_P(Pencils, PencilsInHand, ::testing::ValuesIn(kPencils));

// CIE76 colour difference of two straight RGB colours (sRGB, D65).
double deltaE(const uint8_t* a, const uint8_t* b) {
  auto lab = [](const uint8_t* c) {
    double v[3];
    for (int i = 0; i < 3; ++i) {
      const double s = c[i] / 255.0;
      v[i] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    const double x = (0.4124 * v[0] + 0.3576 * v[1] + 0.1805 * v[2]) / 0.95047;
    const double y = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
    const double z = (0.0193 * v[0] + 0.1192 * v[1] + 0.9505 * v[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  const auto p = lab(a), q = lab(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// A stroke with each pencil along the whole left brow shows that pencil's brow there, clearly
// another colour than the bride's own (a mean CIE76 difference of 20 and more, where 2 is
// about what an eye can tell), and leaves the right brow as it was.
class PencilStrokes : public Painting, public ::testing::WithParamInterface<PencilCase> {};

TEST_P(PencilStrokes, AStrokeAlongTheLeftBrowRecoloursItAndLeavesTheRightOneEyebrowOne) {
  const PencilCase& c = GetParam();
  open();
  showStep(2);
  const eng::Image start = seen(view_->brows());
  const eng::Image pencilBrow = drawAlone(*view_->sprite(M::Eyebrows), c.picture);
  const eng::Rect box = opaqueBox(start, 1);
  const float split = box.midX();   // between the brows
  // The left brow's run of opaque columns, end to end.
  float first = -1, last = -1;
  for (float x = box.minX() + 0.5f; x < split; x += 1.f)
    if (opaqueMiddle(start, pencilBrow, x).y > 0) {
      if (first < 0) first = x;
      last = x;
    }
  ASSERT_LT(first, last);
  press(centreOf(view_->button(c.button)));
  advanceSeconds(0.5f);
  const eng::Vec2 tip{-90 * sx(), 27 * sy()};
  Stroke stroke;
  for (float x = first; x <= last; x += 2.f) {
    const eng::Vec2 at = opaqueMiddle(start, pencilBrow, x);
    moveTo(at - tip);
    stroke.stamps.push_back(at);
  }
  lift(stroke.stamps.back() - tip);
  view_->getEyeBrow();
  step();
  const eng::Image saved = savedFile(M::kBrowFile);
  ASSERT_FALSE(saved.empty());
  int recoloured = 0, right = 0, rightChanged = 0;
  double difference = 0, least = 1e9;
  for (int y = 0; y < saved.height; ++y)
    for (int x = 0; x < saved.width; ++x) {
      const eng::Vec2 p{x + 0.5f, saved.height - 1 - y + 0.5f};
      const uint8_t *got = pixelAt(saved, p), *was = pixelAt(start, p), *pencil = pixelAt(pencilBrow, p);
      if (p.x < split) {
        if (distanceTo(stroke, p) <= kCore && pencil[3] == 255 && was[3] == 255) {
          ++recoloured;
          EXPECT_LE(channelDistance(got, pencil), 6) << p.x << "," << p.y;
          const double d = deltaE(got, was);
          difference += d;
          least = std::min(least, d);
        }
      } else {
        if (was[3] > 0) ++right;
        if (channelDistance(got, was) > 1) ++rightChanged;
      }
    }
  ASSERT_GT(recoloured, 40);
  EXPECT_GE(difference / recoloured, 20.0) << c.picture;
  EXPECT_GE(least, 8.0) << c.picture << ": a stroked pixel hardly changed";
  EXPECT_GT(right, 200);
  EXPECT_EQ(rightChanged, 0) << "the stroke along the left brow reached the right one";
}

INSTANTIATE_TEST_SUITE_P(Pencils, PencilStrokes, ::testing::ValuesIn(kPencils));

// --- strokes that stay unbroken however fast the finger moves ------------------------------

TEST_F(Painting, ALipstickStrokeWhoseMovesAreFarApartLeavesNoGap) {
  open();
  showStep(6);
  tapNode(view_->button(M::LipstickButton));
  eng::Sprite* lips = view_->sprite(M::Lips);
  const eng::Image one = drawAlone(*lips, "makeup_lipstick_1.png");
  const eng::Image three = drawAlone(*lips, "makeup_lipstick_3.png");
  press(centreOf(view_->thumb(M::LipstickThumbs, 3)));
  advanceSeconds(0.5f);
  const eng::Rect mouth = opaqueBox(one);
  const float y = opaqueMiddle(one, three, mouth.midX()).y;
  const eng::Vec2 tip{-20 * sx(), 100 * sy()};
  const float apart = 80 * sx();
  ASSERT_GT(apart, 2 * brushRadius()) << "one stamp per move would leave gaps";
  std::vector<float> stamps;
  for (float x = mouth.minX() - 10; x < mouth.maxX() + apart; x += apart) {
    moveTo(eng::Vec2{x, y} - tip);
    stamps.push_back(x);
  }
  lift(eng::Vec2{stamps.back(), y} - tip);
  view_->getLips();
  step();
  const eng::Image saved = savedFile(M::kLipsFile);
  ASSERT_FALSE(saved.empty());
  int checked = 0;
  for (float x = stamps.front(); x <= stamps.back(); x += 1.f) {
    const eng::Vec2 p{std::floor(x) + 0.5f, std::floor(y) + 0.5f};
    const uint8_t *a = pixelAt(one, p), *b = pixelAt(three, p);
    if (a[3] < 255 || b[3] < 255 || channelDistance(a, b) <= kDistinct) continue;
    ++checked;
    EXPECT_LE(channelDistance(pixelAt(saved, p), b), 6) << "a gap at " << p.x << "," << p.y;
  }
  EXPECT_GT(checked, int(0.6f * mouth.size.width));
}

struct SegmentCase {
  const char* name;
  eng::Vec2 from, to;
  float spacing;
  size_t stamps;
};
class StrokeSegments : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(StrokeSegments, AreLaidEvenlyNoFurtherApartThanTheSpacing) {
  const SegmentCase& c = GetParam();
  const std::vector<eng::Vec2> points = strokePoints(c.from, c.to, c.spacing);
  ASSERT_EQ(points.size(), c.stamps);
  EXPECT_EQ(points.back(), c.to);
  eng::Vec2 before = c.from;
  for (eng::Vec2 p : points) {
    const float gap = before.distance(p);
    EXPECT_NEAR(gap, c.from.distance(c.to) / points.size(), 1e-3f);
    if (c.spacing > 0) {
      EXPECT_LE(gap, c.spacing + 1e-3f);
    }
    before = p;
  }
}

const SegmentCase kSegments[] = {
    {"no move", {10, 10}, {10, 10}, 15, 1},
    {"within the spacing", {10, 10}, {20, 10}, 15, 1},
    {"exactly the spacing", {0, 0}, {0, 15}, 15, 1},
    {"just beyond it", {0, 0}, {0, 15.5f}, 15, 2},
    {"a fast diagonal swipe", {0, 0}, {300, 400}, 20, 25},
    {"a brush of no size", {0, 0}, {300, 400}, 0, 1},
    {"a spacing that is not a number", {0, 0}, {300, 400}, std::nanf(""), 1},
};
INSTANTIATE_TEST_SUITE_P(Painting, StrokeSegments, ::testing::ValuesIn(kSegments),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

// --- the drag pictures paint at their tips ---------------------------------------------------

struct TipCase {
  const char* name;
  int step;
  M::DragSprite tool;
  M::ButtonId button;   // the tool's button, or the button that opens its thumbnails
  int thumb;            // the lipstick thumbnail taken, 0 for none
  eng::Vec2 tip;        // design points from the finger
};
class DragTips : public Painting, public ::testing::WithParamInterface<TipCase> {};

TEST_P(DragTips, TheTipOfThePictureIsWhereTheBrushStamps) {
  const TipCase& c = GetParam();
  open();
  showStep(c.step);
  if (c.thumb) {
    tapNode(view_->button(c.button));
    press(centreOf(view_->thumb(M::LipstickThumbs, c.thumb)));
  } else {
    press(centreOf(view_->button(c.button)));
  }
  const eng::Vec2 finger{0.55f * gametest::kWindowWidth, 0.4f * gametest::kWindowHeight};
  moveTo(finger);
  const eng::Vec2 stamp = view_->brush()->getPosition();
  EXPECT_NEAR(stamp.x, finger.x + c.tip.x * sx(), 1e-3f);
  EXPECT_NEAR(stamp.y, finger.y + c.tip.y * sy(), 1e-3f);
  // The tip: the point of the picture furthest from the finger that holds it.
  const eng::Image picture = drawAlone(*view_->drag(c.tool));
  float furthest = -1;
  eng::Vec2 tip;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const eng::Vec2 p{x + 0.5f, picture.height - 1 - y + 0.5f};
      if (pixelAt(picture, p)[3] < 128 || p.distance(finger) <= furthest) continue;
      furthest = p.distance(finger);
      tip = p;
    }
  ASSERT_GT(furthest, 0.f);
  EXPECT_LE(tip.distance(stamp), 2.f) << "tip at " << tip.x << "," << tip.y << ", stamp at " << stamp.x << ","
                                      << stamp.y;
  lift(finger);
}

const TipCase kTips[] = {
    {"pencil", 2, M::PencilDrag, M::PencilButton2, 0, {-90, 27}},
    {"lipstick", 6, M::LipstickDrag, M::LipstickButton, 2, {-20, 100}},
};
INSTANTIATE_TEST_SUITE_P(Tools, DragTips, ::testing::ValuesIn(kTips),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

// --- counted moves ---------------------------------------------------------------------------

struct CountedCase {
  const char* name;
  int step;
  M::ButtonId tool;
  M::Part target;        // where the finger works: the tool's probe or box must meet it
  eng::Vec2 probeOffset; // design points from the finger to the probe's centre
  std::function<void(MakeUpView&)> setup;
  M::Part watched;
  int moves;             // before the last one
  int watchedBefore;     // the watched opacity after `moves`
  int watchedAfter;      // and after one more
  bool MakeUpView::*held;
  std::function<void(MakeUpView&)> after;   // what the last move changed besides
};

class CountedMoves : public Painting, public ::testing::WithParamInterface<CountedCase> {};

TEST_P(CountedMoves, StepOpacitiesUntilTheToolCompletes) {
  const CountedCase& c = GetParam();
  open();
  showStep(c.step);
  if (c.setup) c.setup(*view_);
  press(centreOf(view_->button(c.tool)));
  ASSERT_TRUE(view_->*c.held);
  const eng::Vec2 target = centreOf(view_->part(c.target));
  const eng::Vec2 finger = target - eng::Vec2{c.probeOffset.x * sx(), c.probeOffset.y * sy()};
  for (int i = 0; i < c.moves; ++i) moveTo(finger + eng::Vec2{float(i % 2), 0});
  EXPECT_EQ(view_->part(c.watched)->getOpacity(), c.watchedBefore);
  EXPECT_TRUE(view_->*c.held);
  moveTo(finger);
  EXPECT_EQ(view_->part(c.watched)->getOpacity(), c.watchedAfter);
  EXPECT_FALSE(view_->*c.held) << "the completion puts the tool back";
  c.after(*view_);
  // Later moves of the same finger do nothing more.
  moveTo(finger);
  EXPECT_EQ(view_->part(c.watched)->getOpacity(), c.watchedAfter);
  lift(finger);
}

void eyeShadowOn(MakeUpView& v) {
  look().EyeShadowNo = 2;
  v.part(M::EyeShadowLayer)->setOpacity(255);
}

const CountedCase kCounted[] = {
    {"glow brush from nothing", 4, M::GlowBrushButton, M::EyeRegion, {-85, 45}, nullptr, M::EyeGlowLayer, 81, 243, 254,
     &MakeUpView::eyeGlowHeld,
     [](MakeUpView& v) {
       EXPECT_TRUE(look().IsEyeGlow);
       EXPECT_TRUE(v.eyeGlowDone);
       EXPECT_EQ(v.button(M::GlowBrushButton)->getFileName(), "btn_makeup_eyeshadow_glow.png");
     }},
    {"lip gloss from nothing", 6, M::LipGlossButton, M::Lips, {-60, 25}, nullptr, M::LipGloss, 49, 245, 254,
     &MakeUpView::lipGlowHeld,
     [](MakeUpView& v) {
       EXPECT_TRUE(look().IsLipGlowApply);
       EXPECT_TRUE(v.lipGlowDone);
     }},
    {"remover over a full glow and shadow", 4, M::RemoverButton4, M::EyeRegion, {0, 0},
     [](MakeUpView& v) {
       eyeShadowOn(v);
       v.part(M::EyeGlowLayer)->setOpacity(254);
       v.eyeGlowDone = true;
       look().IsEyeGlow = true;
     },
     M::EyeShadowLayer, 16, 175, 0, &MakeUpView::removerHeld,
     [](MakeUpView& v) {
       EXPECT_FALSE(v.part(M::EyeShadowLayer)->isVisible());
       EXPECT_EQ(look().EyeShadowNo, 0);
       EXPECT_FALSE(look().IsEyeGlow);
       // The glow goes too, so that it can be painted to completion again.
       EXPECT_EQ(v.part(M::EyeGlowLayer)->getOpacity(), 0);
       EXPECT_FALSE(v.eyeGlowDone);
       EXPECT_EQ(v.button(M::RemoverButton2)->getFileName(), "btn_makeup_remover.png");
     }},
    {"remover over a shadow without glow", 4, M::RemoverButton4, M::EyeRegion, {0, 0}, eyeShadowOn, M::EyeShadowLayer,
     50, 5, 0, &MakeUpView::removerHeld, [](MakeUpView& v) { EXPECT_FALSE(v.part(M::EyeShadowLayer)->isVisible()); }},
    {"remover over a completed gloss", 6, M::RemoverButton6, M::Lips, {0, 0},
     [](MakeUpView& v) {
       v.part(M::LipGloss)->setOpacity(254);
       v.lipGlowDone = true;
       look().IsLipGlowApply = true;
     },
     M::LipGloss, 126, 2, 0, &MakeUpView::removerHeld,
     [](MakeUpView& v) {
       EXPECT_FALSE(look().IsLipGlowApply);
       EXPECT_FALSE(v.lipGlowDone);
     }},
    {"remover over chosen lashes", 3, M::RemoverButton3, M::EyeRegion, {0, 0},
     [](MakeUpView&) {
       look().WhichEyelash = 2;
       look().EyelashNo = 4;
     },
     M::LashesOpen, 50, 5, 0, &MakeUpView::removerHeld,
     [](MakeUpView& v) {
       EXPECT_EQ(look().EyelashNo, 0);
       EXPECT_EQ(look().WhichEyelash, 2);
       EXPECT_EQ(v.part(M::PlainLashes)->getOpacity(), 255);
       EXPECT_EQ(v.sprite(M::PlainLashes)->getFileName(), "makeup_eye_lashes_1_1_open.png");
       EXPECT_EQ(v.sprite(M::LashesClosed)->getFileName(), "makeup_eye_lashes_1_1_close.png");
     }},
};

INSTANTIATE_TEST_SUITE_P(Tools, CountedMoves, ::testing::ValuesIn(kCounted),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST_F(Painting, TheGlowBrushIgnoresItsFirstStepAndClosesTheEyesWhileOverThem) {
  open();
  showStep(4);
  press(centreOf(view_->button(M::GlowBrushButton)));
  const eng::Vec2 finger = centreOf(view_->part(M::EyeRegion)) + eng::Vec2{85 * sx(), -45 * sy()};
  moveTo(finger);
  EXPECT_EQ(view_->part(M::EyeGlowLayer)->getOpacity(), 3);
  EXPECT_FALSE(look().IsEyeGlow) << "the first step starts from nothing";
  EXPECT_TRUE(view_->part(M::LashesClosed)->isVisible());
  EXPECT_FALSE(view_->part(M::EyeBack)->isVisible());
  EXPECT_TRUE(view_->part(M::EyeBack)->isPaused());
  moveTo(finger);
  EXPECT_EQ(view_->part(M::EyeGlowLayer)->getOpacity(), 6);
  EXPECT_TRUE(look().IsEyeGlow);
  lift(finger);
  EXPECT_FALSE(view_->part(M::EyeBack)->isPaused());
  EXPECT_FALSE(view_->eyeGlowHeld);
}

TEST_F(Painting, PreviewStopsEveryToolWhereItIs) {
  open();
  showStep(4);
  press(centreOf(view_->button(M::GlowBrushButton)));
  const eng::Vec2 finger = centreOf(view_->part(M::EyeRegion)) + eng::Vec2{85 * sx(), -45 * sy()};
  moveTo(finger);
  const eng::Vec2 brushAt = view_->drag(M::GlowBrushDrag)->getPosition();
  auto* preview = dynamic_cast<eng::MenuItemToggle*>(view_->settings()->item(SettingsMenu::Preview));
  preview->setSelectedIndex(1);
  view_->settings()->menuPreviewCallback(preview);
  ASSERT_FALSE(view_->controlsShown());
  moveTo(finger + eng::Vec2{10, 10});
  EXPECT_EQ(view_->part(M::EyeGlowLayer)->getOpacity(), 3);
  EXPECT_EQ(view_->drag(M::GlowBrushDrag)->getPosition(), brushAt);
  lift(finger);
  // A new touch is declined while the preview lasts.
  EXPECT_FALSE(view_->onTouchBegan(eng::Touch{9, centreOf(view_->button(M::GlowBrushButton)), {}, {}}));
}

TEST_F(Painting, TheLipstickIsParkedOutsideTheWindowAtAnySize) {
  open();
  showStep(6);
  tapNode(view_->button(M::LipstickButton));
  const eng::Vec2 at = centreOf(view_->thumb(M::LipstickThumbs, 2));
  press(at);
  EXPECT_EQ(view_->drag(M::LipstickDrag)->getPosition(), at);
  EXPECT_EQ(view_->thumb(M::LipstickThumbs, 2)->getFileName(), "thumb_lipstick_empty.png");
  lift(at);
  EXPECT_EQ(view_->drag(M::LipstickDrag)->getTag(), 0);
  EXPECT_EQ(view_->thumb(M::LipstickThumbs, 2)->getFileName(), "thumb_lipstick_2.png");
  const eng::Rect box = gametest::worldBox(*view_->drag(M::LipstickDrag));
  EXPECT_GT(box.minX(), 2.f * gametest::kWindowWidth);
  EXPECT_GT(box.minY(), 2.f * gametest::kWindowHeight);
}

}  // namespace
