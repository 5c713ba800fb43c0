// The main screen: layout through the reference picture, the fold-out guards, the switches
// and the play button's one-shot way to the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "engine/particles/particle_system.h"
#include "game_fixture.h"
#include "navigation/MainScreen.h"
#include "shell/LookState.h"

namespace {

using gametest::GameTest;
using N = MainScreen::NodeId;

class Main : public GameTest {
 protected:
  void open() {
    start(MainScreen::createScene());
    screen_ = layer<MainScreen>();
    ASSERT_TRUE(screen_);
  }
  eng::Node* node(N id) { return screen_->node(id); }
  // The window point of a pixel of the reference picture, computed here from its size.
  eng::Vec2 refPoint(float x, float y) {
    const eng::Size size = node(N::Reference)->getContentSize();
    return {kWindowCentre.x + (x - size.width / 2) * sx(), kWindowCentre.y + (y - size.height / 2) * sy()};
  }
  void tapNode(N id) { GameTest::tapNode(node(id)); }
  void tapAt(MainScreen::Point p) { tapWindow(screen_->point(p)); }
  static constexpr eng::Vec2 kWindowCentre{gametest::kWindowWidth / 2.f, gametest::kWindowHeight / 2.f};
  MainScreen* screen_ = nullptr;
};

TEST_F(Main, LaysOutThroughTheReferencePicture) {
  open();
  struct Case { MainScreen::Point point; float x, y; };
  constexpr Case kPoints[] = {{MainScreen::PlayPoint, 384, 154}, {MainScreen::HomePoint, 64, 164},
                              {MainScreen::RatePoint, 64, 714},  {MainScreen::EffectsPoint, 64, 494},
                              {MainScreen::MusicPoint, 64, 384}};
  for (const Case& c : kPoints) {
    const eng::Vec2 want = refPoint(c.x, c.y);
    EXPECT_NEAR(screen_->point(c.point).x, want.x, 1e-3) << c.point;
    EXPECT_NEAR(screen_->point(c.point).y, want.y, 1e-3) << c.point;
  }
  EXPECT_EQ(node(N::PlayButton)->getPosition(), screen_->point(MainScreen::PlayPoint));
  for (N id : {N::SettingsButton, N::RateButton, N::MusicSwitch, N::EffectsSwitch})
    EXPECT_EQ(node(id)->getPosition(), screen_->point(MainScreen::HomePoint)) << id;
  EXPECT_EQ(node(N::SettingsButton)->getTag(), MainScreen::kFoldedIn);
  EXPECT_EQ(node(N::SettingsButton)->getLocalZOrder(), 50);
  EXPECT_FALSE(node(N::Reference)->isVisible());
  EXPECT_FALSE(node(N::RateButton)->isVisible());
  EXPECT_EQ(node(N::Bride)->getParent(), node(N::CharacterLayer));
  EXPECT_EQ(node(N::Title)->getPosition(), (eng::Vec2{390 * sx(), 844.5f * sy()}));
  EXPECT_EQ(host().count(hostmethod::kShowMoreButton.name), 1u);
  EXPECT_EQ(std::get<int32_t>(host().calls(hostmethod::kShowMoreButton.name)[0][0]), 2);
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name).back()[0]), "Velmora2 : MainScreen");
}

TEST_F(Main, SwitchPicturesFollowTheLookState) {
  look().IsBgMusic = false;
  look().isEffectOn = false;
  open();
  EXPECT_EQ(static_cast<eng::Sprite*>(node(N::MusicSwitch))->getFileName(), "btn_game_music_off.png");
  EXPECT_EQ(static_cast<eng::Sprite*>(node(N::EffectsSwitch))->getFileName(), "btn_game_Effect_off.png");
}

TEST_F(Main, TheBrideBlinksForAFifthOfASecondEveryThreePointTwo) {
  open();
  struct Sample { float t; bool closed; };
  constexpr Sample kSamples[] = {{1.f, false}, {2.9f, false}, {3.1f, true}, {3.3f, false}, {6.3f, true}, {6.5f, false}};
  float now = 0;
  for (const Sample& s : kSamples) {
    stepSeconds(s.t - now);
    now = s.t;
    EXPECT_EQ(node(N::EyesClosed)->isVisible(), s.closed) << s.t;
    EXPECT_EQ(node(N::EyesOpen)->isVisible(), !s.closed) << s.t;
  }
}

