/*
 * The decor template does the building and touch handling from the tables here, while this code
 * adds the palanquin's own layers and says what a chosen item changes. init hands the layout to
 * buildDecor with a callback that fills parts_ from kDoli, and ApplyIteam later finds its sprite
 * there by category, so it needs those sprites made first.
 */
#include "doli/DoliDecor.h"

#include <cstdio>

#include "engine/scene/engine.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"

namespace {

// Cushion and flower share one position, and so do curtain and top: the page number, 1 or 2, keeps
// them apart.
constexpr DecorButton kButtons[] = {
    {DoliDecor::kCushion, "btn_doli_cushion.png", 267, 149, DecorRole::Category, 1, false, 255},
    {DoliDecor::kCurtain, "btn_doli_curtain.png", 513, 149, DecorRole::Category, 1, false, 255},
    {DoliDecor::kFlower, "btn_doli_flower.png", 267, 149, DecorRole::Category, 2, true, 255},
    {DoliDecor::kTop, "btn_doli_top_option.png", 513, 149, DecorRole::Category, 2, true, 255},
    {DoliDecor::kNext, "btn_next.png", 696, 147.5f, DecorRole::Next, 0, false, 255},
    {DoliDecor::kBack, "btn_back.png", 68, 147.5f, DecorRole::Back, 0, false, 150},
    {DoliDecor::kClose, "btn_close.png", 708, 203, DecorRole::Close, 0, true, 255},
    {DoliDecor::kBall, "btn_xmas_ball.png", 0, 0, DecorRole::Dummy, 0, false, 255},
    {DoliDecor::kLeaf, "btn_xmas_leaf.png", 0, 0, DecorRole::Dummy, 0, false, 255},
    {DoliDecor::kSocks, "btn_xmas_socks.png", 0, 0, DecorRole::Dummy, 0, false, 255},
};

// Cushions first: the tap effect is made after them.
constexpr DecorRow kRows[] = {
    {DoliDecor::kCushion, 500, "thumb_doli_cushion_ (%d).png", 5, 0, 0, 150, 3.5f, 0},
    {DoliDecor::kCurtain, 400, "thumb_doli_curtain_ (%d).png", 5, 0, 0, 150, 3.5f, 0},
    {DoliDecor::kFlower, 700, "thumb_doli_flower_ (%d).png", 7, 0, 0, 150, 4.7f, 0},
    {DoliDecor::kTop, 800, "thumb_doli_top_option_ (%d).png", 5, 0, 0, 150, 3.5f, 0},
};

constexpr DecorLayout kLayout{"DoliDecor", Activity::Doli, true, 2.4f, 11, kButtons, kRows};

// The doli's six layers in drawing order; the chosen ones appear when first chosen.
struct PartRow {
  DoliDecor::Part part;
  const char* picture;   // "%d" = the chosen item, 1 at the start
  float x, y;            // a point of the reference frame
  bool shown;
  int category;          // the category that dresses it, 0 for none
};

constexpr PartRow kDoli[] = {
    {DoliDecor::Back, "doli_back.png", 384.5f, 343, true, 0},
    {DoliDecor::Cushion, "doli_cushion_ (%d).png", 387.5f, 269, false, DoliDecor::kCushion},
    {DoliDecor::Curtain, "doli_curtain_ (%d).png", 385.5f, 348.5f, false, DoliDecor::kCurtain},
    {DoliDecor::Front, "doli_front.png", 384, 345, true, 0},
    {DoliDecor::Top, "doli_top_option_ (%d).png", 387.5f, 594, false, DoliDecor::kTop},
    {DoliDecor::Flower, "doli_flower_ (%d).png", 389.5f, 373.5f, false, DoliDecor::kFlower},
};
// parts_ has one slot per part, so a missing row would leave a null sprite behind. Only the count
// is checked, not that each part occurs once.
static_assert(std::size(kDoli) == DoliDecor::kParts);

// A picture without "%d" ignores the item. The curtain's pattern with item 3 gives "doli_curtain_
// (3).png".
std::string pictureOf(const PartRow& row, int item) {
  char name[48];
  std::snprintf(name, sizeof name, row.picture, item);
  return name;
}

}  // namespace

eng::ScenePtr DoliDecor::createScene() { return flow::makeScene<DoliDecor>("DoliDecor"); }

void DoliDecor::init() {
  buildDecor(kLayout, [this] {
    for (const PartRow& row : kDoli) {
      auto sprite = createSprite(this, pictureOf(row, 1), ref(row.x, row.y), -1, 5);
      sprite->setScale(sx_);
      sprite->setVisible(row.shown);
      parts_[row.part] = sprite;
    }
  });
}

void DoliDecor::ApplyIteam(int category, int index) {
  // Pictures count from 1, so a lower index changes nothing.
  if (index < 1) return;
  for (const PartRow& row : kDoli) {
    // Category 0 marks the fixed back and front; without the second test, a call with 0 would
    // match both.
    if (row.category != category || category == 0) continue;
    eng::Engine::get().audio().playEffect("particle.mp3", false, 1.f, 0.f, 1.f);
    eng::Sprite* sprite = parts_[row.part].get();
    sprite->setVisible(true);
    sprite->setTexture(pictureOf(row, index));
    auto stars = AddParticle(this, "starParticle1.plist", design(384, 350), false, true, 500);
    stars->setScale(sx_, sy_);
  }
}
