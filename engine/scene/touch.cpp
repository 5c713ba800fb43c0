// engine/scene/touch.cpp — asks listeners about each finger, front to back.
//
// Order: fixed-priority listeners first (lower value first, then in the order added), then
// scene-graph listeners in the reverse of drawing order. The drawing order comes from one
// walk of the tree in the same order Node::visit draws (children with z < 0, the node, the
// rest); the walk does not enter invisible nodes, so a listener whose owner or any ancestor
// is hidden is never reached and so never asked. Several listeners of one node are asked
// in the order they were added.
//
// Without a root (no running scene set yet), each owner's own topmost ancestor is walked.
//
// The global switch only stops new fingers: a finger that a listener has already claimed
// still gets its moves and its end or cancel, so a widget in the middle of a press or a drag
// is never left stuck when a handler switches input off.
//
// Every walk is over a snapshot; a listener removed (or whose owner is destroyed) during a
// dispatch is skipped from then on, and its claims are dropped.
#include "engine/scene/touch.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/log.h"

namespace eng {

namespace {

// Numbers every node reachable through visible nodes in drawing order (0 first drawn).
void numberInDrawOrder(const Node& node, std::unordered_map<const Node*, size_t>& order) {
  if (!node.isVisible()) return;
  const auto& children = node.getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
    numberInDrawOrder(*children[i], order);
  }
  order.emplace(&node, order.size());
  for (; i < children.size(); ++i) numberInDrawOrder(*children[i], order);
}

const Node* topOf(const Node* n) {
  while (n->getParent()) n = n->getParent();
  return n;
}

}  // namespace

bool TouchDispatcher::Entry::ownerGone() const {
  return tracked && ownerAlive.expired();
}

void TouchDispatcher::addListener(TouchListenerPtr listener, Node* owner) {
  if (!listener || !owner) {
    log("TouchDispatcher::addListener: null %s ignored", listener ? "owner" : "listener");
    return;
  }
  if (isRegistered(listener.get())) return;
  Entry e;
  e.listener = std::move(listener);
  e.owner = owner;
  e.ownerAlive = owner->weak_from_this();
  // A node that is not held by a shared pointer cannot be watched; removeListenersOf (called
  // when it leaves the tree with cleanup) is then what takes its listener away.
  e.tracked = !e.ownerAlive.expired();
  e.order = nextOrder_++;
  entries_.push_back(std::move(e));
}

void TouchDispatcher::addListenerWithFixedPriority(TouchListenerPtr listener, int priority) {
  if (!listener) {
    log("TouchDispatcher::addListenerWithFixedPriority: null listener ignored");
    return;
  }
  if (isRegistered(listener.get())) return;
  Entry e;
  e.listener = std::move(listener);
  e.fixed = true;
  e.fixedPriority = priority;
  e.order = nextOrder_++;
  entries_.push_back(std::move(e));
}

void TouchDispatcher::removeListener(const TouchListener* listener) {
  if (!listener) return;
  std::erase_if(entries_, [listener](const Entry& e) { return e.listener.get() == listener; });
  std::erase_if(claims_, [listener](const Claim& c) { return c.listener.get() == listener; });
}

void TouchDispatcher::removeListenersOf(const Node* owner) {
  if (!owner) return;
  std::vector<const TouchListener*> gone;
  for (const Entry& e : entries_) {
    if (!e.fixed && e.owner == owner) gone.push_back(e.listener.get());
  }
  for (const TouchListener* l : gone) removeListener(l);
}

void TouchDispatcher::setEnabled(bool on) { enabled_ = on; }

bool TouchDispatcher::isRegistered(const TouchListener* listener) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [listener](const Entry& e) { return e.listener.get() == listener; });
}

void TouchDispatcher::dropDeadOwners() {
  std::vector<const TouchListener*> gone;
  for (const Entry& e : entries_) {
    if (!e.fixed && e.ownerGone()) gone.push_back(e.listener.get());
  }
  for (const TouchListener* l : gone) removeListener(l);
}

size_t TouchDispatcher::listenerCount() {
  dropDeadOwners();
  return entries_.size();
}

