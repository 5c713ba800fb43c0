// The character pictures line up: every layer, centred on the point where its scene puts it,
// lands on the body, at the make-up close-up's scale and at the dress-up's; and every item of
// a category looks different from the others.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pack_image.h"

namespace {

using packimage::Image;
using packimage::load;

// Design points: origin at the bottom-left of a 768 x 1024 frame, y up.
struct Pt {
  double x, y;
};
// The close-up's centre (384, 512) goes to (384, 816) on the dress-up body, and distances from it
// shrink by 0.3072. A lip centre at (364, 490.5) lands at about (377.9, 809.4).
constexpr Pt faceToBody(Pt f) { return {(f.x - 384) * 0.3072 + 384, (f.y - 512) * 0.3072 + 816}; }

// A CPU compositor over a 768 x 1024 design frame: layers go on centred on their points,
// scaled, sampled at the nearest pixel and blended over what is there.
class Frame {
 public:
  // Starts as transparent black, so what a test reads back comes only from the layers it placed.
  Frame() : rgb_(768 * 1024 * 3, 0.f), a_(768 * 1024, 0.f) {}
  void place(const Image& img, Pt centre, double scale) {
    // The centre is given with y up while rows count downwards, hence 1024 - centre.y. A 768 x
    // 1024 picture centred on (384, 816) at 0.3072 gets left at about 266.0 and top at about 50.7.
    // Whatever falls outside the frame is clipped by the bounds below.
    const double left = centre.x - img.w * scale / 2, top = (1024 - centre.y) - img.h * scale / 2;
    const int x0 = std::max(0, static_cast<int>(std::floor(left))), y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(768, static_cast<int>(std::ceil(left + img.w * scale)));
    const int y1 = std::min(1024, static_cast<int>(std::ceil(top + img.h * scale)));
    for (int y = y0; y < y1; ++y) {
      // Samples at the middle of the frame's pixel. The box was rounded outwards, so a pixel on
      // its rim may have its middle outside the picture; the range check keeps such an index from
      // reading beyond the image.
      const int sy = static_cast<int>((y + 0.5 - top) / scale);
      if (sy < 0 || sy >= img.h) continue;
      for (int x = x0; x < x1; ++x) {
        const int sx = static_cast<int>((x + 0.5 - left) / scale);
        if (sx < 0 || sx >= img.w) continue;
        const uint8_t* s = img.at(sx, sy);
        const float sa = s[3] / 255.f;
        const size_t i = static_cast<size_t>(y) * 768 + x;
        // Colour goes in multiplied by its alpha, so rgb_ holds premultiplied values and one
        // formula serves both for colour and alpha. Half alpha over half alpha gives 0.5 + 0.5 *
        // 0.5 = 0.75.
        for (int c = 0; c < 3; ++c) rgb_[i * 3 + c] = s[c] / 255.f * sa + rgb_[i * 3 + c] * (1 - sa);
        a_[i] = sa + a_[i] * (1 - sa);
      }
    }
  }
  // Takes a column and a row counted from the top, not a design point, and does no range check:
  // callers keep x in 0..767 and y in 0..1023.
  float alpha(int x, int y) const { return a_[static_cast<size_t>(y) * 768 + x]; }
  // The alpha-weighted centre of what was placed, in design points.
  Pt centroid() const {
    double sx = 0, sy = 0, sw = 0;
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 768; ++x) {
        const double w = alpha(x, y);
        // Each pixel counts at its middle, with the row turned back to y up: row 0 stands at
        // 1023.5.
        sx += w * (x + 0.5), sy += w * (1024 - (y + 0.5)), sw += w;
      }
    }
    // An empty frame has no centre. The point (-1, -1) lies outside the frame, so alphaAt gives 0
    // for it and the checks that look for skin there fail instead of dividing by zero.
    return sw > 0 ? Pt{sx / sw, sy / sw} : Pt{-1, -1};
  }
  // The design-point counterpart of alpha: it flips y, cuts to a whole pixel and answers 0 outside
  // the frame, so a stray point reads as clear.
  float alphaAt(Pt p) const {
    const int x = static_cast<int>(p.x), y = static_cast<int>(1024 - p.y);
    return (x < 0 || y < 0 || x >= 768 || y >= 1024) ? 0.f : alpha(x, y);
  }

 private:
  // Row by row from the top: three floats a pixel in rgb_, one in a_.
  std::vector<float> rgb_, a_;
};

