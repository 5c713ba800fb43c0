/*
 * Builds and runs one dress-up scene from the tables of an ItemPanelSpec. build() creates the
 * hidden reference sprite, the character's layers, the panels, buttons and thumbnails, in an order
 * where later steps measure or attach to earlier ones. A category tap sets currentCategory_ and
 * opens its list; a thumbnail tap stores the item's number in the look state and starts a flight,
 * and ApplyItem half a second later reads both back to dress the layers. applyBusy_ spans that
 * gap, so the category cannot change under a pending item. A page counts as shown while its x is
 * 0, and update() derives both arrows from that every frame.
 */
#include "dressup/ItemPanel.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "makeup/PaintedFeature.h"
#include "navigation/LevelScreen.h"
#include "toolkit/HueManger.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"

using namespace itempanel;

namespace {

constexpr float kParkX = 50000.f;        // pixels: a page or arrow out of the way
// Past the right edge at any width, since the window is 768 of these units wide. Being nonzero, it
// also makes pageShown() false.
constexpr float kSwitchedAwayX = 1200.f;  // x sx: where a page goes when another takes its place
constexpr float kCellHeight = 130.f;      // x sy per thumbnail of the open list
constexpr float kViewHeight = 500.5f;     // x sy
// Counted at top and bottom, so the frame is 500.5 + 2 x 8 = 516.5 units high.
constexpr float kSideFrameRim = 8.f;      // x sy: the side frame reaches this far past the list
constexpr float kSlideFrom = -916.f;      // pixels below: where page 1 starts its slide
constexpr float kFlightSeconds = 0.5f;
constexpr float kSidePanelX = 708.27f, kSidePanelY = 562.829f;
constexpr float kBottomPanelY = 76.026f, kBottomPanelStartY = -916.974f;
// Below the 200 that arrowReady() asks for, so a dimmed arrow also refuses touches.
constexpr uint8_t kDimmed = 150;
// onTouchBegan() accepts the next button at exactly 255, so one step less disables it with no
// visible change.
constexpr uint8_t kUsed = 254;   // a one-time button once used

eng::Audio& audio() { return eng::Engine::get().audio(); }
void playEffect(const char* name) { audio().playEffect(name, false, 1.f, 0.f, 1.f); }

// Fills a pattern's "%d"s: a one-number pattern takes `a`, a two-number one `a` then `b`.
std::string fill(const char* pattern, int a, int b = 1) {
  // A name over 95 characters is cut by snprintf. Numbers the pattern has no place for are
  // ignored, which lets one call serve patterns with none, one or two.
  char name[96];
  std::snprintf(name, sizeof name, pattern, a, b);
  return name;
}

// The bounding box is already in the parent's space, so the parent's transform is applied and not
// the node's own, which would count its position and scale twice.
eng::Rect worldBox(const eng::Node& node) {
  const eng::Node* parent = node.getParent();
  const eng::Rect local = node.getBoundingBox();
  return parent ? parent->nodeToWorldTransform().apply(local) : local;
}

bool hit(const eng::Node& node, eng::Vec2 window) {
  return node.isVisible() && worldBox(node).containsPoint(window);
}

}  // namespace

// --- building -------------------------------------------------------------------------

