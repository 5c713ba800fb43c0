/*
 * Runs a decoration screen described by a DecorLayout: paged category buttons, one sliding panel
 * shared by the thumbnail rows, and the hand-over of a chosen item to ApplyIteam. buildDecor
 * creates the parts in a fixed order and lets the caller add its own through content(). A category
 * press hides every row, shows one and slides the panel up; a thumbnail tap records the choice and
 * applies it a moment later. An action running on the panel holds off button presses, while busy_
 * holds off new choices.
 */
#include "wedding/DecorScene.h"

#include <cstdio>

#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "navigation/LevelScreen.h"
#include "shell/LookState.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"

namespace {

// The panel, the buttons and the wait of a page change share this length, so the buttons are at
// rest when ButtonClick accepts the next press.
constexpr float kSlideSeconds = 1.f;
constexpr float kSlidePeriod = 0.3f;
constexpr float kInnerCellsAtStart = 8.f;
constexpr float kBobSeconds = 0.5f, kBobHeight = 5.f;
// The first must stay shorter than the second: a choice is applied at 0.2 s, and only at 0.5 s can
// another be made.
constexpr float kApplyDelay = 0.2f, kEnableDelay = 0.5f;
constexpr float kStartScrollAtStart = 0.1f, kStartScrollAfterPress = 0.6f;

void playEffect(const char* name) { eng::Engine::get().audio().playEffect(name, false, 1.f, 0.f, 1.f); }

eng::ActionPtr slideBy(float dy) { return eng::easeElasticOut(eng::MoveBy::create(kSlideSeconds, {0.f, dy}), kSlidePeriod); }
eng::ActionPtr slideTo(eng::Vec2 to) { return eng::easeElasticOut(eng::MoveTo::create(kSlideSeconds, to), kSlidePeriod); }

// One round goes up 5 x sy and down again in 1 s, with no net movement. Stopped halfway it leaves
// the node off its height, which is why StopThumbActions also resets y.
std::shared_ptr<eng::RepeatForever> bobbing(float sy) {
  return eng::RepeatForever::create(eng::Sequence::create({
      eng::MoveBy::create(kBobSeconds, {0.f, kBobHeight * sy}),
      eng::MoveBy::create(kBobSeconds, {0.f, -kBobHeight * sy}),
  }));
}

}  // namespace

void DecorScene::buildDecor(const DecorLayout& layout, const std::function<void()>& content) {
  layout_ = layout;
  flow::reportScreen(layout.className);
  const LookState& state = look();
  sx_ = state.ScaleForX;
  sy_ = state.ScaleForY;
  win_ = eng::Engine::get().director().getWinSize();
  listener_ = flow::addTrackingTouchHandler(this, [this](const eng::Touch& t) { return onTouchBegan(t); }, lastTouch_);
  flow::setTouchEnabled(true);

  reference_ = eng::Sprite::create("Default~ipad.png");
  reference_->setPosition(win_.width / 2.f, win_.height / 2.f);
  reference_->setScale(layout.referenceBySx ? sx_ : sy_);
  reference_->setVisible(false);
  addChild(reference_, -2);

  auto base = createSprite(this, "bg_doli_decoration.jpg", design(384, 512), -1, 0);
  base->setScale(sx_, sy_);
  base->setReachesIntoBands(true);

  SettingsMenuConfig config = SettingsMenuConfig::forActivity(layout.activity);
  config.backToMap = [this](float e) { RedirectLevel(e); };
  config.showControls = [this](bool visible, SettingsMenuConfig::Reason) { showControls(visible); };
  settings_ = std::make_unique<SettingsMenu>(this, sx_, sy_, std::move(config));

  // Runs before the category menu, the bottom bar and the panel are created, so the callback must
  // not use them.
  content();
  buildCategoryMenu();

  bottom_ = createSprite(this, "bottom_panel.png", design(384, 77), -1, 10);
  bottom_->setScale(sx_, sy_);
  const float panelHeight = bottom_->getContentSize().height * sy_;

  panel_ = eng::ScrollView::create(eng::ScrollView::Direction::Horizontal);
  panel_->setContentSize({layout.panelCells * kCellWidth * sx_, panelHeight + 50.f * sy_});
  panel_->setIgnoreAnchorPointForPosition(false);
  panel_->setAnchorPoint({0.5f, 0.5f});
  panel_->setPosition(design(384, -kBelow));
  addChild(panel_, 200);
  panel_->setInnerContainerSize({kInnerCellsAtStart * kCellWidth * sx_, panelHeight});
  // Starting at the right end gives the scheduled StartScroll a distance to glide back over.
  panel_->jumpToRight();
  scheduleOnce([this](float e) { StartScroll(e); }, kStartScrollAtStart, "StartScroll");

  rows_.clear();
  for (const DecorRow& spec : layout.rows) rows_.push_back(Row{&spec, spec.startSelected, {}});
  for (size_t i = 0; i < rows_.size(); ++i) {
    buildThumbnails(rows_[i]);
    // One emitter serves all rows, so only the first pass creates it. It waits far outside the
    // panel and emits nothing until a tap moves and resets it.
    if (i > 0) continue;
    // The tap effect lives with the thumbnails, so it can stand where one was tapped.
    tapEffect_ = AddParticle(panel_->getInnerContainer(), "buttonTap.plist", {500000.f, 500000.f}, true, false, 300);
    tapEffect_->setScale(sx_ * 0.7f);
  }
}

