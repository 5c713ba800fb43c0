// bench/bench_scenes.cpp — the game's scenes at 768 x 1024: each scene's build beside the
// raw decode of the pictures it shows (`ratio NAME/decode: X`), and its median frame time
// beside an empty scene's. The shared session and measurements are in scene_bench.h.
#include "bench/scene_bench.h"
#include "navigation/LevelScreen.h"
#include "story/StoryView.h"

namespace {

const bool registered = [] {
  scenebench::addBuildRatio("map", [] { return LevelScreen::createScene(); });
  scenebench::addBuildRatio("story", [] { return StoryView::createScene(); });
  scenebench::addFrameTime("map", [] { return LevelScreen::createScene(); });
  scenebench::addFrameTime("story", [] { return StoryView::createScene(); });
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return scenebench::main(argc, argv); }