void ItemPanelView::build(const ItemPanelSpec& spec, std::function<eng::ScenePtr()> next,
                          std::function<void()> ownSaveStep) {
  // Only the address is kept: the spec and the tables behind its spans must outlive the view.
  spec_ = &spec;
  next_scene_ = std::move(next);
  flow::reportScreen(spec.className);
  flow::setTouchEnabled(true);

  const LookState& state = look();
  win_ = state.winSizeForx;
  // The design space is 768 x 1024. In a 1080 x 1920 window sx is 1.40625 and sy 1.875, so design
  // point (384, 512) lands at (540, 960), the centre.
  sx_ = win_.width / 768.f;
  sy_ = win_.height / 1024.f;

  // Made before the character, because bodyPoint() places the layers through this sprite's
  // transform.
  bodyRef_ = eng::Sprite::create(spec.bodyImage);
  bodyRef_->setPosition(designPoint(384, 512));
  bodyRef_->setScale(sy_);
  // Kept hidden in both scenes: on windows taller than 3:4 it would show where the
  // background, scaled by the width, leaves bands.
  bodyRef_->setVisible(false);
  addChild(bodyRef_, -20);

  background_ = createSprite(this, "bg_default.png", designPoint(384, 512), -1, 0);
  background_->setScale(spec.backgroundByWidth ? sx_ : sy_);
  background_->setReachesIntoBands(true);
  if (spec.backgroundSparkles) {
    sparkles_ = AddParticle(this, "Bgspark.plist", designPoint(384, 512), false, false, 0);
    sparkles_->setScale(sy_, sy_);
  }

  // The order matters: the buttons are children of the pages made by buildPanels(), and
  // buildThumbs() later takes its size and position from the side panel.
  buildCharacter();
  buildPanels();
  buildButtons();

  eng::TouchListener listener;
  listener.onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
  listener.onMoved = [](const eng::Touch&) {};
  listener.onEnded = [](const eng::Touch&) {};
  listener_ = flow::addTouchListener(this, std::move(listener));

  buildThumbs();
  buildSettings(std::move(ownSaveStep));
  // Needs the background and the layers in place; a part that does not exist by now is passed
  // over.
  applyTints();

  HideAllscrolls(0.f);
  scheduleUpdate();
  // The lock of 1.8 s outlasts the one-second slide of the panels, so no tap meets a moving
  // control.
  touchLocked_ = true;
  scheduleOnce([this](float e) { EnableTouch(e); }, kTouchLockSeconds, "EnableTouch");
  // Category 1 is open from the start, which also sets off its button's pulse and the button
  // sound.
  openCategory(1);
}

// Turns a point in the body picture's own coordinates into this view's, so a layer keeps its place
// on the body at any window size. Hiding the reference sprite does not affect its transform.
eng::Vec2 ItemPanelView::bodyPoint(float x, float y) const { return bodyRef_->nodeToParentTransform().apply({x, y}); }

// With sy at 2, a Face layer is drawn at 0.6144 and a Sy layer at 2.
float ItemPanelView::scaleOf(Scale s) const { return s == Scale::Face ? kFaceScale * sy_ : sy_; }

void ItemPanelView::buildCharacter() {
  const ItemPanelSpec& spec = *spec_;
  character_ = eng::Layer::create();
  character_->setAnchorPoint({0.5f, 0.f});
  character_->setPosition(0.f, 0.f);
  character_->setScale(spec.characterScale);
  addChild(character_, 0);
  // One breath takes four seconds. With the default scales the height goes from 1 to 0.995 and
  // back while the width stays as it is.
  character_->runAction(eng::RepeatForever::create(eng::Sequence::create({
      eng::ScaleTo::create(2.f, spec.characterScale, spec.breathY),
      eng::ScaleTo::create(2.f, spec.characterScale, spec.characterScale),
  })));

  for (const LayerRow& row : spec.layers) buildLayer(row);
  // The depths are given once every layer exists: among equal depths the table's order holds.
  for (const LayerRow& row : spec.layers)
    if (auto* sprite = part(row.part)) sprite->setLocalZOrder(row.z);
  // Started in a pass of its own, after the layers are built, so the open and the closed eyes
  // begin blinking together.
  for (const LayerRow& row : spec.layers) {
    if (row.blink == Blink::None) continue;
    if (auto* sprite = part(row.part)) sprite->runAction(eyeBlink(row.blink == Blink::Closed));
  }
}

