/*
 * Turns an XML property list describing a particle emitter into a ParticleConfig.
 * parseParticleConfig() walks the key and value pairs once: plain numbers go straight into the
 * config through a table, while whole numbers and the embedded image text are held back until the
 * walk ends. The whole numbers are then checked, the image is run through decodeBase64() and
 * inflateCapped(), and the emission rate is derived last because it needs the final particle count
 * and lifespan. Damage found at any step discards everything read so far and returns a default
 * config; a few odd values are only corrected, with a warning.
 */
#include "engine/particles/particle_config.h"

#include <zlib.h>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/log.h"
#include "engine/base/numbers.h"

namespace eng {
namespace {

using FloatRef = float& (*)(ParticleConfig&);

// Ties a key to a function returning a reference to its field, so one loop can fill nested members
// such as startColor.r as easily as direct ones. The lambdas capture nothing, which is what lets
// them convert to plain function pointers in a constexpr table.
struct FloatKey {
  const char* key;
  FloatRef ref;
};

// Every plain number of the description, as the editors name it.
constexpr FloatKey kFloatKeys[] = {
    {"duration", [](ParticleConfig& c) -> float& { return c.duration; }},
    {"emissionRate", [](ParticleConfig& c) -> float& { return c.emissionRate; }},
    {"angle", [](ParticleConfig& c) -> float& { return c.angle; }},
    {"angleVariance", [](ParticleConfig& c) -> float& { return c.angleVariance; }},
    {"particleLifespan", [](ParticleConfig& c) -> float& { return c.life; }},
    {"particleLifespanVariance", [](ParticleConfig& c) -> float& { return c.lifeVariance; }},
    {"startParticleSize", [](ParticleConfig& c) -> float& { return c.startSize; }},
    {"startParticleSizeVariance", [](ParticleConfig& c) -> float& { return c.startSizeVariance; }},
    {"finishParticleSize", [](ParticleConfig& c) -> float& { return c.finishSize; }},
    {"finishParticleSizeVariance", [](ParticleConfig& c) -> float& { return c.finishSizeVariance; }},
    {"rotationStart", [](ParticleConfig& c) -> float& { return c.rotationStart; }},
    {"rotationStartVariance", [](ParticleConfig& c) -> float& { return c.rotationStartVariance; }},
    {"rotationEnd", [](ParticleConfig& c) -> float& { return c.rotationEnd; }},
    {"rotationEndVariance", [](ParticleConfig& c) -> float& { return c.rotationEndVariance; }},
    {"startColorRed", [](ParticleConfig& c) -> float& { return c.startColor.r; }},
    {"startColorGreen", [](ParticleConfig& c) -> float& { return c.startColor.g; }},
    {"startColorBlue", [](ParticleConfig& c) -> float& { return c.startColor.b; }},
    {"startColorAlpha", [](ParticleConfig& c) -> float& { return c.startColor.a; }},
    {"startColorVarianceRed", [](ParticleConfig& c) -> float& { return c.startColorVariance.r; }},
    {"startColorVarianceGreen", [](ParticleConfig& c) -> float& { return c.startColorVariance.g; }},
    {"startColorVarianceBlue", [](ParticleConfig& c) -> float& { return c.startColorVariance.b; }},
    {"startColorVarianceAlpha", [](ParticleConfig& c) -> float& { return c.startColorVariance.a; }},
    {"finishColorRed", [](ParticleConfig& c) -> float& { return c.finishColor.r; }},
    {"finishColorGreen", [](ParticleConfig& c) -> float& { return c.finishColor.g; }},
    {"finishColorBlue", [](ParticleConfig& c) -> float& { return c.finishColor.b; }},
    {"finishColorAlpha", [](ParticleConfig& c) -> float& { return c.finishColor.a; }},
    {"finishColorVarianceRed", [](ParticleConfig& c) -> float& { return c.finishColorVariance.r; }},
    {"finishColorVarianceGreen", [](ParticleConfig& c) -> float& { return c.finishColorVariance.g; }},
    {"finishColorVarianceBlue", [](ParticleConfig& c) -> float& { return c.finishColorVariance.b; }},
    {"finishColorVarianceAlpha", [](ParticleConfig& c) -> float& { return c.finishColorVariance.a; }},
    {"sourcePositionx", [](ParticleConfig& c) -> float& { return c.sourcePosition.x; }},
    {"sourcePositiony", [](ParticleConfig& c) -> float& { return c.sourcePosition.y; }},
    {"sourcePositionVariancex", [](ParticleConfig& c) -> float& { return c.sourcePositionVariance.x; }},
    {"sourcePositionVariancey", [](ParticleConfig& c) -> float& { return c.sourcePositionVariance.y; }},
    {"gravityx", [](ParticleConfig& c) -> float& { return c.gravity.x; }},
    {"gravityy", [](ParticleConfig& c) -> float& { return c.gravity.y; }},
    {"speed", [](ParticleConfig& c) -> float& { return c.speed; }},
    {"speedVariance", [](ParticleConfig& c) -> float& { return c.speedVariance; }},
    {"radialAcceleration", [](ParticleConfig& c) -> float& { return c.radialAccel; }},
    {"radialAccelVariance", [](ParticleConfig& c) -> float& { return c.radialAccelVariance; }},
    {"tangentialAcceleration", [](ParticleConfig& c) -> float& { return c.tangentialAccel; }},
    {"tangentialAccelVariance", [](ParticleConfig& c) -> float& { return c.tangentialAccelVariance; }},
    {"maxRadius", [](ParticleConfig& c) -> float& { return c.maxRadius; }},
    {"maxRadiusVariance", [](ParticleConfig& c) -> float& { return c.maxRadiusVariance; }},
    {"minRadius", [](ParticleConfig& c) -> float& { return c.minRadius; }},
    {"minRadiusVariance", [](ParticleConfig& c) -> float& { return c.minRadiusVariance; }},
    {"rotatePerSecond", [](ParticleConfig& c) -> float& { return c.rotatePerSecond; }},
    {"rotatePerSecondVariance", [](ParticleConfig& c) -> float& { return c.rotatePerSecondVariance; }},
};

// Keys whose numbers are whole: read as numbers, checked after the walk.
enum class IntKey { MaxParticles, EmitterType, PositionType, BlendSource, BlendDestination };
// An entry's position in kIntKeys is also its index into the ints and haveInt arrays of the
// parser, and the checks after the walk run in this order.
struct IntKeyName {
  const char* key;
  IntKey id;
};
constexpr IntKeyName kIntKeys[] = {
    {"maxParticles", IntKey::MaxParticles},
    {"emitterType", IntKey::EmitterType},
    {"positionType", IntKey::PositionType},
    {"blendFuncSource", IntKey::BlendSource},
    {"blendFuncDestination", IntKey::BlendDestination},
};

constexpr uint32_t kGlBlendFactors[] = {0, 1, 0x0300, 0x0301, 0x0302, 0x0303,
                                        0x0304, 0x0305, 0x0306, 0x0307};

// Compares as double, before any conversion, so a fraction such as 1.5 or a negative number
// matches nothing and never reaches the cast to uint32_t.
bool isBlendFactor(double v) {
  for (uint32_t f : kGlBlendFactors) {
    if (v == double(f)) return true;
  }
  return false;
}

// The result points into the caller's text and must not outlive it. strchr also finds the
// terminating zero of its set, so zero bytes at either end are trimmed too.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
  while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
  return s;
}

// A <real> or <integer> element with one finite number in it and nothing else.
bool readNumber(const pugi::xml_node& value, double& out) {
  const std::string_view tag = value.name();
  if (tag != "real" && tag != "integer") return false;
  std::string_view text = trim(value.child_value());
  // One leading plus sign is dropped before parsing: "+5" is read as "5", and a lone "+" is left
  // empty and refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // The limit is that of float, since most values end up in one: 1e39 is a fine double but is
  // refused here. Callers can therefore narrow the result without overflow.
  return parseDecimal(text, out) && std::fabs(out) <= double(FLT_MAX);
}

// Gives the six-bit value 0 to 63, or -1 for anything outside the alphabet. That includes '=',
// which the decoder handles before calling this.
int base64Value(unsigned char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
  if (ch >= '0' && ch <= '9') return ch - '0' + 52;
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  return -1;
}

}  // namespace

