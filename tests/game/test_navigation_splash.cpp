// The splash: unpack request after 1.5 s, main screen 0.2 s after the host's report, and
// patience without end when the report never comes or says failure.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "navigation/testSplash.h"
#include "shell/LookState.h"

namespace {

using gametest::GameTest;

class Splash : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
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

TEST_F(Splash, AsksForTheUnpackOnceAfterOneAndAHalfSecondsWithTheBuildPassword) {
  answer_ = Answer::Never;
  start(testSplash::createScene());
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
  int answer;       // Splash::Answer
  float reportAt;   // Late: when the host reports
  bool opens;
  float earliest;   // seconds after the splash is shown
};

class SplashAnswer : public Splash, public testing::WithParamInterface<AnswerCase> {};

TEST_P(SplashAnswer, OpensTheMainScreenOnlyAfterASuccessfulReport) {
  const AnswerCase& c = GetParam();
  answer_ = static_cast<Answer>(c.answer);
  start(testSplash::createScene());
  int frames = 1;
  if (answer_ == Answer::Late) {
    frames += GameTest::framesFor(c.reportAt) - 1;
    step(GameTest::framesFor(c.reportAt) - 1);
    EXPECT_EQ(runningSceneName(), "testSplash");
    NativeInterface::nativeUnzipCallBack(true);
  }
  if (c.opens) {
    step(GameTest::framesFor(c.earliest) - 3 - frames);
    EXPECT_EQ(runningSceneName(), "testSplash");
    step(6);
    EXPECT_EQ(runningSceneName(), "MainScreen");
  } else {
    stepSeconds(10.f);
    EXPECT_EQ(runningSceneName(), "testSplash");
  }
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
  answer_ = Answer::Never;
  start(testSplash::createScene());
  auto* splash = layer<testSplash>();
  tapWindow({100, 100});
  step();
  EXPECT_EQ(runningSceneName(), "testSplash");
  EXPECT_EQ(splash->lastTouch(), (eng::Vec2{100, 100}));
  EXPECT_EQ(splash->label()->getString(), "Loading...");
  EXPECT_EQ(audio().events().size(), 0u);
}

}  // namespace
