// bench/bench_wedding.cpp — the wedding day at 768 x 1024: its build, two composed characters
// with every tint in force (sixteen and six hue programs), beside the decode of the pictures
// it shows (`ratio wedding/decode: X`); and its frame with both characters, their tints and a
// falling rose shower beside an empty scene's. The session and measurements: scene_bench.h.
#include "bench/scene_bench.h"
#include "bench/scene_cases.h"

namespace {

const bool registered = [] {
  scenebench::addBuildRatio("wedding", scenecases::tintedWedding);
  scenebench::addFrameTime("wedding", scenecases::weddingUnderRoses);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return scenebench::main(argc, argv); }