void ItemPanelView::buildLayer(const LayerRow& row) {
  const LookState& state = look();
  // A layer left out here has no entry in parts_, so part() returns null for it; this is why
  // callers test the pointer before using it.
  if (row.rule == Rule::OnlyIf && !(state.*row.flag)) return;

  eng::SpritePtr sprite;
  // If the painted file gives no texture, sprite stays null and the block below builds the layer
  // from the row's own picture, point and scale.
  if (row.place == Place::Painted) {
    if (const PaintedPicture painted = readPainted(row.painted, spec_->className); painted.texture) {
      sprite = eng::Sprite::createWithTexture(painted.texture);
      sprite->setPosition(bodyPoint(row.paintedX, row.paintedY));
      // Saved at the window's own pixel size, so one scale fits every window.
      sprite->setScale(kFaceScale * painted.scale);
    }
  }
  if (!sprite) {
    // Numbers are filled with 1 so that the sprite starts with a real picture. Under Pick and
    // PickBoth that picture 1 stays when nothing is chosen.
    sprite = eng::Sprite::create(fill(row.image, 1, 1));
    sprite->setPosition(row.place == Place::Design ? designPoint(row.x, row.y) : bodyPoint(row.x, row.y));
    sprite->setScale(scaleOf(row.scale));
  }
  character_->addChild(sprite, 0);
  parts_[row.part] = sprite;

  // A row without a number counts as 0, the same as nothing chosen.
  const int n = row.number ? state.*row.number : 0;
  // With a first number the order is first, then N: first 2 and N 3 turn "a%d_%d.png" into
  // "a2_3.png".
  auto picture = [&] { return row.first ? fill(row.image, state.*row.first, n) : fill(row.image, n); };
  switch (row.rule) {
    case Rule::None:
    case Rule::OnlyIf: break;
    case Rule::Pick:
      if (n >= 1) sprite->setTexture(picture());
      break;
    case Rule::PickShow:
      if (n >= 1) {
        sprite->setVisible(true);
        sprite->setTexture(picture());
      }
      break;
    // Clear leaves the sprite visible at opacity 0, while PickOrHide leaves it opaque but
    // invisible. ApplyItem() sets both properties, so an item chosen later shows from either
    // state.
    case Rule::PickOrClear:
      if (n >= 1)
        sprite->setTexture(picture());
      else
        sprite->setOpacity(0);
      break;
    case Rule::PickOrHide:
      if (n >= 1)
        sprite->setTexture(picture());
      else
        sprite->setVisible(false);
      break;
    // The row must name both number pointers; first is read without a test once N is at least 1.
    case Rule::PickBoth:
      if (n >= 1 && state.*row.first >= 1) sprite->setTexture(picture());
      break;
    case Rule::Flag: sprite->setOpacity(state.*row.flag ? 255 : 0); break;
  }
  // The character starts with her or his eyes open; the blink action takes over from there.
  if (row.blink == Blink::Closed) sprite->setVisible(false);
}

std::shared_ptr<HueManger> ItemPanelView::newTinter() {
  auto tinter = HueManger::create();
  look().*(spec_->tinterHolder) = tinter.get();
  return tinter;
}

// The hue is stored as a percentage of the colour circle: 25 becomes 90 degrees. An empty tinter
// slot is filled on first use, and the caller keeps it for later calls.
eng::ProgramStatePtr ItemPanelView::tintFor(float percent, std::shared_ptr<HueManger>& tinter) {
  if (!tinter) tinter = newTinter();
  return tinter->getHueGLProgramState(percent / 100.f * 360.f);
}

void ItemPanelView::applyTints() {
  const LookState& state = look();
  for (const TintRow& row : spec_->tints) {
    const float percent = state.*row.hue;
    // A row without a number never counts as chosen, so the two Chosen rules skip it.
    const bool chosen = row.number && state.*row.number >= 1;
    bool apply = false;
    switch (row.when) {
      case TintWhen::Always: apply = true; break;
      case TintWhen::Positive: apply = percent > 0.f; break;
      case TintWhen::Chosen: apply = chosen; break;
      case TintWhen::ChosenAndPositive: apply = chosen && percent > 0.f; break;
    }
    if (!apply) continue;
    std::shared_ptr<HueManger> tinter;   // one per row: its layers share the angle
    // An unused slot holds kNoPart, for which part() finds no layer.
    for (int id : row.parts) {
      eng::Sprite* sprite = id == kBackground ? background_.get() : part(id);
      if (sprite) sprite->setProgramState(tintFor(percent, tinter));
    }
  }
}

