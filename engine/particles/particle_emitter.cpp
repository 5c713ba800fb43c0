/*
 * Steps a set of particles through time and births new ones at a steady rate, drawing each random
 * value from the caller's generator. reset() arms the emitter from its configuration; update()
 * then ages, moves and drops the live particles before emit() adds new ones. emit() rolls start
 * and end values once and stores the difference as change per second, which later steps simply add
 * up. stop() ends births, yet update() goes on stepping whatever is alive.
 */
#include "engine/particles/particle_emitter.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

float spread(Random& random) { return random.unit() * 2.f - 1.f; }   // [-1, 1)

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

Color4F varied(const Color4F& base, const Color4F& variance, Random& random) {
  Color4F c;
  c.r = clamp01(base.r + variance.r * spread(random));
  c.g = clamp01(base.g + variance.g * spread(random));
  c.b = clamp01(base.b + variance.b * spread(random));
  c.a = clamp01(base.a + variance.a * spread(random));
  return c;
}

}  // namespace

ParticleEmitter::ParticleEmitter() : config_(std::make_shared<const ParticleConfig>()) {}

// A null pointer becomes a default config, which is not valid, so reset() leaves the emitter
// inactive and config() still has something to return.
ParticleEmitter::ParticleEmitter(std::shared_ptr<const ParticleConfig> config)
    : config_(config ? std::move(config) : std::make_shared<const ParticleConfig>()) {
  reset();
}

void ParticleEmitter::reset() {
  particles_.clear();
  elapsed_ = 0.0;
  emitCounter_ = 0.0;
  active_ = config_->valid && config_->maxParticles > 0;
  // update() emits no more than the room left below maxParticles, so push_back in emit() stays
  // within this reservation.
  if (active_) particles_.reserve(size_t(config_->maxParticles));
}

void ParticleEmitter::stop() {
  active_ = false;
  emitCounter_ = 0.0;
}

// The order of the rolls is part of the result: with a seeded generator, adding, removing or
// moving one changes what every later roll yields.
void ParticleEmitter::emit(Vec2 origin, Random& random) {
  const ParticleConfig& c = *config_;
  Particle p;
  p.origin = origin;
  p.timeToLive = std::max(0.f, c.life + c.lifeVariance * spread(random));
  p.pos = {c.sourcePositionVariance.x * spread(random), c.sourcePositionVariance.y * spread(random)};

  p.color = varied(c.startColor, c.startColorVariance, random);
  const Color4F end = varied(c.finishColor, c.finishColorVariance, random);
  p.size = std::max(0.f, c.startSize + c.startSizeVariance * spread(random));
  // The marker -1 makes the end size equal the size just rolled, so deltaSize comes out 0; no roll
  // is spent in that case.
  float endSize = c.finishSize == -1.f ? p.size : std::max(0.f, c.finishSize + c.finishSizeVariance * spread(random));
  p.rotation = c.rotationStart + c.rotationStartVariance * spread(random);
  const float endRotation = c.rotationEnd + c.rotationEndVariance * spread(random);
  // Deltas are per second of life; a particle without life never steps, so its deltas stay 0.
  if (p.timeToLive > 0.f) {
    const float inv = 1.f / p.timeToLive;
    p.deltaColor = {(end.r - p.color.r) * inv, (end.g - p.color.g) * inv, (end.b - p.color.b) * inv,
                    (end.a - p.color.a) * inv};
    p.deltaSize = (endSize - p.size) * inv;
    p.deltaRotation = (endRotation - p.rotation) * inv;
  } else {
    p.deltaColor = {0, 0, 0, 0};
  }

  const float angle = degToRad(c.angle + c.angleVariance * spread(random));
  if (c.mode == ParticleConfig::Mode::Gravity) {
    const float speed = c.speed + c.speedVariance * spread(random);
    p.dir = Vec2{std::cos(angle), std::sin(angle)} * speed;
    p.radialAccel = c.radialAccel + c.radialAccelVariance * spread(random);
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * spread(random);
  } else {
    p.angle = angle;
    p.radius = c.maxRadius + c.maxRadiusVariance * spread(random);
    const float endRadius = c.minRadius + c.minRadiusVariance * spread(random);
    p.deltaRadius = p.timeToLive > 0.f ? (endRadius - p.radius) / p.timeToLive : 0.f;
    // Radians per second despite the name, because update() adds it to an angle in radians.
    p.degreesPerSecond = degToRad(c.rotatePerSecond + c.rotatePerSecondVariance * spread(random));
    // Replaces the offset rolled from the source variance: in radius mode the position follows
    // from angle and radius alone.
    p.pos = Vec2{std::cos(p.angle), std::sin(p.angle)} * p.radius;
  }
  particles_.push_back(p);
}

void ParticleEmitter::update(float dt, Vec2 origin, Random& random) {
  if (!(dt > 0.f)) return;
  const ParticleConfig& c = *config_;

  // Age first, then emit: a particle lives exactly its life in whole steps.
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0.f) {
      // The last particle fills the gap and i stays put, so that one is still aged in this step.
      // Particle order is not preserved.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    if (c.mode == ParticleConfig::Mode::Gravity) {
      Vec2 radial;
      const float len = p.pos.length();
      if (len > 0.f) radial = p.pos / len;
      const Vec2 tangential = Vec2{-radial.y, radial.x} * p.tangentialAccel;
      const Vec2 accel = radial * p.radialAccel + tangential + c.gravity;
      p.dir += accel * dt;
      p.pos += p.dir * dt;
    } else {
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      p.pos = Vec2{std::cos(p.angle), std::sin(p.angle)} * p.radius;
    }
    p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
    p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
    p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
    p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }

  if (!active_) return;
  // Only the part of the step inside the duration emits, so a finite emitter gives exactly
  // rate x duration particles whatever the step.
  double emitTime = dt;
  // With duration 1, elapsed 0.9 and a step of 0.25, just 0.1 s counts towards emission.
  if (c.duration >= 0.f) emitTime = std::min<double>(dt, std::max(0.0, double(c.duration) - elapsed_));
  elapsed_ += dt;
  // While the emitter is full no time is added, so a long full spell builds up no burst.
  if (c.emissionRate > 0.f && particles_.size() < size_t(c.maxParticles)) {
    emitCounter_ += emitTime;
    const double interval = 1.0 / double(c.emissionRate);
    // At 10 particles per second, 0.25 s on the counter gives 2 due and leaves 0.05 s for the next
    // step.
    const double due = std::floor(emitCounter_ / interval);
    const size_t room = size_t(c.maxParticles) - particles_.size();
    // Compared as doubles first, since a huge due may not fit in size_t. If room cuts n short, the
    // unspent time stays on the counter.
    const size_t n = due >= double(room) ? room : size_t(due);
    for (size_t k = 0; k < n; ++k) emit(origin, random);
    emitCounter_ -= double(n) * interval;
  }
  if (c.duration >= 0.f && elapsed_ >= double(c.duration)) stop();
}

}  // namespace eng
