// The generator's palette pass: the PSNR floor decides which pictures may lose colours, the
// palette files decode to what was measured, and nothing transparent or opaque changes kind.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "tools/assetgen/quantise.h"

namespace {

using assetgen::RgbaPicture;

RgbaPicture blank(int w, int h) {
  RgbaPicture p;
  p.width = w;
  p.height = h;
  p.rgba.assign(size_t(w) * h * 4, 0);
  return p;
}

void set(RgbaPicture& p, int x, int y, int r, int g, int b, int a) {
  uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
  px[0] = uint8_t(r), px[1] = uint8_t(g), px[2] = uint8_t(b), px[3] = uint8_t(a);
}

// Independent colour in every pixel and channel: no 256 colours come near it.
RgbaPicture noise(int side, bool opaque) {
  RgbaPicture p = blank(side, side);
  std::mt19937 rng(7);
  for (size_t i = 0; i < p.rgba.size(); ++i) p.rgba[i] = uint8_t(rng());
  if (opaque)
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

// What the pack is mostly made of: flat colours with soft, antialiased edges on transparency.
RgbaPicture softDisc(int side) {
  RgbaPicture p = blank(side, side);
  const double c = side / 2.0, r = side * 0.4;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
      if (cover > 0) set(p, x, y, x < c ? 200 : 40, 30, y < c ? 90 : 220, int(std::lround(cover * 255)));
    }
  return p;
}

std::vector<uint8_t> losslessPng(const RgbaPicture& p) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = png_uint_32(p.width);
  img.height = png_uint_32(p.height);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_get_memory_size(img, size, 0, p.rgba.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&img, out.data(), &size, 0, p.rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}
size_t losslessSize(const RgbaPicture& p) { return losslessPng(p).size(); }

int colourType(const std::vector<uint8_t>& png) { return png.size() > 25 ? png[25] : -1; }
bool hasChunk(const std::vector<uint8_t>& png, const char* type) {
  for (size_t i = 8; i + 8 <= png.size();) {
    const uint32_t len = uint32_t(png[i]) << 24 | uint32_t(png[i + 1]) << 16 | uint32_t(png[i + 2]) << 8 | png[i + 3];
    if (std::memcmp(&png[i + 4], type, 4) == 0) return true;
    i += 12 + len;
  }
  return false;
}

TEST(Quantise, PsnrIsOverPremultipliedVisiblePixels) {
  RgbaPicture a = blank(2, 2), b = blank(2, 2);
  set(a, 0, 0, 255, 0, 0, 255);
  set(b, 0, 0, 255, 0, 0, 255);
  EXPECT_TRUE(std::isinf(assetgen::premultipliedPsnr(a, b))) << "the same pictures";
  set(b, 1, 1, 9, 99, 199, 0);   // a colour no one can see
  EXPECT_TRUE(std::isinf(assetgen::premultipliedPsnr(a, b))) << "colour under alpha 0 does not count";

  struct Case {
    int a[4], b[4];
    double db;
  };
  // One visible pixel (the other three are transparent in both and left out of the mean).
  const Case kCases[] = {
      {{255, 0, 0, 255}, {245, 0, 0, 255}, 10 * std::log10(255.0 * 255 * 4 / 100)},   // 10 off in one channel
      {{255, 0, 0, 51}, {205, 0, 0, 51}, 10 * std::log10(255.0 * 255 * 4 / 100)},     // 50 off under alpha 0.2: 10 on screen
      {{0, 0, 0, 255}, {0, 0, 0, 245}, 10 * std::log10(255.0 * 255 * 4 / 100)},       // alpha itself off by 10
  };
  for (const Case& c : kCases) {
    RgbaPicture x = blank(2, 2), y = blank(2, 2);
    set(x, 0, 1, c.a[0], c.a[1], c.a[2], c.a[3]);
    set(y, 0, 1, c.b[0], c.b[1], c.b[2], c.b[3]);
    EXPECT_NEAR(assetgen::premultipliedPsnr(x, y), c.db, 1e-9) << c.b[0] << " " << c.b[3];
  }
  EXPECT_EQ(assetgen::premultipliedPsnr(blank(2, 2), blank(2, 3)), 0) << "pictures of two sizes never pass";
}

// A smooth gradient over two axes and three channels: 256 colours band it (about 34 dB).
RgbaPicture gradient(int side) {
  RgbaPicture p = blank(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) set(p, x, y, x * 255 / (side - 1), y * 255 / (side - 1), x * y * 255 / ((side - 1) * (side - 1)), 255);
  return p;
}

TEST(Quantise, PicturesBelowTheFloorStayLossless) {
  struct Case {
    const char* what;
    RgbaPicture picture;
  };
  const Case kCases[] = {{"opaque noise", noise(64, true)}, {"translucent noise", noise(64, false)}, {"gradient", gradient(256)}};
  for (const Case& c : kCases) {
    const assetgen::Quantised q = assetgen::quantise(c.picture, losslessSize(c.picture));
    EXPECT_TRUE(q.png.empty()) << c.what << ", " << q.psnr << " dB";
    // Measured, and below the floor: the floor decided, not a failure on the way.
    EXPECT_GT(q.psnr, 10) << c.what;
    EXPECT_LT(q.psnr, assetgen::kMinPsnr) << c.what;
  }
}

TEST(Quantise, FlatArtBecomesAPaletteThatDecodesToWhatWasMeasured) {
  const RgbaPicture p = softDisc(96);
  const assetgen::Quantised q = assetgen::quantise(p, losslessSize(p));
  ASSERT_FALSE(q.png.empty()) << q.psnr << " dB";
  EXPECT_EQ(colourType(q.png), PNG_COLOR_TYPE_PALETTE);
  EXPECT_TRUE(hasChunk(q.png, "tRNS"));
  EXPECT_LT(q.png.size(), losslessSize(p));
  RgbaPicture back;
  ASSERT_TRUE(assetgen::decodePng(q.png, back));
  ASSERT_EQ(back.width, p.width);
  ASSERT_EQ(back.height, p.height);
  EXPECT_GE(assetgen::premultipliedPsnr(p, back), assetgen::kMinPsnr);
  EXPECT_DOUBLE_EQ(assetgen::premultipliedPsnr(p, back), q.psnr);
  // The renderer trims to the box of visible texels: what was clear stays clear, and what
  // showed still shows.
  for (size_t i = 3; i < p.rgba.size(); i += 4) {
    ASSERT_EQ(back.rgba[i] == 0, p.rgba[i] == 0) << "pixel " << i / 4;
  }
  EXPECT_EQ(assetgen::quantise(p, losslessSize(p)).png, q.png) << "the same bytes every run";
}

TEST(Quantise, AnOpaquePictureStaysOpaqueAndFewColoursStayExact) {
  // 16 colours scattered pixel by pixel, so the palette file is the smaller one.
  RgbaPicture p = blank(64, 64);
  std::mt19937 rng(3);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const unsigned c = rng() % 16;
      set(p, x, y, (c % 4) * 80, (c / 4) * 80, 120, 255);
    }
  const assetgen::Quantised q = assetgen::quantise(p, losslessSize(p));
  ASSERT_FALSE(q.png.empty());
  EXPECT_FALSE(hasChunk(q.png, "tRNS")) << "no alpha at all, so the renderer still draws it unblended";
  RgbaPicture back;
  ASSERT_TRUE(assetgen::decodePng(q.png, back));
  EXPECT_EQ(back.rgba, p.rgba) << "16 colours fit a palette exactly";
}

