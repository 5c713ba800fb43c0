// The host bridge: each call reaches its host method by name and signature with the right
// arguments, a missing method is a silent no-op, and the three callbacks do exactly their
// part — the scale one on the main thread only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>

#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "game_fixture.h"
#include "shell/LookState.h"
#include "shell/NativeInterface.h"

namespace {

using gametest::GameTest;

// One bridge call and what the host must see of it. The values in args carry their exact types,
// int64_t{0} for the share score but int32_t{2} for the more button, because comparing variants
// compares the held type as well as the number.
struct CallCase {
  const char* what;
  std::function<void()> call;
  hostmethod::Id method;
  std::vector<HostValue> args;
};

// Builds a new table for each caller. One test runs the calls against the fixture's host and
// checks method and arguments; the other runs the same calls against a host that cannot answer
// them. The cache row drops its result, so its text is checked separately.
std::vector<CallCase> allCalls() {
  return {
      {"unzip", [] { NativeInterface::unzipResources("pw123"); }, hostmethod::kUnzipResources, {std::string("pw123")}},
      {"gallery", [] { NativeInterface::SaveImageToGallery(); }, hostmethod::kSaveImageToLibrary, {}},
      {"share", [] { NativeInterface::OpenShareActivityWithScore(0); }, hostmethod::kOpenShare, {int64_t{0}}},
      {"more 2", [] { NativeInterface::showMoreButton(2); }, hostmethod::kShowMoreButton, {int32_t{2}}},
      {"more 1", [] { NativeInterface::showMoreButton(1); }, hostmethod::kShowMoreButton, {int32_t{1}}},
      {"hide more", [] { NativeInterface::hideMoreButton(); }, hostmethod::kHideMoreButton, {}},
      {"analytics", [] { NativeInterface::GASetScreen("Velmora2 : MainScreen"); }, hostmethod::kAnalyticsScreen,
       {std::string("Velmora2 : MainScreen")}},
      {"rate", [] { NativeInterface::showRatePrompt(); }, hostmethod::kShowRatePrompt, {}},
      {"services", [] { NativeInterface::startPlatformServices(); }, hostmethod::kStartServices, {}},
      {"message", [] { NativeInterface::showMessageBox("text", "title"); }, hostmethod::kMessageBox,
       {std::string("text"), std::string("title")}},
      {"cache", [] { NativeInterface::getCashPath(); }, hostmethod::kGetCashPath, {}},
  };
}

class Bridge : public GameTest {};

TEST_F(Bridge, EachCallReachesItsHostMethodWithItsArguments) {
  for (const CallCase& c : allCalls()) {
    SCOPED_TRACE(c.what);
    // Counted relative to the state before the call, since a method can come up twice in the
    // table: at "more 1" the count for kShowMoreButton goes from 1 to 2.
    const size_t before = host().count(c.method.name);
    c.call();
    // An ASSERT, because back() on the next line needs at least one recorded call.
    ASSERT_EQ(host().count(c.method.name), before + 1);
    EXPECT_EQ(host().calls(c.method.name).back(), c.args);
  }
  EXPECT_EQ(NativeInterface::getCashPath(), VELMORA_ASSET_DIR);
}

TEST_F(Bridge, AMissingMethodOrAWrongSignatureIsASilentNoOp) {
  // Drops the fixture's own methods first, so that only the wrongly typed ones below can be found
  // by name.
  hostRegistry().clear();
  int wrongSignatureCalls = 0;
  for (const CallCase& c : allCalls())
    hostRegistry().registerMethod(c.method.name, "(Z)V", [&](const std::vector<HostValue>&) {
      // No call in the table passes a lone bool, so "(Z)V" fits none of them. If the lookup went
      // by name alone, this handler would run and the count would leave 0.
      ++wrongSignatureCalls;
      return HostValue{std::string("wrong")};
    });
  for (const CallCase& c : allCalls()) c.call();
  EXPECT_EQ(wrongSignatureCalls, 0);
  // A handler reached by mistake would have answered "wrong"; the empty text shows that no answer
  // was taken.
  EXPECT_EQ(NativeInterface::getCashPath(), "");
  // The second round has no methods at all, where the first had the names with another signature.
  // It also drops the handlers that refer to the local counter before that counter goes out of
  // scope.
  hostRegistry().clear();
  for (const CallCase& c : allCalls()) c.call();
  EXPECT_EQ(NativeInterface::getCashPath(), "");
}

TEST_F(Bridge, ACacheAnswerThatIsNoTextCountsAsEmpty) {
  // Replaces the fixture's answer with an integer. The method is found and called this time, so it
  // is the type of the answer that has to be checked before it is read as text.
  host().onCall(hostmethod::kGetCashPath.name, [](const std::vector<HostValue>&) { return HostValue{int32_t{7}}; });
  EXPECT_EQ(NativeInterface::getCashPath(), "");
}

TEST_F(Bridge, ShareScoreIsTruncatedTowardZero) {
  // -2.9 going to -2 tells truncation from rounding down, which would give -3. 1e10 is exact as a
  // float and too large for 32 bits, so it also shows that the score travels as a 64-bit number.
  constexpr std::pair<float, int64_t> kCases[] = {{2.9f, 2}, {0.f, 0}, {0.99f, 0}, {-2.9f, -2}, {1e10f, 10000000000}};
  for (const auto& [score, sent] : kCases) {
    NativeInterface::OpenShareActivityWithScore(score);
    EXPECT_EQ(std::get<int64_t>(host().calls(hostmethod::kOpenShare.name).back()[0]), sent) << score;
  }
}

TEST_F(Bridge, UnzipCallbackRaisesTheFlagOnlyOnSuccess) {
  NativeInterface::nativeUnzipCallBack(false);
  EXPECT_EQ(look().zipFlag.load(), 0);
  NativeInterface::nativeUnzipCallBack(true);
  EXPECT_EQ(look().zipFlag.load(), 1);
  // A later failure must not lower a flag that is already raised.
  NativeInterface::nativeUnzipCallBack(false);
  EXPECT_EQ(look().zipFlag.load(), 1);
}

TEST_F(Bridge, UnzipCallbackFromAnotherThreadIsSeenAtOnce) {
  // The join orders the callback before the read below, so one load is enough here; the case
  // without a join is tested separately.
  std::thread([] { NativeInterface::nativeUnzipCallBack(true); }).join();
  EXPECT_EQ(look().zipFlag.load(), 1);
}

// The flag is the one datum the host's thread and the main thread share, with no lock and no
// join between them: it has to be an atomic, and one that never takes a lock.
TEST_F(Bridge, TheUnzipFlagIsALockFreeAtomic) {
  // Both static_asserts stop the build, so a change of the field's type shows before any test
  // runs.
  static_assert(std::is_same_v<decltype(LookState::zipFlag), std::atomic<int32_t>>);
  static_assert(std::atomic<int32_t>::is_always_lock_free);
  EXPECT_TRUE(look().zipFlag.is_lock_free());
}

// As the splash sees it: the main thread polls the flag while the host's thread, still
// running, raises it; neither joins the other before the flag is seen.
TEST_F(Bridge, UnzipCallbackIsSeenByAPollingMainThreadWhileItsThreadRuns) {
  std::atomic<bool> seen{false};
  // The host's thread stays alive until the flag has been seen, so its ending cannot be what makes
  // the write visible.
  std::thread host([&] {
    NativeInterface::nativeUnzipCallBack(true);
    while (!seen.load()) std::this_thread::yield();
  });
  // The deadline turns a flag that never arrives into a failed expectation instead of a test that
  // hangs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (look().zipFlag.load() != 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // An EXPECT and not an ASSERT: leaving here would skip the two lines below, and destroying a
  // thread that has not been joined ends the whole process.
  EXPECT_EQ(look().zipFlag.load(), 1);
  seen = true;
  host.join();
}

TEST_F(Bridge, ImageSavedCallbackShowsTheMatchingMessageBox) {
  struct Case { bool ok; const char* text; const char* title; };
  constexpr Case kCases[] = {
      {true, "Image has been downloaded to Gallery...", "Image Downloaded..."},
      {false, "There is some problem in downloading the Image. Please try after some time.", ""},
  };
  for (const Case& c : kCases) {
    NativeInterface::nativeImageDownloaded(c.ok);
    const auto& args = host().calls(hostmethod::kMessageBox.name).back();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(std::get<std::string>(args[0]), c.text);
    EXPECT_EQ(std::get<std::string>(args[1]), c.title);
  }
  // One box for each callback, two in all, so neither outcome shows a second one.
  EXPECT_EQ(host().count(hostmethod::kMessageBox.name), 2u);
}

class ScaleCallback : public GameTest {
 protected:
  // The base fixture comes first, since start() needs its engine. The tests keep scene_ to look at
  // the very scene the callback scales.
  void SetUp() override {
    GameTest::SetUp();
    scene_ = eng::Scene::create();
    start(scene_);
  }
  std::string settingsFile() { return engine().settings().path(); }
  eng::ScenePtr scene_;
};

TEST_F(ScaleCallback, ScalesTheRunningSceneUniformlyTowardItsTopEdgeAndStoresTheRatio) {
  std::vector<std::string> lines;
  // The sink writes to a local vector, so the previous one goes back right after the call and
  // before anything can outlive that vector.
  eng::LogSink previous = eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
  NativeInterface::getScaleRatio(0.8f);
  eng::setLogSink(previous);

  EXPECT_EQ(look().scaleRatio, 0.8f);
  // The anchor moves at once while the scale is left to an action: straight after the call the
  // scale is still 1 and one action is running.
  EXPECT_EQ(scene_->getAnchorPoint(), (eng::Vec2{0.5f, 1.0f}));
  EXPECT_EQ(scene_->getScaleY(), 1.0f);
  EXPECT_EQ(scene_->getNumberOfRunningActions(), 1u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0.800000 View Scale"), lines.end());
  EXPECT_EQ(engine().settings().getFloat("ScaleRatio"), 0.8f);
  EXPECT_TRUE(std::filesystem::exists(settingsFile()));

  // A quarter of a second in, the scale is strictly between 1 and 0.8; after 0.55 seconds in all
  // it has arrived. Both axes have to agree on the way as well as at the end.
  stepSeconds(0.25f);
  EXPECT_GT(scene_->getScaleY(), 0.8f);
  EXPECT_LT(scene_->getScaleY(), 1.0f);
  EXPECT_EQ(scene_->getScaleX(), scene_->getScaleY());
  stepSeconds(0.3f);
  EXPECT_FLOAT_EQ(scene_->getScaleY(), 0.8f);
  EXPECT_FLOAT_EQ(scene_->getScaleX(), 0.8f);
  // The top edge's middle stays where it was: the frame shrinks toward it.
  const eng::Vec2 topMiddle = scene_->convertToWorldSpace({sx() * 384.f, sy() * 1024.f});
  EXPECT_NEAR(topMiddle.x, sx() * 384.f, 0.01f);
  EXPECT_NEAR(topMiddle.y, sy() * 1024.f, 0.01f);
}

TEST_F(ScaleCallback, TheSameRatioTwiceScalesOnceAndWritesTheSettingsOnce) {
  NativeInterface::getScaleRatio(0.9f);
  // Long enough for the first scaling to finish, so that a running action found later could only
  // come from the second call.
  stepSeconds(0.6f);
  ASSERT_EQ(scene_->getScaleY(), 0.9f);
  // With the file gone, its mere existence at the end would prove a second write.
  std::filesystem::remove(settingsFile());

  NativeInterface::getScaleRatio(0.9f);
  EXPECT_EQ(scene_->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(scene_->getScaleY(), 0.9f);
  EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(ScaleCallback, WithoutARunningSceneOnlyTheRatioIsKept) {
  eng::EngineConfig config;
  // A folder of its own, so that the settings file looked for at the end cannot be the one of the
  // fixture's engine.
  config.writablePath = writablePath() + "/bare";
  config.withRenderer = false;
  config.audio = eng::Audio::Kind::Null;
  eng::Engine bare(config);   // current while it lives; nothing runs in it
  NativeInterface::getScaleRatio(0.7f);
  EXPECT_EQ(look().scaleRatio, 0.7f);
  EXPECT_FALSE(std::filesystem::exists(bare.settings().path()));
}

TEST_F(ScaleCallback, FromAnotherThreadItReachesTheSceneOnlyAtTheNextStep) {
  // The join means the call has returned, so the untouched ratio, scene and settings below show
  // that the work waits for the main thread, not that it is merely late.
  std::thread([] { NativeInterface::getScaleRatio(0.85f); }).join();
  EXPECT_EQ(look().scaleRatio, 0.f);
  EXPECT_EQ(scene_->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(std::filesystem::exists(settingsFile()));
  step();
  EXPECT_EQ(look().scaleRatio, 0.85f);
  EXPECT_EQ(scene_->getAnchorPoint(), (eng::Vec2{0.5f, 1.0f}));
  EXPECT_EQ(engine().settings().getFloat("ScaleRatio"), 0.85f);
  stepSeconds(0.6f);
  EXPECT_FLOAT_EQ(scene_->getScaleY(), 0.85f);
}

}  // namespace
