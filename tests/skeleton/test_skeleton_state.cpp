/*
 * Checks how eng::SkeletonState plays animations over the setup pose and turns the result into
 * world transforms for bones and current values for slots. A test builds a state on the shared
 * fixture data, sets or queues animations on numbered tracks, advances time with update and then
 * reads the pose. Key values are laid over the setup pose, so a bone without keys keeps its setup
 * values. The queue tests depend on total elapsed time, which update adds up from one call to the
 * next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/skeleton/skeleton_data.h"
#include "engine/skeleton/skeleton_state.h"
#include "support/test_support.h"

namespace {

// Loads the fixture anew on each call, so no two states share data. The check is an EXPECT because
// a fatal ASSERT cannot be used in a function that returns a value.
std::shared_ptr<const eng::SkeletonData> tiny() {
  const std::string text = testsupport::readFile(std::string(VELMORA_TEST_DATA) + "/skeleton/tiny.json");
  auto d = std::make_shared<eng::SkeletonData>(eng::parseSkeletonJson(text, 1.f, "tiny.json"));
  EXPECT_TRUE(d->valid);
  return d;
}

struct Pose {
  float x, y, rotation, scale;
};

// Reads the pose back from the world matrix. (a, b) is where the bone's x axis ends up, so its
// angle is the rotation and its length the scale: (0, 2) would give 90 degrees and scale 2. The
// scale along y is not looked at.
Pose pose(const eng::SkeletonState& s, int bone) {
  const eng::Affine& w = s.boneWorld()[size_t(bone)];
  return {w.tx, w.ty, std::atan2(w.b, w.a) * 180.f / eng::kPi, std::hypot(w.a, w.b)};
}

void expectPose(const eng::SkeletonState& s, int bone, Pose want, const std::string& what) {
  const Pose got = pose(s, bone);
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  // Angles are compared modulo a full turn, because atan2 may return -180 where 180 is expected;
  // the difference of 360 then counts as zero.
  EXPECT_NEAR(std::remainder(got.rotation - want.rotation, 360.f), 0.f, 1e-3f) << what << " rotation " << got.rotation;
  EXPECT_NEAR(got.scale, want.scale, 1e-4f) << what;
}

// Positions in the fixture's bone list; the root is 0.
constexpr int kArm = 1, kHand = 2;

TEST(SkeletonState, SetupPoseChainsBonesParentFirst) {
  eng::SkeletonState s(tiny());
  expectPose(s, 0, {0, 0, 0, 1}, "root");
  expectPose(s, kArm, {10, 0, 90, 1}, "arm");
  expectPose(s, kHand, {10, 20, 90, 1}, "hand: 20 along the arm, which points up");
  EXPECT_EQ(s.slots()[1].attachment, "hand_open");
  EXPECT_EQ(s.currentAnimation(0), "");
}

TEST(SkeletonState, LinearAndSteppedKeysAtSampleTimes) {
  // animation1: the arm turns 0 -> 90 over 1 s on top of its setup 90; its translate holds
  // (0, 0) until 0.5 s (stepped), then (4, 2).
  const struct { float t; Pose arm, hand; } rows[] = {
      {0.0f, {10, 0, 90, 1}, {10, 20, 90, 1}},
      {0.25f, {10, 0, 112.5f, 1}, {2.346331f, 18.477591f, 112.5f, 1}},
      {0.49f, {10, 0, 134.1f, 1}, {-3.918256f, 14.362526f, 134.1f, 1}},
      {0.5f, {14, 2, 135, 1}, {14 - 14.142136f, 2 + 14.142136f, 135, 1}},
      {0.75f, {14, 2, 157.5f, 1}, {14 - 18.477591f, 2 + 7.653669f, 157.5f, 1}},
      {1.0f, {14, 2, 180, 1}, {-6, 2, 180, 1}},
      {3.0f, {14, 2, 180, 1}, {-6, 2, 180, 1}},   // not looping: holds the last pose
  };
  for (const auto& r : rows) {
    // A fresh state per row makes the update an absolute time instead of adding to the row before.
    eng::SkeletonState s(tiny());
    ASSERT_TRUE(s.setAnimation(0, "animation1", false));
    s.update(r.t);
    const std::string at = "t=" + std::to_string(r.t);
    expectPose(s, kArm, r.arm, "arm " + at);
    expectPose(s, kHand, r.hand, "hand " + at);
    EXPECT_EQ(s.currentAnimation(0), "animation1") << at;
  }
}

TEST(SkeletonState, SteppedRotationAndScaleOfTheSecondAnimation) {
  // The root's scale is linear from 1 to 3 over 0.5 s, so 0.1 s gives 1.4 and 0.24 s gives 1.96.
  // The arm's rotation is stepped and jumps by 45 degrees at 0.25 s.
  const struct { float t; float armRotation, rootScale; } rows[] = {
      {0.1f, 90, 1.4f}, {0.24f, 90, 1.96f}, {0.25f, 135, 2.f}, {0.5f, 135, 3.f},
  };
  for (const auto& r : rows) {
    eng::SkeletonState s(tiny());
    ASSERT_TRUE(s.setAnimation(0, "animation2", false));
    s.update(r.t);
    const std::string at = "t=" + std::to_string(r.t);
    expectPose(s, 0, {0, 0, 0, r.rootScale}, "root " + at);
    // The arm starts 10 from the root in the root's space, so the root's scale moves it as well as
    // enlarging it: 14 at a scale of 1.4.
    expectPose(s, kArm, {10 * r.rootScale, 0, r.armRotation, r.rootScale}, "arm " + at);
  }
}

TEST(SkeletonState, AttachmentAndColourTimelines) {
  // The colour of animation1 runs from opaque red to transparent blue in 1 s, so at time t it is
  // (1 - t, 0, t, 1 - t). Attachments are not blended: the name changes exactly at its key, here
  // 0.5 s.
  const struct {
    const char* animation;
    float t;
    int slot;
    const char* attachment;
    eng::Color4F color;
  } rows[] = {
      {"animation1", 0.f, 1, "hand_open", {1, 0, 0, 1}},        // before the first key: setup
      {"animation1", 0.49f, 1, "hand_open", {0.51f, 0, 0.49f, 0.51f}},
      {"animation1", 0.5f, 1, "hand_closed", {0.5f, 0, 0.5f, 0.5f}},
      {"animation1", 1.f, 1, "hand_closed", {0, 0, 1, 0}},
      {"animation2", 0.39f, 0, "body", {1, 1, 1, 1}},
      {"animation2", 0.4f, 0, "", {1, 1, 1, 1}},                // a null key hides the slot
  };
  for (const auto& r : rows) {
    eng::SkeletonState s(tiny());
    ASSERT_TRUE(s.setAnimation(0, r.animation, false));
    s.update(r.t);
    const std::string at = std::string(r.animation) + " t=" + std::to_string(r.t);
    const eng::SkeletonState::Slot& slot = s.slots()[size_t(r.slot)];
    EXPECT_EQ(slot.attachment, r.attachment) << at;
    EXPECT_NEAR(slot.color.r, r.color.r, 1e-5f) << at;
    EXPECT_NEAR(slot.color.g, r.color.g, 1e-5f) << at;
    EXPECT_NEAR(slot.color.b, r.color.b, 1e-5f) << at;
    EXPECT_NEAR(slot.color.a, r.color.a, 1e-5f) << at;
  }
}

TEST(SkeletonState, LoopingRepeatsFromTheStart) {
  eng::SkeletonState s(tiny());
  ASSERT_TRUE(s.setAnimation(0, "animation1", true));
  // A single large update must wrap more than once: 2.25 s leaves 0.25 s, which is 22.5 degrees of
  // turn and still before the attachment key at 0.5 s.
  s.update(2.25f);
  expectPose(s, kArm, {10, 0, 112.5f, 1}, "two loops and a quarter");
  EXPECT_EQ(s.slots()[1].attachment, "hand_open");
}

TEST(SkeletonState, QueuedAnimationFollowsAsSoonAsTheFirstEnds) {
  eng::SkeletonState s(tiny());
  ASSERT_TRUE(s.setAnimation(0, "animation1", false));
  ASSERT_TRUE(s.addAnimation(0, "animation2", true, 0.f));
  const float dt = 1.f / 20.f;
  // Twenty steps make the 1 s of animation1, and time after that counts into animation2, which
  // loops every 0.5 s. Step 201 is 9.05 s into it, so 0.05 s into a loop, which gives a root scale
  // of 1.2.
  const struct { int steps; const char* current; float rootScale; } rows[] = {
      {19, "animation1", 1.f},
      {20, "animation2", 1.f},     // animation1 ended on this step: animation2 at its time 0
      {22, "animation2", 1.4f},    // 0.1 s into animation2
      {32, "animation2", 1.4f},    // looped: 0.6 s into it is 0.1 s again
      {201, "animation2", 1.2f},
  };
  int done = 0;
  for (const auto& r : rows) {
    for (; done < r.steps; ++done) s.update(dt);
    EXPECT_EQ(s.currentAnimation(0), r.current) << r.steps;
    expectPose(s, 0, {0, 0, 0, r.rootScale}, "root after " + std::to_string(r.steps) + " steps");
  }
}

TEST(SkeletonState, QueueTimingRules) {
  // After a one-shot the delay counts from its end, so 1 + 0.5 gives 1.5 however early the call
  // came. If it has already ended, the delay counts from the call: 2 + 0.25. After a loop it
  // counts from the end of the pass in progress: with passes of 0.5 s, a call at 0.7 s waits until
  // 1.0 s.
  const struct {
    const char* what;
    const char* first;
    bool firstLoops;
    float playedBeforeQueue;
    float delay;
    float switchAt;   // total time at which the queued animation takes over
  } cases[] = {
      {"after a one-shot", "animation1", false, 0.f, 0.f, 1.f},
      {"after a one-shot, with delay", "animation1", false, 0.3f, 0.5f, 1.5f},
      {"after a one-shot that already ended", "animation1", false, 2.f, 0.25f, 2.25f},
      {"after the loop in progress", "animation2", true, 0.7f, 0.f, 1.f},
      {"after the loop in progress, with delay", "animation2", true, 0.2f, 0.25f, 0.75f},
  };
  for (const auto& t : cases) {
    eng::SkeletonState s(tiny());
    ASSERT_TRUE(s.setAnimation(0, t.first, t.firstLoops));
    s.update(t.playedBeforeQueue);
    ASSERT_TRUE(s.addAnimation(0, "idle", false, t.delay));
    // Stops 0.01 s before the expected switch, and the next update ends 0.01 s after it, so the
    // switch is pinned to that window without depending on exact float sums.
    s.update(t.switchAt - t.playedBeforeQueue - 0.01f);
    EXPECT_EQ(s.currentAnimation(0), t.first) << t.what;
    s.update(0.02f);
    EXPECT_EQ(s.currentAnimation(0), "idle") << t.what;
  }
}

TEST(SkeletonState, IdleTrackStartsAQueuedAnimationAfterItsDelay) {
  eng::SkeletonState s(tiny());
  // Nothing was set on this track before, so there is no end to wait for and the delay counts from
  // the call.
  ASSERT_TRUE(s.addAnimation(1, "animation1", false, 0.5f));
  s.update(0.49f);
  EXPECT_EQ(s.currentAnimation(1), "");
  s.update(0.02f);
  EXPECT_EQ(s.currentAnimation(1), "animation1");
  // Without delay it starts at once.
  eng::SkeletonState now(tiny());
  ASSERT_TRUE(now.addAnimation(0, "animation2", false, 0.f));
  EXPECT_EQ(now.currentAnimation(0), "animation2");
}

TEST(SkeletonState, SetAnimationReplacesTheEntryAndForgetsTheQueue) {
  eng::SkeletonState s(tiny());
  ASSERT_TRUE(s.setAnimation(0, "animation1", false));
  ASSERT_TRUE(s.addAnimation(0, "animation2", false, 0.f));
  s.update(0.5f);
  ASSERT_TRUE(s.setAnimation(0, "idle", false));
  // Long enough for animation1 to have ended and its queued successor to have started, had either
  // survived.
  s.update(5.f);
  EXPECT_EQ(s.currentAnimation(0), "idle");
  // Before the replacement the arm stood at 135 degrees and at (14, 2), so the old values must be
  // cleared and not merely left to stand.
  expectPose(s, kArm, {10, 0, 90, 1}, "idle leaves the setup pose");
}

TEST(SkeletonState, LaterTracksWinWhereBothAnimate) {
  eng::SkeletonState s(tiny());
  ASSERT_TRUE(s.setAnimation(0, "animation1", false));
  ASSERT_TRUE(s.setAnimation(1, "animation2", false));
  // Past the end of animation2 but before that of animation1: the second track holds its last
  // pose, with the root at 3, while the first is still moving.
  s.update(0.6f);
  // The arm's rotation comes from track 1 (45 on top of 90, not track 0's 54), its
  // translation from track 0, scaled by track 1's root.
  expectPose(s, kArm, {3 * 14, 3 * 2, 135, 3}, "arm");
}

TEST(SkeletonState, RefusesUnknownAnimationsAndTracks) {
  eng::SkeletonState s(tiny());
  // kMaxTracks is one past the last usable track, so it is refused just like -1. The empty name is
  // refused as an unknown animation, although currentAnimation returns it for an idle track.
  const struct { int track; const char* name; } cases[] = {
      {0, "missing"}, {-1, "animation1"}, {eng::SkeletonState::kMaxTracks, "animation1"}, {0, ""}};
  for (const auto& t : cases) {
    EXPECT_FALSE(s.setAnimation(t.track, t.name, false)) << t.track << " " << t.name;
    EXPECT_FALSE(s.addAnimation(t.track, t.name, false, 0.f)) << t.track << " " << t.name;
  }
  // Refused although the track and the name are good, since a NaN delay has no moment at which it
  // runs out.
  EXPECT_FALSE(s.addAnimation(0, "animation1", false, std::nanf("")));
  // None of the refused calls may leave anything playing on the track.
  EXPECT_EQ(s.currentAnimation(0), "");
  // An empty skeleton plays nothing and has no pose.
  eng::SkeletonState empty(std::make_shared<const eng::SkeletonData>());
  EXPECT_FALSE(empty.setAnimation(0, "animation1", true));
  // Time can still be advanced without any bones; the list of transforms simply stays empty.
  empty.update(1.f);
  EXPECT_TRUE(empty.boneWorld().empty());
}

}  // namespace