// A 768 x 1024 picture placed here at scale 1 covers the frame pixel for pixel.
constexpr Pt kScreenCentre{384, 512};
// The same factor as in faceToBody; the two must change together, or layers are drawn at one scale
// and their expected places computed at another.
constexpr double kFace = 0.3072;

// Later tests place the bride's and the groom's full pictures on kScreenCentre and read fixed rows
// and columns from them, which only means something at this size.
TEST(CharacterFrames, TheReferencePicturesHaveTheDesignSize) {
  for (const char* name : {"Default~ipad.png", "makeup_char.png", "dressup_char.png", "char_arvan.png"}) {
    const Image& img = load(name);
    EXPECT_EQ(img.w, 768) << name;
    EXPECT_EQ(img.h, 1024) << name;
  }
}

// Every character picture of the pack decodes and shows something.
struct Series {
  // A printf pattern with exactly one int conversion, filled in by nth.
  const char* pattern;
  // Both ends are included, and every number between them must exist in the pack.
  int first, last;
};
// Two tests walk this table: one wants each picture present and visible, the other compares the
// pictures within a row with each other. A row is therefore one category, and a new item is
// covered only once its row's last number is raised. Several thumbnail rows start at 0, so that
// picture too must differ from the rest.
constexpr Series kSeries[] = {
    {"makeup_hair_%d.png", 1, 4},         {"makeup_hair_%d_back.png", 1, 4},  {"makeup_crown_%d.png", 1, 10},
    {"makeup_earring_%d.png", 1, 10},     {"makeup_necklace_%d.png", 1, 10},  {"makeup_nose_ring_%d.png", 1, 10},
    {"makeup_bindi_%d.png", 1, 10},       {"makeup_eye_color_%d.png", 1, 5},  {"makeup_eye_brow_%d.png", 1, 4},
    {"makeup_eyeshadow_%d.png", 1, 10},   {"makeup_cheekglow_%d.png", 1, 5},  {"makeup_lipstick_%d.png", 1, 12},
    {"makeup_eye_lashes_1_%d_open.png", 1, 6}, {"makeup_eye_lashes_2_%d_open.png", 1, 6},
    {"makeup_eye_lashes_1_%d_close.png", 1, 6}, {"makeup_eye_lashes_2_%d_close.png", 1, 6},
    {"dress_%d.png", 1, 15},              {"dress_%d_front.png", 1, 15},      {"dress_%d_back.png", 1, 15},
    {"dressup_bangles_%d.png", 1, 10},    {"dressup_armlet_%d.png", 1, 10},   {"turban_%d.png", 1, 10},
    {"turban_%d_back.png", 1, 10},        {"boy_dress_%d.png", 1, 15},        {"earring_%d.png", 1, 10},
    {"necklace_%d.png", 1, 10},           {"shoe_%d.png", 1, 10},             {"hand_on_%d.png", 1, 5},
    {"thumb_hair_%d.png", 1, 4},          {"thumb_eye_color_%d.png", 1, 5},   {"thumb_eye_lashes_1_%d.png", 1, 6},
    {"thumb_eye_lashes_2_%d.png", 1, 6},  {"thumb_eyeshadow_%d.png", 1, 10},  {"thumb_cheekglow_%d.png", 1, 5},
    {"thumb_lipstick_%d.png", 1, 12},     {"thumb_lipstick_%d_move.png", 1, 12}, {"thumb_earring_%d.png", 0, 10},
    {"thumb_necklace_%d.png", 0, 10},     {"thumb_bindi_%d.png", 0, 10},      {"thumb_nosering_%d.png", 0, 10},
    {"thumb_crown_%d.png", 1, 10},        {"thumb_dress_ (%d).png", 1, 15},   {"thumb_bangle_%d.png", 0, 10},
    {"thumb_armlet_%d.png", 0, 10},       {"thumb_hand_on_%d.png", 0, 5},     {"thumb_r_dress_%d.png", 1, 15},
    {"thumb_r_earring_%d.png", 0, 10},    {"thumb_r_necklace_%d.png", 0, 10}, {"thumb_r_shoes_%d.png", 1, 10},
    {"thumb_turban_%d.png", 1, 10},       {"btn_makeup_eyebrow_pencil_%d.png", 1, 3},
    {"btn_makeup_eyelashes_%d.png", 1, 2},
};

