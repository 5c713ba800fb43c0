// The activity map: hit order and opacity guard, the one-second delay, the transitions, the
// ambient loops, clouds and birds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/base/random.h"
#include "engine/particles/particle_system.h"
#include "game_fixture.h"
#include "idle_watch.h"
#include "navigation/LevelScreen.h"

namespace {

using gametest::GameTest;
using B = LevelScreen::Button;

// Drives the map scene with taps and frame steps, and reads the outcome from its nodes, the
// recorded audio events, the calls made to the host and the running scene's name. A test first
// brings the scene up, through open() or by itself, because the helpers work on the map_ pointer
// this stores. A tap dims the button, switches input off and schedules a timer named after the
// button's target number; a second later ChangeScreen leaves the map. The derived fixtures add a
// table of targets, or a host that reports how far an activity's files have come.
class Map : public GameTest {
 protected:
  void open() {
    start(LevelScreen::createScene());
    map_ = layer<LevelScreen>();
    ASSERT_TRUE(map_);
  }
  void tapButton(B b) { tapNode(map_->button(b)); }
  // Counts particle systems among the map's direct children only, found by their dynamic type.
  // Tests compare the count before and after a tap, so the emitters the scene starts with do not
  // matter.
  size_t emitterCount() const {
    size_t n = 0;
    for (const auto& child : map_->getChildren())
      if (dynamic_cast<eng::ParticleSystem*>(child.get())) ++n;
    return n;
  }
  // A plain pointer without ownership, null until a scene has been started. Once the map has given
  // way to another scene, the tests ask only the director, or set this anew before using it.
  LevelScreen* map_ = nullptr;
};

TEST_F(Map, BuildsButtonsAmbienceAndReportsItself) {
  open();
  EXPECT_EQ(runningSceneName(), "LevelScreen");
  EXPECT_EQ(std::get<int32_t>(host().calls(hostmethod::kShowMoreButton.name).at(0)[0]), 1);
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name).at(0)[0]), "Velmora2 : LevelScreen");
  EXPECT_TRUE(director().getTouchDispatcher().isEnabled());
  const auto& events = audio().events();
  // The checks below go by index, so the order of the sounds counts: fountain loop, fire loop,
  // then one bird. The assertion stops the test before a shorter list could be read past its end.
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
    // Home is the one button without a child; each of the others carries a single turning tile.
    EXPECT_EQ(button->getChildrenCount(), b == B::Home ? 0u : 1u) << "turning back behind activities";
    EXPECT_EQ(button->getNumberOfRunningActions(), 1u) << "idle animation";
  }
  // In a 480 x 768 window the 768 x 1024 reference picture is centred at (240, 384) and
  // scaled 0.625: the story's map point (411, 174) is the window point below.
  static_assert(gametest::kWindowWidth == 480 && gametest::kWindowHeight == 768);
  EXPECT_NEAR(map_->button(B::Story)->getPosition().x, 256.875f, 1e-3f);
  EXPECT_NEAR(map_->button(B::Story)->getPosition().y, 172.75f, 1e-3f);
}

// No two buttons of the map cover each other: no pixel of one button's picture, its ribbon
// with its word included, lies on a visible pixel of another, as they stand when the map opens.
TEST_F(Map, NoButtonNorItsRibbonLiesOnAnother) {
  open();
  for (int a = 0; a < LevelScreen::kButtonCount; ++a) {
    // Starting at a + 1 compares each pair once and never a button with itself: 28 pairs for the
    // eight buttons.
    for (int b = a + 1; b < LevelScreen::kButtonCount; ++b) {
      EXPECT_EQ(sharedVisiblePixels(*map_->button(B(a)), *map_->button(B(b))), 0)
          << map_->button(B(a))->getFileName() << " and " << map_->button(B(b))->getFileName();
    }
  }
}

