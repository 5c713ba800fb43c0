// The johar scene: the bride between the two altars, the timeline of her fade, the fire
// that goes on, preview, the way back that silences the fire at once, and skeletons that
// lack what the scene asks of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "game_fixture.h"
#include "shell/LookState.h"
#include "story/JoharView.h"
#include "toolkit/SettingsMenu.h"

namespace {

using gametest::GameTest;
using Item = SettingsMenu::Item;
using composer::BrideLayer;

// Each test sets up its look or its skeleton files first and calls open() after that, as the scene
// is built there. Every line logged while the test runs is kept in log_, so tests can check how
// often a message came as well as that it came.
class Johar : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The sink holds a pointer to this fixture, so TearDown takes it out before anything else; a
    // line logged later would otherwise be written into a fixture that is going away.
    eng::setLogSink([this](const std::string& line) { log_.push_back(line); });
  }
  void TearDown() override {
    eng::setLogSink(nullptr);
    GameTest::TearDown();
  }
  void open() {
    start(JoharView::createScene());
    johar_ = layer<JoharView>();
    ASSERT_TRUE(johar_);
  }
  // Counts whole lines only; loggedContaining is for messages where just a part is known.
  size_t logged(const std::string& line) const { return size_t(std::count(log_.begin(), log_.end(), line)); }
  size_t loggedContaining(const std::string& part) const {
    size_t n = 0;
    for (const std::string& l : log_)
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
  // Counts both ways of stopping, so a zero means the fire was cut neither by a stop of everything
  // nor by a stop of single effects.
  size_t fireStops() const {
    return eventsOf(eng::AudioEvent::Kind::StopAllEffects) + eventsOf(eng::AudioEvent::Kind::StopEffect);
  }

  JoharView* johar_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(Johar, TheBrideStandsBetweenTheAltarsUntintedAndStill) {
  // Set before open() because the layers take their pictures from these numbers: hair 2 gives
  // makeup_hair_2.png, necklace 3 gives makeup_necklace_3.png. The percentages are above zero on
  // purpose of the checks below, which expect no tint in spite of them.
  look().HairNo = 2;
  look().Hairpercent = 40;
  look().DressPercent = 70;
  look().NeckLaceNo = 3;
  look().NecklacePercent = 20;
  open();
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name).at(0)[0]), "Velmora2 : JoharView");
  // The height is scaled by sy(), and so are both axes of the altars below, which keeps their
  // proportions whatever the window's shape.
  const eng::Vec2 altar{gametest::kWindowWidth / 2.f, -260 * sy()};
  struct Case { eng::SkeletonAnimation* node; int z; };
  // The z orders 1 and 50 enclose the bride's 22, which puts her between the two.
  const Case kAltars[] = {{johar_->backAnimation(), 1}, {johar_->frontAnimation(), 50}};
  for (const Case& c : kAltars) {
    ASSERT_TRUE(c.node->isValid());
    EXPECT_EQ(c.node->getLocalZOrder(), c.z);
    EXPECT_NEAR(c.node->getPosition().x, altar.x, 1e-3);
    EXPECT_NEAR(c.node->getPosition().y, altar.y, 1e-3);
    EXPECT_FLOAT_EQ(c.node->getScaleX(), sy());
    EXPECT_FLOAT_EQ(c.node->getScaleY(), sy());
    EXPECT_EQ(c.node->currentAnimation(0), "animation1");
  }
  const composer::ComposedCharacter& bride = johar_->bride();
  eng::Layer* box = bride.container.get();
  EXPECT_EQ(box->getParent(), johar_);
  EXPECT_EQ(box->getLocalZOrder(), 22);
  EXPECT_EQ(box->getPosition(), (eng::Vec2{0, 130 * sy()}));
  EXPECT_EQ(box->getAnchorPoint(), (eng::Vec2{0.5f, 0.f}));
  EXPECT_EQ(bride.tinterCount, 0);
  // A slot of the bride may be empty, hence the null check; the layers that exist must carry no
  // program state of their own, which a tint would need.
  for (const auto& layer : bride.layers) {
    if (layer) {
      EXPECT_EQ(layer->getProgramState(), nullptr) << layer->getFileName();
    }
  }
  EXPECT_EQ(bride.layer(BrideLayer::Hair)->getFileName(), "makeup_hair_2.png");
  EXPECT_EQ(bride.layer(BrideLayer::Necklace)->getFileName(), "makeup_necklace_3.png");
  EXPECT_EQ(johar_->settings()->menu()->getLocalZOrder(), 110);

  // Drawn over the back altar and under the front one.
  const auto& children = johar_->getChildren();
  // Gives the place among the children, or -1 for a node that is not a child of the scene.
  auto indexOf = [&](const eng::Node* n) {
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i].get() == n) return long(i);
    return -1L;
  };
  EXPECT_LT(indexOf(johar_->backAnimation()), indexOf(box));
  EXPECT_LT(indexOf(box), indexOf(johar_->frontAnimation()));

  // One line per animation of the front altar, with its length.
  for (const auto& [name, seconds] : johar_->frontAnimation()->animations()) {
    // The text must match the scene's line to the last digit: %f writes six decimals, so a length
    // of one second reads 1.000000.
    char line[96];
    std::snprintf(line, sizeof line, "animation= %s,%f", name.c_str(), double(seconds));
    EXPECT_EQ(logged(line), 1u) << line;
  }
  EXPECT_EQ(effectsPlayed(JoharView::kFireSound), 1u);
  // The sound is started once, so it is the loop flag that keeps it burning for the rest of the
  // scene.
  const long fire = findEvent(eng::AudioEvent::Kind::PlayEffect, JoharView::kFireSound);
  EXPECT_TRUE(audio().events()[size_t(fire)].loop);

  stepSeconds(2.f);
  EXPECT_FLOAT_EQ(box->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(box->getScaleY(), 0.8f) << "no breathing here";
}

