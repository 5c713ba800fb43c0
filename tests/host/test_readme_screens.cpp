// The README's pictures are the demo tour's: the first stretch of host/demo/tour.vscript is
// played exactly as scripts/screens.sh plays it (384 x 512, seed 5489), and every shot it takes
// must match the picture of that name in docs/screens/. A change that alters what the tour
// shows fails here until `bash scripts/screens.sh` has refreshed the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "host/runtime.h"
#include "shell/LookState.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRepo = fs::path(VELMORA_TEST_DATA).parent_path().parent_path();
// The tour up to and including this shot: the title, the map, the story and every step of the
// make-up with its painted strokes, a stretch that plays in about a minute under the sanitizers.
constexpr const char* kLastShot = "18-makeup-preview.png";

// How far two renders of one frame may differ: the release build that made the pictures and
// the sanitizer build that checks them round a few soft edges differently, nothing more.
constexpr int kChannelSlack = 24;
constexpr double kMaxOffPixels = 0.005;

struct Prefix {
  std::string script;
  std::vector<std::string> shots;   // the names the stretch writes, in order
};

Prefix tourPrefix(const fs::path& tour, const fs::path& outDir) {
  std::ifstream in(tour);
  Prefix p;
  std::ostringstream script;
  for (std::string line; std::getline(in, line);) {
    const std::string marker = "shot out/demo/";
    if (line.rfind(marker, 0) == 0) {
      std::string name = line.substr(marker.size());
      name = name.substr(0, name.find_first_of(" \t#"));
      script << "shot " << (outDir / name).string() << "\n";
      p.shots.push_back(name);
      if (name == kLastShot) break;
      continue;
    }
    script << line << "\n";
  }
  p.script = script.str();
  return p;
}

struct Difference {
  bool sameSize = false;
  double offFraction = 1;
};

Difference compare(const eng::Image& a, const eng::Image& b) {
  Difference d;
  if (a.empty() || a.width != b.width || a.height != b.height) return d;
  d.sameSize = true;
  size_t off = 0;
  const size_t pixels = size_t(a.width) * size_t(a.height);
  for (size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c])) > kChannelSlack) {
        ++off;
        break;
      }
    }
  }
  d.offFraction = double(off) / double(pixels);
  return d;
}

TEST(ReadmeScreens, TheTourShowsWhatTheReadmeShows) {
  testsupport::TempDir tmp("velmora_readme_screens");
  setenv("XDG_PICTURES_DIR", tmp.file("pictures").c_str(), 1);
  const Prefix prefix = tourPrefix(kRepo / "host/demo/tour.vscript", tmp.path());
  ASSERT_FALSE(prefix.shots.empty());
  ASSERT_EQ(prefix.shots.back(), kLastShot);
  std::ofstream(tmp.file("tour.vscript")) << prefix.script;

  resetLookState();
  std::ostringstream out, err;
  const int code = host::hostMain({"--headless", "--window", "384x512", "--seed", "5489",
                                   "--data", tmp.file("data"), "--cache", tmp.file("cache"),
                                   "--archive", VELMORA_ARCHIVE_FILE, "--script", tmp.file("tour.vscript")},
                                  out, err);
  resetLookState();
  ASSERT_EQ(code, 0) << err.str();

  for (const std::string& name : prefix.shots) {
    SCOPED_TRACE(name);
    const eng::Image made = eng::loadImageFile(tmp.file(name));
    const eng::Image shown = eng::loadImageFile((kRepo / "docs/screens" / name).string());
    ASSERT_FALSE(made.empty());
    ASSERT_FALSE(shown.empty()) << "docs/screens/" << name << " is missing: run bash scripts/screens.sh";
    const Difference d = compare(made, shown);
    EXPECT_TRUE(d.sameSize);
    EXPECT_LE(d.offFraction, kMaxOffPixels) << "docs/screens/" << name
                                            << " is stale: run bash scripts/screens.sh";
  }
}

}  // namespace
