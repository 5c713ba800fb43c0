// engine/ui/scroll_view.cpp — the scroll view's motion (drag, inertia, bounce, timed scrolls),
// its clipping, and buttons that live inside it.
//
// All motion lives on one axis: y for a vertical view, x for a horizontal one. The
// container's position on that axis lies between `low` (top of a vertical view, right end of
// a horizontal one: the far end of the content is showing) and 0 (bottom / left).
// Nothing moves between steps except under the finger: timed scrolls, inertia and the
// bounce back all advance in update(dt).
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/renderer.h"
#include "engine/ui/widget_support.h"

namespace eng {

namespace {

constexpr float kInertiaDecay = 4.f;        // per second: the speed falls to 2% in one second
constexpr float kOutsideDecay = 20.f;       // extra braking past an end
constexpr float kStopSpeed = 8.f;           // pixels per second
constexpr float kMaxFlingSpeed = 6000.f;    // pixels per second
constexpr float kBounceSeconds = 0.3f;
constexpr float kOverdragResistance = 0.5f; // past an end the content follows at half speed
// A timed scroll ends on the step that reaches its duration, whatever the rounding of the
// summed steps (the same slack as the node's timers).
constexpr double kTimeSlack = 1e-6;

float easeOutCubic(float t) {
  const float u = 1.f - t;
  return 1.f - u * u * u;
}

}  // namespace

struct ScrollView::Motion {
  enum class Kind { None, Timed, Inertia } kind = Kind::None;
  // Timed: from -> to over duration.
  float from = 0.f, to = 0.f, duration = 0.f;
  double elapsed = 0.0;   // summed in double, so 90 steps of 1/60 s make 1.5 s
  bool eased = true;
  // Inertia.
  float velocity = 0.f;
  // The finger.
  bool touching = false;
  int touchId = -1;
  Vec2 start;
  float frameDelta = 0.f;      // moved since the last update
  float trackedVelocity = 0.f;
  float lastDt = 1.f / 60.f;
};

// --- ScrollView --------------------------------------------------------------------------

ScrollView::ScrollView() : inner_(Node::create()), motion_(std::make_shared<Motion>()) {
  inner_->setAnchorPoint(Vec2{0.f, 0.f});
  inner_->setPosition(0.f, 0.f);
  addChild(inner_);
  fitContainer();
}

std::shared_ptr<ScrollView> ScrollView::create(Direction d) {
  auto view = std::make_shared<ScrollView>();
  view->setDirection(d);
  return view;
}

void ScrollView::setContentSize(Size viewSize) {
  Layer::setContentSize(viewSize);
  if (inner_) {
    fitContainer();
    setAxisPosition(std::clamp(axisPosition(), lowEnd(), 0.f));
  }
}

void ScrollView::setInnerContainerSize(Size size) {
  requested_ = size;
  fitContainer();
  // A new size shows the start of the content: the top of a vertical view, the left end of
  // a horizontal one.
  motion_->kind = Motion::Kind::None;
  if (direction_ == Direction::Vertical) inner_->setPosition(0.f, lowEnd());
  else inner_->setPosition(0.f, 0.f);
}

void ScrollView::fitContainer() {
  const Size view = getContentSize();
  inner_->setContentSize(Size{std::max(requested_.width, view.width), std::max(requested_.height, view.height)});
}

Size ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

void ScrollView::addToContainer(NodePtr child, int z) { inner_->addChild(std::move(child), z); }

float ScrollView::lowEnd() const {
  const Size view = getContentSize(), inner = inner_->getContentSize();
  return direction_ == Direction::Vertical ? view.height - inner.height : view.width - inner.width;
}

float ScrollView::axisPosition() const {
  const Vec2 p = inner_->getPosition();
  return direction_ == Direction::Vertical ? p.y : p.x;
}

void ScrollView::setAxisPosition(float v) {
  if (direction_ == Direction::Vertical) inner_->setPosition(0.f, v);
  else inner_->setPosition(v, 0.f);
}

void ScrollView::scrollTo(float target, float seconds, bool attenuated) {
  Motion& m = *motion_;
  if (!(seconds > 0.f)) {
    m.kind = Motion::Kind::None;
    setAxisPosition(target);
    return;
  }
  m.kind = Motion::Kind::Timed;
  m.from = axisPosition();
  m.to = target;
  m.duration = seconds;
  m.elapsed = 0.0;
  m.eased = attenuated;
}

void ScrollView::scrollToTop(float seconds, bool attenuated) { scrollTo(lowEnd(), seconds, attenuated); }
void ScrollView::scrollToBottom(float seconds, bool attenuated) { scrollTo(0.f, seconds, attenuated); }
void ScrollView::scrollToLeft(float seconds, bool attenuated) { scrollTo(0.f, seconds, attenuated); }
void ScrollView::scrollToRight(float seconds, bool attenuated) { scrollTo(lowEnd(), seconds, attenuated); }
void ScrollView::jumpToTop() { scrollTo(lowEnd(), 0.f, false); }
void ScrollView::jumpToBottom() { scrollTo(0.f, 0.f, false); }
void ScrollView::jumpToLeft() { scrollTo(0.f, 0.f, false); }
void ScrollView::jumpToRight() { scrollTo(lowEnd(), 0.f, false); }

bool ScrollView::isScrolling() const { return dragging_ || motion_->kind != Motion::Kind::None; }

void ScrollView::onEnter() {
  Layer::onEnter();
  scheduleUpdate();
  if (!listener_) {
    listener_ = std::make_shared<TouchListener>();
    // Claims without swallowing: buttons in front of it and the scene's own listener behind
    // it see the same finger.
    listener_->swallowTouches = false;
    listener_->onBegan = [this](const Touch& t) { return touchBegan(t); };
    listener_->onMoved = [this](const Touch& t) { touchMoved(t); };
    listener_->onEnded = [this](const Touch& t) { touchEnded(t); };
    listener_->onCancelled = [this](const Touch& t) { touchEnded(t); };
  }
  if (TouchDispatcher* d = ui::dispatcherFor(*this)) d->addListener(listener_, this);
}

void ScrollView::onExit() {
  if (listener_) {
    if (TouchDispatcher* d = ui::dispatcherFor(*this)) d->removeListener(listener_.get());
  }
  motion_->touching = false;
  motion_->touchId = -1;
  dragging_ = false;
  unscheduleUpdate();
  Layer::onExit();
}

bool ScrollView::containsWindowPoint(Vec2 windowPoint) const { return ui::hitsContent(*this, windowPoint); }

bool ScrollView::touchBegan(const Touch& touch) {
  Motion& m = *motion_;
  if (m.touching || !ui::isShown(*this) || !containsWindowPoint(touch.location)) return false;
  m.touching = true;
  m.touchId = touch.id;
  m.start = touch.location;
  m.frameDelta = 0.f;
  m.trackedVelocity = 0.f;
  m.kind = Motion::Kind::None;   // a finger on the content stops it
  dragging_ = false;
  return true;
}

void ScrollView::touchMoved(const Touch& touch) {
  Motion& m = *motion_;
  if (!m.touching || touch.id != m.touchId) return;
  // The drag starts once the finger has gone far enough, and then catches up with all of
  // the travel so far, so the content stays under the finger.
  Vec2 from = touch.previousLocation;
  if (!dragging_) {
    if (!(touch.location.distance(m.start) > ui::kDragThreshold)) return;
    dragging_ = true;
    from = m.start;
  }
  const Vec2 a = convertToNodeSpace(from), b = convertToNodeSpace(touch.location);
  float delta = direction_ == Direction::Vertical ? b.y - a.y : b.x - a.x;
  const float low = lowEnd(), pos = axisPosition();
  float next = pos + delta;
  if (bounce_) {
    if (next > 0.f || next < low) {
      next = pos + delta * kOverdragResistance;
      delta *= kOverdragResistance;
    }
  } else {
    next = std::clamp(next, low, 0.f);
    delta = next - pos;
  }
  setAxisPosition(next);
  m.frameDelta += delta;
}

void ScrollView::touchEnded(const Touch& touch) {
  Motion& m = *motion_;
  if (!m.touching || touch.id != m.touchId) return;
  m.touching = false;
  m.touchId = -1;
  if (dragging_ && m.frameDelta != 0.f) {
    // Moves since the last step count toward the fling as if they took one step.
    m.trackedVelocity = 0.5f * m.trackedVelocity + 0.5f * (m.frameDelta / m.lastDt);
  }
  m.frameDelta = 0.f;
  const bool flung = dragging_ && inertia_ && std::fabs(m.trackedVelocity) > kStopSpeed;
  dragging_ = false;
  if (flung) {
    m.kind = Motion::Kind::Inertia;
    m.velocity = std::clamp(m.trackedVelocity, -kMaxFlingSpeed, kMaxFlingSpeed);
  } else {
    startBounceIfOutside();
  }
}

void ScrollView::startBounceIfOutside() {
  const float pos = axisPosition(), low = lowEnd();
  if (pos <= 0.f && pos >= low) {
    motion_->kind = Motion::Kind::None;
    return;
  }
  scrollTo(pos > 0.f ? 0.f : low, bounce_ ? kBounceSeconds : 0.f, true);
}

void ScrollView::update(float dt) {
  Motion& m = *motion_;
  if (!(dt > 0.f)) return;
  m.lastDt = dt;
  if (m.touching) {
    // The finger leads; remember how fast it went, smoothed over a few steps, so a still
    // finger lifted after a drag does not fling.
    m.trackedVelocity = 0.5f * m.trackedVelocity + 0.5f * (m.frameDelta / dt);
    m.frameDelta = 0.f;
    return;
  }
  switch (m.kind) {
    case Motion::Kind::None:
      break;
    case Motion::Kind::Timed: {
      m.elapsed += double(dt);
      const float t = float(std::min(1.0, m.elapsed / double(m.duration)));
      if (m.elapsed + kTimeSlack >= double(m.duration)) {
        m.kind = Motion::Kind::None;
        setAxisPosition(m.to);
      } else {
        setAxisPosition(m.from + (m.to - m.from) * (m.eased ? easeOutCubic(t) : t));
      }
      break;
    }
    case Motion::Kind::Inertia: {
      const float low = lowEnd();
      float pos = axisPosition() + m.velocity * dt;
      const bool outside = pos > 0.f || pos < low;
      if (outside && !bounce_) {
        setAxisPosition(std::clamp(pos, low, 0.f));
        m.kind = Motion::Kind::None;
        break;
      }
      setAxisPosition(pos);
      m.velocity *= std::exp(-(outside ? kInertiaDecay + kOutsideDecay : kInertiaDecay) * dt);
      if (std::fabs(m.velocity) < kStopSpeed) startBounceIfOutside();
      break;
    }
  }
}

void ScrollView::visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity) {
  if (!isVisible()) return;
  if (!clipping_) {
    Layer::visit(renderer, parentTransform, parentOpacity);
    return;
  }
  const Affine world = parentTransform * nodeToParentTransform();
  const Size s = getContentSize();
  renderer.pushScissor(world.apply(Rect{0.f, 0.f, s.width, s.height}));
  Layer::visit(renderer, parentTransform, parentOpacity);
  renderer.popScissor();
}

