// bench/bench_tour_loop.cpp — the headless player's memory over a long session: the demo
// tour's scenes in a loop (bench/tour_loop.vscript: every activity from the map and back),
// 768 x 1024, seed 5489, run as the player runs for a player. The player reports its
// resident memory on the map after each activity (`dump memory`); its peak is the child's
// own high-water mark. Prints, for N loops (an argument, default 3; arguments starting with
// '-' are ignored):
//   loop K: map R1..R2 MB, peak P MB
//   map on its first visit: A MB, after any activity at most: B MB (+C MB)
//   peak RSS tour loop N: X MB
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Script {
  std::string start, loop;
};

Script readScript(const char* path) {
  std::ifstream in(path);
  std::string line;
  Script s;
  bool looping = false;
  while (std::getline(in, line)) {
    if (line == "# loop") {
      looping = true;
      continue;
    }
    (looping ? s.loop : s.start) += line + "\n";
  }
  return s;
}

// Whole megabytes from a `memory: rss R MB, peak P MB` line; -1 for any other line.
int rssOf(const std::string& line) {
  int rss = -1, peak = -1;
  return std::sscanf(line.c_str(), "memory: rss %d MB, peak %d MB", &rss, &peak) == 2 ? rss : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int loops = 3;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') loops = std::max(1, std::atoi(argv[i]));
  const Script script = readScript(VELMORA_TOUR_LOOP_SCRIPT);
  if (script.loop.empty()) {
    std::fprintf(stderr, "bench_tour_loop: %s has no \"# loop\" part\n", VELMORA_TOUR_LOOP_SCRIPT);
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / ("velmora-tour-loop-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path scriptFile = dir / "loop.vscript";
  {
    std::ofstream out(scriptFile);
    out << script.start;
    for (int i = 0; i < loops; ++i) out << script.loop;
  }

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  const std::string data = (dir / "data").string(), cache = (dir / "cache").string(), file = scriptFile.string();
  const std::string logFile = (dir / "player.log").string();
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    // The player's log would bury the figures; it is shown when the run fails.
    if (FILE* log = std::fopen(logFile.c_str(), "w")) dup2(fileno(log), STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execl(VELMORA_PLAYER_FILE, VELMORA_PLAYER_FILE, "--headless", "--window", "768x1024", "--seed", "5489", "--data",
          data.c_str(), "--cache", cache.c_str(), "--archive", VELMORA_ARCHIVE_FILE, "--script", file.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  FILE* out = fdopen(pipeFds[0], "r");
  std::vector<int> maps;   // the map's resident memory at each `dump memory`, in order
  std::string failure;
  char buf[4096];
  while (out && std::fgets(buf, sizeof buf, out)) {
    const std::string line(buf);
    if (const int rss = rssOf(line); rss >= 0) maps.push_back(rss);
  }
  if (out) std::fclose(out);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_tour_loop: the player ended with status %d; its log:\n", status);
    std::ifstream log(logFile);
    std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(log), {}).c_str());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);

  // The first figure is the map's first visit; then one per activity of each loop.
  const size_t perLoop = (maps.size() - 1) / size_t(loops);
  if (maps.size() < 2 || perLoop == 0 || maps.size() != 1 + perLoop * size_t(loops)) {
    std::fprintf(stderr, "bench_tour_loop: %zu memory figures for %d loops\n", maps.size(), loops);
    return 1;
  }
  std::printf("bench_tour_loop: the tour's scenes in a loop, 768x1024, seed 5489\n");
  for (int k = 0; k < loops; ++k) {
    const auto first = maps.begin() + 1 + std::ptrdiff_t(size_t(k) * perLoop), last = first + std::ptrdiff_t(perLoop);
    std::printf("loop %d: map %d..%d MB\n", k + 1, *std::min_element(first, last), *std::max_element(first, last));
  }
  const int most = *std::max_element(maps.begin() + 1, maps.end());
  std::printf("map on its first visit: %d MB, after any activity at most: %d MB (+%d MB)\n", maps[0], most,
              most - maps[0]);
  std::printf("peak RSS tour loop %d: %.0f MB\n", loops, double(usage.ru_maxrss) / 1024.0);
  return 0;
}
