#include "host/frame_clock.h"

#include <algorithm>

namespace host {

int stepsDue(double elapsed, double& carry) {
  carry += std::max(0.0, elapsed);
  int steps = 0;
  while (carry + 1e-6 >= kStep && steps < kMaxStepsPerFrame) {
    carry -= kStep;
    ++steps;
  }
  if (steps == kMaxStepsPerFrame) carry = std::min(carry, double(kStep));
  return steps;
}

}  // namespace host
