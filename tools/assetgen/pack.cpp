// tools/assetgen/pack.cpp — the in-memory pack and its image encoders. PNG goes through
// cairo's stream writer (no time chunk, so the bytes repeat); JPEG through libjpeg at a
// fixed quality with no extra markers.
#include "tools/assetgen/pack.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstring>

#include "engine/base/log.h"

namespace assetgen {

namespace {
// Holds the generated files as bytes in a map keyed by name, which main later reads to fill the
// folder and the archive. Images are encoded first, and images and text alike then end in addFile,
// the one place that changes the map and the duplicate count under the mutex. An encoder reports
// failure as an empty vector, which addImage logs and leaves out of the pack.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::vector<uint8_t> encodePng(cairo_surface_t* surface) {
  std::vector<uint8_t> out;
  cairo_surface_flush(surface);
  // Cairo hands over the PNG in pieces, and the callback appends each to out, so a failure midway
  // can leave partial data that has to be cleared.
  if (cairo_surface_write_to_png_stream(surface, appendBytes, &out) != CAIRO_STATUS_SUCCESS) {
    eng::log("assetgen: PNG encoding failed");
    out.clear();
  }
  return out;
}

std::vector<uint8_t> encodeJpeg(cairo_surface_t* surface, int quality) {
  // Pending drawing must reach the pixel buffer before it is read directly below.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* px = cairo_image_surface_get_data(surface);
  if (px == nullptr || w <= 0 || h <= 0) {
    eng::log("assetgen: JPEG encoding of an empty surface");
    return {};
  }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // The standard libjpeg handler ends the process on a fatal error, so no error return is checked
  // below.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  // With a null buffer and zero size, libjpeg allocates the output itself and grows it as needed.
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Must follow jpeg_set_defaults, which would otherwise reset the quality.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The stride is in bytes and may exceed w * 4, so the row is found on the byte pointer before
    // it is read as 32-bit pixels.
    const auto* src = reinterpret_cast<const uint32_t*>(px + static_cast<size_t>(cinfo.next_scanline) * stride);
    for (int x = 0; x < w; ++x) {
      // Premultiplied ARGB over white, so a transparent corner does not turn black.
      const uint32_t p = src[x];
      const unsigned a = p >> 24;
      // A premultiplied channel never exceeds alpha, so the sum stays within 255: half-transparent
      // red (alpha 128, red 128) becomes 255, 127, 127.
      const unsigned add = 255 - a;
      row[x * 3 + 0] = static_cast<unsigned char>(((p >> 16) & 0xff) + add);
      row[x * 3 + 1] = static_cast<unsigned char>(((p >> 8) & 0xff) + add);
      row[x * 3 + 2] = static_cast<unsigned char>((p & 0xff) + add);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // mem and memSize are final only after jpeg_finish_compress, and destroying the compressor
  // leaves the buffer to be freed here.
  std::vector<uint8_t> out(mem, mem + memSize);
  std::free(mem);
  return out;
}

void Pack::addImage(const std::string& name, cairo_surface_t* surface) {
  // The match is case-sensitive, so any other ending, .jpeg included, is encoded as PNG.
  const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
  std::vector<uint8_t> bytes = jpeg ? encodeJpeg(surface, 88) : encodePng(surface);
  if (bytes.empty()) {
    eng::log("assetgen: %s not added: encoding failed", name.c_str());
    return;
  }
  addFile(name, std::move(bytes));
}

void Pack::addFile(const std::string& name, std::vector<uint8_t> bytes) {
  // One lock spans lookup and store, so two threads cannot both find the same name free.
  std::lock_guard<std::mutex> lock(mutex_);
  if (files_.count(name) != 0) {
    eng::log("assetgen: %s added twice", name.c_str());
    ++duplicates_;
  }
  files_[name] = std::move(bytes);
}

void Pack::addText(const std::string& name, const std::string& text) {
  addFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

bool Pack::has(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return files_.count(name) != 0;
}

}  // namespace assetgen