void DecorScene::buildCategoryMenu() {
  std::vector<eng::MenuItemPtr> items;
  buttons_.clear();
  for (const DecorButton& b : layout_.buttons) {
    auto item = eng::MenuItemImage::create(b.image, b.image);
    item->setCallback([this](eng::MenuItem* sender) { ButtonClick(sender); });
    item->setScale(sx_);
    item->setTag(b.tag);
    eng::Vec2 at = design(b.x, b.y);
    // The button is lowered by exactly one slide, so its first slide up by kBelow x sy ends at its
    // layout place.
    if (b.startsBelow) at.y -= kBelow * sy_;
    item->setPosition(at);
    item->setOpacity(b.opacity);
    // Each entry points into layout_.buttons, and the click and slide code reads role, page and
    // tag through it, so that list must not change while the buttons live.
    buttons_.emplace_back(&b, item);
    items.push_back(item);
  }
  menu_ = eng::Menu::create(items);
  menu_->setPosition(0.f, -1000.f);
  addChild(menu_, layout_.menuZ);
  menu_->runAction(eng::Sequence::create({
      eng::DelayTime::create(0.f),
      eng::easeBackOut(eng::MoveTo::create(0.5f, {0.f, 0.f})),
  }));
}

// Numbering starts at 1: the third thumbnail gets tag tagBase + 3 and stands two steps right of
// the first. All rows share the panel and stay at scale zero until openCategory shows one.
void DecorScene::buildThumbnails(Row& row) {
  const eng::Size view = panel_->getContentSize();
  const DecorRow& spec = *row.spec;
  for (int n = 1; n <= spec.count; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, spec.pattern, n);
    auto thumb = eng::Button::create(name, name, name);
    thumb->setPosition(view.width / 5.f + spec.firstDx * sx_ + static_cast<float>(n - 1) * spec.step * sx_,
                       rowY(row));
    thumb->setScale(0.f);
    thumb->setTag(spec.tagBase + n);
    thumb->setTapCallback([this](eng::Button* sender) { onOptionButtonCallback(sender); });
    panel_->addToContainer(thumb, 100);
    row.thumbs.push_back(thumb);
  }
}

// Used both to place a thumbnail and to put it back after bobbing, so the two heights cannot drift
// apart.
float DecorScene::rowY(const Row& row) const {
  return panel_->getContentSize().height / 2.f + row.spec->firstDy * sy_;
}

DecorScene::Row* DecorScene::rowForCategory(int category) {
  for (Row& row : rows_)
    if (row.spec->category == category) return &row;
  return nullptr;
}

