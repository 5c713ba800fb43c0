// engine/base/random.h — the shared random engine. Deterministic for a given seed, so tests
// and recorded monkey runs replay exactly.
// Depends on: the standard library only.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  explicit Random(uint32_t seed = 5489u) : gen_(seed) {}
  void seed(uint32_t s) { gen_.seed(s); }
  uint32_t next() { return static_cast<uint32_t>(gen_()); }             // full 32-bit range
  int range(int lo, int hi) {                                             // inclusive
    return std::uniform_int_distribution<int>(lo, hi)(gen_);
  }
  float unit() { return static_cast<float>(next() / 4294967296.0); }   // [0, 1)

 private:
  std::mt19937 gen_;
};

// The process-wide instance the game draws from.
Random& sharedRandom();

}  // namespace eng