// The pattern is used as the format string itself, so it must come from the tables here. A name
// over 127 characters would be cut short.
std::string nth(const char* pattern, int n) {
  char buf[128];
  std::snprintf(buf, sizeof buf, pattern, n);
  return buf;
}

// The share of pixels with alpha above 32 of 255, so a faint haze does not count as content. A
// picture without pixels gives 0 rather than a division by zero.
double coverage(const Image& img) {
  size_t n = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) n += img.a(x, y) > 32;
  return img.w > 0 && img.h > 0 ? static_cast<double>(n) / (img.w * img.h) : 0;
}

TEST(CharacterPictures, EveryItemPictureShowsSomething) {
  for (const Series& s : kSeries) {
    for (int i = s.first; i <= s.last; ++i) {
      const std::string name = nth(s.pattern, i);
      const Image& img = load(name);
      // A missing picture ends the whole test here, while a merely empty one is reported and the
      // loop goes on.
      ASSERT_GT(img.w, 0) << name << " is missing or does not decode";
      EXPECT_GT(coverage(img), 0.001) << name << " is empty";
    }
  }
}

// How different two pictures look: how far their mean colours (alpha-weighted) lie apart,
// on a 0..765 scale, or the share of their visible pixels that differ clearly, x 255 (so a
// tenth of the picture changed counts like a colour 25.5 apart).
double difference(const Image& a, const Image& b) {
  if (a.w != b.w || a.h != b.h) return 1e9;  // different frames are different pictures
  double ca[3] = {0, 0, 0}, cb[3] = {0, 0, 0}, wa = 0, wb = 0;
  size_t changed = 0, visible = 0;
  const int step = a.w * a.h > 100000 ? 2 : 1;  // big pictures: every other pixel is plenty
  for (int y = 0; y < a.h; y += step) {
    for (int x = 0; x < a.w; x += step) {
      const uint8_t *p = a.at(x, y), *q = b.at(x, y);
      // The largest change at this pixel, in alpha or in a colour channel. The channels are
      // compared multiplied by alpha, so a colour hidden under alpha 0 makes no difference.
      int most = std::abs(p[3] - q[3]);
      for (int c = 0; c < 3; ++c) {
        ca[c] += p[c] * (p[3] / 255.0), cb[c] += q[c] * (q[3] / 255.0);
        most = std::max(most, std::abs(p[c] * p[3] - q[c] * q[3]) / 255);
      }
      wa += p[3] / 255.0, wb += q[3] / 255.0;
      visible += p[3] > 32 || q[3] > 32;
      // A changed pixel is also a visible one: where both alphas are 32 or less, neither alpha nor
      // premultiplied colour can differ by more than 32. This keeps the share at or below 1, as
      // long as this limit is not set under the visibility limit.
      changed += most > 48;
    }
  }
  double colour = 0;
  // The floor of 1.0 on the weights keeps fully transparent pictures from dividing by zero.
  for (int c = 0; c < 3; ++c) colour += std::abs(ca[c] / std::max(wa, 1.0) - cb[c] / std::max(wb, 1.0));
  return std::max(colour, static_cast<double>(changed) / std::max<size_t>(visible, 1) * 255);
}

TEST(CharacterPictures, NoTwoItemsOfACategoryLookAlike) {
  for (const Series& s : kSeries) {
    for (int i = s.first; i <= s.last; ++i) {
      for (int j = i + 1; j <= s.last; ++j) {
        // The limit of 6 is met by mean colours more than 6 apart in sum, or by more than about
        // 2.4% of the visible pixels changed (6 / 255). With j starting after i, each pair is
        // compared once: ten items make 45 pairs.
        const double d = difference(load(nth(s.pattern, i)), load(nth(s.pattern, j)));
        EXPECT_GT(d, 6.0) << nth(s.pattern, i) << " looks like " << nth(s.pattern, j);
      }
    }
  }
}

