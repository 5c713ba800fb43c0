// The headless player end to end, in-process, exactly as `velmora2 --headless` runs: the real
// archive unpacked by the host, the splash, the main screen, a tap on play, the map, a shot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "host/player.h"
#include "host/runtime.h"
#include "host/script.h"
#include "navigation/LevelScreen.h"
#include "shell/LookState.h"
#include "story/StoryView.h"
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
  // Options of a headless host driven in-process rather than through a script file.
  host::HostOptions inProcess(int width, int height) const {
    host::HostOptions options;
    options.width = width;
    options.height = height;
    options.sizeGiven = true;
    options.headless = true;
    options.dataDir = (root_ / "data").string();
    options.cacheDir = (root_ / "cache").string();
    options.archive = VELMORA_ARCHIVE_FILE;
    options.script = "inline";
    return options;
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
                     "await scene MainScreen 120\n"
                     "dump scene\n"
                     "dump sounds\n"
                     "tap 384 154   # play\n"
                     "await scene LevelScreen 120\n"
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
  host::HostRuntime runtime(inProcess(384, 512), out_, err_);
  ASSERT_TRUE(runtime.boot());
  host::ScriptPlayer player(runtime, out_, err_);
  ASSERT_EQ(player.run(host::parseScript("await scene MainScreen 120\nwait 0.2").commands), 0) << err_.str();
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

// press, move, release and drag reach the game as one finger at the window points of their
// design points (x by ScaleForX, y by ScaleForY, told apart by a window that is not 3:4), and
// on the story book they scroll the pages: the container follows the finger while it is held.
TEST_F(Player, PressMoveReleaseAndDragScrollTheStoryBookAtTheirWindowPoints) {
  host::HostRuntime runtime(inProcess(480, 768), out_, err_);
  ASSERT_TRUE(runtime.boot());
  host::ScriptPlayer player(runtime, out_, err_);
  auto play = [&](const std::string& script) { return player.run(host::parseScript(script).commands); };
  eng::Director& director = runtime.engine().director();
  auto layer = [&] { return director.getRunningScene()->getChildren().front().get(); };

  ASSERT_EQ(play("await scene MainScreen 120\ntap 384 154\nawait scene LevelScreen 120\nwait 0.2"), 0) << err_.str();
  const LookState& state = look();
  ASSERT_FLOAT_EQ(state.ScaleForX, 0.625f);
  ASSERT_FLOAT_EQ(state.ScaleForY, 0.75f);
  auto* map = dynamic_cast<LevelScreen*>(layer());
  ASSERT_TRUE(map);
  const eng::Rect box = map->button(LevelScreen::Story)->getBoundingBox();
  const eng::Vec2 story = map->convertToWorldSpace({box.midX(), box.midY()});
  ASSERT_EQ(play("tap " + std::to_string(story.x / state.ScaleForX) + " " + std::to_string(story.y / state.ScaleForY) +
                 "\nawait scene StoryView 120\nwait 3"),   // the fade, then the book's opening glide
            0) << err_.str();
  auto* book = dynamic_cast<StoryView*>(layer());
  ASSERT_TRUE(book);
  eng::ScrollView* view = book->scrollView();
  auto containerY = [view] { return view->getInnerContainer()->getPosition().y; };
  ASSERT_FALSE(view->isScrolling());

  // Every touch the game is given, seen first and without taking it from the game.
  enum Phase { Began, Moved, Ended };
  struct Seen { Phase phase; int finger; eng::Vec2 at; float containerY; };
  std::vector<Seen> seen;
  auto probe = std::make_shared<eng::TouchListener>();
  probe->swallowTouches = false;
  probe->onBegan = [&](const eng::Touch& t) { seen.push_back({Began, t.id, t.location, containerY()}); return true; };
  probe->onMoved = [&](const eng::Touch& t) { seen.push_back({Moved, t.id, t.location, containerY()}); };
  probe->onEnded = [&](const eng::Touch& t) { seen.push_back({Ended, t.id, t.location, containerY()}); };
  director.getTouchDispatcher().addListenerWithFixedPriority(probe, -1000);
  auto expectSeen = [&](size_t i, Phase phase, float x, float y) {
    ASSERT_LT(i, seen.size());
    EXPECT_EQ(seen[i].phase, phase) << i;
    EXPECT_NEAR(seen[i].at.x, x * 0.625f, 1e-3f) << i;
    EXPECT_NEAR(seen[i].at.y, y * 0.75f, 1e-3f) << i;
    EXPECT_EQ(seen[i].finger, seen[0].finger) << i;
  };

  // Step by step: the finger stays down between commands, and the pages follow it once it
  // has gone far enough to drag (10 window pixels).
  const float top = containerY();
  struct Step { const char* command; Phase phase; float x, y; float rise; };
  constexpr Step kSteps[] = {
      {"press 300 320", Began, 300, 320, 0},
      {"move 300 330", Moved, 300, 330, 0},      // 7.5 pixels: not yet a drag
      {"move 300 340", Moved, 300, 340, 15},
      {"move 260 400", Moved, 260, 400, 60},     // sideways travel does not scroll a vertical book
      {"release 260 400", Ended, 260, 400, 60},
  };
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    const Step& s = kSteps[i];
    SCOPED_TRACE(s.command);
    ASSERT_EQ(play(s.command), 0) << err_.str();
    ASSERT_EQ(seen.size(), i + 1);
    expectSeen(i, s.phase, s.x, s.y);
    if (s.phase != Ended) {
      EXPECT_FLOAT_EQ(containerY(), top + s.rise);
    } else {
      EXPECT_FLOAT_EQ(seen[i].containerY, top + s.rise) << "where the finger left the pages";
      EXPECT_GE(containerY(), top + s.rise) << "a fling goes on the same way";
    }
  }

  // In one go: down, a move each frame of the half second along the line, up at the end.
  ASSERT_EQ(play("wait 3"), 0);
  ASSERT_FALSE(view->isScrolling());
  const float before = containerY();
  seen.clear();
  ASSERT_EQ(play("drag 400 300 380 500 0.5"), 0) << err_.str();
  const int moves = host::ScriptPlayer::framesFor(0.5f);
  ASSERT_EQ(seen.size(), size_t(moves) + 2);
  expectSeen(0, Began, 400, 300);
  for (int i = 1; i <= moves; ++i) {
    const float t = float(i) / float(moves);
    expectSeen(size_t(i), Moved, 400 - 20 * t, 300 + 200 * t);
  }
  expectSeen(seen.size() - 1, Ended, 380, 500);
  EXPECT_NE(seen[0].finger, 0);
  EXPECT_FLOAT_EQ(seen.back().containerY, before + 200 * 0.75f) << "the pages under the finger all the way";
  EXPECT_GT(containerY(), before + 200 * 0.75f) << "and flung on upward";
  director.getTouchDispatcher().removeListener(probe.get());
}

}  // namespace