TEST_F(Map, LaysOutEveryButtonAndEffectOnTheReferencePicture) {
  open();
  const eng::Size win{float(gametest::kWindowWidth), float(gametest::kWindowHeight)};
  const eng::Vec2 centre{win.width / 2, win.height / 2};
  // A map point computed here from the reference picture's size, not through the scene.
  const eng::Size ref = eng::Sprite::create("dressup_char.png")->getContentSize();
  // Both axes use sx(), measured from the window's centre, so the picture keeps its proportions.
  // For the make-up button at (186.5, 420) that gives 240 + (186.5 - 384) x 0.625 = 116.5625 and
  // 384 + (420 - 512) x 0.625 = 326.5.
  auto onMap = [&](float x, float y) {
    return eng::Vec2{centre.x + (x - ref.width / 2) * sx(), centre.y + (y - ref.height / 2) * sx()};
  };
  // onMap chooses how x and y are read: true for a point of the reference picture, false for a
  // design point whose axes are scaled apart, x by sx() and y by sy(). target is the number
  // ChangeScreen takes, which also names the button's timer.
  struct ButtonCase { B id; const char* file; bool onMap; float x, y; int z, target; };
  constexpr ButtonCase kButtons[] = {
      {B::Story, "btn_story.png", true, 411, 174, 0, 1},
      {B::MakeUp, "btn_velmora_makeup.png", true, 186.5f, 420, 0, 2},
      {B::BrideDressup, "btn_velmora_dressup.png", true, 655, 304, 0, 3},
      {B::GroomDressup, "btn_arvan_tovik_dressu.png", true, 595, 660.5f, 0, 4},
      {B::Wedding, "btn_wedding_day.png", true, 656, 890.5f, 0, 5},
      {B::Doli, "btn_doli_decoration.png", true, 371, 869.5f, 0, 6},
      {B::Johar, "btn_johar.png", true, 546, 412.5f, 0, 7},
      {B::Home, "btn_home.png", false, 55, 962, 9999, 8},
  };
  // A button added to the enum without a row here stops the build, so none can go unchecked.
  static_assert(std::size(kButtons) == LevelScreen::kButtonCount);
  for (const ButtonCase& c : kButtons) {
    SCOPED_TRACE(c.file);
    eng::Sprite* button = map_->button(c.id);
    EXPECT_EQ(button->getFileName(), c.file);
    const eng::Vec2 want = c.onMap ? onMap(c.x, c.y) : eng::Vec2{c.x * sx(), c.y * sy()};
    EXPECT_NEAR(button->getPosition().x, want.x, 1e-3);
    EXPECT_NEAR(button->getPosition().y, want.y, 1e-3);
    EXPECT_EQ(button->getLocalZOrder(), c.z);
    EXPECT_EQ(map_->targetOf(c.id), c.target);
    EXPECT_EQ(button->getOpacity(), 255);
    // Home has no turning tile, so the checks on a child would fail for it.
    if (c.id == B::Home) continue;
    // The turning tile behind the button, at its middle.
    ASSERT_EQ(button->getChildrenCount(), 1u);
    auto* back = dynamic_cast<eng::Sprite*>(button->getChildren().front().get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getFileName(), "default_tile_back.png");
    EXPECT_EQ(back->getTag(), 0);
    EXPECT_EQ(back->getLocalZOrder(), -1);
    // A child is placed in its parent's own unscaled coordinates, so the middle is half the
    // content size, with no sx() in it.
    EXPECT_EQ(back->getPosition(), (eng::Vec2{button->getContentSize().width / 2, button->getContentSize().height / 2}));
  }

  struct EffectCase { const char* name; eng::Node* node; eng::Vec2 at; int z; float scale; };
  const EffectCase kEffects[] = {
      {"fountain", map_->fountain(), onMap(270, 714), 1, sx()},
      {"fire", map_->fire(), onMap(460, 581), 1, sx()},
  };
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.node->getParent(), map_);
    EXPECT_NEAR(c.node->getPosition().x, c.at.x, 1e-3);
    EXPECT_NEAR(c.node->getPosition().y, c.at.y, 1e-3);
    EXPECT_EQ(c.node->getLocalZOrder(), c.z);
    EXPECT_FLOAT_EQ(c.node->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(c.node->getScaleY(), c.scale);
  }
  // The background and its spark stand in window coordinates.
  int backgrounds = 0, sparks = 0;
  // These two have no accessor, so they are looked for among the children: the background by its
  // file name, the spark as a particle system at depth 0. The fountain and the fire stand at depth
  // 1 and so cannot be counted as sparks.
  for (const auto& child : map_->getChildren()) {
    if (auto* sprite = dynamic_cast<eng::Sprite*>(child.get()); sprite && sprite->getFileName() == "option_screen_bg.png") {
      ++backgrounds;
      EXPECT_EQ(sprite->getPosition(), centre);
      EXPECT_EQ(sprite->getLocalZOrder(), 0);
      EXPECT_FLOAT_EQ(sprite->getScaleX(), sx());
    }
    if (dynamic_cast<eng::ParticleSystem*>(child.get()) && child->getLocalZOrder() == 0) {
      ++sparks;
      // In this window the point is (240, 384), the same as the centre, since sy() x 512 = 0.75 x
      // 512 = 384. The spark's scale is sy() on both axes, unlike the background's sx().
      EXPECT_EQ(child->getPosition(), (eng::Vec2{win.width * 0.5f, sy() * 512}));
      EXPECT_FLOAT_EQ(child->getScaleX(), sy());
      EXPECT_FLOAT_EQ(child->getScaleY(), sy());
    }
  }
  EXPECT_EQ(backgrounds, 1);
  EXPECT_EQ(sparks, 1);
}

