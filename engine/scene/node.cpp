// engine/scene/node.cpp — transforms, the child list, life cycle, and the node's own actions
// and timers.
//
// Walks over children, actions and timers iterate over a copy (or re-check membership), so
// a callback may add or remove anything, including the node it runs on. Entries that are
// removed mid-walk are flagged and skipped; the owning list drops them at once, so counts
// such as getNumberOfRunningActions() are right immediately.
//
// Anything started during a director step (an action, a timer, the per-frame update) first
// advances in the next step, whichever phase or node started it. Without that rule a timer
// scheduled from an action would lose one frame and one scheduled from a timer would not.
#include "engine/scene/node.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "engine/scene/director.h"

namespace eng {

namespace {

// Sibling order of arrival; only its order matters, so one counter serves every tree.
std::atomic<uint64_t> gArrival{0};

uint8_t mul255(uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * unsigned(b) + 127u) / 255u); }

// Timers compare accumulated time with their interval with this slack: 1/60 s as a float
// summed 30 times lands a hair either side of 0.5 depending on the values involved (and a
// float interval such as 0.3 is itself slightly above 0.3), so an exact comparison would
// make a 0.5 s timer fire on step 30 or 31 by accident of rounding.
constexpr double kTimerSlack = 1e-6;

}  // namespace

struct Node::Timer {
  std::string key;
  TimerCallback callback;
  double interval = 0;
  double elapsed = 0;      // toward the next firing
  double sinceFired = 0;   // handed to the callback
  bool once = false;
  bool removed = false;
  uint64_t bornInStep = 0;
};

struct Node::RunningAction {
  ActionPtr action;
  bool removed = false;
  uint64_t bornInStep = 0;
};

namespace {
// The step now being advanced by the node's director, 0 outside a step.
uint64_t currentStep(const Director* d) { return (d && d->isAdvancing()) ? d->frameCount() : 0; }
bool bornNow(uint64_t born, const Director* d) { return born != 0 && born == currentStep(d); }
}  // namespace

Node::Node() = default;

Node::~Node() {
  for (auto& child : children_) child->parent_ = nullptr;
  if (phases_ && director_) director_->setStepPhases(this, 0);
}

// --- transform -------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
  if (p == position_) return;
  position_ = p;
  markTransformDirty();
}

void Node::setAnchorPoint(Vec2 a) {
  if (a == anchor_) return;
  anchor_ = a;
  markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  if (ignore == ignoreAnchor_) return;
  ignoreAnchor_ = ignore;
  markTransformDirty();
}

void Node::setContentSize(Size s) {
  if (s == size_) return;
  size_ = s;
  markTransformDirty();
}

void Node::setScaleX(float s) {
  if (s == scaleX_) return;
  scaleX_ = s;
  markTransformDirty();
}

void Node::setScaleY(float s) {
  if (s == scaleY_) return;
  scaleY_ = s;
  markTransformDirty();
}

void Node::setRotation(float degreesClockwise) {
  if (degreesClockwise == rotation_) return;
  rotation_ = degreesClockwise;
  markTransformDirty();
}

void Node::setSkewX(float degrees) {
  if (degrees == skewX_) return;
  skewX_ = degrees;
  markTransformDirty();
}

void Node::setSkewY(float degrees) {
  if (degrees == skewY_) return;
  skewY_ = degrees;
  markTransformDirty();
}

// translate(position) * rotate * scale * skew * translate(-anchor): the anchor is the pivot
// of everything, and with ignoreAnchorPointForPosition the unscaled origin sits at the
// position instead of the anchor.
Affine Node::nodeToParentTransform() const {
  if (!transformDirty_) return transform_;
  const Vec2 ap = getAnchorPointInPoints();
  float x = position_.x, y = position_.y;
  if (ignoreAnchor_) {
    x += ap.x;
    y += ap.y;
  }
  Affine m = Affine::translation(x, y);
  if (rotation_ != 0.f) {
    const float r = degToRad(rotation_);
    const float c = std::cos(r), s = std::sin(r);
    m = m * Affine{c, -s, s, c, 0.f, 0.f};   // clockwise, with y up
  }
  if (scaleX_ != 1.f || scaleY_ != 1.f) m = m * Affine{scaleX_, 0.f, 0.f, scaleY_, 0.f, 0.f};
  if (skewX_ != 0.f || skewY_ != 0.f) {
    m = m * Affine{1.f, std::tan(degToRad(skewY_)), std::tan(degToRad(skewX_)), 1.f, 0.f, 0.f};
  }
  if (ap.x != 0.f || ap.y != 0.f) m = m * Affine::translation(-ap.x, -ap.y);
  transform_ = m;
  transformDirty_ = false;
  return transform_;
}