// Each make-up layer with the point the close-up puts it on and the point the dress-up
// puts it on; the dress-up draws it at 0.3072 of its size.
struct Feature {
  const char* image;
  // Centres in the two scenes, entered separately and not computed from each other. The eye's
  // (355.5, 580) maps to about (375.2, 836.9) and the table says (376, 837.5), which the test's
  // tolerance of 2 points accepts.
  Pt face, body;
  bool onSkin;  // its centre lies on the bride's skin
};
constexpr Feature kFeatures[] = {
    {"makeup_lipstick_1.png", {364, 490.5}, {377.5, 809}, true},
    {"makeup_lipstick_7.png", {364, 490.5}, {377.5, 809}, true},
    {"makeup_eye_color_3.png", {355.5, 580}, {376, 837.5}, true},
    {"makeup_eye_back.png", {355.5, 580}, {376, 837.5}, true},
    {"makeup_eye_lashes_2_4_open.png", {355.5, 580}, {376, 837.5}, false},
    {"makeup_eyeshadow_5.png", {355.5, 580}, {376, 837.5}, false},
    {"makeup_cheekglow_2.png", {355.5, 580}, {376, 837.5}, true},
    {"makeup_eye_brow_2.png", {363.5, 636}, {377.5, 853.5}, true},
    {"makeup_nose_ring_1.png", {436, 541.5}, {400, 824.5}, false},
    {"makeup_nose_ring_2.png", {436, 541.5}, {400, 824.5}, true},
    {"makeup_bindi_1.png", {355.5, 580}, {376, 837.5}, true},
    {"makeup_earring_4.png", {362.5, 487.5}, {377.5, 808.5}, false},
    {"makeup_necklace_1.png", {361.5, 68.5}, {377, 679.5}, true},
    {"makeup_crown_3.png", {368, 700}, {379, 874}, false},
    {"makeup_hair_2.png", {344, 229.5}, {372, 728.5}, false},
};

TEST(CharacterRegistration, EachFeatureLandsInTheSamePlaceAtBothScales) {
  for (const Feature& f : kFeatures) {
    const Image& img = load(f.image);
    ASSERT_GT(img.w, 0) << f.image;
    Frame closeUp, dressUp;
    closeUp.place(img, f.face, 1.0);
    dressUp.place(img, f.body, kFace);
    // Compares the centres of what is drawn, not the table's points, so the art may sit off-centre
    // in its canvas and the scaling of that offset is checked too.
    const Pt expected = faceToBody(closeUp.centroid());
    const Pt got = dressUp.centroid();
    EXPECT_NEAR(got.x, expected.x, 2.0) << f.image;
    EXPECT_NEAR(got.y, expected.y, 2.0) << f.image;
    if (f.onSkin) {
      Frame face, body;
      face.place(load("makeup_char.png"), kScreenCentre, 1.0);
      body.place(load("dressup_char.png"), kScreenCentre, 1.0);
      // The point tested is the layer's centre of weight; for a pair of eyes it falls between
      // them. The body must be practically opaque there, in each scene at its own point.
      EXPECT_GT(face.alphaAt(closeUp.centroid()), 0.99f) << f.image << " is off the close-up's face";
      EXPECT_GT(body.alphaAt(got), 0.99f) << f.image << " is off the dress-up body";
    }
  }
}

TEST(CharacterRegistration, TheDressUpHeadIsTheCloseUpFaceAtItsScale) {
  Frame small, body;
  // The whole close-up is shrunk about the frame's centre, which faceToBody sends to (384, 816).
  small.place(load("makeup_char.png"), faceToBody(kScreenCentre), kFace);
  body.place(load("dressup_char.png"), kScreenCentre, 1.0);
  size_t both = 0, either = 0;
  // The head and neck, above the shoulders, where the two pictures should agree.
  for (int y = 1024 - 930; y < 1024 - 725; ++y) {
    for (int x = 250; x < 520; ++x) {
      // Overlap over union: pixels solid in both pictures against those solid in either, so a head
      // too large and one too small both lower the ratio. With 20000 in the union, fewer than 1000
      // may disagree.
      const bool a = small.alpha(x, y) > 0.5f, b = body.alpha(x, y) > 0.5f;
      both += a && b;
      either += a || b;
    }
  }
  // Guards the ratio: two blank pictures would otherwise divide zero by zero.
  ASSERT_GT(either, 5000u);
  EXPECT_GT(static_cast<double>(both) / either, 0.95);
}

TEST(CharacterRegistration, TheIrisSitsInsideTheEyeWhites) {
  for (int n = 1; n <= 5; ++n) {
    Frame white, iris;
    // Both pictures go on the same centre, so their pixels can be compared place by place.
    white.place(load("makeup_eye_back.png"), {355.5, 580}, 1.0);
    iris.place(load(nth("makeup_eye_color_%d.png", n)), {355.5, 580}, 1.0);
    size_t inside = 0, all = 0;
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 768; ++x) {
        if (iris.alpha(x, y) > 0.5f) {
          ++all;
          inside += white.alpha(x, y) > 0.5f;
        }
      }
    }
    ASSERT_GT(all, 1000u) << n;
    EXPECT_GT(static_cast<double>(inside) / all, 0.98) << n;
  }
}

