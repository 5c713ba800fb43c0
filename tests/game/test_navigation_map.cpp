// The activity map: hit order and opacity guard, the one-second delay, the transitions, the
// ambient loops, clouds and birds.
#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "game_fixture.h"
#include "navigation/LevelScreen.h"

namespace {

using gametest::GameTest;
using B = LevelScreen::Button;

class Map : public GameTest {
 protected:
  void open() {
    start(LevelScreen::createScene());
    map_ = layer<LevelScreen>();
    ASSERT_TRUE(map_);
  }
  void tapButton(B b) { tapNode(map_->button(b)); }
  size_t emitterCount() const {
    size_t n = 0;
    for (const auto& child : map_->getChildren())
      if (dynamic_cast<eng::ParticleSystem*>(child.get())) ++n;
    return n;
  }
  LevelScreen* map_ = nullptr;
};

TEST_F(Map, BuildsButtonsAmbienceAndReportsItself) {
  open();
  EXPECT_EQ(runningSceneName(), "LevelScreen");
  EXPECT_EQ(std::get<int32_t>(host().calls(hostmethod::kShowMoreButton.name).at(0)[0]), 1);
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name).at(0)[0]), "Velmora2 : LevelScreen");
  EXPECT_TRUE(director().getTouchDispatcher().isEnabled());
  const auto& events = audio().events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0].file, "op_screen_fountain.mp3");
  EXPECT_TRUE(events[0].loop);
  EXPECT_EQ(events[1].file, "op_screen_fire.mp3");
  EXPECT_TRUE(events[1].loop);
  EXPECT_EQ(events[2].file.rfind("op_screen_bird_", 0), 0u) << "a bird at once";
  EXPECT_EQ(map_->button(B::Home)->getPosition(), (eng::Vec2{55 * sx(), 962 * sy()}));
  EXPECT_EQ(map_->button(B::Home)->getLocalZOrder(), 9999);
  for (int b = 0; b < LevelScreen::kButtonCount; ++b) {
    eng::Sprite* button = map_->button(B(b));
    EXPECT_EQ(button->getScaleX(), sx());
    EXPECT_EQ(button->getChildrenCount(), b == B::Home ? 0u : 1u) << "turning back behind activities";
    EXPECT_EQ(button->getNumberOfRunningActions(), 1u) << "idle animation";
  }
  const eng::Vec2 story = map_->mapPoint(411, 174);
  EXPECT_EQ(map_->button(B::Story)->getPosition(), story);
}

TEST_F(Map, OverlappingButtonsOpenTheFirstInOrder) {
  open();
  map_->button(B::Johar)->setPosition(map_->button(B::Story)->getPosition());
  map_->button(B::Home)->setPosition(map_->button(B::Story)->getPosition());
  tapButton(B::Story);
  EXPECT_TRUE(map_->isScheduled("1"));
  EXPECT_FALSE(map_->isScheduled("7"));
  EXPECT_FALSE(map_->isScheduled("8"));
  EXPECT_EQ(map_->button(B::Story)->getOpacity(), 250);
  EXPECT_EQ(map_->button(B::Home)->getOpacity(), 255);
}

TEST_F(Map, OpacityBelow254IsNoButton) {
  struct Case { uint8_t opacity; bool reacts; };
  constexpr Case kCases[] = {{255, true}, {254, true}, {253, false}, {250, false}};
  open();
  for (const Case& c : kCases) {
    SCOPED_TRACE(int(c.opacity));
    map_->button(B::Home)->setOpacity(c.opacity);
    tapButton(B::Home);
    EXPECT_EQ(map_->isScheduled("8"), c.reacts);
    EXPECT_EQ(director().getTouchDispatcher().isEnabled(), !c.reacts);
    map_->unschedule("8");
    director().getTouchDispatcher().setEnabled(true);
  }
}

TEST_F(Map, ATapSwitchesInputOffAndPressesOnce) {
  open();
  audio().clearEvents();
  const size_t emitters = emitterCount();
  tapButton(B::Story);
  EXPECT_FALSE(director().getTouchDispatcher().isEnabled());
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  EXPECT_EQ(emitterCount(), emitters + 1) << "tap particle";
  director().getTouchDispatcher().setEnabled(true);
  tapButton(B::Story);   // the dimmed button no longer counts
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
}

TEST_F(Map, HomeHasNoTapParticle) {
  open();
  const size_t emitters = emitterCount();
  tapButton(B::Home);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  EXPECT_EQ(emitterCount(), emitters);
  EXPECT_EQ(map_->button(B::Home)->getNumberOfRunningActions(), 2u) << "press animation";
}

