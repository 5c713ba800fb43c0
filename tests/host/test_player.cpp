// The headless player end to end, in-process, exactly as `velmora2 --headless` runs: the real
// archive unpacked by the host, the splash, the main screen, a tap on play, the map, a shot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "host/player.h"
#include "host/runtime.h"
#include "host/script.h"
#include "shell/LookState.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_PICTURES_DIR", (root_ / "pictures").c_str(), 1);
    resetLookState();
  }
  void TearDown() override {
    resetLookState();
  }
  int run(const std::string& script, std::vector<std::string> extra = {}) {
    const fs::path file = root_ / "test.vscript";
    std::ofstream(file) << script;
    std::vector<std::string> args = {"--headless", "--window", "384x512", "--data", (root_ / "data").string(),
                                     "--cache", (root_ / "cache").string(), "--archive", VELMORA_ARCHIVE_FILE,
                                     "--script", file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    out_.str({});
    err_.str({});
    return host::hostMain(args, out_, err_);
  }
  std::vector<std::string> outLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out_.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  bool printed(const std::string& line) const {
    const auto lines = outLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  testsupport::TempDir tmp_{"velmora_player"};
  const fs::path root_ = tmp_.path();
  std::ostringstream out_, err_;
};

TEST_F(Player, BootsThroughTheUnpackToTheMapAndTakesAShot) {
  const std::string shot = (root_ / "shots/map.png").string();
  const int rc = run("# boot\n"
                     "dump scene\n"
                     "await scene MainScreen 60\n"
                     "dump scene\n"
                     "dump sounds\n"
                     "tap 384 154   # play\n"
                     "await scene LevelScreen 10\n"
                     "dump scene\n"
                     "dump sounds\n"
                     "host scale 0.9\n"
                     "wait 0.6\n"
                     "shot " + shot + "\n"
                     "dump look\n");
  ASSERT_EQ(rc, 0) << err_.str();
  const std::vector<std::string> lines = outLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "scene testSplash");
  EXPECT_EQ(lines[1], "scene MainScreen");
  EXPECT_EQ(lines[2], "music bg.mp3 1");
  EXPECT_TRUE(printed("scene LevelScreen"));
  EXPECT_TRUE(printed("sound btn_play.mp3"));
  EXPECT_TRUE(printed("shot " + shot));
  EXPECT_TRUE(printed("look HairNo=1"));
  EXPECT_TRUE(printed("look winSizeForx=384x512"));
  EXPECT_TRUE(printed("look ScaleForX=0.5"));
  EXPECT_TRUE(printed("look scaleRatio=0.9"));
  EXPECT_TRUE(printed("look zipFlag=0"));
  EXPECT_TRUE(fs::exists(root_ / "cache/Default~ipad.png") || fs::exists(root_ / "cache/Resources/Default~ipad.png"));

  const eng::Image image = eng::loadImageFile(shot);
  ASSERT_EQ(image.width, 384);
  ASSERT_EQ(image.height, 512);
  size_t lit = 0;
  for (size_t i = 0; i < image.rgba.size(); i += 4) lit += (image.rgba[i] | image.rgba[i + 1] | image.rgba[i + 2]) > 16;
  EXPECT_GT(lit, image.rgba.size() / 4 / 2);   // the map covers the frame, not a black screen
}

TEST_F(Player, StopsWithTheLineOfAFailedCommand) {
  const int rc = run("wait 0.1\nawait scene Nowhere 0.3\ndump scene\n");
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err_.str().find("script line 2 (await scene): scene Nowhere not running"), std::string::npos) << err_.str();
  EXPECT_FALSE(printed("scene testSplash"));   // nothing after the failure ran
}

TEST_F(Player, RefusesABadScriptOrCommandLineBeforeStarting) {
  EXPECT_EQ(run("wait 1\ntap here 2\n"), 2);
  EXPECT_NE(err_.str().find("line 2: 'here' is not a number"), std::string::npos) << err_.str();
  EXPECT_EQ(run("wait 1\n", {"--bogus"}), 2);
  EXPECT_NE(err_.str().find("unknown option '--bogus'"), std::string::npos);
  EXPECT_NE(err_.str().find("usage: velmora2"), std::string::npos);
}

TEST_F(Player, ClicksOnTheMoreGamesButtonStayWithTheHost) {
  host::HostOptions options;
  options.width = 384;
  options.height = 512;
  options.sizeGiven = true;
  options.headless = true;
  options.dataDir = (root_ / "data").string();
  options.cacheDir = (root_ / "cache").string();
  options.archive = VELMORA_ARCHIVE_FILE;
  options.script = "inline";
  host::HostRuntime runtime(options, out_, err_);
  ASSERT_TRUE(runtime.boot());
  host::ScriptPlayer player(runtime, out_, err_);
  ASSERT_EQ(player.run(host::parseScript("await scene MainScreen 60\nwait 0.2").commands), 0) << err_.str();
  host::MoreButton& more = runtime.services().moreButton();
  ASSERT_EQ(more.which(), 2);   // the main screen asked for it

  int gameTouches = 0;
  auto probe = std::make_shared<eng::TouchListener>();
  probe->onBegan = [&](const eng::Touch&) { ++gameTouches; return false; };
  runtime.engine().director().getTouchDispatcher().addListenerWithFixedPriority(probe, -1000);

  const eng::Rect r = more.rect(runtime.windowSize());
  const LookState& state = look();
  const std::string onButton = "tap " + std::to_string(r.midX() / state.ScaleForX) + " " + std::to_string(r.midY() / state.ScaleForY);
  ASSERT_EQ(player.run(host::parseScript(onButton + "\ntap 384 600\n").commands), 0) << err_.str();
  EXPECT_EQ(more.clicks(), 1);
  EXPECT_EQ(gameTouches, 1);   // only the second tap reached the game
  runtime.engine().director().getTouchDispatcher().removeListener(probe.get());
}

}  // namespace
