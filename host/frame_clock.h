// Wall time to fixed steps, for every host's frame loop: the game always advances in steps of
// 1/60 s, however the frames fall. And the wall clock as a seed for the shared random engine.
#pragma once

#include <cstdint>

namespace host {

// A seed from the wall clock, so launches without a seed of their own differ.
uint32_t clockSeed();

constexpr float kStep = 1.f / 60.f;
// At most this many fixed steps per drawn frame: a slow frame drops time instead of starting
// a catch-up that never ends.
constexpr int kMaxStepsPerFrame = 4;

// How many fixed steps wall time `elapsed` (plus what was left over) pays for; the rest stays
// in `carry`. Past the cap the remainder is dropped.
int stepsDue(double elapsed, double& carry);

}  // namespace host
