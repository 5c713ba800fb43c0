// engine/scene/director.h — runs scenes and time. step(dt) is the only clock: it applies a
// pending scene change, advances every running node's actions and timers and per-frame
// updates by dt, and draws one frame. The window loop, the headless player and the tests all
// call it with the same fixed step. While the frame loop is stopped, step() does nothing.
// Depends on: node, sprite, touch, render.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/renderer.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"

namespace eng {

class Director {
 public:
  // `renderer` may be null: everything runs but nothing is drawn.
  Director(Renderer* renderer, Size windowPixels);
  ~Director();
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  void runWithScene(ScenePtr scene);
  // Takes effect at the start of the next step; the old scene exits and is released then.
  void replaceScene(ScenePtr scene);
  // A fade through `color` over `duration` seconds (the old scene fades out in the first
  // half, the new one in in the second). Touches are not dispatched during the fade.
  void replaceSceneWithFade(ScenePtr scene, float duration, Color3B color = Color3B::black());
  // The scene being shown: during a fade the transition itself, afterwards the new scene.
  Scene* getRunningScene() const;
  bool isInTransition() const;
  // Where the director is heading: a pending replacement, else the scene a fade brings in,
  // else the running scene (null when none).
  Scene* getDestinationScene() const;

  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }
  void stopAnimation() { animating_ = false; }    // going to the background
  void startAnimation() { animating_ = true; }    // coming back
  bool isAnimating() const { return animating_; }
  void setDisplayStats(bool on) { displayStats_ = on; }

  void step(float dt);            // advance, then draw (when animating)
  void advance(float dt);         // advance only
  void drawFrame();               // draw only
  // Steps advanced so far; during a step, the number of that step.
  uint64_t frameCount() const { return frames_; }
  bool isAdvancing() const { return advancing_; }
  double totalTime() const { return time_; }

  Size getWinSize() const { return winSize_; }
  void setWinSize(Size s) { winSize_ = s; }
  // Where the window shows the frame of getWinSize() pixels, and the colour around it; by
  // default the frame is the whole window. A running scene scaled below its full size (the
  // host's view scale) is drawn only within its own box, with the band's colour around it.
  void setWindowView(const WindowView& view) { windowView_ = view; hasWindowView_ = true; }
  Renderer* getRenderer() const { return renderer_; }
  TouchDispatcher& getTouchDispatcher() { return touches_; }

  // Thread-safe: queued work runs on the main thread at the start of the next step.
  void runOnMainThread(std::function<void()> work);

  // The step's three lists: running nodes with actions, with a per-frame update, with
  // timers. A node puts itself in the lists it needs (Node does this whenever its work
  // changes); `phases` is a set of StepPhase bits. While listed, the director holds the node,
  // so a callback that drops its last other owner cannot end it mid-step.
  enum StepPhase : uint8_t { kActions = 1, kUpdates = 2, kTimers = 4 };
  void setStepPhases(Node* node, uint8_t phases);

 private:
  struct Impl;
  void enterScene(Scene& scene);
  void exitScene(Scene& scene);
  void applyPendingScene();
  void holdTouchesForSwap();
  void stepTransition(float dt);
  void decodeWaitingPictures(Scene& scene);
  void runPhases(float dt);
  std::unique_ptr<Impl> impl_;
  Renderer* renderer_;
  Size winSize_;
  WindowView windowView_;
  bool hasWindowView_ = false;
  TouchDispatcher touches_;
  double interval_ = 1.0 / 60.0;
  bool animating_ = true;
  bool displayStats_ = false;
  uint64_t frames_ = 0;
  double time_ = 0;
  bool advancing_ = false;
};

}  // namespace eng
