/*
 * Spends accumulated wall time in fixed steps, and folds the system clock into a 32-bit seed.
 */
#include "host/frame_clock.h"

#include <algorithm>
#include <chrono>

namespace host {

int stepsDue(double elapsed, double& carry) {
  carry += std::max(0.0, elapsed);
  int steps = 0;
  while (carry + 1e-6 >= kStep && steps < kMaxStepsPerFrame) {
    carry -= kStep;
    ++steps;
  }
  // A 0.1 s frame runs four steps and leaves about 0.033 s, cut here to one step.
  if (steps == kMaxStepsPerFrame) carry = std::min(carry, double(kStep));
  return steps;
}

uint32_t clockSeed() {
  const uint64_t t = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
  return uint32_t(t ^ (t >> 32));
}

}  // namespace host