// --- Button ------------------------------------------------------------------------------

Button::Button() { setAnchorPoint(Vec2{0.5f, 0.5f}); }

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled) {
  auto b = std::make_shared<Button>();
  b->normal_ = normal;
  b->pressedFile_ = pressed.empty() ? normal : pressed;
  b->disabledFile_ = disabled.empty() ? normal : disabled;
  b->showPicture();
  return b;
}

void Button::showPicture() {
  const std::string& want = !enabled_ ? disabledFile_ : (pressed_ ? pressedFile_ : normal_);
  if (want.empty()) return;
  if (!pictureShown_ || getFileName() != want) {
    setTexture(want);
    pictureShown_ = true;
  }
}

void Button::setEnabled(bool on) {
  enabled_ = on;
  if (!on) pressed_ = false;
  showPicture();
}

ScrollView* Button::scrollView() const {
  for (Node* p = getParent(); p; p = p->getParent()) {
    if (auto* view = dynamic_cast<ScrollView*>(p)) return view;
  }
  return nullptr;
}

void Button::onEnter() {
  Sprite::onEnter();
  if (!listener_) {
    listener_ = std::make_shared<TouchListener>();
    // Never swallows: the scroll view behind the button must see the same finger.
    listener_->swallowTouches = false;
    listener_->onBegan = [this](const Touch& t) { return touchBegan(t); };
    listener_->onMoved = [this](const Touch& t) { touchMoved(t); };
    listener_->onEnded = [this](const Touch& t) { touchEnded(t, false); };
    listener_->onCancelled = [this](const Touch& t) { touchEnded(t, true); };
  }
  if (TouchDispatcher* d = ui::dispatcherFor(*this)) d->addListener(listener_, this);
}

