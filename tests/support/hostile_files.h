// tests/support/hostile_files.h — pictures made to hurt a reader, and the things that can
// stand at a file's name instead of a file: for the tests of every reader of the player's
// files. Each generator is small (a few hundred KiB at most); header-only, so a test folder
// takes it with the libpng and libjpeg its module links already.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <stdio.h>  // jpeglib.h needs FILE and size_t first
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hostile {

inline void putFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                std::streamsize(bytes.size()));
}

// A valid PNG of w x h, every pixel the same straight-alpha colour.
inline std::vector<uint8_t> png(int w, int h, uint32_t rgba = 0xC8503C80u) {
  std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4)
    for (int k = 0; k < 4; ++k) pixels[i + size_t(k)] = uint8_t(rgba >> (24 - 8 * k));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w);
  image.height = png_uint_32(h);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

inline uint32_t crc(const uint8_t* p, size_t n) { return uint32_t(::crc32(::crc32(0, nullptr, 0), p, uInt(n))); }

// Signature and a well-formed IHDR claiming w x h, then nothing.
inline std::vector<uint8_t> pngHeaderOnly(uint32_t w, uint32_t h) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h})
    for (int k = 3; k >= 0; --k) out.push_back(uint8_t(v >> (8 * k)));
  for (uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);   // 8-bit RGBA, no interlace
  const uint32_t c = crc(out.data() + 12, 17);
  for (int k = 3; k >= 0; --k) out.push_back(uint8_t(c >> (8 * k)));
  return out;
}

// The PNG with the middle of its compressed pixels overwritten (its IDAT's CRC then fails too).
inline std::vector<uint8_t> pngDamagedData(std::vector<uint8_t> bytes) {
  for (size_t pos = 8; pos + 12 <= bytes.size();) {
    const uint32_t length = uint32_t(bytes[pos]) << 24 | uint32_t(bytes[pos + 1]) << 16 | uint32_t(bytes[pos + 2]) << 8 | bytes[pos + 3];
    if (std::memcmp(&bytes[pos + 4], "IDAT", 4) == 0) {
      for (size_t i = pos + 8 + length / 4; i < pos + 8 + length * 3 / 4; ++i) bytes[i] ^= 0x5A;
      break;
    }
    pos += 12 + length;
  }
  return bytes;
}

// A progressive JPEG of side x side whose last scan is repeated `repeats` times: each copy
// makes a decoder go over the whole picture again, for a few hundred bytes of file.
inline std::vector<uint8_t> scanBombJpeg(int side, int repeats) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = JDIMENSION(side);
  info.image_height = JDIMENSION(side);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(size_t(side), 128);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> bytes(buffer, buffer + length);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  size_t lastScan = 0;   // the last start-of-scan marker; the file ends on its end-of-image
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) lastScan = i;
  const std::vector<uint8_t> scan(bytes.begin() + ptrdiff_t(lastScan), bytes.end() - 2);
  bytes.resize(bytes.size() - 2);
  for (int n = 0; n < repeats; ++n) bytes.insert(bytes.end(), scan.begin(), scan.end());
  bytes.push_back(0xFF);
  bytes.push_back(0xD9);
  return bytes;
}

// What can stand at a name the game reads back, instead of the file it wrote.
enum class Kind { Cut, HeaderOnly, DamagedData, HugeHeader, ScanBomb, Folder, Fifo, Symlink, Empty };

// Puts `kind` at `path`; `good` is the PNG the game would have written there. The symbolic
// link points at `linkTarget` (a readable picture elsewhere, which a reader must not follow).
inline void plant(Kind kind, const std::string& path, const std::vector<uint8_t>& good,
                  const std::string& linkTarget = {}) {
  std::filesystem::remove_all(path);
  switch (kind) {
    case Kind::Cut: putFile(path, {good.begin(), good.begin() + ptrdiff_t(good.size() / 2)}); break;
    case Kind::HeaderOnly: putFile(path, {good.begin(), good.begin() + 33}); break;
    case Kind::DamagedData: putFile(path, pngDamagedData(good)); break;
    case Kind::HugeHeader: putFile(path, pngHeaderOnly(100000, 100000)); break;
    case Kind::ScanBomb: putFile(path, scanBombJpeg(4096, 3000)); break;
    case Kind::Folder: std::filesystem::create_directory(path); break;
    case Kind::Fifo: ::mkfifo(path.c_str(), 0600); break;
    case Kind::Symlink:
      putFile(linkTarget, good);
      std::filesystem::create_symlink(linkTarget, path);
      break;
    case Kind::Empty: putFile(path, {}); break;
  }
}

}  // namespace hostile
