// PNG through libpng's simplified API, JPEG through libjpeg with a longjmp error handler.
// Both decoders read the header first and refuse a picture outside the decode budget before
// allocating pixels; the header alone also answers a picture's size without decoding it.
// The budget also bounds the time a decode takes, so no picture holds the frame loop: a PNG
// within it decodes in a fraction of a second, and a JPEG (whose progressive scans and
// markers can repeat without end in a file of modest size) is watched by libjpeg's progress
// monitor and its marker hooks, which give up past a count of scans, markers and rows, or
// as soon as the host asks the program to stop.
#include "engine/render/image.h"

#include <png.h>
#include <stdio.h>  // jpeglib.h needs FILE and size_t first

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <jpeglib.h>

#include "engine/base/log.h"
#include "engine/base/stop_request.h"
#include "engine/files/file_utils.h"

namespace eng {
namespace {

// The decode budget. The game's largest picture is 768 x 1024; a picture beyond a generous
// multiple of that is a broken or hostile file, and decoding it would only exhaust memory.
constexpr long kMaxSide = 16384;
constexpr long kMaxPixels = 4096L * 4096L;
constexpr size_t kMaxDecodedBytes = size_t(kMaxPixels) * 4;

// A progressive JPEG from any encoder has a dozen scans or so (libjpeg's own script: 10);
// hundreds only come from a file made to keep a decoder busy. Likewise for markers that
// carry no pixels (comments, application data).
constexpr int kMaxJpegScans = 100;
constexpr long kMaxJpegMarkers = 1000;
// Every scan of a progressive JPEG goes over the whole picture, so a large one may take
// fewer: the work of all passes together, input and output, in pixels, is bounded by this
// many passes over the largest picture (an ordinary progressive JPEG takes 11).
constexpr double kMaxJpegWork = double(kMaxPixels) * 24;

// As much of a file as its header needs: a PNG's IHDR is in its first 24 bytes, a JPEG's
// frame header comes after its application segments (64 KiB at most each).
constexpr size_t kHeaderBytes = 256 * 1024;
// A PNG inside the budget is at most its pixels stored without compression, plus framing.
constexpr size_t kMaxPngFileBytes = kMaxDecodedBytes + kMaxDecodedBytes / 64 + (1u << 20);

bool fitsBudget(long w, long h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels &&
         size_t(w) * size_t(h) * 4 <= kMaxDecodedBytes;
}

// Where a decode's failure goes: the log (one line naming the file), or a string the caller
// reports in its own words.
struct Failure {
  const std::string& name;
  std::string* quiet = nullptr;
  void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (quiet) *quiet = text;
    else log("image: %s: %s", name.c_str(), text);
  }
};

// One report and false when the picture is outside the budget.
bool withinBudget(long w, long h, const char* format, const Failure& fail) {
  if (fitsBudget(w, h)) return true;
  fail("%s size %ldx%ld is out of range (at most %ld pixels)", format, w, h, kMaxPixels);
  return false;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
unsigned be16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }

constexpr uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
bool isPng(const uint8_t* data, size_t size) { return data && size >= 8 && std::memcmp(data, kPngMagic, 8) == 0; }
bool isJpeg(const uint8_t* data, size_t size) {
  return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// The frame header of a JPEG: the segments before it are skipped by their lengths.
bool jpegFrameSize(const uint8_t* data, size_t size, long& w, long& h) {
  size_t pos = 2;
  while (pos + 4 <= size) {
    if (data[pos] != 0xFF) return false;
    const uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {   // fill byte
      ++pos;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {   // no length
      pos += 2;
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (pos + 9 > size) return false;
      h = long(be16(data + pos + 5));
      w = long(be16(data + pos + 7));
      return true;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;   // the end, or pixels, before any frame
    pos += 2 + be16(data + pos + 2);
  }
  return false;
}

Image decodePng(const uint8_t* data, size_t size, const Failure& fail) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    fail("broken PNG (%s)", png.message);
    return {};
  }
  if (!withinBudget(long(png.width), long(png.height), "PNG", fail)) {
    png_image_free(&png);
    return {};
  }
  png.format = PNG_FORMAT_RGBA;
  Image out;
  out.width = int(png.width);
  out.height = int(png.height);
  out.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
    fail("broken PNG data (%s)", png.message);
    png_image_free(&png);
    return {};
  }
  return out;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegFail(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, err->message);
  std::longjmp(err->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// Everything the jump can skip lives outside the function that calls setjmp.
struct JpegDecode {
  jpeg_decompress_struct info;
  JpegError err;
  jpeg_progress_mgr progress;
  long markers = 0;
  double work = 0;   // pixels gone over, summed over the passes
  bool scanning = true;   // still in jpeg_start_decompress, which reads every scan
  Image out;
  std::vector<JSAMPLE> row;
};

JpegDecode& decodeOf(j_common_ptr info) { return *static_cast<JpegDecode*>(info->client_data); }

[[noreturn]] void jpegGiveUp(j_common_ptr info, const char* why) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::snprintf(err->message, sizeof err->message, "%s", why);
  std::longjmp(err->jump, 1);
}

// Called before every row of every pass, input and output alike.
void jpegProgress(j_common_ptr info) {
  JpegDecode& d = decodeOf(info);
  if (stopRequested()) jpegGiveUp(info, "stopped: the program is quitting");
  if (d.info.input_scan_number > kMaxJpegScans) jpegGiveUp(info, "too many scans");
  // While the scans come in, a call reads one row of MCUs of a scan; afterwards it gives
  // one row of pixels. Either way a pass over the whole picture adds up to its area.
  const double area = double(d.info.image_width) * double(d.info.image_height);
  const double rows = d.scanning ? double(d.info.total_iMCU_rows) : double(d.info.output_height);
  d.work += area / std::max(1.0, rows);
  if (d.work > kMaxJpegWork) jpegGiveUp(info, "too much work for one picture");
}

// Comments and application segments are skipped as libjpeg would, but counted.
boolean jpegCountMarker(j_decompress_ptr info) {
  JpegDecode& d = decodeOf(reinterpret_cast<j_common_ptr>(info));
  if (++d.markers > kMaxJpegMarkers) jpegGiveUp(reinterpret_cast<j_common_ptr>(info), "too many markers");
  if (stopRequested()) jpegGiveUp(reinterpret_cast<j_common_ptr>(info), "stopped: the program is quitting");
  jpeg_source_mgr* src = info->src;
  unsigned length = 0;
  for (int i = 0; i < 2; ++i) {
    // The memory source never suspends: at its end it supplies an end-of-image marker.
    if (src->bytes_in_buffer == 0 && !src->fill_input_buffer(info)) return FALSE;
    length = length << 8 | *src->next_input_byte++;
    --src->bytes_in_buffer;
  }
  if (length > 2) src->skip_input_data(info, long(length - 2));
  return TRUE;
}

bool decodeJpegInto(JpegDecode& d, const uint8_t* data, size_t size, const Failure& fail) {
  d.info.err = jpeg_std_error(&d.err.mgr);
  d.err.mgr.error_exit = jpegFail;
  d.err.mgr.emit_message = jpegQuiet;
  d.err.message[0] = 0;
  if (setjmp(d.err.jump)) {
    fail("JPEG not decoded (%s)", d.err.message);
    jpeg_destroy_decompress(&d.info);
    return false;
  }
  jpeg_create_decompress(&d.info);
  d.info.client_data = &d;
  d.progress.progress_monitor = jpegProgress;
  d.info.progress = &d.progress;
  // APP0 (JFIF) and APP14 (Adobe) say how to read the colour: libjpeg keeps those.
  jpeg_set_marker_processor(&d.info, JPEG_COM, jpegCountMarker);
  for (int app = 1; app < 16; ++app)
    if (app != 14) jpeg_set_marker_processor(&d.info, JPEG_APP0 + app, jpegCountMarker);
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.info, TRUE);
  if (!withinBudget(long(d.info.image_width), long(d.info.image_height), "JPEG", fail)) {
    jpeg_destroy_decompress(&d.info);
    return false;
  }
  d.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d.info);
  d.scanning = false;
  const int w = int(d.info.output_width), h = int(d.info.output_height);
  d.out.width = w;
  d.out.height = h;
  d.out.rgba.assign(size_t(w) * h * 4, 255);
  d.row.resize(size_t(w) * 3);
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW rows[1] = {d.row.data()};
    const int y = int(d.info.output_scanline);
    jpeg_read_scanlines(&d.info, rows, 1);
    uint8_t* dst = d.out.rgba.data() + size_t(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      dst[x * 4 + 0] = d.row[x * 3 + 0];
      dst[x * 4 + 1] = d.row[x * 3 + 1];
      dst[x * 4 + 2] = d.row[x * 3 + 2];
    }
  }
  jpeg_finish_decompress(&d.info);
  jpeg_destroy_decompress(&d.info);
  return true;
}

