// The scene benchmarks' shared session and measurements. Samples are kept per case across
// every run Google Benchmark makes of it, and the summary lines use their medians, so the
// figures do not depend on which run the library reports.
#include "bench/scene_bench.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/base/random.h"
#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "shell/LookState.h"
#include "shell/NativeInterface.h"

#ifndef VELMORA_BENCH_ASSET_DIR
// Without a folder from the build the fallback is empty, and the Session constructor then exits
// unless VELMORA_BENCH_ASSETS names a pack.
#define VELMORA_BENCH_ASSET_DIR ""
#endif

namespace scenebench {
namespace {

using Clock = std::chrono::steady_clock;
// The step handed to the director is fixed, so animations advance by the same amount per frame
// however long the frame really took.
constexpr float kFrame = 1.f / 60.f;
// Frames a scene runs before its frame time is sampled: past its opening animations' start
// and any picture it decodes on its first draws.
constexpr int kWarmupFrames = 60;
// A build takes tens to hundreds of milliseconds, so a fixed count of samples gives a stable
// median in a short pass whatever --benchmark_min_time says.
constexpr int kBuildSamples = 5;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Parallel samples of one build case: index i of each vector belongs to the same iteration. Later
// runs of the case append to them, while pictures holds the count from the latest run.
struct BuildSamples {
  std::vector<double> build, decode, make, enter, draw, finish;
  size_t pictures = 0;
};
// Results keyed by case name, with the order vectors keeping registration order for the summary,
// since the maps iterate alphabetically. The empty scene's frames are stored under "empty" but
// stay out of frameOrder, as they are only the yardstick.
struct Registry {
  std::vector<std::string> buildOrder, frameOrder;
  std::map<std::string, BuildSamples> builds;
  std::map<std::string, std::vector<double>> frames;
  bool emptyFrameAdded = false;
};
// A function-local static, because cases are registered from static initialisers in other source
// files, which may run before this file's own globals are constructed.
Registry& registry() {
  static Registry r;
  return r;
}

std::unique_ptr<Session>& current() {
  static std::unique_ptr<Session> session;
  return session;
}

// A variable that is set but empty counts as unset.
std::string assetFolder() {
  if (const char* env = getenv("VELMORA_BENCH_ASSETS"); env && *env) return env;
  return VELMORA_BENCH_ASSET_DIR;
}

// Times successive frames of one running scene. An empty factory leaves the blank scene from
// reset() in place, which is how "frame/empty" is measured. The warm-up runs again in every run
// the library makes, and its frames are never sampled; the closing reset keeps the scene from
// reaching the next case.
void frameCase(benchmark::State& state, const std::string& name, const SceneFactory& make) {
  Session& s = Session::get();
  s.reset();
  if (make) {
    s.engine().director().replaceScene(make());
    for (int i = 0; i < kWarmupFrames; ++i) s.frame();
  }
  std::vector<double>& samples = registry().frames[name];
  for (auto _ : state) {
    const auto t = Clock::now();
    s.frame();
    const double seconds = secondsSince(t);
    samples.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  s.reset();
}

}  // namespace

// The size matters only on the call that creates the session; later calls get the existing one
// whatever they ask for. The constructor is private, hence the plain new instead of make_unique.
Session& Session::get(int width, int height) {
  auto& s = current();
  if (!s) s.reset(new Session(width, height));
  return *s;
}

// Called at the end of main so that the engine and window go while the program is still running,
// not during static destruction. References from get() are dead afterwards.
void Session::end() { current().reset(); }

Session::Session(int width, int height) : assets_(assetFolder()) {
  // One known picture stands for the whole pack, so a wrong folder stops the process here before
  // any window is opened.
  if (assets_.empty() || !std::filesystem::exists(std::filesystem::path(assets_) / "Default~ipad.png")) {
    std::fprintf(stderr, "scene bench: no asset pack at '%s' (build the velmora_assets target, or set VELMORA_BENCH_ASSETS)\n",
                 assets_.c_str());
    std::exit(1);
  }
  eng::WindowConfig wc;
  wc.width = width;
  wc.height = height;
  wc.headless = true;
  wc.vsync = false;
  window_ = eng::Window::create(wc);
  if (!window_) {
    std::fprintf(stderr, "scene bench: no headless GL ES 2 window\n");
    std::exit(1);
  }
  window_->makeCurrent();
  char pattern[] = "/tmp/velmora_bench_XXXXXX";
  if (const char* dir = mkdtemp(pattern)) writable_ = dir;
  hostRegistry().clear();   // every host call is a no-op
  eng::EngineConfig ec;
  ec.windowPixels = {float(window_->width()), float(window_->height())};
  ec.writablePath = writable_;
  ec.audio = eng::Audio::Kind::Null;
  engine_ = std::make_unique<eng::Engine>(ec);
  engine_->files().setSearchPaths({assets_});
  reset();
}

Session::~Session() {
  engine_.reset();   // its GL objects go while the context is still there
  window_.reset();
  resetLookState();
  std::error_code ignored;
  if (!writable_.empty()) std::filesystem::remove_all(writable_, ignored);
}

// Puts the state that cases share back to one starting point, so results do not depend on which
// case ran before. The fixed seed makes each run draw the same random sequence. The closing
// frame() is needed because a replaced scene only gives way on the director's next step.
void Session::reset() {
  engine_->textures().removeAllTextures();
  resetLookState();
  eng::sharedRandom().seed(20260101u);
  // As start-up leaves them.
  LookState& state = look();
  const eng::Size win = engine_->director().getWinSize();
  state.HairNo = 1;
  state.winSizeForx = win;
  state.ScaleForX = win.width / 768.f;
  // The factor is 1/1024, so at the default 768 x 1024 both scales come out as 1.
  state.ScaleForY = win.height * 0.0009765625f;
  state.isIphone = true;
  eng::Director& director = engine_->director();
  director.setAnimationInterval(1.0 / 60.0);
  director.getTouchDispatcher().setEnabled(true);
  // Only the very first reset, called from the constructor, finds no running scene and has to
  // start one.
  if (director.getRunningScene()) director.replaceScene(eng::Scene::create());
  else director.runWithScene(eng::Scene::create());
  frame();
}

void Session::frame() {
  window_->makeCurrent();
  engine_->director().step(kFrame);
  glFinish();
}

void Session::present() {
  window_->makeCurrent();
  engine_->director().step(kFrame);
  window_->swapBuffers();
}

// The cache is emptied before the clock starts, so the clearing is not counted but the decoding
// is. The phases are differences of running marks: marks at 10, 14, 40 and 42 ms give make 10,
// enter 4, draw 26 and finish 2, which add up to the returned 42.
double Session::build(const SceneFactory& make) {
  engine_->textures().removeAllTextures();
  eng::Director& director = engine_->director();
  const auto t = Clock::now();
  director.replaceScene(make());
  const double made = secondsSince(t);
  window_->makeCurrent();
  director.advance(kFrame);   // the old scene leaves, the new one enters
  const double entered = secondsSince(t);
  director.drawFrame();       // its pictures decoded and uploaded, then drawn
  const double drawn = secondsSince(t);
  glFinish();
  const double total = secondsSince(t);
  lastBuild_ = {made, entered - made, drawn - entered, total - drawn};
  return total;
}

std::vector<std::string> Session::shownPictures() const {
  std::vector<std::string> paths;
  for (const std::string& name : engine_->textures().names()) {
    const eng::TexturePtr texture = engine_->textures().find(name);
    if (!texture || !texture->isLoaded()) continue;   // made, never shown
    const std::string path = engine_->files().fullPathForFilename(name);
    if (!path.empty()) paths.push_back(path);
  }
  // Sorted so that decode() reads the files in the same order for the same set of pictures.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Handing the pixels to DoNotOptimize keeps the compiler from dropping a decode whose result is
// otherwise unused.
double Session::decode(const std::vector<std::string>& paths) {
  const auto t = Clock::now();
  for (const std::string& path : paths) {
    eng::Image image = eng::loadImageFile(path);
    benchmark::DoNotOptimize(image.rgba.data());
  }
  return secondsSince(t);
}

// Only registers; the body runs later from main, so the name and factory are captured by value.
// Each iteration times the build first and then decodes exactly the pictures that build showed,
// and only the build is reported as the iteration's time.
void addBuildRatio(const std::string& name, SceneFactory make) {
  registry().buildOrder.push_back(name);
  benchmark::RegisterBenchmark(("build/" + name).c_str(), [name, make](benchmark::State& state) {
    Session& s = Session::get();
    // The reference stays valid while other cases are added, since map nodes do not move.
    BuildSamples& samples = registry().builds[name];
    s.reset();
    s.build(make);   // the file cache warm, once, outside the samples
    std::vector<std::string> pictures = s.shownPictures();
    for (auto _ : state) {
      s.reset();
      const double build = s.build(make);
      pictures = s.shownPictures();
      const double decode = Session::decode(pictures);
      samples.build.push_back(build);
      samples.decode.push_back(decode);
      const Session::BuildPhases& phases = s.lastBuild();
      samples.make.push_back(phases.make);
      samples.enter.push_back(phases.enter);
      samples.draw.push_back(phases.draw);
      samples.finish.push_back(phases.finish);
      state.SetIterationTime(build);
    }
    samples.pictures = pictures.size();
    state.counters["pictures"] = double(pictures.size());
    state.counters["decode_ms"] = medianMs(samples.decode);
    s.reset();
  })->UseManualTime()->Iterations(kBuildSamples)->Unit(benchmark::kMillisecond);
}

// The first call also registers the empty scene, so every frame case has its yardstick however
// many are added.
void addFrameTime(const std::string& name, SceneFactory make) {
  Registry& r = registry();
  if (!r.emptyFrameAdded) {
    r.emptyFrameAdded = true;
    benchmark::RegisterBenchmark("frame/empty", [](benchmark::State& state) { frameCase(state, "empty", {}); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  r.frameOrder.push_back(name);
  benchmark::RegisterBenchmark(("frame/" + name).c_str(), [name, make](benchmark::State& state) {
    frameCase(state, name, make);
  })->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Takes its own copy because nth_element reorders it. For an even count this is the upper of the
// two middle values: 1, 2, 3 and 4 ms have mid = 2 and give 3 ms.
double medianMs(std::vector<double> seconds) {
  if (seconds.empty()) return 0;
  const size_t mid = seconds.size() / 2;
  std::nth_element(seconds.begin(), seconds.begin() + ptrdiff_t(mid), seconds.end());
  return seconds[mid] * 1000.0;
}

// The summary needs the samples collected by the benchmark run, so it comes after it. On an
// unknown argument the early return leaves nothing to tear down, as no case has created the
// session yet.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Registry& r = registry();
  for (const std::string& name : r.buildOrder) {
    const BuildSamples& b = r.builds[name];
    // A case left out by a benchmark filter has no samples and gets no summary line.
    if (b.build.empty()) continue;
    const double build = medianMs(b.build), decode = medianMs(b.decode);
    std::printf("build %s: %.2f ms (make %.2f, enter %.2f, decode + upload + draw %.2f, finish %.2f), "
                "decode of its %zu pictures: %.2f ms\n",
                name.c_str(), build, medianMs(b.make), medianMs(b.enter), medianMs(b.draw), medianMs(b.finish),
                b.pictures, decode);
    std::printf("ratio %s/decode: %.3f\n", name.c_str(), decode > 0 ? build / decode : 0.0);
  }
  // This is 0 when the empty case was filtered out, and the lines below then print 0.000 for it.
  const double empty = medianMs(r.frames["empty"]);
  for (const std::string& name : r.frameOrder) {
    if (r.frames[name].empty()) continue;
    std::printf("median frame %s: %.3f ms (empty scene: %.3f ms)\n", name.c_str(), medianMs(r.frames[name]), empty);
  }
  std::fflush(stdout);
  Session::end();
  benchmark::Shutdown();
  return 0;
}

}  // namespace scenebench
