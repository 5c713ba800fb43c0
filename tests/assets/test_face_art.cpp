// The bride's eyes as the pack draws them, read in the eye pictures' own frame: each eye's
// corners and liner wings lift towards the temple; a shut lid is one smooth lash line low
// across the eye, with nothing dark above it; the eye shadow and the glow's sparkles lie on
// the lid, open and shut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pack_image.h"

namespace {

using packimage::Image;
using packimage::load;

// Every eye picture is one window of face space; the axis of the face splits it between the
// left eye (outer corner on the left) and the right eye.
constexpr int kEyesW = 460, kEyesH = 220;
constexpr int kAxis = 372 - 125;   // face x 372 in the eye pictures' columns

bool dark(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return p[3] >= 128 && std::max({p[0], p[1], p[2]}) < 120;
}

// One eye's open white, column by column.
struct Column {
  int x, top, bottom;   // rows of the white's first and last opaque pixel
};
struct EyeWhite {
  bool left;
  std::vector<Column> cols;   // from the outer corner to the inner one
  int outer() const { return cols.front().x; }
  int inner() const { return cols.back().x; }
  // Where a column lies between the corners: 0 at the outer, 1 at the inner.
  double along(const Column& c) const { return double(std::abs(c.x - outer())) / std::abs(inner() - outer()); }
};

std::vector<EyeWhite> eyeWhites() {
  const Image& white = load("makeup_eye_back.png");
  std::vector<EyeWhite> eyes{{true, {}}, {false, {}}};
  if (white.w != kEyesW || white.h != kEyesH) return {};
  for (int x = 0; x < white.w; ++x) {
    int top = -1, bottom = -1;
    for (int y = 0; y < white.h; ++y)
      if (white.a(x, y) >= 128) {
        if (top < 0) top = y;
        bottom = y;
      }
    if (top >= 0) eyes[x < kAxis ? 0 : 1].cols.push_back({x, top, bottom});
  }
  std::reverse(eyes[1].cols.begin(), eyes[1].cols.end());   // the right eye's outer corner is on the right
  return eyes;
}

// The top of the shut lid's lash line in a column: its first dark pixel inside the open white.
int lashLine(const Image& shut, const Column& c) {
  for (int y = c.top; y <= c.bottom; ++y)
    if (dark(shut, c.x, y)) return y;
  return -1;
}

std::string lashes(int set, int item, bool open) {
  return "makeup_eye_lashes_" + std::to_string(set) + "_" + std::to_string(item) + (open ? "_open.png" : "_close.png");
}

TEST(EyeArt, EachCornerLiftsTowardsTheTemple) {
  const std::vector<EyeWhite> eyes = eyeWhites();
  ASSERT_EQ(eyes.size(), 2u);
  for (const EyeWhite& e : eyes) {
    ASSERT_GT(e.cols.size(), 100u);
    const Column &outer = e.cols.front(), &inner = e.cols.back();
    EXPECT_EQ(outer.x < inner.x, e.left) << "the outer corner lies on the temple's side";
    // Rows grow downwards: the outer corner stands higher.
    EXPECT_LE((outer.top + outer.bottom) / 2.0 + 5, (inner.top + inner.bottom) / 2.0) << (e.left ? "left" : "right");
  }
}

struct LashCase {
  int set, item;
};
std::vector<LashCase> allLashes() {
  std::vector<LashCase> all;
  for (int set = 1; set <= 2; ++set)
    for (int item = 1; item <= 6; ++item) all.push_back({set, item});
  return all;
}
std::string lashName(const ::testing::TestParamInfo<LashCase>& info) {
  return "set" + std::to_string(info.param.set) + "_item" + std::to_string(info.param.item);
}
class EyeLashes : public ::testing::TestWithParam<LashCase> {};

// Over the eye (the wing's flick near the outer corner aside) nothing dark stands in the
// upper part of the open eye's height: the shut lid's line runs low, its lashes hang below.
TEST_P(EyeLashes, ShutAreOneSmoothLineWithNothingDarkAboveIt) {
  const Image& shut = load(lashes(GetParam().set, GetParam().item, false));
  ASSERT_EQ(shut.w, kEyesW);
  for (const EyeWhite& e : eyeWhites()) {
    std::vector<int> line;
    for (const Column& c : e.cols) {
      if (e.along(c) < 0.12 || e.along(c) > 0.97) continue;
      const int limit = c.top + int(0.4 * (c.bottom - c.top));
      for (int y = 0; y < limit; ++y)
        ASSERT_FALSE(dark(shut, c.x, y)) << (e.left ? "left" : "right") << " eye, column " << c.x << ", row " << y;
      if (e.along(c) < 0.15 || e.along(c) > 0.85) continue;
      line.push_back(lashLine(shut, c));
      ASSERT_GE(line.back(), 0) << "no lash line in column " << c.x;
    }
    ASSERT_GT(line.size(), 60u);
    // One smooth curve: no kink, no step (the line's bend over 8 columns stays gentle).
    for (size_t i = 4; i + 4 < line.size(); ++i)
      EXPECT_LE(std::abs(line[i - 4] - 2 * line[i] + line[i + 4]), 3) << (e.left ? "left" : "right") << " eye: a kink at lash-line column " << i;
  }
}

// Open, the lid line's wing flicks out beyond the outer corner, never towards the nose.
TEST_P(EyeLashes, OpenHaveTheirWingsTowardsTheTemple) {
  const LashCase& c = GetParam();
  const Image& open = load(lashes(c.set, c.item, true));
  ASSERT_EQ(open.w, kEyesW);
  for (const EyeWhite& e : eyeWhites()) {
    int beyondOuter = 0, beyondInner = 0;
    const int dir = e.left ? -1 : 1;   // outwards
    for (int x = 0; x < open.w; ++x)
      for (int y = 0; y < open.h; ++y) {
        if (!dark(open, x, y) || (x < kAxis) != e.left) continue;
        beyondOuter = std::max(beyondOuter, (x - e.outer()) * dir);
        beyondInner = std::max(beyondInner, (e.inner() - x) * dir);
      }
    EXPECT_LE(beyondInner, 3) << (e.left ? "left" : "right") << " eye: dark past the inner corner";
    if (c.set == 2) {
      EXPECT_GE(beyondOuter, 10) << (e.left ? "left" : "right") << " eye: every lash of set 2 has a wing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, EyeLashes, ::testing::ValuesIn(allLashes()), lashName);

class EyeShadow : public ::testing::TestWithParam<int> {};

// Shut, the lid is the open eye's white above the lash line: the shadow covers it and stops
// at the lashes; open, it shows in a band right above the upper lid.
TEST_P(EyeShadow, LiesOnTheLidOpenAndShut) {
  const Image& shadow = load("makeup_eyeshadow_" + std::to_string(GetParam()) + ".png");
  const Image& shut = load(lashes(1, 1, false));
  ASSERT_EQ(shadow.w, kEyesW);
  for (const EyeWhite& e : eyeWhites()) {
    int lid = 0, covered = 0, below = 0, belowShown = 0, band = 0, bandShown = 0;
    for (const Column& c : e.cols) {
      if (e.along(c) < 0.2 || e.along(c) > 0.8) continue;
      const int line = lashLine(shut, c);
      ASSERT_GE(line, 0);
      for (int y = c.top; y < line; ++y, ++lid) covered += shadow.a(c.x, y) >= 128;
      for (int y = line + 12; y <= c.bottom; ++y, ++below) belowShown += shadow.a(c.x, y) >= 32;
      for (int y = c.top - 6; y < c.top; ++y, ++band) bandShown += shadow.a(c.x, y) >= 128;
    }
    ASSERT_GT(lid, 1000);
    EXPECT_GE(covered, 0.9 * lid) << "the shut lid is bare";
    EXPECT_EQ(belowShown, 0) << "shadow below the shut lid's lashes (of " << below << ")";
    EXPECT_GE(bandShown, 0.9 * band) << "no shadow above the open lid";
  }
}

INSTANTIATE_TEST_SUITE_P(Shades, EyeShadow, ::testing::Range(1, 11));

// The glow's sparkles (their bright cores) lie on the lid: some above the open lid line, seen
// open and shut, most over the eye, where the shut lid shows them; none below the lashes.
TEST(EyeArt, GlowSparklesLieOnTheLid) {
  const Image& glow = load("makeup_eye_shadow_glow.png");
  const Image& shut = load(lashes(1, 1, false));
  ASSERT_EQ(glow.w, kEyesW);
  for (const EyeWhite& e : eyeWhites()) {
    int onShutLid = 0, aboveOpenLid = 0, belowLashes = 0;
    for (const Column& c : e.cols) {
      const int line = e.along(c) > 0.05 && e.along(c) < 0.95 ? lashLine(shut, c) : c.top;
      for (int y = 0; y < glow.h; ++y) {
        if (glow.a(c.x, y) < 160) continue;
        if (y < c.top) ++aboveOpenLid;
        else if (y < line) ++onShutLid;
        else if (line >= 0 && y > line + 12) ++belowLashes;
      }
    }
    EXPECT_GT(onShutLid, 150) << (e.left ? "left" : "right") << " eye";
    EXPECT_GT(aboveOpenLid, 40) << (e.left ? "left" : "right") << " eye";
    EXPECT_EQ(belowLashes, 0) << (e.left ? "left" : "right") << " eye";
  }
}

}  // namespace
