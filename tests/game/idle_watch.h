// Times the idle wobble of buttons from what a player can see: each frame it reads every
// button's skew and scale and notes when each motion starts and ends. Both move linearly
// (skew 10 degrees a second, scale a twentieth of the base per 0.1 s), so a start or end that
// fell inside a frame is placed exactly by how far the motion had got at that frame. Times
// are game seconds from the moment the watch began.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/node.h"

namespace gametest {

struct IdleRound {
  double skewStart = NAN, skewEnd = NAN, scaleStart = NAN, scaleEnd = NAN;
  float peakSkew = 0.f, peakScale = 0.f;
  double pause() const { return scaleStart - skewEnd; }
};

// Steps the game with `step` (one 1/60 s frame a call) until every button has shown `rounds`
// whole rounds or `maxFrames` have passed; a button that has not shown them all has NaN
// times in the rounds it missed.
inline std::vector<std::vector<IdleRound>> watchIdle(const std::vector<const eng::Node*>& buttons, float base,
                                                     int rounds, int maxFrames,
                                                     const std::function<void()>& step) {
  constexpr double kFrame = 1.0 / 60.0;
  constexpr double kSkewRate = 2.0 / 0.2;                  // degrees a second
  const double scaleRate = 0.05 * double(base) / 0.1;      // scale a second
  auto scaled = [base](const eng::Node* n) { return std::fabs(n->getScaleX() - base) > 1e-6f * base; };

  struct Track {
    std::vector<IdleRound> rounds;
    float lastSkew = 0.f, lastScale = 0.f;
    bool skewing = false, scaling = false;
  };
  std::vector<Track> tracks(buttons.size());
  for (Track& t : tracks) t.rounds.resize(size_t(rounds));
  auto complete = [&] {
    for (const Track& t : tracks)
      if (std::isnan(t.rounds.back().scaleEnd)) return false;
    return true;
  };

  for (int frame = 0; frame <= maxFrames && !complete(); ++frame) {
    if (frame > 0) step();
    const double now = frame * kFrame;
    for (size_t b = 0; b < buttons.size(); ++b) {
      Track& t = tracks[b];
      const eng::Node* n = buttons[b];
      const float skew = n->getSkewY(), scale = n->getScaleX();
      const bool skewing = skew != 0.f, scaling = scaled(n);
      // A motion belongs to the first round whose scale has not finished; a round's end is
      // noted before the next round's start, which may fall in the same frame.
      auto open = [&t]() -> IdleRound* {
        for (IdleRound& r : t.rounds)
          if (std::isnan(r.scaleEnd)) return &r;
        return nullptr;
      };
      if (IdleRound* r = open()) {
        if (!skewing && t.skewing && std::isnan(r->skewEnd)) r->skewEnd = now - kFrame + t.lastSkew / kSkewRate;
        if (!scaling && t.scaling) r->scaleEnd = now - kFrame + (t.lastScale - base) / scaleRate;
      }
      if (IdleRound* r = open()) {
        if (skewing && !t.skewing && std::isnan(r->skewStart)) r->skewStart = now - skew / kSkewRate;
        if (scaling && !t.scaling && std::isnan(r->scaleStart)) r->scaleStart = now - (scale - base) / scaleRate;
        if (skewing) r->peakSkew = std::max(r->peakSkew, skew);
        if (scaling) r->peakScale = std::max(r->peakScale, scale);
      }
      t.skewing = skewing;
      t.scaling = scaling;
      t.lastSkew = skew;
      t.lastScale = scale;
    }
  }
  std::vector<std::vector<IdleRound>> out;
  for (Track& t : tracks) out.push_back(std::move(t.rounds));
  return out;
}

}  // namespace gametest

namespace gametest {

// The shape every idle round must have: skew up and back over 0.2 s each, the pause, the
// scale up to 1.05 x base and back over 0.1 s each, and the next round at once. The pause is
// drawn once per button, so every round of a button pauses alike. Returns the first pause.
inline double expectIdleRounds(const std::vector<IdleRound>& rounds, float base, double minPause, double maxPause) {
  constexpr double kTime = 1e-4;   // seconds
  constexpr float kSkewStep = 10.f / 60.f, kScaleStep = 0.5f / 60.f;   // what one frame moves
  for (size_t i = 0; i < rounds.size(); ++i) {
    const IdleRound& r = rounds[i];
    SCOPED_TRACE(testing::Message() << "round " << i);
    EXPECT_NEAR(r.skewEnd - r.skewStart, 0.4, kTime);
    EXPECT_NEAR(r.scaleEnd - r.scaleStart, 0.2, kTime);
    EXPECT_GE(r.pause(), minPause);
    EXPECT_LT(r.pause(), maxPause);
    EXPECT_NEAR(r.pause(), rounds.front().pause(), kTime);
    if (i + 1 < rounds.size()) {
      EXPECT_NEAR(rounds[i + 1].skewStart, r.scaleEnd, kTime);
    }
    EXPECT_LE(r.peakSkew, 2.f + 1e-4f);
    EXPECT_GT(r.peakSkew, 2.f - kSkewStep);
    EXPECT_LE(r.peakScale, 1.05f * base * (1.f + 1e-6f));
    EXPECT_GT(r.peakScale, (1.05f - kScaleStep) * base);
  }
  return rounds.front().pause();
}

}  // namespace gametest
