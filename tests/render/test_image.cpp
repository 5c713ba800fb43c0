// Picture files: round trips through both formats, hostile and broken input, and the
// texture cache's handling of names that do not resolve.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "engine/files/file_utils.h"
#include "engine/render/texture_cache.h"
#include "gl_env.h"
#include "support/test_support.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

using testsupport::TempDir;

// Four quadrants of distinct colours with distinct alphas, so a flip or a channel swap shows.
Image quadrants(int side) {
  // Listed top-left, top-right, bottom-left, bottom-right, since row 0 is the top one. The last
  // colour has alpha 0 over yellow, so an exact comparison also proves that colour hidden under
  // alpha 0 survives.
  constexpr Rgba kColours[4] = {{255, 0, 0, 255}, {0, 255, 0, 200}, {0, 0, 255, 100}, {255, 255, 0, 0}};
  Image im;
  im.width = im.height = side;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // The lower half adds 2 and the right half adds 1: with side 8, x = 5 and y = 2 give index
      // 1, green.
      const Rgba& c = kColours[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)];
      for (int k = 0; k < 4; ++k) im.rgba.push_back(uint8_t(c[k]));
    }
  return im;
}

// The result is dereferenced without a check, so the path must name a file that can be read; the
// callers pass files just written or test fixtures.
std::vector<uint8_t> bytesOf(const std::string& path) { return *FileUtils::readFile(path); }

TEST(ImageFiles, PngRoundTripIsExactIncludingAlpha) {
  TempDir dir;
  const Image original = quadrants(16);
  ASSERT_TRUE(saveImageFile(original, dir.file("q.png"), ImageFormat::PNG));
  const Image loaded = loadImageFile(dir.file("q.png"));
  EXPECT_EQ(loaded.width, 16);
  EXPECT_EQ(loaded.height, 16);
  EXPECT_EQ(loaded.rgba, original.rgba);
}

TEST(ImageFiles, JpegRoundTripKeepsColourAsIsAndIsOpaque) {
  TempDir dir;
  const Image original = quadrants(32);
  ASSERT_TRUE(saveImageFile(original, dir.file("q.jpg"), ImageFormat::JPEG, 95));
  const Image loaded = loadImageFile(dir.file("q.jpg"));
  ASSERT_EQ(loaded.width, 32);
  ASSERT_EQ(loaded.height, 32);
  // Sample the middle of each quadrant: lossy, so within 8 levels; alpha is dropped.
  struct Probe {
    int x, y;
    Rgba colour;
  };
  // Each probe sits in the middle of a 16 x 16 quadrant, far from the edges where JPEG blurs
  // neighbouring colours. The last one expects opaque yellow although its source alpha is 0: the
  // colour must be saved without being multiplied by alpha.
  constexpr Probe kProbes[] = {
      {8, 8, {255, 0, 0, 255}}, {24, 8, {0, 255, 0, 255}}, {8, 24, {0, 0, 255, 255}}, {24, 24, {255, 255, 0, 255}}};
  for (const Probe& p : kProbes) {
    // Rows are tightly packed, 4 bytes a pixel: probe (24, 8) starts at byte (8 * 32 + 24) * 4 =
    // 1120.
    const uint8_t* px = &loaded.rgba[(size_t(p.y) * 32 + p.x) * 4];
    EXPECT_TRUE(near({px[0], px[1], px[2], px[3]}, p.colour, 8)) << p.x << "," << p.y;
  }
}

TEST(ImageFiles, FormatIsChosenByContentNotName) {
  TempDir dir;
  // The format argument decides what is written and the name only misleads. An exact match
  // afterwards also rules out a pass through lossy JPEG.
  ASSERT_TRUE(saveImageFile(quadrants(8), dir.file("really_png.jpg"), ImageFormat::PNG));
  const Image loaded = loadImageFile(dir.file("really_png.jpg"));
  EXPECT_EQ(loaded.rgba, quadrants(8).rgba);
}