Affine Node::nodeToWorldTransform() const {
  Affine m = nodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
  return m;
}

Affine Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
Vec2 Node::convertToNodeSpaceAR(Vec2 world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(Vec2 local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }

Rect Node::getBoundingBox() const {
  const Affine m = nodeToParentTransform();
  // A node squashed flat by rotation would still have a diagonal box; zero scale means
  // "not there", so the box collapses to the pivot.
  if (scaleX_ == 0.f || scaleY_ == 0.f) return Rect{m.apply(getAnchorPointInPoints()), Size{0.f, 0.f}};
  return m.apply(Rect{0.f, 0.f, size_.width, size_.height});
}

// --- appearance -------------------------------------------------------------------------

void Node::setOpacity(uint8_t o) {
  opacity_ = o;
  const uint8_t fromParent = (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
  updateDisplayedOpacity(fromParent);
}

void Node::setCascadeOpacityEnabled(bool on) {
  if (on == cascadeOpacity_) return;
  cascadeOpacity_ = on;
  for (auto& child : children_) child->updateDisplayedOpacity(on ? displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  displayedOpacity_ = mul255(opacity_, parentOpacity);
  if (!cascadeOpacity_) return;
  for (auto& child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

// --- tree -------------------------------------------------------------------------------

void Node::addChild(NodePtr child) {
  if (!child) {
    log("Node::addChild: null child ignored");
    return;
  }
  const int z = child->localZ_;
  addChild(std::move(child), z);
}

void Node::addChild(NodePtr child, int localZOrder, int tag) {
  if (child) child->setTag(tag);
  addChild(std::move(child), localZOrder);
}

void Node::addChild(NodePtr child, int localZOrder, const std::string& name) {
  if (child) child->setName(name);
  addChild(std::move(child), localZOrder);
}

void Node::addChild(NodePtr child, int localZOrder) {
  if (!child) {
    log("Node::addChild: null child ignored");
    return;
  }
  if (child->parent_) {
    log("Node::addChild: '%s' already has a parent; ignored", child->name_.c_str());
    return;
  }
  for (const Node* p = this; p; p = p->parent_) {
    if (p == child.get()) {
      log("Node::addChild: a node cannot be its own descendant; ignored");
      return;
    }
  }
  Node* c = child.get();
  c->parent_ = this;
  c->localZ_ = localZOrder;
  c->orderOfArrival_ = ++gArrival;
  children_.push_back(std::move(child));
  childrenDirty_ = true;
  c->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
  if (running_ && !c->running_) c->enterTree(director_);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  auto it = std::find_if(children_.begin(), children_.end(), [child](const NodePtr& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // Detach first, so a callback during exit that removes the child again finds nothing to do;
  // `keep` holds it alive until we are done with it.
  NodePtr keep = *it;
  children_.erase(it);
  child->parent_ = nullptr;
  Director* director = child->director_;
  child->exitTree();
  if (cleanup) {
    child->cleanup();
    if (director) child->forgetTouchListeners(*director);
  }
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
  std::vector<NodePtr> old;
  old.swap(children_);
  for (auto& child : old) child->parent_ = nullptr;
  for (auto& child : old) {
    Director* director = child->director_;
    child->exitTree();
    if (cleanup) {
      child->cleanup();
      if (director) child->forgetTouchListeners(*director);
    }
  }
}

void Node::removeFromParent(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::sortChildrenIfNeeded() const {
  if (!childrenDirty_) return;
  std::sort(children_.begin(), children_.end(), [](const NodePtr& a, const NodePtr& b) {
    if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
    return a->orderOfArrival_ < b->orderOfArrival_;
  });
  childrenDirty_ = false;
}

const std::vector<NodePtr>& Node::getChildren() const {
  sortChildrenIfNeeded();
  return children_;
}

Node* Node::getChildByTag(int tag) const {
  sortChildrenIfNeeded();
  for (const auto& c : children_) {
    if (c->tag_ == tag) return c.get();
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  sortChildrenIfNeeded();
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

void Node::setLocalZOrder(int z) {
  if (z == localZ_) return;
  localZ_ = z;
  orderOfArrival_ = ++gArrival;   // after its new equals
  if (parent_) parent_->childrenDirty_ = true;
}

// --- life cycle --------------------------------------------------------------------------

void Node::onEnter() {}
void Node::onExit() {}

void Node::enterTree(Director* director) {
  director_ = director;
  running_ = true;
  updateRegistration();
  onEnter();
  const std::vector<NodePtr> snapshot = children_;
  for (const auto& c : snapshot) {
    if (!running_) break;   // onEnter of an ancestor's child took this node out again
    if (c->parent_ == this && !c->running_) c->enterTree(director);
  }
}

void Node::exitTree() {
  if (!running_) return;
  const std::vector<NodePtr> snapshot = children_;
  for (const auto& c : snapshot) {
    if (c->parent_ == this && c->running_) c->exitTree();
  }
  onExit();
  running_ = false;
  updateRegistration();
  director_ = nullptr;
}

void Node::setDirectorRecursive(Director* director) {
  director_ = director;
  for (auto& c : children_) c->setDirectorRecursive(director);
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  const std::vector<NodePtr> snapshot = children_;
  for (const auto& c : snapshot) c->cleanup();
}

void Node::forgetTouchListeners(Director& director) {
  director.getTouchDispatcher().removeListenersOf(this);
  for (auto& c : children_) c->forgetTouchListeners(director);
}

uint8_t Node::wantedPhases() const {
  if (!running_ || !director_) return 0;
  return uint8_t((actions_.empty() ? 0 : Director::kActions) | (updateScheduled_ ? Director::kUpdates : 0) |
                 (timers_.empty() ? 0 : Director::kTimers));
}

void Node::updateRegistration() {
  const uint8_t want = wantedPhases();
  if (want == phases_) return;
  if (director_) director_->setStepPhases(this, want);
  else phases_ = 0;
}

// --- drawing ---------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity) {
  if (drawsNothing()) return;
  const Affine world = parentTransform * nodeToParentTransform();
  const uint8_t shown = mul255(opacity_, parentOpacity);
  const uint8_t handDown = cascadeOpacity_ ? shown : 255;
  sortChildrenIfNeeded();
  size_t i = 0;
  for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) {
    NodePtr c = children_[i];
    c->visit(renderer, world, handDown);
  }
  draw(renderer, world, shown);
  for (; i < children_.size(); ++i) {
    NodePtr c = children_[i];
    c->visit(renderer, world, handDown);
  }
}

void Node::collectWaitingPictures(std::vector<const Texture2D*>& out) const {
  if (drawsNothing()) return;
  for (const auto& c : children_) c->collectWaitingPictures(out);
}

// --- actions ---------------------------------------------------------------------------

ActionPtr Node::runAction(ActionPtr action) {
  if (!action) {
    log("Node::runAction: null action ignored");
    return nullptr;
  }
  // An action already working on a node keeps its state there; this node gets its own copy.
  if (action->getTarget()) action = action->clone();
  if (!action) return nullptr;
  auto entry = std::make_shared<RunningAction>();
  entry->action = action;
  entry->bornInStep = currentStep(director_);
  actions_.push_back(entry);
  action->startWithTarget(this);
  updateRegistration();
  return action;
}

void Node::stopAction(const ActionPtr& action) {
  if (!action) return;
  auto it = std::find_if(actions_.begin(), actions_.end(), [&](const auto& e) { return e->action == action; });
  if (it == actions_.end()) return;
  auto entry = *it;
  entry->removed = true;
  actions_.erase(it);
  entry->action->stop();
  updateRegistration();
}

void Node::stopActionByTag(int tag) {
  auto it = std::find_if(actions_.begin(), actions_.end(), [&](const auto& e) { return e->action->getTag() == tag; });
  if (it == actions_.end()) return;
  const ActionPtr action = (*it)->action;
  stopAction(action);
}

void Node::stopAllActions() {
  std::vector<std::shared_ptr<RunningAction>> old;
  old.swap(actions_);
  for (auto& e : old) e->removed = true;
  for (auto& e : old) e->action->stop();
  updateRegistration();
}

Action* Node::getActionByTag(int tag) const {
  for (const auto& e : actions_) {
    if (e->action->getTag() == tag) return e->action.get();
  }
  return nullptr;
}

size_t Node::getNumberOfRunningActions() const { return actions_.size(); }

void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

void Node::stepActions(float dt) {
  if (paused_ || actions_.empty()) return;
  auto stepOne = [this, dt](const std::shared_ptr<RunningAction>& entry) {
    if (entry->removed || bornNow(entry->bornInStep, director_)) return;
    // The held entry keeps its action alive even when the step stops and drops it.
    Action* action = entry->action.get();
    action->step(dt);
    if (entry->removed) return;   // stopped from inside its own step
    if (action->isDone()) {
      entry->removed = true;
      actions_.erase(std::find(actions_.begin(), actions_.end(), entry));
      action->stop();
    }
  };
  if (actions_.size() == 1) {
    // Most nodes run one action; holding that entry is snapshot enough.
    const auto only = actions_.front();
    stepOne(only);
  } else {
    const auto snapshot = actions_;
    for (const auto& entry : snapshot) {
      if (paused_) break;
      stepOne(entry);
    }
  }
  updateRegistration();
}

// --- timers ----------------------------------------------------------------------------

void Node::schedule(TimerCallback callback, float interval, const std::string& key) {
  if (!std::isfinite(interval) || interval < 0.f) {
    log("Node::schedule('%s'): interval %f refused, using every frame", key.c_str(), double(interval));
    interval = 0.f;
  }
  for (auto& t : timers_) {
    if (t->key == key) {
      t->interval = interval;
      return;
    }
  }
  auto t = std::make_shared<Timer>();
  t->key = key;
  t->callback = std::move(callback);
  t->interval = interval;
  t->bornInStep = currentStep(director_);
  timers_.push_back(std::move(t));
  updateRegistration();
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
  const bool existed = isScheduled(key);
  schedule(std::move(callback), delay, key);
  if (!existed) timers_.back()->once = true;
}

void Node::unschedule(const std::string& key) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const auto& t) { return t->key == key; });
  if (it == timers_.end()) return;
  (*it)->removed = true;
  timers_.erase(it);
  updateRegistration();
}

void Node::unscheduleAllCallbacks() {
  for (auto& t : timers_) t->removed = true;
  timers_.clear();
  updateScheduled_ = false;
  updateRegistration();
}

bool Node::isScheduled(const std::string& key) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) { return t->key == key; });
}

void Node::scheduleUpdate() {
  if (updateScheduled_) return;
  updateScheduled_ = true;
  updateBornInStep_ = currentStep(director_);
  updateRegistration();
}

void Node::unscheduleUpdate() {
  if (!updateScheduled_) return;
  updateScheduled_ = false;
  updateRegistration();
}

void Node::stepUpdate(float dt) {
  if (paused_ || !updateScheduled_ || bornNow(updateBornInStep_, director_)) return;
  update(dt);
}

// A repeating timer subtracts its interval rather than resetting, so it keeps its phase
// and never drifts; a step that spans several intervals fires it once and drops the
// missed firings (keeping the phase), rather than firing a burst of catch-up calls.
void Node::stepTimers(float dt) {
  if (paused_ || timers_.empty()) return;
  const auto snapshot = timers_;
  for (const auto& t : snapshot) {
    if (paused_) break;
    if (t->removed || bornNow(t->bornInStep, director_)) continue;
    t->elapsed += dt;
    t->sinceFired += dt;
    if (t->elapsed + kTimerSlack < t->interval) continue;
    const double since = t->sinceFired;
    t->sinceFired = 0;
    if (t->once) {
      // Gone before the call, so the callback may schedule the same key afresh.
      t->removed = true;
      timers_.erase(std::find(timers_.begin(), timers_.end(), t));
    } else if (t->interval > 0) {
      t->elapsed -= t->interval;
      if (t->elapsed > double(dt) + kTimerSlack) {
        // Overdue by more than this step: the interval was shortened below the time already
        // waited. The next period starts whole, or the next firing would come early.
        t->elapsed = 0;
      } else if (t->elapsed + kTimerSlack >= t->interval) {
        t->elapsed = std::fmod(t->elapsed, t->interval);   // one step spanned several periods
      }
    } else {
      t->elapsed = 0;
    }
    const TimerCallback callback = t->callback;   // the timer may be replaced from inside
    if (callback) callback(float(since));
  }
  updateRegistration();
}

void Node::stepActionsAndTimers(float dt) {
  stepActions(dt);
  stepUpdate(dt);
  stepTimers(dt);
}

}  // namespace eng
