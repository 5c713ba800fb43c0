// engine/base/random.h — the shared random engine. Deterministic for a given seed, so tests
// and recorded monkey runs replay exactly.
// Depends on: the standard library only.
#pragma once

#include <cstdint>
#include <random>
#include <utility>

namespace eng {

class Random {
 public:
  explicit Random(uint32_t seed = 5489u) : gen_(seed) {}
  void seed(uint32_t s) { gen_.seed(s); }
  uint32_t next() { return static_cast<uint32_t>(gen_()); }             // full 32-bit range
  // Inclusive at both ends. Bounds given the wrong way round are taken as the same range
  // (the standard distribution's behaviour is undefined for them).
  //
  // Mapped here rather than by std::uniform_int_distribution, whose mapping differs between
  // C++ libraries: this is Lemire's nearly divisionless method, the one GCC's library uses for
  // a 32-bit engine, so the desktop draws exactly what it always drew (recorded replays stay
  // valid) and the browser build draws the same.
  int range(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    const uint32_t span = uint32_t(hi) - uint32_t(lo);
    if (span == UINT32_MAX) return int(uint32_t(lo) + next());
    const uint32_t n = span + 1;
    uint64_t product = uint64_t(next()) * n;
    uint32_t low = uint32_t(product);
    if (low < n) {
      const uint32_t threshold = uint32_t(0u - n) % n;
      while (low < threshold) {
        product = uint64_t(next()) * n;
        low = uint32_t(product);
      }
    }
    return int(uint32_t(lo) + uint32_t(product >> 32));
  }
  // [0, 1). The topmost 32-bit draws would round up to 1.0 as a float; they take the largest
  // float below 1 instead, so every other draw (and every recorded replay) stays as it was.
  float unit() {
    const float u = static_cast<float>(next() / 4294967296.0);
    return u < 1.f ? u : 0x1.fffffep-1f;
  }

 private:
  std::mt19937 gen_;
};

// The process-wide instance the game draws from.
Random& sharedRandom();

}  // namespace eng
