// engine/ui/scroll_view.h — vertical and horizontal scroll views and image buttons.
// A scroll view shows its inner container through a view rectangle (clipped with scissor,
// switchable); dragging moves the container, with inertia and a bounce at the ends. The
// container is never narrower/shorter than the view.
// A button inside a scroll view taps on a finger lifted without dragging; a drag scrolls the
// view instead. A button can be made to react to nothing while still letting the view scroll.
//
// How a finger is shared: the view and its buttons each have their own listener, and none
// of them swallows. A button is drawn over its view, so it is asked first and claims a
// finger that lands on it; the view is asked next and claims any finger inside its
// rectangle; the scene's listener behind them still sees the finger too. Once the finger
// has travelled more than 10 window pixels from where it went down, the view is dragging
// (isDragging) and every button inside it drops the press without tapping.
//
// Positions: the container's children are in container space; the container's origin sits
// at the view's bottom-left corner when scrolled to the bottom (vertical) or to the left
// (horizontal). "Top" puts the container's top edge on the view's top edge
// (y = viewHeight - containerHeight), "bottom" its bottom edge on the view's (y = 0); "left"
// is x = 0 and "right" x = viewWidth - containerWidth. Setting the container size shows the
// start of the content (top, or left). A timed scroll starts where the container stands and
// eases out (fast start, gentle arrival) when attenuated, else runs at constant speed; a
// finger on the view stops it. Every motion advances only in update(dt), the director's step.
// Clipping uses the renderer's scissor with the view's rectangle in the current target's
// pixels.
// Depends on: scene (node, sprite, touch), render (scissor).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"

namespace eng {

class ScrollView : public Layer {
 public:
  enum class Direction { Vertical, Horizontal };
  static std::shared_ptr<ScrollView> create(Direction d = Direction::Vertical);
  ScrollView();

  const char* getKindName() const override { return "scrollview"; }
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
  // True when the window point lies inside the view rectangle.
  bool containsWindowPoint(Vec2 windowPoint) const;

 private:
  struct Motion;
  void fitContainer();
  float lowEnd() const;   // the top (vertical) or right end (horizontal): viewSize - containerSize
  float axisPosition() const;
  void setAxisPosition(float v);
  void scrollTo(float target, float seconds, bool attenuated);
  void startBounceIfOutside();
  bool touchBegan(const Touch& touch);
  void touchMoved(const Touch& touch);
  void touchEnded(const Touch& touch);
  Direction direction_ = Direction::Vertical;
  NodePtr inner_;
  Size requested_;
  bool clipping_ = true, bounce_ = true, inertia_ = true, dragging_ = false;
  TouchListenerPtr listener_;
  std::shared_ptr<Motion> motion_;
};

// A tap is a finger that goes down and comes up on the button (inside a scroll view: and
// never travels far enough to drag the view). Centred on its position by default.
class Button : public Sprite {
 public:
  using Callback = std::function<void(Button* sender)>;
  // Normal, pressed and disabled pictures (the last two default to normal).
  static std::shared_ptr<Button> create(const std::string& normal, const std::string& pressed = {},
                                        const std::string& disabled = {});
  Button();
  const char* getKindName() const override { return "button"; }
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
  void showPicture();
  ScrollView* scrollView() const;   // the nearest scroll view above the button, if any
  bool touchBegan(const Touch& touch);
  void touchMoved(const Touch& touch);
  void touchEnded(const Touch& touch, bool cancelled);
  std::string normal_, pressedFile_, disabledFile_;
  Callback callback_;
  bool enabled_ = true, touchEnabled_ = true, pressed_ = false;
  bool pictureShown_ = false, dragged_ = false;
  int touchId_ = -1;
  TouchListenerPtr listener_;
};

}  // namespace eng