// Each button wobbles, pauses 2 + 2u s with its own u, pulses, and starts over. Measured from
// the buttons' skew and scale over two whole rounds, for a few seeds of the shared engine.
TEST_F(Map, EveryButtonPausesItsOwnTwoToFourSecondsBetweenWobbleAndPulse) {
  constexpr uint32_t kSeeds[] = {1u, 20260101u, 4000000007u};
  constexpr int kRounds = 2;
  // The longest possible watch: each round allows 0.6 s for the wobble and the pulse and 4 s for
  // the longest pause, so two rounds take 9.2 s, with two frames to spare.
  const int maxFrames = framesFor(kRounds * (0.6f + 4.f)) + 2;
  std::vector<std::vector<double>> bySeed;
  for (uint32_t seed : kSeeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // Seeded before the scene is created, so that everything the scene draws comes from this seed.
    eng::sharedRandom().seed(seed);
    // map_ is still null in the first pass, which starts the game. Later passes replace the
    // running scene, and the step lets the new one take over before its layer is fetched.
    if (map_) {
      director().replaceScene(LevelScreen::createScene());
      step();
    } else {
      start(LevelScreen::createScene());
    }
    map_ = layer<LevelScreen>();
    ASSERT_TRUE(map_);
    std::vector<const eng::Node*> buttons;
    for (int b = 0; b < LevelScreen::kButtonCount; ++b) buttons.push_back(map_->button(B(b)));
    // watchIdle is a free function, so it gets the fixture's step() as a lambda and advances the
    // game itself while it samples all the buttons over the same frames.
    const auto rounds = gametest::watchIdle(buttons, sx(), kRounds, maxFrames, [this] { step(); });
    std::vector<double> pauses;
    for (int b = 0; b < LevelScreen::kButtonCount; ++b) {
      SCOPED_TRACE(testing::Message() << "button " << b);
      pauses.push_back(gametest::expectIdleRounds(rounds[size_t(b)], sx(), 2.0, 4.0));
    }
    // All pairs are compared, not only neighbours: two buttons sharing one draw would show the
    // same pause, to within a millisecond, wherever they stand in the list.
    for (size_t i = 0; i < pauses.size(); ++i)
      for (size_t j = i + 1; j < pauses.size(); ++j)
        EXPECT_GT(std::fabs(pauses[i] - pauses[j]), 1e-3) << "buttons " << i << " and " << j << " pause alike";
    bySeed.push_back(pauses);
  }
  // Whole lists are compared. Pauses drawn from a source that ignores the seed could differ
  // between buttons and yet repeat from one scene to the next.
  EXPECT_NE(bySeed[0], bySeed[1]) << "the pauses come from the shared engine";
  EXPECT_NE(bySeed[1], bySeed[2]);
}