// Collects six bits per character and emits three bytes for every four characters: "TWFu" gives
// 19, 22, 5, 46, which together make 0x4D616E, the bytes of "Man". Whitespace is skipped anywhere,
// as property lists wrap long data. On failure out may still hold the bytes decoded so far, so use
// it only when the result is true.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int count = 0;
  bool padding = false;
  for (unsigned char ch : text) {
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
    if (ch == '=') {
      padding = true;
      continue;
    }
    const int v = base64Value(ch);
    if (v < 0 || padding) return false;   // nothing may follow the padding
    bits = (bits << 6) | uint32_t(v);
    if (++count == 4) {
      // The casts keep the low eight bits, so each shift only has to bring its byte to the bottom
      // of the 24 collected bits.
      out.push_back(uint8_t(bits >> 16));
      out.push_back(uint8_t(bits >> 8));
      out.push_back(uint8_t(bits));
      bits = 0;
      count = 0;
    }
  }
  // A single leftover character carries six bits, too few for a byte, so the text was cut or
  // damaged.
  if (count == 1) return false;
  // Two leftover characters hold 12 bits, of which the low 4 are filler: "TQ" gives 1232, and 1232
  // >> 4 is 77, the letter M. Padding itself is not needed to get here.
  if (count == 2) out.push_back(uint8_t(bits >> 4));
  if (count == 3) {
    // Three leftover characters hold 18 bits: two bytes and 2 bits of filler, hence the shifts by
    // 10 and 2.
    out.push_back(uint8_t(bits >> 10));
    out.push_back(uint8_t(bits >> 2));
  }
  return true;
}

