// The thumbnails show what they give: each item stands out from the card it lies on, the
// five blush pans are five colours, turbans are seen from the front, cushions fill their
// cards, and the doli's placeholder buttons show nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pack_image.h"

namespace {

using packimage::Image;
using packimage::load;

std::string numbered(const char* pattern, int n) {
  char name[96];
  std::snprintf(name, sizeof name, pattern, n);
  return name;
}

double distance(const uint8_t* a, const uint8_t* b) {
  double d2 = 0;
  for (int c = 0; c < 3; ++c) d2 += (double(a[c]) - b[c]) * (double(a[c]) - b[c]);
  return std::sqrt(d2);
}

// Where a card's own colour can be read and where its item lies. Cards shade from top to
// bottom only, so a row's card colour is the colour just inside the rim on that row.
struct CardShape {
  int sampleX;         // inside the rim on every row below
  int rowFrom, rowTo;  // rows clear of the rounded corners
  int itemFrom, itemTo;
};
constexpr CardShape kCharacterCard{10, 24, 96, 14, 136};   // 150 x 120
constexpr CardShape kSceneryCard{8, 21, 99, 10, 110};      // 120 x 120

// An item's pixels: those that differ from their row's card colour.
struct Item {
  long pixels = 0;
  double meanDistance = 0;   // from the card, over the item's pixels (0 to 441)
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  std::vector<uint8_t> mask;   // 1 per item pixel, card-sized
  int width = 0;
};
constexpr double kItemPixel = 30;

Item itemOn(const Image& img, const CardShape& card) {
  Item item;
  item.width = img.w;
  item.mask.assign(static_cast<size_t>(img.w) * img.h, 0);
  double sum = 0;
  for (int y = card.rowFrom; y < card.rowTo; ++y) {
    const uint8_t* cardColour = img.at(card.sampleX, y);
    for (int x = card.itemFrom; x < card.itemTo; ++x) {
      const double d = distance(img.at(x, y), cardColour);
      if (d <= kItemPixel) continue;
      sum += d;
      ++item.pixels;
      item.mask[static_cast<size_t>(y) * img.w + x] = 1;
      item.x0 = std::min(item.x0, x), item.x1 = std::max(item.x1, x);
      item.y0 = std::min(item.y0, y), item.y1 = std::max(item.y1, y);
    }
  }
  item.meanDistance = item.pixels ? sum / item.pixels : 0;
  return item;
}

struct Row {
  const char* pattern;
  int first, last;
};

TEST(Thumbnails, EveryItemStandsOutFromItsCard) {
  constexpr Row kRows[] = {
      {"thumb_crown_%d.png", 1, 10},     {"thumb_necklace_%d.png", 1, 10}, {"thumb_earring_%d.png", 1, 10},
      {"thumb_nosering_%d.png", 1, 10},  {"thumb_armlet_%d.png", 1, 10},   {"thumb_bindi_%d.png", 1, 10},
      {"thumb_bangle_%d.png", 1, 10},    {"thumb_r_necklace_%d.png", 1, 10}, {"thumb_r_earring_%d.png", 1, 10},
      {"thumb_hand_on_%d.png", 1, 5},    {"thumb_turban_%d.png", 1, 10},   {"thumb_r_shoes_%d.png", 1, 10},
      {"thumb_dress_ (%d).png", 1, 15},  {"thumb_r_dress_%d.png", 1, 15},  {"thumb_hair_%d.png", 1, 4},
      {"thumb_cheekglow_%d.png", 1, 5},
  };
  for (const Row& row : kRows) {
    for (int n = row.first; n <= row.last; ++n) {
      const std::string name = numbered(row.pattern, n);
      SCOPED_TRACE(name);
      const Image& img = load(name);
      ASSERT_EQ(img.w, 150);
      ASSERT_EQ(img.h, 120);
      const Item item = itemOn(img, kCharacterCard);
      EXPECT_GT(item.pixels, 150) << "the item is there";
      EXPECT_GT(item.meanDistance, 75.0) << "and stands out from its card";
    }
  }
}

TEST(Thumbnails, EveryDoliAndRoseItemStandsOutFromItsCard) {
  constexpr Row kRows[] = {
      {"thumb_doli_cushion_ (%d).png", 1, 5}, {"thumb_doli_curtain_ (%d).png", 1, 5},
      {"thumb_doli_flower_ (%d).png", 1, 7},  {"thumb_doli_top_option_ (%d).png", 1, 5},
      {"thumb_flower_%d.png", 1, 4},
  };
  for (const Row& row : kRows) {
    for (int n = row.first; n <= row.last; ++n) {
      const std::string name = numbered(row.pattern, n);
      SCOPED_TRACE(name);
      const Image& img = load(name);
      ASSERT_EQ(img.w, 120);
      ASSERT_EQ(img.h, 120);
      const Item item = itemOn(img, kSceneryCard);
      EXPECT_GT(item.pixels, 150) << "the item is there";
      EXPECT_GT(item.meanDistance, 75.0) << "and stands out from its card";
    }
  }
}

// Every character thumbnail (150 x 120, a card with a gold rim 4 wide round (4, 4, 142, 112))
// keeps its item on the card: nothing shows outside the card, and the rim runs unbroken
// round it, so no item crosses it.
TEST(Thumbnails, EveryItemLiesInsideItsCard) {
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VELMORA_ASSET_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("thumb_", 0) != 0 || name.find("_move") != std::string::npos) continue;
    const Image& img = load(name);
    if (img.w != 150 || img.h != 120) continue;
    SCOPED_TRACE(name);
    ++checked;
    // Outside the rim's outer edge (the card's rounded box grown by 2, radius 20), with a
    // pixel of anti-aliasing.
    auto outside = [](int x, int y) {
      const double px = x + 0.5, py = y + 0.5, r = 20 + 1.5;
      const double left = 2 - 1.5, top = 2 - 1.5, right = 148 + 1.5, bottom = 118 + 1.5;
      if (px < left || px > right || py < top || py > bottom) return true;
      const double cx = std::clamp(px, left + r, right - r), cy = std::clamp(py, top + r, bottom - r);
      return std::hypot(px - cx, py - cy) > r;
    };
    long stray = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) stray += outside(x, y) && img.a(x, y) > 8;
    EXPECT_EQ(stray, 0) << "pixels outside the card";
    const uint8_t gold[3] = {0xE8, 0xB5, 0x3C};
    long broken = 0;
    for (int y = 24; y < 96; ++y) broken += (distance(img.at(4, y), gold) > 60) + (distance(img.at(145, y), gold) > 60);
    for (int x = 24; x < 126; ++x) broken += (distance(img.at(x, 4), gold) > 60) + (distance(img.at(x, 115), gold) > 60);
    EXPECT_EQ(broken, 0) << "rim pixels covered by the item";
  }
  EXPECT_GT(checked, 150) << "the pack's character thumbnails";
}

