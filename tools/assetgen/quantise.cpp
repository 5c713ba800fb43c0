// tools/assetgen/quantise.cpp — palette pictures through libimagequant, written with libpng.
#include "tools/assetgen/quantise.h"

#include <dlfcn.h>
#include <libimagequant.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <thread>

namespace assetgen {

namespace {

// libimagequant never gives up on its own (minimum quality 0): the PSNR floor alone decides,
// measured the way the renderer sees the picture. It stops adding colours at quality 98.
constexpr int kQualityMin = 0, kQualityMax = 98;
// libimagequant's default trade of time for quality.
constexpr int kSpeed = 4;

struct Palette {
  int entries = 0;
  uint8_t rgba[256][4];
};

void appendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void flushPng(png_structp) {}

// Everything the jump may skip lives outside the function that calls setjmp.
struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

// An 8-bit palette PNG, the translucent entries first so tRNS stops at the last of them.
// No time or text chunk: the same pixels give the same bytes.
bool writePalettePng(int w, int h, const Palette& pal, const std::vector<uint8_t>& indices,
                     std::vector<uint8_t>& out) {
  PngWrite wr;
  wr.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (wr.png == nullptr) return false;
  wr.info = png_create_info_struct(wr.png);
  if (wr.info == nullptr) return false;
  if (setjmp(png_jmpbuf(wr.png))) return false;
  png_set_write_fn(wr.png, &out, appendPng, flushPng);
  png_set_compression_level(wr.png, 9);
  // Filters rarely help index bytes; none is smallest on these pictures.
  png_set_filter(wr.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(wr.png, wr.info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_color colours[256];
  png_byte alphas[256];
  int translucent = 0;
  for (int i = 0; i < pal.entries; ++i) {
    colours[i] = {pal.rgba[i][0], pal.rgba[i][1], pal.rgba[i][2]};
    alphas[i] = pal.rgba[i][3];
    if (alphas[i] != 255) translucent = i + 1;
  }
  png_set_PLTE(wr.png, wr.info, colours, pal.entries);
  if (translucent > 0) png_set_tRNS(wr.png, wr.info, alphas, translucent, nullptr);
  png_write_info(wr.png, wr.info);
  for (int y = 0; y < h; ++y) {
    png_write_row(wr.png, const_cast<png_bytep>(indices.data() + size_t(y) * w));
  }
  png_write_end(wr.png, nullptr);
  return true;
}

// libimagequant spreads its loops over an OpenMP team, whose sums then depend on how many
// threads the machine gives it. Held to one thread (on the calling thread, where OpenMP keeps
// the setting), the same picture gives the same bytes anywhere. Found at run time in the
// runtime libimagequant itself loaded, so no second OpenMP runtime comes in with a compiler
// of another family; a libimagequant built without OpenMP has none to hold.
void holdOpenMpTeamToOne() {
  using SetThreads = void (*)(int);
  if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

struct LiqDone {
  liq_attr* attr = nullptr;
  liq_image* image = nullptr;
  liq_result* result = nullptr;
  ~LiqDone() {
    if (result) liq_result_destroy(result);
    if (image) liq_image_destroy(image);
    if (attr) liq_attr_destroy(attr);
  }
};

}  // namespace

double premultipliedPsnr(const RgbaPicture& a, const RgbaPicture& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 0;
  double sum = 0;
  size_t counted = 0;
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
    const int aa = a.rgba[i + 3], ba = b.rgba[i + 3];
    if (aa == 0 && ba == 0) continue;
    for (int k = 0; k < 3; ++k) {
      const double d = (a.rgba[i + k] * aa - b.rgba[i + k] * ba) / 255.0;
      sum += d * d;
    }
    sum += double(aa - ba) * (aa - ba);
    ++counted;
  }
  if (sum == 0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / (sum / (4.0 * double(counted))));
}

bool decodePng(const std::vector<uint8_t>& bytes, RgbaPicture& out) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
  img.format = PNG_FORMAT_RGBA;
  out.width = int(img.width);
  out.height = int(img.height);
  out.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  return true;
}

Quantised quantise(const RgbaPicture& picture, size_t losslessBytes) {
  holdOpenMpTeamToOne();
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || picture.rgba.size() != size_t(w) * h * 4) return {};
  bool opaque = true, anyClear = false;
  for (size_t i = 3; i < picture.rgba.size(); i += 4) {
    opaque = opaque && picture.rgba[i] == 255;
    anyClear = anyClear || picture.rgba[i] == 0;
  }
  LiqDone liq;
  liq.attr = liq_attr_create();
  if (liq.attr == nullptr) return {};
  // One entry kept free for the wholly transparent pixels (below).
  liq_set_max_colors(liq.attr, anyClear ? 255 : 256);
  liq_set_quality(liq.attr, kQualityMin, kQualityMax);
  liq_set_speed(liq.attr, kSpeed);
  liq.image = liq_image_create_rgba(liq.attr, picture.rgba.data(), w, h, 0);
  if (liq.image == nullptr) return {};
  if (liq_image_quantize(liq.image, liq.attr, &liq.result) != LIQ_OK) return {};
  liq_set_dithering_level(liq.result, 1.0f);
  std::vector<uint8_t> remapped(size_t(w) * h);
  if (liq_write_remapped_image(liq.result, liq.image, remapped.data(), remapped.size()) != LIQ_OK) return {};
  const liq_palette* lp = liq_get_palette(liq.result);
  if (lp == nullptr || lp->count == 0 || lp->count > 256) return {};

