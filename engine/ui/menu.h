// engine/ui/menu.h — menus of image items and two-state toggles.
// A menu listens for touches as its own node (in front of the scene's listener). It claims a
// touch that lands on an enabled, visible item (of a visible menu) and swallows it; other
// touches pass on. The item is "selected" while the finger is on it; lifting on the same
// item activates it. A toggle advances to its next item before its callback runs.
// The menu follows one finger at a time; while a finger is on an item, the item shows its
// selected picture, and it loses it while the finger is off the item.
// Items stand by their centre (anchor 0.5, 0.5) and cascade their opacity by default.
// The menu's listener is added in onEnter to the dispatcher of the tree it runs in and
// removed in onExit.
// Depends on: scene (node, sprite, touch).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"

namespace eng {

class MenuItem : public Node {
 public:
  using Callback = std::function<void(MenuItem* sender)>;
  void setCallback(Callback cb) { callback_ = std::move(cb); }
  virtual void activate();
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  virtual void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  Rect rect() const;   // the item's box in its parent's (the menu's) space
  const char* getKindName() const override { return "menuitem"; }

 protected:
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

using MenuItemPtr = std::shared_ptr<MenuItem>;

// Normal, selected and disabled pictures (the selected and disabled ones default to normal).
// Opacity cascades to the pictures.
class MenuItemImage : public MenuItem {
 public:
  static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                               Callback cb = {});
  static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                               const std::string& disabled, Callback cb = {});
  MenuItemImage();
  void selected() override;
  void unselected() override;
  void setEnabled(bool on) override;
  Sprite* normalImage() const { return normal_.get(); }

 private:
  void updateImages();
  SpritePtr normal_, selectedImage_, disabled_;
};

// Shows one of its items; a tap advances the index (wrapping), then runs the callback.
class MenuItemToggle : public MenuItem {
 public:
  static std::shared_ptr<MenuItemToggle> create(std::vector<MenuItemPtr> items, Callback cb = {});
  MenuItemToggle();
  void activate() override;
  void selected() override;
  void unselected() override;
  void setEnabled(bool on) override;
  const char* getKindName() const override { return "toggle"; }
  int getSelectedIndex() const { return index_; }
  void setSelectedIndex(int index);
  MenuItem* selectedItem() const;

 private:
  std::vector<MenuItemPtr> items_;
  int index_ = 0;
};

class Menu : public Layer {
 public:
  static std::shared_ptr<Menu> create(std::vector<MenuItemPtr> items);
  Menu();
  void addItem(MenuItemPtr item, int z = 0);
  const char* getKindName() const override { return "menu"; }
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  void onEnter() override;
  void onExit() override;

 private:
  MenuItem* itemAt(Vec2 windowPoint) const;
  MenuItem* trackedItem() const;
  bool touchBegan(const Touch& touch);
  void touchMoved(const Touch& touch);
  void touchEnded(const Touch& touch, bool cancelled);
  TouchListenerPtr listener_;
  std::weak_ptr<Node> tracked_;
  int trackedTouch_ = -1;
  bool enabled_ = true;
};

using MenuPtr = std::shared_ptr<Menu>;

}  // namespace eng