TEST_F(Map, ATapPressesForHalfASecondEachWayAndBurstsOverTheMap) {
  open();
  // The children are noted before the tap, so the burst can be told from the emitters already
  // there as the child that is not in this list.
  std::vector<eng::Node*> before;
  for (const auto& child : map_->getChildren()) before.push_back(child.get());
  eng::Sprite* story = map_->button(B::Story);
  tapButton(B::Story);
  eng::ParticleSystem* burst = nullptr;
  for (const auto& child : map_->getChildren())
    if (std::find(before.begin(), before.end(), child.get()) == before.end())
      burst = dynamic_cast<eng::ParticleSystem*>(child.get());
  ASSERT_TRUE(burst) << "the tap burst";
  EXPECT_EQ(burst->getPosition(), story->getPosition());
  EXPECT_EQ(burst->getLocalZOrder(), 9999);
  EXPECT_FLOAT_EQ(burst->getScaleX(), sx());
  EXPECT_FLOAT_EQ(burst->getScaleY(), sx());
  // The idle animation's own scale waits for its pause of 2 s or more: this is the press alone.
  stepSeconds(0.5f);
  EXPECT_NEAR(story->getScaleX(), 0.9f * sx(), 0.01f * sx()) << "pressed in after 0.5 s";
  stepSeconds(0.4f);
  // The way back also takes 0.5 s, from 0.9 to 1. After 0.4 s it has covered four fifths of it:
  // 0.9 + 0.1 x 0.4 / 0.5 = 0.98.
  EXPECT_NEAR(story->getScaleX(), 0.98f * sx(), 0.01f * sx()) << "on its way back";
}

TEST_F(Map, AnUnknownTargetOnlyRunsTheCommonFirstSteps) {
  // The buttons use targets 1 to 8, so these are the values just outside both ends and a negative
  // one.
  constexpr int kTargets[] = {0, 9, -1};
  open();
  for (int target : kTargets) {
    SCOPED_TRACE(target);
    audio().clearEvents();
    // The audio list is emptied in each pass but the host's calls pile up, so the hide count is
    // compared with its value before the call.
    const size_t hides = host().count(hostmethod::kHideMoreButton.name);
    map_->ChangeScreen(target);
    step();
    EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopAllEffects), 1u);
    EXPECT_EQ(host().count(hostmethod::kHideMoreButton.name), hides + 1);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(runningSceneName(), "LevelScreen");
    EXPECT_TRUE(director().getTouchDispatcher().isEnabled()) << "the map stays usable";
  }
}

TEST_F(Map, CloudsTakeEitherPictureAndAHeightWithinTheirRange) {
  open();
  std::set<eng::Node*> seen;
  for (const auto& child : map_->getChildren()) seen.insert(child.get());
  constexpr int kClouds = 400;
  // The clouds are made by direct calls with no frame stepped in between, so none has flown or
  // been removed when they are counted and measured.
  for (int i = 0; i < kClouds; ++i) map_->CloudMoveLeftToRight(0.f);
  int second = 0;
  float lowest = 1e9f, highest = -1e9f;
  int found = 0;
  for (const auto& child : map_->getChildren()) {
    // Skips what the map held before the loop, its own first cloud among it, so that exactly the
    // 400 new ones are counted.
    if (seen.count(child.get())) continue;
    auto* cloud = dynamic_cast<eng::Sprite*>(child.get());
    ASSERT_TRUE(cloud);
    ++found;
    EXPECT_EQ(cloud->getLocalZOrder(), 50);
    EXPECT_EQ(cloud->getOpacity(), 200);
    EXPECT_FLOAT_EQ(cloud->getScaleX(), sx());
    second += cloud->getFileName() == "cloud_2.png";
    lowest = std::min(lowest, cloud->getPosition().y);
    highest = std::max(highest, cloud->getPosition().y);
  }
  ASSERT_EQ(found, kClouds);
  // d from 50 to 1000: the cloud flies at map height 1024 - d, which in this 480 x 768
  // window (the 768 x 1024 reference picture centred and scaled 0.625) is the window height
  // 384 + (512 - d) x 0.625: from 79 to 672.75, and always a whole d.
  static_assert(gametest::kWindowWidth == 480 && gametest::kWindowHeight == 768);
  EXPECT_GE(lowest, 79.f - 1e-3f);
  EXPECT_LE(highest, 672.75f + 1e-3f);
  EXPECT_LT(lowest, 141.5f) << "low clouds happen (d above 900)";
  EXPECT_GT(highest, 610.25f) << "high clouds happen (d below 150)";
  for (const auto& child : map_->getChildren()) {
    if (seen.count(child.get())) continue;
    // Turns the window height back into d. For a cloud at 79 this is 512 - (79 - 384) / 0.625 =
    // 512 + 488 = 1000, the upper end of the range.
    const float d = 512.f - (child->getPosition().y - 384.f) / 0.625f;
    EXPECT_NEAR(d, std::round(d), 1e-3f) << "a cloud at window height " << child->getPosition().y;
  }
  // Of 400 clouds, between 161 and 239 must show the second picture. An even choice gives about
  // 200, with a usual scatter of 10, so the limits lie about four times that away.
  EXPECT_GT(second, kClouds * 4 / 10);
  EXPECT_LT(second, kClouds * 6 / 10);
}

