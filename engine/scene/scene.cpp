// engine/scene/scene.cpp — Layer and Scene: nodes that cover the window, keep their origin at
// their position and turn about their centre.
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"

namespace eng {

namespace {
void coverWindow(Node& node) {
  node.setIgnoreAnchorPointForPosition(true);
  node.setAnchorPoint(Vec2{0.5f, 0.5f});
  if (Engine* engine = Engine::tryGet()) node.setContentSize(engine->director().getWinSize());
}
}  // namespace

Layer::Layer() { coverWindow(*this); }
Scene::Scene() { coverWindow(*this); }

}  // namespace eng