Image decodeJpeg(const uint8_t* data, size_t size, const Failure& fail) {
  auto d = std::make_unique<JpegDecode>();
  if (!decodeJpegInto(*d, data, size, fail)) return {};
  return std::move(d->out);
}

struct JpegEncode {
  jpeg_compress_struct info;
  JpegError err;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  std::vector<JSAMPLE> row;
};

bool encodeJpegInto(JpegEncode& e, const Image& image, int quality) {
  e.info.err = jpeg_std_error(&e.err.mgr);
  e.err.mgr.error_exit = jpegFail;
  e.err.mgr.emit_message = jpegQuiet;
  e.err.message[0] = 0;
  if (setjmp(e.err.jump)) {
    jpeg_destroy_compress(&e.info);
    return false;
  }
  jpeg_create_compress(&e.info);
  jpeg_mem_dest(&e.info, &e.buffer, &e.length);
  e.info.image_width = JDIMENSION(image.width);
  e.info.image_height = JDIMENSION(image.height);
  e.info.input_components = 3;
  e.info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e.info);
  jpeg_set_quality(&e.info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&e.info, TRUE);
  e.row.resize(size_t(image.width) * 3);
  while (e.info.next_scanline < e.info.image_height) {
    const uint8_t* src = image.rgba.data() + size_t(e.info.next_scanline) * image.width * 4;
    for (int x = 0; x < image.width; ++x) {
      e.row[x * 3 + 0] = src[x * 4 + 0];
      e.row[x * 3 + 1] = src[x * 4 + 1];
      e.row[x * 3 + 2] = src[x * 4 + 2];
    }
    JSAMPROW rows[1] = {e.row.data()};
    jpeg_write_scanlines(&e.info, rows, 1);
  }
  jpeg_finish_compress(&e.info);
  jpeg_destroy_compress(&e.info);
  return true;
}

}  // namespace

