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
  const std::string dir = path.find('/') == std::string::npos ? std::string() : path.substr(0, path.rfind('/'));
  if (!dir.empty()) eng::FileUtils::createDirectories(dir);
  return eng::saveImageFile(image, path, eng::ImageFormat::PNG);
}

}  // namespace host
