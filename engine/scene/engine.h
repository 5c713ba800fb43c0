// engine/scene/engine.h — the engine context: the services one game instance uses, owned in
// one object. The host (or a test) creates it after the window and its GL context; while it
// lives it is the current engine, reachable through Engine::get(). A test makes a fresh one
// per case.
// Depends on: every core module.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/base/math.h"
#include "engine/base/random.h"
#include "engine/files/file_utils.h"
#include "engine/files/settings.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"

namespace eng {

struct EngineConfig {
  Size windowPixels{768, 1024};
  std::string writablePath;           // created when missing
  std::string bundlePath;             // files shipped with the program, searched last ("" none)
  std::string settingsFile = "UserDefault.xml";   // inside the writable path
  Audio::Kind audio = Audio::Kind::Auto;
  bool withRenderer = true;           // false: logic only, nothing drawn (no GL needed)
};

class Engine {
 public:
  explicit Engine(const EngineConfig& config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& get();       // the current engine; aborts with a log line when none
  static Engine* tryGet();

  Director& director() { return *director_; }
  Renderer* renderer() { return renderer_.get(); }   // null without a renderer
  TextureCache& textures() { return *textures_; }
  FileUtils& files() { return files_; }
  Audio& audio() { return *audio_; }
  Settings& settings() { return *settings_; }
  Random& random() { return sharedRandom(); }

 private:
  FileUtils files_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Director> director_;
  Engine* previous_ = nullptr;
};

}  // namespace eng
