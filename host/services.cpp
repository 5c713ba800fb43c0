#include "host/services.h"

#include <SDL.h>

#include <iostream>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "host/gallery.h"
#include "host/host_methods.h"
#include "shell/NativeInterface.h"

namespace host {
namespace {

constexpr float kScaleCycle[] = {1.0f, 0.9f, 0.8f};
constexpr const char* kCapture = "my_image.jpg";

// Runs `work` on the main thread at the next step, or at once when no engine runs.
void onMainThread(std::function<void()> work) {
  if (eng::Engine* engine = eng::Engine::tryGet())
    engine->director().runOnMainThread(std::move(work));
  else
    work();
}

}  // namespace

// --- the services -----------------------------------------------------------------------------

HostServices::HostServices(ServicesConfig config) : config_(std::move(config)) {
  if (!config_.out) config_.out = &std::cout;
  if (!config_.clock) config_.clock = [] { return std::time(nullptr); };
}

HostServices::~HostServices() {
  waitForWorkers();
  hostRegistry().clear();
}

void HostServices::waitForWorkers() {
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(workersMutex_);
    workers.swap(workers_);
  }
  for (std::thread& t : workers)
    if (t.joinable()) t.join();
}

void HostServices::registerAll() {
  HostMethodHandlers h;
  h.cachePath = [this] { return config_.cacheDir; };
  h.unzip = [this](const std::string& password) { unzip(password); };
  h.saveToGallery = [this] { saveToGallery(); };
  h.share = [this] { share(); };
  h.message = [this](const std::string& title, const std::string& text) { message(title, text); };
  h.moreButton = &more_;
  h.where = "on the desktop";
  registerHostMethods(std::move(h));
}

void HostServices::message(const std::string& title, const std::string& text) {
  eng::log("message box: %s: %s", title.c_str(), text.c_str());
  if (config_.headless || !window_) {
    *config_.out << "message: " << title << ": " << text << std::endl;
    return;
  }
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), static_cast<SDL_Window*>(window_));
}

void HostServices::unzip(const std::string& password) {
  const std::string archive = config_.archive, dir = config_.cacheDir;
  const UnpackLimits limits = config_.limits;
  std::lock_guard<std::mutex> lock(workersMutex_);
  workers_.emplace_back([archive, dir, password, limits] {
    const UnpackResult r = unpackArchive(archive, dir, password, limits);
    NativeInterface::nativeUnzipCallBack(r.ok);
  });
}

void HostServices::saveToGallery() {
  const std::string saved = copyToGallery(config_.writableDir + "/" + kCapture, config_.picturesDir, config_.clock());
  if (!saved.empty()) eng::log("gallery: saved %s", saved.c_str());
  const bool ok = !saved.empty();
  onMainThread([ok] { NativeInterface::nativeImageDownloaded(ok); });
}

void HostServices::share() {
  const std::string saved = copyToGallery(config_.writableDir + "/" + kCapture, config_.picturesDir, config_.clock());
  onMainThread([this, saved] {
    if (saved.empty())
      message("Share", "The picture could not be copied for sharing.");
    else
      message("Share", "This computer has no share sheet. Your picture is saved as " + saved);
  });
}

float HostServices::nextScaleRatio() {
  scaleIndex_ = (scaleIndex_ + 1) % static_cast<int>(std::size(kScaleCycle));
  return kScaleCycle[scaleIndex_];
}

void HostServices::deliverScaleRatio(float ratio) {
  std::thread([ratio] { NativeInterface::getScaleRatio(ratio); }).join();
}

}  // namespace host