void Button::onExit() {
  if (listener_) {
    if (TouchDispatcher* d = ui::dispatcherFor(*this)) d->removeListener(listener_.get());
  }
  touchId_ = -1;
  dragged_ = false;
  pressed_ = false;
  showPicture();
  Sprite::onExit();
}

bool Button::touchBegan(const Touch& touch) {
  if (!enabled_ || !touchEnabled_ || touchId_ >= 0 || !ui::isShown(*this)) return false;
  if (!ui::hitsContent(*this, touch.location)) return false;
  // The part of a button scrolled out of its view cannot be pressed.
  if (ScrollView* view = scrollView(); view && !view->containsWindowPoint(touch.location)) return false;
  touchId_ = touch.id;
  dragged_ = false;
  pressed_ = true;
  showPicture();
  return true;
}

void Button::touchMoved(const Touch& touch) {
  if (touch.id != touchId_ || dragged_) return;
  ScrollView* view = scrollView();
  if (view && (view->isDragging() || touch.location.distance(touch.startLocation) > ui::kDragThreshold)) {
    // The finger is scrolling the view: this press will not tap.
    dragged_ = true;
    pressed_ = false;
    showPicture();
    return;
  }
  const bool over = ui::hitsContent(*this, touch.location);
  if (over != pressed_) {
    pressed_ = over;
    showPicture();
  }
}

void Button::touchEnded(const Touch& touch, bool cancelled) {
  if (touch.id != touchId_) return;
  const bool dragged = dragged_;
  touchId_ = -1;
  dragged_ = false;
  pressed_ = false;
  showPicture();
  if (dragged || cancelled || !enabled_ || !touchEnabled_) return;
  if (ScrollView* view = scrollView(); view && view->isDragging()) return;
  if (!ui::hitsContent(*this, touch.location)) return;
  if (callback_) {
    const auto keep = weak_from_this().lock();   // the callback may remove the button
    callback_(this);
  }
}

}  // namespace eng
