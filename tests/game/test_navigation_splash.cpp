// The splash: unpack request after 1.5 s, main screen 0.2 s after the host's report, and
// patience without end when the report never comes or says failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/image.h"

#include "game_fixture.h"
#include "navigation/testSplash.h"
#include "shell/LookState.h"

namespace {

using gametest::GameTest;

// The fixture stands in for the host: when the splash asks for the unpack, a fake handler answers
// according to answer_, which a test sets before start(). The tests then advance the scene frame
// by frame and check which scene is running and what the host was asked. Success and failure can
// be reported from inside the request itself, while a late report has to come from the test body.
class Splash : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // answer_ is read when the request arrives, not here, so a test can still change it after
    // SetUp. Late and Never both fall through without a report.
    host().onCall(hostmethod::kUnzipResources.name, [this](const std::vector<HostValue>&) {
      if (answer_ == Answer::AtOnce) NativeInterface::nativeUnzipCallBack(true);
      if (answer_ == Answer::Failure) NativeInterface::nativeUnzipCallBack(false);
      return HostValue{};
    });
  }
  enum class Answer { AtOnce, Late, Never, Failure };
  Answer answer_ = Answer::AtOnce;
};

TEST_F(Splash, BuildsPictureAndLabelAndReportsItself) {
  start(testSplash::createScene());
  EXPECT_EQ(runningSceneName(), "testSplash");
  auto* splash = layer<testSplash>();
  ASSERT_TRUE(splash);
  // A 480 x 768 window: the picture and the word at 768 / 1024 of their size, the word 200
  // design points up (150 pixels), at the middle of the width.
  static_assert(gametest::kWindowWidth == 480 && gametest::kWindowHeight == 768);
  const float s = 0.75f;
  EXPECT_EQ(splash->splash()->getFileName(), "Default~ipad.png");
  EXPECT_EQ(splash->splash()->getPosition(), (eng::Vec2{240.f, 384.f}));
  EXPECT_EQ(splash->splash()->getScaleX(), s);
  EXPECT_EQ(splash->splash()->getScaleY(), s);
  const eng::Label* label = splash->label();
  EXPECT_EQ(label->getString(), "Loading...");
  EXPECT_EQ(label->getSystemFontName(), "Arial");
  EXPECT_EQ(label->getSystemFontSize(), 50.f);
  EXPECT_EQ(label->getDimensions(), (eng::Size{}));
  EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlign::Left);
  EXPECT_EQ(label->getVerticalAlignment(), eng::TextVAlign::Top);
  EXPECT_TRUE(label->getTextColor() == (eng::Color4B{255, 255, 255, 255}));
  EXPECT_EQ(label->getPosition(), (eng::Vec2{240.f, 150.f}));
  EXPECT_EQ(label->getScaleX(), s);
  EXPECT_EQ(label->getScaleY(), s);
  EXPECT_EQ(label->getLocalZOrder(), 0);
  EXPECT_EQ(splash->splash()->getLocalZOrder(), 0);
  // Equal depths draw in the order added: the word stands over the picture.
  ASSERT_EQ(splash->getChildren().size(), 2u);
  EXPECT_EQ(splash->getChildren()[0].get(), splash->splash());
  EXPECT_EQ(splash->getChildren()[1].get(), label);
  ASSERT_EQ(host().count(hostmethod::kAnalyticsScreen.name), 1u);
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name)[0][0]), "Velmora2 : testSplash");
  EXPECT_TRUE(director().getTouchDispatcher().isEnabled());
}

// "Loading..." is written over the splash picture where the couple is not: under the label's
// box the picture is the calm ground alone, with no figure's outline (neighbouring pixels
// there differ by little, where a figure's edges and patterns differ by much).
TEST_F(Splash, TheLoadingLineLiesClearOfTheCouple) {
  start(testSplash::createScene());
  auto* splash = layer<testSplash>();
  ASSERT_TRUE(splash);
  const eng::Image picture = eng::loadImageFile(std::string(VELMORA_ASSET_DIR) + "/Default~ipad.png");
  ASSERT_FALSE(picture.empty());
  const eng::Rect box = gametest::worldBox(*splash->label());
  ASSERT_GT(box.size.width, 100.f);
  // The label's box in the picture's pixels (top row first), grown by 8 on every side.
  const eng::Vec2 low = splash->splash()->convertToNodeSpace({box.minX(), box.minY()});
  const eng::Vec2 high = splash->splash()->convertToNodeSpace({box.maxX(), box.maxY()});
  const int x0 = std::max(0, int(low.x) - 8), x1 = std::min(picture.width - 1, int(high.x) + 8);
  const int y0 = std::max(0, picture.height - int(high.y) - 8), y1 = std::min(picture.height - 1, picture.height - int(low.y) + 8);
  ASSERT_LT(x0, x1);
  ASSERT_LT(y0, y1);
  auto at = [&](int x, int y) { return &picture.rgba[(size_t(y) * picture.width + x) * 4]; };
  // The picture is palette-dithered: single pixels stray by up to ~32 levels in a smooth
  // glow. An edge is measured between the means of neighbouring 3 x 3 blocks, which the
  // dither's scatter averages out of and an outline (a foot, a hem) does not.
  auto mean = [&](int cx, int cy, int c) {
    int sum = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
      for (int x = cx - 1; x <= cx + 1; ++x)
        sum += at(std::clamp(x, 0, picture.width - 1), std::clamp(y, 0, picture.height - 1))[c];
    return sum / 9;
  };
  int sharpest = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int here = mean(x, y, c);
        sharpest = std::max(sharpest, std::abs(here - mean(std::min(x + 3, picture.width - 1), y, c)));
        sharpest = std::max(sharpest, std::abs(here - mean(x, std::min(y + 3, picture.height - 1), c)));
      }
    }
  }
  // The glow under the words changes by at most ~25 a block; the couple's outline by ~150.
  EXPECT_LE(sharpest, 40) << "an edge under the words, in (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
}