// A row owns the tags from tagBase + 1 to tagBase + count; tagBase itself is not an item. The
// ranges must not overlap, since the first matching row wins.
DecorScene::Row* DecorScene::rowForTag(int tag) {
  for (Row& row : rows_)
    if (tag > row.spec->tagBase && tag <= row.spec->tagBase + row.spec->count) return &row;
  return nullptr;
}

// Items count from 1. The result is 0 for a category without a row, as well as for a row whose
// stored choice is 0.
int DecorScene::selected(int category) const {
  for (const Row& row : rows_)
    if (row.spec->category == category) return row.selected;
  return 0;
}

eng::MenuItem* DecorScene::button(int tag) const {
  for (const auto& [spec, item] : buttons_)
    if (spec->tag == tag) return item.get();
  return nullptr;
}

eng::Button* DecorScene::thumbnail(int tag) const {
  for (const Row& row : rows_)
    for (const auto& thumb : row.thumbs)
      if (thumb->getTag() == tag) return thumb.get();
  return nullptr;
}

void DecorScene::ButtonClick(eng::MenuItem* sender) {
  if (panel_->getNumberOfRunningActions() > 0) return;   // still sliding or switching pages
  // This puts a bobbing thumbnail back at its row's height. HideAllscrolls alone would stop it
  // halfway and leave it there.
  StopThumbActions();
  HideAllscrolls();
  category_ = sender->getTag();
  playEffect("btn.mp3");
  const DecorButton* spec = nullptr;
  for (const auto& [b, item] : buttons_)
    if (item.get() == sender) spec = b;
  if (spec) {
    switch (spec->role) {
      case DecorRole::Category:
        // Rows are found by the button's tag, so a row's category must equal that tag; without a
        // match no panel opens.
        if (Row* row = rowForCategory(spec->tag)) openCategory(*row);
        break;
      case DecorRole::Close: closePanel(); break;
      case DecorRole::Next:
        if (sender->getOpacity() == 255) switchPage(2);
        break;
      case DecorRole::Back:
        if (sender->getOpacity() == 255) switchPage(1);
        break;
      case DecorRole::Dummy: break;
    }
  }
  scheduleOnce([this](float e) { StartScroll(e); }, kStartScrollAfterPress, "StartScroll");
}

void DecorScene::openCategory(Row& row) {
  MovePanel();
  for (auto& thumb : row.thumbs) thumb->setScale(sx_);
  // The choice counts from 1 and the list from 0, so choice 3 bobs thumbs[2]. A choice of 0, or
  // one past the row's end, bobs nothing.
  if (row.selected >= 1 && row.selected <= static_cast<int>(row.thumbs.size()))
    row.thumbs[static_cast<size_t>(row.selected - 1)]->runAction(bobbing(sy_));
  // Rows differ in length, so the container is sized before the jump to its right end; the timer
  // set in ButtonClick then glides it back.
  panel_->setInnerContainerSize({row.spec->innerCells * kCellWidth * sx_, bottom_->getContentSize().height * sy_});
  panel_->jumpToRight();
}

// The current page's category buttons and the page buttons go together.
void DecorScene::moveCategoryButtons(int page, float dy) {
  for (const auto& [spec, item] : buttons_) {
    const bool pageButton = spec->role == DecorRole::Next || spec->role == DecorRole::Back;
    if ((spec->role == DecorRole::Category && spec->page == page) || pageButton) item->runAction(slideBy(dy));
  }
}

// The buttons move by relative amounts, so closePanel must apply exactly the opposite ones. The
// panel moves to absolute points, so its offsets of 20 and 70 need no undoing.
void DecorScene::MovePanel() {
  moveCategoryButtons(page_, -kBelow * sy_);
  const eng::Vec2 at = bottom_->getPosition();
  panel_->runAction(slideTo({at.x - 20.f * sx_, at.y + 70.f * sy_}));
  for (const auto& [spec, item] : buttons_)
    if (spec->role == DecorRole::Close) item->runAction(slideBy(kBelow * sy_));
}

