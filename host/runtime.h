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
#include "host/frame_clock.h"
#include "host/player.h"
#include "host/services.h"

namespace eng {
class Engine;
}
class AppDelegate;

namespace host {

// The folder of files shipped beside the resource archive: searched after the unpacked ones.
std::string bundleFolderFor(const std::string& archive);

class HostRuntime : public PlayerTarget {
 public:
  HostRuntime(HostOptions options, std::ostream& out, std::ostream& err);
  ~HostRuntime();
  HostRuntime(const HostRuntime&) = delete;
  HostRuntime& operator=(const HostRuntime&) = delete;

  // False (with a line on `err`) when no window can be made.
  bool boot();
  int runWindowLoop();

  // The player's primitives.
  void frame() override;                                   // one fixed step, drawn and shown
  void touch(eng::TouchPhase phase, int id, eng::Vec2 windowPoint) override;
  bool saveShot(const std::string& path) override;         // the current frame as PNG
  std::string runningSceneName() const override;
  eng::Size windowSize() const;
  void deliverScaleRatio(float ratio) override { HostServices::deliverScaleRatio(ratio); }
  uint32_t seed() const { return seed_; }   // the shared random engine's, from boot()

  HostServices& services() { return *services_; }
  eng::Engine& engine() override { return *engine_; }

 private:
  void draw();   // the game's frame, then the host's own overlay
  void handle(const eng::PlatformEvent& event);

  HostOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<HostServices> services_;
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Engine> engine_;
  HostTouches touches_;
  bool quit_ = false;
  uint32_t seed_ = 0;
};

int hostMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace host