void ItemPanelView::buildPanels() {
  const ItemPanelSpec& spec = *spec_;
  itemPanel_ = eng::Layer::create();
  addChild(itemPanel_, 15);
  bottomPanel_ = createSprite(this, "bottom_panel.png", designPoint(384, kBottomPanelY), -1, 16);
  if (spec.bottomPanelBySy)
    bottomPanel_->setScale(sy_);
  else
    bottomPanel_->setScale(sx_, sy_);
  if (spec.slideIn) {
    // Starts 1000 pixels beyond half the window's width and slides in from the right, while the
    // bottom panel and page 1 rise from below in the same second.
    itemPanel_->setPosition(win_.width / 2.f + 1000.f, 0.f);
    itemPanel_->runAction(eng::easeBounceInOut(eng::MoveTo::create(1.f, {0.f, 0.f})));
    bottomPanel_->setPosition(designPoint(384, kBottomPanelStartY));
    bottomPanel_->runAction(eng::easeBounceInOut(eng::MoveTo::create(1.f, designPoint(384, kBottomPanelY))));
  }
  sidePanel_ = createSprite(itemPanel_.get(), "side_panel.png", designPoint(kSidePanelX, kSidePanelY), -1, 0);
  // The frame is the make-up's taller column: here it is fitted to the scroll area and its
  // rim, so no thumbnail is cut off beside empty frame.
  sidePanel_->setScale(sx_, (kViewHeight + 2.f * kSideFrameRim) * sy_ / sidePanel_->getContentSize().height);

  // Added after the bottom panel at the same depth of 16, so the buttons are drawn over it. Each
  // page is parked first, and page 1 is then brought into place.
  for (auto& page : pages_) {
    page = eng::Layer::create();
    addChild(page, 16);
    page->setPosition(kParkX, 0.f);
  }
  if (spec.slideIn) {
    // The slide changes y alone. With x at 0 throughout, pageShown(1) holds from the first frame
    // and update() treats the arrows correctly.
    pages_[0]->setPosition(0.f, kSlideFrom);
    pages_[0]->runAction(eng::easeBounceInOut(eng::MoveTo::create(1.f, {0.f, 0.f})));
  } else {
    pages_[0]->setPosition(0.f, 0.f);
  }
}

void ItemPanelView::buildButtons() {
  const ItemPanelSpec& spec = *spec_;
  // A button is a child of its page and moves with it. The row's page must be 1 or 2, because
  // page() indexes the array without a check.
  for (const CategoryButton& row : spec.buttons) {
    auto button = createSprite(page(row.page), row.image, designPoint(row.x, row.y), -1, 0);
    button->setScale(0.91f * sx_);
    buttons_[row.category] = button;
  }
  // Sits on the last page at the spot of the next-page arrow, which update() moves away while that
  // page is shown.
  next_ = createSprite(page(kPages), "btn_next.png", designPoint(spec.nextArrowX, spec.arrowY), -1, 500);
  next_->setScale(sy_);
  next_->runAction(eng::RepeatForever::create(pressAnimation(sy_, 0.5f)));

  nextArrow_ = createSprite(this, "btn_next.png", designPoint(spec.nextArrowX, spec.arrowY), -1, 500);
  prevArrow_ = createSprite(this, "btn_back.png", designPoint(spec.prevArrowX, spec.arrowY), -1, 500);
  for (eng::Sprite* arrow : {nextArrow_.get(), prevArrow_.get()}) {
    arrow->setScale(sy_);
    if (spec.arrowsAppearLate)
      arrow->runAction(eng::Sequence::create({eng::Hide::create(), eng::DelayTime::create(1.f), eng::Show::create()}));
    // This endless pulse is the single action arrowReady() expects. The late-appearing sequence
    // above is a second one, so a hidden arrow takes no touch until it has finished.
    arrow->runAction(eng::RepeatForever::create(pressAnimation(sy_, 1.f)));
  }
}

void ItemPanelView::buildThumbs() {
  thumbList_ = eng::ScrollView::create(eng::ScrollView::Direction::Vertical);
  thumbList_->setContentSize({sidePanel_->getContentSize().width * sx_, kViewHeight * sy_});
  thumbList_->setIgnoreAnchorPointForPosition(false);
  thumbList_->setAnchorPoint({0.5f, 0.5f});
  thumbList_->setPosition(sidePanel_->getPosition());
  itemPanel_->addChild(thumbList_, 200);

  const eng::Size view = thumbList_->getContentSize();
  // The lists share one container and overlap there; scale 0 is what keeps a list closed until
  // openCategory() enlarges its thumbnails.
  for (const ThumbList& list : spec_->thumbs) {
    auto& thumbs = thumbs_[list.category];
    // Thumbnails are stacked upwards from the bottom. With sy 1, no offset and a step of 130 they
    // stand at 100.1, 230.1, 360.1 and so on.
    float y = view.height / 5.f + list.firstOffset * sy_;
    for (int index = list.first; index <= list.last; ++index) {
      const std::string name = fill(list.image, index);
      auto thumb = eng::Button::create(name, name, name);
      // onOptionButtonCallback() subtracts the item row's base from this tag, so the bases of the
      // two tables must agree for each category.
      thumb->setTag(list.base + index);
      thumb->setTapCallback([this](eng::Button* sender) { onOptionButtonCallback(sender); });
      thumb->setPosition(view.width / 2.f, y);
      thumb->setScale(0.f);
      thumbList_->addToContainer(thumb, 100);
      thumbs.push_back(thumb);
      y += list.step * sy_;
    }
  }
}

