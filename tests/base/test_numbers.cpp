/*
 * Pins which text eng::parseDecimal accepts: the whole view must be a plain decimal that fits the
 * output type, otherwise the call returns false and the output keeps its value.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "engine/base/numbers.h"

namespace {

TEST(ParseDecimal, TakesPlainDecimalsWhole) {
  double d = 0;
  EXPECT_TRUE(eng::parseDecimal("42", d));
  EXPECT_EQ(d, 42.0);
  EXPECT_TRUE(eng::parseDecimal("-0.5", d));
  EXPECT_EQ(d, -0.5);
  EXPECT_TRUE(eng::parseDecimal(".25", d));
  EXPECT_EQ(d, 0.25);
  EXPECT_TRUE(eng::parseDecimal("3.", d));
  EXPECT_EQ(d, 3.0);
  EXPECT_TRUE(eng::parseDecimal("1.5e3", d));
  EXPECT_EQ(d, 1500.0);
  float f = 0;
  EXPECT_TRUE(eng::parseDecimal("966.931", f));
  EXPECT_EQ(f, 966.931f);
}

TEST(ParseDecimal, RefusesAnythingElseAndLeavesTheOutputAlone) {
  for (const char* bad : {"", "+1", " 1", "1 ", "1x", "0x10", "0x1p3", "inf", "-inf", "nan", "1e", "e5", "-", ".",
                          "1,5", "1e400"}) {
    double d = 7;
    EXPECT_FALSE(eng::parseDecimal(bad, d)) << bad;
    EXPECT_EQ(d, 7) << bad;
  }
  // The largest float is about 3.4e38, so the output type decides whether 1e39 fits.
  float f = 7;
  EXPECT_FALSE(eng::parseDecimal("1e39", f));   // beyond a float
  EXPECT_EQ(f, 7.f);
  double d = 0;
  EXPECT_TRUE(eng::parseDecimal("1e39", d));    // but not a double
}

TEST(ParseDecimal, ReadsOnlyTheViewItIsGiven) {
  const char text[] = "12345";
  double d = 0;
  // No terminator follows the "12" in the view; a parser that ran on to the array's end would give
  // 12345.
  EXPECT_TRUE(eng::parseDecimal(std::string_view(text, 2), d));
  EXPECT_EQ(d, 12.0);
}

}  // namespace
