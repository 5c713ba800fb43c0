// Start-up: the order below is the order the game relies on — the search paths must be in
// place before the splash loads its picture, and the music starts before the first scene runs.
#include "shell/AppDelegate.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "navigation/testSplash.h"
#include "shell/LookState.h"
#include "shell/NativeInterface.h"

namespace {

std::atomic<int> g_liveObjects{0};
std::unique_ptr<AppDelegate> g_app;

// Painted make-up of an earlier run: a new run starts with bare lips and brows.
constexpr const char* kStaleFiles[] = {"lipsmakeup.png", "eyebrowmakeup.png"};

constexpr float kFrameInterval = 1.0f / 60.0f;   // 0.016666668 as the game stores it

std::string resourcesUnder(const std::string& dir) {
  const int n = std::snprintf(nullptr, 0, "%s/Resources/", dir.c_str());
  std::string out(static_cast<size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, "%s/Resources/", dir.c_str());
  return out;
}

}  // namespace

AppDelegate::AppDelegate() { ++g_liveObjects; }
AppDelegate::~AppDelegate() { --g_liveObjects; }
int AppDelegate::liveObjects() { return g_liveObjects.load(); }

eng::SurfaceAttributes AppDelegate::surfaceAttributes() {
  eng::SurfaceAttributes attributes;
  attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
  attributes.depth = 24;
  attributes.stencil = 8;
  attributes.samples = 0;
  return attributes;
}

bool AppDelegate::applicationDidFinishLaunching() {
  NativeInterface::markMainThread();
  eng::Engine& engine = eng::Engine::get();
  eng::Director& director = engine.director();
  eng::FileUtils& files = engine.files();

  NativeInterface::startPlatformServices();

  for (const char* name : kStaleFiles) {
    const std::string path = files.writablePath() + name;
    if (eng::FileUtils::isFileExist(path)) eng::FileUtils::removeFile(path);
  }

  LookState& state = look();
  state.HairNo = 1;

  // The host has made the window ("VelmoraTwo") before the engine; nothing to create here.
  director.setDisplayStats(false);
  director.setAnimationInterval(kFrameInterval);

  const eng::Size win = director.getWinSize();
  state.winSizeForx = win;
  state.ScaleForX = win.width / 768.f;
  state.ScaleForY = win.height * 0.0009765625f;
  state.isIphone = true;

  // The host is asked twice, once per entry, as the game always has.
  const std::string cache = NativeInterface::getCashPath();
  const std::string cacheResources = resourcesUnder(NativeInterface::getCashPath());
  files.setSearchPaths({cache, cacheResources, files.writablePath() + "Resources/"});

  eng::ScenePtr splash = testSplash::createScene();

  engine.audio().playBackgroundMusic("bg.mp3", true);
  engine.audio().setBackgroundMusicVolume(1.0f);

  director.runWithScene(splash);
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  if (eng::Engine* engine = eng::Engine::tryGet()) engine->director().stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
  if (eng::Engine* engine = eng::Engine::tryGet()) engine->director().startAnimation();
}

void velmoraLoad() {
  NativeInterface::markMainThread();
  // The new object exists before the old one goes, so the holder is never empty.
  std::unique_ptr<AppDelegate> previous = std::exchange(g_app, std::make_unique<AppDelegate>());
  previous.reset();
  eng::log("main: velmoraLoad, application object ready");
}

AppDelegate* velmoraApp() { return g_app.get(); }