void DecorScene::closePanel() {
  moveCategoryButtons(page_, kBelow * sy_);
  panel_->runAction(slideTo({bottom_->getPosition().x, -kBelow * sy_}));
  for (const auto& [spec, item] : buttons_)
    if (spec->role == DecorRole::Close) item->runAction(slideBy(-kBelow * sy_));
}

// The target must differ from page_, or the current page's buttons would slide up a second time.
// ButtonClick ensures this by requiring opacity 255, so the layout must give the button leading to
// the starting page a lower one.
void DecorScene::switchPage(int to) {
  panel_->runAction(busyFor(kSlideSeconds));   // no category press until the pages settle
  const int from = page_;
  page_ = to;
  for (const auto& [spec, item] : buttons_) {
    if (spec->role == DecorRole::Next || spec->role == DecorRole::Back) {
      // The button that leads to the page now shown dims and rests.
      const bool leadsHere = (spec->role == DecorRole::Next) == (to == 2);
      // For page 2, Next compares true with true and dims, while Back compares false with true and
      // stays at 255; for page 1 the two swap.
      item->setOpacity(leadsHere ? 150 : 255);
      item->setEnabled(!leadsHere);
    } else if (spec->role == DecorRole::Category && spec->page == to) {
      item->runAction(slideBy(kBelow * sy_));
    } else if (spec->role == DecorRole::Category && spec->page == from) {
      item->runAction(slideBy(-kBelow * sy_));
    }
  }
}

void DecorScene::HideAllscrolls() {
  for (Row& row : rows_)
    for (auto& thumb : row.thumbs) {
      thumb->stopAllActions();
      thumb->setScale(0.f);
    }
}

void DecorScene::StopThumbActions() {
  for (Row& row : rows_)
    for (auto& thumb : row.thumbs) {
      thumb->stopAllActions();
      thumb->setPositionY(rowY(row));
    }
}

void DecorScene::StartScroll(float) { panel_->scrollToLeft(1.f, true); }

void DecorScene::onOptionButtonCallback(eng::Button* sender) {
  lastThumbnail_ = sender;
  StopThumbActions();
  if (sender->getTag() != 0) sender->runAction(bobbing(sy_));
  // While busy_ is set, a tap records no choice and plays no effect.
  if (!busy_) {
    tapEffect_->setPosition(sender->getPosition());
    tapEffect_->resetSystem();
    playEffect("btn.mp3");
    if (Row* row = rowForTag(sender->getTag())) {
      // The reverse of the numbering in buildThumbnails: with a tagBase of 200, tag 203 gives
      // choice 3.
      row->selected = sender->getTag() - row->spec->tagBase;
      chosen_ = row->selected;
    }
    busy_ = true;
    // Copied now, so a press on another category within the 0.2 s cannot change what is applied.
    const int category = category_, index = chosen_;
    scheduleOnce([this, category, index](float) { ApplyIteam(category, index); }, kApplyDelay, "ApplyIteam");
  }
  // While busy this only asks again for the one release already due.
  scheduleOnce([this](float e) { ApplyEnable(e); }, kEnableDelay, "ApplyEnable");
}

void DecorScene::ApplyEnable(float) { busy_ = false; }

// Touches are only recorded here; the buttons and thumbnails answer through their own callbacks.
bool DecorScene::onTouchBegan(const eng::Touch& touch) {
  if (look().isPreviewOn) return false;
  lastTouch_ = convertToNodeSpace(touch.location);
  return true;
}

// The background and whatever content() added are left alone, so the decorated picture stays in
// view.
void DecorScene::showControls(bool visible) {
  bottom_->setVisible(visible);
  panel_->setVisible(visible);
  menu_->setVisible(visible);
}

void DecorScene::RedirectLevel(float) {
  // Purging first keeps the pictures that createScene loads for the next scene out of the purge.
  flow::prepareSceneChange();
  flow::replaceScene(LevelScreen::createScene(), 0.5f);
}
