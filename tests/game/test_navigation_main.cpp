// The main screen: layout through the reference picture, the fold-out guards, the switches
// and the play button's one-shot way to the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "engine/base/random.h"
#include "engine/particles/particle_system.h"
#include "game_fixture.h"
#include "idle_watch.h"
#include "navigation/MainScreen.h"
#include "shell/LookState.h"

namespace {

using gametest::GameTest;
using N = MainScreen::NodeId;

// Drives the main screen through its scene: a test starts it, taps nodes, steps time by hand, and
// then reads node state, host calls and recorded sounds. open() starts the scene and fills
// screen_, which node(), refPoint() and the tap helpers all read, so it has to run before any of
// them. Whatever the scene should find when it is built, such as the look flags or the random
// seed, is set ahead of open(). Expected places on the reference picture are computed by
// refPoint() and not taken from the screen's own point(), so a wrong layout cannot confirm itself.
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
    // The pixel is taken as an offset from the picture's middle and only that offset is scaled, so
    // the middle pixel lands on the window centre at any scale. For pixel (384, 154), x becomes
    // centre.x + (384 - width / 2) * sx().
    const eng::Size size = node(N::Reference)->getContentSize();
    return {kWindowCentre.x + (x - size.width / 2) * sx(), kWindowCentre.y + (y - size.height / 2) * sy()};
  }
  // This tapNode hides the base class's one, which takes a node. The GameTest:: qualifier is
  // needed, as an unqualified call would look in this class only and find no match.
  void tapNode(N id) { GameTest::tapNode(node(id)); }
  void tapAt(MainScreen::Point p) { tapWindow(screen_->point(p)); }
  static constexpr eng::Vec2 kWindowCentre{gametest::kWindowWidth / 2.f, gametest::kWindowHeight / 2.f};
  MainScreen* screen_ = nullptr;
};

// Checks point() against refPoint() first, since later expectations here and in the fold tests use
// point() as their reference.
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
  // Folded in, the settings button and the three buttons it guards share one point. RatePoint,
  // MusicPoint and EffectsPoint are used only once the fold-out has run.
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
  // back() looks at the latest screen report, so earlier reports would not disturb this check.
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name).back()[0]), "Velmora2 : MainScreen");
}

