// engine/ui/menu.cpp — menu items, toggles and the menu's touch handling.
//
// Items stand at their position by their centre (anchor 0.5, 0.5) and pass their opacity on
// to their pictures, so fading an item fades what it shows. A menu follows one finger at a
// time; other fingers pass through to whoever is behind it.
#include "engine/ui/menu.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/ui/widget_support.h"

namespace eng {

namespace {

// Item defaults: centred on their position, opacity handed down to the pictures.
void initItem(Node& item) {
  item.setAnchorPoint(Vec2{0.5f, 0.5f});
  item.setCascadeOpacityEnabled(true);
}

SpritePtr pictureOrNone(const std::string& file) {
  if (file.empty()) return nullptr;
  auto s = Sprite::create(file);
  s->setAnchorPoint(Vec2{0.f, 0.f});
  s->setPosition(0.f, 0.f);
  return s;
}

}  // namespace

// --- MenuItem ------------------------------------------------------------------------

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may drop the last outside reference (removing the menu); keep the item.
  const auto keep = weak_from_this().lock();
  callback_(this);
}

Rect MenuItem::rect() const { return getBoundingBox(); }

// --- MenuItemImage ---------------------------------------------------------------------

MenuItemImage::MenuItemImage() { initItem(*this); }

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                                     Callback cb) {
  return create(normal, selected, {}, std::move(cb));
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                                     const std::string& disabled, Callback cb) {
  auto item = std::make_shared<MenuItemImage>();
  item->normal_ = pictureOrNone(normal);
  if (!item->normal_) {
    log("MenuItemImage: no normal picture given; the item is empty");
    item->normal_ = Sprite::create();
  }
  item->selectedImage_ = pictureOrNone(selected);
  item->disabled_ = pictureOrNone(disabled);
  for (const SpritePtr& s : {item->normal_, item->selectedImage_, item->disabled_}) {
    if (s) item->addChild(s);
  }
  item->setContentSize(item->normal_->getContentSize());
  item->setCallback(std::move(cb));
  item->updateImages();
  return item;
}

void MenuItemImage::selected() {
  MenuItem::selected();
  updateImages();
}

void MenuItemImage::unselected() {
  MenuItem::unselected();
  updateImages();
}

void MenuItemImage::setEnabled(bool on) {
  MenuItem::setEnabled(on);
  updateImages();
}

// Exactly one picture shows: disabled beats selected beats normal, each falling back to the
// normal picture when the item has none of its own.
void MenuItemImage::updateImages() {
  Sprite* shown = normal_.get();
  if (!enabled_ && disabled_) shown = disabled_.get();
  else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_.get();
  for (const SpritePtr& s : {normal_, selectedImage_, disabled_}) {
    if (s) s->setVisible(s.get() == shown);
  }
}

// --- MenuItemToggle --------------------------------------------------------------------

MenuItemToggle::MenuItemToggle() { initItem(*this); }

std::shared_ptr<MenuItemToggle> MenuItemToggle::create(std::vector<MenuItemPtr> items, Callback cb) {
  auto toggle = std::make_shared<MenuItemToggle>();
  for (MenuItemPtr& item : items) {
    if (!item) {
      log("MenuItemToggle: a null item was left out");
      continue;
    }
    toggle->items_.push_back(item);
    toggle->addChild(item);
  }
  if (toggle->items_.empty()) log("MenuItemToggle: no items; the toggle shows nothing");
  toggle->setCallback(std::move(cb));
  toggle->setSelectedIndex(0);
  return toggle;
}

MenuItem* MenuItemToggle::selectedItem() const {
  if (index_ < 0 || index_ >= int(items_.size())) return nullptr;
  return items_[size_t(index_)].get();
}

// The toggle takes the size of the item it shows; that item fills it.
void MenuItemToggle::setSelectedIndex(int index) {
  if (items_.empty()) {
    index_ = 0;
    return;
  }
  if (index < 0 || index >= int(items_.size())) {
    log("MenuItemToggle::setSelectedIndex: %d is not one of its %zu items; ignored", index, items_.size());
    return;
  }
  index_ = index;
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->setVisible(int(i) == index_);
  MenuItem* shown = items_[size_t(index_)].get();
  const Size s = shown->getContentSize();
  setContentSize(s);
  shown->setPosition(s.width / 2.f, s.height / 2.f);
  if (selected_) shown->selected();
  else shown->unselected();
}

