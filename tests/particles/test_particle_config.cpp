/*
 * Checks how a particle plist becomes an eng::ParticleConfig, and the base64 and inflate steps an
 * embedded texture passes through on the way. Small encoders here build the inputs, so the
 * decoders in the engine are tested against data made independently with zlib and a local base64
 * writer. Parsed results are judged on two sides, the fields of the returned config and the lines
 * captured from the log: good input logs nothing, while damaged or odd input logs exactly one line
 * naming the file.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/particles/particle_config.h"
#include "engine/render/image.h"
#include "support/test_support.h"

namespace {

// The emitter tests load the same steady.plist and derive their particle counts from its values,
// so an edit to it affects both sets of tests.
const std::string kFixture = std::string(VELMORA_TEST_DATA) + "/particles/steady.plist";

// A plist around the given keys and values.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits, highest first: "Man" is
// 0x4D616E, giving digits 19, 22, 5, 46, or "TWFu".
std::string base64(const std::vector<uint8_t>& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
  // bytes. It leaves zero, one or two bytes for the branches below.
  for (; i + 2 < in.size(); i += 3) {
    const uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    for (int k = 18; k >= 0; k -= 6) out += abc[(v >> k) & 63];
  }
  // Eight bits need two digits, the second filled up with zero bits, and padding completes the
  // group of four: "M" becomes "TQ==".
  if (in.size() - i == 1) {
    const uint32_t v = in[i] << 16;
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += "==";
  } else if (in.size() - i == 2) {
    // Sixteen bits need three digits and one pad: "Ma" becomes "TWE=".
    const uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += abc[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Deflates everything in one call; windowBits picks the wrapper, 15 for zlib and 15 + 16 for gzip.
// The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
std::vector<uint8_t> compress(const std::vector<uint8_t>& in, int windowBits) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound needs the initialised stream, since the bound depends on its settings. With that
  // much room a single Z_FINISH call can reach Z_STREAM_END.
  std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 32);
  // zlib declares next_in without const by default, though deflate only reads from it.
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}
std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) { return compress(in, 15 + 16); }

// gtest builds a new fixture object for each test, so captured lines do not carry over between
// tests, only between the cases inside one.
class ParticleConfigTest : public ::testing::Test {
 protected:
  eng::ParticleConfig parse(const std::string& text, const std::string& name = "test.plist") {
    return eng::parseParticleConfig(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
  }
  testsupport::LogCapture log_;
};

TEST_F(ParticleConfigTest, ReadsEveryKeyOfTheFixture) {
  const eng::ParticleConfig c = parse(testsupport::readFile(kFixture));
  ASSERT_TRUE(c.valid);
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_EQ(c.maxParticles, 100);
  EXPECT_EQ(c.mode, eng::ParticleConfig::Mode::Gravity);
  EXPECT_EQ(c.positionType, 0);
  // Exact comparison works because all the expected values, 0.5 included, are exact in binary
  // floating point.
  const struct { const char* what; float got, want; } rows[] = {
      {"duration", c.duration, 3.f},          {"emissionRate", c.emissionRate, 8.f},
      {"angle", c.angle, 90.f},               {"speed", c.speed, 100.f},
      {"gravityy", c.gravity.y, -10.f},       {"life", c.life, 2.f},
      {"startSize", c.startSize, 10.f},       {"finishSize", c.finishSize, 30.f},
      {"rotationEnd", c.rotationEnd, 180.f},  {"startColor.g", c.startColor.g, 0.5f},
      {"startColor.a", c.startColor.a, 1.f},  {"finishColor.b", c.finishColor.b, 1.f},
      {"finishColor.a", c.finishColor.a, 0.f}, {"sourcePosition.x", c.sourcePosition.x, 160.f},
      {"sourcePosition.y", c.sourcePosition.y, 240.f},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
  EXPECT_EQ(c.blendSource, 770u);
  EXPECT_EQ(c.blendDestination, 1u);
  EXPECT_EQ(c.textureFileName, "spark.png");
  EXPECT_TRUE(c.textureImage.empty());
}

// The first row expects 50 / 2.5 = 20 particles per second. The second has no lifespan to divide
// by and expects a rate of 0. An absent finish size reads as -1, and absent keys log no warning.
TEST_F(ParticleConfigTest, DefaultsWhenKeysAreAbsent) {
  const struct {
    const char* body;
    float emissionRate;
    float finishSize;
    int positionType;
  } cases[] = {
      // No emission rate: as many particles per second as keep maxParticles alive.
      {"<key>maxParticles</key><integer>50</integer><key>particleLifespan</key><real>2.5</real>", 20.f, -1.f, 0},
      {"<key>maxParticles</key><integer>50</integer>", 0.f, -1.f, 0},
      {"<key>maxParticles</key><integer>5</integer><key>emissionRate</key><real>3</real>"
       "<key>positionType</key><integer>2</integer><key>finishParticleSize</key><real>4</real>",
       3.f, 4.f, 2},
  };
  for (const auto& t : cases) {
    const eng::ParticleConfig c = parse(plist(t.body));
    ASSERT_TRUE(c.valid) << t.body;
    EXPECT_FLOAT_EQ(c.emissionRate, t.emissionRate) << t.body;
    EXPECT_EQ(c.finishSize, t.finishSize) << t.body;
    EXPECT_EQ(c.positionType, t.positionType) << t.body;
  }
  EXPECT_TRUE(log_.lines.empty());
}

// Rows about a single bad key start from a valid maxParticles, so that key is the only possible
// cause. 1e39 is a valid double but exceeds float's maximum of about 3.4e38, and 1e12 does not fit
// a 32-bit int.
TEST_F(ParticleConfigTest, DamagedDescriptionsLogOnceAndEmitNothing) {
  const std::string max = "<key>maxParticles</key><integer>10</integer>";
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty", "", "bad XML"},
      {"bad XML", "<plist><dict><key>maxParticles</key><integer>1</integer>", "bad XML"},
      {"no dict", "<plist><array/></plist>", "no <plist><dict>"},
      {"no maxParticles", plist("<key>duration</key><real>1</real>"), "no maxParticles"},
      {"string for a number", plist(max + "<key>speed</key><string>fast</string>"), "speed"},
      {"text in a real", plist(max + "<key>speed</key><real>12abc</real>"), "speed"},
      {"nan", plist(max + "<key>angle</key><real>nan</real>"), "angle"},
      {"infinity", plist(max + "<key>angle</key><real>inf</real>"), "angle"},
      {"beyond float", plist(max + "<key>angle</key><real>1e39</real>"), "angle"},
      {"key without value", plist(max + "<key>angle</key>"), "no value"},
      {"value without key", plist(max + "<real>1</real>"), "<real>"},
      {"huge maxParticles", plist("<key>maxParticles</key><real>1e12</real>"), "maxParticles"},
      {"negative maxParticles", plist("<key>maxParticles</key><integer>-4</integer>"), "maxParticles"},
      {"unknown emitter type", plist(max + "<key>emitterType</key><integer>7</integer>"), "emitterType"},
      {"number for a file name", plist(max + "<key>textureFileName</key><real>3</real>"), "textureFileName"},
      {"bad base64", plist(max + "<key>textureImageData</key><string>H4sI$$$$</string>"), "base64"},
      {"base64 of no gzip", plist(max + "<key>textureImageData</key><string>aGVsbG8gd29ybGQ=</string>"), "inflate"},
  };
  for (const auto& t : cases) {
    // Without this, lines from earlier rows would add up and the count of one below would fail
    // from the second row on.
    log_.lines.clear();
    const eng::ParticleConfig c = parse(t.text, "broken.plist");
    EXPECT_FALSE(c.valid) << t.what;
    EXPECT_EQ(c.maxParticles, 0) << t.what;
    // ASSERT, not EXPECT, because the next checks index lines[0].
    ASSERT_EQ(log_.lines.size(), 1u) << t.what;
    EXPECT_NE(log_.lines[0].find("broken.plist"), std::string::npos) << log_.lines[0];
    EXPECT_NE(log_.lines[0].find(t.reason), std::string::npos) << t.what << ": " << log_.lines[0];
  }
}

// Unlike damaged input, these keep valid true and replace only the odd value: 50000 particles are
// cut to 10000, and an unknown blend factor or position type ends up at the same 0x0302 or 0 that
// the other rows get with the key absent.
TEST_F(ParticleConfigTest, OddButReadableValuesWarnOnceAndStayUsable) {
  const struct {
    const char* what;
    std::string body;
    int maxParticles;
    uint32_t blendSource;
    int positionType;
  } cases[] = {
      {"too many particles", "<key>maxParticles</key><integer>50000</integer>", 10000, 0x0302, 0},
      {"unknown blend factor",
       "<key>maxParticles</key><integer>5</integer><key>blendFuncSource</key><integer>12345</integer>", 5, 0x0302, 0},
      {"unknown position type",
       "<key>maxParticles</key><integer>5</integer><key>positionType</key><integer>9</integer>", 5, 0x0302, 0},
  };
  for (const auto& t : cases) {
    log_.lines.clear();
    const eng::ParticleConfig c = parse(plist(t.body), "odd.plist");
    EXPECT_TRUE(c.valid) << t.what;
    EXPECT_EQ(c.maxParticles, t.maxParticles) << t.what;
    EXPECT_EQ(c.blendSource, t.blendSource) << t.what;
    EXPECT_EQ(c.positionType, t.positionType) << t.what;
    ASSERT_EQ(log_.lines.size(), 1u) << t.what;
    EXPECT_NE(log_.lines[0].find("odd.plist"), std::string::npos) << log_.lines[0];
  }
}

TEST_F(ParticleConfigTest, EmbeddedGzipTextureInflatesToThePictureItHolds) {
  eng::Image picture;
  picture.width = 3;
  picture.height = 2;
  // Six RGBA pixels, with partial and zero alpha among them, so the final comparison also shows
  // that colours come back unchanged by their alpha.
  picture.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  const testsupport::TempDir dir("velmora-particle");
  const std::string png = dir.file("picture.png");
  ASSERT_TRUE(eng::saveImageFile(picture, png, eng::ImageFormat::PNG));
  const std::string pngText = testsupport::readFile(png);
  const std::vector<uint8_t> pngBytes(pngText.begin(), pngText.end());

  // Editors wrap the base64 over several lines.
  std::string encoded = base64(gzip(pngBytes));
  // The step is 61 because each inserted newline takes a place itself: breaks land at 60, 121,
  // 182, leaving 60 digits per line.
  for (size_t i = 60; i < encoded.size(); i += 61) encoded.insert(i, 1, '\n');
  const eng::ParticleConfig c = parse(plist("<key>maxParticles</key><integer>5</integer>"
                                            "<key>textureImageData</key><string>" + encoded + "</string>"));
  ASSERT_TRUE(c.valid);
  // textureImage holds the inflated PNG file, not pixels; decodeImage is a separate step.
  EXPECT_EQ(c.textureImage, pngBytes);
  const eng::Image decoded = eng::decodeImage(c.textureImage.data(), c.textureImage.size(), "embedded");
  EXPECT_EQ(decoded.width, 3);
  EXPECT_EQ(decoded.height, 2);
  EXPECT_EQ(decoded.rgba, picture.rgba);
  EXPECT_TRUE(log_.lines.empty());
}

// Whitespace is skipped and missing padding accepted, but a lone last digit is refused, as its 6
// bits cannot fill a byte. Digits after padding and the URL-safe "-" and "_" are refused too.
// "Pz8/" and "Pj4+" cover the alphabet's last two digits.
TEST(Base64, DecodesTheStandardAlphabetAndRefusesTheRest) {
  const struct {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"", true, ""},         {"TWFu", true, "Man"},    {"TWE=", true, "Ma"},  {"TQ==", true, "M"},
      {"TWE", true, "Ma"},    {"T W\nF\tu", true, "Man"}, {"Pz8/", true, "???"}, {"Pj4+", true, ">>>"},
      {"T", false, ""},       {"TWFuT", false, ""},     {"TW=u", false, ""},   {"T$Fu", false, ""},
      {"TWFu-_", false, ""},
  };
  for (const auto& t : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(eng::decodeBase64(t.in, out), t.ok) << t.in;
    // The output is compared only for accepted input; what a refusal leaves in it is not checked.
    if (t.ok) {
      EXPECT_EQ(std::string(out.begin(), out.end()), t.out) << t.in;
    }
  }
}

// A cap equal to the exact inflated size must succeed, so the limit is inclusive.
TEST(Inflate, AcceptsGzipAndZlibAndStopsAtTheCap) {
  std::vector<uint8_t> data(100000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 % 251);
  const std::vector<uint8_t> gz = gzip(data), zl = compress(data, 15);
  std::vector<uint8_t> out;
  EXPECT_TRUE(eng::inflateCapped(gz.data(), gz.size(), data.size(), out));
  EXPECT_EQ(out, data);
  EXPECT_TRUE(eng::inflateCapped(zl.data(), zl.size(), data.size(), out));
  EXPECT_EQ(out, data);
  // One byte short of the picture is over the cap: nothing comes back.
  EXPECT_FALSE(eng::inflateCapped(gz.data(), gz.size(), data.size() - 1, out));
  // out still held the full data from the previous success, so this proves that a failed call
  // clears it.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(eng::inflateCapped(gz.data(), gz.size() / 2, data.size(), out));   // truncated
  EXPECT_FALSE(eng::inflateCapped(gz.data(), 0, data.size(), out));
  std::vector<uint8_t> corrupt = gz;
  // Flipping all bits guarantees a changed byte. It lands in the deflate data, where it either
  // breaks the stream or alters the output, which gzip's CRC-32 then exposes.
  corrupt[corrupt.size() / 2] ^= 0xff;
  EXPECT_FALSE(eng::inflateCapped(corrupt.data(), corrupt.size(), data.size(), out));
}

}  // namespace
