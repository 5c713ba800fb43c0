// engine/ui/scroll_view.h — vertical and horizontal scroll views and image buttons.
// A scroll view shows its inner container through a view rectangle (clipped with scissor,
// switchable); dragging moves the container, with inertia and a bounce at the ends. The
// container is never narrower/shorter than the view.
// A button inside a scroll view taps on a finger lifted without dragging; a drag scrolls the
// view instead. A button can be made to react to nothing while still letting the view scroll.
// Depends on: scene (node, sprite, touch, actions).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/sprite.h"

namespace eng {

class ScrollView : public Layer {
 public:
  enum class Direction { Vertical, Horizontal };
  static std::shared_ptr<ScrollView> create(Direction d = Direction::Vertical);
  ScrollView();

  void setDirection(Direction d) { direction_ = d; }
  void setContentSize(Size viewSize) override;        // the view rectangle
  void setInnerContainerSize(Size size);              // widened/heightened to the view
  Size getInnerContainerSize() const;
  Node* getInnerContainer() const { return inner_.get(); }
  void addToContainer(NodePtr child, int z = 0);

  // Over `seconds` with an eased (attenuated) motion; 0 jumps at once.
  void scrollToTop(float seconds, bool attenuated = true);
  void scrollToBottom(float seconds, bool attenuated = true);
  void scrollToLeft(float seconds, bool attenuated = true);
  void scrollToRight(float seconds, bool attenuated = true);
  void jumpToTop();
  void jumpToBottom();
  void jumpToLeft();
  void jumpToRight();
  bool isScrolling() const;

  void setClippingEnabled(bool on) { clipping_ = on; }
  bool isClippingEnabled() const { return clipping_; }
  void setBounceEnabled(bool on) { bounce_ = on; }
  void setInertiaEnabled(bool on) { inertia_ = on; }

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity) override;

  // Used by buttons inside: true once the current finger has moved far enough to scroll.
  bool isDragging() const { return dragging_; }

 private:
  struct Motion;
  Direction direction_ = Direction::Vertical;
  NodePtr inner_;
  bool clipping_ = true, bounce_ = true, inertia_ = true, dragging_ = false;
  std::shared_ptr<struct TouchListener> listener_;
  std::shared_ptr<Motion> motion_;
};

class Button : public Sprite {
 public:
  using Callback = std::function<void(Button* sender)>;
  // Normal, pressed and disabled pictures (the last two default to normal).
  static std::shared_ptr<Button> create(const std::string& normal, const std::string& pressed = {},
                                        const std::string& disabled = {});
  Button();
  void setTapCallback(Callback cb) { callback_ = std::move(cb); }
  void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }
  // Off: the button ignores taps but never stops its scroll view from scrolling.
  void setTouchEnabled(bool on) { touchEnabled_ = on; }
  bool isTouchEnabled() const { return touchEnabled_; }
  bool isPressed() const { return pressed_; }
  void onEnter() override;
  void onExit() override;

 private:
  std::string normal_, pressedFile_, disabledFile_;
  Callback callback_;
  bool enabled_ = true, touchEnabled_ = true, pressed_ = false;
  std::shared_ptr<struct TouchListener> listener_;
};

}  // namespace eng
