// The capture's decorations leave the picture readable: the bottom banner passes under the
// caption of the story book's frame (both are drawn at the window's vertical scale, so
// their rows compare in the 1024-row design frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pack_image.h"

namespace {

using packimage::Image;
using packimage::load;

TEST(CaptureArt, TheBannerPassesUnderTheStoryFramesCaption) {
  const Image& frame = load("story_bg_1.png");
  const Image& banner = load("share_bg_bottom.png");
  ASSERT_EQ(frame.h, 1024);
  ASSERT_GT(banner.h, 0);
  // The caption's letters: its gold fill in the middle columns of the frame, wherever the
  // caption stands (it is in the top border, clear of the pages' numbers). Its rows run down
  // from its busiest row to the end of its descenders, the first row without a letter (the
  // flowers beside it are another gold: only their rims come close).
  const uint8_t gold[3] = {0xff, 0xe0, 0x8a};
  std::vector<int> letters(frame.h, 0);
  for (int y = 0; y < frame.h; ++y) {
    for (int x = 260; x < 508; ++x) {
      const uint8_t* p = frame.at(x, y);
      if (p[3] >= 200 && std::hypot(p[0] - gold[0], p[1] - gold[1], p[2] - gold[2]) < 24) ++letters[y];
    }
  }
  int captionBottom = int(std::max_element(letters.begin(), letters.end()) - letters.begin());
  ASSERT_GT(letters[captionBottom], 30) << "the caption is there";
  while (captionBottom + 1 < frame.h && letters[captionBottom + 1] > 0) ++captionBottom;
  int bannerTop = -1;   // its first row with a visible pixel
  for (int y = 0; y < banner.h && bannerTop < 0; ++y)
    for (int x = 0; x < banner.w; ++x)
      if (banner.a(x, y) > 128) {
        bannerTop = y;
        break;
      }
  ASSERT_GE(bannerTop, 0);
  EXPECT_GT(1024 - banner.h + bannerTop, captionBottom) << "the banner's top row, in the frame's rows";
}

}  // namespace
