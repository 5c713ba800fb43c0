// Recording a session as a player script, so that `--script` plays it back frame for frame:
// a header, `seed N`, then every finger event and host scale change at the frame it came, the
// frames between them as `frames N`, the frames up to the end, and what the session ended on
// as comment lines. Each line is flushed as it is written, so a session that ends in a crash
// still leaves every event before it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/platform/platform.h"

namespace host {

class SessionRecorder {
 public:
  SessionRecorder(std::ostream& out, uint32_t seed, eng::Size window);

  // `frame` is the number of steps taken when the event came (the director's frame count);
  // `design` the touch in design points. One finger: the events of a second finger pressed
  // while one is held are left out.
  void touch(uint64_t frame, eng::TouchPhase phase, double designX, double designY);
  void hostScale(uint64_t frame, float ratio);
  // The frames up to `frame`, then `endState` as comments. Nothing is written after it.
  void finish(uint64_t frame, const std::vector<std::string>& endState);

 private:
  struct Pending {
    const char* command;
    double x, y;
  };
  void reach(uint64_t frame);
  void line(const std::string& text);

  std::ostream& out_;
  uint64_t written_ = 0;           // frames the lines written so far step
  std::optional<Pending> pending_; // a finger event whose following frames are not known yet
  bool held_ = false;
  bool finished_ = false;
};

// The shortest text that reads back as exactly `v` (as a double, or as a float).
std::string exactNumber(double v);
std::string exactNumber(float v);

}  // namespace host
