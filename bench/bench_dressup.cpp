// bench/bench_dressup.cpp — the two dress-ups at 768 x 1024: each scene's build beside the
// raw decode of the pictures it shows (`ratio dressup/decode: X`, `ratio groom/decode: X`),
// and the bride's median frame with every layer of hers tinted beside an empty scene's.
// The shared session and measurements are in scene_bench.h.
#include "bench/scene_bench.h"
#include "dressup/DressupView.h"
#include "groom/GroomDressup.h"
#include "bench/scene_cases.h"

namespace {

const bool registered = [] {
  scenebench::addBuildRatio("dressup", [] { return DressupView::createScene(); });
  scenebench::addBuildRatio("groom", [] { return GroomDressup::createScene(); });
  scenebench::addFrameTime("dressup tinted", scenecases::tintedBride);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return scenebench::main(argc, argv); }
