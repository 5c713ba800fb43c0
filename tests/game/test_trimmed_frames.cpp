// Game scenes drawn with the renderer's trimming on and off: the frames must agree within a
// level per channel, and the trimmed one must fill less.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "doli/DoliDecor.h"
#include "dressup/DressupView.h"
#include "game_fixture.h"
#include "groom/GroomDressup.h"
#include "makeup/MakeUpView.h"
#include "navigation/LevelScreen.h"
#include "story/JoharView.h"
#include "story/StoryView.h"
#include "wedding/WeddingDay.h"

namespace gametest {
namespace {

// Draws each scene twice at the same moment, once with the renderer's trimming off and once with
// it on, and compares the two frames byte by byte. A scene is brought on and stepped for a while
// before the pair is drawn, so that it is compared in motion rather than at its very start. The
// filled area is read after each draw and has to be strictly smaller with trimming, which shows
// that the setting had an effect.
class TrimmedFrames : public GameTest {};

TEST_F(TrimmedFrames, ScenesDrawTheSamePixelsTrimmedAndUntrimmed) {
  struct Case {
    const char* name;
    std::function<eng::ScenePtr()> make;
    bool roses = false;   // the wedding's rose shower falling
  };
  const Case kCases[] = {
      {"make-up", [] { return MakeUpView::createScene(); }},
      {"bride's dress-up", [] { return DressupView::createScene(); }},
      {"groom's dress-up", [] { return GroomDressup::createScene(); }},
      {"wedding under roses", [] { return WeddingDay::createScene(); }, true},
      {"doli", [] { return DoliDecor::createScene(); }},
      {"johar", [] { return JoharView::createScene(); }},
      {"map", [] { return LevelScreen::createScene(); }},
      {"story", [] { return StoryView::createScene(); }},
  };
  eng::Renderer& renderer = *engine().renderer();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Only a director without a running scene can be started with one; later rows replace the
    // scene of the row before.
    if (director().getRunningScene()) director().replaceScene(c.make());
    else director().runWithScene(c.make());
    // Lets the new scene take over, so that the layer lookup below finds it.
    step(2);
    if (c.roses) {
      ASSERT_NE(layer<WeddingDay>(), nullptr);
      layer<WeddingDay>()->ApplyIteam(WeddingDay::kFlowers, 1);
    }
    step(40);
    std::vector<uint8_t> frames[2];
    double fill[2] = {0, 0};
    for (int trimmed = 0; trimmed < 2; ++trimmed) {
      // No step comes between the two draws; a scene that had moved on would differ for reasons
      // other than trimming.
      renderer.setTrimming(trimmed == 1);
      director().drawFrame();
      frames[trimmed] = renderer.readPixels(0, 0, kWindowWidth, kWindowHeight);
      fill[trimmed] = renderer.filledArea();
    }
    ASSERT_EQ(frames[0].size(), size_t(kWindowWidth) * kWindowHeight * 4);
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) {
      const int d = std::abs(int(frames[0][i]) - int(frames[1][i]));
      worst = std::max(worst, d);
      // Adds 1 for each differing channel; the total only serves the failure message, the verdict
      // rests on the worst one.
      differing += d != 0;
    }
    EXPECT_LE(worst, 1) << differing << " channels differ";
    EXPECT_LT(fill[1], fill[0]);
  }
  renderer.setTrimming(true);
}

}  // namespace
}  // namespace gametest
