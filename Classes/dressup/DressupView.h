// DressupView: the bride's dress-up. She stands in everything the look state holds — the
// make-up, the painted eyebrows and lips the make-up scene saved, and what was chosen here
// before — and takes a dress, bangles, hair, a crown, earrings, an armlet and a necklace
// from two pages of category buttons (the item panel, ItemPanel.h). The next button leads to
// the groom; the way back to the map first renders her into "DressupGirl.png".
#pragma once

#include "dressup/ItemPanel.h"

class DressupView : public ItemPanelView {
 public:
  // The bride's layers, in the order they are made.
  enum Part {
    HairBack, Body, BodyFront, Crown, Bangles, Dress, EyeShadow, EyeShadowGlow, Eyebrows, EyeBack,
    EyeColour, LashesOpen, LashesClosed, Lips, LipGloss, CheekGlow, Necklace, NoseRing, Bindi,
    DressBack, DressFront, HairFront, Earrings, Armlet,
  };
  enum Category { kDress = 1, kBangles = 3, kHair = 5, kCrown = 6, kEarrings = 7, kArmlet = 8, kNecklace = 9 };

  static eng::ScenePtr createScene();
  void init();
  // Renders the bride, eyes open, into "DressupGirl.png" in the writable directory.
  void getGirl();
};
