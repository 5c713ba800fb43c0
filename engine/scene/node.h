// engine/scene/node.h — the scene graph's node: transform, visibility, opacity, z-order,
// children, and the actions and timers that belong to the node and end with it.
//
// Life of a node: a node "runs" while it is part of the director's running scene (onEnter
// parent-first, onExit child-first). Only running, unpaused nodes advance their actions and
// timers; a node's actions and timers may be set up before it runs and start when it enters.
// Removing a node with cleanup (the default) stops its actions and timers for good.
//
// Depends on: base, render (drawing), actions (declared in actions.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace eng {

class Action;
class Renderer;
class Texture2D;
class Director;
using ActionPtr = std::shared_ptr<Action>;
class Node;
using NodePtr = std::shared_ptr<Node>;

class Node : public std::enable_shared_from_this<Node> {
 public:
  static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- transform ---------------------------------------------------------------------
  void setPosition(Vec2 p);
  void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
  Vec2 getPosition() const { return position_; }
  void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
  void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
  void setAnchorPoint(Vec2 a);
  Vec2 getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
  // Layers and scenes keep their origin at their position; the anchor stays their pivot.
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  virtual void setContentSize(Size s);
  Size getContentSize() const { return size_; }
  void setScale(float s) { setScaleX(s); setScaleY(s); }
  void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
  void setScaleX(float s);
  void setScaleY(float s);
  float getScale() const { return scaleX_; }   // the x scale, as when both are equal
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  void setRotation(float degreesClockwise);
  float getRotation() const { return rotation_; }
  void setSkewX(float degrees);
  void setSkewY(float degrees);
  float getSkewX() const { return skewX_; }
  float getSkewY() const { return skewY_; }

  Affine nodeToParentTransform() const;
  Affine nodeToWorldTransform() const;
  Affine worldToNodeTransform() const;
  Vec2 convertToNodeSpace(Vec2 world) const;
  Vec2 convertToWorldSpace(Vec2 local) const;
  Vec2 convertToNodeSpaceAR(Vec2 world) const;   // relative to the anchor point
  Vec2 convertToWorldSpaceAR(Vec2 local) const;
  // The content rectangle in the parent's space; visibility plays no part, and a node
  // scaled to 0 on either axis has an empty box.
  Rect getBoundingBox() const;

  // --- appearance ---------------------------------------------------------------------
  void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  virtual void setOpacity(uint8_t o);
  uint8_t getOpacity() const { return opacity_; }
  uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
  // With cascading on, children are drawn at (their opacity x this node's displayed opacity).
  void setCascadeOpacityEnabled(bool on);
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  virtual void setColor(Color3B c) { color_ = c; }
  Color3B getColor() const { return color_; }