void ItemPanelView::buildSettings(std::function<void()> ownSaveStep) {
  SettingsMenuConfig config = SettingsMenuConfig::forActivity(spec_->activity);
  config.ownSaveStep = std::move(ownSaveStep);
  config.backToMap = [this](float) { changeScreen(1); };
  config.showControls = [this](bool visible, SettingsMenuConfig::Reason reason) {
    showControls(visible);
    // beforeCapture opened the eyes, so the end of a capture has to put them back; controls
    // returning for another reason leave the blink alone.
    if (reason == SettingsMenuConfig::Reason::Capture && visible) restoreEyes();
  };
  config.beforeCapture = [this] { openEyes(); };
  // The picture is the background and the character under the menu's title and banner:
  // nothing that is only passing through (the sparkles, a burst, a flying copy) is drawn.
  config.drawCapture = [this](eng::RenderTexture& target) {
    // The background goes first so that the character is drawn over it.
    target.drawNode(*background_);
    target.drawNode(*character_);
  };
  settings_ = std::make_unique<SettingsMenu>(this, sx_, sy_, std::move(config));
}

// --- lookups --------------------------------------------------------------------------

eng::Sprite* ItemPanelView::part(int id) const {
  auto it = parts_.find(id);
  return it == parts_.end() ? nullptr : it->second.get();
}

eng::Sprite* ItemPanelView::categoryButton(int category) const {
  auto it = buttons_.find(category);
  return it == buttons_.end() ? nullptr : it->second.get();
}

eng::Button* ItemPanelView::thumb(int category, int index) const {
  const ThumbList* list = listFor(category);
  if (!list || index < list->first || index > list->last) return nullptr;
  // The vector starts at the list's first index: in a list from 1 to 8, index 3 is slot 2.
  return thumbs_.at(category)[index - list->first].get();
}

const ItemRow* ItemPanelView::itemFor(int category) const {
  for (const ItemRow& row : spec_->items)
    if (row.category == category) return &row;
  return nullptr;
}

const ThumbList* ItemPanelView::listFor(int category) const {
  for (const ThumbList& list : spec_->thumbs)
    if (list.category == category) return &list;
  return nullptr;
}

const CategoryButton* ItemPanelView::buttonFor(int category) const {
  for (const CategoryButton& row : spec_->buttons)
    if (row.category == category) return &row;
  return nullptr;
}

eng::Vec2 ItemPanelView::onScreen(int id) const {
  const eng::Sprite* sprite = part(id);
  if (!sprite) return {};
  return convertToNodeSpace(character_->convertToWorldSpace(sprite->getPosition()));
}

eng::Vec2 ItemPanelView::inItemPanel(int id) const {
  const eng::Sprite* sprite = part(id);
  if (!sprite) return {};
  // The position is taken once, when the flight starts. It is converted to the item panel's space
  // because the flying copy or sparkle is a child of that panel.
  return itemPanel_->convertToNodeSpace(character_->convertToWorldSpace(sprite->getPosition()));
}

// --- the per-frame rule and the categories --------------------------------------------

void ItemPanelView::update(float) {
  // Runs every frame, so whatever moves a page need not touch the arrows; their opacity and place
  // follow from the page positions.
  if (pageShown(1)) {
    prevArrow_->setOpacity(kDimmed);
  } else {
    prevArrow_->setOpacity(255);
    prevArrow_->resume();
  }
  if (pageShown(kPages)) {
    nextArrow_->setOpacity(kDimmed);
    if (spec_->pauseParkedArrow) nextArrow_->pause();
    // Moved far off the window so that it neither covers the next button nor catches the touches
    // meant for it.
    nextArrow_->setPosition(kParkX * sx_, spec_->arrowY * sy_);
  } else {
    nextArrow_->resume();
    nextArrow_->setOpacity(255);
    nextArrow_->setPosition(designPoint(spec_->nextArrowX, spec_->arrowY));
  }
}

void ItemPanelView::EnableTouch(float) { touchLocked_ = false; }

// ApplyItem() clears the same flag, but a tap that removes an item or matches no row schedules no
// ApplyItem(), and this call is then what releases the panel.
void ItemPanelView::ApplyEnable(float) { applyBusy_ = false; }