TEST_F(Map, ANewCloudStartsEveryTwentyToTwentyFiveSeconds) {
  // With this seed a period is redrawn below the time already waited (at about 48 s): the
  // cloud then leaves at once, and the next one must still wait a whole period.
  eng::sharedRandom().seed(12u);
  open();
  // Compared with the frame before only: a cloud gone may leave its address to the next.
  std::set<eng::Node*> before;
  std::vector<float> starts;
  float now = 0;
  // The length of the run goes with the seed: were all periods at their longest, the starts would
  // fall at 0, 27, 52 and 77 s, and only three would fit into 75 s.
  for (int frame = 0; frame < GameTest::framesFor(75.f); ++frame) {
    std::set<eng::Node*> clouds;
    for (const auto& child : map_->getChildren())
      if (child->getLocalZOrder() == 50) clouds.insert(child.get());
    // before is empty on the first pass, so the cloud that leaves as the map opens is recorded at
    // time 0.
    for (eng::Node* cloud : clouds)
      if (!before.count(cloud)) starts.push_back(now);
    before = std::move(clouds);
    step();
    now += gametest::kFrame;
  }
  ASSERT_GE(starts.size(), 4u);
  EXPECT_EQ(starts[0], 0.f) << "the first cloud leaves at once";
  // The period is drawn anew every 2 s, the first time 2 s after the map opens.
  EXPECT_GE(starts[1], 22.f - 0.05f);
  // The wait before the second cloud is longer than the later ones: 2 s until the first period is
  // drawn, then 20 to 25 s. The 0.05 s on either side allows for starts that can fall only on a
  // frame.
  EXPECT_LE(starts[1], 27.f + 0.05f);
  for (size_t i = 2; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], 20.f - 0.05f) << i << " at " << starts[i];
    EXPECT_LE(starts[i] - starts[i - 1], 25.f + 0.05f) << i;
  }
}

TEST_F(Map, OverlappingButtonsOpenTheFirstInOrder) {
  open();
  // All three buttons now lie on one spot. Home has depth 9999 and is drawn over Story, yet Story
  // takes the tap: the order in which buttons are tried decides, not the depth.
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
    // Set anew in each pass, because a tap that counts leaves the button at 250, which would shut
    // out the next case.
    map_->button(B::Home)->setOpacity(c.opacity);
    tapButton(B::Home);
    EXPECT_EQ(map_->isScheduled("8"), c.reacts);
    EXPECT_EQ(director().getTouchDispatcher().isEnabled(), !c.reacts);
    // Undoes what a counted tap leaves behind. The timer would otherwise still be there in the
    // next case, and with input off the next tap would never reach the map.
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
  // Input is switched on again by hand, so the second tap reaches the map and only the button's
  // opacity of 250, below the limit of 254, can turn it away.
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
  // The two actions are the idle animation, which runs from the start, and the press.
  EXPECT_EQ(map_->button(B::Home)->getNumberOfRunningActions(), 2u) << "press animation";
}

