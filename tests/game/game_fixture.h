// The in-process world of the game tests: one headless window for the process, a fresh
// engine per test (recording audio, a temporary writable directory, the generated asset pack
// on the search path), the look state reset and the screen metrics set as start-up sets
// them, a seeded random engine and a fake host that records every call. Time advances only
// through step(), in 1/60 s frames.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "shell/NativeInterface.h"

namespace gametest {

constexpr float kFrame = 1.f / 60.f;
// Not 3:4, so a swapped sx and sy shows.
constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 768;

// A node's box in window coordinates, and the middle of a rectangle.
eng::Rect worldBox(const eng::Node& node);
inline eng::Vec2 middle(const eng::Rect& r) { return {r.midX(), r.midY()}; }
// Mean absolute difference of two same-sized images over a window-pixel rectangle
// (bottom-left origin), RGB only.
double meanDifference(const eng::Image& a, const eng::Image& b, eng::Rect r);

// Every host method, recorded; the tests change what a method does where they need to.
class FakeHost {
 public:
  FakeHost();
  ~FakeHost();
  // Calls of a method (by its name) with their arguments, in order.
  const std::vector<std::vector<HostValue>>& calls(const std::string& name) const;
  size_t count(const std::string& name) const { return calls(name).size(); }
  // Runs after the call is recorded; its result is the method's result.
  void onCall(const std::string& name, std::function<HostValue(const std::vector<HostValue>&)> behaviour);

 private:
  struct Method {
    hostmethod::Id id;
    std::vector<std::vector<HostValue>> calls;
    std::function<HostValue(const std::vector<HostValue>&)> behaviour;
  };
  std::map<std::string, Method> methods_;
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  eng::Engine& engine() { return *engine_; }
  eng::Director& director() { return engine_->director(); }
  eng::Audio& audio() { return engine_->audio(); }
  FakeHost& host() { return *host_; }
  float sx() const { return kWindowWidth / 768.f; }
  float sy() const { return kWindowHeight * 0.0009765625f; }

  // Runs the scene as the first scene and steps one frame so it is on screen.
  void start(eng::ScenePtr scene);
  void step(int frames = 1);
  // Whole frames covering `seconds` (rounded to the nearest frame).
  void stepSeconds(float seconds);
  static int framesFor(float seconds);

  // A finger down and up at a window point / at a design point x (sx, sy).
  void tapWindow(eng::Vec2 window);
  void tapDesign(eng::Vec2 design) { tapWindow({design.x * sx(), design.y * sy()}); }
  // A tap on the middle of a node's box.
  void tapNode(const eng::Node* node) { tapWindow(middle(worldBox(*node))); }
  // Window pixels where both sprites' pictures (as the search paths find them) are visible
  // (alpha above half), each as its box in the window stands; for unrotated sprites.
  int sharedVisiblePixels(const eng::Sprite& a, const eng::Sprite& b);
  void touchDown(eng::Vec2 window);
  void touchUp(eng::Vec2 window);

  std::string runningSceneName() const;
  // The scene's game layer (its first child), cast to the scene class.
  template <class T>
  T* layer() const {
    eng::Scene* scene = engine_->director().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front().get());
  }

  // Effects played with this file name, in order of the recording.
  size_t effectsPlayed(const std::string& file) const;
  size_t eventsOf(eng::AudioEvent::Kind kind) const;
  // Index of the first event after `from` that matches, or -1.
  long findEvent(eng::AudioEvent::Kind kind, const std::string& file = {}, size_t from = 0) const;

  std::string writablePath() const { return writable_; }

 private:
  std::string writable_;
  std::unique_ptr<FakeHost> host_;
  std::unique_ptr<eng::Engine> engine_;
  int nextTouchId_ = 1;
};

// The process's one headless window (created on first use).
eng::Window& testWindow();

}  // namespace gametest
