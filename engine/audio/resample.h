// engine/audio/resample.h — pitch shifting by resampling interleaved 16-bit samples (linear
// interpolation). A pitch of 2 plays an octave higher in half the time. Pure; no SDL.
// Depends on: nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

// Pitches are clamped to [kMinPitch, kMaxPitch]; an empty input gives an empty output.
constexpr float kMinPitch = 0.25f, kMaxPitch = 4.f;
std::vector<int16_t> resampleForPitch(const int16_t* samples, size_t frames, int channels, float pitch);

}  // namespace eng
