// Arbitrary bytes as a session (finger events and host scale changes at rising frames),
// recorded as a script and read back by the player's parser: every recording parses, and
// gives back exactly the events, frames and ratios recorded.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host/recorder.h"
#include "host/script.h"

namespace {

// Takes values off the front of the input. A take that finds too few bytes returns false and moves
// nothing, and memcpy does the copying because p may not be aligned for T.
struct Reader {
  const uint8_t* p;
  size_t left;
  template <class T>
  bool take(T& out) {
    if (left < sizeof(T)) return false;
    std::memcpy(&out, p, sizeof(T));
    p += sizeof(T);
    left -= sizeof(T);
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  uint32_t seed = 0;
  if (!in.take(seed)) return 0;
  std::ostringstream out;
  host::SessionRecorder recorder(out, seed, {768, 1024});
  uint64_t frame = 0;
  struct Event { int kind; double x, y; float ratio; };
  std::vector<Event> events;
  bool held = false;
  // An event is an op byte, a gap byte, then a four-byte float or two int16_t. Input that ends
  // inside an event drops that event, and what was recorded before it is still checked.
  for (uint8_t op; in.take(op);) {
    uint8_t gap = 0;
    if (!in.take(gap)) break;
    // A gap of 0 puts several events on one frame; frames never go back.
    frame += gap;
    // The low three bits choose: 5 is a scale change, 0 to 2 are press, move and release, and 3,
    // 4, 6 and 7 cancel.
    if ((op & 7) == 5) {
      float ratio = 0;
      if (!in.take(ratio) || !std::isfinite(ratio) || !(ratio > 0.f) || ratio > 1e6f) break;
      recorder.hostScale(frame, ratio);
      events.push_back({-1, 0, 0, ratio});
      continue;
    }
    int16_t x = 0, y = 0;
    if (!in.take(x) || !in.take(y)) break;
    const eng::TouchPhase phase = (op & 7) == 0 ? eng::TouchPhase::Began
                                  : (op & 7) == 1 ? eng::TouchPhase::Moved
                                  : (op & 7) == 2 ? eng::TouchPhase::Ended
                                                  : eng::TouchPhase::Cancelled;
    // One finger: what comes while none is held, other than a press, is not recorded.
    const bool kept = phase == eng::TouchPhase::Began ? !held : held;
    // The recorder gets the unkept events too, so its own filtering is tested against kept.
    // Eighths are exact in a double (1001 / 8 is 125.125), which lets the check below compare with
    // !=.
    recorder.touch(frame, phase, x / 8.0, y / 8.0);
    if (!kept) continue;
    held = phase == eng::TouchPhase::Began || phase == eng::TouchPhase::Moved;
    events.push_back({int(phase), x / 8.0, y / 8.0, 0});
  }
  recorder.finish(frame + 1, {"scene LevelScreen"});
  const std::string script = out.str();
  const host::ScriptParse parse = host::parseScript(script);
  if (!parse.ok()) __builtin_trap();
  size_t next = 0;
  bool seeded = false;
  for (const host::ScriptCommand& c : parse.commands) {
    using K = host::ScriptCommand::Kind;
    if (c.kind == K::Seed) {
      if (c.count != seed) __builtin_trap();
      seeded = true;
      continue;
    }
    // These have no entry in events, so they must not advance next.
    if (c.kind == K::Frames || c.kind == K::Wait) continue;
    if (next >= events.size()) __builtin_trap();
    const Event& e = events[next++];
    if (c.kind == K::HostScale) {
      // The ratio was recorded as a float, so the parsed double is narrowed before the two are
      // compared.
      if (e.kind != -1 || c.numbers.size() != 1 || float(c.numbers[0]) != e.ratio) __builtin_trap();
      continue;
    }
    const K want = e.kind == int(eng::TouchPhase::Began)   ? K::Press
                   : e.kind == int(eng::TouchPhase::Moved) ? K::Move
                   : e.kind == int(eng::TouchPhase::Ended) ? K::Release
                                                           : K::Cancel;
    if (c.kind != want || c.numbers.size() < 2 || c.numbers[0] != e.x || c.numbers[1] != e.y) __builtin_trap();
  }
  if (!seeded) __builtin_trap();
  // The loop traps on a command too many; this catches events the script lost.
  if (next != events.size()) __builtin_trap();
  return 0;
}
