// The headless player: runs parsed script commands against the running game, one fixed
// 1/60 s frame at a time, and prints what the dump commands ask for on `out`.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/platform/platform.h"
#include "host/script.h"

namespace host {

class HostRuntime;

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
std::string sceneLine(const HostRuntime& runtime);
std::string hashLine(HostRuntime& runtime);
std::vector<std::string> lookLines();
// What a recorded session ends on: the scene, the hash, the look.
std::vector<std::string> endStateLines(HostRuntime& runtime);

class ScriptPlayer {
 public:
  ScriptPlayer(HostRuntime& runtime, std::ostream& out, std::ostream& err);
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

  HostRuntime& runtime_;
  std::ostream& out_;
  std::ostream& err_;
  int finger_ = 0;       // the finger held down, 0 when none
  int nextFinger_ = 1;
};

}  // namespace host
