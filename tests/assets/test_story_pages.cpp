// The story book's pictures as a reader meets them: the book's window is 576 x 688 at the
// pages' scale, its top at a page's top when the reader has scrolled to that page, and page
// tops stand 1024 apart. What the window shows then holds the page's text, picture and number
// whole; below that a page is plain parchment, so scrolling between two pages never shows a
// gap, a half picture or stray text. The frame keeps its title off the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pack_image.h"

namespace {

using packimage::Image;
using packimage::load;

constexpr int kWindow = 688;    // the scroll view's height
constexpr int kStep = 1024;     // between page tops

int maxChannelGap(const uint8_t* a, const uint8_t* b) {
  int gap = 0;
  for (int c = 0; c < 3; ++c) gap = std::max(gap, std::abs(int(a[c]) - int(b[c])));
  return gap;
}

// A row is plain when its pixels are within `tolerance` of the row's median colour, but for
// at most one in a hundred: the pack's pictures are palette-dithered, which scatters single
// pixels, while a line of text or a picture's edge crossing the row moves far more of them.
bool plainRow(const Image& img, int y, int tolerance) {
  uint8_t ref[3];
  for (int c = 0; c < 3; ++c) {
    std::vector<uint8_t> channel(size_t(img.w));
    for (int x = 0; x < img.w; ++x) channel[size_t(x)] = img.at(x, y)[c];
    std::nth_element(channel.begin(), channel.begin() + img.w / 2, channel.end());
    ref[c] = channel[size_t(img.w / 2)];
  }
  int stray = 0;
  for (int x = 0; x < img.w; ++x) stray += maxChannelGap(img.at(x, y), ref) > tolerance;
  return stray * 100 <= img.w;
}

std::string pageName(bool hindi, int n) {
  return std::string(hindi ? "hindi_story_" : "english_story_") + std::to_string(n) + ".png";
}

TEST(StoryPages, EachPageFillsTheStepBetweenPageTops) {
  for (bool hindi : {false, true}) {
    for (int n = 1; n <= 10; ++n) {
      SCOPED_TRACE(pageName(hindi, n));
      const Image& img = load(pageName(hindi, n));
      ASSERT_EQ(img.w, 576);
      ASSERT_EQ(img.h, kStep) << "no band between one page's foot and the next one's top";
      long seeThrough = 0;
      for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) seeThrough += img.a(x, y) < 255;
      EXPECT_EQ(seeThrough, 0);
    }
  }
}

TEST(StoryPages, TheWindowHoldsTheWholePageAndBelowItIsPlainBorder) {
  for (bool hindi : {false, true}) {
    for (int n = 1; n <= 10; ++n) {
      SCOPED_TRACE(pageName(hindi, n));
      const Image& img = load(pageName(hindi, n));
      ASSERT_EQ(img.h, kStep);
      // Below the window: nothing but the parchment and its faint pattern, whose flowers
      // stand up to 35 levels off it once the page is in a palette (text and pictures differ
      // from it by far more).
      int busyBelow = 0;
      for (int y = kWindow; y < img.h; ++y) busyBelow += !plainRow(img, y, 40);
      EXPECT_EQ(busyBelow, 0) << "rows below the window with something on them";
      // Within it the text (dark ink) above the picture, the picture, and the page number in
      // gold below the picture, all clear of the window's bottom edge.
      auto inkRows = [&](int from, int to, auto isInk) {
        int rows = 0;
        for (int y = from; y < to; ++y) {
          for (int x = 30; x < img.w - 30; ++x) {
            if (isInk(img.at(x, y))) {
              ++rows;
              break;
            }
          }
        }
        return rows;
      };
      const auto text = [](const uint8_t* p) { return p[0] < 140 && p[1] < 60 && p[2] < 90; };
      const int lastBusy = [&] {
        for (int y = kWindow - 1; y >= 0; --y)
          if (!plainRow(img, y, 40)) return y;
        return -1;
      }();
      EXPECT_GE(inkRows(16, 150, text), 24) << "the text at the top";
      int pictureRows = 0;
      for (int y = 160; y < 640; ++y) pictureRows += !plainRow(img, y, 40);
      EXPECT_GE(pictureRows, 470) << "the picture under it";
      EXPECT_LE(lastBusy, kWindow - 4) << "everything clear of the window's foot";
      EXPECT_GE(lastBusy, kWindow - 60) << "the page's own border and number close to it";
    }
  }
}

// The frame's window (576 x 688 about (384, 456.5), y up) is open: neither the title nor any
// other part of the frame lies over a page, so it cannot cover the page number.
TEST(StoryPages, TheFrameLeavesTheWindowOpen) {
  const Image& frame = load("story_bg_1.png");
  ASSERT_EQ(frame.w, 768);
  ASSERT_EQ(frame.h, 1024);
  const int top = 1024 - 456.5 - 344 + 1, bottom = 1024 - 456.5 + 344 - 1;
  long covered = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 96 + 20; x < 672 - 20; ++x) covered += frame.a(x, y) != 0;
  EXPECT_EQ(covered, 0);
  // Under the window's gold ring and above the row of flowers at the foot, where the
  // number of the page in view stands just inside the window, the border is bare: no
  // pale-gold letters.
  auto lettersIn = [&](int from, int to) {
    long letters = 0;
    for (int y = from; y < to; ++y) {
      for (int x = 200; x < 568; ++x) {
        const uint8_t* p = frame.at(x, y);
        letters += frame.a(x, y) > 200 && p[0] > 220 && p[1] > 190 && p[2] > 100;
      }
    }
    return letters;
  };
  EXPECT_EQ(lettersIn(bottom - 4, 1024 - 60 - 12), 0) << "the title clear of the page number";
  EXPECT_GT(lettersIn(132, top - 14), 200) << "the title stands in the top border";
}

}  // namespace