struct TargetCase {
  const char* name;
  int button;
  const char* scene;
};

class MapTarget : public Map, public testing::WithParamInterface<TargetCase> {};

TEST_P(MapTarget, OneSecondLaterFadesToTheTarget) {
  const TargetCase& c = GetParam();
  open();
  tapButton(B(c.button));
  audio().clearEvents();
  step(GameTest::framesFor(1.f) - 3);
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopAllEffects), 0u);
  EXPECT_EQ(host().count(hostmethod::kHideMoreButton.name), 0u);
  step(4);
  // ChangeScreen has run: the loops are over before the next scene shows.
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopAllEffects), 1u);
  EXPECT_EQ(host().count(hostmethod::kHideMoreButton.name), 1u);
  step(2);
  EXPECT_TRUE(director().isInTransition());
  stepSeconds(0.3f);
  EXPECT_TRUE(director().isInTransition());
  stepSeconds(0.3f);
  EXPECT_FALSE(director().isInTransition());
  EXPECT_EQ(runningSceneName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Targets, MapTarget,
                         testing::Values(TargetCase{"Story", B::Story, "StoryView"},
                                         TargetCase{"Home", B::Home, "MainScreen"}),
                         [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

TEST_F(Map, ActivitiesNotInTheGameOnlyClickAndPress) {
  constexpr B kMissing[] = {B::MakeUp, B::BrideDressup, B::GroomDressup, B::Wedding, B::Doli, B::Johar};
  open();
  for (B b : kMissing) {
    SCOPED_TRACE(b);
    EXPECT_FALSE(map_->opens(b));
    audio().clearEvents();
    tapButton(b);
    EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
    EXPECT_TRUE(director().getTouchDispatcher().isEnabled());
    EXPECT_EQ(map_->button(b)->getOpacity(), 255);
    EXPECT_FALSE(map_->isScheduled(std::to_string(map_->targetOf(b))));
    EXPECT_EQ(map_->button(b)->getNumberOfRunningActions(), 2u);
  }
  stepSeconds(2.f);
  EXPECT_EQ(runningSceneName(), "LevelScreen");
  EXPECT_TRUE(map_->opens(B::Story));
  EXPECT_TRUE(map_->opens(B::Home));
}

TEST_F(Map, CloudsCrossAtAFixedHeightAndGoAway) {
  open();
  std::vector<eng::Sprite*> clouds;
  for (const auto& child : map_->getChildren())
    if (child->getLocalZOrder() == 50) clouds.push_back(static_cast<eng::Sprite*>(child.get()));
  ASSERT_EQ(clouds.size(), 1u) << "the first cloud leaves at once";
  eng::Sprite* cloud = clouds[0];
  EXPECT_TRUE(cloud->getFileName() == "cloud_1.png" || cloud->getFileName() == "cloud_2.png");
  EXPECT_EQ(cloud->getOpacity(), 200);
  const float y = cloud->getPosition().y;
  const float x = cloud->getPosition().x;
  EXPECT_NEAR(x, map_->mapPoint(-550, 0).x, 1.f);
  stepSeconds(10.f);
  EXPECT_FLOAT_EQ(cloud->getPosition().y, y);
  EXPECT_GT(cloud->getPosition().x, x);
  // The cloud timer exists once its period has been drawn (every 2 s).
  EXPECT_TRUE(map_->isScheduled(LevelScreen::kCloudTimer));
  stepSeconds(9.5f);
  size_t left = 0;
  for (const auto& child : map_->getChildren())
    if (child.get() == cloud) ++left;
  EXPECT_EQ(left, 0u) << "removed after its 19 s flight";
}

TEST_F(Map, BirdsCallEverySixSeconds) {
  open();
  auto birds = [&] {
    size_t n = 0;
    for (const eng::AudioEvent& e : audio().events())
      if (e.kind == eng::AudioEvent::Kind::PlayEffect && e.file.rfind("op_screen_bird_", 0) == 0) {
        EXPECT_FALSE(e.loop);
        const int k = e.file[15] - '0';
        EXPECT_TRUE(k >= 1 && k <= 4) << e.file;
        ++n;
      }
    return n;
  };
  EXPECT_EQ(birds(), 1u);
  stepSeconds(6.f - 3 * gametest::kFrame);
  EXPECT_EQ(birds(), 1u);
  stepSeconds(6.f);
  EXPECT_EQ(birds(), 2u);
  stepSeconds(6.f);
  EXPECT_EQ(birds(), 3u);
}

}  // namespace
