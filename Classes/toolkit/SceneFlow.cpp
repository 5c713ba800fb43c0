/*
 * Wraps the engine's director, texture store and touch dispatcher for scene changes and touch
 * input. Touch is one switch on the shared dispatcher: prepareSceneChange leaves it off, and it
 * stays off until setTouchEnabled(true) is called. The tracking handler is built on
 * addTouchListener, so both kinds of listener are registered in the same way.
 */
#include "toolkit/SceneFlow.h"

#include "shell/NativeInterface.h"

namespace flow {

void reportScreen(const std::string& className) { NativeInterface::GASetScreen("Velmora2 : " + className); }

void setTouchEnabled(bool on) { eng::Engine::get().director().getTouchDispatcher().setEnabled(on); }

void purgeTextureCache() {
  auto& textures = eng::Engine::get().textures();
  textures.removeAllTextures();
  textures.removeUnusedTextures();
}

void prepareSceneChange() {
  purgeTextureCache();
  setTouchEnabled(false);
}

void replaceScene(eng::ScenePtr next, float fadeSeconds) {
  auto& director = eng::Engine::get().director();
  if (fadeSeconds > 0.f)
    director.replaceSceneWithFade(std::move(next), fadeSeconds);
  else
    director.replaceScene(std::move(next));
}

eng::TouchListenerPtr addTouchListener(eng::Node* owner, eng::TouchListener listener) {
  auto ptr = std::make_shared<eng::TouchListener>(std::move(listener));
  // Overwrites whatever the caller put in the listener.
  ptr->swallowTouches = false;
  eng::Engine::get().director().getTouchDispatcher().addListener(ptr, owner);
  return ptr;
}

// The callbacks hold `owner` as a raw pointer and `lastTouch` by reference, so both must outlive
// the listener. A touch that begins does not write `lastTouch` here; `began` must do so if the
// starting point matters.
eng::TouchListenerPtr addTrackingTouchHandler(eng::Node* owner, std::function<bool(const eng::Touch&)> began,
                                              eng::Vec2& lastTouch, bool trackEnd) {
  eng::TouchListener listener;
  listener.onBegan = std::move(began);
  listener.onMoved = [owner, &lastTouch](const eng::Touch& t) { lastTouch = owner->convertToNodeSpace(t.location); };
  if (trackEnd) {
    listener.onEnded = [owner, &lastTouch](const eng::Touch& t) { lastTouch = owner->convertToNodeSpace(t.location); };
  } else {
    // Without trackEnd, `lastTouch` keeps the point of the last move after the finger lifts.
    listener.onEnded = [](const eng::Touch&) {};
  }
  return addTouchListener(owner, std::move(listener));
}

}  // namespace flow