namespace {

Image decode(const uint8_t* data, size_t size, bool pngOnly, const Failure& fail) {
  // Within the budget an allocation can still fail (a small address space, many decodes at
  // once); the caller gets the same empty image as for a broken file.
  try {
    if (isPng(data, size)) return decodePng(data, size, fail);
    if (isJpeg(data, size) && !pngOnly) return decodeJpeg(data, size, fail);
  } catch (const std::bad_alloc&) {
    fail("out of memory while decoding");
    return {};
  }
  fail(pngOnly ? "not a PNG (%zu bytes)" : "neither PNG nor JPEG (%zu bytes)", data ? size : size_t(0));
  return {};
}

}  // namespace

Image decodeImage(const uint8_t* data, size_t size, const std::string& nameForLog) {
  return decode(data, size, false, Failure{nameForLog});
}

bool withinDecodeBudget(int width, int height) { return fitsBudget(width, height); }

Image fitDecodeBudget(Image image) {
  if (image.empty() || fitsBudget(image.width, image.height)) return image;
  const double w = image.width, h = image.height;
  const double f = std::min({std::sqrt(double(kMaxPixels) / (w * h)), double(kMaxSide) / w, double(kMaxSide) / h});
  Image out;
  out.width = std::max(1, int(std::floor(w * f)));
  out.height = std::max(1, int(std::floor(h * f)));
  while (!fitsBudget(out.width, out.height)) {   // rounding may leave it a row over
    out.width = std::max(1, out.width - 1);
    out.height = std::max(1, out.height - 1);
  }
  out.rgba.resize(size_t(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    const int y0 = int(int64_t(y) * image.height / out.height);
    const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * image.height / out.height));
    for (int x = 0; x < out.width; ++x) {
      const int x0 = int(int64_t(x) * image.width / out.width);
      const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * image.width / out.width));
      // Colour weighted by alpha, so a transparent pixel's colour does not bleed into the edge.
      uint64_t c[3] = {0, 0, 0}, a = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = image.rgba.data() + (size_t(sy) * image.width + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, p += 4, ++n) {
          for (int k = 0; k < 3; ++k) c[k] += uint64_t(p[k]) * p[3];
          a += p[3];
        }
      }
      uint8_t* q = out.rgba.data() + (size_t(y) * out.width + x) * 4;
      for (int k = 0; k < 3; ++k) q[k] = a ? uint8_t((c[k] + a / 2) / a) : 0;
      q[3] = uint8_t((a + n / 2) / n);
    }
  }
  return out;
}

