// testSplash: the first scene. Shows the splash picture with "Loading...", asks the host to
// unpack the resource archive 1.5 s after it appears, and opens the main screen 0.2 s after
// the host's unpack callback has raised look().zipFlag. A failed or missing unpack leaves it
// waiting for good: the game offers no retry.
#pragma once

#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"
#include "engine/ui/label.h"

class testSplash : public eng::Layer {
 public:
  static eng::ScenePtr createScene();
  void init();

  void unzipFile();
  void RedirectLevel(float elapsed);
  void update(float dt) override;   // the unpack check

  eng::Sprite* splash() const { return splash_.get(); }
  eng::Label* label() const { return label_.get(); }
  eng::Vec2 lastTouch() const { return lastTouch_; }

 private:
  eng::SpritePtr splash_;
  std::shared_ptr<eng::Label> label_;
  eng::TouchListenerPtr listener_;
  eng::Vec2 lastTouch_;
};
