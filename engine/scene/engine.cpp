// engine/scene/engine.cpp — the engine context. The current engine is a stack threaded
// through `previous_`, so a test may make a fresh engine inside another and get the outer
// one back when the inner one ends.
#include "engine/scene/engine.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/base/log.h"

namespace eng {

namespace {
Engine* gCurrent = nullptr;
}

Engine::Engine(const EngineConfig& config) {
#if defined(__GLIBC__)
  // Decoded pictures are large, short-lived buffers, many made on worker threads. glibc raises
  // its mmap threshold whenever such a buffer is freed; the next ones then come from the heap
  // of whichever thread decoded them and that memory stays with the process. A fixed threshold
  // gives every picture buffer back to the system when it goes.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  std::string writable = config.writablePath;
  if (writable.empty()) {
    log("Engine: no writable directory given; using the current directory");
    writable = "./";
  }
  if (!FileUtils::createDirectories(writable)) log("Engine: cannot create the writable directory '%s'", writable.c_str());
  files_.setWritablePath(writable);
  files_.setDefaultResourceRoot(config.bundlePath);
  if (config.withRenderer) renderer_ = std::make_unique<Renderer>();
  textures_ = std::make_unique<TextureCache>(files_);
  audio_ = std::make_unique<Audio>(files_, config.audio);
  settings_ = std::make_unique<Settings>(files_.writablePath() + config.settingsFile);
  // Current before the director exists, so scenes made from here on find their window.
  previous_ = gCurrent;
  gCurrent = this;
  director_ = std::make_unique<Director>(renderer_.get(), config.windowPixels);
  // Effects end in game time, so a recorded run hears (and dumps) the same sounds again.
  audio_->setClock([director = director_.get()] { return director->totalTime(); });
}

Engine::~Engine() {
  // The scene leaves first, while everything its exit may touch is still here (and this
  // engine is still the current one).
  director_.reset();
  settings_.reset();
  audio_.reset();
  textures_.reset();
  renderer_.reset();
  if (gCurrent == this) {
    gCurrent = previous_;
  } else {
    // Ended out of order: unlink this engine from the chain.
    for (Engine* e = gCurrent; e; e = e->previous_) {
      if (e->previous_ == this) {
        e->previous_ = previous_;
        break;
      }
    }
  }
}

Engine& Engine::get() {
  if (!gCurrent) {
    log("Engine::get: no engine exists");
    std::abort();
  }
  return *gCurrent;
}

Engine* Engine::tryGet() { return gCurrent; }

}  // namespace eng
