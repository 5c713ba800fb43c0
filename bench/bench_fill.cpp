// bench/bench_fill.cpp — what each game scene costs the rasteriser, with the renderer's
// trimming on and off (Renderer::setTrimming), at 768 x 1024:
//   - `fill SCENE: X`: the area of the quads the renderer sent on in one frame (into the
//     window and into canvases alike) over the window's area, trimming on; the same frame
//     untrimmed follows as `fill untrimmed SCENE: X`;
//   - `ratio trimmed/untrimmed SCENE: X`: the median frame (step, draw, glFinish) with
//     trimming on over off, the two taken in turns in one run so the machine's noise falls on
//     both alike.
// Scene names on the command line run only those (`bench_fill wedding`, for a profile).
// The rasteriser runs on LP_NUM_THREADS=2 (a small machine's llvmpipe) unless the
// environment says otherwise; it is read when the context is made, so it is set first.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/scene_bench.h"
#include "bench/scene_cases.h"
#include "doli/DoliDecor.h"
#include "groom/GroomDressup.h"
#include "makeup/MakeUpView.h"
#include "navigation/LevelScreen.h"
#include "story/JoharView.h"
#include "story/StoryView.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmupFrames = 60;
constexpr int kPairs = 30;   // frames each way per scene

struct Case {
  const char* name;
  scenebench::SceneFactory make;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> list = {
      {.name = "makeup", .make = [] { return MakeUpView::createScene(); }},
      {.name = "dressup", .make = scenecases::tintedBride},
      {.name = "groom", .make = [] { return GroomDressup::createScene(); }},
      {.name = "wedding", .make = scenecases::weddingUnderRoses},
      {.name = "doli", .make = [] { return DoliDecor::createScene(); }},
      {.name = "johar", .make = [] { return JoharView::createScene(); }},
      {.name = "map", .make = [] { return LevelScreen::createScene(); }},
      {.name = "story", .make = [] { return StoryView::createScene(); }},
  };
  return list;
}

double timedFrame(scenebench::Session& s) {
  const auto t = Clock::now();
  s.frame();
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The fill of the next frame, in window areas.
double fillOfFrame(scenebench::Session& s, eng::Renderer& renderer) {
  s.frame();
  const eng::Size win = renderer.targetSize();
  return renderer.filledArea() / (double(win.width) * double(win.height));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "2", 0);
  scenebench::Session& s = scenebench::Session::get(768, 1024);
  eng::Renderer& renderer = *s.engine().renderer();
  std::printf("rasteriser threads (LP_NUM_THREADS): %s, %d frames each way per scene\n", getenv("LP_NUM_THREADS"),
              kPairs);
  // Scene names narrow the run; flags (the test command passes the benchmark library's) do not.
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') only.emplace_back(argv[i]);
  for (const Case& c : cases()) {
    if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
    s.reset();
    renderer.setTrimming(true);
    s.engine().director().replaceScene(c.make());
    for (int i = 0; i < kWarmupFrames; ++i) s.frame();
    const double trimmedFill = fillOfFrame(s, renderer);
    const int trimmedQuads = renderer.quadsDrawn();
    renderer.setTrimming(false);
    const double fullFill = fillOfFrame(s, renderer);
    const int fullQuads = renderer.quadsDrawn();
    std::vector<double> on, off;
    for (int i = 0; i < kPairs; ++i) {
      // Alternate which way goes first, so neither always follows the other.
      for (int k = 0; k < 2; ++k) {
        const bool trim = (i + k) % 2 == 0;
        renderer.setTrimming(trim);
        (trim ? on : off).push_back(timedFrame(s));
      }
    }
    renderer.setTrimming(true);
    const double msOn = scenebench::medianMs(on), msOff = scenebench::medianMs(off);
    std::printf("fill %s: %.2f\n", c.name, trimmedFill);
    std::printf("fill untrimmed %s: %.2f (quads %d trimmed, %d untrimmed)\n", c.name, fullFill, trimmedQuads, fullQuads);
    std::printf("median frame %s: %.2f ms trimmed, %.2f ms untrimmed\n", c.name, msOn, msOff);
    std::printf("ratio trimmed/untrimmed %s: %.2f\n", c.name, msOff > 0 ? msOn / msOff : 0.0);
    std::fflush(stdout);
  }
  s.reset();
  scenebench::Session::end();
  return 0;
}
