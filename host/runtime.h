// The desktop host's run: host services registered, the game loaded, the window and the
// engine made, the game started; then either the window loop (events in, fixed 1/60 s steps
// out of wall time, capped) or the headless player driving the same game from a script.
// hostMain() is the whole program, so tests run it in-process exactly as the binary does.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/platform/platform.h"
#include "host/cli.h"
#include "host/services.h"

namespace eng {
class Engine;
}
class AppDelegate;

namespace host {

constexpr float kStep = 1.f / 60.f;
// At most this many fixed steps per drawn frame: a slow frame drops time instead of starting
// a catch-up that never ends.
constexpr int kMaxStepsPerFrame = 4;

// How many fixed steps wall time `elapsed` (plus what was left over) pays for; the rest stays
// in `carry`. Past the cap the remainder is dropped.
int stepsDue(double elapsed, double& carry);

// The folder of files shipped beside the resource archive: searched after the unpacked ones.
std::string bundleFolderFor(const std::string& archive);

// A seed from the wall clock, so launches without --seed differ.
uint32_t clockSeed();

class HostRuntime {
 public:
  HostRuntime(HostOptions options, std::ostream& out, std::ostream& err);
  ~HostRuntime();
  HostRuntime(const HostRuntime&) = delete;
  HostRuntime& operator=(const HostRuntime&) = delete;

  // False (with a line on `err`) when no window can be made.
  bool boot();
  int runWindowLoop();

  // The player's primitives.
  void frame();                                            // one fixed step, drawn and shown
  void touch(eng::TouchPhase phase, int id, eng::Vec2 windowPoint);
  bool saveShot(const std::string& path);                  // the current frame as PNG
  std::string runningSceneName() const;
  eng::Size windowSize() const;
  uint32_t seed() const { return seed_; }   // the shared random engine's, from boot()

  HostServices& services() { return *services_; }
  eng::Engine& engine() { return *engine_; }

 private:
  void draw();   // the game's frame, then the host's own overlay
  void handle(const eng::PlatformEvent& event);

  HostOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<HostServices> services_;
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Engine> engine_;
  std::vector<int> hostFingers_;   // fingers the host took (they began on its button)
  bool quit_ = false;
  uint32_t seed_ = 0;
};

int hostMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace host
