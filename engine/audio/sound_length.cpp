// Frame headers are all the length needs: every frame holds a fixed number of samples for
// its version and layer, and its size follows from its bitrate and sample rate. Bytes that
// do not start a valid frame are stepped over one at a time, so junk between frames (or a
// trailing ID3v1 tag) costs nothing but a scan.
#include "engine/audio/sound_length.h"

namespace eng {
namespace {

enum Version { Mpeg25 = 0, Reserved = 1, Mpeg2 = 2, Mpeg1 = 3 };

// kbit/s by [MPEG-1 ? 0 : 1][layer 1..3 - 1][index]; 0 marks free format or a bad index.
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};   // MPEG-1; halved for 2, quartered for 2.5

struct Frame {
  size_t bytes = 0;
  int samples = 0;
  int rate = 0;
};

bool readFrame(const uint8_t* p, size_t left, Frame& f) {
  if (left < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  const int version = (p[1] >> 3) & 3;
  const int layer = 4 - ((p[1] >> 1) & 3);   // 4 means the reserved layer bits 00
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  const int padding = (p[2] >> 1) & 1;
  if (version == Reserved || layer == 4 || rateIndex == 3) return false;
  const int kbps = kBitrates[version == Mpeg1 ? 0 : 1][layer - 1][bitrateIndex];
  if (kbps == 0) return false;
  const int rate = kSampleRates[rateIndex] >> (version == Mpeg1 ? 0 : version == Mpeg2 ? 1 : 2);
  const int bitrate = kbps * 1000;
  if (layer == 1) {
    f.samples = 384;
    f.bytes = size_t((12 * bitrate / rate + padding) * 4);
  } else {
    f.samples = (layer == 3 && version != Mpeg1) ? 576 : 1152;
    f.bytes = size_t(f.samples / 8 * bitrate / rate + padding);
  }
  f.rate = rate;
  return f.bytes >= 4;
}

// A frame that only describes the stream (LAME's Info, Xing, Fraunhofer's VBRI).
bool isInfoFrame(const uint8_t* p, size_t bytes) {
  for (size_t i = 4; i + 4 <= bytes && i < 64; ++i) {
    const uint8_t* q = p + i;
    if ((q[0] == 'X' && q[1] == 'i' && q[2] == 'n' && q[3] == 'g') ||
        (q[0] == 'I' && q[1] == 'n' && q[2] == 'f' && q[3] == 'o') ||
        (q[0] == 'V' && q[1] == 'B' && q[2] == 'R' && q[3] == 'I'))
      return true;
  }
  return false;
}

}  // namespace

double mp3Seconds(const uint8_t* data, size_t size) {
  size_t at = 0;
  if (size >= 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') {
    const size_t tag = (size_t(data[6] & 0x7F) << 21) | (size_t(data[7] & 0x7F) << 14) |
                       (size_t(data[8] & 0x7F) << 7) | size_t(data[9] & 0x7F);
    at = 10 + tag + ((data[5] & 0x10) ? 10 : 0);
  }
  double seconds = 0;
  bool any = false, first = true;
  while (at < size) {
    Frame f;
    if (!readFrame(data + at, size - at, f)) {
      ++at;
      continue;
    }
    const size_t bytes = f.bytes < size - at ? f.bytes : size - at;
    if (!(first && isInfoFrame(data + at, bytes))) seconds += double(f.samples) / f.rate;
    any = true;
    first = false;
    at += bytes;
  }
  return any ? seconds : -1.0;
}

}  // namespace eng
