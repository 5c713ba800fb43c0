// DoliDecor: the bridal palanquin decorated with a cushion, a curtain, a flower garland and a
// top ornament, chosen on the decor template's panel from two pages of category buttons.
// Nothing here reads or writes the look state's makeover choices.
#pragma once

#include <array>

#include "wedding/DecorScene.h"

class DoliDecor : public DecorScene {
 public:
  // Category-menu tags.
  static constexpr int kCurtain = 4, kCushion = 5, kClose = 6, kFlower = 7, kTop = 8;
  static constexpr int kNext = 14, kBack = 15;
  static constexpr int kBall = 9, kLeaf = 1, kSocks = 13;   // corner buttons without a panel
  enum Part { Back, Cushion, Curtain, Front, Top, Flower, kParts };

  static eng::ScenePtr createScene();
  void init();

  void ApplyIteam(int category, int index) override;

  eng::Sprite* part(Part p) const { return parts_[p].get(); }

 private:
  std::array<eng::SpritePtr, kParts> parts_;
};
