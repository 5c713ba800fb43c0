#include "host/runtime.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "host/gallery.h"
#include "host/shot.h"
#include "host/player.h"
#include "host/script.h"
#include "shell/AppDelegate.h"

#ifndef VELMORA_DEFAULT_ARCHIVE
#define VELMORA_DEFAULT_ARCHIVE ""
#endif

namespace host {

HostRuntime::HostRuntime(HostOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

HostRuntime::~HostRuntime() {
  // The unpack may still be running; it only touches its own files and an atomic flag.
  if (services_) services_->waitForWorkers();
  engine_.reset();   // needs the GL context of the window
  window_.reset();
  services_.reset();
}

std::string bundleFolderFor(const std::string& archive) {
  if (archive.empty()) return {};
  return (std::filesystem::path(archive).parent_path() / "bundle").string();
}

bool HostRuntime::boot() {
  // Search paths are joined with relative asset names, so the directories must be absolute.
  for (std::string* dir : {&options_.dataDir, &options_.cacheDir, &options_.archive}) {
    std::error_code failed;
    if (!dir->empty()) *dir = std::filesystem::absolute(*dir, failed).lexically_normal().string();
  }
  if (options_.headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  ServicesConfig sc;
  sc.cacheDir = options_.cacheDir;
  sc.archive = options_.archive;
  sc.writableDir = options_.dataDir;
  sc.picturesDir = picturesFolder(processEnvironment());
  sc.headless = options_.headless;
  sc.out = &out_;
  services_ = std::make_unique<HostServices>(sc);
  services_->registerAll();

  // Before the game exists, so its first draw already comes from this seed; logged, so a
  // run that went wrong can be told again with --seed.
  seed_ = options_.seed ? *options_.seed : clockSeed();
  eng::sharedRandom().seed(seed_);
  eng::log("velmora2: random seed %u", seed_);

  velmoraLoad();

  eng::WindowConfig wc;
  wc.width = options_.width;
  wc.height = options_.height;
  if (!options_.sizeGiven && !options_.headless) {
    int w = 0, h = 0;
    if (eng::Window::largestFit(768.f / 1024.f, w, h)) {
      wc.width = w;
      wc.height = h;
    }
  }
  wc.fullscreen = options_.fullscreen;
  wc.headless = options_.headless;
  wc.vsync = !options_.headless;
  wc.surface = AppDelegate::surfaceAttributes();
  window_ = eng::Window::create(wc);
  if (!window_) {
    err_ << "velmora2: cannot open a window with a GL ES 2 context" << std::endl;
    return false;
  }
  window_->makeCurrent();
  services_->setWindow(window_->nativeHandle());

  eng::EngineConfig ec;
  ec.windowPixels = {float(window_->width()), float(window_->height())};
  ec.writablePath = options_.dataDir;
  // What the game needs before the archive is unpacked (the splash picture and the music)
  // ships beside the archive, as a phone app bundles it.
  ec.bundlePath = bundleFolderFor(options_.archive);
  engine_ = std::make_unique<eng::Engine>(ec);

  velmoraApp()->applicationDidFinishLaunching();
  return true;
}

eng::Size HostRuntime::windowSize() const { return engine_->director().getWinSize(); }

std::string HostRuntime::runningSceneName() const {
  eng::Scene* scene = engine_->director().getRunningScene();
  return scene ? scene->getName() : std::string();
}

void HostRuntime::draw() {
  eng::Director& director = engine_->director();
  director.drawFrame();
  if (eng::Renderer* renderer = engine_->renderer()) services_->moreButton().draw(*renderer, windowSize());
}

void HostRuntime::frame() {
  eng::Director& director = engine_->director();
  if (!director.isAnimating()) return;
  director.advance(kStep);
  draw();
  window_->swapBuffers();
}

bool HostRuntime::saveShot(const std::string& path) {
  eng::Renderer* renderer = engine_->renderer();
  if (!renderer) return false;
  draw();   // the current frame again, without advancing time
  return writeFrame(*renderer, window_->width(), window_->height(), path);
}

void HostRuntime::touch(eng::TouchPhase phase, int id, eng::Vec2 p) {
  touches_.route(engine_->director().getTouchDispatcher(), services_->moreButton(), windowSize(), phase, id, p);
}

void HostRuntime::handle(const eng::PlatformEvent& e) {
  using Kind = eng::PlatformEvent::Kind;
  switch (e.kind) {
    case Kind::Quit: quit_ = true; break;
    case Kind::Touch: touch(e.phase, e.touchId, e.location); break;
    case Kind::Minimized: velmoraApp()->applicationDidEnterBackground(); break;
    case Kind::Restored: velmoraApp()->applicationWillEnterForeground(); break;
    case Kind::Key:
      if (e.key == SDLK_s) HostServices::deliverScaleRatio(services_->nextScaleRatio());
      if (e.key == SDLK_ESCAPE && options_.fullscreen) quit_ = true;
      break;
    default: break;
  }
}

int HostRuntime::runWindowLoop() {
  eng::Director& director = engine_->director();
  double last = eng::Window::nowSeconds();
  double carry = 0;
  while (!quit_) {
    for (const eng::PlatformEvent& e : window_->pollEvents()) handle(e);
    const double now = eng::Window::nowSeconds();
    const double elapsed = now - last;
    last = now;
    if (!director.isAnimating()) {   // in the background: no frames, no time
      carry = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    const int steps = stepsDue(elapsed, carry);
    if (steps == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    for (int i = 0; i < steps; ++i) director.advance(kStep);
    draw();
    window_->swapBuffers();
  }
  return 0;
}

int hostMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CliResult cli = parseCommandLine(args, processEnvironment(), VELMORA_DEFAULT_ARCHIVE);
  if (!cli.ok()) {
    err << "velmora2: " << cli.error << "\n" << usageText();
    return 2;
  }
  if (cli.options.help) {
    out << usageText();
    return 0;
  }
  std::vector<ScriptCommand> commands;
  if (!cli.options.script.empty()) {
    std::ifstream in(cli.options.script);
    if (!in) {
      err << "velmora2: cannot read the script " << cli.options.script << std::endl;
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    ScriptParse parsed = parseScript(text.str());
    if (!parsed.ok()) {
      err << "velmora2: " << cli.options.script << ": " << parsed.error << std::endl;
      return 2;
    }
    commands = std::move(parsed.commands);
  }

  HostRuntime runtime(cli.options, out, err);
  if (!runtime.boot()) return 1;
  if (cli.options.script.empty()) return runtime.runWindowLoop();
  ScriptPlayer player(runtime, out, err);
  return player.run(commands);
}

}  // namespace host