// A thumbnail shows the item's picture as the character wears it, scaled to the card: an item
// cut at its picture's edge (a nose ring without its lower arc, a safa's feather) would be
// cut on the card too and on the bride or the groom.
TEST(Thumbnails, TheItemsTheyShowAreWholeInTheirPictures) {
  constexpr Row kItems[] = {
      {"makeup_nose_ring_%d.png", 1, 10}, {"makeup_earring_%d.png", 1, 10}, {"makeup_necklace_%d.png", 1, 10},
      {"hand_on_%d.png", 1, 5},           {"turban_%d.png", 1, 10},         {"turban_%d_back.png", 1, 10},
      {"necklace_%d.png", 1, 10},         {"earring_%d.png", 1, 10},        {"shoe_%d.png", 1, 10},
      {"boy_dress_%d.png", 1, 15},
  };
  for (const Row& row : kItems) {
    for (int n = row.first; n <= row.last; ++n) {
      const std::string name = numbered(row.pattern, n);
      SCOPED_TRACE(name);
      const Image& img = load(name);
      ASSERT_GT(img.w, 2);
      long edge = 0, shown = 0;
      for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
          if (img.a(x, y) <= 8) continue;
          ++shown;
          edge += x == 0 || y == 0 || x == img.w - 1 || y == img.h - 1;
        }
      }
      EXPECT_GT(shown, 100) << "the item is drawn";
      EXPECT_EQ(edge, 0) << "visible pixels on the picture's edge";
    }
  }
}

