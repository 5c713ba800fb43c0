// The scenery the player reads: the map's road reaches every activity from its trunk in one
// piece, and a button under a drifting cloud stays readable.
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

// The road's paving colour (its edge is darker) and the map's points, y up from the bottom of
// the 768 x 1024 picture, as the map's table places its buttons.
constexpr int kPaving[3] = {0xea, 0xd8, 0xb0};
struct Spot {
  const char* name;
  double x, y;
};
constexpr Spot kSpots[] = {{"story", 411, 174},    {"make-up", 186.5, 420}, {"dress-up", 655, 304},
                           {"groom", 595, 660.5},  {"wedding", 656, 890.5}, {"doli", 371, 869.5},
                           {"johar", 546, 412.5}};

bool isPaving(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  for (int k = 0; k < 3; ++k)
    if (std::abs(int(p[k]) - kPaving[k]) > 10) return false;
  return true;
}

// Every branch runs out of the trunk: the paving that can be walked from the trunk's foot,
// without stepping onto the road's darker edge, reaches the paved round of every button. A
// branch laid beside the trunk as a capsule of its own keeps its edge between the two.
TEST(MapRoad, EveryBranchJoinsTheTrunk) {
  const Image& img = load("option_screen_bg.png");
  ASSERT_EQ(img.w, 768);
  ASSERT_EQ(img.h, 1024);
  std::vector<uint8_t> reached(size_t(img.w) * img.h, 0);
  std::vector<std::pair<int, int>> todo;
  for (int x = 300; x < 460; ++x)
    if (isPaving(img, x, img.h - 1)) todo.push_back({x, img.h - 1});
  ASSERT_FALSE(todo.empty()) << "no paving at the trunk's foot";
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || y < 0 || x >= img.w || y >= img.h) continue;
    uint8_t& r = reached[size_t(y) * img.w + x];
    if (r || !isPaving(img, x, y)) continue;
    r = 1;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  for (const Spot& s : kSpots) {
    // The paved round (radius 74) and its ring of flowers cover the branch's last stretch:
    // reached paving within 100 of the button's centre means the branch got there.
    const int cx = int(s.x), cy = img.h - int(s.y);
    bool near = false;
    for (int y = std::max(0, cy - 100); y < std::min(img.h, cy + 100) && !near; ++y)
      for (int x = std::max(0, cx - 100); x < std::min(img.w, cx + 100) && !near; ++x)
        near = reached[size_t(y) * img.w + x] && std::hypot(x - cx, y - cy) <= 100;
    EXPECT_TRUE(near) << s.name << ": its branch does not join the trunk";
  }
}

double luminance(const double rgb[3]) { return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]; }

// The spread of luminance over a button's opaque pixels, with the cloud laid over it at the
// map's opacity (200 of 255), the middle of its cover (weighted by alpha) on the button's
// middle: as a cloud passes right over the button. Without a cloud, `cloud` is null.
double contrastUnder(const Image& button, const Image* cloud) {
  double mx = 0, my = 0, total = 0;
  if (cloud)
    for (int y = 0; y < cloud->h; ++y)
      for (int x = 0; x < cloud->w; ++x) {
        mx += x * double(cloud->a(x, y));
        my += y * double(cloud->a(x, y));
        total += cloud->a(x, y);
      }
  const int dx = total > 0 ? int(mx / total) - button.w / 2 : 0, dy = total > 0 ? int(my / total) - button.h / 2 : 0;
  double sum = 0, sumSq = 0;
  int n = 0;
  for (int y = 0; y < button.h; ++y)
    for (int x = 0; x < button.w; ++x) {
      if (button.a(x, y) < 250) continue;
      double rgb[3];
      for (int k = 0; k < 3; ++k) rgb[k] = button.at(x, y)[k] / 255.0;
      const int cx = x + dx, cy = y + dy;
      if (cloud && cx >= 0 && cy >= 0 && cx < cloud->w && cy < cloud->h) {
        const double a = cloud->a(cx, cy) / 255.0 * (200.0 / 255.0);
        for (int k = 0; k < 3; ++k) rgb[k] = rgb[k] * (1 - a) + cloud->at(cx, cy)[k] / 255.0 * a;
      }
      const double l = luminance(rgb);
      sum += l;
      sumSq += l * l;
      ++n;
    }
  if (n == 0) return 0;
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, sumSq / n - mean * mean));
}

// A button under a cloud keeps at least half its contrast, so its picture and its label still
// read: the clouds are thin veils (they keep about two thirds); opaque puffs keep 0.36 to 0.40.
TEST(MapClouds, AButtonUnderACloudKeepsItsContrast) {
  for (const char* cloudName : {"cloud_1.png", "cloud_2.png"}) {
    const Image& cloud = load(cloudName);
    ASSERT_GT(cloud.w, 0) << cloudName;
    for (const char* buttonName : {"btn_johar.png", "btn_velmora_dressup.png", "btn_story.png"}) {
      const Image& button = load(buttonName);
      ASSERT_GT(button.w, 0) << buttonName;
      const double bare = contrastUnder(button, nullptr), covered = contrastUnder(button, &cloud);
      ASSERT_GT(bare, 0.05) << buttonName << ": a button with contrast to lose";
      EXPECT_GE(covered / bare, 0.5) << buttonName << " under " << cloudName << ": " << covered / bare;
    }
  }
}

}  // namespace
