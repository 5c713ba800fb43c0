// What every scene does on its way in and out: the screen report and the touch switch when
// it is created, the texture-cache purge and the touch switch before it is replaced, and the
// wrapping of a layer in a named scene (the headless player prints the name).
#pragma once

#include <functional>

#include <memory>
#include <string>

#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"

namespace flow {

// Reports "Velmora2 : <className>" to analytics.
void reportScreen(const std::string& className);

void setTouchEnabled(bool on);

// All textures, then once more every texture that nothing uses any longer.
void purgeTextureCache();

// The common first steps of leaving a scene: purge the textures, switch touch off.
void prepareSceneChange();

// Replaces the running scene, with a fade when `fadeSeconds` > 0.
void replaceScene(eng::ScenePtr next, float fadeSeconds);

// Registers a one-touch listener on `owner` that lets touches through to the nodes behind
// (scroll views keep scrolling).
eng::TouchListenerPtr addTouchListener(eng::Node* owner, eng::TouchListener listener);

// The scenes' one-touch handler: `began` decides; moved (and ended, when `trackEnd`) only keep
// the finger's last point, in the owner's space, in `lastTouch`.
eng::TouchListenerPtr addTrackingTouchHandler(eng::Node* owner, std::function<bool(const eng::Touch&)> began,
                                              eng::Vec2& lastTouch, bool trackEnd = true);

// Wraps a freshly made layer in a scene named `className`; `init` builds the layer.
template <class LayerT>
eng::ScenePtr makeScene(const std::string& className) {
  auto scene = eng::Scene::create();
  scene->setName(className);
  auto layer = eng::makeNode<LayerT>();
  scene->addChild(layer);
  layer->init();
  return scene;
}

}  // namespace flow
