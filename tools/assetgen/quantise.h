// tools/assetgen/quantise.h — pictures rewritten as 256-colour palette PNGs (palette + tRNS)
// where that cannot be seen: the pack's pictures are most of the download, and a palette
// picture is about a third of the lossless one. Each picture is quantised with libimagequant,
// decoded back and compared with the lossless original; it keeps the palette only when the
// difference stays at or above kMinPsnr and the file is smaller. Depends on libpng and
// libimagequant only (no engine code: the tests link it as it is); knows nothing of the
// drawing modules.
//
// Deterministic: libimagequant runs on one thread per picture (its OpenMP team is held to
// one), so the bytes do not depend on the machine's core count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

// The floor below which a quantised picture counts as visibly different.
constexpr double kMinPsnr = 40.0;

// Straight RGBA, top row first.
struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Peak signal-to-noise ratio, in dB, of `b` against `a` (same size), over premultiplied
// RGBA: the engine premultiplies every texel at upload, so colour times alpha is what reaches
// the screen, and a colour error under a low alpha weighs only as much as it shows. Only
// pixels visible in either picture count (alpha above 0), so a picture that is mostly empty
// does not dilute its errors. Infinite when the pictures are the same (or nothing shows).
double premultipliedPsnr(const RgbaPicture& a, const RgbaPicture& b);

// A PNG file's pixels; false when it does not decode.
bool decodePng(const std::vector<uint8_t>& png, RgbaPicture& out);

struct Quantised {
  std::vector<uint8_t> png;   // the palette PNG; empty when the picture stays lossless
  double psnr = 0;            // of the palette picture against the original (0 when none was made)
};

// The picture as a palette PNG when that keeps it at or above kMinPsnr; empty `png` when it
// must stay lossless (too many colours for the floor, or no smaller).
Quantised quantise(const RgbaPicture& picture, size_t losslessBytes);

struct QuantiseReport {
  int pictures = 0, quantised = 0;
  size_t bytesBefore = 0, bytesAfter = 0;
  double lowestPsnr = 0;   // of the pictures that were quantised
  std::vector<std::string> undecodable;   // left as they were
};

// Every ".png" among `files`, rewritten in place on `threads` threads where it quantises.
QuantiseReport quantisePictures(std::map<std::string, std::vector<uint8_t>>& files, unsigned threads);

}  // namespace assetgen