// Inflates in chunks and stops as soon as the output would pass maxOutput, so a small input that
// expands enormously cannot exhaust memory. Succeeds only when the stream reaches its proper end;
// otherwise out is left empty. Empty input fails, as does input too long for zlib's 32-bit
// avail_in count.
bool inflateCapped(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out) {
  out.clear();
  if (size == 0 || size > UINT32_MAX) return false;
  z_stream zs;
  // Zeroed allocator fields tell zlib to use its default allocation functions, and inflateInit2
  // reads them, so this must come first.
  std::memset(&zs, 0, sizeof zs);
  // 15 + 32: the largest window, with gzip or zlib headers recognised automatically.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = uInt(size);
  uint8_t chunk[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // Only the output side is reset each round; zlib itself advances next_in and avail_in through
    // the input.
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const size_t produced = sizeof chunk - zs.avail_out;
    // Tested before the append, so out never grows past the limit; output of exactly maxOutput
    // bytes is accepted.
    if (out.size() + produced > maxOutput) {
      // The last chunk may arrive together with Z_STREAM_END, so rc has to be overwritten or the
      // oversized result would pass as a success.
      rc = Z_MEM_ERROR;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
    // No progress with input left over means the stream is truncated.
    if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
      rc = Z_DATA_ERROR;
      break;
    }
  }
  // Each break out of the loop leads here, which frees zlib's state on failure as well as on
  // success.
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    out.clear();
    return false;
  }
  return true;
}