// The pack's pictures are palette PNGs with a tRNS chunk; other encoders pack small palettes
// below 8 bits a pixel. Both fixtures are 4 x 2 pixels over the palette red, green at alpha
// 128, blue at alpha 0 and white (no tRNS entry: opaque), rows 0 1 2 3 and 3 2 1 0. Every
// reader gives them as straight RGBA, like any other PNG.
TEST(ImageFiles, PaletteWithTransparencyDecodesToStraightRgba) {
  constexpr Rgba kPalette[4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 255}};
  constexpr int kIndex[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
  for (const char* fixture : {"palette_trns_8bit.png", "palette_trns_2bit.png"}) {
    SCOPED_TRACE(fixture);
    const std::string path = std::string(VELMORA_TEST_DATA) + "/" + fixture;
    const auto bytes = bytesOf(path);
    // The same file goes through every reader: from memory, by path, through the painted-file
    // reader and, for the size alone, through the header reader.
    const Image viaDecode = decodeImage(bytes.data(), bytes.size(), fixture);
    const Image viaFile = loadImageFile(path);
    const OwnPicture viaOwn = loadOwnPng(path);   // the painted-file reader
    const ImageSize size = readImageSize(bytes.data(), bytes.size(), fixture);
    EXPECT_EQ(size.width, 4);
    EXPECT_EQ(size.height, 2);
    ASSERT_EQ(viaDecode.width, 4);
    ASSERT_EQ(viaDecode.height, 2);
    ASSERT_EQ(viaDecode.rgba.size(), 4u * 2 * 4);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        // Row 1 runs the palette backwards, so its first pixel is index 3, white. A reader that
        // unpacks the 2-bit indices in the wrong order within a byte fails here.
        const Rgba& want = kPalette[kIndex[y][x]];
        const uint8_t* px = &viaDecode.rgba[(size_t(y) * 4 + x) * 4];
        EXPECT_EQ(int(px[3]), want[3]) << x << "," << y;
        // Under alpha 0 the colour cannot show (textures are premultiplied at upload).
        if (want[3] != 0) {
          for (int k = 0; k < 3; ++k) EXPECT_EQ(int(px[k]), want[k]) << x << "," << y << " channel " << k;
        }
      }
    // Whole buffers are compared, so the readers must also agree on the colour under alpha 0,
    // which the loop above leaves open.
    EXPECT_EQ(viaFile.rgba, viaDecode.rgba);
    EXPECT_TRUE(viaOwn.why.empty()) << viaOwn.why;
    EXPECT_EQ(viaOwn.image.rgba, viaDecode.rgba);
  }
}

