// bench/scene_bench.h — what the scene benchmarks share: a headless engine at a chosen window
// size with the generated asset pack on the search path and the look state as start-up
// leaves it, and two measurements of a game scene made by a factory:
//   - its build from a warm file cache (make the scene, show its first frame, finish GL)
//     beside the decode of the same pictures alone (the ones the scene showed, decoded on
//     this thread with the engine's decoder), printed as `ratio NAME/decode: X`;
//   - the median frame time of the running scene (director step, draw, glFinish) beside an
//     empty scene's, printed as `median frame NAME: X ms (empty scene: Y ms)`.
// The pack is the build's own: the bench build generates it (target velmora_assets) even
// with -DVELMORA_ASSETS=OFF, and VELMORA_BENCH_ASSETS in the environment overrides the folder.
//
// Use: register cases before main, then let scenebench::main run Google Benchmark and print
// the summary lines.
//   scenebench::addBuildRatio("map", [] { return LevelScreen::createScene(); });
//   scenebench::addFrameTime("map", [] { return LevelScreen::createScene(); });
//   int main(int argc, char** argv) { return scenebench::main(argc, argv); }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/engine.h"

namespace eng {
class Window;
}

namespace scenebench {

using SceneFactory = std::function<eng::ScenePtr()>;

// The headless window and engine of a benchmark process, made on first use at the size of
// that first call (768 x 1024 by default) and ended by scenebench::main.
class Session {
 public:
  static Session& get(int width = 768, int height = 1024);
  static void end();
  ~Session();

  eng::Engine& engine() { return *engine_; }
  eng::Window& window() { return *window_; }
  const std::string& assetDir() const { return assets_; }

  // The look state, the random engine and the texture cache as a fresh run has them, an
  // empty scene running, one frame drawn.
  void reset();
  // One step of 1/60 s drawn and finished (glFinish), so the rasteriser's work is inside.
  void frame();
  // One step of 1/60 s drawn and shown as the host shows it: a swap, no finish.
  void present();
  // Makes the scene and runs it from the texture cache emptied, until its first frame is
  // finished; returns the seconds that took.
  double build(const SceneFactory& make);
  // Where the last build's time went, in seconds: making the scene, the step that enters it,
  // the first frame's drawing (with the decode and upload of its pictures), the glFinish.
  struct BuildPhases {
    double make = 0, enter = 0, draw = 0, finish = 0;
  };
  const BuildPhases& lastBuild() const { return lastBuild_; }
  // Paths of the pictures the running scene has decoded (the texture cache's files).
  std::vector<std::string> shownPictures() const;
  // Reads and decodes each file on this thread; returns the seconds that took.
  static double decode(const std::vector<std::string>& paths);

 private:
  Session(int width, int height);
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Engine> engine_;
  std::string writable_;
  std::string assets_;
  BuildPhases lastBuild_;
};

// Registers "build/NAME" (its time is the build; the decode of the same pictures is timed
// beside it in each iteration) and prints `ratio NAME/decode: X` (medians) at the end.
void addBuildRatio(const std::string& name, SceneFactory make);
// Registers "frame/NAME" and, once, "frame/empty"; prints both medians at the end.
void addFrameTime(const std::string& name, SceneFactory make);

// Google Benchmark's main, then the summary lines, then the session ends.
int main(int argc, char** argv);

// Milliseconds, the median of the samples (0 when none).
double medianMs(std::vector<double> seconds);

}  // namespace scenebench