OwnPicture loadOwnPng(const std::string& path) {
  OwnPicture out;
  const auto bytes = FileUtils::readFile(path, {.followLinks = false, .maxBytes = kMaxPngFileBytes, .quiet = true});
  if (!bytes) {
    const int error = errno;
    out.absent = error == ENOENT;
    out.why = error == ELOOP ? "a symbolic link, not a file"
              : error == EINVAL ? "not a regular file"
              : error == EFBIG  ? "larger than any picture the game writes"
                                : std::strerror(error);
    return out;
  }
  out.image = decode(bytes->data(), bytes->size(), true, Failure{path, &out.why});
  return out;
}

ImageSize readImageSize(const uint8_t* data, size_t size, const std::string& nameForLog) {
  const Failure fail{nameForLog};
  long w = 0, h = 0;
  const char* format = "PNG";
  if (isPng(data, size)) {
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) {
      log("image: %s: broken PNG (no header)", nameForLog.c_str());
      return {};
    }
    w = long(be32(data + 16));
    h = long(be32(data + 20));
  } else if (isJpeg(data, size)) {
    format = "JPEG";
    if (!jpegFrameSize(data, size, w, h)) {
      log("image: %s: broken JPEG (no frame header)", nameForLog.c_str());
      return {};
    }
  } else {
    log("image: %s: neither PNG nor JPEG (%zu bytes)", nameForLog.c_str(), data ? size : size_t(0));
    return {};
  }
  if (!withinBudget(w, h, format, fail)) return {};
  return {int(w), int(h)};
}

namespace {

// `use(bytes, size)` on the file's content; one log line and an empty result when unreadable.
template <class Result, class Use>
Result withFile(const std::string& path, Use&& use, const FileReadOptions& options = {}) {
  const auto bytes = FileUtils::readFile(path, options);
  if (!bytes) {
    log("image: %s: cannot read the file", path.c_str());
    return {};
  }
  return use(bytes->data(), bytes->size());
}

}  // namespace

ImageSize readImageFileSize(const std::string& path) {
  return withFile<ImageSize>(
      path, [&](const uint8_t* data, size_t size) { return readImageSize(data, size, path); },
      {.maxBytes = kHeaderBytes, .startOnly = true});
}

Image loadImageFile(const std::string& path) {
  return withFile<Image>(path, [&](const uint8_t* data, size_t size) { return decodeImage(data, size, path); });
}

bool saveImageFile(const Image& image, const std::string& path, ImageFormat format, int jpegQuality) {
  if (image.empty() || image.rgba.size() < size_t(image.width) * image.height * 4) {
    log("image: %s: nothing to write (empty or short image)", path.c_str());
    return false;
  }
  if (format == ImageFormat::PNG) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t length = 0;
    if (!png_image_write_get_memory_size(png, length, 0, image.rgba.data(), 0, nullptr)) {
      log("image: %s: PNG encoding failed (%s)", path.c_str(), png.message);
      return false;
    }
    std::vector<uint8_t> bytes(length);
    if (!png_image_write_to_memory(&png, bytes.data(), &length, 0, image.rgba.data(), 0, nullptr)) {
      log("image: %s: PNG encoding failed (%s)", path.c_str(), png.message);
      return false;
    }
    // writeFile has said why it could not.
    return FileUtils::writeFileAtomic(path, bytes.data(), length);
  }
  auto e = std::make_unique<JpegEncode>();
  const bool encoded = encodeJpegInto(*e, image, jpegQuality);
  bool written = false;
  if (encoded) written = FileUtils::writeFileAtomic(path, e->buffer, e->length);
  if (e->buffer) free(e->buffer);
  if (!encoded) log("image: %s: JPEG encoding failed (%s)", path.c_str(), e->err.message);
  return encoded && written;   // a failed write: writeFile has said why
}

}  // namespace eng