// A PNG with a valid signature and IHDR (correct CRC) but enormous dimensions.
std::vector<uint8_t> pngHeaderOnly(uint32_t w, uint32_t h) {
  // The 8 signature bytes, then the IHDR chunk's length (13) at offset 8 and its type at offset
  // 12.
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  auto be32 = [&](uint32_t v) {
    // PNG integers are big-endian, so the top byte goes first: 20000 is written as 00 00 4E 20.
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
  };
  be32(w);
  be32(h);
  // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods, all 0.
  for (uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
  // A chunk's CRC covers its type and data but not its length: from offset 12, 4 + 13 = 17 bytes.
  // It is computed before be32 appends, so the pointer into the vector is still valid.
  be32(uint32_t(crc32(0, out.data() + 12, 17)));
  // An empty IDAT and IEND, so the header is read completely before any pixel data.
  for (const char* type : {"IDAT", "IEND"}) {
    be32(0);
    // Taken after the length is written, so that the CRC below covers just the four type bytes.
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    be32(uint32_t(crc32(0, out.data() + at, 4)));
  }
  return out;
}

TEST(ImageFiles, BrokenInputGivesOneLogLineNamingTheFileAndAnEmptyImage) {
  TempDir dir;
  ASSERT_TRUE(saveImageFile(quadrants(16), dir.file("good.png"), ImageFormat::PNG));
  ASSERT_TRUE(saveImageFile(quadrants(16), dir.file("good.jpg"), ImageFormat::JPEG));
  const auto png = bytesOf(dir.file("good.png"));
  auto jpeg = bytesOf(dir.file("good.jpg"));
  // The same JPEG claiming 20000 x 20000 pixels (SOF0: marker, length, precision, height, width).
  auto hugeJpeg = jpeg;
  // Patches the first SOF0 marker found and stops. The marker takes bytes i and i + 1, the length
  // i + 2 and i + 3, the precision i + 4, so height starts at i + 5 and width at i + 7. 0x4E20 is
  // 20000, and the loop bound keeps i + 8 inside the buffer.
  for (size_t i = 0; i + 9 < hugeJpeg.size(); ++i)
    if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
      hugeJpeg[i + 5] = 0x4E, hugeJpeg[i + 6] = 0x20, hugeJpeg[i + 7] = 0x4E, hugeJpeg[i + 8] = 0x20;
      break;
    }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // The reasons are matched case-sensitively, so "PNG" or "JPEG" cannot be satisfied by the
  // lower-case extension in the logged name. huge.png has few pixels (20000 x 16) and is refused
  // for its side alone, while overbudget.png is one column wider than the 4096 x 4096 that the
  // size test below accepts.
  const Case kCases[] = {
      {"empty.png", {}, "neither"},
      {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "neither"},
      {"truncated.png", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)), "PNG"},
      {"truncated.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 3)), "JPEG"},
      {"huge.png", pngHeaderOnly(20000, 16), "out of range"},
      {"square.png", pngHeaderOnly(16384, 16384), "out of range"},
      {"overbudget.png", pngHeaderOnly(4097, 4096), "out of range"},
      {"huge.jpg", hugeJpeg, "out of range"},
      {"zero.png", pngHeaderOnly(0, 0), "PNG"},
  };
  for (const Case& c : kCases) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the load.
    std::ofstream(dir.file(c.name), std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    // A new capture for each case, so the single line expected below belongs to this file.
    LogCapture logs;
    const Image image = loadImageFile(dir.file(c.name));
    EXPECT_TRUE(image.empty()) << c.name;
    EXPECT_TRUE(image.rgba.empty()) << c.name;
    ASSERT_EQ(logs.lines.size(), 1u) << c.name;
    EXPECT_NE(logs.lines[0].find(c.name), std::string::npos) << logs.lines[0];
    EXPECT_NE(logs.lines[0].find(c.reason), std::string::npos) << logs.lines[0];
  }
  LogCapture logs;
  EXPECT_TRUE(loadImageFile(dir.file("absent.png")).empty());
  EXPECT_EQ(logs.lines.size(), 1u);
}

