// bench/bench_scene.cpp — the cost of one logic step: 10,000 nodes, each running an endless
// move / scale / fade cycle, advanced by 1/60 s with no renderer. Google Benchmark's time
// per iteration is the update cost of one frame; the last line is the median of every frame
// measured: `update walk 10000 nodes: X ms per frame`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/scene/actions.h"
#include "engine/scene/director.h"

namespace {

std::vector<double> gFrameSeconds;

void BM_AdvanceTenThousandAnimatedNodes(benchmark::State& state) {
  const int count = int(state.range(0));
  eng::Director director(nullptr, eng::Size{768, 1024});
  auto scene = eng::Scene::create();
  director.runWithScene(scene);
  for (int i = 0; i < count; ++i) {
    auto n = eng::Node::create();
    n->setPosition(float(i % 768), float(i % 1024));
    n->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::MoveBy::create(0.5f, {10, 5}),
        eng::ScaleTo::create(0.25f, 1.2f),
        eng::FadeTo::create(0.25f, 100),
        eng::MoveBy::create(0.5f, {-10, -5}),
        eng::ScaleTo::create(0.25f, 1.f),
        eng::FadeTo::create(0.25f, 255),
    })));
    scene->addChild(n);
  }
  director.advance(1.f / 60.f);   // every action past its first step
  for (auto _ : state) {
    const auto t = std::chrono::steady_clock::now();
    director.advance(1.f / 60.f);
    benchmark::ClobberMemory();
    gFrameSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["nodes"] = count;
}
BENCHMARK(BM_AdvanceTenThousandAnimatedNodes)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  gFrameSeconds.reserve(1 << 16);
  benchmark::RunSpecifiedBenchmarks();
  if (!gFrameSeconds.empty()) {
    auto mid = gFrameSeconds.begin() + ptrdiff_t(gFrameSeconds.size() / 2);
    std::nth_element(gFrameSeconds.begin(), mid, gFrameSeconds.end());
    std::printf("update walk 10000 nodes: %.3f ms per frame\n", *mid * 1000.0);
  }
  benchmark::Shutdown();
  return 0;
}
