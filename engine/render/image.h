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
// A picture beyond 4096 x 4096 pixels (or 16384 on a side) is refused as out of range.
Image loadImageFile(const std::string& path);
Image decodeImage(const uint8_t* data, size_t size, const std::string& nameForLog);

// Whether a decode accepts a picture of this size.
bool withinDecodeBudget(int width, int height);
// The image itself when a decode would accept it, else a copy scaled down (averaging the
// pixels each new one covers, alpha weighted) to the largest size that fits, same shape.
Image fitDecodeBudget(Image image);

// A PNG the game wrote for itself (a painted feature) read back: only a regular file at the
// path (never through a symbolic link, never waiting on a FIFO), no larger than a PNG inside
// the budget can be, and PNG only, by content. Nothing is logged: on failure `why` says what
// was wrong, and `absent` is set when simply nothing stands at the path.
struct OwnPicture {
  Image image;
  bool absent = false;
  std::string why;
};
OwnPicture loadOwnPng(const std::string& path);

// A picture's size from its header alone (PNG IHDR, JPEG frame header), with the decode's
// budget applied; of a file only the start is read. On failure: one log line, as the decode would give, and a size of 0 x 0.
struct ImageSize {
  int width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};
ImageSize readImageSize(const uint8_t* data, size_t size, const std::string& nameForLog);
ImageSize readImageFileSize(const std::string& path);

// Writes the image. JPEG has no alpha channel: colour is written as is (straight alpha).
// Returns false (with one log line) when the file cannot be written.
bool saveImageFile(const Image& image, const std::string& path, ImageFormat format, int jpegQuality = 90);

}  // namespace eng