ParticleConfig parseParticleConfig(const uint8_t* data, size_t size, const std::string& nameForLog) {
  ParticleConfig c;
  // Returns a fresh config instead of c, so values read before the damage was found do not leak
  // out.
  auto damaged = [&](const std::string& why) {
    log("particles: %s: %s; the emitter emits nothing", nameForLog.c_str(), why.c_str());
    return ParticleConfig{};
  };

  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(data, size);
  if (!parsed) return damaged(std::string("bad XML (") + parsed.description() + ")");
  // child() on a null node gives another null node, so a missing plist element needs no test of
  // its own.
  const pugi::xml_node dict = doc.child("plist").child("dict");
  if (!dict) return damaged("no <plist><dict>");

  double ints[std::size(kIntKeys)];
  // Records presence apart from the value, because 0 is a legitimate emitterType, positionType and
  // blend factor.
  bool haveInt[std::size(kIntKeys)] = {};
  bool haveEmissionRate = false;
  std::string embedded;
  std::string warning;

  for (pugi::xml_node key = dict.first_child(); key; key = key.next_sibling()) {
    if (key.type() != pugi::node_element) continue;
    // Keys and values alternate as siblings. Any other element in a key's place means the pairs
    // are out of step, and going on would attach values to the wrong names.
    if (std::string_view(key.name()) != "key") return damaged(std::string("<") + key.name() + "> where a <key> belongs");
    pugi::xml_node value = key.next_sibling();
    while (value && value.type() != pugi::node_element) value = value.next_sibling();
    const std::string name(trim(key.child_value()));
    if (!value) return damaged("key " + name + " has no value");
    key = value;   // the walk continues after the value

    bool known = false;
    for (const FloatKey& k : kFloatKeys) {
      if (name != k.key) continue;
      double v;
      if (!readNumber(value, v)) return damaged("key " + name + " is not a finite number");
      k.ref(c) = float(v);
      // Remembered so that a rate given as 0 is kept and not replaced by the derived one below.
      haveEmissionRate |= name == "emissionRate";
      known = true;
      break;
    }
    if (known) continue;
    for (size_t i = 0; i < std::size(kIntKeys); ++i) {
      if (name != kIntKeys[i].key) continue;
      if (!readNumber(value, ints[i])) return damaged("key " + name + " is not a finite number");
      haveInt[i] = true;
      known = true;
      break;
    }
    if (known) continue;
    // Any other key is ignored along with its value, whatever element that is, so additional keys
    // do no harm.
    if (name == "textureFileName" || name == "textureImageData") {
      if (std::string_view(value.name()) != "string") return damaged("key " + name + " is not a <string>");
      (name == "textureFileName" ? c.textureFileName : embedded) = std::string(trim(value.child_value()));
    }
  }

  // Later warnings replace earlier ones, so at most one is logged for each config, the last found
  // in table order.
  for (size_t i = 0; i < std::size(kIntKeys); ++i) {
    const double v = ints[i];
    if (!haveInt[i]) {
      // maxParticles is the only key a description must have; other absent keys leave their fields
      // at the defaults.
      if (kIntKeys[i].id == IntKey::MaxParticles) return damaged("no maxParticles");
      continue;
    }
    switch (kIntKeys[i].id) {
      case IntKey::MaxParticles:
        // The range is tested on the double because converting one that does not fit an int is
        // undefined. A fraction within range is cut off: 10.7 becomes 10.
        if (v < 0 || v > ParticleConfig::kMaxParticlesSane) return damaged("maxParticles " + std::to_string(v) + " is absurd");
        c.maxParticles = int(v);
        // Counts between the cap and the sane limit are lowered with a warning and the emitter
        // still works; only those above the sane limit count as damage.
        if (v > ParticleConfig::kMaxParticlesCap) {
          c.maxParticles = ParticleConfig::kMaxParticlesCap;
          warning = "maxParticles " + std::to_string(int(v)) + " clamped to " + std::to_string(c.maxParticles);
        }
        break;
      case IntKey::EmitterType:
        if (v != 0 && v != 1) return damaged("emitterType " + std::to_string(v) + " is neither 0 nor 1");
        c.mode = v == 0 ? ParticleConfig::Mode::Gravity : ParticleConfig::Mode::Radius;
        break;
      case IntKey::PositionType:
        if (v == 0 || v == 1 || v == 2) {
          c.positionType = int(v);
        } else {
          // c.positionType is not assigned here and keeps the default of ParticleConfig.
          warning = "positionType " + std::to_string(v) + " unknown, free used";
        }
        break;
      case IntKey::BlendSource:
      case IntKey::BlendDestination: {
        // A reference to the chosen field lets source and destination share one check; on a bad
        // value the field keeps its default.
        uint32_t& slot = kIntKeys[i].id == IntKey::BlendSource ? c.blendSource : c.blendDestination;
        if (isBlendFactor(v)) {
          slot = uint32_t(v);
        } else {
          warning = std::string(kIntKeys[i].key) + " " + std::to_string(v) + " is no blend factor, default used";
        }
        break;
      }
    }
  }

  // An empty string counts as no embedded image. The decoding comes after the cheap checks, so a
  // description refused by them costs no decompression.
  if (!embedded.empty()) {
    std::vector<uint8_t> compressed;
    if (!decodeBase64(embedded, compressed)) return damaged("textureImageData is not base64");
    if (!inflateCapped(compressed.data(), compressed.size(), ParticleConfig::kMaxInflatedBytes, c.textureImage)) {
      return damaged("textureImageData does not inflate (damaged, or larger than 16 MB)");
    }
  }

  // A missing rate is chosen so that a full set of particles is replaced once per lifespan: 100
  // particles living 2 seconds give 50 per second. It uses the clamped count, so the loop above
  // must have run. A lifespan of zero or less gives 0 and avoids the division.
  if (!haveEmissionRate) c.emissionRate = c.life > 0.f ? float(c.maxParticles) / c.life : 0.f;
  // Catches a negative rate from the description and a quotient that overflows: 100 particles with
  // a lifespan of 1e-38 would give infinity.
  if (!std::isfinite(c.emissionRate) || c.emissionRate < 0.f) c.emissionRate = 0.f;
  // Set only after every check has passed; each damaged() return above leaves before this.
  c.valid = true;
  if (!warning.empty()) log("particles: %s: %s", nameForLog.c_str(), warning.c_str());
  return c;
}

}  // namespace eng
