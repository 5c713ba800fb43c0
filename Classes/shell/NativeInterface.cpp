// The bridge: every call looks its host method up by (name, signature) at the moment of the
// call, so a host that registers late or not at all is fine — a missing method is a no-op.
// Callbacks may come from the host's own threads; the only one that touches the scene graph
// (the scale) is handed to the main thread through the director's queue.
#include "shell/NativeInterface.h"

#include <atomic>
#include <thread>

#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "shell/LookState.h"

void HostRegistry::registerMethod(const std::string& name, const std::string& signature, HostMethod method) {
  std::lock_guard<std::mutex> lock(mutex_);
  methods_[{name, signature}] = std::move(method);
}

void HostRegistry::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  methods_.clear();
}

const HostMethod* HostRegistry::find(const std::string& name, const std::string& signature) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = methods_.find({name, signature});
  return it == methods_.end() || !it->second ? nullptr : &it->second;
}

HostMethod HostRegistry::get(const std::string& name, const std::string& signature) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = methods_.find({name, signature});
  return it == methods_.end() ? HostMethod{} : it->second;
}

HostRegistry& hostRegistry() {
  static HostRegistry registry;
  return registry;
}

namespace {

// Static initialisation runs on the thread that starts the process, which is the one that
// runs the frame loop unless load or start-up say otherwise.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

HostValue callHost(const hostmethod::Id& id, std::vector<HostValue> args = {}) {
  HostMethod method = hostRegistry().get(id.name, id.signature);
  if (!method) return {};
  return method(args);
}

void applyScaleRatio(float ratio) {
  look().scaleRatio = ratio;
  eng::log("%f View Scale", static_cast<double>(ratio));
  NativeInterface::ScaleView();
}

}  // namespace

void NativeInterface::markMainThread() { g_mainThread.store(std::this_thread::get_id()); }

bool NativeInterface::onMainThread() { return g_mainThread.load() == std::this_thread::get_id(); }

std::string NativeInterface::getCashPath() {
  HostValue v = callHost(hostmethod::kGetCashPath);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

void NativeInterface::unzipResources(const std::string& password) {
  callHost(hostmethod::kUnzipResources, {password});
}

void NativeInterface::SaveImageToGallery() { callHost(hostmethod::kSaveImageToLibrary); }

void NativeInterface::OpenShareActivityWithScore(float score) {
  // The host takes a long; the conversion truncates toward zero (2.9 -> 2, -2.9 -> -2).
  callHost(hostmethod::kOpenShare, {static_cast<int64_t>(score)});
}

void NativeInterface::showMoreButton(int which) { callHost(hostmethod::kShowMoreButton, {int32_t{which}}); }

void NativeInterface::hideMoreButton() { callHost(hostmethod::kHideMoreButton); }

float NativeInterface::scenePackProgress(const std::string& sceneName) {
  HostValue v = callHost(hostmethod::kScenePackProgress, {sceneName});
  if (auto* f = std::get_if<float>(&v)) return *f;
  return 1.f;   // a host that unpacks everything at start: every scene is ready
}

void NativeInterface::requestScenePack(const std::string& sceneName) {
  callHost(hostmethod::kRequestScenePack, {sceneName});
}

void NativeInterface::GASetScreen(const std::string& screenName) {
  callHost(hostmethod::kAnalyticsScreen, {screenName});
}

void NativeInterface::showRatePrompt() { callHost(hostmethod::kShowRatePrompt); }

void NativeInterface::startPlatformServices() { callHost(hostmethod::kStartServices); }

void NativeInterface::showMessageBox(const std::string& text, const std::string& title) {
  callHost(hostmethod::kMessageBox, {text, title});
}

void NativeInterface::nativeUnzipCallBack(bool ok) {
  // A failure is deliberately ignored: the splash keeps waiting.
  if (ok) look().zipFlag.store(1);
}

void NativeInterface::nativeImageDownloaded(bool ok) {
  if (ok)
    showMessageBox("Image has been downloaded to Gallery...", "Image Downloaded...");
  else
    showMessageBox("There is some problem in downloading the Image. Please try after some time.", "");
}

void NativeInterface::getScaleRatio(float ratio) {
  if (onMainThread()) {
    applyScaleRatio(ratio);
    return;
  }
  eng::Engine* engine = eng::Engine::tryGet();
  if (!engine) {
    eng::log("scale ratio %f arrived before the engine exists; ignored", static_cast<double>(ratio));
    return;
  }
  engine->director().runOnMainThread([ratio] { applyScaleRatio(ratio); });
}

void NativeInterface::ScaleView() {
  eng::Engine* engine = eng::Engine::tryGet();
  if (!engine) return;
  eng::Scene* scene = engine->director().getRunningScene();
  if (!scene) return;
  const float ratio = look().scaleRatio;
  if (scene->getScaleY() == ratio) return;
  // Both axes, towards the middle of the top edge: the frame shrinks whole, in proportion (a
  // vertical scale alone squashed every face and dress).
  scene->setAnchorPoint({0.5f, 1.0f});
  scene->setScaleX(1.0f);
  scene->setScaleY(1.0f);
  scene->runAction(eng::ScaleTo::create(0.5f, ratio, ratio));
  engine->settings().setFloat("ScaleRatio", ratio);
  engine->settings().flush();
}