// One row for each target that is reached by a fade. The button is held as an int and turned back
// into B by the test; the name becomes the suffix of the test's name.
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
  // Cleared after the tap, so its click is not in the list and the counts below cover only the
  // second that follows.
  audio().clearEvents();
  // Stops three frames short of the second, where nothing may have happened yet; the four frames
  // after it end one frame past it. The margin absorbs rounding in the frame count while still
  // pinning the delay.
  step(GameTest::framesFor(1.f) - 3);
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopAllEffects), 0u);
  EXPECT_EQ(host().count(hostmethod::kHideMoreButton.name), 0u);
  step(4);
  // ChangeScreen has run: the loops are over before the next scene shows.
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopAllEffects), 1u);
  EXPECT_EQ(host().count(hostmethod::kHideMoreButton.name), 1u);
  step(2);
  EXPECT_TRUE(director().isInTransition());
  // Still fading after 0.3 s and done after 0.6 s: the two checks hold the length of the fade
  // between these bounds.
  stepSeconds(0.3f);
  EXPECT_TRUE(director().isInTransition());
  stepSeconds(0.3f);
  EXPECT_FALSE(director().isInTransition());
  EXPECT_EQ(runningSceneName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Targets, MapTarget,
                         testing::Values(TargetCase{"Story", B::Story, "StoryView"},
                                         TargetCase{"MakeUp", B::MakeUp, "MakeUpView"},
                                         TargetCase{"BrideDressup", B::BrideDressup, "DressupView"},
                                         TargetCase{"GroomDressup", B::GroomDressup, "GroomDressup"},
                                         TargetCase{"Wedding", B::Wedding, "WeddingDay"},
                                         TargetCase{"Doli", B::Doli, "DoliDecor"},
                                         TargetCase{"Home", B::Home, "MainScreen"}),
                         [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

TEST_F(Map, TheJoharReplacesTheMapWithoutAFadeOneSecondLater) {
  open();
  tapButton(B::Johar);
  step(GameTest::framesFor(1.f) - 3);
  EXPECT_EQ(runningSceneName(), "LevelScreen");
  // Two frames past the second the new scene is already the running one, which leaves no room for
  // a fade.
  step(5);
  EXPECT_FALSE(director().isInTransition());
  EXPECT_EQ(runningSceneName(), "JoharView");
  EXPECT_TRUE(director().getTouchDispatcher().isEnabled());
}

// A host that brings an activity's files in after start (the browser): the tap asks for them,
// the map stays usable with a line under the button, and the activity opens once they are in.
class MapPacks : public Map {
 protected:
  void SetUp() override {
    Map::SetUp();
    // Answers each progress query with the current progress_, whichever scene is asked about, and
    // notes the scene's name. A test steers the download by changing progress_ between frames.
    host().onCall(hostmethod::kScenePackProgress.name, [this](const std::vector<HostValue>& args) {
      asked_.push_back(std::get<std::string>(args.at(0)));
      return HostValue{progress_};
    });
  }
  size_t requests() { return host().count(hostmethod::kRequestScenePack.name); }
  // What the host reports: a fraction from 0 up to 1, where 1 means the files are in, and a
  // negative value for a failed fetch. It starts part of the way, so a tap has to wait unless a
  // test sets it otherwise.
  float progress_ = 0.42f;
  std::vector<std::string> asked_;
};

TEST_F(MapPacks, ATapOnAnActivityStillOnItsWayShowsItsProgressThenOpensIt) {
  open();
  tapButton(B::MakeUp);
  ASSERT_EQ(requests(), 1u);
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kRequestScenePack.name)[0][0]), "MakeUpView");
  EXPECT_EQ(map_->waitingFor(), B::MakeUp);
  ASSERT_TRUE(map_->packLine()->isVisible());
  EXPECT_EQ(map_->packLine()->getString(), "Loading 42%");
  // Under the make-up's button, inside the window.
  const eng::Rect line = map_->packLine()->getBoundingBox();
  const eng::Sprite* button = map_->button(B::MakeUp);
  // Heights grow upwards, so a line below the button has its top edge under the button's middle.
  EXPECT_LT(line.maxY(), button->getPosition().y);
  // The line need not be centred on the button: it may stand off to the side by up to the button's
  // width on screen.
  EXPECT_NEAR(line.midX(), button->getPosition().x, button->getContentSize().width * sx());
  EXPECT_GE(line.minX(), 0.f);
  // On its dark band, which lies behind it and holds the whole line.
  const eng::Rect band = map_->packBand()->getBoundingBox();
  EXPECT_TRUE(map_->packBand()->isVisible());
  EXPECT_LT(map_->packBand()->getLocalZOrder(), map_->packLine()->getLocalZOrder());
  EXPECT_LE(band.minX(), line.minX());
  EXPECT_GE(band.maxX(), line.maxX());
  EXPECT_LE(band.minY(), line.minY());
  EXPECT_GE(band.maxY(), line.maxY());
  EXPECT_TRUE(director().getTouchDispatcher().isEnabled()) << "the map stays usable meanwhile";
  EXPECT_EQ(map_->button(B::MakeUp)->getOpacity(), 255);

  tapButton(B::MakeUp);
  EXPECT_EQ(requests(), 1u) << "a second tap while it loads asks nothing more";
  // 99.9 per cent is cut down to 99; rounding it would show 100 while the activity still cannot
  // open.
  progress_ = 0.999f;
  step();
  EXPECT_EQ(map_->packLine()->getString(), "Loading 99%") << "never 100% before it is in";
  stepSeconds(5.f);
  EXPECT_EQ(runningSceneName(), "LevelScreen");

  progress_ = 1.f;
  // No tap here: the map itself asks for the progress as frames pass, and carries out the waiting
  // tap once it reads 1.
  step();
  EXPECT_FALSE(map_->packLine()->isVisible());
  EXPECT_FALSE(map_->packBand()->isVisible());
  EXPECT_EQ(map_->button(B::MakeUp)->getOpacity(), 250) << "then it is the ordinary tap";
  EXPECT_FALSE(director().getTouchDispatcher().isEnabled());
  stepSeconds(2.f);
  EXPECT_EQ(runningSceneName(), "MakeUpView");
  EXPECT_EQ(asked_.back(), "MakeUpView");
}

