// The category buttons of a row stand on one line: the scenes centre some of them higher or
// lower than the rest, and their pictures carry the difference, so the lowest visible pixel
// (the foot of each button's word) is level across the row in the make-up's steps and on
// both dress-ups' pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dressup/DressupView.h"
#include "dressup/ItemPanel.h"
#include "engine/render/texture.h"
#include "game_fixture.h"
#include "groom/GroomDressup.h"
#include "makeup/MakeUpView.h"

namespace {

using gametest::GameTest;
using M = MakeUpView;
using D = DressupView;
using G = GroomDressup;

// The design y of a sprite's lowest visible pixel in the game's 3:4 frame, where ScaleForX
// equals ScaleForY. The fixture's window is narrower than 3:4, so the centre is taken in
// design points by ScaleForY and the picture's own texels by the factor the scene scales its
// pictures with (`pictureScale`: ScaleForY in the make-up, ScaleForX in the dress-ups). The
// texel box keeps a margin of one texel on every side, the same for every picture.
float visibleFoot(const eng::Sprite& sprite, float sy, float pictureScale) {
  const eng::TexelBox box = sprite.getTexture()->visibleBox();
  const float height = sprite.getContentSize().height;
  const float centre = sprite.convertToWorldSpace({0.f, height / 2.f}).y;
  const float worldScale = (sprite.convertToWorldSpace({0.f, height}).y - sprite.convertToWorldSpace({0.f, 0.f}).y) / height;
  return centre / sy - (static_cast<float>(box.y1) - height / 2.f) * worldScale / pictureScale;
}

// Within a design point of each other (the lifts are whole half-pixels of the pictures).
constexpr float kLevel = 1.f;

class ButtonRows : public GameTest {
 protected:
  void expectLevel(const std::vector<const eng::Sprite*>& row, float pictureScale, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_GE(row.size(), 2u);
    for (const eng::Sprite* button : row) ASSERT_TRUE(button);
    const float foot = visibleFoot(*row.front(), sy(), pictureScale);
    for (const eng::Sprite* button : row)
      EXPECT_NEAR(visibleFoot(*button, sy(), pictureScale), foot, kLevel) << button->getFileName();
  }
};

TEST_F(ButtonRows, TheMakeUpsCategoryButtonsStandOnOneLinePerStep) {
  start(MakeUpView::createScene());
  auto* view = layer<MakeUpView>();
  ASSERT_TRUE(view);
  struct Row {
    const char* step;
    std::vector<M::ButtonId> buttons;
  };
  const Row kRows[] = {
      {"hair and eye colour", {M::HairstyleButton, M::EyeColourButton}},
      {"jewellery", {M::NecklaceButton, M::EarringsButton, M::CrownButton}},
      {"bindi and nose ring", {M::BindiButton, M::NoseRingButton}},
  };
  for (const Row& row : kRows) {
    std::vector<const eng::Sprite*> sprites;
    for (M::ButtonId id : row.buttons) sprites.push_back(view->button(id));
    expectLevel(sprites, sy(), row.step);
  }
}

TEST_F(ButtonRows, TheDressUpsCategoryButtonsStandOnOneLinePerPage) {
  struct Row {
    bool groom;
    const char* page;
    std::vector<int> categories;
  };
  const Row kRows[] = {
      {false, "bride, first page", {D::kDress, D::kNecklace, D::kEarrings, D::kBangles}},
      {false, "bride, second page", {D::kArmlet, D::kHair, D::kCrown}},
      {true, "groom, first page", {G::kDress, G::kShoes, G::kTurban}},
      {true, "groom, second page", {G::kNecklace, G::kEarring, G::kHandOrnament}},
  };
  for (const Row& row : kRows) {
    start(row.groom ? GroomDressup::createScene() : DressupView::createScene());
    auto* panel = layer<ItemPanelView>();
    ASSERT_TRUE(panel);
    std::vector<const eng::Sprite*> sprites;
    for (int category : row.categories) sprites.push_back(panel->categoryButton(category));
    expectLevel(sprites, sx(), row.page);
  }
}

}  // namespace
