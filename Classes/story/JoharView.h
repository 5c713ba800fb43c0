// JoharView: the closing scene. The bride, composed from the look state, stands between two
// fire-altar skeletons (one behind her, one in front) while the fire sound loops; 5.5 s in
// she fades away and only the animations go on. The settings menu is the only way out, and
// leaving silences the fire at once.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/SettingsMenu.h"
#include "wedding/CharacterComposer.h"

class JoharView : public eng::Layer {
 public:
  static constexpr float kFadeAt = 5.5f, kFadeSeconds = 0.5f;
  static constexpr const char* kFireSound = "op_screen_fire.mp3";

  static eng::ScenePtr createScene();
  void init();

  void CreateGirl();
  void RemoveCharacter(float elapsed);
  void RedirectLevel(float elapsed);
  bool onTouchBegan(const eng::Touch& touch);
  void onTouchEnded(const eng::Touch& touch);

  eng::SkeletonAnimation* backAnimation() const { return back_.get(); }
  eng::SkeletonAnimation* frontAnimation() const { return front_.get(); }
  const composer::ComposedCharacter& bride() const { return bride_; }
  SettingsMenu* settings() const { return settings_.get(); }
  float sx() const { return sx_; }
  float sy() const { return sy_; }

 private:
  std::shared_ptr<eng::SkeletonAnimation> makeAltar(const std::string& name, int z);

  float sx_ = 1.f, sy_ = 1.f;
  eng::Size win_;
  eng::SpritePtr reference_;
  std::shared_ptr<eng::SkeletonAnimation> back_, front_;
  composer::ComposedCharacter bride_;
  std::unique_ptr<SettingsMenu> settings_;
  eng::TouchListenerPtr listener_;
};