void MenuItemToggle::activate() {
  if (!enabled_) return;
  // The handler must see the state the tap has just chosen.
  if (!items_.empty()) setSelectedIndex((index_ + 1) % int(items_.size()));
  MenuItem::activate();
}

void MenuItemToggle::selected() {
  MenuItem::selected();
  if (MenuItem* item = selectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
  MenuItem::unselected();
  if (MenuItem* item = selectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool on) {
  MenuItem::setEnabled(on);
  for (const MenuItemPtr& item : items_) item->setEnabled(on);
}

// --- Menu ---------------------------------------------------------------------------------

Menu::Menu() { setPosition(0.f, 0.f); }

std::shared_ptr<Menu> Menu::create(std::vector<MenuItemPtr> items) {
  auto menu = std::make_shared<Menu>();
  for (MenuItemPtr& item : items) menu->addItem(std::move(item));
  return menu;
}

void Menu::addItem(MenuItemPtr item, int z) {
  if (!item) {
    log("Menu::addItem: null item ignored");
    return;
  }
  addChild(std::move(item), z);
}

// Front-most first, as they are drawn: a later or higher item covers an earlier one.
MenuItem* Menu::itemAt(Vec2 windowPoint) const {
  const Affine toMenu = nodeToWorldTransform();
  if (!(std::fabs(toMenu.a * toMenu.d - toMenu.b * toMenu.c) > 1e-12f)) return nullptr;
  const Vec2 local = toMenu.inverted().apply(windowPoint);
  const auto& children = getChildren();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(it->get());
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    if (item->rect().containsPoint(local)) return item;
  }
  return nullptr;
}

MenuItem* Menu::trackedItem() const {
  const auto item = tracked_.lock();
  // An item taken out of the menu mid-press is forgotten.
  if (!item || item->getParent() != this) return nullptr;
  return static_cast<MenuItem*>(item.get());
}

void Menu::onEnter() {
  Layer::onEnter();
  if (!listener_) {
    listener_ = std::make_shared<TouchListener>();
    listener_->swallowTouches = true;
    listener_->onBegan = [this](const Touch& t) { return touchBegan(t); };
    listener_->onMoved = [this](const Touch& t) { touchMoved(t); };
    listener_->onEnded = [this](const Touch& t) { touchEnded(t, false); };
    listener_->onCancelled = [this](const Touch& t) { touchEnded(t, true); };
  }
  if (TouchDispatcher* d = ui::dispatcherFor(*this)) d->addListener(listener_, this);
}

void Menu::onExit() {
  if (MenuItem* item = trackedItem()) item->unselected();
  tracked_.reset();
  trackedTouch_ = -1;
  if (listener_) {
    if (TouchDispatcher* d = ui::dispatcherFor(*this)) d->removeListener(listener_.get());
  }
  Layer::onExit();
}

bool Menu::touchBegan(const Touch& touch) {
  if (!enabled_ || !ui::isShown(*this) || trackedItem()) return false;
  MenuItem* item = itemAt(touch.location);
  if (!item) return false;
  tracked_ = item->weak_from_this();
  trackedTouch_ = touch.id;
  item->selected();
  return true;
}

void Menu::touchMoved(const Touch& touch) {
  MenuItem* item = trackedItem();
  if (!item || touch.id != trackedTouch_) return;
  const bool over = itemAt(touch.location) == item;
  if (over && !item->isSelected()) item->selected();
  else if (!over && item->isSelected()) item->unselected();
}

void Menu::touchEnded(const Touch& touch, bool cancelled) {
  const auto keep = weak_from_this().lock();   // the item's callback may drop the menu
  MenuItem* item = trackedItem();
  if (touch.id != trackedTouch_) return;
  tracked_.reset();
  trackedTouch_ = -1;
  if (!item) return;
  item->unselected();
  if (!cancelled && enabled_ && itemAt(touch.location) == item) item->activate();
}

}  // namespace eng