TEST_F(Splash, AsksForTheUnpackOnceAfterOneAndAHalfSecondsWithTheBuildPassword) {
  answer_ = Answer::Never;
  start(testSplash::createScene());
  // Stops three frames short of 1.5 s, then steps four, so the request is pinned to a narrow span
  // without depending on one exact frame.
  step(GameTest::framesFor(1.5f) - 3);
  EXPECT_EQ(host().count(hostmethod::kUnzipResources.name), 0u);
  step(4);
  ASSERT_EQ(host().count(hostmethod::kUnzipResources.name), 1u);
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kUnzipResources.name)[0][0]), VELMORA_ARCHIVE_PASSWORD);
  stepSeconds(5.f);
  EXPECT_EQ(host().count(hostmethod::kUnzipResources.name), 1u);
}

struct AnswerCase {
  const char* name;
  // Held as a number because the enum is protected in Splash and cannot be named here. The test
  // casts it back, so reordering the enum would change what the rows mean.
  int answer;       // Splash::Answer
  float reportAt;   // Late: when the host reports
  bool opens;
  // For a late report this is reportAt plus 0.2 s, as 3 + 0.2 = 3.2. Not read when opens is false.
  float earliest;   // seconds after the splash is shown
};

class SplashAnswer : public Splash, public testing::WithParamInterface<AnswerCase> {};

TEST_P(SplashAnswer, OpensTheMainScreenOnlyAfterASuccessfulReport) {
  const AnswerCase& c = GetParam();
  answer_ = static_cast<Answer>(c.answer);
  start(testSplash::createScene());
  // Frames counted since the splash was shown, so that the wait below is measured from there and
  // not from the report.
  int frames = 1;
  if (answer_ == Answer::Late) {
    frames += GameTest::framesFor(c.reportAt) - 1;
    step(GameTest::framesFor(c.reportAt) - 1);
    EXPECT_EQ(runningSceneName(), "testSplash");
    NativeInterface::nativeUnzipCallBack(true);
  }
  if (c.opens) {
    // At 60 frames a second the first row steps 102 - 3 - 1 = 98 frames, reaching frame 99 with
    // the splash still up; six more reach 105, three past the due frame. earliest must lie more
    // than three frames after reportAt, or this count is no longer positive.
    step(GameTest::framesFor(c.earliest) - 3 - frames);
    EXPECT_EQ(runningSceneName(), "testSplash");
    step(6);
    EXPECT_EQ(runningSceneName(), "MainScreen");
  } else {
    stepSeconds(10.f);
    EXPECT_EQ(runningSceneName(), "testSplash");
  }
  // Holds for all four answers, whether or not the main screen opened.
  EXPECT_EQ(look().zipFlag.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Host, SplashAnswer,
    testing::Values(AnswerCase{"AtOnce", 0, 0.f, true, 1.7f},   // never before 1.5 + 0.2 s
                    AnswerCase{"Late", 1, 3.f, true, 3.2f},
                    AnswerCase{"Never", 2, 0.f, false, 0.f},
                    AnswerCase{"Failure", 3, 0.f, false, 0.f}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(Splash, TouchesChangeNothing) {
  // With no report coming, a change of scene could only be due to the tap.
  answer_ = Answer::Never;
  start(testSplash::createScene());
  auto* splash = layer<testSplash>();
  tapWindow({100, 100});
  step();
  EXPECT_EQ(runningSceneName(), "testSplash");
  // Proves the tap reached the layer, so the unchanged scene, label and sound are not just the
  // result of a lost touch.
  EXPECT_EQ(splash->lastTouch(), (eng::Vec2{100, 100}));
  EXPECT_EQ(splash->label()->getString(), "Loading...");
  EXPECT_EQ(audio().events().size(), 0u);
}

}  // namespace
