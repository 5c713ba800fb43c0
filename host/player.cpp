/*
 * Plays a parsed script against a running game and prints what it asks to see. Commands run in
 * order; touches are turned from design points into window pixels with the current look scales,
 * and game time passes only in whole frames asked of the target. One finger at most is held, and
 * it stays down from one command to the next. The first command that fails, or a stop of the
 * target, ends the script and decides the exit status.
 */
#include "host/player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "host/file_reads.h"
#include "host/inspect.h"
#include "shell/LookState.h"

namespace host {
namespace {

// The double d next to p / s for which d * s, rounded to a float, is p. The quotient itself
// almost always is; the loop guards the last bit.
double designFor(float p, float s) {
  // A scale that is zero, negative or NaN cannot be divided out, so the pixel value is returned as
  // it is.
  if (!(s > 0.f) || !std::isfinite(p)) return p;
  const double d = double(p) / double(s);
  double below = d, above = d;
  // The first pass tries the quotient itself, the next seven its neighbours on both sides. The
  // test has to use the same arithmetic as toWindow, a double product rounded once to float, or
  // the round trip would not be exact.
  for (int i = 0; i < 8; ++i) {
    if (float(below * double(s)) == p) return below;
    if (float(above * double(s)) == p) return above;
    below = std::nextafter(below, -INFINITY);
    above = std::nextafter(above, INFINITY);
  }
  return d;
}

}  // namespace

eng::Vec2 toWindow(double x, double y) {
  const LookState& state = look();
  return {float(x * double(state.ScaleForX)), float(y * double(state.ScaleForY))};
}

// The inverse holds only while the look scales stay as they are now; at scale 0.5, pixel 384 is
// design point 768.
DesignPoint designPointFor(eng::Vec2 window) {
  const LookState& state = look();
  return {designFor(window.x, state.ScaleForX), designFor(window.y, state.ScaleForY)};
}

std::string sceneLine(const PlayerTarget& runtime) { return "scene " + runtime.runningSceneName(); }

std::string hashLine(PlayerTarget& runtime) { return "hash " + hashHex(runtime.currentFrame().rgba); }

std::string frameLine(const eng::FramePlacement& p) {
  const eng::Rect& v = p.view;
  return "frame " + formatNumber(v.origin.x) + " " + formatNumber(v.origin.y) + " " + formatNumber(v.size.width) + " " +
         formatNumber(v.size.height) + " window " + std::to_string(p.drawableWidth) + " " + std::to_string(p.drawableHeight);
}

std::vector<std::string> lookLines() {
  std::vector<std::string> out;
  for (const auto& [name, value] : describeLookState()) out.push_back("look " + name + "=" + value);
  return out;
}

std::vector<std::string> endStateLines(PlayerTarget& runtime) {
  // The list is evaluated left to right, so the scene is named before the hash has the frame drawn
  // again.
  std::vector<std::string> out = {sceneLine(runtime), hashLine(runtime)};
  for (std::string& l : lookLines()) out.push_back(std::move(l));
  return out;
}

ScriptPlayer::ScriptPlayer(PlayerTarget& runtime, std::ostream& out, std::ostream& err)
    : runtime_(runtime), out_(out), err_(err) {}

// Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s is 1 and 0.008 s is 0.
int ScriptPlayer::framesFor(float seconds) { return static_cast<int>(std::lround(double(seconds) * 60.0)); }

void ScriptPlayer::print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out_ << line << "\n";
}

void ScriptPlayer::frames(int n) {
  // The stop is asked for before each frame, so a long wait ends early instead of running out its
  // count.
  for (int i = 0; i < n && !runtime_.stopping(); ++i) runtime_.frame();
}

// Each press takes a new id, counted from 1 because 0 means no finger. Pressing while finger 1 is
// down sends its end at the new point, then the start of finger 2.
void ScriptPlayer::down(double x, double y) {
  if (finger_) up(x, y);   // a finger still held is lifted first, where the new one goes down
  finger_ = nextFinger_++;
  runtime_.touch(eng::TouchPhase::Began, finger_, toWindow(x, y));
}

void ScriptPlayer::moveTo(double x, double y) {
  if (finger_) runtime_.touch(eng::TouchPhase::Moved, finger_, toWindow(x, y));
}

void ScriptPlayer::up(double x, double y, eng::TouchPhase phase) {
  // A release with nothing held sends no touch, though the command's frames still run.
  if (!finger_) return;
  runtime_.touch(phase, finger_, toWindow(x, y));
  finger_ = 0;
}

int ScriptPlayer::run(const std::vector<ScriptCommand>& commands) {
  for (const ScriptCommand& cmd : commands) {
    std::string error;
    const bool done = execute(cmd, error);
    // Asked before the result is looked at: a command cut short by a stop may report success or
    // failure, and neither should replace the target's own exit code.
    if (runtime_.stopping()) {   // a signal, or a start the player cannot get past: said already
      out_.flush();
      return runtime_.exitCode();
    }
    if (!done) {
      err_ << "velmora2: script line " << cmd.line << " (" << commandName(cmd.kind) << "): " << printable(error) << std::endl;
      out_.flush();
      return 1;
    }
  }
  out_.flush();
  return 0;
}

