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
#include "engine/base/stop_request.h"
#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "host/data_paths.h"
#include "host/gallery.h"
#include "host/shot.h"
#include "host/player.h"
#include "host/posix_io.h"
#include "host/script.h"
#include "host/stop_signals.h"
#include "host/unpack.h"
#include "host/window_view.h"
#include "shell/AppDelegate.h"

namespace host {

HostRuntime::HostRuntime(HostOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

HostRuntime::~HostRuntime() {
  // A running unpack is of no use to a host that quits: it stops at its next read.
  if (services_) services_->cancelWork();
  reads_.detach();   // the engine's file utilities go with it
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
  options_.cacheDir = privateCacheFolder(options_.cacheDir);
  // The GL driver keeps a shader cache of its own, by default under $XDG_CACHE_HOME even when
  // that is relative (the current folder, then): it goes into the game's cache folder instead,
  // unless the player chose a place for it.
  static std::string ownShaderCache;   // what an earlier run in this process set, not the player
  const char* shaderCache = getenv("MESA_SHADER_CACHE_DIR");
  if ((!shaderCache || shaderCache == ownShaderCache) && !getenv("MESA_GLSL_CACHE_DIR")) {
    std::error_code failed;
    if (std::filesystem::is_directory(options_.cacheDir, failed)) {
      ownShaderCache = options_.cacheDir;
      setenv("MESA_SHADER_CACHE_DIR", ownShaderCache.c_str(), 1);
    } else {   // the start will say why the folder cannot be used; the driver need not
      setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    }
  }
  if (options_.headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // A decode in progress gives up when a signal asks the game to stop.
  eng::setStopQuery([] { return StopSignals::received() != 0; });
  const std::string pictures = picturesFolder(processEnvironment());
  removeStaleTemporaries(options_.dataDir, pictures);
  ServicesConfig sc;
  sc.cacheDir = options_.cacheDir;
  sc.archive = options_.archive;
  sc.writableDir = options_.dataDir;
  sc.picturesDir = pictures;
  sc.headless = options_.headless;
  sc.out = &out_;
  services_ = std::make_unique<HostServices>(sc);
  services_->registerAll();
  holdHostWork_ = !options_.script.empty() || !options_.record.empty();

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
  // The game lays itself out once, in the frame's pixels; the window shows that frame
  // letterboxed, whatever size it has or takes later.
  ec.windowPixels = window_->placement().frame;
  ec.writablePath = options_.dataDir;
  // What the game needs before the archive is unpacked (the splash picture and the music)
  // ships beside the archive, as a phone app bundles it.
  ec.bundlePath = bundleFolderFor(options_.archive);
  engine_ = std::make_unique<eng::Engine>(ec);
  reads_.attach(engine_->files());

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
  director.setWindowView(windowViewFor(window_->placement()));
  director.drawFrame();
  if (eng::Renderer* renderer = engine_->renderer()) services_->moreButton().draw(*renderer, windowSize());
}

void HostRuntime::step() {
  engine_->director().advance(kStep);
  // A scripted run waits for the host's work at every step, so it lands on the same frame in
  // every run; a signal still ends the wait (and the work).
  if (holdHostWork_) services_->waitForWorkers([] { return StopSignals::received() != 0; }, hostWaitUntil_);
}

void HostRuntime::stop(int exitCode, const std::string& why) {
  if (exitCode_ >= 0) return;
  exitCode_ = exitCode;
  err_ << "velmora2: " << why << std::endl;
}

bool HostRuntime::stopping() {
  if (exitCode_ < 0 && StopSignals::received())
    stop(128 + StopSignals::received(), "stopped by signal " + std::to_string(StopSignals::received()));
  if (exitCode_ < 0 && services_ && services_->handleStartFailure())
    stop(kExitCannotStart, "the game cannot start (the message above says why)");
  return exitCode_ >= 0;
}

void HostRuntime::frame() {
  eng::Director& director = engine_->director();
  if (stopping() || !director.isAnimating()) return;
  step();
  draw();
  reads_.endStep(director);
  window_->swapBuffers();
}

void HostRuntime::deliverScaleRatio(float ratio) {
  if (recorder_) recorder_->hostScale(engine_->director().frameCount(), ratio);
  HostServices::deliverScaleRatio(ratio);
}

void HostRuntime::startRecording(std::ostream& out) {
  recorder_ = std::make_unique<SessionRecorder>(out, seed_, windowSize());
}

void HostRuntime::finishRecording() {
  if (recorder_) recorder_->finish(engine_->director().frameCount(), endStateLines(*this));
  recorder_.reset();
}

eng::Image HostRuntime::currentFrame() {
  eng::Renderer* renderer = engine_->renderer();
  if (!renderer) return {};
  draw();   // the current frame again, without advancing time
  return readFrame(*renderer, window_->width(), window_->height());
}

bool HostRuntime::saveShot(const std::string& path) {
  eng::Renderer* renderer = engine_->renderer();
  if (!renderer) return false;
  draw();   // the current frame again, without advancing time
  return writeFrame(*renderer, window_->width(), window_->height(), path);
}

void HostRuntime::touch(eng::TouchPhase phase, int id, eng::Vec2 p) {
  if (recorder_) {
    const DesignPoint design = designPointFor(p);
    recorder_->touch(engine_->director().frameCount(), phase, design.x, design.y);
  }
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
      if (e.key == SDLK_s) deliverScaleRatio(services_->nextScaleRatio());
      if (e.key == SDLK_ESCAPE && options_.fullscreen) quit_ = true;
      break;
    default: break;
  }
}

int HostRuntime::runWindowLoop() {
  eng::Director& director = engine_->director();
  double last = eng::Window::nowSeconds();
  double carry = 0;
  while (!quit_ && !stopping()) {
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
    for (int i = 0; i < steps; ++i) step();
    draw();
    window_->swapBuffers();
  }
  return std::max(exitCode_, 0);
}

namespace {

// Every line about a script or the command line may quote what it was given.
void report(std::ostream& err, const std::string& message) { err << "velmora2: " << printable(message) << std::endl; }

// The script's commands, or 2 after one line on `err` saying why there are none. Only a
// regular file of at most kMaxScriptBytes is a script: a FIFO or a device could hold the
// start for good, or feed it without end.
int readScript(const std::string& file, std::vector<ScriptCommand>& commands, std::ostream& err) {
  using Status = BoundedRead::Status;
  const BoundedRead read = readRegularFile(file, kMaxScriptBytes);
  switch (read.status) {
    case Status::Read: break;
    case Status::NotAFile:
      report(err, "the script " + file + " is " + read.why + ", not a file of commands");
      return 2;
    case Status::TooLarge:
      report(err, "the script " + file + " is larger than " + std::to_string(kMaxScriptBytes >> 20) +
                      " MiB, the most a script may hold");
      return 2;
    case Status::CannotOpen:
    case Status::ReadError:
      report(err, "cannot read the script " + file + ": " + read.why);
      return 2;
  }
  ScriptParse parsed = parseScript(read.text);
  if (!parsed.ok()) {
    report(err, file + ": " + parsed.error);
    return 2;
  }
  commands = std::move(parsed.commands);
  return 0;
}

bool samePath(const std::string& a, const std::string& b) {
  std::error_code failed;
  if (std::filesystem::equivalent(a, b, failed)) return true;
  return std::filesystem::absolute(a, failed).lexically_normal() == std::filesystem::absolute(b, failed).lexically_normal();
}

}  // namespace

int hostMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const CliResult cli = parseCommandLine(args, processEnvironment(), defaultArchiveFor(selfExecutable()));
  if (!cli.ok()) {
    report(err, cli.error);
    err << usageText();
    return 2;
  }
  if (cli.options.help) {
    out << usageText();
    return 0;
  }
  HostOptions options = cli.options;
  // Without a display SDL falls back to a driver that shows nothing, and the game would run
  // unseen until killed. A driver the player names is theirs to choose (a console's kmsdrm).
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && value[0];
  };
  if (!options.headless && !set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    report(err, "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); to play "
                "without one, run a script headless: velmora2 --headless --script FILE");
    return 1;
  }
  if (const std::string clash = writableFolderClash(options.dataDir, options.cacheDir,
                                                    installedDataDirFor(selfExecutable()));
      !clash.empty()) {
    report(err, clash);
    return 2;
  }
  std::vector<ScriptCommand> commands;
  if (!options.script.empty()) {
    if (const int rc = readScript(options.script, commands, err)) return rc;
    // A script's seed is applied before the game starts, exactly as --seed would be, so a
    // recording replays from the very state it was made in.
    if (!commands.empty() && commands.front().kind == ScriptCommand::Kind::Seed) {
      if (options.seed && *options.seed != commands.front().count)
        eng::log("velmora2: the script's seed %u is used, not --seed %u", commands.front().count, *options.seed);
      options.seed = commands.front().count;
      commands.erase(commands.begin());
    }
  }
  std::unique_ptr<RecordingFile> recording;
  if (!options.record.empty()) {
    if (!options.script.empty() && samePath(options.record, options.script)) {
      report(err, "--record " + options.record + " would overwrite the script it plays");
      return 2;
    }
    recording = std::make_unique<RecordingFile>(options.record);
    if (!recording->isOpen()) {
      report(err, "cannot write the recording " + options.record + ": " + recording->error());
      return 2;
    }
  }

  // Our own handlers for SIGINT and SIGTERM, not SDL's (which only queue a quit event that
  // the headless player never reads).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  StopSignals signals;
  HostRuntime runtime(options, out, err);
  if (!runtime.boot()) return 1;
  if (recording) runtime.startRecording(recording->stream());
  int rc = 0;
  if (options.script.empty()) {
    rc = runtime.runWindowLoop();
  } else {
    ScriptPlayer player(runtime, out, err);
    rc = player.run(commands);
  }
  runtime.finishRecording();
  // A recording that stopped short is no recording: the run says so, whatever else it did.
  if (recording && !recording->close()) {
    report(err, "cannot write the recording " + options.record + ": " + recording->error());
    if (rc == 0) rc = 2;
  }
  return rc;
}

}  // namespace host