// One table row describes one node completely, and a single loop derives the expected place and
// scale from the row's At and Scale tags.
TEST_F(Main, EveryNodeHasItsPictureDepthScaleAndPlace) {
  open();
  enum class At { Centre, Origin, Design, Ref };
  enum class Scale { One, X, Y, XY };
  struct Case {
    N id;
    const char* file;   // null: not a sprite
    At at;
    float x, y;         // Design: a design point x (sx, sy); Ref: a point of the reference picture
    int z;
    Scale scale;
    bool inCharacterLayer, visible;
  };
  constexpr Case kCases[] = {
      {N::Background, "default_bg.png", At::Centre, 0, 0, 0, Scale::Y, false, true},
      {N::Reference, "dressup_char.png", At::Centre, 0, 0, 0, Scale::XY, false, false},
      {N::Sparkles, nullptr, At::Centre, 0, 0, 0, Scale::XY, false, true},
      {N::Glitter, nullptr, At::Centre, 0, 0, 0, Scale::XY, false, true},
      {N::CharacterLayer, nullptr, At::Origin, 0, 0, 0, Scale::One, false, true},
      {N::Bride, "default_char.png", At::Design, 384, 298, 1, Scale::Y, true, true},
      {N::EyesOpen, "default_char_eye_open.png", At::Design, 373, 478.5f, 1, Scale::Y, true, true},
      {N::EyesClosed, "default_char_eye_close.png", At::Design, 373, 478.5f, 1, Scale::Y, true, false},
      {N::Title, "default_title.png", At::Design, 390, 844.5f, 0, Scale::X, false, true},
      {N::PlayButton, "btn_play.png", At::Ref, 384, 154, 0, Scale::X, false, true},
      {N::SettingsButton, "btn_game_settings.png", At::Ref, 64, 164, 50, Scale::X, false, true},
      {N::RateButton, "btn_rate.png", At::Ref, 64, 164, 0, Scale::X, false, false},
      {N::MusicSwitch, "btn_game_music_on.png", At::Ref, 64, 164, 0, Scale::X, false, false},
      {N::EffectsSwitch, "btn_game_Effect_on.png", At::Ref, 64, 164, 0, Scale::X, false, false},
  };
  // Adding a node to the screen without adding its row here stops the build, so the table cannot
  // silently fall behind.
  static_assert(std::size(kCases) == MainScreen::kNodeCount);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    eng::Node* n = node(c.id);
    ASSERT_TRUE(n);
    // A row without a file is checked for its type only if it is one of the two particle nodes;
    // the character layer just has to exist.
    if (c.file) {
      auto* sprite = dynamic_cast<eng::Sprite*>(n);
      ASSERT_TRUE(sprite);
      EXPECT_EQ(sprite->getFileName(), c.file);
    } else if (c.id == N::Sparkles || c.id == N::Glitter) {
      EXPECT_TRUE(dynamic_cast<eng::ParticleSystem*>(n));
    }
    eng::Vec2 want;
    switch (c.at) {
      case At::Centre: want = kWindowCentre; break;
      case At::Origin: want = {0, 0}; break;
      case At::Design: want = {c.x * sx(), c.y * sy()}; break;
      case At::Ref: want = refPoint(c.x, c.y); break;
    }
    EXPECT_NEAR(n->getPosition().x, want.x, 1e-3);
    EXPECT_NEAR(n->getPosition().y, want.y, 1e-3);
    EXPECT_EQ(n->getLocalZOrder(), c.z);
    // Scale::X means sx on both axes and Scale::Y means sy on both, which keeps a picture's
    // proportions. Only Scale::XY stretches, with sx across and sy down, and Scale::One leaves the
    // node at 1.
    const float wantX = c.scale == Scale::One ? 1.f : c.scale == Scale::Y ? sy() : sx();
    const float wantY = c.scale == Scale::One ? 1.f : c.scale == Scale::X ? sx() : sy();
    EXPECT_FLOAT_EQ(n->getScaleX(), wantX);
    EXPECT_FLOAT_EQ(n->getScaleY(), wantY);
    // The cast gives both branches of the conditional the same pointer type, which the comparison
    // needs.
    EXPECT_EQ(n->getParent(), c.inCharacterLayer ? node(N::CharacterLayer) : static_cast<eng::Node*>(screen_));
    EXPECT_EQ(n->isVisible(), c.visible);
  }
}

// The title turns to 2 degrees in 3 s and then to -2 by 6 s, passing 0 at 4.5 s. The play button
// stands at 2 degrees on the odd seconds and -2 on the even ones, so 4.5 s finds it halfway, at 0.
TEST_F(Main, TheTitleSwaysAndThePlayButtonRocksAndPulses) {
  open();
  eng::Node* title = node(N::Title);
  eng::Node* play = node(N::PlayButton);
  // Times away from the turning points by less than the tolerance allows for a frame.
  struct Sample { float t; float title, play; };
  constexpr Sample kSamples[] = {{1.f, 2.f / 3, 2.f}, {2.f, 4.f / 3, -2.f}, {3.f, 2.f, 2.f},
                                 {4.5f, 0.f, 0.f},    {6.f, -2.f, -2.f}};
  float now = 0, narrowest = sx();
  for (const Sample& s : kSamples) {
    // The small margin absorbs rounding in the summed frame times, which could otherwise cost one
    // frame too many before a sample.
    while (now < s.t - 1e-4f) {
      step();
      now += gametest::kFrame;
      narrowest = std::min(narrowest, play->getScaleX());
      ASSERT_FLOAT_EQ(play->getScaleY(), sx()) << now;   // the pulse narrows, never flattens
      if (now < 0.25f) {
        ASSERT_FLOAT_EQ(play->getScaleX(), sx()) << "the pulse waits 0.3 s";
      }
    }
    EXPECT_NEAR(title->getRotation(), s.title, 0.05f) << s.t;
    // The play button covers 4 degrees in a second where the title needs 3 s for them, so a
    // frame's error weighs three times as much and the tolerance is three times as wide.
    EXPECT_NEAR(play->getRotation(), s.play, 0.15f) << s.t;
  }
  // Frames may step past the exact turning point of the pulse, so the narrowest width seen is held
  // between 0.8 and 0.92 of sx instead of being compared with 0.9.
  EXPECT_LT(narrowest, 0.92f * sx()) << "the pulse reaches 0.9 x sx";
  EXPECT_GT(narrowest, 0.8f * sx());
}