// The drag tools' regions cover what the player rubs: both eyes, both cheeks.
TEST(CharacterRegistration, ToolRegionsCoverTheEyesAndTheCheeks) {
  struct Case {
    const char* region;
    Pt at;
    const char* feature;
    Pt featureAt;
  };
  constexpr Case kCases[] = {
      {"dummyGlow.png", {414, 632}, "makeup_eye_back.png", {355.5, 580}},
      {"dummyCheekGlow.png", {384, 512}, "makeup_cheekglow_1.png", {355.5, 580}},
  };
  for (const Case& c : kCases) {
    const Image& region = load(c.region);
    ASSERT_GT(region.w, 0) << c.region;
    // Only the region picture's size matters, not its pixels: its whole rectangle, centred on the
    // point, counts as covered.
    const double left = c.at.x - region.w / 2.0, right = c.at.x + region.w / 2.0;
    const double bottom = c.at.y - region.h / 2.0, top = c.at.y + region.h / 2.0;
    Frame f;
    f.place(load(c.feature), c.featureAt, 1.0);
    size_t outside = 0, all = 0;
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 768; ++x) {
        if (f.alpha(x, y) < 0.5f) continue;
        ++all;
        // Back to y up, because the region's edges are in design points. A pixel exactly on an
        // edge counts as inside.
        const double dy = 1024 - y;
        outside += x < left || x > right || dy < bottom || dy > top;
      }
    }
    ASSERT_GT(all, 500u) << c.feature;
    EXPECT_EQ(outside, 0u) << c.feature << " reaches outside " << c.region;
  }
}

TEST(CharacterPictures, TheErasingBrushIsWhiteWithARadialFalloff) {
  const Image& b = load("fire.png");
  ASSERT_GT(b.w, 8);
  const int cx = b.w / 2, cy = b.h / 2;
  EXPECT_GE(b.a(cx, cy), 250);
  EXPECT_GE(b.at(cx, cy)[0], 250);
  EXPECT_EQ(b.a(0, 0), 0);
  EXPECT_EQ(b.a(b.w - 1, b.h - 1), 0);
  // One above the highest alpha, so the first sample, at the centre, passes whatever it is.
  int last = 256;
  for (int x = cx; x < b.w; x += 4) {
    EXPECT_LE(b.a(x, cy), last) << "alpha grows at x " << x;
    last = b.a(x, cy);
  }
  // The last sample lies within four columns of the right edge; the brush must have all but faded
  // there.
  EXPECT_LT(last, 20);
}

// The bride's clothes cover her body; her bangles sit on her wrists.
TEST(CharacterRegistration, EveryDressCoversTheTorsoAndTheLegs) {
  Frame body;
  body.place(load("dressup_char.png"), kScreenCentre, 1.0);
  for (int n = 1; n <= 15; ++n) {
    Frame dress;
    dress.place(load(nth("dress_%d.png", n)), {384, 468}, 1.0);
    size_t covered = 0, skin = 0;
    for (int y = 1024 - 700; y < 1024 - 100; ++y) {
      // Leaves out rows 413 to 448, where skin is meant to show.
      if (y > 1024 - 612 && y < 1024 - 575) continue;  // the bare midriff
      for (int x = 350; x < 410; ++x) {
        // The body serves as the mask: gaps in its outline, such as between the legs, are not
        // asked of the dress.
        if (body.alpha(x, y) < 0.5f) continue;
        ++skin;
        covered += dress.alpha(x, y) > 0.5f;
      }
    }
    ASSERT_GT(skin, 5000u);
    EXPECT_GT(static_cast<double>(covered) / skin, 0.97) << "dress " << n;
  }
}

