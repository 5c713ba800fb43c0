// The shared random engine: a seed replays the same draws, ranges stay inside their bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "engine/base/random.h"

namespace {

// A mix of every kind of draw, so replay covers them all.
std::vector<double> draws(eng::Random& r) {
  std::vector<double> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back(r.next());
    out.push_back(r.range(-3, 9));
    out.push_back(r.unit());
  }
  return out;
}

TEST(Random, ASeedReplaysTheSameDrawsAndAnotherSeedDoesNot) {
  eng::Random a(42), b(42), c(43);
  const auto first = draws(a);
  EXPECT_EQ(draws(b), first);
  EXPECT_NE(draws(c), first);
  a.seed(42);
  EXPECT_EQ(draws(a), first);
}

TEST(Random, TheSharedEngineIsOneInstanceThatTestsCanSeed) {
  EXPECT_EQ(&eng::sharedRandom(), &eng::sharedRandom());
  eng::sharedRandom().seed(7);
  const auto first = draws(eng::sharedRandom());
  eng::sharedRandom().seed(7);
  EXPECT_EQ(draws(eng::sharedRandom()), first);
}

TEST(Random, RangesAreInclusiveAndUnitStaysBelowOne) {
  struct Case {
    int lo, hi, wantLo, wantHi;
  };
  constexpr Case kCases[] = {
      {1, 4, 1, 4},
      {-2, 2, -2, 2},
      {5, 5, 5, 5},
      {6, 2, 2, 6},   // bounds the wrong way round mean the same range
  };
  eng::Random r(1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    int seenLo = c.wantHi + 1, seenHi = c.wantLo - 1;
    for (int i = 0; i < 2000; ++i) {
      const int v = r.range(c.lo, c.hi);
      seenLo = std::min(seenLo, v);
      seenHi = std::max(seenHi, v);
    }
    EXPECT_EQ(seenLo, c.wantLo);
    EXPECT_EQ(seenHi, c.wantHi);
  }
  for (int i = 0; i < 10000; ++i) {
    const float u = r.unit();
    ASSERT_GE(u, 0.f);
    ASSERT_LT(u, 1.f);
  }
}

// A draw within 2^-25 of the top of the 32-bit range rounds to 1.0 as a float; seed 293's
// draw number 8198 is one of them.
TEST(Random, UnitStaysBelowOneEvenForTheTopmostDraws) {
  eng::Random r(293);
  for (int i = 0; i < 8197; ++i) r.next();
  const float u = r.unit();
  EXPECT_LT(u, 1.f);
  EXPECT_GT(u, 0.999f);
}

}  // namespace

// The mapping of draws to ranges is the engine's own, so every build draws the same numbers:
// these are what the desktop has always drawn for the default seed.
TEST(Random, RangesDrawTheSameNumbersInEveryBuild) {
  eng::Random r;
  const int lo[] = {0, 1, 2, -5, 20, INT32_MIN, -100000, 0};
  const int hi[] = {0, 4, 6, 5, 25, INT32_MAX, 100000, 1 << 30};
  const int expected[] = {0, 1, 6, 4, 20, 2013771743, 82676, 237333496};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(r.range(lo[i], hi[i]), expected[i]) << i;
}

#ifdef __GLIBCXX__
TEST(Random, RangesMatchTheStandardDistributionOfGccsLibrary) {
  eng::Random r(99);
  std::mt19937 g(99);
  for (int k = 0; k < 20000; ++k) {
    const int lo = (k % 7) * -13, hi = lo + (k % 5 == 0 ? 0 : (k * 7919) % 100003);
    ASSERT_EQ(r.range(lo, hi), std::uniform_int_distribution<int>(lo, hi)(g)) << k;
  }
}
#endif