  // Translucent entries first (tRNS then covers only them); the order is libimagequant's
  // otherwise, so it stays deterministic.
  int order[256], n = 0;
  for (unsigned i = 0; i < lp->count; ++i) if (!opaque && lp->entries[i].a != 255) order[n++] = int(i);
  for (unsigned i = 0; i < lp->count; ++i) if (opaque || lp->entries[i].a == 255) order[n++] = int(i);
  Palette pal;
  pal.entries = n;
  uint8_t newIndex[256] = {};
  int clearIndex = -1;
  for (int j = 0; j < n; ++j) {
    const liq_color& c = lp->entries[order[j]];
    // An opaque picture stays opaque (the renderer draws those unblended).
    pal.rgba[j][0] = c.r;
    pal.rgba[j][1] = c.g;
    pal.rgba[j][2] = c.b;
    pal.rgba[j][3] = opaque ? 255 : c.a;
    newIndex[order[j]] = uint8_t(j);
    if (pal.rgba[j][3] == 0 && clearIndex < 0) clearIndex = j;
  }
  // What was wholly transparent stays so, exactly: the renderer trims each picture to the box
  // of its visible texels, and dithering must not leave a faint speck outside it.
  if (anyClear && clearIndex < 0) {
    if (pal.entries == 256) return {};
    std::memmove(pal.rgba[1], pal.rgba[0], size_t(pal.entries) * 4);
    for (int j = 0; j < int(lp->count); ++j) newIndex[j] = uint8_t(newIndex[j] + 1);
    pal.rgba[0][0] = pal.rgba[0][1] = pal.rgba[0][2] = pal.rgba[0][3] = 0;
    clearIndex = 0;
    ++pal.entries;
  }
  RgbaPicture back;
  back.width = w;
  back.height = h;
  back.rgba.resize(picture.rgba.size());
  for (size_t p = 0; p < remapped.size(); ++p) {
    uint8_t idx = newIndex[remapped[p]];
    if (picture.rgba[p * 4 + 3] == 0) idx = uint8_t(clearIndex);
    remapped[p] = idx;
    std::memcpy(&back.rgba[p * 4], pal.rgba[idx], 4);
  }
  Quantised q;
  q.psnr = premultipliedPsnr(picture, back);
  if (q.psnr < kMinPsnr) return {{}, q.psnr};
  if (!writePalettePng(w, h, pal, remapped, q.png) || q.png.size() >= losslessBytes) q.png.clear();
  return q;
}

QuantiseReport quantisePictures(std::map<std::string, std::vector<uint8_t>>& files, unsigned threads) {
  std::vector<std::pair<const std::string*, std::vector<uint8_t>*>> work;
  for (auto& [name, bytes] : files) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) work.emplace_back(&name, &bytes);
  }
  // Largest first, so the threads finish together.
  std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.second->size() > b.second->size(); });
  QuantiseReport report;
  for (const auto& w : work) report.bytesBefore += w.second->size();
  std::vector<double> psnr(work.size(), 0);
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, threads); ++t) {
    pool.emplace_back([&] {
      holdOpenMpTeamToOne();
      for (size_t i = next++; i < work.size(); i = next++) {
        std::vector<uint8_t>& bytes = *work[i].second;
        RgbaPicture picture;
        if (!decodePng(bytes, picture)) {
          psnr[i] = -1;
          continue;
        }
        Quantised q = quantise(picture, bytes.size());
        if (!q.png.empty()) {
          bytes = std::move(q.png);
          psnr[i] = q.psnr;
        }
      }
    });
  }
  for (auto& t : pool) t.join();
  report.lowestPsnr = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < work.size(); ++i) {
    ++report.pictures;
    report.bytesAfter += work[i].second->size();
    if (psnr[i] < 0) report.undecodable.push_back(*work[i].first);
    if (psnr[i] > 0) {
      ++report.quantised;
      report.lowestPsnr = std::min(report.lowestPsnr, psnr[i]);
    }
  }
  return report;
}

}  // namespace assetgen
