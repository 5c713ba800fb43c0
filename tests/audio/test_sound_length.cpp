// How long an MP3 plays, from its frame headers: real frames of each MPEG version and layer,
// the tags and the info frame that hold no sound, junk between frames, and bytes with no
// frame at all.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/sound_length.h"
#include "support/test_support.h"

namespace {

// One frame: a header and zero bytes to its full size. `b1` holds version and layer bits.
void addFrame(std::vector<uint8_t>& out, uint8_t b1, uint8_t b2, size_t bytes) {
  const size_t at = out.size();
  out.resize(at + bytes, 0);
  out[at] = 0xFF;
  out[at + 1] = b1;
  out[at + 2] = b2;
}

std::vector<uint8_t> frames(uint8_t b1, uint8_t b2, size_t bytes, int count) {
  std::vector<uint8_t> out;
  for (int i = 0; i < count; ++i) addFrame(out, b1, b2, bytes);
  return out;
}

TEST(SoundLength, CountsTheSamplesOfEveryFrame) {
  struct Case {
    const char* what;
    uint8_t b1, b2;
    size_t bytes;      // of one frame, from its bitrate and rate
    double seconds;    // of 10 frames
  };
  const Case kCases[] = {
      {"MPEG-1 layer III, 128 kbit/s, 44.1 kHz", 0xFB, 0x90, 417, 10 * 1152 / 44100.0},
      {"MPEG-1 layer III, 128 kbit/s, 48 kHz", 0xFB, 0x94, 384, 10 * 1152 / 48000.0},
      {"MPEG-1 layer II, 192 kbit/s, 48 kHz", 0xFD, 0xA4, 576, 10 * 1152 / 48000.0},
      {"MPEG-1 layer I, 128 kbit/s, 32 kHz", 0xFF, 0x48, 192, 10 * 384 / 32000.0},
      {"MPEG-2 layer III, 32 kbit/s, 22.05 kHz", 0xF3, 0x40, 104, 10 * 576 / 22050.0},
      {"MPEG-2.5 layer III, 8 kbit/s, 8 kHz", 0xE3, 0x18, 72, 10 * 576 / 8000.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = frames(c.b1, c.b2, c.bytes, 10);
    EXPECT_NEAR(eng::mp3Seconds(bytes.data(), bytes.size()), c.seconds, 1e-9);
  }
}

TEST(SoundLength, SkipsTagsInfoFramesAndJunk) {
  const double frame = 1152 / 44100.0;
  const uint8_t id3[] = {'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0};        // a 128-byte tag follows
  std::vector<uint8_t> bytes(sizeof id3 + 128, 0xFF);                   // that looks like sync bytes
  std::copy(id3, id3 + sizeof id3, bytes.begin());
  addFrame(bytes, 0xFB, 0x90, 417);
  const char info[] = "Info";
  std::copy(info, info + 4, bytes.end() - 417 + 36);                    // LAME's header frame: no sound
  for (int i = 0; i < 3; ++i) addFrame(bytes, 0xFB, 0x90, 417);
  bytes.insert(bytes.end(), {0x12, 0x34, 0xFF, 0x00});                  // junk between frames
  for (int i = 0; i < 2; ++i) addFrame(bytes, 0xFB, 0x90, 417);
  const char tag[] = "TAG";
  bytes.insert(bytes.end(), tag, tag + 3);
  bytes.resize(bytes.size() + 125, 0);                                  // an ID3v1 tag at the end
  EXPECT_NEAR(eng::mp3Seconds(bytes.data(), bytes.size()), 5 * frame, 1e-9);
}

TEST(SoundLength, TheGeneratedToneLastsItsTwelveFrames) {
  const std::string tone = testsupport::readFile(std::string(VELMORA_TEST_DATA) + "/tone.mp3");
  ASSERT_FALSE(tone.empty());
  EXPECT_NEAR(eng::mp3Seconds(reinterpret_cast<const uint8_t*>(tone.data()), tone.size()), 12 * 576 / 22050.0, 1e-9);
}

TEST(SoundLength, BytesWithoutAFrameHaveNoLength) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case kCases[] = {
      {"nothing", {}},
      {"text", {'R', 'I', 'F', 'F', 'W', 'A', 'V', 'E'}},
      {"a header cut short", {0xFF, 0xFB, 0x90}},
      {"reserved version", {0xFF, 0xEB, 0x90, 0x00}},
      {"reserved layer", {0xFF, 0xF9, 0x90, 0x00}},
      {"free-format bitrate", {0xFF, 0xFB, 0x00, 0x00}},
      {"bad bitrate", {0xFF, 0xFB, 0xF0, 0x00}},
      {"reserved sample rate", {0xFF, 0xFB, 0x9C, 0x00}},
      {"a tag and nothing after it", {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(eng::mp3Seconds(c.bytes.data(), c.bytes.size()), 0.0);
  }
}

}  // namespace
