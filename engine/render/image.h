// engine/render/image.h — decoded pictures in memory (RGBA8, top row first)
// and their file formats. Decodes PNG and JPEG; encodes PNG (with alpha) and JPEG.
// Depends on: base. No GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

enum class ImageFormat { PNG, JPEG };

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first, straight alpha
  bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes a PNG or JPEG file (by content, not by name). On failure: one log line naming the
// file and the reason, and an empty image.
Image loadImageFile(const std::string& path);
Image decodeImage(const uint8_t* data, size_t size, const std::string& nameForLog);

// Writes the image. JPEG has no alpha channel: colour is written as is (straight alpha).
// Returns false (with one log line) when the file cannot be written.
bool saveImageFile(const Image& image, const std::string& path, ImageFormat format, int jpegQuality = 90);

}  // namespace eng
