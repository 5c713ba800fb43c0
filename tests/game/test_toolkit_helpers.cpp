// createSprite / AddParticle and the two instant actions of the game, on a running scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game_fixture.h"
#include "toolkit/GameActions.h"
#include "toolkit/NodeHelpers.h"

namespace {

// Tries the game's node helpers and its two timed actions on an empty running scene. SetUp hangs
// one layer, root_, in the scene and starts it, so that whatever a test attaches there is updated
// by each step. The tests then step to just before and just after a moment that matters, and read
// the result from the node or from the recorded audio events.
class Helpers : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    scene_ = eng::Scene::create();
    root_ = eng::Layer::create();
    scene_->addChild(root_);
    start(scene_);
  }
  eng::ScenePtr scene_;
  std::shared_ptr<eng::Layer> root_;
};

TEST_F(Helpers, CreateSpritePlacesTagsAndOrders) {
  auto parent = createSprite(root_.get(), "btn_story.png", {10, 20}, 7, 3);
  auto behind = createSprite(parent.get(), "default_tile_back.png", {1, 2}, 0, -1);
  auto front = createSprite(parent.get(), "btn_home.png", {3, 4}, 5, 1);
  EXPECT_EQ(parent->getParent(), root_.get());
  EXPECT_EQ(parent->getPosition(), (eng::Vec2{10, 20}));
  EXPECT_EQ(parent->getTag(), 7);
  EXPECT_EQ(parent->getLocalZOrder(), 3);
  EXPECT_EQ(parent->getFileName(), "btn_story.png");
  EXPECT_EQ(behind->getTag(), 0);
  EXPECT_EQ(behind->getLocalZOrder(), -1);
  // Children below z 0 draw before the parent's own picture.
  ASSERT_EQ(parent->getChildren().size(), 2u);
  EXPECT_EQ(parent->getChildren().front().get(), behind.get());
  EXPECT_EQ(parent->getChildByTag(5), front.get());
}

TEST_F(Helpers, AddParticleFlagsDecideEmissionAndRemoval) {
  // The two flags work independently: the first alone decides whether the emitter is active after
  // the call, the second alone whether it is gone from the tree once its particles have died.
  struct Case { bool stopAtOnce, removeWhenDone; bool activeAfterCall; bool inTreeAtTheEnd; };
  constexpr Case kCases[] = {
      {false, false, true, true},
      {false, true, true, false},
      {true, false, false, true},
      {true, true, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.stopAtOnce << c.removeWhenDone);
    auto emitter = AddParticle(root_.get(), "LevelbuttonTap.plist", {100, 200}, c.stopAtOnce, c.removeWhenDone, 9);
    ASSERT_TRUE(emitter);
    EXPECT_EQ(emitter->getPosition(), (eng::Vec2{100, 200}));
    EXPECT_EQ(emitter->getLocalZOrder(), 9);
    EXPECT_EQ(emitter->getParent(), root_.get());
    EXPECT_EQ(emitter->isActive(), c.activeAfterCall);
    if (c.stopAtOnce) {
      step(30);
      EXPECT_EQ(emitter->getParticleCount(), 0u) << "emits nothing after the stop";
    }
    // The tap burst is finite: well past its duration and its particles' lives.
    ASSERT_GT(emitter->getDuration(), 0.f);
    stepSeconds(emitter->getDuration() + 6.f);
    EXPECT_EQ(emitter->getParent() == root_.get(), c.inTreeAtTheEnd);
    // Clears away the emitters that stay by design, so that each case starts with an empty layer.
    emitter->removeFromParent();
  }
}

TEST_F(Helpers, ImageChangeSwapsThePictureAfterItsDurationForGood) {
  auto sprite = createSprite(root_.get(), "cloud_1.png", {50, 50}, 0, 0);
  auto change = ImageChange::create("cloud_2.png", 0.5f);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->getFileName(), "cloud_2.png");
  sprite->runAction(change);
  // Stops about two frames early, and the four frames below end about two late, so the swap is
  // tied to the duration without depending on the exact frame.
  stepSeconds(0.5f - 2 * gametest::kFrame);
  EXPECT_EQ(sprite->getFileName(), "cloud_1.png");
  step(4);
  EXPECT_EQ(sprite->getFileName(), "cloud_2.png");
  // The extra second shows that the new picture stays once the action has ended and left the
  // sprite.
  stepSeconds(1.f);
  EXPECT_EQ(sprite->getFileName(), "cloud_2.png");
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(Helpers, ImageChangeTakesExactlyItsDurationInASequence) {
  auto sprite = createSprite(root_.get(), "cloud_1.png", {50, 50}, 0, 0);
  bool after = false;
  // The callback can run only when the image change reports itself done. An action that swapped
  // the picture but counted as instant would set the flag at once and fail the first check.
  sprite->runAction(eng::Sequence::create(
      {ImageChange::create("cloud_2.png", 0.5f), eng::CallFunc::create([&] { after = true; })}));
  stepSeconds(0.5f - 2 * gametest::kFrame);
  EXPECT_FALSE(after);
  step(4);
  EXPECT_TRUE(after);
}

