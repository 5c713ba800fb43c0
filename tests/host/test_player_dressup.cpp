// The dress-ups end to end through the headless player, as `velmora2 --headless` runs them:
// from the map to the bride, a dress and a necklace from her panels, her next button to the
// groom, a turban, his next button on; the look state and the shots show every choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "host/runtime.h"
#include "shell/LookState.h"
#include "support/test_support.h"

namespace {

TEST(PlayerDressup, DressesTheBrideThenTheGroomAndGoesOn) {
  testsupport::TempDir tmp("velmora_player_dressup");
  setenv("XDG_PICTURES_DIR", tmp.file("pictures").c_str(), 1);
  resetLookState();
  const std::string bride = tmp.file("bride.png"), groom = tmp.file("groom.png");
  // A 3:4 window: design points, map points and window points differ only by one factor.
  // Thumbnails: the first of a list stands at 412.7 once the list has scrolled to its
  // bottom, each further one 125 (dresses 128) higher.
  const std::string script =
      "await scene MainScreen 120\n"
      "tap 384 154\n"
      "await scene LevelScreen 120\n"
      "wait 0.5\n"
      "tap 655 304\n"                 // the bride's dress-up
      "await scene DressupView 120\n"
      "wait 2\n"
      "tap 708 541\n"                 // dress 2
      "wait 0.6\n"
      "tap 307.107 170.883\n"         // necklaces
      "wait 1.6\n"
      "tap 708 538\n"                 // necklace 1
      "wait 0.6\n"
      "dump sounds\n"
      "echo -- the bride --\n"
      "dump tree\n"
      "echo -- end --\n"
      "shot " + bride + "\n"
      "tap 723 124\n"                 // the next page
      "wait 1.2\n"
      "tap 723 124\n"                 // its next button, where the arrow stood
      "await scene GroomDressup 120\n"
      "wait 2\n"
      "tap 546.447 141.717\n"         // turbans
      "wait 1.6\n"
      "tap 708 538\n"                 // turban 2
      "wait 0.6\n"
      "shot " + groom + "\n"
      "tap 719.397 141.717\n"
      "wait 1.2\n"
      "tap 719.397 141.717\n"
      "wait 2.5\n"
      "dump scene\n"
      "dump look\n";
  std::ofstream(tmp.file("tour.vscript")) << script;
  std::ostringstream out, err;
  const int rc = host::hostMain({"--headless", "--window", "384x512", "--data", tmp.file("data"), "--cache",
                                 tmp.file("cache"), "--archive", VELMORA_ARCHIVE_FILE, "--script",
                                 tmp.file("tour.vscript")},
                                out, err);
  resetLookState();
  ASSERT_EQ(rc, 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto printed = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  // What the bride wears, from the tree between the two marks.
  const auto from = std::find(lines.begin(), lines.end(), "-- the bride --"),
             to = std::find(from, lines.end(), "-- end --");
  auto wears = [&](const std::string& picture) {
    return std::any_of(from, to, [&](const std::string& l) {
      return l.find(" sprite picture=" + picture + " ") != std::string::npos && l.find("visible=1 opacity=255") != std::string::npos;
    });
  };
  EXPECT_TRUE(wears("dress_2.png"));
  EXPECT_TRUE(wears("dress_2_front.png"));
  EXPECT_TRUE(wears("makeup_necklace_1.png"));
  EXPECT_TRUE(printed("sound object_tap.mp3"));
  EXPECT_TRUE(printed("sound particle.mp3"));
  EXPECT_TRUE(printed("look DressNo=2"));
  EXPECT_TRUE(printed("look NeckLaceNo=1"));
  EXPECT_TRUE(printed("look GroomHairNo=2"));
  EXPECT_TRUE(printed("look TopNo=0"));
  EXPECT_TRUE(printed("scene WeddingDay"));
  for (const std::string& shot : {bride, groom}) {
    const eng::Image image = eng::loadImageFile(shot);
    EXPECT_EQ(image.width, 384) << shot;
    EXPECT_EQ(image.height, 512) << shot;
  }
}

}  // namespace