TEST_F(Main, TapsDuringTheFoldAreIgnored) {
  open();
  tapNode(N::SettingsButton);
  EXPECT_EQ(node(N::SettingsButton)->getTag(), MainScreen::kFoldedOut);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  stepSeconds(1.4f);
  tapNode(N::SettingsButton);   // during the 1.5 s fold-out
  tapNode(N::PlayButton);
  EXPECT_EQ(node(N::SettingsButton)->getTag(), MainScreen::kFoldedOut);
  EXPECT_EQ(node(N::PlayButton)->getOpacity(), 255);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  stepSeconds(0.2f);
  for (N id : {N::RateButton, N::MusicSwitch, N::EffectsSwitch}) {
    EXPECT_TRUE(node(id)->isVisible()) << id;
    EXPECT_EQ(node(id)->getOpacity(), 255) << id;
  }
  EXPECT_EQ(node(N::RateButton)->getPosition(), screen_->point(MainScreen::RatePoint));

  tapNode(N::SettingsButton);   // fold in
  EXPECT_EQ(node(N::SettingsButton)->getTag(), MainScreen::kFoldedIn);
  stepSeconds(0.6f);
  tapNode(N::SettingsButton);   // during the 0.7 s fold-in
  EXPECT_EQ(node(N::SettingsButton)->getTag(), MainScreen::kFoldedIn);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 2u);
  stepSeconds(0.2f);
  for (N id : {N::RateButton, N::MusicSwitch, N::EffectsSwitch}) {
    EXPECT_FALSE(node(id)->isVisible()) << id;
    EXPECT_EQ(node(id)->getPosition(), screen_->point(MainScreen::HomePoint)) << id;
  }
}

TEST_F(Main, FoldedInButtonsDoNothingWhereTheyWouldBe) {
  open();
  // Moved to their open points by hand, they still must not react while folded in.
  constexpr struct { N id; MainScreen::Point at; } kButtons[] = {
      {N::RateButton, MainScreen::RatePoint}, {N::MusicSwitch, MainScreen::MusicPoint},
      {N::EffectsSwitch, MainScreen::EffectsPoint}};
  for (const auto& b : kButtons) {
    node(b.id)->setPosition(screen_->point(b.at));
    tapAt(b.at);
  }
  EXPECT_EQ(host().count(hostmethod::kShowRatePrompt.name), 0u);
  EXPECT_TRUE(look().IsBgMusic);
  EXPECT_TRUE(look().isEffectOn);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 0u);
}

TEST_F(Main, FoldedOutSwitchesAndRateAct) {
  open();
  tapNode(N::SettingsButton);
  stepSeconds(1.6f);
  tapNode(N::RateButton);
  EXPECT_EQ(host().count(hostmethod::kShowRatePrompt.name), 1u);
  tapNode(N::MusicSwitch);
  EXPECT_FALSE(look().IsBgMusic);
  EXPECT_EQ(audio().backgroundMusicVolume(), 0.f);
  EXPECT_EQ(static_cast<eng::Sprite*>(node(N::MusicSwitch))->getFileName(), "btn_game_music_off.png");
  tapNode(N::EffectsSwitch);
  EXPECT_FALSE(look().isEffectOn);
  EXPECT_EQ(audio().effectsVolume(), FLT_MIN);
  EXPECT_EQ(static_cast<eng::Sprite*>(node(N::EffectsSwitch))->getFileName(), "btn_game_Effect_off.png");
  stepSeconds(0.3f);
  tapNode(N::MusicSwitch);
  tapNode(N::EffectsSwitch);
  EXPECT_TRUE(look().IsBgMusic);
  EXPECT_EQ(audio().backgroundMusicVolume(), 1.f);
  EXPECT_TRUE(look().isEffectOn);
  EXPECT_EQ(audio().effectsVolume(), 1.f);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 6u);
}

TEST_F(Main, PlayLeadsToTheMapOnceAfterOneSecond) {
  open();
  std::vector<eng::Node*> before;
  for (const auto& child : screen_->getChildren()) before.push_back(child.get());
  tapNode(N::PlayButton);
  EXPECT_EQ(effectsPlayed("btn_play.mp3"), 1u);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 0u);
  EXPECT_FALSE(director().getTouchDispatcher().isEnabled());
  EXPECT_EQ(node(N::PlayButton)->getOpacity(), 254);
  ASSERT_EQ(screen_->getChildrenCount(), before.size() + 1);
  eng::ParticleSystem* burst = nullptr;
  for (const auto& child : screen_->getChildren())
    if (std::find(before.begin(), before.end(), child.get()) == before.end())
      burst = dynamic_cast<eng::ParticleSystem*>(child.get());
  ASSERT_TRUE(burst) << "the tap burst";
  EXPECT_EQ(burst->getPosition(), node(N::PlayButton)->getPosition());
  EXPECT_EQ(burst->getScaleX(), sx());
  EXPECT_EQ(burst->getScaleY(), sy());
  // A second tap would find the button used, even with input on.
  director().getTouchDispatcher().setEnabled(true);
  tapNode(N::PlayButton);
  EXPECT_EQ(effectsPlayed("btn_play.mp3"), 1u);
  step(GameTest::framesFor(1.f) - 3);
  EXPECT_EQ(runningSceneName(), "MainScreen");
  step(5);
  EXPECT_EQ(runningSceneName(), "LevelScreen");
}

}  // namespace