std::vector<TouchListenerPtr> TouchDispatcher::listenersInOrder() {
  dropDeadOwners();
  std::vector<const Entry*> fixed, graph;
  for (const Entry& e : entries_) (e.fixed ? fixed : graph).push_back(&e);
  std::stable_sort(fixed.begin(), fixed.end(),
                   [](const Entry* a, const Entry* b) { return a->fixedPriority < b->fixedPriority; });

  // Drawing order of every tree that holds a candidate owner.
  std::unordered_map<const Node*, size_t> drawn;
  std::vector<const Node*> walked;
  auto walk = [&](const Node* top) {
    if (std::find(walked.begin(), walked.end(), top) != walked.end()) return;
    walked.push_back(top);
    numberInDrawOrder(*top, drawn);
  };
  if (root_) walk(root_);
  std::vector<std::pair<size_t, const Entry*>> ranked;
  for (const Entry* e : graph) {
    if (!e->listener->enabled || !e->owner->isRunning()) continue;
    const Node* top = topOf(e->owner);
    if (root_ && top != root_) continue;   // not part of the scene being shown
    if (!root_) walk(top);
    auto it = drawn.find(e->owner);
    if (it == drawn.end()) continue;   // hidden, or under a hidden ancestor
    ranked.emplace_back(it->second, e);
  }
  // Front (drawn last) first; listeners of one node keep the order they were added in.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second->order < b.second->order;
  });

  std::vector<TouchListenerPtr> out;
  out.reserve(fixed.size() + ranked.size());
  for (const Entry* e : fixed) {
    if (e->listener->enabled) out.push_back(e->listener);
  }
  for (const auto& r : ranked) out.push_back(r.second->listener);
  return out;
}

TouchDispatcher::Finger* TouchDispatcher::finger(int id) {
  for (Finger& f : fingers_) {
    if (f.touch.id == id) return &f;
  }
  return nullptr;
}

void TouchDispatcher::touchBegan(int id, Vec2 location) {
  // A finger that starts again without having ended: its old gesture is cancelled first,
  // so no widget keeps waiting for an end that will never come.
  if (finger(id)) touchCancelled(id, location);
  if (!enabled_) return;

  Touch touch;
  touch.id = id;
  touch.location = touch.previousLocation = touch.startLocation = location;
  fingers_.push_back({touch});

  const std::vector<TouchListenerPtr> asked = listenersInOrder();
  for (const TouchListenerPtr& l : asked) {
    if (!isRegistered(l.get()) || !l->enabled) continue;   // removed by an earlier handler
    const bool claimed = l->onBegan ? l->onBegan(touch) : false;
    if (!claimed) continue;
    if (!isRegistered(l.get())) continue;   // removed itself while claiming
    claims_.push_back({id, l, touch});
    if (l->swallowTouches) break;
  }
  if (!std::any_of(claims_.begin(), claims_.end(), [id](const Claim& c) { return c.touchId == id; })) {
    std::erase_if(fingers_, [id](const Finger& f) { return f.touch.id == id; });
  }
}

void TouchDispatcher::deliver(int id, Vec2 location, Phase phase) {
  Finger* f = finger(id);
  if (!f) return;   // unclaimed, declined by everyone, or never began
  f->touch.previousLocation = f->touch.location;
  f->touch.location = location;
  const Touch touch = f->touch;
  if (phase != Phase::Moved) {
    std::erase_if(fingers_, [id](const Finger& g) { return g.touch.id == id; });
  }

  dropDeadOwners();
  std::vector<TouchListenerPtr> claimants;
  for (const Claim& c : claims_) {
    if (c.touchId == id) claimants.push_back(c.listener);
  }
  if (phase != Phase::Moved) {
    std::erase_if(claims_, [id](const Claim& c) { return c.touchId == id; });
  }
  for (const TouchListenerPtr& l : claimants) {
    if (!isRegistered(l.get())) continue;
    switch (phase) {
      case Phase::Moved:
        if (l->onMoved) l->onMoved(touch);
        break;
      case Phase::Ended:
        if (l->onEnded) l->onEnded(touch);
        break;
      case Phase::Cancelled:
        if (l->onCancelled) l->onCancelled(touch);
        break;
    }
  }
}

void TouchDispatcher::touchMoved(int id, Vec2 location) { deliver(id, location, Phase::Moved); }
void TouchDispatcher::touchEnded(int id, Vec2 location) { deliver(id, location, Phase::Ended); }
void TouchDispatcher::touchCancelled(int id, Vec2 location) { deliver(id, location, Phase::Cancelled); }

}  // namespace eng
