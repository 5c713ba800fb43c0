// LevelScreen: the activity map. Seven activity buttons and a home button over a painted
// map with a fountain, a fire, drifting clouds and bird calls. A tap opens its target one
// second later through ChangeScreen (the timer's key is the target digit).
#pragma once

#include <array>
#include <string>

#include "engine/particles/particle_system.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"
#include "engine/ui/label.h"

class LevelScreen : public eng::Layer {
 public:
  enum Button { Story, MakeUp, BrideDressup, GroomDressup, Wedding, Doli, Johar, Home, kButtonCount };

  static eng::ScenePtr createScene();
  void init();

  void ChangeScreen(int target);
  void CloudMoveLeftToRight(float elapsed);
  void CloudMoveCallBack(float elapsed);
  void RandomSound(float elapsed);
  bool onTouchBegan(const eng::Touch& touch);

  // A point of the reference picture's own pixel frame, in window coordinates.
  eng::Vec2 mapPoint(float x, float y) const;
  eng::Sprite* button(Button b) const { return buttons_[b].get(); }
  int targetOf(Button b) const;
  bool opens(Button b) const;   // the button has a scene to open
  // The activity whose pictures are still on their way after a tap (kButtonCount: none), and
  // the line that shows how far they are, or that they could not be fetched.
  int waitingFor() const { return waiting_; }
  eng::Label* packLine() const { return packLine_.get(); }
  eng::Sprite* packBand() const { return packBack_.get(); }
  void PackProgress(float elapsed);
  eng::ParticleSystem* fountain() const { return fountain_.get(); }
  eng::ParticleSystem* fire() const { return fire_.get(); }
  float sx() const { return sx_; }
  float sy() const { return sy_; }

  static constexpr const char* kCloudTimer = "CloudMoveLeftToRight";

 private:
  float sx_ = 1.f, sy_ = 1.f;
  eng::SpritePtr reference_, background_;
  eng::ParticleSystemPtr spark_, fountain_, fire_;
  std::array<eng::SpritePtr, kButtonCount> buttons_;
  eng::TouchListenerPtr listener_;
  eng::Vec2 lastTouch_;
  int waiting_ = kButtonCount;
  bool waitFailed_ = false;
  std::shared_ptr<eng::Label> packLine_;
  eng::SpritePtr packBack_;   // the line's dark band

  void open(Button b);
  void showPackLine(Button b, const std::string& text);
};
