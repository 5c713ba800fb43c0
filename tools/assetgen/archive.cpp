// tools/assetgen/archive.cpp — the resource archive (libzip, WinZip AES) and the contact
// sheet. libzip gives each AES entry a fresh random salt, as it should: the archive bytes
// differ from run to run while every file inside is the same.
#include "tools/assetgen/archive.h"

#include <jpeglib.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/base/log.h"
#include "tools/assetgen/draw.h"

namespace assetgen {

namespace {

// 2020-01-01 00:00:00 UTC: every entry gets this time, so nothing depends on the clock.
constexpr time_t kEntryTime = 1577836800;

// The length is compared first, because s.size() - n would wrap round for a string shorter than
// the suffix. Case counts: a name ending in .PNG does not match .png.
bool endsWith(const std::string& s, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// These formats are compressed inside, so deflating them again would cost time for next to no
// gain.
bool isCompressedAlready(const std::string& name) {
  return endsWith(name, ".png") || endsWith(name, ".jpg") || endsWith(name, ".mp3");
}

// A read position over bytes that it only borrows; the vector has to outlive the reader.
struct PngReader {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};
// Cairo expects exactly the requested length or an error. With 100 bytes and the position at 95, a
// request for 8 fails, and the surface then carries an error status for the caller to check.
cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::copy(r->bytes->begin() + static_cast<long>(r->at), r->bytes->begin() + static_cast<long>(r->at + length), data);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// Decodes row by row into a new surface, which the caller has to destroy.
cairo_surface_t* decodeJpeg(const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  // Fixes three bytes per pixel, for grey pictures too. It has to stand between reading the
  // header, which sets the defaults, and starting the decompression.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* dst = cairo_image_surface_get_data(s);
  // Rows are found by the stride in bytes, which may be larger than four times the width.
  const int stride = cairo_image_surface_get_stride(s);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines moves output_scanline on.
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      // RGB24 keeps each pixel in a 32-bit word with the top byte unused: 0x12, 0x34, 0x56 become
      // 0xff123456.
      out[x] = 0xff000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // The pixels were written behind cairo's back, so it has to be told before it draws from them.
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

// Builds the archive under a temporary name and renames it only once it is fully written, so a
// failed build leaves an existing file in place. libzip reads the contents in zip_close, so the
// pack's buffers must stay unchanged until then.
bool writeArchive(const Pack& pack, const std::string& file, const std::string& password) {
  if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) {
    eng::log("assetgen: this libzip cannot encrypt with AES-256");
    return false;
  }
  std::error_code ec;
  // The error code is not looked at here; if the folder is missing, opening the archive fails and
  // is reported.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  const std::string temp = file + ".tmp";
  std::filesystem::remove(temp, ec);
  int err = 0;
  zip_t* za = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (za == nullptr) {
    eng::log("assetgen: cannot create archive %s (libzip error %d)", temp.c_str(), err);
    return false;
  }
  bool ok = true;
  for (const auto& [name, bytes] : pack.files()) {
    // The last argument 0 leaves the bytes with the pack; libzip does not free them.
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    const zip_int64_t idx = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (idx < 0) {
      // A successful add hands the source over to the archive, so it is freed here only when the
      // add failed.
      if (src) zip_source_free(src);
      eng::log("assetgen: cannot add %s to the archive: %s", name.c_str(), zip_strerror(za));
      ok = false;
      break;
    }
    const auto i = static_cast<zip_uint64_t>(idx);
    const bool stored = isCompressedAlready(name);
    if (zip_set_file_compression(za, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 9) != 0 ||
        zip_file_set_encryption(za, i, ZIP_EM_AES_256, password.c_str()) != 0 ||
        zip_file_set_mtime(za, i, kEntryTime, 0) != 0) {
      eng::log("assetgen: cannot set up archive entry %s: %s", name.c_str(), zip_strerror(za));
      ok = false;
      break;
    }
  }
  if (!ok) {
    // Gives up the archive without writing it and releases the handle.
    zip_discard(za);
    std::filesystem::remove(temp, ec);
    return false;
  }
  // Compression, encryption and writing happen here. A failed close leaves the handle open, hence
  // the discard below.
  if (zip_close(za) != 0) {
    eng::log("assetgen: cannot write archive %s: %s", temp.c_str(), zip_strerror(za));
    zip_discard(za);
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    eng::log("assetgen: cannot move the archive into place at %s: %s", file.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

// Decodes the pictures first, since their number fixes the height of the sheet, then draws each
// into its cell and frees it.
bool writeContactSheet(const Pack& pack, const std::string& file) {
  std::vector<std::pair<std::string, cairo_surface_t*>> pictures;
  for (const auto& [name, bytes] : pack.files()) {
    cairo_surface_t* s = nullptr;
    if (endsWith(name, ".png")) {
      PngReader reader{&bytes};
      s = cairo_image_surface_create_from_png_stream(readPng, &reader);
    } else if (endsWith(name, ".jpg")) {
      s = decodeJpeg(bytes);
    } else {
      continue;
    }
    // For data it cannot read, cairo returns a surface in an error state and not null, and that
    // one has to be destroyed too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      eng::log("assetgen: contact sheet skips %s: it does not decode", name.c_str());
      cairo_surface_destroy(s);
      continue;
    }
    pictures.emplace_back(name, s);
  }
  constexpr int kCell = 150, kLabel = 30, kColumns = 14;
  // Rounds up: 14 pictures need one row, 15 need two. With none the result is 0, and the sheet
  // still gets one row of height.
  const int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
  Canvas sheet(kColumns * kCell, std::max(1, rows) * (kCell + kLabel));
  cairo_t* cr = sheet.cr();
  // A checker board shows which parts of a picture are transparent.
  for (int y = 0; y < sheet.height(); y += 10) {
    for (int x = 0; x < sheet.width(); x += 10) {
      cairo_rectangle(cr, x, y, 10, 10);
      setColor(cr, ((x + y) / 10) % 2 ? hex(0xd8d8d8) : hex(0xf4f4f4));
      cairo_fill(cr);
    }
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    // Picture 15 goes to column 1 of row 1, at x 150 and y 180.
    const int cx = static_cast<int>(i % kColumns) * kCell, cy = static_cast<int>(i / kColumns) * (kCell + kLabel);
    cairo_surface_t* s = pictures[i].second;
    const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Fits the longer side into 142, which leaves a margin of 4 all round, and never enlarges. A
    // 300 x 200 picture is scaled by about 0.47.
    const double k = std::min(1.0, (kCell - 8) / std::max(w, h));
    // Keeps the shift and scale to this picture, so the label below is placed in sheet units
    // again.
    cairo_save(cr);
    cairo_translate(cr, cx + (kCell - w * k) / 2, cy + (kCell - h * k) / 2);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_rectangle(cr, cx, cy + kCell, kCell, kLabel);
    setColor(cr, hex(0x202020, 0.85));
    cairo_fill(cr);
    TextStyle label;
    label.size = 10;
    label.bold = false;
    label.maxWidth = kCell - 4;
    drawText(cr, pictures[i].first, cx + kCell / 2.0, cy + kCell + kLabel / 2.0, label);
    cairo_surface_destroy(s);
  }
  const std::vector<uint8_t> png = encodePng(sheet.surface());
  FILE* f = std::fopen(file.c_str(), "wb");
  // A short write counts as a failure as well, so the file may be open or not when this branch
  // runs.
  if (f == nullptr || std::fwrite(png.data(), 1, png.size(), f) != png.size()) {
    eng::log("assetgen: cannot write the contact sheet %s", file.c_str());
    if (f) std::fclose(f);
    return false;
  }
  std::fclose(f);
  return true;
}

}  // namespace assetgen
