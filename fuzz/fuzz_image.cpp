// Feeds arbitrary bytes to the picture decoders (PNG and JPEG, chosen by content) and to the
// size check that reads only a header. A picture that decodes lies within the decode budget,
// has every pixel's four bytes, and has the size the header check gave, if it gave one; every
// byte is read.
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/render/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  const eng::ImageSize header = eng::readImageSize(data, size, "fuzz");
  if (!header.empty() && !eng::withinDecodeBudget(header.width, header.height)) __builtin_trap();
  const eng::Image image = eng::decodeImage(data, size, "fuzz");
  if (image.empty()) return 0;
  if (!eng::withinDecodeBudget(image.width, image.height)) __builtin_trap();
  if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) __builtin_trap();
  // The size check may refuse what the decoder still takes (libjpeg skips stray bytes before
  // a marker, the check does not): the safe side. A size it does give is the picture's.
  if (!header.empty() && (header.width != image.width || header.height != image.height)) __builtin_trap();
  unsigned sum = 0;
  for (uint8_t b : image.rgba) sum += b;
  return int(sum & 0);
}
