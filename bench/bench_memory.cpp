// bench/bench_memory.cpp — peak memory while the game's scenes are cycled at 768 x 1024. A
// cycle is a visit to every activity from the map, as a long session plays them: the map,
// then each other scene in turn with the map between, each built from an emptied texture
// cache as a scene change leaves it and run for a few frames swapped as the host swaps them
// (no finish). Peak RSS (VmHWM) cannot go down, so the growth shows as the difference between
// the two figures of one run:
//   peak RSS after 5 cycles: A MB, after 50: B MB
// An argument N runs N cycles instead of 50 (at least 6, so the second figure is a later one);
// arguments starting with '-' are ignored.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/scene_bench.h"
#include "doli/DoliDecor.h"
#include "dressup/DressupView.h"
#include "groom/GroomDressup.h"
#include "makeup/MakeUpView.h"
#include "navigation/LevelScreen.h"
#include "navigation/MainScreen.h"
#include "story/JoharView.h"
#include "story/StoryView.h"
#include "wedding/WeddingDay.h"

namespace {

constexpr int kFramesPerScene = 3;

struct Stage {
  const char* name;
  eng::ScenePtr (*make)();
};
constexpr Stage kMap{"map", LevelScreen::createScene};
constexpr Stage kOthers[] = {
    {"story", StoryView::createScene},     {"makeup", MakeUpView::createScene},
    {"dressup", DressupView::createScene}, {"groom", GroomDressup::createScene},
    {"doli", DoliDecor::createScene},      {"johar", JoharView::createScene},
    {"wedding", WeddingDay::createScene},  {"main", MainScreen::createScene},
};

// A /proc/self/status figure in MB (VmHWM: the peak, VmRSS: now).
double statusMb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::stod(line.substr(n + 1)) / 1024.0;
  return 0;
}


void show(scenebench::Session& s, const Stage& stage) {
  s.engine().textures().removeAllTextures();   // as every scene change does
  s.engine().director().replaceScene(stage.make());
  for (int f = 0; f < kFramesPerScene; ++f) s.present();
}

}  // namespace

int main(int argc, char** argv) {
  // The test command's pass hands every bench Google Benchmark's flags; they are not a count.
  int cycles = 50;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') cycles = std::max(6, std::atoi(argv[i]));
  scenebench::Session& s = scenebench::Session::get(768, 1024);
  std::vector<std::pair<const char*, double>> firstPeaks;
  double after5 = 0, rss5 = 0;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    for (const Stage& other : kOthers) {
      show(s, kMap);
      if (cycle == 1 && &other == kOthers) firstPeaks.emplace_back(kMap.name, statusMb("VmHWM"));
      show(s, other);
      if (cycle == 1) firstPeaks.emplace_back(other.name, statusMb("VmHWM"));
    }
    if (std::getenv("BENCH_MEMORY_TRACE"))
      std::printf("cycle %d: RSS %.0f MB, peak %.0f MB\n", cycle, statusMb("VmRSS"), statusMb("VmHWM"));
    if (cycle == 5) {
      after5 = statusMb("VmHWM");
      rss5 = statusMb("VmRSS");
    }
  }
  const double peak = statusMb("VmHWM"), rss = statusMb("VmRSS");
  std::printf("bench_memory: every activity from the map a cycle, %d frames each, 768x1024\n", kFramesPerScene);
  for (const auto& [name, mb] : firstPeaks) std::printf("peak RSS once %s has first run: %.0f MB\n", name, mb);
  std::printf("RSS after 5 cycles: %.0f MB, after %d: %.0f MB\n", rss5, cycles, rss);
  std::printf("peak RSS after 5 cycles: %.0f MB, after %d: %.0f MB\n", after5, cycles, peak);
  scenebench::Session::end();
  return 0;
}
