/*
 * Feeds eng::resampleForPitch short interleaved 16-bit signals and checks the frame count, the
 * values interpolated between frames, the limits on pitch and the smallest inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/resample.h"

namespace {

TEST(Resample, PitchSetsTheLengthAndInterpolatesBetweenFrames) {
  // Two channels: left rises by 100 a frame, right falls by 100.
  std::vector<int16_t> in;
  for (int i = 0; i < 8; ++i) {
    in.push_back(int16_t(i * 100));
    in.push_back(int16_t(-i * 100));
  }
  struct Case {
    const char* name;
    float pitch;
    size_t frames;
    std::vector<int16_t> firstLeft;   // the left channel's first samples
  };
  const Case cases[] = {
      {"unchanged", 1.f, 8, {0, 100, 200, 300}},
      {"an octave up", 2.f, 4, {0, 200, 400, 600}},
      {"an octave down", 0.5f, 16, {0, 50, 100, 150}},
      {"clamped up to four", 10.f, 2, {0, 400}},
      {"clamped down to a quarter", 0.01f, 32, {0, 25, 50, 75}},
      {"not a number plays unchanged", std::numeric_limits<float>::quiet_NaN(), 8, {0, 100, 200, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = eng::resampleForPitch(in.data(), 8, 2, c.pitch);
    // Sizes count samples, so two channels double the frames. Pitch 10 is held at 4, which leaves
    // 8 / 4 = 2 frames or 4 samples, the second frame taken from input frame 4, where left is 400.
    ASSERT_EQ(out.size(), c.frames * 2);
    for (size_t i = 0; i < c.firstLeft.size(); ++i) {
      EXPECT_EQ(out[2 * i], c.firstLeft[i]) << i;
      EXPECT_EQ(out[2 * i + 1], -c.firstLeft[i]) << i;   // channels stay apart
    }
  }
}

TEST(Resample, NeverReadsPastTheEnd) {
  // At a quarter of the pitch one frame becomes four. The last three have no next frame to blend
  // with, so they must repeat 1234.
  const int16_t one[] = {1234};
  const auto out = eng::resampleForPitch(one, 1, 1, 0.25f);
  ASSERT_EQ(out.size(), 4u);
  for (int16_t s : out) EXPECT_EQ(s, 1234);
  EXPECT_TRUE(eng::resampleForPitch(nullptr, 0, 2, 2.f).empty());
  EXPECT_TRUE(eng::resampleForPitch(one, 1, 0, 2.f).empty());
}

}  // namespace
