// bench/bench_makeup.cpp — the make-up scene: its build from a warm file cache beside the
// decode of the pictures it shows (`ratio makeup/decode: X`), its median frame, and the
// painting: one pencil move with its stamp into the eyebrow canvas, one fast move of 80 design
// points with its line of stamps, and one bake, for a
// scene laid out for 768 x 1024 and for 1536 x 2048 (canvases of that many pixels; the
// window itself stays the session's). Each sample ends with a one-pixel read back of the canvas, so the
// rasteriser's work on the canvas is inside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/scene_bench.h"
#include "makeup/MakeUpView.h"
#include "shell/LookState.h"

namespace {

using Clock = std::chrono::steady_clock;

struct PaintSamples {
  std::vector<double> move, swipe, bake;
};
std::map<std::string, PaintSamples>& paintSamples() {
  static std::map<std::string, PaintSamples> samples;
  return samples;
}
const std::vector<std::string> kSizes = {"768x1024", "1536x2048"};

// One pixel read back from the canvas painted into, which waits for its drawing.
void finish(eng::RenderTexture& canvas) {
  eng::Renderer* renderer = eng::Engine::get().renderer();
  renderer->pushTarget(*canvas.target());
  renderer->readPixels(0, 0, 1, 1);
  renderer->popTarget();
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

eng::Touch finger(eng::Vec2 at) {
  eng::Touch t;
  t.id = 1;
  t.location = at;
  return t;
}

// The scene laid out for a window of w x h pixels, on step 2 with pencil 3 in the hand.
MakeUpView* pencilInHand(int w, int h) {
  scenebench::Session& session = scenebench::Session::get();
  session.reset();
  LookState& state = look();
  state.winSizeForx = {float(w), float(h)};
  state.ScaleForX = float(w) / 768.f;
  state.ScaleForY = float(h) * 0.0009765625f;
  session.build([] { return MakeUpView::createScene(); });
  eng::Scene* scene = session.engine().director().getRunningScene();
  auto* view = dynamic_cast<MakeUpView*>(scene->getChildren().front().get());
  for (int s = 1; s <= MakeUpView::kSteps; ++s) {
    view->stepLayer(s)->stopAllActions();
    view->stepLayer(s)->setPosition(0.f, s == 2 ? 0.f : -1500.f * view->sy());
  }
  view->currentStep = 2;
  eng::Sprite* pencil = view->button(MakeUpView::PencilButton3);
  view->onTouchBegan(finger(pencil->getPosition()));
  return view;
}

void BM_PencilMove(benchmark::State& st, int w, int h, std::string size) {
  MakeUpView* view = pencilInHand(w, h);
  // The finger that puts the brush on the left eyebrow, swinging 40 design points.
  const eng::Vec2 brows = view->sprite(MakeUpView::Eyebrows)->getPosition();
  const eng::Vec2 at = brows + eng::Vec2{(-80.f + 90.f) * view->sx(), -27.f * view->sy()};
  PaintSamples& samples = paintSamples()[size];
  int i = 0;
  for (auto _ : st) {
    const eng::Vec2 p = at + eng::Vec2{float(i++ % 40) * view->sx(), 0.f};
    const auto t = Clock::now();
    view->onTouchMoved(finger(p));
    finish(*view->brows().canvas);
    samples.move.push_back(since(t));
  }
  view->onTouchEnded(finger(at));
}

// A fast finger: 80 design points a move, back and forth along the brow, each move laid as
// a line of stamps half a brush apart.
void BM_PencilSwipe(benchmark::State& st, int w, int h, std::string size) {
  MakeUpView* view = pencilInHand(w, h);
  const eng::Vec2 brows = view->sprite(MakeUpView::Eyebrows)->getPosition();
  const eng::Vec2 at = brows + eng::Vec2{(-80.f + 90.f) * view->sx(), -27.f * view->sy()};
  PaintSamples& samples = paintSamples()[size];
  int i = 0;
  for (auto _ : st) {
    const eng::Vec2 p = at + eng::Vec2{float(i++ % 2) * 80.f * view->sx(), 0.f};
    const auto t = Clock::now();
    view->onTouchMoved(finger(p));
    finish(*view->brows().canvas);
    samples.swipe.push_back(since(t));
  }
  view->onTouchEnded(finger(at));
}

void BM_Bake(benchmark::State& st, int w, int h, std::string size) {
  MakeUpView* view = pencilInHand(w, h);
  PaintSamples& samples = paintSamples()[size];
  for (auto _ : st) {
    const auto t = Clock::now();
    bake(view->brows());
    finish(*view->brows().canvas);
    samples.bake.push_back(since(t));
  }
  scenebench::Session::get().frame();   // the temporaries go with the frame that read them
}

const bool registered = [] {
  scenebench::addBuildRatio("makeup", [] { return MakeUpView::createScene(); });
  scenebench::addFrameTime("makeup", [] { return MakeUpView::createScene(); });
  for (const std::string& size : kSizes) {
    const int w = size == "768x1024" ? 768 : 1536, h = size == "768x1024" ? 1024 : 2048;
    benchmark::RegisterBenchmark(("paint/move/" + size).c_str(), BM_PencilMove, w, h, size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("paint/swipe/" + size).c_str(), BM_PencilSwipe, w, h, size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("paint/bake/" + size).c_str(), BM_Bake, w, h, size)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  const int rc = scenebench::main(argc, argv);
  for (const std::string& size : kSizes) {
    const PaintSamples& s = paintSamples()[size];
    if (s.move.empty() || s.bake.empty()) continue;
    std::printf("makeup stroke move %s: %.3f ms, bake %s: %.3f ms\n", size.c_str(), scenebench::medianMs(s.move),
                size.c_str(), scenebench::medianMs(s.bake));
    if (!s.swipe.empty())
      std::printf("makeup swipe move (80 points) %s: %.3f ms\n", size.c_str(), scenebench::medianMs(s.swipe));
  }
  return rc;
}