TEST_F(MapPacks, AFailedFetchSaysSoInOneLineAndATapTriesAgain) {
  open();
  tapButton(B::Wedding);
  progress_ = -1.f;
  step();
  ASSERT_TRUE(map_->packLine()->isVisible());
  EXPECT_EQ(map_->packLine()->getString(), "Cannot load the wedding day. Tap to try again.");
  const eng::Rect line = map_->packLine()->getBoundingBox();
  const eng::Size win = director().getWinSize();
  const eng::Rect band = map_->packBand()->getBoundingBox();
  EXPECT_GT(band.minX(), 0.f);
  EXPECT_LT(band.maxX(), win.width) << "one line on its band, inside the window";
  EXPECT_LE(band.minX(), line.minX());
  EXPECT_GE(band.maxX(), line.maxX());
  EXPECT_LE(line.maxY(), win.height);
  // Text wrapped onto a second line would be at least about two font sizes high, so a smaller
  // height shows that it stayed on one.
  EXPECT_LT(line.size.height, 2.f * map_->packLine()->getSystemFontSize()) << "one line";
  EXPECT_NEAR(line.midY(), map_->packLine()->getPosition().y, 1.f);

  // The map is still the map: another activity that is ready opens.
  progress_ = -1.f;
  tapButton(B::Wedding);
  // During a download a second tap asks for nothing, but a failure ends the wait, so this tap
  // sends a new request.
  EXPECT_EQ(requests(), 2u) << "a tap after the failure asks again";
  progress_ = 0.1f;
  step();
  EXPECT_EQ(map_->packLine()->getString(), "Loading 10%");
  progress_ = 1.f;
  // With progress_ at 1 the make-believe host calls both activities ready. The latest tap must
  // win: Story opens and the wedding day, still waited for, must not.
  tapButton(B::Story);
  EXPECT_FALSE(map_->packLine()->isVisible()) << "the ready one opens; the waiting one is forgotten";
  stepSeconds(2.f);
  EXPECT_EQ(runningSceneName(), "StoryView");
}