TEST(ImageFiles, SizeComesFromTheHeaderAloneWithTheDecodeBudget) {
  TempDir dir;
  ASSERT_TRUE(saveImageFile(quadrants(6), dir.file("six.png"), ImageFormat::PNG));
  Image wide = quadrants(8);
  // 16 x 4 is 64 pixels, as many as 8 x 8, so the buffer still has the right length. The picture
  // is scrambled, but only its size matters, and unequal sides show a swap of width and height.
  wide.width = 16;
  wide.height = 4;
  ASSERT_TRUE(saveImageFile(wide, dir.file("wide.jpg"), ImageFormat::JPEG));
  const auto png = bytesOf(dir.file("six.png"));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int width, height;
    const char* reason;   // of the one log line, when the size is refused
  };
  // cut.png keeps 20 bytes: signature 8, chunk length 4, type 4 and width 4, so it ends just
  // before the height. cut.jpg stops inside its first segment, before any frame header could give
  // a size.
  const Case kCases[] = {
      {"six.png", png, 6, 6, nullptr},
      {"wide.jpg", bytesOf(dir.file("wide.jpg")), 16, 4, nullptr},
      // At the budget, and claimed only: the header is all that is read.
      {"limit.png", pngHeaderOnly(4096, 4096), 4096, 4096, nullptr},
      {"square.png", pngHeaderOnly(16384, 16384), 0, 0, "out of range"},
      {"overbudget.png", pngHeaderOnly(4097, 4096), 0, 0, "out of range"},
      {"zero.png", pngHeaderOnly(0, 7), 0, 0, "out of range"},
      {"cut.png", std::vector<uint8_t>(png.begin(), png.begin() + 20), 0, 0, "PNG"},
      {"cut.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'}, 0, 0, "JPEG"},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, 0, 0, "neither"},
  };
  for (const Case& c : kCases) {
    std::ofstream(dir.file(c.name), std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    LogCapture logs;
    const ImageSize size = readImageFileSize(dir.file(c.name));
    EXPECT_EQ(size.width, c.width) << c.name;
    EXPECT_EQ(size.height, c.height) << c.name;
    // A null reason marks an accepted size, which must leave the log silent.
    if (!c.reason) {
      EXPECT_TRUE(logs.lines.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(logs.lines.size(), 1u) << c.name;
    EXPECT_NE(logs.lines[0].find(c.name), std::string::npos) << logs.lines[0];
    EXPECT_NE(logs.lines[0].find(c.reason), std::string::npos) << logs.lines[0];
  }
}

TEST(ImageFiles, SavingFailsCleanlyWithALogLine) {
  TempDir dir;
  struct Case {
    const char* name;
    Image image;
    std::string path;
  };
  // The short buffer holds 8 bytes where 4 x 4 RGBA needs 64; the last path lies in directories
  // that were never created.
  const Case kCases[] = {
      {"empty image", Image{}, dir.file("x.png")},
      {"short pixel buffer", Image{4, 4, std::vector<uint8_t>(8)}, dir.file("y.png")},
      {"unwritable place", quadrants(4), dir.file("no/such/dir/z.jpg")},
  };
  for (const Case& c : kCases) {
    LogCapture logs;
    EXPECT_FALSE(saveImageFile(c.image, c.path, c.path.ends_with(".png") ? ImageFormat::PNG : ImageFormat::JPEG))
        << c.name;
    EXPECT_GE(logs.lines.size(), 1u) << c.name;
  }
}

// Gives each test a directory of its own with two good pictures, a text file posing as a PNG and a
// PNG whose header claims too many pixels. Tests build their own TextureCache over files, so no
// cached entry passes from one to another.
class TextureCacheTest : public GlTest {
 protected:
  void SetUp() override {
    // The base class goes first: it makes the GL context current and creates the renderer that
    // these tests draw with.
    GlTest::SetUp();
    files.setSearchPaths({dir.str()});
    ASSERT_TRUE(saveImageFile(quadrants(4), dir.file("a.png"), ImageFormat::PNG));
    ASSERT_TRUE(saveImageFile(quadrants(8), dir.file("b.png"), ImageFormat::PNG));
    std::ofstream(dir.file("broken.png")) << "not a picture";
    const auto huge = pngHeaderOnly(16384, 16384);
    std::ofstream(dir.file("huge.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(huge.data()), std::streamsize(huge.size()));
  }
  TempDir dir;
  FileUtils files;
};

TEST_F(TextureCacheTest, CachesByNameAndSharesTheTexture) {
  TextureCache cache(files);
  auto a = cache.addImage("a.png");
  EXPECT_FALSE(a->isPlaceholder());
  EXPECT_EQ(a->contentSize(), Size(4, 4));
  EXPECT_EQ(a->key(), "a.png");
  EXPECT_EQ(cache.addImage("a.png"), a);
  EXPECT_EQ(cache.find("a.png"), a);
  // b.png exists on disk, but find only looks among cached entries and loads nothing.
  EXPECT_EQ(cache.find("b.png"), nullptr);
  EXPECT_EQ(cache.size(), 1u);
}

TEST_F(TextureCacheTest, APictureWaitsWithItsHeaderSizeUntilFirstUseAndIsDecodedOnce) {
  TextureCache cache(files);
  auto b = cache.addImage("b.png");
  EXPECT_EQ(b->contentSize(), Size(8, 8));
  // Must be checked before glName, since asking for the GL name is what triggers the decode.
  EXPECT_FALSE(b->isLoaded());
  const unsigned name = b->glName();   // what the renderer asks when it draws it
  EXPECT_TRUE(b->isLoaded());
  EXPECT_NE(name, 0u);
  EXPECT_FALSE(b->isPlaceholder());
  // Decoded once: the file is no longer needed.
  fs::remove(dir.file("b.png"));
  EXPECT_EQ(b->glName(), name);
  // Its pixels, premultiplied, drawn full size: the transparent quadrant stays black.
  renderer->beginFrame(kWindowSide, kWindowSide);
  renderer->drawQuad(b.get(), quadAt(0, 0, 8, 8), BlendFunc::premultiplied());
  // Pixel y counts from the bottom, so y = 6 of 8 is the second row from the top of the picture.
  EXPECT_TRUE(near(pixelAt(*renderer, 1, 6), {255, 0, 0, 255}, 1));   // top-left: red
  EXPECT_TRUE(near(pixelAt(*renderer, 6, 1), {0, 0, 0, 255}, 1));     // bottom-right: alpha 0
  renderer->endFrame();
}

TEST_F(TextureCacheTest, BrokenPixelsBehindAGoodHeaderShowThePlaceholderOnceDrawn) {
  const auto png = bytesOf(dir.file("b.png"));
  // Dropping 20 bytes removes the 12-byte IEND chunk, the 4-byte CRC before it and the last 4
  // bytes of compressed data; the header stays whole.
  std::ofstream(dir.file("cut.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size() - 20));
  TextureCache cache(files);
  LogCapture logs;
  auto cut = cache.addImage("cut.png");
  EXPECT_TRUE(logs.lines.empty());   // the header is sound
  EXPECT_EQ(cut->contentSize(), Size(8, 8));
  EXPECT_FALSE(cut->isPlaceholder());
  // A null entry and a repeated texture are both allowed in the list. The single log line below
  // shows that the repeat is not reported a second time.
  Texture2D::loadAll({cut.get(), nullptr, cut.get()});
  EXPECT_TRUE(cut->isLoaded());
  EXPECT_TRUE(cut->isPlaceholder());
  EXPECT_EQ(cut->contentSize(), Size(8, 8));   // the layout made from the header stands
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_NE(logs.lines[0].find("cut.png"), std::string::npos) << logs.lines[0];
  EXPECT_NE(cut->glName(), 0u);
}

TEST_F(TextureCacheTest, ManyPicturesLoadTogetherEachWithItsOwnPixels) {
  // More pictures than most machines have cores, so some threads decode several.
  constexpr int kCount = 24;
  TextureCache cache(files);
  std::vector<TexturePtr> textures;
  std::vector<const Texture2D*> list;
  for (int i = 0; i < kCount; ++i) {
    const std::string name = "solid" + std::to_string(i) + ".png";
    Image im;
    // Widths run from 2 to 25 and red from 0 to 230, so each picture differs in size and colour,
    // and a result handed to the wrong texture shows.
    im.width = 2 + i;
    im.height = 3;
    im.rgba.resize(size_t(im.width) * 3 * 4);
    for (size_t p = 0; p < im.rgba.size(); p += 4) {
      im.rgba[p] = uint8_t(i * 10);
      im.rgba[p + 1] = 0;
      im.rgba[p + 2] = uint8_t(255 - i * 10);
      im.rgba[p + 3] = 255;
    }
    ASSERT_TRUE(saveImageFile(im, dir.file(name), ImageFormat::PNG));
    textures.push_back(cache.addImage(name));
    // The raw pointers stay valid because textures owns the objects; growing that vector moves
    // only the shared pointers.
    list.push_back(textures.back().get());
  }
  Texture2D::loadAll(list);
  renderer->beginFrame(kWindowSide, kWindowSide);
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(textures[i]->isLoaded()) << i;
    EXPECT_EQ(textures[i]->contentSize(), Size(float(2 + i), 3)) << i;
    // 24 quads of 4 pixels take 96 of the 128 across, so none overlap or leave the window.
    renderer->drawQuad(textures[i].get(), quadAt(i * 4, 0, 4, 4, {255, 255, 255, 255}), BlendFunc::premultiplied());
  }
  for (int i = 0; i < kCount; ++i)
    EXPECT_TRUE(near(pixelAt(*renderer, i * 4 + 2, 2), {i * 10, 0, 255 - i * 10, 255}, 1)) << i;
  renderer->endFrame();
}

TEST_F(TextureCacheTest, MissingOrBrokenNamesGiveAnUncachedPlaceholder) {
  TextureCache cache(files);
  // All three fail before a size is known, so the log line comes from addImage itself, unlike
  // cut.png above, which fails only when its pixels are decoded.
  for (const char* name : {"missing.png", "broken.png", "huge.png"}) {
    LogCapture logs;
    auto t = cache.addImage(name);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isPlaceholder()) << name;
    EXPECT_EQ(logs.lines.size(), 1u) << name;
    // at() rather than an index, because the count check above does not stop the test: an empty
    // log throws here instead of being read out of bounds.
    EXPECT_NE(logs.lines.at(0).find(name), std::string::npos) << logs.lines[0];
    EXPECT_EQ(cache.find(name), nullptr) << name;
  }
  // Once the file appears, the same name loads it.
  ASSERT_TRUE(saveImageFile(quadrants(2), dir.file("missing.png"), ImageFormat::PNG));
  EXPECT_FALSE(cache.addImage("missing.png")->isPlaceholder());
}

TEST_F(TextureCacheTest, RemovesUnusedTexturesOnlyAndEverythingOnRequest) {
  TextureCache cache(files);
  auto held = cache.addImage("a.png");
  // The returned pointer is dropped, so the test holds nothing on this entry or on "extra"; only
  // a.png counts as used.
  cache.addImage("b.png");
  cache.addTexture("extra", Texture2D::placeholder());
  EXPECT_EQ(cache.size(), 3u);
  cache.removeUnusedTextures();
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.find("a.png"), held);
  cache.removeAllTextures();
  EXPECT_EQ(cache.size(), 0u);
  // Nothing has drawn this texture yet, so its pixels are loaded here, after the cache has let go
  // of it.
  EXPECT_NE(held->glName(), 0u);   // still alive for whoever holds it
}

TEST_F(TextureCacheTest, CapturedTargetSavesAsJpegAndPng) {
  // The capture path: a window-sized target read back straight, written, read again.
  auto target = RenderTarget::create(kWindowSide, kWindowSide);
  ASSERT_NE(target, nullptr);
  renderer->beginFrame(kWindowSide, kWindowSide);
  renderer->pushTarget(*target);
  renderer->clear({0, 0, 0, 0});
  // Both colours are already premultiplied, and over a fully transparent target this blend stores
  // them unchanged.
  renderer->drawQuad(nullptr, quadAt(0, 0, 64, kWindowSide, {200, 100, 0, 255}), BlendFunc::premultiplied());
  renderer->drawQuad(nullptr, quadAt(64, 0, 64, kWindowSide, {64, 32, 0, 128}), BlendFunc::premultiplied());
  renderer->popTarget();
  renderer->endFrame();
  const Image captured = target->toImage(*renderer);
  // Straight alpha on the way out: half-transparent premultiplied (64,32,0,128) is (128,64,0).
  const uint8_t* right = &captured.rgba[(size_t(10) * kWindowSide + 100) * 4];
  // Un-premultiplying divides by alpha: 64 * 255 / 128 = 127.5 and 32 * 255 / 128 = 63.75, hence
  // the tolerance of 1.
  EXPECT_TRUE(near({right[0], right[1], right[2], right[3]}, {128, 64, 0, 128}, 1));

  ASSERT_TRUE(saveImageFile(captured, dir.file("my_image.jpg"), ImageFormat::JPEG));
  ASSERT_TRUE(saveImageFile(captured, dir.file("painted.png"), ImageFormat::PNG));
  const Image jpg = loadImageFile(dir.file("my_image.jpg"));
  const Image png = loadImageFile(dir.file("painted.png"));
  ASSERT_EQ(jpg.width, kWindowSide);
  const uint8_t* left = &jpg.rgba[(size_t(10) * kWindowSide + 10) * 4];
  // Taken from the opaque left half, where JPEG's loss of alpha changes nothing; the tolerance
  // covers the lossy coding.
  EXPECT_TRUE(near({left[0], left[1], left[2], left[3]}, {200, 100, 0, 255}, 6));
  // PNG is lossless, so the half-transparent side must come back exactly as well.
  EXPECT_EQ(png.rgba, captured.rgba);
}

}  // namespace
}  // namespace eng::test