void ItemPanelView::HideAllscrolls(float) {
  for (auto& [category, thumbs] : thumbs_)
    for (auto& thumb : thumbs) thumb->setScale(0.f);
}

void ItemPanelView::BtnEffect(int category) {
  playEffect("btn.mp3");
  // Every button goes back to rest first, because the earlier choice is not remembered and its
  // pulse would otherwise run on beside the new one.
  for (auto& [number, button] : buttons_) {
    button->stopAllActions();
    button->setScale(0.91f * sx_);
    button->setRotation(0.f);
  }
  eng::Sprite* chosen = categoryButton(category);
  if (!chosen) return;
  const ButtonPulse& p = spec_->pulse;
  if (p.raiseTo != 0) chosen->setLocalZOrder(p.raiseTo);
  std::vector<eng::FiniteActionPtr> steps;
  // The wait is part of the repeated sequence, so it comes before every pulse and not just the
  // first.
  if (p.wait > 0.f) steps.push_back(eng::DelayTime::create(p.wait));
  steps.push_back(eng::ScaleTo::create(p.firstSeconds, p.firstScale * sx_));
  steps.push_back(eng::ScaleTo::create(p.secondSeconds, p.secondScale * sx_));
  chosen->runAction(eng::RepeatForever::create(eng::Sequence::create(steps)));
}

void ItemPanelView::openCategory(int category) {
  itemPanel_->setVisible(true);
  currentCategory_ = category;
  BtnEffect(category);
  HideAllscrolls(0.f);
  const auto it = thumbs_.find(category);
  // A category without a list still opens, with an empty panel. The scroll height grows with the
  // count: 10 thumbnails at sy 1 give 1300 units behind a view of 500.5.
  const size_t count = it == thumbs_.end() ? 0 : it->second.size();
  if (it != thumbs_.end())
    for (auto& thumb : it->second) thumb->setScale(0.9f * sx_);
  thumbList_->setInnerContainerSize(
      {bottomPanel_->getContentSize().width * sx_, kCellHeight * sy_ * static_cast<float>(count)});
  // The first thumbnail stands lowest, so the bottom is the start of the list.
  thumbList_->scrollToBottom(1.5f, true);
}

// --- touches --------------------------------------------------------------------------

bool ItemPanelView::arrowReady(const eng::Sprite& arrow) const {
  // The opacity test refuses a dimmed arrow. The count test refuses one that still runs the
  // actions switchPage() adds to its standing pulse, so a quick second tap does not switch again.
  return arrow.getOpacity() >= 200 && arrow.getNumberOfRunningActions() == 1;
}

bool ItemPanelView::onTouchBegan(const eng::Touch& touch) {
  // Noted even when the touch is refused below, because the flight of a tapped item starts from
  // this point.
  touchStart_ = touch.location;
  if (touchLocked_ || look().isPreviewOn) return false;
  const eng::Vec2 p = touch.location;
  // One touch acts on one control, judged on the state before it: the next button stands
  // where the next-page arrow stood, and the page switch below happens at once.
  if (hit(*nextArrow_, p) && arrowReady(*nextArrow_) && currentPage_ < kPages) {
    switchPage(+1, nextArrow_.get());
    return true;
  }
  if (hit(*prevArrow_, p) && arrowReady(*prevArrow_) && currentPage_ > 1) {
    switchPage(-1, prevArrow_.get());
    return true;
  }
  for (const CategoryButton& row : spec_->buttons) {
    // buildButtons() made a sprite for each row of this table, so the pointer is not null here.
    if (!hit(*categoryButton(row.category), p) || !pageShown(row.page)) continue;
    // While an item is pending the category must stay: ApplyItem() looks its row up by
    // currentCategory_ and would dress the wrong item after a change.
    if (!sidePanel_->isVisible() || applyBusy_) continue;
    openCategory(row.category);
    return true;
  }
  if (hit(*next_, p) && pageShown(kPages) && next_->getOpacity() == 255) leaveByNext();
  return true;
}

