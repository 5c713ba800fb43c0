// The host's own "More Games" button, the same in every host: shown and hidden by the game,
// drawn over the game's frame, and clicks on it never reach the game.
#pragma once

#include <vector>

#include "engine/base/math.h"
#include "engine/platform/platform.h"
#include "engine/scene/node.h"

namespace eng {
class Renderer;
class TouchDispatcher;
}

namespace host {

class MoreButton {
 public:
  void show(int which);
  void hide();
  bool visible() const { return which_ != 0; }
  int which() const { return which_; }   // 0 hidden; 2 main screen (bottom right), 1 map (bottom left)
  // Window pixels, bottom-left origin.
  eng::Rect rect(eng::Size window) const;
  bool hit(eng::Vec2 windowPoint, eng::Size window) const { return visible() && rect(window).containsPoint(windowPoint); }
  void click();
  int clicks() const { return clicks_; }
  // Builds its nodes on first use (a GL context must be current).
  void draw(eng::Renderer& renderer, eng::Size window);

 private:
  int which_ = 0;
  int clicks_ = 0;
  eng::NodePtr root_;
  eng::Node* box_ = nullptr;
  eng::Node* label_ = nullptr;
};

// The host's share of the touches: a finger that goes down on the button is the host's (a
// click) until it lifts; every other finger goes to the game.
class HostTouches {
 public:
  void route(eng::TouchDispatcher& game, MoreButton& button, eng::Size window, eng::TouchPhase phase, int id,
             eng::Vec2 windowPoint);

 private:
  std::vector<int> hostFingers_;
};

}  // namespace host
