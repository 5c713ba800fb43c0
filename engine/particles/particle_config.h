// engine/particles/particle_config.h — a particle description read from its property list
// (the XML plist that particle editors write), as plain values. Reading is a pure function
// from bytes to a struct: no GL, no scene graph, so the fuzzer and the unit tests call it
// directly.
//
// What counts as damaged (one log line naming the file, and a config with `valid` false,
// which emits nothing): XML that does not parse, a root that is not <plist><dict>, a number
// key holding anything but <real>/<integer> with a finite value, a text key holding anything
// but <string>, a missing or absurd maxParticles (above kMaxParticlesSane), embedded texture
// data that is not base64 or not gzip/zlib, or that inflates past kMaxInflatedBytes.
// maxParticles above kMaxParticlesCap is clamped to the cap (one log line, still valid).
// Unknown keys are ignored; missing number keys are 0 (finishParticleSize: -1, the start size).
// Depends on: base, pugixml, zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace eng {

struct ParticleConfig {
  enum class Mode { Gravity = 0, Radius = 1 };
  static constexpr int kMaxParticlesCap = 10000;
  static constexpr double kMaxParticlesSane = 1e6;
  static constexpr size_t kMaxInflatedBytes = 16u << 20;

  bool valid = false;

  int maxParticles = 0;
  float duration = -1.f;        // seconds; negative: endless
  float emissionRate = 0.f;     // particles per second (absent: maxParticles / life)
  Mode mode = Mode::Gravity;
  int positionType = 0;         // 0 free, 1 relative, 2 grouped

  float angle = 0.f, angleVariance = 0.f;   // degrees, counter-clockwise from +x
  float life = 0.f, lifeVariance = 0.f;
  float startSize = 0.f, startSizeVariance = 0.f;
  float finishSize = -1.f, finishSizeVariance = 0.f;   // -1: keeps the start size
  float rotationStart = 0.f, rotationStartVariance = 0.f;   // degrees, clockwise
  float rotationEnd = 0.f, rotationEndVariance = 0.f;
  Color4F startColor{0, 0, 0, 0}, startColorVariance{0, 0, 0, 0};
  Color4F finishColor{0, 0, 0, 0}, finishColorVariance{0, 0, 0, 0};
  Vec2 sourcePosition, sourcePositionVariance;

  // Gravity mode.
  Vec2 gravity;
  float speed = 0.f, speedVariance = 0.f;
  float radialAccel = 0.f, radialAccelVariance = 0.f;
  float tangentialAccel = 0.f, tangentialAccelVariance = 0.f;

  // Radius mode: particles travel from maxRadius to minRadius while turning.
  float maxRadius = 0.f, maxRadiusVariance = 0.f;
  float minRadius = 0.f, minRadiusVariance = 0.f;
  float rotatePerSecond = 0.f, rotatePerSecondVariance = 0.f;

  // GL blend factors as written in the file (meant for straight-alpha textures).
  uint32_t blendSource = 0x0302;        // SRC_ALPHA
  uint32_t blendDestination = 0x0303;   // ONE_MINUS_SRC_ALPHA

  std::string textureFileName;
  std::vector<uint8_t> textureImage;    // the embedded picture, inflated (PNG bytes); may be empty
};

// Never throws. `nameForLog` names the file in the log line.
ParticleConfig parseParticleConfig(const uint8_t* data, size_t size, const std::string& nameForLog);

// Standard base64 (whitespace skipped, '=' padding optional). False on any other character or
// a dangling single symbol.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out);
// Inflates gzip or zlib data (detected by header). False when damaged, truncated, or when the
// output would exceed `maxOutput` bytes.
bool inflateCapped(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out);

}  // namespace eng
