/*
 * Steps through the input by the pitch and blends the two neighbouring frames, channel by channel,
 * into a new buffer.
 */
#include "engine/audio/resample.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<int16_t> resampleForPitch(const int16_t* samples, size_t frames, int channels, float pitch) {
  if (!samples || frames == 0 || channels <= 0) return {};
  // NaN and infinity play unchanged, at step 1.
  const double step = std::isfinite(pitch) ? std::clamp(double(pitch), double(kMinPitch), double(kMaxPitch)) : 1.0;
  // 3 frames at pitch 4 give 0.75, cut to 0 and raised to 1.
  const size_t outFrames = std::max<size_t>(1, size_t(double(frames) / step));
  std::vector<int16_t> out(outFrames * size_t(channels));
  for (size_t i = 0; i < outFrames; ++i) {
    const double pos = double(i) * step;
    const size_t j = std::min(size_t(pos), frames - 1);
    // On the last frame k equals j, so nothing past the input is read.
    const size_t k = std::min(j + 1, frames - 1);
    const double f = pos - double(j);
    for (int c = 0; c < channels; ++c) {
      const double a = samples[j * size_t(channels) + size_t(c)];
      const double b = samples[k * size_t(channels) + size_t(c)];
      out[i * size_t(channels) + size_t(c)] = int16_t(std::lround(a + (b - a) * f));
    }
  }
  return out;
}

}  // namespace eng