// The settings, rate, music and effects buttons wobble, pause 2 + 4u s with a u of their own,
// pulse and start over, folded in or not. Measured from their skew and scale over two whole
// rounds, for a few seeds of the shared engine.
TEST_F(Main, EachCornerButtonPausesItsOwnTwoToSixSecondsBetweenWobbleAndPulse) {
  constexpr uint32_t kSeeds[] = {1u, 20260101u, 4000000007u};
  constexpr N kButtons[] = {N::SettingsButton, N::RateButton, N::MusicSwitch, N::EffectsSwitch};
  constexpr int kRounds = 2;
  // Two rounds with the longest pause take 2 * (0.6 + 6) = 13.2 s; two spare frames cover
  // rounding.
  const int maxFrames = framesFor(kRounds * (0.6f + 6.f)) + 2;
  std::vector<std::vector<double>> bySeed;
  double longest = 0.0;
  for (uint32_t seed : kSeeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // Seeding comes before the scene is built, so that the pauses drawn for its buttons follow
    // from this seed.
    eng::sharedRandom().seed(seed);
    // Only the first seed starts the game through open(). Later seeds replace the running scene,
    // step once to let the new one take over, and fetch screen_ again because the old pointer
    // belongs to the replaced scene.
    if (screen_) {
      director().replaceScene(MainScreen::createScene());
      step();
      screen_ = layer<MainScreen>();
      ASSERT_TRUE(screen_);
    } else {
      open();
    }
    std::vector<const eng::Node*> buttons;
    for (N id : kButtons) buttons.push_back(node(id));
    const auto rounds = gametest::watchIdle(buttons, sx(), kRounds, maxFrames, [this] { step(); });
    std::vector<double> pauses;
    for (size_t b = 0; b < std::size(kButtons); ++b) {
      SCOPED_TRACE(testing::Message() << "node " << kButtons[b]);
      pauses.push_back(gametest::expectIdleRounds(rounds[b], sx(), 2.0, 6.0));
      longest = std::max(longest, pauses.back());
    }
    // Each pair is compared once, six pairs for four buttons. Two equal pauses would mean that
    // buttons share one draw.
    for (size_t i = 0; i < pauses.size(); ++i)
      for (size_t j = i + 1; j < pauses.size(); ++j)
        EXPECT_GT(std::fabs(pauses[i] - pauses[j]), 1e-3) << "nodes " << kButtons[i] << " and " << kButtons[j];
    bySeed.push_back(pauses);
  }
  EXPECT_NE(bySeed[0], bySeed[1]) << "the pauses come from the shared engine";
  EXPECT_NE(bySeed[1], bySeed[2]);
  // This looks at the longest of twelve pauses, four buttons under three seeds. A range of 2 to 4
  // s would satisfy the limits checked above but not this line.
  EXPECT_GT(longest, 4.0) << "the pause spans four seconds, not two";
}

TEST_F(Main, SwitchPicturesFollowTheLookState) {
  // The flags have to be cleared before open(), because the pictures are read right after the
  // scene starts, with no tap or step between.
  look().IsBgMusic = false;
  look().isEffectOn = false;
  open();
  EXPECT_EQ(static_cast<eng::Sprite*>(node(N::MusicSwitch))->getFileName(), "btn_game_music_off.png");
  EXPECT_EQ(static_cast<eng::Sprite*>(node(N::EffectsSwitch))->getFileName(), "btn_game_Effect_off.png");
}