  // --- tree ---------------------------------------------------------------------------
  void addChild(NodePtr child);
  void addChild(NodePtr child, int localZOrder);
  void addChild(NodePtr child, int localZOrder, int tag);
  void addChild(NodePtr child, int localZOrder, const std::string& name);
  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  Node* getParent() const { return parent_; }
  // Children sorted by z; children with equal z keep the order in which they were added.
  const std::vector<NodePtr>& getChildren() const;
  size_t getChildrenCount() const { return children_.size(); }
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // Re-ordering keeps the equal-z rule: the node goes after its new equals.
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZ_; }
  void setTag(int t) { tag_ = t; }
  int getTag() const { return tag_; }
  void setName(const std::string& n) { name_ = n; }
  const std::string& getName() const { return name_; }
  bool isRunning() const { return running_; }
  // A short, stable name of the node's kind ("node", "sprite", "layer", ...), for tools
  // that list a tree.
  virtual const char* getKindName() const { return "node"; }
  // The file the node's content was made from, as the game named it (a sprite's picture, an
  // emitter's description, a skeleton's JSON); empty when none.
  virtual std::string getSourceFile() const { return {}; }
  // The director of the running tree, or null while the node is not running.
  Director* getDirector() const { return director_; }

  // --- actions ------------------------------------------------------------------------
  // Runs a fresh instance (actions are not shared between nodes). Returns the action.
  ActionPtr runAction(ActionPtr action);
  void stopAllActions();
  void stopAction(const ActionPtr& action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;
  // Pauses and resumes this node's actions and timers (not its children's).
  void pause();
  void resume();
  bool isPaused() const { return paused_; }

  // --- timers -------------------------------------------------------------------------
  using TimerCallback = std::function<void(float elapsed)>;
  // Fires every `interval` seconds (0: every frame), repeating forever. Scheduling a key
  // that is already scheduled only changes its interval; its elapsed time goes on.
  void schedule(TimerCallback callback, float interval, const std::string& key);
  // Fires once, `delay` seconds from now, then is gone. Same rescheduling rule.
  void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;
  // Calls update(dt) every frame while the node runs.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) {}

  // --- life cycle and drawing -----------------------------------------------------------
  virtual void onEnter();
  virtual void onExit();
  virtual void cleanup();   // stops actions and timers, recursively
  // Draws the node and its children: children with z < 0, the node itself, then the rest.
  virtual void visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity);
  // Draws the node's own content with its world transform.
  virtual void draw(Renderer& renderer, const Affine& world, uint8_t opacity) {}
  // Whether visit draws nothing of this node or its children: hidden, or scaled to 0 on an
  // axis (every descendant then collapses with it).
  bool drawsNothing() const { return !visible_ || scaleX_ == 0.f || scaleY_ == 0.f; }
  // Adds the pictures that visit would draw and that still wait to be decoded, for this node
  // and its children, so the director can decode them together before the frame.
  virtual void collectWaitingPictures(std::vector<const Texture2D*>& out) const;

  // Called by the director once per step, for running nodes only: actions, then the
  // per-frame update, then timers. The director runs each phase over all nodes that have
  // that work before the next (stepActions, stepUpdate, stepTimers); stepActionsAndTimers
  // does all three for this node alone.
  void stepActionsAndTimers(float dt);
  void stepActions(float dt);
  void stepUpdate(float dt);
  void stepTimers(float dt);
  void setDirectorRecursive(Director* director);

 protected:
  void markTransformDirty() { transformDirty_ = true; }

 private:
  struct Timer;
  struct RunningAction;
  friend class Director;
  void sortChildrenIfNeeded() const;
  void enterTree(Director* director);
  void exitTree();
  void updateRegistration();   // joins or leaves the director's step lists
  void updateDisplayedOpacity(uint8_t parentOpacity);
  void forgetTouchListeners(Director& director);
  uint8_t wantedPhases() const;

  Vec2 position_;
  Vec2 anchor_;
  Size size_;
  float scaleX_ = 1.f, scaleY_ = 1.f, rotation_ = 0.f, skewX_ = 0.f, skewY_ = 0.f;
  bool ignoreAnchor_ = false;
  bool visible_ = true;
  uint8_t opacity_ = 255, displayedOpacity_ = 255;
  bool cascadeOpacity_ = false;
  Color3B color_;
  int localZ_ = 0;
  uint64_t orderOfArrival_ = 0;
  int tag_ = -1;
  std::string name_;
  Node* parent_ = nullptr;
  Director* director_ = nullptr;
  mutable std::vector<NodePtr> children_;
  mutable bool childrenDirty_ = false;
  bool running_ = false;
  bool paused_ = false;
  bool updateScheduled_ = false;
  mutable bool transformDirty_ = true;
  mutable Affine transform_;
  std::vector<std::shared_ptr<RunningAction>> actions_;
  std::vector<std::shared_ptr<Timer>> timers_;
  uint8_t phases_ = 0;           // the director's step lists this node is in
  uint32_t phaseSlot_[3] = {};   // its slot in each
  uint64_t updateBornInStep_ = 0;
};

// Creates a node of type T (any Node subclass with a public constructor).
template <class T, class... Args>
std::shared_ptr<T> makeNode(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace eng
