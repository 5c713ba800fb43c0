// bench/bench_scene.cpp — the cost of one logic step: 10,000 nodes, each running an endless
// move / scale / fade cycle, advanced by 1/60 s with no renderer. Google Benchmark's time
// per iteration is the update cost of one frame.
#include <benchmark/benchmark.h>

#include "engine/scene/actions.h"
#include "engine/scene/director.h"

namespace {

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
    director.advance(1.f / 60.f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["nodes"] = count;
}
BENCHMARK(BM_AdvanceTenThousandAnimatedNodes)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