TEST_F(Johar, SheFadesAtFiveAndAHalfAndIsGoneAtSixWhileTheFireGoesOn) {
  open();
  eng::Layer* box = johar_->bride().container.get();
  const size_t layers = box->getChildrenCount();
  ASSERT_EQ(layers, 23u);
  // Stops two frames short of the fade, so that rounding to whole frames cannot let it begin. Some
  // layers are at opacity 0 already, which is why both extremes are accepted.
  step(GameTest::framesFor(JoharView::kFadeAt) - 2);
  for (const auto& layer : box->getChildren()) {
    const uint8_t opacity = layer->getOpacity();
    EXPECT_TRUE(opacity == 255 || opacity == 0) << "untouched before 5.5 s";
  }
  EXPECT_EQ(box->getChildrenCount(), layers);
  // The clock now stands at 5.75 s less two frames, inside the fade from 5.5 to 6 s. The further
  // 0.3 s below brings it to 6.05 s less two frames, when the layers have been removed.
  stepSeconds(0.25f);
  EXPECT_EQ(box->getChildrenCount(), layers);
  eng::Sprite* hair = johar_->bride().layer(BrideLayer::Hair);
  EXPECT_GT(hair->getOpacity(), 0);
  EXPECT_LT(hair->getOpacity(), 255) << "half way through its fade";
  stepSeconds(0.3f);
  EXPECT_EQ(box->getChildrenCount(), 0u);
  EXPECT_EQ(box->getParent(), johar_) << "the container stays, empty";

  // Both altars loop on, and the fire was never stopped.
  for (eng::SkeletonAnimation* altar : {johar_->backAnimation(), johar_->frontAnimation()})
    EXPECT_EQ(altar->currentAnimation(0), "animation2");
  stepSeconds(3.1f);   // a whole round of the loop
  for (eng::SkeletonAnimation* altar : {johar_->backAnimation(), johar_->frontAnimation()})
    EXPECT_EQ(altar->currentAnimation(0), "animation2");
  EXPECT_EQ(fireStops(), 0u);
  EXPECT_EQ(runningSceneName(), "JoharView");
}

TEST_F(Johar, PreviewRefusesTheSceneButTheFadeKeepsItsTime) {
  open();
  const eng::Touch touch{1, {100, 100}, {100, 100}, {100, 100}};
  EXPECT_TRUE(johar_->onTouchBegan(touch));
  tapWindow({200, 300});
  EXPECT_EQ(loggedContaining("Vec2("), 1u) << "the end of a touch is logged";
  tapNode(johar_->settings()->item(Item::Settings));
  stepSeconds(0.7f);
  tapNode(johar_->settings()->item(Item::Preview));
  ASSERT_TRUE(look().isPreviewOn);
  EXPECT_FALSE(johar_->onTouchBegan(touch));
  EXPECT_FALSE(johar_->settings()->item(Item::Settings)->isVisible());
  // With the 0.7 s already spent the clock passes 6.2 s, beyond the end of the fade. A fade that
  // preview had paused or started afresh would still have its layers here.
  stepSeconds(JoharView::kFadeAt);
  EXPECT_EQ(johar_->bride().container->getChildrenCount(), 0u);
}