// The eyes are shut from 3.0 to 3.2 s and, one period of 3.2 s later, from 6.2 to 6.4 s. Each
// sample near a change keeps 0.1 s away from it, so a frame of rounding cannot flip the result.
TEST_F(Main, TheBrideBlinksForAFifthOfASecondEveryThreePointTwo) {
  open();
  struct Sample { float t; bool closed; };
  constexpr Sample kSamples[] = {{1.f, false}, {2.9f, false}, {3.1f, true}, {3.3f, false}, {6.3f, true}, {6.5f, false}};
  float now = 0;
  for (const Sample& s : kSamples) {
    // Sample times count from the opening, so only the difference to the previous sample is
    // stepped: 1.9 s from 1.0 to 2.9.
    stepSeconds(s.t - now);
    now = s.t;
    EXPECT_EQ(node(N::EyesClosed)->isVisible(), s.closed) << s.t;
    EXPECT_EQ(node(N::EyesOpen)->isVisible(), !s.closed) << s.t;
  }
}

// The tag changes with the tap itself, not when the movement ends, so it already names the new
// state while further taps are still refused.
TEST_F(Main, TapsDuringTheFoldAreIgnored) {
  open();
  tapNode(N::SettingsButton);
  EXPECT_EQ(node(N::SettingsButton)->getTag(), MainScreen::kFoldedOut);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  stepSeconds(1.4f);
  tapNode(N::SettingsButton);   // during the 1.5 s fold-out
  tapNode(N::PlayButton);
  EXPECT_EQ(node(N::SettingsButton)->getTag(), MainScreen::kFoldedOut);
  // An accepted tap would leave the play button at 254, and its sound is a different file, so the
  // opacity is what proves this tap was refused.
  EXPECT_EQ(node(N::PlayButton)->getOpacity(), 255);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  // This brings the time since the tap to 1.6 s, just past the 1.5 s fold-out.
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
  // Now 0.8 s have passed since the second accepted tap, beyond the 0.7 s fold-in, and the three
  // buttons must be hidden and back home.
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

// Each switch is tapped twice to cover both directions, and every tap is checked in the look state
// and in the audio volume.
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
  // Effects switched off are set to FLT_MIN, the smallest normal positive float, and not to 0 as
  // the music is.
  EXPECT_EQ(audio().effectsVolume(), FLT_MIN);
  EXPECT_EQ(static_cast<eng::Sprite*>(node(N::EffectsSwitch))->getFileName(), "btn_game_Effect_off.png");
  stepSeconds(0.3f);
  tapNode(N::MusicSwitch);
  tapNode(N::EffectsSwitch);
  EXPECT_TRUE(look().IsBgMusic);
  EXPECT_EQ(audio().backgroundMusicVolume(), 1.f);
  EXPECT_TRUE(look().isEffectOn);
  EXPECT_EQ(audio().effectsVolume(), 1.f);
  // The six are one settings tap, one rate tap, and two on each switch. Taps made while effects
  // are off count as well, since the sound is still requested at the tiny volume.
  EXPECT_EQ(effectsPlayed("btn.mp3"), 6u);
}

TEST_F(Main, PlayLeadsToTheMapOnceAfterOneSecond) {
  open();
  // The children are noted before the tap so that the burst can be found afterwards as the one
  // child that was not there.
  std::vector<eng::Node*> before;
  for (const auto& child : screen_->getChildren()) before.push_back(child.get());
  tapNode(N::PlayButton);
  EXPECT_EQ(effectsPlayed("btn_play.mp3"), 1u);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 0u);
  EXPECT_FALSE(director().getTouchDispatcher().isEnabled());
  // Opacity 254 looks the same as 255 to the eye but marks the button as used, which is what
  // refuses the second tap below.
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
  // Stops three frames short of a second to show that the screen has not left early; five more
  // frames then carry it past the change.
  step(GameTest::framesFor(1.f) - 3);
  EXPECT_EQ(runningSceneName(), "MainScreen");
  step(5);
  EXPECT_EQ(runningSceneName(), "LevelScreen");
}

}  // namespace
