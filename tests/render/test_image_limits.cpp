// What bounds a decode: hostile JPEGs (endless scans, endless markers), a stop request while
// a decode runs, a header check on a file too large to read whole, the strict read-back of
// the game's own PNGs, and the downscale that keeps a picture inside the budget.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <filesystem>

#include "engine/base/stop_request.h"
#include "engine/files/file_utils.h"
#include "engine/render/image.h"
#include "support/hostile_files.h"
#include "support/test_support.h"

namespace eng::test {
namespace {

using testsupport::LogCapture;
using testsupport::TempDir;

// A progressive JPEG as an encoder makes one, with `comments` COM markers before its frame.
std::vector<uint8_t> progressiveJpeg(int side, int comments) {
  std::vector<uint8_t> bytes = hostile::scanBombJpeg(side, 0);
  std::vector<uint8_t> com = {0xFF, 0xFE, 0x00, 0x06, 'n', 'o', 't', 'e'};
  for (int i = 0; i < comments; ++i) bytes.insert(bytes.begin() + 2, com.begin(), com.end());
  return bytes;
}

bool alwaysStop() { return true; }

struct StopAlways {
  StopAlways() { setStopQuery(alwaysStop); }
  ~StopAlways() { setStopQuery(nullptr); }
};

TEST(DecodeBounds, HostileJpegsAreRefusedWithOneLineAndOrdinaryOnesDecode) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool stop;            // the host asks the program to stop while it decodes
    const char* reason;   // of the one log line; null: decodes
  };
  const Case kCases[] = {
      {"progressive", progressiveJpeg(64, 0), false, nullptr},
      {"a few comments", progressiveJpeg(64, 20), false, nullptr},
      {"scan bomb", hostile::scanBombJpeg(4096, 3000), false, "too much work"},
      {"small scan bomb", hostile::scanBombJpeg(64, 3000), false, "too many scans"},
      {"the largest picture, progressive", hostile::scanBombJpeg(4096, 0), false, nullptr},
      {"25 scans of the largest picture", hostile::scanBombJpeg(4096, 20), false, "too much work"},
      {"comment flood", progressiveJpeg(64, 5000), false, "too many markers"},
      {"stopped", progressiveJpeg(256, 0), true, "stopped"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::optional<StopAlways> stop;
    if (c.stop) stop.emplace();
    LogCapture logs;
    const Image image = decodeImage(c.bytes.data(), c.bytes.size(), c.name);
    if (!c.reason) {
      EXPECT_FALSE(image.empty());
      EXPECT_TRUE(logs.lines.empty());
      continue;
    }
    EXPECT_TRUE(image.empty());
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find(c.name), std::string::npos) << logs.lines[0];
    EXPECT_NE(logs.lines[0].find(c.reason), std::string::npos) << logs.lines[0];
  }
}

TEST(DecodeBounds, TheHeaderCheckReadsOnlyTheStartOfAHugeFile) {
  TempDir dir;
  const std::string path = dir.file("huge.png");
  hostile::putFile(path, hostile::png(32, 16));
  // Sparse: 300 MB claimed, nothing stored, more than any whole read takes.
  ASSERT_EQ(::truncate(path.c_str(), off_t(300) << 20), 0);
  LogCapture logs;
  const ImageSize size = readImageFileSize(path);
  EXPECT_EQ(size.width, 32);
  EXPECT_EQ(size.height, 16);
  EXPECT_TRUE(logs.lines.empty());
}

TEST(OwnPng, OnlyARegularPngFileIsReadBack) {
  TempDir dir;
  const std::vector<uint8_t> good = hostile::png(8, 4);
  hostile::putFile(dir.file("good.png"), good);
  std::vector<uint8_t> jpeg = progressiveJpeg(8, 0);
  hostile::putFile(dir.file("photo.png"), jpeg);
  hostile::plant(hostile::Kind::Symlink, dir.file("link.png"), good, dir.file("elsewhere.png"));
  hostile::plant(hostile::Kind::Fifo, dir.file("fifo.png"), good);
  hostile::plant(hostile::Kind::Folder, dir.file("folder.png"), good);
  hostile::putFile(dir.file("huge.png"), good);
  ASSERT_EQ(::truncate(dir.file("huge.png").c_str(), off_t(100) << 20), 0);
  struct Case {
    const char* name;
    const char* why;   // null: read back
    bool absent;
  };
  constexpr Case kCases[] = {
      {"good.png", nullptr, false},
      {"absent.png", "", true},
      {"photo.png", "not a PNG", false},   // a JPEG under the PNG's name: by content
      {"link.png", "symbolic link", false},
      {"fifo.png", "not a regular file", false},
      {"folder.png", "not a regular file", false},
      {"huge.png", "larger", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LogCapture logs;
    const OwnPicture picture = loadOwnPng(dir.file(c.name));
    EXPECT_TRUE(logs.lines.empty()) << "the caller reports, in its own words";
    EXPECT_EQ(picture.absent, c.absent);
    if (!c.why) {
      EXPECT_EQ(picture.image.width, 8);
      EXPECT_EQ(picture.image.height, 4);
      continue;
    }
    EXPECT_TRUE(picture.image.empty());
    EXPECT_NE(picture.why.find(c.why), std::string::npos) << picture.why;
  }
}

TEST(DecodeBudget, AnImageBeyondItIsScaledDownToFitKeepingItsShapeAndColour) {
  struct Case {
    int width, height;
  };
  constexpr Case kCases[] = {{3548, 4731}, {16400, 64}, {4096, 4096}, {640, 480}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Image image;
    image.width = c.width;
    image.height = c.height;
    image.rgba.resize(size_t(c.width) * size_t(c.height) * 4);
    // Opaque red on the left half, clear (with a colour that must not bleed) on the right.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        uint8_t* p = &image.rgba[(size_t(y) * size_t(c.width) + size_t(x)) * 4];
        const bool left = x < c.width / 2;
        p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255, p[3] = left ? 255 : 0;
      }
    const bool fits = withinDecodeBudget(c.width, c.height);
    const Image out = fitDecodeBudget(image);
    ASSERT_TRUE(withinDecodeBudget(out.width, out.height));
    if (fits) {
      EXPECT_EQ(out.width, c.width);
      EXPECT_EQ(out.rgba, image.rgba);
      continue;
    }
    EXPECT_NEAR(out.height, double(out.width) * c.height / c.width, 1.0) << "the same shape, to a pixel";
    EXPECT_FALSE(withinDecodeBudget(int(out.width * 1.01) + 1, int(out.height * 1.01) + 1)) << "as large as fits";
    const uint8_t* leftEdgePixel = &out.rgba[(size_t(out.height / 2) * size_t(out.width) + size_t(out.width / 2) - 2) * 4];
    EXPECT_EQ(leftEdgePixel[0], 255);
    EXPECT_EQ(leftEdgePixel[2], 0) << "the clear pixels' blue does not bleed in";
    EXPECT_EQ(leftEdgePixel[3], 255);
    const uint8_t* right = &out.rgba[(size_t(out.height / 2) * size_t(out.width) + size_t(out.width) - 1) * 4];
    EXPECT_EQ(right[3], 0);
  }
}

}  // namespace
}  // namespace eng::test