TEST_F(Johar, LeavingSilencesTheFireAtOnceAndTheFadeNeverRuns) {
  open();
  stepSeconds(1.f);
  tapNode(johar_->settings()->item(Item::Settings));
  stepSeconds(0.7f);
  // Drops what was recorded so far, so the stops counted below come from the way back alone. The
  // list is not cleared again, so the later 2 includes this first stop.
  audio().clearEvents();
  tapNode(johar_->settings()->item(Item::Back));
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopAllEffects), 1u) << "before the half-second wait";
  // 0.45 s is just within the half-second wait; the next 0.1 s makes 0.55 s and carries it over
  // into the transition.
  stepSeconds(0.45f);
  EXPECT_EQ(runningSceneName(), "JoharView");
  stepSeconds(0.1f);
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopAllEffects), 2u) << "once more on the way out";
  EXPECT_TRUE(director().isInTransition());
  stepSeconds(0.6f);
  EXPECT_EQ(runningSceneName(), "LevelScreen");
  stepSeconds(4.f);   // past the 5.5 s the fade would have come at
  EXPECT_EQ(runningSceneName(), "LevelScreen");
}

// Altars made from files that lack an animation or an atlas region.
class BrokenAltars : public Johar {
 protected:
  // The test's folder comes first in the search paths, so a file written there stands in for the
  // asset of the same name, while everything else is still found among the real assets. Files have
  // to be written before open().
  void SetUp() override {
    Johar::SetUp();
    dir_ = writablePath() + "/altars";
    std::filesystem::create_directories(dir_);
    engine().files().setSearchPaths({dir_, VELMORA_ASSET_DIR});
  }
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the scene reads it.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }
  // The argument goes in between the braces of "animations" as it is, so it must be complete name
  // and value pairs, joined by commas when there are several.
  static std::string skeleton(const std::string& animations) {
    return R"({"bones": [{"name": "root"}], "slots": [{"name": "flame", "bone": "root", "attachment": "flame"}],
              "skins": {"default": {"flame": {"flame": {"width": 10, "height": 10}}}},
              "animations": {)" + animations + "}}";
  }
  static std::string atlas(const std::string& region) {
    return "\nflame.png\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n" + region +
           "\n  rotate: false\n  xy: 0, 0\n  size: 10, 10\n  orig: 10, 10\n  offset: 0, 0\n  index: -1\n";
  }
  std::string dir_;
};

// One second long: this gives the 1.000000 in the logged length and decides when animation1 hands
// over to animation2.
constexpr const char* kSpin = R"({"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}})";

TEST_F(BrokenAltars, AMissingAnimationIsOneLineAndTheSceneGoesOn) {
  write("johar_back.json", skeleton(std::string("\"animation2\": ") + kSpin));
  write("johar_back.atlas", atlas("flame"));
  write("johar_front.json", skeleton(std::string("\"other\": ") + kSpin));
  write("johar_front.atlas", atlas("flame"));
  open();
  EXPECT_EQ(loggedContaining("johar_back.json has no animation1"), 1u);
  // Lacking both animations still makes a single line, which names the two together.
  EXPECT_EQ(loggedContaining("johar_front.json has no animation1 or animation2"), 1u);
  EXPECT_EQ(johar_->backAnimation()->currentAnimation(0), "animation2") << "the loop starts at once";
  EXPECT_EQ(johar_->frontAnimation()->currentAnimation(0), "");
  EXPECT_EQ(logged("animation= other,1.000000"), 1u);
  stepSeconds(6.1f);
  EXPECT_EQ(johar_->bride().container->getChildrenCount(), 0u);
  EXPECT_EQ(johar_->backAnimation()->currentAnimation(0), "animation2");
}

TEST_F(BrokenAltars, AMissingRegionOrADamagedFileStillLeavesAScene) {
  // Both animations are present, so the region is the only thing the back altar lacks, and it has
  // to stay valid and play on without it.
  write("johar_back.json", skeleton(std::string("\"animation1\": ") + kSpin + ", \"animation2\": " + kSpin));
  write("johar_back.atlas", atlas("ember"));   // no "flame" region
  write("johar_front.json", "{\"bones\": [");
  write("johar_front.atlas", atlas("flame"));
  open();
  EXPECT_TRUE(johar_->backAnimation()->isValid());
  EXPECT_EQ(loggedContaining("have no region in johar_back.atlas"), 1u);
  EXPECT_EQ(johar_->backAnimation()->currentAnimation(0), "animation1");
  EXPECT_FALSE(johar_->frontAnimation()->isValid());
  // The part searched for ends before the animation's name, so it would catch either wording, one
  // animation missing or both.
  EXPECT_EQ(loggedContaining("johar_front.json has no"), 0u) << "the damaged file is the engine's one line";
  // Half a second past the end of the one-second animation1, so the loop must have taken over.
  stepSeconds(1.5f);
  EXPECT_EQ(johar_->backAnimation()->currentAnimation(0), "animation2");
  EXPECT_EQ(runningSceneName(), "JoharView");
}

}  // namespace
