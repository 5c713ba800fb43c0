// GroomDressup: the groom's dress-up, the twin of the bride's (the item panel, ItemPanel.h):
// dress, shoes and turban on the first page of category buttons, earring, hand ornament and
// necklace on the second, whose next button leads on to the wedding day.
#pragma once

#include "dressup/ItemPanel.h"

class GroomDressup : public ItemPanelView {
 public:
  // The groom's layers, in the order they are made.
  enum Part { TurbanBack, Body, Shoes, Dress, EyesOpen, EyesClosed, Necklace, Turban, Earring, HandOrnament };
  enum Category { kDress = 1, kShoes = 3, kTurban = 5, kEarring = 7, kHandOrnament = 8, kNecklace = 9 };

  static eng::ScenePtr createScene();
  void init();
};
