// engine/scene/easing.cpp — the closed forms behind EaseAction. Every curve maps 0 to 0 and
// 1 to 1 exactly, so an eased action still lands on its end value. Computed in double: the
// elastic curves multiply a tiny power by a sine and lose digits in float.
#include "engine/scene/easing.h"

#include <cmath>

namespace eng::easing {
namespace {

constexpr double kTwoPi = 6.283185307179586476925;
constexpr double kBackOvershoot = 1.70158;

// A rate of 0 (or nonsense) would turn the power curves into steps; treat it as linear.
double safeRate(float rate) { return (std::isfinite(rate) && rate > 0.f) ? rate : 1.0; }
// The elastic curves divide by the period; 0.3 is the customary default.
double safePeriod(float period) { return (std::isfinite(period) && period > 0.f) ? period : 0.3; }

double bounceOutD(double t) {
  if (t < 1.0 / 2.75) return 7.5625 * t * t;
  if (t < 2.0 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}

}  // namespace

float easeIn(float t, float rate) { return float(std::pow(double(t), safeRate(rate))); }

float easeOut(float t, float rate) { return float(std::pow(double(t), 1.0 / safeRate(rate))); }

float easeInOut(float t, float rate) {
  const double r = safeRate(rate);
  const double u = double(t) * 2.0;
  if (u < 1.0) return float(0.5 * std::pow(u, r));
  return float(1.0 - 0.5 * std::pow(2.0 - u, r));
}

float elasticIn(float t, float period) {
  if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
  const double p = safePeriod(period);
  const double u = double(t) - 1.0;
  return float(-std::pow(2.0, 10.0 * u) * std::sin((u - p / 4.0) * kTwoPi / p));
}

float elasticOut(float t, float period) {
  if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
  const double p = safePeriod(period);
  const double u = double(t);
  return float(std::pow(2.0, -10.0 * u) * std::sin((u - p / 4.0) * kTwoPi / p) + 1.0);
}

// The overshoot curves meet their ends exactly only on paper; pin them.
float backIn(float t) {
  if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
  const double u = t, s = kBackOvershoot;
  return float(u * u * ((s + 1.0) * u - s));
}

float backOut(float t) {
  if (t <= 0.f || t >= 1.f) return t <= 0.f ? 0.f : 1.f;
  const double u = double(t) - 1.0, s = kBackOvershoot;
  return float(u * u * ((s + 1.0) * u + s) + 1.0);
}

float bounceOut(float t) { return float(bounceOutD(t)); }

float bounceIn(float t) { return float(1.0 - bounceOutD(1.0 - double(t))); }

float bounceInOut(float t) {
  const double u = t;
  if (u < 0.5) return float(0.5 * (1.0 - bounceOutD(1.0 - u * 2.0)));
  return float(0.5 * bounceOutD(u * 2.0 - 1.0) + 0.5);
}

}  // namespace eng::easing