void ItemPanelView::switchPage(int delta, eng::Sprite* arrow) {
  // The open list belongs to the page being left, so it is hidden until openCategory() shows the
  // panel again.
  itemPanel_->setVisible(false);
  playEffect("btn.mp3");
  arrow->runAction(busyFor(1.f));
  arrow->runAction(pressAnimation(sy_, 0.5f));
  eng::Node* leaving = page(currentPage_);
  // A move still running would overwrite the position set next, and pageShown() depends on that
  // position.
  leaving->stopAllActions();
  leaving->setPosition(kSwitchedAwayX * sx_, 0.f);
  // No range check here; onTouchBegan() calls this only when there is a page in that direction.
  currentPage_ += delta;
  eng::Node* coming = page(currentPage_);
  coming->stopAllActions();
  coming->setPosition(0.f, 0.f);
}

void ItemPanelView::leaveByNext() {
  next_->stopAllActions();
  // Set before anything else can happen, so a further touch finds the button used and cannot leave
  // the scene twice.
  next_->setOpacity(kUsed);
  // Silenced before the button sound is played, or the click itself would be cut off.
  audio().stopAllEffects();
  playEffect("btn.mp3");
  next_->runAction(pressAnimation(sy_, 0.5f));
  flow::setTouchEnabled(false);
  if (spec_->nextDelay > 0.f) {
    scheduleOnce([this](float) { changeScreen(2); }, spec_->nextDelay, "2");
  } else {
    flow::purgeTextureCache();
    flow::replaceScene(next_scene_(), 0.5f);
  }
}

void ItemPanelView::changeScreen(int destination) {
  audio().stopAllEffects();
  flow::prepareSceneChange();
  flow::replaceScene(destination == 1 ? LevelScreen::createScene() : next_scene_(), 0.5f);
}

// --- a thumbnail and its item ---------------------------------------------------------

void ItemPanelView::onOptionButtonCallback(eng::Button* sender) {
  if (touchLocked_) return;   // every touch waits for the scene to settle, the thumbnails' too
  lastThumb_ = sender;
  const int tag = sender->getTag();
  if (spec_->tapStopsEffects) audio().stopAllEffects();
  playEffect("object_tap.mp3");

  const ItemRow* row = nullptr;
  for (const ItemRow& r : spec_->items)
    if (tag >= r.lowest && tag <= r.highest) row = &r;
  // With base 100, tag 103 means item 3, and tag 100 means item 0, which takes the item off where
  // the row allows it.
  const int n = row ? tag - row->base : 0;
  if (row && n == 0 && !row->removable) row = nullptr;   // these are always worn
  if (!row) eng::log("%s: thumbnail tag %d belongs to no category; ignored", spec_->className, tag);

  const CategoryButton* button = row ? buttonFor(row->category) : nullptr;
  // A row without a category button can pass only through anyPage.
  const bool onItsPage = row && (row->anyPage || (button && pageShown(button->page)));
  if (row && onItsPage && !applyBusy_) {
    // Written before the flight starts, because MoveItem() reads the number back to choose the
    // copy's picture and ApplyItem() reads it again at the end.
    look().*(row->chosen) = n;
    if (n == 0) {
      for (const ItemLayer& layer : row->layers) {
        if (eng::Sprite* sprite = part(layer.part)) {
          sprite->setOpacity(0);
          sprite->setVisible(false);
        }
      }
    } else {
      if (row->flight == Flight::Sparkle)
        MoveParticle(0.f);
      else
        MoveItem(0.f);
      scheduleOnce([this](float e) { ApplyItem(e); }, kApplyDelay, "ApplyItem");
    }
  }
  // Set for ignored taps as well, so each tap on a thumbnail is followed by the same half-second
  // pause.
  applyBusy_ = true;
  scheduleOnce([this](float e) { ApplyEnable(e); }, kApplyDelay, "ApplyEnable");
}

void ItemPanelView::MoveParticle(float) {
  const ItemRow* row = itemFor(currentCategory_);
  if (!row) return;
  auto emitter = AddParticle(itemPanel_.get(), "MoveParticle.plist", itemPanel_->convertToNodeSpace(touchStart_),
                             false, true, 11);
  emitter->setName("MoveParticle.plist");
  emitter->setScale(sx_, sy_);
  emitter->runAction(eng::Sequence::create({
      eng::MoveTo::create(kFlightSeconds, inItemPanel(row->flightTo)),
      eng::Hide::create(),
  }));
}

