// The headless player: runs parsed script commands against the running game, one fixed
// 1/60 s frame at a time, and prints what the dump commands ask for on `out`.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "host/script.h"

namespace eng {
class Engine;
}

namespace host {

class FileReadLog;

// What a script plays against: the desktop host's runtime, or the browser's host.
class PlayerTarget {
 public:
  virtual ~PlayerTarget() = default;
  virtual void frame() = 0;                                             // one fixed step, drawn
  virtual void touch(eng::TouchPhase phase, int id, eng::Vec2 windowPoint) = 0;
  virtual bool saveShot(const std::string& path) = 0;                   // the current frame as PNG
  virtual eng::Image currentFrame() = 0;                                // drawn again, top row first, opaque
  virtual std::string runningSceneName() const = 0;
  virtual eng::Engine& engine() = 0;
  virtual void deliverScaleRatio(float ratio) = 0;                      // the host's scale callback
  virtual eng::FramePlacement framePlacement() const = 0;               // the frame in the window
  // The asset names each scene has opened so far; null where the host keeps no such log.
  virtual const FileReadLog* fileReads() const { return nullptr; }
  // True once the run must end (a signal, a start that cannot go on); the player then ends
  // with exitCode().
  virtual bool stopping() { return false; }
  // A frame's wait for the host's own work (the unpack) gives up at `until`, so an await's
  // bound on real time holds whatever the host is waiting for. time_point::max(): no bound.
  virtual void boundHostWait(std::chrono::steady_clock::time_point until) { (void)until; }
  virtual int exitCode() const { return 0; }
};

// The host's range of view scales (the window's S key steps through it): a script's
// `host scale` is brought into it, so no ratio the player takes can shrink the view to
// nothing or blow it up past the window, and whatever is recorded replays.
constexpr float kMinScaleRatio = 0.8f;
constexpr float kMaxScaleRatio = 1.0f;

// Design points of the 768 x 1024 portrait frame to window pixels, as the scenes place them,
// and back: toWindow(designPointFor(p)) is exactly p, so a recorded touch replays on the very
// same pixel.
// Design points are read and written as doubles: a float could not name every window pixel
// of a window larger than the design frame.
struct DesignPoint {
  double x, y;
};
eng::Vec2 toWindow(double x, double y);
DesignPoint designPointFor(eng::Vec2 window);

// The dump commands' lines: `scene NAME`, `hash HEX` of the frame now, `look NAME=VALUE`.
std::string sceneLine(const PlayerTarget& runtime);
std::string hashLine(PlayerTarget& runtime);
std::vector<std::string> lookLines();
// `frame X Y W H window W H`: the frame's rectangle in window pixels (bottom-left origin) and
// the window's size in pixels.
std::string frameLine(const eng::FramePlacement& placement);
// What a recorded session ends on: the scene, the hash, the look.
std::vector<std::string> endStateLines(PlayerTarget& runtime);

class ScriptPlayer {
 public:
  ScriptPlayer(PlayerTarget& runtime, std::ostream& out, std::ostream& err);
  // 0 when every command ran; 1 with a line on `err` naming the failing line.
  int run(const std::vector<ScriptCommand>& commands);

  // Whole frames for a span of game time.
  static int framesFor(float seconds);

 private:
  bool execute(const ScriptCommand& cmd, std::string& error);
  void frames(int n);
  void print(const std::vector<std::string>& lines);
  void down(double x, double y);
  void moveTo(double x, double y);
  void up(double x, double y, eng::TouchPhase phase = eng::TouchPhase::Ended);

  PlayerTarget& runtime_;
  std::ostream& out_;
  std::ostream& err_;
  int finger_ = 0;       // the finger held down, 0 when none
  int nextFinger_ = 1;
};

}  // namespace host
