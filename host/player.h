// The headless player: runs parsed script commands against the running game, one fixed
// 1/60 s frame at a time, and prints what the dump commands ask for on `out`.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "host/script.h"

namespace host {

class HostRuntime;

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
  void down(float x, float y);
  void moveTo(float x, float y);
  void up(float x, float y);

  HostRuntime& runtime_;
  std::ostream& out_;
  std::ostream& err_;
  int finger_ = 0;       // the finger held down, 0 when none
  int nextFinger_ = 1;
};

}  // namespace host