void ItemPanelView::MoveItem(float) {
  const ItemRow* row = itemFor(currentCategory_);
  if (!row) return;
  // An item may dress up to three layers, but the copy that flies shows the picture of the first
  // alone.
  const ItemLayer& layer = row->layers[0];
  auto copy = eng::Sprite::create(fill(layer.image, look().*(row->chosen)));
  // The tinter is kept per category and reused from tap to tap; the hue is read afresh each time.
  copy->setProgramState(tintFor(look().*(row->copyHue), copyTinters_[row->category]));
  copy->setPosition(itemPanel_->convertToNodeSpace(touchStart_));
  itemPanel_->addChild(copy, 0);
  copy->setScale(0.f);
  // The copy grows from nothing to its landing size and removes itself after 0.5 s, the same time
  // as kApplyDelay, so it vanishes as the real layer changes.
  copy->runAction(eng::Sequence::create({
      eng::Spawn::create({eng::ScaleTo::create(kFlightSeconds, scaleOf(row->copyScale)),
                          eng::MoveTo::create(kFlightSeconds, inItemPanel(row->flightTo))}),
      eng::RemoveSelf::create(),
  }));
}

void ItemPanelView::ApplyItem(float) {
  applyBusy_ = false;
  const ItemRow* row = itemFor(currentCategory_);
  if (!row) return;
  LookState& state = look();
  // Read from the look state now and not passed along from the tap, so what is dressed is what the
  // state holds at this moment.
  const int n = state.*(row->chosen);
  if (n == 0 && !row->removable) return;
  if (n == 0) {
    for (const ItemLayer& layer : row->layers) {
      if (eng::Sprite* sprite = part(layer.part)) {
        sprite->setOpacity(0);
        sprite->setVisible(false);
      }
    }
    return;
  }
  ToolCompleteParticle(0.f);
  for (const ItemLayer& layer : row->layers) {
    if (eng::Sprite* sprite = part(layer.part)) {
      // Visibility and opacity are both restored, since removing an item clears both and the build
      // rules may have cleared either.
      sprite->setVisible(true);
      sprite->setOpacity(255);
      sprite->setTexture(fill(layer.image, n));
    }
  }
  if (row->resetsGroomOutfit) {
    state.TopNo = 0;
    state.BottomNo = 0;
  }
}

void ItemPanelView::ToolCompleteParticle(float) {
  playEffect("particle.mp3");
  for (const SparkleRow& row : spec_->sparkles) {
    // No break at a match: a category may have several rows, and each sends its own burst.
    if (row.category != currentCategory_) continue;
    const eng::Vec2 at = row.atPart == kNoPart ? designPoint(row.x, row.y) : onScreen(row.atPart);
    auto burst = AddParticle(this, row.file, at, false, true, row.z);
    burst->setName(row.file);
    burst->setScale(sx_, sy_);
  }
}

// --- preview and capture --------------------------------------------------------------

void ItemPanelView::showControls(bool visible) {
  bottomPanel_->setVisible(visible);
  nextArrow_->setVisible(visible);
  prevArrow_->setVisible(visible);
  for (auto& page : pages_) page->setVisible(visible);
  // This flag also gates the category buttons in onTouchBegan(), so they stay dead while the
  // controls are away.
  sidePanel_->setVisible(visible);
  // Parked rather than hidden: its visibility tells whether a category is open.
  itemPanel_->stopAllActions();
  itemPanel_->setPosition(visible ? 0.f : spec_->previewParkX, 0.f);
}

void ItemPanelView::showEyesOpen() {
  for (const LayerRow& row : spec_->layers)
    if (eng::Sprite* eye = row.blink == Blink::None ? nullptr : part(row.part)) eye->setVisible(row.blink == Blink::Open);
}

void ItemPanelView::openEyes() {
  // Calls must be paired with restoreEyes(): a second one in between would record the opened eyes
  // as the state to return to.
  eyesBefore_.clear();
  for (const LayerRow& row : spec_->layers) {
    eng::Sprite* eye = row.blink == Blink::None ? nullptr : part(row.part);
    if (!eye) continue;
    eyesBefore_.emplace_back(eye, eye->isVisible());
    // Without the pause the blink could close the eyes again before the picture is drawn.
    eye->pause();
  }
  showEyesOpen();
}

void ItemPanelView::restoreEyes() {
  for (auto& [eye, wasVisible] : eyesBefore_) {
    // Visibility is put back before the blink resumes, so it carries on from the phase it was
    // stopped in. Without an earlier openEyes() the list is empty and nothing changes.
    eye->setVisible(wasVisible);
    eye->resume();
  }
  eyesBefore_.clear();
}
