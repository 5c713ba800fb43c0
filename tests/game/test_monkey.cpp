// The monkey: from a recorded seed, random fingers drive the game through its scenes for
// minutes of game time — taps, presses, drags, long holds, several fingers, touches on the
// edges and outside the window, taps during fades — while every frame is checked against
// what must always hold. Where chance alone would stay on one screen for good, the monkey
// leans toward the buttons that lead on: splash, main screen, map, story, map, home, main
// screen and round again. Every failure names its seed; a seed replays the run exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dressup/ItemPanel.h"
#include "engine/base/random.h"
#include "engine/files/file_utils.h"
#include "game_fixture.h"
#include "makeup/MakeUpView.h"
#include "navigation/LevelScreen.h"
#include "navigation/MainScreen.h"
#include "navigation/testSplash.h"
#include "shell/LookState.h"
#include "story/JoharView.h"
#include "story/StoryView.h"
#include "toolkit/SettingsMenu.h"
#include "wedding/DecorScene.h"

namespace {

using gametest::GameTest;
using gametest::kFrame;
using gametest::kWindowHeight;
using gametest::kWindowWidth;

constexpr const char* kSceneNames[] = {"testSplash", "MainScreen", "LevelScreen", "StoryView", "MakeUpView",
                                       "DressupView", "GroomDressup", "WeddingDay", "DoliDecor", "JoharView",
                                       "TransitionFade"};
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

// True when `scene` is not the one last seen through `seen` (which then follows it). A weak
// reference, so a new scene at a freed scene's address still counts as new.
bool isNew(std::weak_ptr<eng::Node>& seen, eng::Scene* scene) {
  if (seen.lock().get() == scene) return false;
  seen = scene->shared_from_this();
  return true;
}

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
    unzipDelay_ = rng_.range(1, 90);
    eng::sharedRandom().seed(seed_ ^ 0x5bd1e995u);
    // The host answers the unpack request a little later, on a later frame.
    host().onCall(hostmethod::kUnzipResources.name, [this](const std::vector<HostValue>&) {
      unzipAsked_ = frame_;
      return HostValue{};
    });
    host().onCall(hostmethod::kShowMoreButton.name, [this](const std::vector<HostValue>& args) {
      moreButton_ = args.empty() ? -1 : static_cast<int>(std::get<int32_t>(args[0]));
      return HostValue{};
    });
    host().onCall(hostmethod::kHideMoreButton.name, [this](const std::vector<HostValue>&) {
      moreButton_ = 0;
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
    // In the background no time passes: the timing checks wait for the frame loop.
    if (!director().isAnimating()) return;
    checkTouchSwitch(scene);
    checkAudio();
    checkVisit(scene);
    checkSettled(*scene);
    checkStory();
    ASSERT_LE(host().count(hostmethod::kUnzipResources.name), 1u) << "the unpack is asked once, at " << where();
  }

  // The switches and what the audio was told always agree.
  void checkVolumes() {
    const LookState& state = look();
    ASSERT_EQ(audio().backgroundMusicVolume(), state.IsBgMusic ? 1.f : 0.f) << where();
    ASSERT_EQ(audio().effectsVolume(), state.isEffectOn ? 1.f : FLT_MIN) << where();
  }

  // Once a scene is settled: the host's more-games button is shown with the scene's own
  // argument on the main screen and the map and hidden elsewhere, and the only sounds
  // looping are the map's fountain and fire and the johar's fire.
  void checkSettled(eng::Scene& scene) {
    checkVolumes();
    ASSERT_LE(loops_.size(), 2u) << where();
    const bool settled = director().frameCount() - shownSince_ > uint64_t(framesFor(2.f)) && !leaving(scene);
    const std::string name = scene.getName();
    const int wanted = name == "MainScreen" ? 2 : name == "LevelScreen" ? 1 : 0;
    // The next scene is made (and shows or hides the button, stops the sounds) a frame
    // before it replaces this one: a few frames of grace, as for the touch switch.
    moreButtonOff_ = settled && moreButton_ != wanted ? moreButtonOff_ + 1 : 0;
    ASSERT_LT(moreButtonOff_, 6) << "more-games button " << moreButton_ << " at " << where();
    const bool loopsHere = name == "LevelScreen" || name == "JoharView";   // the fires (and the fountain)
    loopsOff_ = settled && !loopsHere && !loops_.empty() ? loopsOff_ + 1 : 0;
    ASSERT_LT(loopsOff_, 6) << "a loop outlives the map, at " << where();
  }

  // The book shows one language whole: its pages at full scale, the other's at 0, its own
  // button dimmed and the container sized for it.
  void checkStory() {
    if (runningSceneName() != "StoryView") return;
    auto* story = layer<StoryView>();
    ASSERT_NE(story, nullptr) << where();
    using Lang = StoryView::Language;
    const bool english = story->page(Lang::English, 1)->getScaleX() != 0.f;
    const Lang shown = english ? Lang::English : Lang::Hindi, hidden = english ? Lang::Hindi : Lang::English;
    for (int n = 1; n <= StoryView::kPages; ++n) {
      ASSERT_EQ(story->page(shown, n)->getScaleX(), story->sx()) << "page " << n << " at " << where();
      ASSERT_EQ(story->page(hidden, n)->getScaleX(), 0.f) << "page " << n << " at " << where();
    }
    ASSERT_EQ(story->englishButton()->getOpacity(), english ? 150 : 255) << where();
    ASSERT_EQ(story->hindiButton()->getOpacity(), english ? 255 : 150) << where();
    ASSERT_EQ(story->scrollView()->getInnerContainerSize().height, story->bookHeight(shown)) << where();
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
    ASSERT_GE(state.HairNo, 1) << "hair is chosen, never taken away, at " << where();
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
    if (isNew(shownScene_, scene)) shownSince_ = director().frameCount();
    const bool settled = director().frameCount() - shownSince_ > uint64_t(framesFor(2.f));
    if (settled && !leaving(*scene) && !director().getTouchDispatcher().isEnabled())
      ++touchOffFrames_;
    else
      touchOffFrames_ = 0;
    ASSERT_LT(touchOffFrames_, 6) << "touch stays off on a settled scene at " << where();
  }

  // The recording keeps only its latest events, so it is read and emptied every frame.
  void checkAudio() {
    const std::vector<eng::AudioEvent> events = audio().events();
    audio().clearEvents();
    for (const eng::AudioEvent& e : events) {
      if (e.kind == eng::AudioEvent::Kind::StopAllEffects) loops_.clear();
      if (e.kind == eng::AudioEvent::Kind::StopEffect) loops_.erase(e.id);
      if (e.kind == eng::AudioEvent::Kind::PlayEffect && e.loop) loops_.insert(e.id);
      if (e.kind != eng::AudioEvent::Kind::PlayEffect && e.kind != eng::AudioEvent::Kind::PlayMusic) continue;
      ASSERT_FALSE(e.file.empty()) << "a sound started without a name at " << where();
      auto known = soundExists_.find(e.file);
      if (known == soundExists_.end())
        known = soundExists_.emplace(e.file, eng::FileUtils::isFileExist((std::filesystem::path(VELMORA_ASSET_DIR) / e.file).string()))
                    .first;
      ASSERT_TRUE(known->second) << "sound \"" << e.file << "\" is not in the pack, at " << where();
    }
  }

  // Each arrival on the map (once its fade is over) measures the map's tree and the
  // registered touch listeners and the texture cache: none may grow from visit to visit.
  void checkVisit(eng::Scene* scene) {
    // Every scene reports itself once, when it is made: one report per arrival, never more
    // (a second tap that slipped through would make a second scene).
    if (scene->getName() != "TransitionFade" && isNew(reportedScene_, scene)) {
      cameFrom_ = reportedName_;
      reportedName_ = scene->getName();
      ++arrivals_;
      const auto& reports = host().calls(hostmethod::kAnalyticsScreen.name);
      ASSERT_EQ(reports.size(), arrivals_) << where();
      ASSERT_EQ(std::get<std::string>(reports.back().at(0)), "Velmora2 : " + scene->getName()) << where();
    }
    const bool onMap = scene->getName() == "LevelScreen" && !director().isInTransition();
    if (onMap && isNew(measuredMap_, scene)) {
      const size_t nodes = treeSize(*scene);
      const size_t listeners = director().getTouchDispatcher().listenerCount();
      // The scene left behind keeps its textures cached until the next purge, so the
      // cache is compared between arrivals from the same scene.
      const size_t textures = engine().textures().size();
      const auto first = mapTextures_.emplace(cameFrom_, textures).first->second;
      ASSERT_LE(textures, first) << "map visit " << mapNodes_.size() + 1 << " from " << cameFrom_ << " at " << where();
      if (!mapNodes_.empty()) {
        ASSERT_LE(nodes, mapNodes_.front()) << "map visit " << mapNodes_.size() + 1 << " at " << where();
        ASSERT_LE(listeners, mapListeners_.front()) << "map visit " << mapNodes_.size() + 1 << " at " << where();
      }
      mapNodes_.push_back(nodes);
      mapListeners_.push_back(listeners);
    }
    if (scene->getName() == "StoryView" && isNew(countedStory_, scene)) {
      ++storyVisits_;
    }
    if (scene->getName() == "MainScreen" && isNew(countedMain_, scene)) {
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
    } else if (kind < 83) {
      // To the background and back, as the host does it: the frame loop stops and resumes,
      // and nothing may have changed.
      lastAction_ = "background";
      eng::Scene* before = director().getRunningScene();
      const size_t nodes = treeSize(*before);
      const double clock = director().totalTime();
      director().stopAnimation();
      frames(rng_.range(5, 120));
      director().startAnimation();
      ASSERT_EQ(director().getRunningScene(), before) << where();
      ASSERT_EQ(treeSize(*before), nodes) << where();
      ASSERT_EQ(director().totalTime(), clock) << where();
    } else {
      lastAction_ = "wait";
      frames(rng_.range(1, 120));
    }
  }

  // --- the lean toward the way on ---
  void tapLocal(const eng::Node* node) {
    if (node && node->isVisible()) tap(gametest::middle(gametest::worldBox(*node)));
  }

  // The settings menu of the running activity, the way back to the map.
  SettingsMenu* activityMenu() const {
    if (auto* story = layer<StoryView>()) return story->settings();
    if (auto* decor = layer<DecorScene>()) return decor->settings();
    if (auto* johar = layer<JoharView>()) return johar->settings();
    if (auto* makeup = layer<MakeUpView>()) return makeup->settings();
    if (auto* panel = layer<ItemPanelView>()) return panel->settings();
    return nullptr;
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
    } else if (SettingsMenu* menu = activityMenu()) {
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
    std::weak_ptr<eng::Node> last;
    while (frame_ < total && !HasFatalFailure()) {
      // A scene gets a few seconds of chaos, then the lean toward the way on grows.
      if (isNew(last, director().getRunningScene())) sinceChange = frame_;
      const int dwell = frame_ - sinceChange;
      // The round must still come home as the activities a stray tap on the map can open grow
      // in number: the map gets less chaos than the rest, and a long stay leans harder.
      const float chaos = runningSceneName() == "LevelScreen" ? 1.f : 4.f;
      const int lean = dwell > framesFor(2 * chaos) ? 80 : dwell > framesFor(chaos) ? 40 : 8;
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
  int unzipDelay_ = 1;   // frames between the request and the host's answer
  int nextFinger_ = 1000;
  std::string lastAction_ = "start";
  std::weak_ptr<eng::Node> shownScene_;
  uint64_t shownSince_ = 0;   // director frames
  int touchOffFrames_ = 0;
  std::set<uint32_t> loops_;
  int moreButtonOff_ = 0, loopsOff_ = 0;
  int moreButton_ = 0;   // 0 hidden, else the argument it was shown with
  std::map<std::string, bool> soundExists_;
  std::weak_ptr<eng::Node> measuredMap_, countedStory_, countedMain_, reportedScene_;
  std::vector<size_t> mapNodes_, mapListeners_;
  std::map<std::string, size_t> mapTextures_;   // by the scene the map was entered from
  std::string cameFrom_;
  std::string reportedName_;
  size_t arrivals_ = 0;
  int storyVisits_ = 0, mainVisits_ = 0;
};

TEST_P(Monkey, KeepsEveryInvariantWhileCyclingThroughTheScenes) {
  run(GetParam().seconds);
  if (HasFatalFailure()) return;
  RecordProperty("visits", std::to_string(mainVisits_) + " main, " + std::to_string(mapNodes_.size()) + " map, " +
                               std::to_string(storyVisits_) + " story");
  // The run went round: the cycle was not stuck on one screen.
  // With seven activities to wander into, a run comes home less often than it used to.
  EXPECT_GE(mainVisits_, 2) << "seed " << seed_;
  EXPECT_GE(storyVisits_, 2) << "seed " << seed_;
  EXPECT_GE(mapNodes_.size(), 4u) << "seed " << seed_;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<Run>& info) {
                           return "seed_" + std::to_string(info.param.seed);
                         });

}  // namespace