TEST(Quantise, APaletteNoSmallerThanTheLosslessFileIsNotTaken) {
  const RgbaPicture p = softDisc(32);
  const assetgen::Quantised q = assetgen::quantise(p, 10);
  EXPECT_TRUE(q.png.empty());
}

TEST(Quantise, ThePackPassRewritesOnlyPicturesThatPassAndReportsThem) {
  std::map<std::string, std::vector<uint8_t>> files;
  files["disc.png"] = losslessPng(softDisc(96));
  files["noise.png"] = losslessPng(noise(48, false));
  files["broken.png"] = {0x89, 'P', 'N', 'G'};
  files["words.plist"] = {'<', 'x', '/', '>'};
  const auto noiseBytes = files["noise.png"], plist = files["words.plist"];
  const size_t discBefore = files["disc.png"].size();
  const assetgen::QuantiseReport r = assetgen::quantisePictures(files, 2);
  EXPECT_EQ(r.pictures, 3);
  EXPECT_EQ(r.quantised, 1);
  EXPECT_EQ(colourType(files["disc.png"]), PNG_COLOR_TYPE_PALETTE);
  EXPECT_LT(files["disc.png"].size(), discBefore);
  EXPECT_EQ(files["noise.png"], noiseBytes);
  EXPECT_EQ(files["words.plist"], plist);
  EXPECT_EQ(r.undecodable, std::vector<std::string>{"broken.png"});
  EXPECT_GE(r.lowestPsnr, assetgen::kMinPsnr);
  EXPECT_LT(r.bytesAfter, r.bytesBefore);
}

}  // namespace
