// A finger command steps one frame after its event, so an event is written only once the
// next one (or the end) is known: when that comes in a later frame the command keeps its
// frame, and when it comes in the same frame the command says 0.
#include "host/recorder.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "host/script.h"

namespace host {

namespace {

template <class T>
std::string shortest(T v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace

std::string exactNumber(double v) { return shortest(v); }
std::string exactNumber(float v) { return shortest(v); }

SessionRecorder::SessionRecorder(std::ostream& out, uint32_t seed, eng::Size window) : out_(out) {
  line("# A velmora2 session, recorded in a " + std::to_string(int(window.width)) + "x" +
       std::to_string(int(window.height)) + " window. Play it back with: velmora2 --script FILE");
  line("seed " + std::to_string(seed));
}

void SessionRecorder::line(const std::string& text) { out_ << text << std::endl; }

void SessionRecorder::reach(uint64_t frame) {
  if (pending_) {
    const bool later = frame > written_;
    line(std::string(pending_->command) + " " + exactNumber(pending_->x) + " " + exactNumber(pending_->y) +
         (later ? "" : " 0"));
    if (later) ++written_;
    pending_.reset();
  }
  while (frame > written_) {
    const uint64_t n = std::min<uint64_t>(frame - written_, kMaxScriptFrames);
    line("frames " + std::to_string(n));
    written_ += n;
  }
}

void SessionRecorder::touch(uint64_t frame, eng::TouchPhase phase, double designX, double designY) {
  if (finished_) return;
  const char* command = nullptr;
  switch (phase) {
    case eng::TouchPhase::Began:
      if (!held_) command = "press";
      held_ = true;
      break;
    case eng::TouchPhase::Moved:
      if (held_) command = "move";
      break;
    case eng::TouchPhase::Ended:
      if (held_) command = "release";
      held_ = false;
      break;
    case eng::TouchPhase::Cancelled:
      if (held_) command = "cancel";
      held_ = false;
      break;
  }
  if (!command) return;
  reach(frame);
  pending_ = Pending{command, designX, designY};
}

void SessionRecorder::hostScale(uint64_t frame, float ratio) {
  if (finished_) return;
  reach(frame);
  line("host scale " + exactNumber(ratio));
}

void SessionRecorder::finish(uint64_t frame, const std::vector<std::string>& endState) {
  if (finished_) return;
  reach(frame);
  line("# The session ended here, on frame " + std::to_string(frame) + ", with:");
  for (const std::string& s : endState) line("#   " + s);
  finished_ = true;
}

}  // namespace host
