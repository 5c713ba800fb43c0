#include <gtest/gtest.h>

#include <memory>

#include "engine/base/random.h"
#include "engine/particles/particle_config.h"
#include "engine/particles/particle_emitter.h"
#include "support/test_support.h"

namespace {

// Steps of 1/16 s and a rate of 8 per second are exact in binary, so counts are exact.
constexpr float kDt = 1.f / 16.f;

eng::ParticleConfig fixture() {
  const std::string text = testsupport::readFile(std::string(VELMORA_TEST_DATA) + "/particles/steady.plist");
  eng::ParticleConfig c = eng::parseParticleConfig(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "steady.plist");
  EXPECT_TRUE(c.valid);
  return c;
}

struct Stepper {
  eng::ParticleEmitter emitter;
  eng::Random random{1234};
  int frames = 0;
  explicit Stepper(const eng::ParticleConfig& c) : emitter(std::make_shared<const eng::ParticleConfig>(c)) {}
  void until(int frame) {
    for (; frames < frame; ++frames) emitter.update(kDt, {0, 0}, random);
  }
};

TEST(ParticleEmitter, CountFollowsRateLifeAndDuration) {
  // The fixture: 8 per second, 2 s of life, 3 s of emission, at most 100.
  Stepper run(fixture());
  const struct { int frame; size_t count; bool active; } timeline[] = {
      {0, 0, true},     {1, 0, true},    {2, 1, true},     {16, 8, true},
      {32, 16, true},   // the first particle (emitted at frame 2) still has 1/8 s to live
      {34, 16, true},   // it died as the 17th was born
      {40, 16, true},   // steady: rate x life
      {48, 16, false},  // 3 s of emission are over: 24 were emitted
      {50, 15, false},  {64, 8, false},  {79, 1, false},   {80, 0, false}, {200, 0, false},
  };
  for (const auto& t : timeline) {
    run.until(t.frame);
    EXPECT_EQ(run.emitter.count(), t.count) << "frame " << t.frame;
    EXPECT_EQ(run.emitter.isActive(), t.active) << "frame " << t.frame;
  }
}

TEST(ParticleEmitter, NeverExceedsMaxParticles) {
  eng::ParticleConfig c = fixture();
  c.maxParticles = 10;
  c.emissionRate = 1000.f;   // many more are due each step than there is room for
  Stepper run(c);
  size_t most = 0;
  for (int f = 1; f <= 48; ++f) {
    run.until(f);
    most = std::max(most, run.emitter.count());
  }
  EXPECT_EQ(most, 10u);
  EXPECT_EQ(run.emitter.count(), 10u);
}

TEST(ParticleEmitter, EndlessEmitterKeepsItsSteadyCount) {
  eng::ParticleConfig c = fixture();
  c.duration = -1.f;
  Stepper run(c);
  for (int frame : {160, 800, 1600}) {
    run.until(frame);
    EXPECT_TRUE(run.emitter.isActive()) << frame;
    EXPECT_EQ(run.emitter.count(), 16u) << frame;
  }
}

TEST(ParticleEmitter, StopKeepsLiveParticlesUntilTheirLifeEnds) {
  Stepper run(fixture());
  run.until(16);
  ASSERT_EQ(run.emitter.count(), 8u);
  run.emitter.stop();
  EXPECT_FALSE(run.emitter.isActive());
  const struct { int frame; size_t count; } after[] = {{17, 8}, {33, 8}, {34, 7}, {47, 1}, {48, 0}, {100, 0}};
  for (const auto& t : after) {
    run.until(t.frame);
    EXPECT_EQ(run.emitter.count(), t.count) << "frame " << t.frame;
  }
}

TEST(ParticleEmitter, ResetStartsAgainWithNoLiveParticles) {
  Stepper run(fixture());
  run.until(60);
  ASSERT_FALSE(run.emitter.isActive());
  run.emitter.reset();
  EXPECT_TRUE(run.emitter.isActive());
  EXPECT_EQ(run.emitter.count(), 0u);
  run.until(60 + 16);
  EXPECT_EQ(run.emitter.count(), 8u);
}

TEST(ParticleEmitter, DamagedOrEmptyConfigsEmitNothing) {
  eng::ParticleConfig zeroMax = fixture();
  zeroMax.maxParticles = 0;
  eng::ParticleConfig zeroRate = fixture();
  zeroRate.emissionRate = 0.f;
  const eng::ParticleConfig cases[] = {eng::ParticleConfig{}, zeroMax, zeroRate};
  for (const auto& c : cases) {
    Stepper run(c);
    run.until(100);
    EXPECT_EQ(run.emitter.count(), 0u);
  }
  eng::ParticleEmitter none;
  EXPECT_FALSE(none.isActive());
}

TEST(ParticleEmitter, GravityModeMovesByStepwiseVelocity) {
  eng::ParticleConfig c = fixture();
  c.angle = 0.f;   // along +x at 100 per second, gravity -10 on y
  c.emissionRate = 16.f;   // one particle on the first step
  c.maxParticles = 1;
  Stepper run(c);
  run.until(1);
  ASSERT_EQ(run.emitter.count(), 1u);
  EXPECT_EQ(run.emitter.particles()[0].pos, (eng::Vec2{0, 0}));
  run.until(17);   // 16 steps of motion
  const eng::Particle& p = run.emitter.particles()[0];
  // Velocity first, then position: y = -g dt^2 n(n+1)/2.
  EXPECT_NEAR(p.pos.x, 100.f, 1e-3f);
  EXPECT_NEAR(p.pos.y, -10.f * kDt * kDt * 16 * 17 / 2, 1e-4f);
  // Over one of its two seconds: half-way in size, spin and colour.
  EXPECT_NEAR(p.size, 20.f, 1e-4f);
  EXPECT_NEAR(p.rotation, 90.f, 1e-3f);
  EXPECT_NEAR(p.color.r, 0.5f, 1e-5f);
  EXPECT_NEAR(p.color.b, 0.5f, 1e-5f);
  EXPECT_NEAR(p.color.a, 0.5f, 1e-5f);
  EXPECT_EQ(p.origin, (eng::Vec2{0, 0}));
}

TEST(ParticleEmitter, RadialAndTangentialAccelerationActAlongAndAcrossTheOffset) {
  const struct { float radial, tangential; float ax, ay; } cases[] = {
      {20.f, 0.f, 20.f, 0.f},    // pushes outwards along +x
      {-20.f, 0.f, -20.f, 0.f},  // pulls back
      {0.f, 20.f, 0.f, 20.f},    // turns counter-clockwise
  };
  for (const auto& t : cases) {
    eng::ParticleConfig c = fixture();
    c.angle = 0.f;
    c.speed = 10.f;
    c.gravity = {0, 0};
    c.radialAccel = t.radial;
    c.tangentialAccel = t.tangential;
    c.emissionRate = 16.f;
    c.maxParticles = 1;
    Stepper run(c);
    run.until(2);   // emitted, then moved once from the origin (no direction yet)
    const eng::Vec2 before = run.emitter.particles()[0].dir;
    run.until(3);
    const eng::Vec2 change = (run.emitter.particles()[0].dir - before) / kDt;
    EXPECT_NEAR(change.x, t.ax, 1e-3f) << t.radial << "," << t.tangential;
    EXPECT_NEAR(change.y, t.ay, 1e-3f) << t.radial << "," << t.tangential;
  }
}

TEST(ParticleEmitter, RadiusModeTurnsWhileTheRadiusShrinks) {
  eng::ParticleConfig c = fixture();
  c.mode = eng::ParticleConfig::Mode::Radius;
  c.angle = 0.f;
  c.maxRadius = 100.f;
  c.minRadius = 0.f;
  c.rotatePerSecond = 90.f;
  c.emissionRate = 16.f;
  c.maxParticles = 1;
  Stepper run(c);
  run.until(1);
  EXPECT_NEAR(run.emitter.particles()[0].pos.x, 100.f, 1e-4f);
  run.until(17);   // one second: a quarter turn, half the radius
  const eng::Vec2 p = run.emitter.particles()[0].pos;
  EXPECT_NEAR(p.x, 0.f, 1e-3f);
  EXPECT_NEAR(p.y, 50.f, 1e-3f);
}

TEST(ParticleEmitter, VariancesStayInRangeAndReplayFromTheSeed) {
  eng::ParticleConfig c = fixture();
  c.sourcePositionVariance = {30.f, 5.f};
  c.lifeVariance = 0.5f;
  c.startSizeVariance = 4.f;
  c.emissionRate = 128.f;
  Stepper a(c), b(c);
  a.until(8);
  b.until(8);
  ASSERT_EQ(a.emitter.count(), 64u);
  ASSERT_EQ(a.emitter.count(), b.emitter.count());
  bool differ = false;
  for (size_t i = 0; i < a.emitter.count(); ++i) {
    const eng::Particle& p = a.emitter.particles()[i];
    EXPECT_EQ(p.pos, b.emitter.particles()[i].pos);
    EXPECT_LE(std::abs(p.pos.x), 30.f);
    EXPECT_LE(std::abs(p.pos.y), 5.f + 100.f * 8 * kDt);   // spread plus the upward travel
    EXPECT_GE(p.size, 6.f - 1e-3f);
    EXPECT_LE(p.timeToLive, 2.5f);
    differ |= p.pos.x != a.emitter.particles()[0].pos.x;
  }
  EXPECT_TRUE(differ);
}

TEST(ParticleEmitter, NewParticlesStartAtTheOriginGiven) {
  eng::ParticleConfig c = fixture();
  c.emissionRate = 16.f;
  c.maxParticles = 2;
  eng::ParticleEmitter e(std::make_shared<const eng::ParticleConfig>(c));
  eng::Random random(7);
  e.update(kDt, {10, 20}, random);
  e.update(kDt, {50, 60}, random);
  ASSERT_EQ(e.count(), 2u);
  EXPECT_EQ(e.particles()[0].origin, (eng::Vec2{10, 20}));
  EXPECT_EQ(e.particles()[1].origin, (eng::Vec2{50, 60}));
}

}  // namespace
