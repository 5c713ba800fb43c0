// The make-up end to end through the headless player, as `velmora2 --headless` runs it: from
// the map into the scene, a thumbnail, a pencil stroke, the eight steps by their arrow and out
// by the done button to the bride's dress-up, with both painted files in the data folder.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(PlayerMakeUp, FromTheMapThroughEveryStepAndOutByDone) {
  testsupport::TempDir tmp("velmora_player_makeup");
  setenv("XDG_PICTURES_DIR", (tmp.path() / "pictures").c_str(), 1);
  resetLookState();
  std::string script =
      "await scene MainScreen 120\n"
      "tap 384 154\n"
      "await scene LevelScreen 60\n"
      "wait 0.2\n"
      "tap 186.5 420\n"
      "await scene MakeUpView 60\n"
      "wait 1.2\n"
      "tap 700.877 673.993   # hair 2\n"
      "wait 0.6\n"
      "dump look\n"
      "tap 716.838 134.328   # step 2\n"
      "wait 1.1\n"
      "press 442.284 158.268 # pencil 2\n"
      "wait 0.6\n"
      "drag 290 645 430 645 0.2\n";
  for (int step = 3; step <= 8; ++step) script += "tap 716.838 134.328\nwait 1.1\n";
  script +=
      "dump scene\n"
      "tap 716.838 134.328   # done\n"
      "await scene DressupView 60\n"
      "dump scene\n";
  const fs::path file = tmp.path() / "makeup.vscript";
  std::ofstream(file) << script;
  std::ostringstream out, err;
  const int rc = host::hostMain({"--headless", "--window", "384x512", "--data", (tmp.path() / "data").string(), "--cache",
                                 (tmp.path() / "cache").string(), "--archive", VELMORA_ARCHIVE_FILE, "--script",
                                 file.string()},
                                out, err);
  ASSERT_EQ(rc, 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  EXPECT_LT(at("look HairNo=2"), long(lines.size()));
  const long inMakeUp = at("scene MakeUpView");
  ASSERT_LT(inMakeUp, long(lines.size())) << out.str();
  EXPECT_EQ(lines.back(), "scene DressupView");
  for (const char* painted : {"lipsmakeup.png", "eyebrowmakeup.png"}) {
    const eng::Image image = eng::loadImageFile((tmp.path() / "data" / painted).string());
    EXPECT_EQ(image.width, 384) << painted;
    EXPECT_EQ(image.height, 512) << painted;
  }
  resetLookState();
}

}  // namespace
