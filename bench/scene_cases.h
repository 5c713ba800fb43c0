// bench/scene_cases.h — game scenes as the benchmarks draw them at their heaviest: every item
// chosen and every hue off zero, so each tinted layer draws through its own program state.
#pragma once

#include "engine/scene/sprite.h"

namespace scenecases {

// The bride's dress-up with every item of hers chosen and tinted.
eng::ScenePtr tintedBride();
// The wedding day with both characters composed, every item chosen and tinted.
eng::ScenePtr tintedWedding();
// The same, under a falling rose shower.
eng::ScenePtr weddingUnderRoses();

}  // namespace scenecases
