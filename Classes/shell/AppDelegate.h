// The application object: exactly one per process, created by the host's load entry. The
// host asks it for the surface attributes, creates the window and the engine, then calls
// applicationDidFinishLaunching once and forwards background and foreground.
#pragma once

#include <memory>

#include "engine/platform/platform.h"

class AppDelegate {
 public:
  AppDelegate();
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;
  // Application objects alive in the process (one after any number of loads).
  static int liveObjects();

  static eng::SurfaceAttributes surfaceAttributes();
  bool applicationDidFinishLaunching();   // needs Engine::get(); always true
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
};

// The load entry: replaces the process's application object with a new one.
void velmoraLoad();
AppDelegate* velmoraApp();