TEST(CharacterRegistration, BanglesAndArmletsSitOnTheArms) {
  Frame arms;
  arms.place(load("dressup_char_front.png"), kScreenCentre, 1.0);
  // The arms are whatever either picture shows. Only alpha is read, and the combined alpha is the
  // same in either order.
  arms.place(load("dressup_char.png"), kScreenCentre, 1.0);
  struct Case {
    const char* pattern;
    Pt at;
  };
  constexpr Case kCases[] = {{"dressup_bangles_%d.png", {386.5, 543}}, {"dressup_armlet_%d.png", {454.5, 667.5}}};
  for (const Case& c : kCases) {
    for (int n = 1; n <= 10; ++n) {
      Frame item;
      item.place(load(nth(c.pattern, n)), c.at, 1.0);
      size_t on = 0, all = 0;
      for (int y = 0; y < 1024; ++y) {
        for (int x = 0; x < 768; ++x) {
          if (item.alpha(x, y) < 0.5f) continue;
          ++all;
          on += arms.alpha(x, y) > 0.5f;
        }
      }
      ASSERT_GT(all, 50u) << nth(c.pattern, n);
      // Looser than the other checks: up to 40% of an item may stand out past the arms' outline.
      EXPECT_GT(static_cast<double>(on) / all, 0.6) << nth(c.pattern, n) << " floats off the arms";
    }
  }
}

// The title screen's eyes and the groom's eyes land on their faces; shut eyes differ from open.
TEST(CharacterRegistration, EyePicturesLandOnTheirFaces) {
  struct Case {
    const char* body;
    Pt bodyAt;
    const char* open;
    Pt openAt;
    const char* shut;
    Pt shutAt;
  };
  constexpr Case kCases[] = {
      {"default_char.png", {384, 298}, "default_char_eye_open.png", {373, 478.5}, "default_char_eye_close.png",
       {373, 478.5}},
      {"char_arvan.png", kScreenCentre, "eye_open.png", {384.15, 876.68}, "eye_close.png", {384.46, 871.91}},
  };
  for (const Case& c : kCases) {
    Frame body, open, shut;
    body.place(load(c.body), c.bodyAt, 1.0);
    open.place(load(c.open), c.openAt, 1.0);
    shut.place(load(c.shut), c.shutAt, 1.0);
    size_t onFace = 0, all = 0;
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 768; ++x) {
        if (open.alpha(x, y) < 0.5f) continue;
        ++all;
        // Asks for a practically opaque body, so an eye over a soft edge or a hole in the face
        // does not count.
        onFace += body.alpha(x, y) > 0.99f;
      }
    }
    ASSERT_GT(all, 100u) << c.open;
    EXPECT_GT(static_cast<double>(onFace) / all, 0.98) << c.open;
    // Only x is compared, since the shut lid may sit at another height: the groom's two pictures
    // are placed 4.77 points apart in y.
    EXPECT_NEAR(open.centroid().x, shut.centroid().x, 4.0) << c.shut;
    EXPECT_GT(difference(load(c.open), load(c.shut)), 6.0) << c.shut;
  }
}

TEST(CharacterRegistration, EveryTurbanCoversTheGroomsCrown) {
  Frame body;
  body.place(load("char_arvan.png"), kScreenCentre, 1.0);
  for (int n = 1; n <= 10; ++n) {
    Frame turban;
    turban.place(load(nth("turban_%d.png", n)), {391.5, 843}, 1.0);
    size_t covered = 0, head = 0;
    // Rows 0 to 108, that is everything of the groom above y 915.
    for (int y = 0; y < 1024 - 915; ++y) {
      for (int x = 0; x < 768; ++x) {
        if (body.alpha(x, y) < 0.5f) continue;
        ++head;
        covered += turban.alpha(x, y) > 0.5f;
      }
    }
    ASSERT_GT(head, 300u);
    EXPECT_GT(static_cast<double>(covered) / head, 0.97) << "turban " << n;
  }
}

}  // namespace

namespace {

// A floating picture is drawn whole: nothing of it touches the edge of its canvas, where it
// would show as a straight cut.
TEST(FloatingPictures, LeaveTheirBorderClear) {
  for (const char* name : {"cloud_1.png", "cloud_2.png"}) {
    SCOPED_TRACE(name);
    const Image& img = load(name);
    ASSERT_GT(img.w, 0);
    int touching = 0;
    // Any alpha above 0 counts, however faint. The corners are counted by both loops, which does
    // not matter as the sum must be 0.
    for (int x = 0; x < img.w; ++x) touching += (img.a(x, 0) > 0) + (img.a(x, img.h - 1) > 0);
    for (int y = 0; y < img.h; ++y) touching += (img.a(0, y) > 0) + (img.a(img.w - 1, y) > 0);
    EXPECT_EQ(touching, 0) << "pixels on the border";
  }
}

}  // namespace
