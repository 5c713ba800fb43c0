// engine/particles/particle_emitter.h — the simulation behind a particle system, without the
// scene graph or GL: emission at the configured rate for the configured duration, particle
// motion in gravity or radius mode, and colour, size and spin over each particle's life.
// The node (particle_system.h) feeds it time and the emitter's origin, and draws the result.
// Depends on: particle_config, base (random).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/random.h"
#include "engine/particles/particle_config.h"

namespace eng {

struct Particle {
  Vec2 pos;      // offset from `origin`
  Vec2 origin;   // where the emitter stood when it emitted this one (the caller's space)
  Color4F color, deltaColor;   // straight alpha, per second
  float size = 0.f, deltaSize = 0.f;
  float rotation = 0.f, deltaRotation = 0.f;   // degrees clockwise
  float timeToLive = 0.f;
  // Gravity mode.
  Vec2 dir;
  float radialAccel = 0.f, tangentialAccel = 0.f;
  // Radius mode (radians).
  float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
};

class ParticleEmitter {
 public:
  ParticleEmitter();   // emits nothing
  explicit ParticleEmitter(std::shared_ptr<const ParticleConfig> config);

  // Ages and moves the live particles (dropping the dead), then emits for this step at
  // `origin`. Emission stops by itself once the duration has passed.
  void update(float dt, Vec2 origin, Random& random);
  void stop();    // no new particles; live ones finish their lives
  void reset();   // emitting again from the start, with no live particles
  bool isActive() const { return active_; }
  size_t count() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  const ParticleConfig& config() const { return *config_; }
  const std::shared_ptr<const ParticleConfig>& sharedConfig() const { return config_; }

 private:
  void emit(Vec2 origin, Random& random);

  std::shared_ptr<const ParticleConfig> config_;
  std::vector<Particle> particles_;
  double elapsed_ = 0.0;
  double emitCounter_ = 0.0;
  bool active_ = false;
};

}  // namespace eng
