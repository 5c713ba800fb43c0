// engine/ui/widget_support.h — small helpers the widgets share: finding the touch
// dispatcher of a node and hit-testing a window point against a node's content box.
// Internal to engine/ui.
// Depends on: scene (node, director, engine, touch).
#pragma once

#include <cmath>

#include "engine/scene/director.h"
#include "engine/scene/engine.h"
#include "engine/scene/node.h"
#include "engine/scene/touch.h"

namespace eng::ui {

// A finger that travels further than this (window pixels) is a drag, not a tap.
inline constexpr float kDragThreshold = 10.f;

// The dispatcher of the tree the node runs in; the current engine's while it is not running.
inline TouchDispatcher* dispatcherFor(const Node& node) {
  if (Director* d = node.getDirector()) return &d->getTouchDispatcher();
  if (Engine* e = Engine::tryGet()) return &e->director().getTouchDispatcher();
  return nullptr;
}

// True when the window point lies inside the node's content box. A node squashed to nothing
// (scale 0 on an axis, here or above) is never hit.
inline bool hitsContent(const Node& node, Vec2 windowPoint) {
  const Affine m = node.nodeToWorldTransform();
  const float det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-12f)) return false;
  const Vec2 local = m.inverted().apply(windowPoint);
  const Size s = node.getContentSize();
  return Rect{0.f, 0.f, s.width, s.height}.containsPoint(local);
}

// True when the node and every ancestor are visible.
inline bool isShown(const Node& node) {
  for (const Node* n = &node; n; n = n->getParent()) {
    if (!n->isVisible()) return false;
  }
  return true;
}

}  // namespace eng::ui
