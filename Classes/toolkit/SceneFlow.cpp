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
  ptr->swallowTouches = false;
  eng::Engine::get().director().getTouchDispatcher().addListener(ptr, owner);
  return ptr;
}

}  // namespace flow
