// A picture of the generated pack, decoded once per test binary: RGBA, straight alpha, top
// row first; empty (0 x 0) when the file is missing or does not decode.
#pragma once

#include <png.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace packimage {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // RGBA, straight alpha, top row first
  uint8_t a(int x, int y) const { return px[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
  const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

inline const Image& load(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Image>> cache;
  auto& slot = cache[name];
  if (!slot) {
    slot = std::make_unique<Image>();
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    const std::string path = std::string(VELMORA_ASSET_DIR) + "/" + name;
    if (png_image_begin_read_from_file(&img, path.c_str()) != 0) {
      img.format = PNG_FORMAT_RGBA;
      slot->w = static_cast<int>(img.width);
      slot->h = static_cast<int>(img.height);
      slot->px.resize(PNG_IMAGE_SIZE(img));
      if (png_image_finish_read(&img, nullptr, slot->px.data(), 0, nullptr) == 0) *slot = Image{};
    }
    png_image_free(&img);
  }
  return *slot;
}

}  // namespace packimage
