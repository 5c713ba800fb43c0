/*
 * One number, set by show() and hide(), decides whether the button is drawn, which corner it
 * stands in and whether a press can hit it. Its rectangle is worked out from the window's size for
 * each draw and each hit test, so a resized window needs no extra call. The touch router settles
 * at the press whether a finger belongs to the button or to the game, and keeps to that until the
 * finger ends.
 */
#include "host/more_button.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"
#include "engine/ui/label.h"

namespace host {

// Anything but 1 is taken as 2, so show(0) does not hide the button.
void MoreButton::show(int which) {
  which_ = which == 1 ? 1 : 2;
  eng::log("more games: button shown (%d)", which);
}

void MoreButton::hide() {
  if (which_ != 0) eng::log("more games: button hidden");
  which_ = 0;
}

// In a window 1000 wide the button is 220 by 70.4 with a margin of 20, so x is 20 for 1 and 760
// otherwise.
eng::Rect MoreButton::rect(eng::Size window) const {
  const float w = window.width * 0.22f;
  const float h = w * 0.32f;
  const float margin = window.width * 0.02f;
  // Both stand on the bottom edge, where neither screen has a control: the title screen's
  // in its right corner, the map's in its left one (its top right holds an activity).
  const float x = which_ == 1 ? margin : window.width - margin - w;
  const float y = margin;
  return {x, y, w, h};
}

void MoreButton::click() {
  ++clicks_;
  eng::log("more games: clicked (no store to open here)");
}

void MoreButton::draw(eng::Renderer& renderer, eng::Size window) {
  if (!visible()) return;
  if (!root_) {
    root_ = eng::Node::create();
    eng::Image white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    auto box = eng::Sprite::createWithTexture(eng::Texture2D::fromImage(white, "host:more-games"));
    box->setAnchorPoint({0, 0});
    box->setColor({150, 30, 90});
    box->setOpacity(230);
    auto label = eng::Label::createWithSystemFont("More Games", "Arial", 48.f);
    label->setAnchorPoint({0.5f, 0.5f});
    box_ = box.get();
    label_ = label.get();
    root_->addChild(box);
    root_->addChild(label, 1);
  }
  const eng::Rect r = rect(window);
  box_->setPosition(r.origin);
  // The texture is a single pixel, so the scale factors are the box's width and height.
  box_->setScale(r.size.width, r.size.height);
  label_->setPosition(r.midX(), r.midY());
  const eng::Size text = label_->getContentSize();
  // The smaller ratio wins, so the text fits both ways; an empty size would divide by zero.
  if (text.width > 0 && text.height > 0)
    label_->setScale(std::min(r.size.width * 0.85f / text.width, r.size.height * 0.7f / text.height));
  root_->visit(renderer, eng::Affine::identity(), 255);
  renderer.flush();
}

void HostTouches::route(eng::TouchDispatcher& touches, MoreButton& button, eng::Size window, eng::TouchPhase phase,
                        int id, eng::Vec2 p) {
  auto taken = std::find(hostFingers_.begin(), hostFingers_.end(), id);
  if (phase == eng::TouchPhase::Began) {
    if (button.hit(p, window)) {
      button.click();
      hostFingers_.push_back(id);
      return;
    }
    touches.touchBegan(id, p);
    return;
  }
  // A finger pressed elsewhere stays the game's even when it slides onto the button.
  if (taken != hostFingers_.end()) {
    if (phase != eng::TouchPhase::Moved) hostFingers_.erase(taken);
    return;
  }
  switch (phase) {
    case eng::TouchPhase::Moved: touches.touchMoved(id, p); break;
    case eng::TouchPhase::Ended: touches.touchEnded(id, p); break;
    case eng::TouchPhase::Cancelled: touches.touchCancelled(id, p); break;
    case eng::TouchPhase::Began: break;
  }
}

}  // namespace host