TEST_F(Helpers, ActionsRefuseDurationsTheEngineRefuses) {
  struct Case { float duration; bool made; };
  // Zero is a valid duration; a negative, NaN or infinite one makes create return null instead of
  // an action.
  const Case kCases[] = {{0.f, true}, {0.5f, true}, {-1.f, false},
                         {std::numeric_limits<float>::quiet_NaN(), false},
                         {std::numeric_limits<float>::infinity(), false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.duration);
    EXPECT_EQ(ImageChange::create("cloud_2.png", c.duration) != nullptr, c.made);
    EXPECT_EQ(SoundAction::create("btn.mp3", c.duration, 0) != nullptr, c.made);
  }
}

TEST_F(Helpers, CopiesKeepFileDurationAndLoop) {
  auto image = ImageChange::create("cloud_2.png", 0.75f);
  auto imageCopy = std::dynamic_pointer_cast<ImageChange>(image->clone());
  ASSERT_TRUE(imageCopy);
  EXPECT_EQ(imageCopy->getFileName(), "cloud_2.png");
  EXPECT_EQ(imageCopy->getDuration(), 0.75f);
  auto sound = SoundAction::create("how am i looking.mp3", 5.f, 3);
  // Reversing a sound gives the same sound again, with file, duration and loop value unchanged.
  // Neither copy has been started, so its sound id is still 0.
  for (const eng::ActionPtr& copy : {sound->clone(), sound->reverse()}) {
    auto s = std::dynamic_pointer_cast<SoundAction>(copy);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getFileName(), "how am i looking.mp3");
    EXPECT_EQ(s->getDuration(), 5.f);
    EXPECT_EQ(s->getIDD(), 3);
    EXPECT_EQ(s->getID(), 0u);
  }
}

TEST_F(Helpers, SoundActionPlaysFromStartAndStopsItsOwnSound) {
  struct Case { int32_t loop; bool loops; bool stopEarly; };
  // Any loop value other than 0 means looping, negative ones included: -3 loops just as 1 does.
  constexpr Case kCases[] = {{0, false, false}, {1, true, false}, {-3, true, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.loop);
    // The log is shared by all cases, so it is emptied for the single play event expected below to
    // be this case's own.
    audio().clearEvents();
    auto node = createSprite(root_.get(), "btn_home.png", {0, 0}, 0, 0);
    auto sound = SoundAction::create("btn.mp3", 5.f, c.loop);
    node->runAction(sound);
    step();
    const auto& events = audio().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, eng::AudioEvent::Kind::PlayEffect);
    EXPECT_EQ(events[0].loop, c.loops);
    EXPECT_NE(sound->getID(), 0u);
    EXPECT_EQ(sound->getID(), events[0].id);
    if (c.stopEarly) {
      stepSeconds(1.f);
      // Cutting the action short after about 1 s of its 5 must silence the sound as well, which
      // matters most for a looping one.
      node->stopAllActions();
    } else {
      // One frame has already run, so this wait ends about two frames before the 5 s are up, and
      // the four frames after it end about two past them.
      stepSeconds(5.f - 3 * gametest::kFrame);
      EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopEffect), 0u) << "not before its duration";
      step(4);
    }
    const long stop = findEvent(eng::AudioEvent::Kind::StopEffect);
    ASSERT_GE(stop, 0);
    // The stop must carry the id handed out at the start, so that other sounds playing at the time
    // are left alone.
    EXPECT_EQ(audio().events()[stop].id, sound->getID());
    node->removeFromParent();
  }
}

TEST_F(Helpers, SoundActionStoppedBeforeStartStopsNothingReal) {
  auto sound = SoundAction::create("btn.mp3", 1.f, 0);
  sound->stop();
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::PlayEffect), 0u);
  // The stop is made, with the id a sound never has, so the player's stopping ignores it.
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopEffect), 1u);
  const long stop = findEvent(eng::AudioEvent::Kind::StopEffect);
  ASSERT_GE(stop, 0);
  EXPECT_EQ(audio().events()[stop].id, 0u);
}

}  // namespace