TEST(Thumbnails, TheFiveBlushPansAreFiveColours) {
  std::vector<std::array<double, 3>> means;
  for (int n = 1; n <= 5; ++n) {
    const Image& img = load(numbered("thumb_cheekglow_%d.png", n));
    ASSERT_EQ(img.w, 150);
    std::array<double, 3> mean{};
    int count = 0;
    for (int y = 60 - 26; y <= 60 + 26; ++y) {
      for (int x = 75 - 26; x <= 75 + 26; ++x) {
        if ((x - 75) * (x - 75) + (y - 60) * (y - 60) > 26 * 26) continue;
        for (int c = 0; c < 3; ++c) mean[c] += img.at(x, y)[c];
        ++count;
      }
    }
    for (double& m : mean) m /= count;
    means.push_back(mean);
  }
  for (size_t a = 0; a < means.size(); ++a) {
    for (size_t b = a + 1; b < means.size(); ++b) {
      const double d = std::hypot(means[a][0] - means[b][0], means[a][1] - means[b][1], means[a][2] - means[b][2]);
      EXPECT_GT(d, 25.0) << "pans " << a + 1 << " and " << b + 1;
    }
  }
}

// Seen from the front a turban is about as wide as it is tall and its outline mirrors itself
// (its cloth's pattern need not); from the side, with its tail, it is a tall hook.
TEST(Thumbnails, TurbansAreSeenFromTheFront) {
  for (int n = 1; n <= 10; ++n) {
    const std::string name = numbered("thumb_turban_%d.png", n);
    SCOPED_TRACE(name);
    const Item item = itemOn(load(name), kCharacterCard);
    ASSERT_GT(item.pixels, 0);
    EXPECT_GE(item.x1 - item.x0, item.y1 - item.y0) << "wider than tall";
    // Each row's outline, from its first item pixel to its last, against its mirror image.
    long both = 0, either = 0;
    for (int y = item.y0; y <= item.y1; ++y) {
      int left = item.x1 + 1, right = item.x0 - 1;
      for (int x = item.x0; x <= item.x1; ++x) {
        if (!item.mask[size_t(y) * item.width + x]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
      if (right < left) continue;
      const int mirroredLeft = item.x0 + item.x1 - right, mirroredRight = item.x0 + item.x1 - left;
      both += std::max(0, std::min(right, mirroredRight) - std::max(left, mirroredLeft) + 1);
      either += std::max(right, mirroredRight) - std::min(left, mirroredLeft) + 1;
    }
    EXPECT_GT(double(both) / double(either), 0.8) << "its outline mirrors itself";
  }
}

TEST(Thumbnails, CushionsFillTheirCards) {
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "thumb_doli_cushion_ (" + std::to_string(n) + ").png";
    SCOPED_TRACE(name);
    const Image& img = load(name);
    ASSERT_EQ(img.w, 120);
    ASSERT_EQ(img.h, 120);
    const Item item = itemOn(img, kSceneryCard);
    ASSERT_GT(item.pixels, 0);
    EXPECT_GE(item.y1 - item.y0, 50) << "not a thin bar";
    EXPECT_GE(item.x1 - item.x0, 70);
    EXPECT_GT(item.meanDistance, 75.0);
  }
}

TEST(Thumbnails, TheDolisPlaceholderButtonsShowNothingAtAMedallionsSize) {
  const Image& medallion = load("btn_close.png");
  ASSERT_GT(medallion.w, 0);
  for (const char* name : {"btn_xmas_ball.png", "btn_xmas_leaf.png", "btn_xmas_socks.png"}) {
    SCOPED_TRACE(name);
    const Image& img = load(name);
    EXPECT_EQ(img.w, medallion.w);
    EXPECT_EQ(img.h, medallion.h);
    ASSERT_FALSE(img.px.empty());
    int visible = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) visible += img.a(x, y) != 0;
    EXPECT_EQ(visible, 0);
  }
}

}  // namespace