TEST_F(MapPacks, AReadyActivityAndHomeOpenAtOnceAsEver) {
  progress_ = 1.f;
  open();
  tapButton(B::Home);
  EXPECT_EQ(requests(), 0u);
  EXPECT_FALSE(map_->packLine()->isVisible());
  EXPECT_EQ(map_->button(B::Home)->getOpacity(), 250);
}

// A tap on each button's place, worked out from its map point for this 480 x 768 window (the
// home button's from its window point), opens its activity.
TEST_F(Map, EveryButtonOpensItsActivity) {
  struct Case { B button; float x, y; const char* scene; };
  // The points are written out as numbers instead of being read from the buttons, so a button that
  // has moved is missed by its tap. Home is a window point: 55 x 0.625 = 34.375 and 962 x 0.75 =
  // 721.5.
  constexpr Case kCases[] = {
      {B::Story, 256.875f, 172.75f, "StoryView"},        {B::MakeUp, 116.5625f, 326.5f, "MakeUpView"},
      {B::BrideDressup, 409.375f, 254.f, "DressupView"}, {B::GroomDressup, 371.875f, 476.8125f, "GroomDressup"},
      {B::Wedding, 410.f, 620.5625f, "WeddingDay"},     {B::Doli, 231.875f, 607.4375f, "DoliDecor"},
      {B::Johar, 341.25f, 321.8125f, "JoharView"},        {B::Home, 34.375f, 721.5f, "MainScreen"},
  };
  static_assert(std::size(kCases) == LevelScreen::kButtonCount);
  static_assert(gametest::kWindowWidth == 480 && gametest::kWindowHeight == 768);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.scene);
    // Each case needs a fresh map, since the case before it ended in another scene; open() also
    // points map_ at the new layer.
    open();
    EXPECT_TRUE(map_->opens(c.button));
    tapWindow({c.x, c.y});
    // Two seconds cover the one-second delay and the fade after it.
    stepSeconds(2.f);
    EXPECT_EQ(runningSceneName(), c.scene);
  }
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
  // Map x -550: 240 + (-550 - 384) x 0.625 in this 480-wide window, a frame's flight at most.
  EXPECT_NEAR(x, -343.75f, 1.f);
  stepSeconds(10.f);
  EXPECT_FLOAT_EQ(cloud->getPosition().y, y);
  EXPECT_GT(cloud->getPosition().x, x);
  // The cloud timer exists once its period has been drawn (every 2 s).
  EXPECT_TRUE(map_->isScheduled(LevelScreen::kCloudTimer));
  // Brings the total to 19.5 s, just past the 19 s flight. The next cloud cannot leave before 22
  // s, so no later cloud can have taken over this one's address.
  stepSeconds(9.5f);
  size_t left = 0;
  for (const auto& child : map_->getChildren())
    if (child.get() == cloud) ++left;
  EXPECT_EQ(left, 0u) << "removed after its 19 s flight";
}

TEST_F(Map, BirdsCallEverySixSeconds) {
  open();
  // Counts over the whole event list, which this test never clears, so each result is a running
  // total that includes the call made as the map opens.
  auto birds = [&] {
    size_t n = 0;
    for (const eng::AudioEvent& e : audio().events())
      if (e.kind == eng::AudioEvent::Kind::PlayEffect && e.file.rfind("op_screen_bird_", 0) == 0) {
        EXPECT_FALSE(e.loop);
        // The prefix op_screen_bird_ is 15 characters long, so index 15 is the digit after it,
        // which must be from 1 to 4.
        const int k = e.file[15] - '0';
        EXPECT_TRUE(k >= 1 && k <= 4) << e.file;
        ++n;
      }
    return n;
  };
  EXPECT_EQ(birds(), 1u);
  // Stopping three frames early keeps the checks clear of the moment of a call: they fall just
  // before 6, 12 and 18 s, with one, two and three calls made.
  stepSeconds(6.f - 3 * gametest::kFrame);
  EXPECT_EQ(birds(), 1u);
  stepSeconds(6.f);
  EXPECT_EQ(birds(), 2u);
  stepSeconds(6.f);
  EXPECT_EQ(birds(), 3u);
}

}  // namespace
