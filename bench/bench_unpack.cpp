// The resource archive at start: the host's unpack beside `7z x` of the same archive (each run
// into a fresh folder, taken in turns, the best of two each), and a start with a warm cache,
// from the splash's request to the host's callback (what a start takes beyond the splash's
// own 1.7 s). The summary lines:
//   unpack/7z: X                               (the ratio of the two unpack times)
//   start with a warm cache beyond the splash: Y s
// The archive is the build's own (the bench build generates it); VELMORA_BENCH_ARCHIVE in the
// environment names another. Without 7z on the PATH the ratio line says so.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "engine/base/log.h"
#include "host/services.h"
#include "host/unpack.h"
#include "shell/LookState.h"
#include "shell/NativeInterface.h"

#ifndef VELMORA_ARCHIVE_FILE
#define VELMORA_ARCHIVE_FILE ""
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string archivePath() {
  const char* other = std::getenv("VELMORA_BENCH_ARCHIVE");
  return other && *other ? other : VELMORA_ARCHIVE_FILE;
}

struct Scratch {
  fs::path root;
  Scratch() {
    std::string t = (fs::temp_directory_path() / "velmora-bench-unpack-XXXXXX").string();
    root = mkdtemp(t.data()) ? fs::path(t) : fs::path();
  }
  ~Scratch() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

bool haveSevenZip() { return std::system("command -v 7z > /dev/null 2>&1") == 0; }

double sevenZip(const std::string& archive, const fs::path& out) {
  std::ostringstream cmd;
  cmd << "7z x -y -p'" << VELMORA_ARCHIVE_PASSWORD << "' -o'" << out.string() << "' '" << archive << "' > /dev/null";
  const auto start = Clock::now();
  const int rc = std::system(cmd.str().c_str());
  const double t = seconds(start);
  return rc == 0 ? t : -1;
}

double ours(const std::string& archive, const fs::path& out) {
  const auto start = Clock::now();
  const host::UnpackResult r = host::unpackArchive(archive, out.string(), VELMORA_ARCHIVE_PASSWORD);
  const double t = seconds(start);
  return r.ok && !r.fromCache ? t : -1;
}

double g_ratio = -1, g_warm = -1;

void BM_UnpackBesideSevenZip(benchmark::State& state) {
  const std::string archive = archivePath();
  const bool sevenZ = haveSevenZip();
  double best7z = 1e9, bestOurs = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round) {
      Scratch scratch;
      const double z = sevenZ ? sevenZip(archive, scratch.root / "7z") : -1;
      const double o = ours(archive, scratch.root / "ours");
      if (o < 0 || (sevenZ && z < 0)) {
        state.SkipWithError(("cannot unpack " + archive).c_str());
        return;
      }
      if (sevenZ) best7z = std::min(best7z, z);
      bestOurs = std::min(bestOurs, o);
    }
  }
  state.counters["ours_s"] = bestOurs;
  if (sevenZ) {
    state.counters["7z_s"] = best7z;
    g_ratio = bestOurs / best7z;
  }
}
BENCHMARK(BM_UnpackBesideSevenZip)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the splash waits for on a later start: the request on the main thread, the host's
// check of the stamp and the files on its worker, the callback.
void BM_WarmStartBeyondTheSplash(benchmark::State& state) {
  Scratch scratch;
  const std::string archive = archivePath();
  if (!host::unpackArchive(archive, (scratch.root / "cache").string(), VELMORA_ARCHIVE_PASSWORD).ok) {
    state.SkipWithError(("cannot unpack " + archive).c_str());
    return;
  }
  std::ostringstream quiet;
  host::ServicesConfig config;
  config.cacheDir = (scratch.root / "cache").string();
  config.archive = archive;
  config.writableDir = scratch.root.string();
  config.headless = true;
  config.out = &quiet;
  host::HostServices services(config);
  services.registerAll();
  double best = 1e9;
  for (auto _ : state) {
    look().zipFlag.store(0);
    const auto start = Clock::now();
    NativeInterface::unzipResources(VELMORA_ARCHIVE_PASSWORD);
    while (look().zipFlag.load() != 1) std::this_thread::sleep_for(std::chrono::microseconds(50));
    best = std::min(best, seconds(start));
    services.waitForWorkers();
  }
  state.counters["beyond_splash_s"] = best;
  g_warm = best;
}
BENCHMARK(BM_WarmStartBeyondTheSplash)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  eng::setLogSink([](const std::string&) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_ratio >= 0)
    std::printf("unpack/7z: %.3f\n", g_ratio);
  else
    std::printf("unpack/7z: not measured (no 7z on the PATH; install p7zip-full)\n");
  if (g_warm >= 0) std::printf("start with a warm cache beyond the splash: %.4f s\n", g_warm);
  return 0;
}
