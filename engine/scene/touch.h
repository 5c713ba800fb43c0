// engine/scene/touch.h — one-by-one touch listeners and their dispatch.
// A listener belongs to a node. For each finger, listeners are asked front to back (in the
// reverse of drawing order; fixed-priority listeners first, lower priority value first);
// a listener whose node or any ancestor is invisible, or whose node is not running, is
// skipped. Every listener that claims the touch in onBegan gets its moved/ended/cancelled,
// in the order they claimed; a claiming listener with swallowing on ends the asking, so
// nobody behind it sees the touch. A listener that declines gets nothing more of that
// finger. The global switch turns all dispatching off and on:
// while it is off no new finger is dispatched, but a finger already claimed still gets its
// moves and its end (or cancel), so nothing is left half-pressed. A listener's `enabled`
// flag likewise only gates claiming. Handlers may add and remove listeners freely: each
// dispatch walks a snapshot, and a listener removed meanwhile is asked nothing more.
// Depends on: node.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/node.h"

namespace eng {

struct Touch {
  int id = 0;
  Vec2 location;        // window pixels, bottom-left origin
  Vec2 previousLocation;
  Vec2 startLocation;
};

struct TouchListener {
  std::function<bool(const Touch&)> onBegan;   // true claims the finger
  std::function<void(const Touch&)> onMoved;
  std::function<void(const Touch&)> onEnded;
  std::function<void(const Touch&)> onCancelled;
  bool swallowTouches = false;
  bool enabled = true;
};

using TouchListenerPtr = std::shared_ptr<TouchListener>;

class TouchDispatcher {
 public:
  // Listens for touches while `owner` runs; removed automatically when the owner is destroyed
  // or leaves the tree with cleanup. (An owner not held by a shared pointer cannot be
  // watched for destruction: remove its listeners before it dies.) Adding a listener that
  // is already registered does nothing.
  void addListener(TouchListenerPtr listener, Node* owner);
  // Fixed priority: asked before every scene-graph listener (lower value first).
  void addListenerWithFixedPriority(TouchListenerPtr listener, int priority);
  void removeListener(const TouchListener* listener);
  void removeListenersOf(const Node* owner);

  void setEnabled(bool on);   // the global switch of input dispatching
  bool isEnabled() const { return enabled_; }

  // From the platform (window pixels, bottom-left origin).
  void touchBegan(int id, Vec2 location);
  void touchMoved(int id, Vec2 location);
  void touchEnded(int id, Vec2 location);
  void touchCancelled(int id, Vec2 location);

  // Drawing order of the running scene, set by the director each frame. Listeners whose
  // owner is not in this tree are not asked. Without a root, each owner's own tree counts.
  void setRoot(Node* root) { root_ = root; }
  Node* getRoot() const { return root_; }

  // The listeners a new finger would be asked, in order (for tests and debugging).
  std::vector<TouchListenerPtr> listenersInOrder();
  size_t listenerCount();   // registered, after dropping those of destroyed owners

 private:
  struct Entry {
    TouchListenerPtr listener;
    Node* owner = nullptr;
    std::weak_ptr<Node> ownerAlive;
    int fixedPriority = 0;
    bool fixed = false;
    bool tracked = false;   // ownerAlive was set from a shared owner
    uint64_t order = 0;     // order of adding
    bool ownerGone() const;
  };
  struct Claim {
    int touchId;
    TouchListenerPtr listener;
    Touch touch;
  };
  struct Finger {
    Touch touch;
  };
  enum class Phase { Moved, Ended, Cancelled };
  bool isRegistered(const TouchListener* listener) const;
  void dropDeadOwners();
  Finger* finger(int id);
  void deliver(int id, Vec2 location, Phase phase);

  std::vector<Entry> entries_;
  std::vector<Claim> claims_;
  std::vector<Finger> fingers_;
  Node* root_ = nullptr;
  bool enabled_ = true;
  uint64_t nextOrder_ = 0;
};

}  // namespace eng
