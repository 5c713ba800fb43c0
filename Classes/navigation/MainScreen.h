// MainScreen: the title screen. The bride blinks, the title sways, the play button pulses and
// leads to the activity map; the settings button folds out the rate button and the music and
// effects switches. The settings button's tag is its state (100 folded in, 101 folded out),
// and while it runs anything beyond its idle animation every touch is ignored.
#pragma once

#include <array>

#include "engine/particles/particle_system.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"

class MainScreen : public eng::Layer {
 public:
  enum NodeId {
    Background, Reference, Sparkles, Glitter, CharacterLayer, Bride, EyesOpen, EyesClosed, Title,
    PlayButton, SettingsButton, RateButton, MusicSwitch, EffectsSwitch, kNodeCount
  };
  enum Point { PlayPoint, HomePoint, RatePoint, EffectsPoint, MusicPoint, kPointCount };
  static constexpr int kFoldedIn = 100, kFoldedOut = 101;

  static eng::ScenePtr createScene();
  void init();

  void RedirectLevel(float elapsed);
  bool onTouchBegan(const eng::Touch& touch);

  eng::Node* node(NodeId id) const { return nodes_[id].get(); }
  eng::Vec2 point(Point p) const { return points_[p]; }
  float sx() const { return sx_; }
  float sy() const { return sy_; }

 private:
  void foldOut();
  void foldIn();
  void toggleMusic();
  void toggleEffects();

  float sx_ = 1.f, sy_ = 1.f;
  std::array<eng::NodePtr, kNodeCount> nodes_;
  std::array<eng::Vec2, kPointCount> points_;
  eng::TouchListenerPtr listener_;
  eng::Vec2 lastTouch_;
};
