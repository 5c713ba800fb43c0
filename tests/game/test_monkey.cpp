// The monkey: from a recorded seed, random fingers drive the game through its scenes for
// minutes of game time — taps, presses, drags, long holds, several fingers, touches on the
// edges and outside the window, taps during fades — while every frame is checked against
// what must always hold. Where chance alone would stay on one screen for good, the monkey
// leans toward the buttons that lead on: splash, main screen, map, story, map, home, main
// screen and round again. Every failure names its seed; a seed replays the run exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/files/file_utils.h"
#include "game_fixture.h"
#include "navigation/LevelScreen.h"
#include "navigation/MainScreen.h"
#include "navigation/testSplash.h"
#include "shell/LookState.h"
#include "story/StoryView.h"
#include "toolkit/SettingsMenu.h"

namespace {

using gametest::GameTest;
using gametest::kFrame;
using gametest::kWindowHeight;
using gametest::kWindowWidth;

constexpr const char* kSceneNames[] = {"testSplash", "MainScreen", "LevelScreen", "StoryView", "TransitionFade"};
// The one-shot timers by which a scene announces that it is about to be replaced.
constexpr const char* kLeavingTimers[] = {"RedirectLevel", "1", "2", "3", "4", "5", "6", "7", "8"};

// Item numbers and the largest value each may take.
struct ItemRange {
  const char* name;
  int32_t LookState::*field;
  int32_t max;
};
constexpr ItemRange kItems[] = {
    {"HairNo", &LookState::HairNo, LookState::TotalHair},
    {"CrownNo", &LookState::CrownNo, LookState::TotalCrown},
    {"EarringNo", &LookState::EarringNo, LookState::TotalEarring},
    {"NeckLaceNo", &LookState::NeckLaceNo, LookState::TotalNeckLack},
    {"NoseRingNo", &LookState::NoseRingNo, LookState::TotalNosering},
    {"BindiNo", &LookState::BindiNo, LookState::TotalBindi},
    {"DressNo", &LookState::DressNo, LookState::TotalDress},
    {"BraceletNo", &LookState::BraceletNo, LookState::TotalBracelet},
    {"HandsonNo", &LookState::HandsonNo, LookState::TotalHandOn},
    {"LensNo", &LookState::LensNo, LookState::TotalEyeColor},
    {"EyeShadowNo", &LookState::EyeShadowNo, LookState::TotalEyeShadow},
    {"WhicheyeBrow", &LookState::WhicheyeBrow, LookState::TotalEyeBrow},
    {"WhichLiner", &LookState::WhichLiner, 0},
    {"TopNo", &LookState::TopNo, 0},
    {"BottomNo", &LookState::BottomNo, 0},
};

constexpr float LookState::*kHues[] = {
    &LookState::Hairpercent,       &LookState::CrownPercent,      &LookState::EarringPercent,
    &LookState::NecklacePercent,   &LookState::NoseRingPercent,   &LookState::BindiPercent,
    &LookState::DressPercent,      &LookState::BraceletPercent,   &LookState::HandonPercent,
    &LookState::LipsPercent,       &LookState::LensPercent,       &LookState::EyebrowPercent,
    &LookState::EyeshadowPercent,  &LookState::LashesPercent,     &LookState::GlowPercent,
    &LookState::LinerPercent,      &LookState::GroomHairpercent,  &LookState::GroomDressPercent,
    &LookState::GroomEarringPercent, &LookState::GroomNecklacePercent, &LookState::GroomBraceletPercent,
    &LookState::GroomHandonPercent, &LookState::BgPercent,
};

struct Flag {
  const char* name;
  bool LookState::*field;
};
constexpr Flag kFlags[] = {
    {"IsEyeGlow", &LookState::IsEyeGlow},       {"IsLipGlowApply", &LookState::IsLipGlowApply},
    {"IsCheekGlowApply", &LookState::IsCheekGlowApply}, {"IsBgMusic", &LookState::IsBgMusic},
    {"isEffectOn", &LookState::isEffectOn},     {"isPreviewOn", &LookState::isPreviewOn},
    {"isIphone", &LookState::isIphone},
};

size_t treeSize(const eng::Node& node) {
  size_t n = 1;
  for (const eng::NodePtr& child : node.getChildren()) n += treeSize(*child);
  return n;
}

void collectVisible(eng::Node* node, std::vector<eng::Node*>& out) {
  if (!node->isVisible()) return;
  out.push_back(node);
  for (const eng::NodePtr& child : node->getChildren()) collectVisible(child.get(), out);
}

constexpr int kDrawEvery = 8;

struct Run {
  uint32_t seed;
  float seconds;   // game time
};

constexpr Run kRuns[] = {
    {1u, 100.f}, {20260101u, 100.f}, {0xC0FFEEu, 100.f}, {777u, 100.f},
};

class Monkey : public GameTest, public ::testing::WithParamInterface<Run> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    seed_ = GetParam().seed;
    rng_.seed(seed_);
    eng::sharedRandom().seed(seed_ ^ 0x5bd1e995u);
    // The host answers the unpack request a little later, on a later frame.
    host().onCall(hostmethod::kUnzipResources.name, [this](const std::vector<HostValue>&) {
      unzipAsked_ = frame_;
      return HostValue{};
    });
  }

  std::string where() const {
    std::ostringstream s;
    s << "seed " << seed_ << ", frame " << frame_ << " (" << frame_ * kFrame << " s), scene " << runningSceneName()
      << ", last action " << lastAction_;
    return s.str();
  }

  // One frame, then every invariant. Drawing is the dear part under the sanitizers, so only
  // every few frames is drawn (often enough for the capture's file to be written).
  void frame() {
    if (unzipAsked_ >= 0 && frame_ - unzipAsked_ == unzipDelay_) NativeInterface::nativeUnzipCallBack(true);
    director().advance(kFrame);
    if (frame_ % kDrawEvery == 0) director().drawFrame();
    ++frame_;
    check();
  }
  void frames(int n) {
    for (int i = 0; i < n && !HasFatalFailure(); ++i) frame();
  }

  void check() {
    eng::Scene* scene = director().getRunningScene();
    ASSERT_NE(scene, nullptr) << where();
    const std::string name = scene->getName();
    ASSERT_TRUE(std::find(std::begin(kSceneNames), std::end(kSceneNames), name) != std::end(kSceneNames))
        << "unknown scene \"" << name << "\" at " << where();
    checkLook();
    checkTouchSwitch(scene);
    checkAudio();
    checkVisit(scene);
  }

  void checkLook() {
    const LookState& state = look();
    for (const ItemRange& item : kItems) {
      const int32_t v = state.*item.field;
      ASSERT_TRUE(v >= 0 && v <= item.max) << item.name << " = " << v << " at " << where();
    }
    for (float LookState::*hue : kHues) ASSERT_EQ(state.*hue, 0.f) << where();
    for (const Flag& flag : kFlags) {
      unsigned char byte;
      std::memcpy(&byte, &(state.*flag.field), 1);
      ASSERT_LE(byte, 1u) << flag.name << " at " << where();
    }
    ASSERT_EQ(state.HairNo, 1) << "nothing on these screens chooses hair, at " << where();
  }

  bool leaving(eng::Scene& scene) {
    if (director().isInTransition()) return true;
    if (scene.getChildren().empty()) return false;
    const eng::Node& layer = *scene.getChildren().front();
    for (const char* key : kLeavingTimers)
      if (layer.isScheduled(key)) return true;
    return false;
  }

  // Touch may be off while a scene is on its way out (the replacement lands on the frame
  // after the timer fires, hence a few frames of grace); never for long otherwise.
  void checkTouchSwitch(eng::Scene* scene) {
    if (scene != shownScene_) {
      shownScene_ = scene;
      shownSince_ = frame_;
    }
    const bool settled = frame_ - shownSince_ > framesFor(2.f);
    if (settled && !leaving(*scene) && !director().getTouchDispatcher().isEnabled())
      ++touchOffFrames_;
    else
      touchOffFrames_ = 0;
    ASSERT_LT(touchOffFrames_, 6) << "touch stays off on a settled scene at " << where();
  }

  void checkAudio() {
    const auto& events = audio().events();
    for (; audioSeen_ < events.size(); ++audioSeen_) {
      const eng::AudioEvent& e = events[audioSeen_];
      if (e.kind != eng::AudioEvent::Kind::PlayEffect && e.kind != eng::AudioEvent::Kind::PlayMusic) continue;
      ASSERT_FALSE(e.file.empty()) << "a sound started without a name at " << where();
      auto known = soundExists_.find(e.file);
      if (known == soundExists_.end())
        known = soundExists_.emplace(e.file, eng::FileUtils::isFileExist(std::string(VELMORA_ASSET_DIR) + "/" + e.file))
                    .first;
      ASSERT_TRUE(known->second) << "sound \"" << e.file << "\" is not in the pack, at " << where();
    }
  }

  // Each arrival on the map (once its fade is over) measures the map's tree and the
  // registered touch listeners: neither may grow from one visit to the next.
  void checkVisit(eng::Scene* scene) {
    const bool onMap = scene->getName() == "LevelScreen" && !director().isInTransition();
    if (onMap && scene != measuredMap_) {
      measuredMap_ = scene;
      const size_t nodes = treeSize(*scene);
      const size_t listeners = director().getTouchDispatcher().listenerCount();
      if (!mapNodes_.empty()) {
        ASSERT_LE(nodes, mapNodes_.front()) << "map visit " << mapNodes_.size() + 1 << " at " << where();
        ASSERT_LE(listeners, mapListeners_.front()) << "map visit " << mapNodes_.size() + 1 << " at " << where();
      }
      mapNodes_.push_back(nodes);
      mapListeners_.push_back(listeners);
    }
    if (scene->getName() == "StoryView" && scene != countedStory_) {
      countedStory_ = scene;
      ++storyVisits_;
    }
    if (scene->getName() == "MainScreen" && scene != countedMain_) {
      countedMain_ = scene;
      ++mainVisits_;
    }
  }

  // --- fingers ---
  int newFinger() { return nextFinger_++; }
  eng::TouchDispatcher& touches() { return director().getTouchDispatcher(); }

  eng::Vec2 randomPoint() {
    const int kind = rng_.range(0, 9);
    const float w = kWindowWidth, h = kWindowHeight;
    switch (kind) {
      case 0: return {rng_.unit() * w, 0.f};                       // bottom edge
      case 1: return {0.f, rng_.unit() * h};                       // left edge
      case 2: return {w - 1.f, rng_.unit() * h};                   // right edge
      case 3: return {rng_.unit() * w, h};                         // just past the top
      case 4: return {-40.f + rng_.unit() * (w + 80.f), -40.f - rng_.unit() * 200.f};   // outside
      case 5: return {w + 10.f + rng_.unit() * 300.f, rng_.unit() * h};               // outside
      default: return {rng_.unit() * w, rng_.unit() * h};
    }
  }

  // The middle of a random visible node of the running scene: the buttons are found far
  // more often than by blind taps.
  eng::Vec2 randomNodePoint() {
    std::vector<eng::Node*> nodes;
    if (eng::Scene* scene = director().getRunningScene()) collectVisible(scene, nodes);
    if (nodes.size() <= 1) return randomPoint();
    eng::Node* node = nodes[static_cast<size_t>(rng_.range(1, static_cast<int>(nodes.size()) - 1))];
    return gametest::middle(gametest::worldBox(*node));
  }

  eng::Vec2 anyPoint() { return rng_.range(0, 1) ? randomNodePoint() : randomPoint(); }

  void tap(eng::Vec2 p) {
    const int id = newFinger();
    touches().touchBegan(id, p);
    touches().touchEnded(id, p);
  }

  void press(eng::Vec2 p, int holdFrames, bool cancel = false) {
    const int id = newFinger();
    touches().touchBegan(id, p);
    frames(holdFrames);
    if (cancel)
      touches().touchCancelled(id, p);
    else
      touches().touchEnded(id, p);
  }

  void drag(eng::Vec2 from, eng::Vec2 to, int steps) {
    const int id = newFinger();
    touches().touchBegan(id, from);
    for (int i = 1; i <= steps && !HasFatalFailure(); ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      touches().touchMoved(id, from + (to - from) * t);
      frame();
    }
    touches().touchEnded(id, to);
  }

  void twoFingers() {
    const int a = newFinger(), b = newFinger();
    const eng::Vec2 pa = anyPoint(), pb = anyPoint();
    touches().touchBegan(a, pa);
    touches().touchBegan(b, pb);
    frames(rng_.range(0, 10));
    touches().touchMoved(b, pb + eng::Vec2{rng_.unit() * 60.f - 30.f, rng_.unit() * 60.f - 30.f});
    touches().touchEnded(a, pa);
    frames(rng_.range(0, 3));
    touches().touchEnded(b, pb);
  }

  void randomAction() {
    const int kind = rng_.range(0, 99);
    if (kind < 35) {
      lastAction_ = "tap";
      tap(anyPoint());
      frames(rng_.range(0, 4));
    } else if (kind < 50) {
      lastAction_ = "press";
      press(anyPoint(), rng_.range(2, 40), rng_.range(0, 9) == 0);
    } else if (kind < 62) {
      lastAction_ = "drag";
      drag(anyPoint(), anyPoint(), rng_.range(2, 30));
    } else if (kind < 67) {
      lastAction_ = "long hold";
      press(anyPoint(), rng_.range(90, 240));
    } else if (kind < 75) {
      lastAction_ = "two fingers";
      twoFingers();
    } else if (kind < 80) {
      lastAction_ = "tap burst";
      for (int i = 0; i < 8 && !HasFatalFailure(); ++i) {
        tap(anyPoint());
        if (rng_.range(0, 1)) frame();
      }
    } else {
      lastAction_ = "wait";
      frames(rng_.range(1, 120));
    }
  }

  // --- the lean toward the way on ---
  void tapLocal(const eng::Node* node) {
    if (node && node->isVisible()) tap(gametest::middle(gametest::worldBox(*node)));
  }

  void navigate() {
    const std::string name = runningSceneName();
    if (name == "MainScreen") {
      lastAction_ = "play";
      if (auto* main = layer<MainScreen>()) tapLocal(main->node(MainScreen::PlayButton));
    } else if (name == "LevelScreen") {
      auto* map = layer<LevelScreen>();
      if (!map) return;
      // Story when the story has been seen fewer times than the main screen, else home.
      const bool toStory = storyVisits_ < mainVisits_;
      lastAction_ = toStory ? "story button" : "home button";
      tapLocal(map->button(toStory ? LevelScreen::Story : LevelScreen::Home));
    } else if (name == "StoryView") {
      auto* story = layer<StoryView>();
      if (!story) return;
      SettingsMenu* menu = story->settings();
      if (look().isPreviewOn) {
        lastAction_ = "leave preview";
        tapLocal(menu->item(SettingsMenu::Preview));
      } else if (!menu->isOpen()) {
        lastAction_ = "open settings";
        tapLocal(menu->item(SettingsMenu::Settings));
      } else if (menu->item(SettingsMenu::Back)->getNumberOfRunningActions() == 0) {
        lastAction_ = "back to map";
        tapLocal(menu->item(SettingsMenu::Back));
      }
    }
    frames(rng_.range(1, 30));
  }

  void run(float seconds) {
    start(testSplash::createScene());
    check();
    const int total = framesFor(seconds);
    int sinceChange = 0;
    eng::Scene* last = director().getRunningScene();
    while (frame_ < total && !HasFatalFailure()) {
      // A scene gets a few seconds of chaos, then the lean toward the way on grows.
      if (director().getRunningScene() != last) {
        last = director().getRunningScene();
        sinceChange = frame_;
      }
      const int dwell = frame_ - sinceChange;
      const int lean = dwell > framesFor(4.f) ? 40 : 8;
      if (director().isInTransition() && rng_.range(0, 1)) {
        lastAction_ = "tap during fade";
        tap(anyPoint());
        frame();
      } else if (rng_.range(0, 99) < lean) {
        navigate();
      } else {
        randomAction();
      }
    }
  }

  uint32_t seed_ = 0;
  eng::Random rng_;
  int frame_ = 0;
  int unzipAsked_ = -1;
  int unzipDelay_ = 20;
  int nextFinger_ = 1000;
  std::string lastAction_ = "start";
  eng::Scene* shownScene_ = nullptr;
  int shownSince_ = 0;
  int touchOffFrames_ = 0;
  size_t audioSeen_ = 0;
  std::map<std::string, bool> soundExists_;
  eng::Scene* measuredMap_ = nullptr;
  eng::Scene* countedStory_ = nullptr;
  eng::Scene* countedMain_ = nullptr;
  std::vector<size_t> mapNodes_, mapListeners_;
  int storyVisits_ = 0, mainVisits_ = 0;
};

TEST_P(Monkey, KeepsEveryInvariantWhileCyclingThroughTheScenes) {
  run(GetParam().seconds);
  if (HasFatalFailure()) return;
  RecordProperty("visits", std::to_string(mainVisits_) + " main, " + std::to_string(mapNodes_.size()) + " map, " +
                               std::to_string(storyVisits_) + " story");
  // The run went round: the cycle was not stuck on one screen.
  EXPECT_GE(mainVisits_, 3) << "seed " << seed_;
  EXPECT_GE(storyVisits_, 2) << "seed " << seed_;
  EXPECT_GE(mapNodes_.size(), 4u) << "seed " << seed_;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<Run>& info) {
                           return "seed_" + std::to_string(info.param.seed);
                         });

}  // namespace
