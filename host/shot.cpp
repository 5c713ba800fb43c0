#include "host/shot.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/files/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"

namespace host {

eng::Image readFrame(eng::Renderer& renderer, int w, int h) {
  std::vector<uint8_t> pixels = renderer.readPixels(0, 0, w, h);
  eng::Image image;
  image.width = w;
  image.height = h;
  image.rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {   // GL rows are bottom-up
    std::copy_n(pixels.begin() + ptrdiff_t(size_t(h - 1 - y) * size_t(w) * 4), size_t(w) * 4,
                image.rgba.begin() + ptrdiff_t(size_t(y) * size_t(w) * 4));
  }
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;   // what the screen shows
  return image;
}

bool writeFrame(eng::Renderer& renderer, int w, int h, const std::string& path) {
  const eng::Image image = readFrame(renderer, w, h);
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
  if (!dir.empty()) eng::FileUtils::createDirectories(dir);
  // A screenshot goes wherever the script says, so no start-up sweep finds the temporary a
  // killed run left beside it: the next shot under the same name takes it away.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  eng::FileUtils::removeStaleTemporaries(dir.empty() ? "." : dir, [&](const std::string& base) { return base == name; });
  return eng::saveImageFile(image, path, eng::ImageFormat::PNG);
}

}  // namespace host