// Returns false with a reason in `error`. The numbers are indexed without a length check, so a
// command must carry as many as its kind reads, five for a drag.
bool ScriptPlayer::execute(const ScriptCommand& cmd, std::string& error) {
  using Kind = ScriptCommand::Kind;
  const std::vector<double>& n = cmd.numbers;
  switch (cmd.kind) {
    case Kind::Wait: frames(framesFor(float(n[0]))); return true;
    case Kind::Tap:
      down(n[0], n[1]);
      // The frame between press and release lets the game run a step with the finger down.
      frames(1);
      up(n[0], n[1]);
      frames(1);
      return true;
    case Kind::Press: down(n[0], n[1]); frames(int(cmd.count)); return true;
    case Kind::Move: moveTo(n[0], n[1]); frames(int(cmd.count)); return true;
    case Kind::Release: up(n[0], n[1]); frames(int(cmd.count)); return true;
    case Kind::Cancel: up(n[0], n[1], eng::TouchPhase::Cancelled); frames(int(cmd.count)); return true;
    case Kind::Frames: frames(int(cmd.count)); return true;
    case Kind::Seed: eng::sharedRandom().seed(cmd.count); return true;
    case Kind::Drag: {
      down(n[0], n[1]);
      frames(1);
      // At least one step, so a drag of no duration still moves to its end. From x 100 to 200 in
      // 0.05 s makes 3 steps, near 133.3, 166.7 and 200, and 5 frames with the press and the
      // release.
      const int steps = std::max(1, framesFor(float(n[4])));
      for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        moveTo(n[0] + (n[2] - n[0]) * t, n[1] + (n[3] - n[1]) * t);
        frames(1);
      }
      up(n[2], n[3]);
      frames(1);
      return true;
    }
    case Kind::Shot:
      if (!runtime_.saveShot(cmd.text)) {
        error = "cannot write " + cmd.text;
        return false;
      }
      out_ << "shot " << cmd.text << "\n";
      return true;
    case Kind::DumpLook: print(lookLines()); return true;
    case Kind::DumpScene: out_ << sceneLine(runtime_) << "\n"; return true;
    case Kind::DumpHash: out_ << hashLine(runtime_) << "\n"; return true;
    case Kind::DumpFrame: out_ << frameLine(runtime_.framePlacement()) << "\n"; return true;
    case Kind::DumpSounds: {
      eng::Audio& audio = runtime_.engine().audio();
      for (const eng::AudioEvent& e : audio.events())
        if (e.kind == eng::AudioEvent::Kind::PlayEffect) out_ << "sound " << e.file << "\n";
      // Music is reported from its present state, not from the events, so it appears in every dump
      // while a track is set.
      if (!audio.backgroundMusic().empty())
        out_ << "music " << audio.backgroundMusic() << " " << formatNumber(audio.backgroundMusicVolume()) << "\n";
      audio.clearEvents();   // "since the last dump"
      return true;
    }
    case Kind::DumpTree: {
      const eng::Scene* scene = runtime_.engine().director().getRunningScene();
      const LookState& state = look();
      // Dividing by the look scales brings window positions back to design points; with no running
      // scene nothing is printed.
      if (scene) print(describeTree(*scene, {state.ScaleForX, state.ScaleForY}));
      return true;
    }
    case Kind::DumpFiles: print(describeFiles(runtime_.engine().files().writablePath())); return true;
    case Kind::DumpPlaying: print(describePlaying(runtime_.engine().audio())); return true;
    case Kind::DumpMemory: {
      // Where this file cannot be opened the text stays empty and the line reads "memory:
      // unknown".
      std::ifstream in("/proc/self/status");
      std::ostringstream status;
      status << in.rdbuf();
      out_ << memoryLine(status.str()) << "\n";
      return true;
    }
    case Kind::DumpReads:
      if (!runtime_.fileReads()) {
        error = "this host keeps no list of the files read";
        return false;
      }
      print(runtime_.fileReads()->lines());
      return true;
    case Kind::Echo: out_ << cmd.text << "\n"; return true;
    case Kind::HostScale: {
      // A ratio out of range is logged and replaced, not treated as a failure: 0.5 becomes 0.8.
      const float ratio = std::clamp(float(n[0]), kMinScaleRatio, kMaxScaleRatio);
      if (ratio != float(n[0]))
        eng::log("velmora2: script line %d: host scale %g is outside the host's range (%g to %g); %g is used", cmd.line,
                 n[0], double(kMinScaleRatio), double(kMaxScaleRatio), double(ratio));
      runtime_.deliverScaleRatio(ratio);
      return true;
    }
    case Kind::AwaitScene: {
      // Host work (the unpack) runs in real time on its own thread, so the limit is real time.
      using Clock = std::chrono::steady_clock;
      const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n[0]));
      // Without this bound a single frame waiting for host work could outlast the deadline, which
      // is tested only between frames.
      runtime_.boundHostWait(deadline);
      // Lifts the bound on every way out of this case, so later commands do not inherit an expired
      // deadline.
      struct Unbound {
        PlayerTarget& target;
        ~Unbound() { target.boundHostWait(Clock::time_point::max()); }
      } unbound{runtime_};
      // A scene that already runs is accepted without a frame. A stop also leaves the loop as
      // success, which run() then overrides.
      while (runtime_.runningSceneName() != cmd.text && !runtime_.stopping()) {
        if (Clock::now() > deadline) {
          error = "scene " + cmd.text + " not running after " + formatNumber(n[0]) + " s (running: " +
                  (runtime_.runningSceneName().empty() ? "none" : runtime_.runningSceneName()) + ")";
          return false;
        }
        const std::string before = runtime_.runningSceneName();
        runtime_.frame();
        // The short sleep keeps the loop from spinning while host work goes on; a scene change is
        // checked at once.
        if (runtime_.runningSceneName() == before) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return true;
    }
  }
  error = "unknown command";
  return false;
}

}  // namespace host
