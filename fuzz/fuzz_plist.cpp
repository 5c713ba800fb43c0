// Feeds arbitrary bytes to the particle description reader and reads every field back.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/particles/particle_config.h"

// Parses the bytes as a particle description, stops when it is marked invalid, then checks the
// limits an accepted one must keep and touches its numbers, image bytes and file name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const eng::ParticleConfig c = eng::parseParticleConfig(data, size, "fuzz.plist");
  if (!c.valid) return 0;
  if (c.maxParticles < 0 || c.maxParticles > eng::ParticleConfig::kMaxParticlesCap) __builtin_trap();
  if (c.textureImage.size() > eng::ParticleConfig::kMaxInflatedBytes) __builtin_trap();
  // Written as a negated comparison so that NaN traps too; a plain test for a negative rate would
  // let it through.
  if (!(c.emissionRate >= 0.f)) __builtin_trap();
  // The volatile target keeps the compiler from dropping these reads.
  volatile float sum = c.duration + c.angle + c.life + c.startSize + c.finishSize + c.speed + c.gravity.x +
                       c.startColor.r + c.finishColor.a + c.maxRadius + c.rotatePerSecond;
  unsigned bytes = 0;
  for (uint8_t b : c.textureImage) bytes += b;
  for (char ch : c.textureFileName) bytes += uint8_t(ch);
  (void)sum;
  return int(bytes & 0);
}
