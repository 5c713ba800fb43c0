// WeddingDay: the styled bride and groom side by side in a wedding hall. The player picks one
// of ten halls and one of four rose showers from the decor template's sliding panel; the
// couple comes from the character composer and nothing here writes the look state.
#pragma once

#include <array>

#include "engine/particles/particle_system.h"
#include "wedding/CharacterComposer.h"
#include "wedding/DecorScene.h"

class WeddingDay : public DecorScene {
 public:
  // Category-menu tags.
  static constexpr int kFlowers = 4, kBackgrounds = 5, kClose = 6;
  static constexpr int kRoseShowers = 4;

  static eng::ScenePtr createScene();
  void init();

  void CreateGirl();
  void CreateBoy();
  void ApplyIteam(int category, int index) override;

  eng::Sprite* hallBackground() const { return hall_.get(); }
  eng::ParticleSystem* roses(int n) const { return roses_[static_cast<size_t>(n - 1)].get(); }   // n in 1..4
  const composer::ComposedCharacter& bride() const { return bride_; }
  const composer::ComposedCharacter& groom() const { return groom_; }

 private:
  eng::SpritePtr hall_;
  eng::ParticleSystemPtr spark_;
  std::array<eng::ParticleSystemPtr, kRoseShowers> roses_;
  composer::ComposedCharacter bride_, groom_;
};
