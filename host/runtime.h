// The desktop host's run: host services registered, the game loaded, the window and the
// engine made, the game started; then either the window loop (events in, fixed 1/60 s steps
// out of wall time, capped) or the headless player driving the same game from a script.
// hostMain() is the whole program, so tests run it in-process exactly as the binary does.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "host/cli.h"
#include "host/file_reads.h"
#include "host/frame_clock.h"
#include "host/player.h"
#include "host/recorder.h"
#include "host/services.h"

namespace eng {
class Engine;
}
class AppDelegate;

namespace host {

// The exit status when the resources cannot be made ready and the player quits (or, headless,
// nobody can answer). A signal ends the run with 128 + its number.
constexpr int kExitCannotStart = 3;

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
  eng::Image currentFrame() override;
  bool saveShot(const std::string& path) override;         // the current frame as PNG
  std::string runningSceneName() const override;
  void deliverScaleRatio(float ratio) override;            // recorded when recording
  eng::FramePlacement framePlacement() const override { return window_->placement(); }
  void boundHostWait(std::chrono::steady_clock::time_point until) override { hostWaitUntil_ = until; }
  const FileReadLog* fileReads() const override { return &reads_; }

  // From here on every touch and scale change goes to `out` as a player script; finished by
  // finishRecording() with the frames up to then and what the session ended on.
  void startRecording(std::ostream& out);
  void finishRecording();
  eng::Size windowSize() const;
  uint32_t seed() const { return seed_; }   // the shared random engine's, from boot()

  // True once the run must end: a signal arrived, or the player quit after a failed start
  // (asked here, on the main thread). exitCode() is then the status to end with.
  bool stopping() override;
  int exitCode() const override { return exitCode_; }

  HostServices& services() { return *services_; }
  eng::Window& window() { return *window_; }
  eng::Engine& engine() override { return *engine_; }

 private:
  void draw();   // the game's frame, then the host's own overlay
  void step();   // one fixed step of the game, no drawing
  void handle(const eng::PlatformEvent& event);
  void stop(int exitCode, const std::string& why);

  HostOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<HostServices> services_;
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Engine> engine_;
  HostTouches touches_;
  bool quit_ = false;
  int exitCode_ = -1;   // set once the run must end
  uint32_t seed_ = 0;
  // Host work answered on another thread (the unpack) is waited for after every step, so
  // the frame it lands in does not depend on real time: set for scripts and recordings.
  bool holdHostWork_ = false;
  std::chrono::steady_clock::time_point hostWaitUntil_ = std::chrono::steady_clock::time_point::max();
  std::unique_ptr<SessionRecorder> recorder_;
  FileReadLog reads_;   // detached before the engine it watches goes
};

int hostMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace host
