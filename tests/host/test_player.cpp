// The headless player end to end, in-process, exactly as `velmora2 --headless` runs: the real
// archive unpacked by the host, the splash, the main screen, a tap on play, the map, a shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/audio/sound_length.h"
#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "host/inspect.h"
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
    pictures_.emplace("XDG_PICTURES_DIR", (root_ / "pictures").string());
    resetLookState();
  }
  void TearDown() override {
    resetLookState();
    pictures_.reset();
  }
  std::optional<testsupport::ScopedEnv> pictures_;   // put back for the tests after this one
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
    options.seed = 1;   // the game's random draws, the same in every run
    return options;
  }

  int run(const std::string& script, std::vector<std::string> extra = {}) {
    const fs::path file = root_ / "test.vscript";
    std::ofstream(file) << script;
    std::vector<std::string> args = {"--headless", "--window", "384x512", "--data", (root_ / "data").string(),
                                     "--cache", (root_ / "cache").string(), "--archive", VELMORA_ARCHIVE_FILE,
                                     "--script", file.string(), "--seed", "1"};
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

// The files each scene opens: a scene made by the one before it (the map made by the main
// screen's timer, the story book by the map's) counts them as its own, and a skeleton atlas's
// pages, found beside it, by their name below the search path.
TEST_F(Player, DumpReadsCreditsEachFileToTheSceneThatOpensIt) {
  const int rc = run("await scene MainScreen 120\n"
                     "wait 0.5\n"
                     "tap 384 154\n"
                     "await scene LevelScreen 10\n"
                     "wait 1\n"
                     "tap 546 412.5   # the johar\n"
                     "await scene JoharView 10\n"
                     "wait 0.5\n"
                     "dump reads\n");
  ASSERT_EQ(rc, 0) << err_.str();
  struct Case { const char* line; bool listed; };
  constexpr Case kCases[] = {
      {"read testSplash Default~ipad.png", true},
      {"read testSplash bg.mp3", true},                 // the music, started at launch
      {"read MainScreen btn_play.png", true},
      {"read LevelScreen option_screen_bg.png", true},  // made while the main screen ran
      {"read MainScreen option_screen_bg.png", false},
      {"read LevelScreen LevelbuttonTap.plist", true},  // the tap's burst, on the map itself
      {"read JoharView johar_back.json", true},
      {"read JoharView johar_back.png", true},          // the atlas's page
      {"read LevelScreen johar_back.json", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(printed(c.line), c.listed) << c.line;
  std::vector<std::string> reads;
  for (const std::string& l : outLines())
    if (l.rfind("read ", 0) == 0) reads.push_back(l);
  EXPECT_TRUE(std::is_sorted(reads.begin(), reads.end()));
  EXPECT_EQ(std::adjacent_find(reads.begin(), reads.end()), reads.end()) << "each pair once";
}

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

// press, move, release and drag reach the game as one finger at the frame points of their
// design points (x by ScaleForX, y by ScaleForY, in a window of another shape than the frame), and
// on the story book they scroll the pages: the container follows the finger while it is held.
TEST_F(Player, PressMoveReleaseAndDragScrollTheStoryBookAtTheirWindowPoints) {
  // A 480 x 768 window shows the 3:4 frame letterboxed, 480 x 640: one factor on both axes.
  host::HostRuntime runtime(inProcess(480, 768), out_, err_);
  ASSERT_TRUE(runtime.boot());
  host::ScriptPlayer player(runtime, out_, err_);
  auto play = [&](const std::string& script) { return player.run(host::parseScript(script).commands); };
  eng::Director& director = runtime.engine().director();
  auto layer = [&] { return director.getRunningScene()->getChildren().front().get(); };

  ASSERT_EQ(play("await scene MainScreen 120\ntap 384 154\nawait scene LevelScreen 120\nwait 0.2"), 0) << err_.str();
  const LookState& state = look();
  ASSERT_FLOAT_EQ(state.ScaleForX, 0.625f);
  ASSERT_FLOAT_EQ(state.ScaleForY, 0.625f);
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
    EXPECT_NEAR(seen[i].at.y, y * 0.625f, 1e-3f) << i;
    EXPECT_EQ(seen[i].finger, seen[0].finger) << i;
  };

  // Step by step: the finger stays down between commands, and the pages follow it once it
  // has gone far enough to drag (10 window pixels).
  const float top = containerY();
  struct Step { const char* command; Phase phase; float x, y; float rise; };
  constexpr Step kSteps[] = {
      {"press 300 320", Began, 300, 320, 0},
      {"move 300 330", Moved, 300, 330, 0},      // 6.25 pixels: not yet a drag
      {"move 300 340", Moved, 300, 340, 12.5},
      {"move 260 400", Moved, 260, 400, 50},     // sideways travel does not scroll a vertical book
      {"release 260 400", Ended, 260, 400, 50},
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
  // Within float rounding of the 30 moves' sum, thousands of pixels down the book.
  EXPECT_NEAR(seen.back().containerY, before + 200 * 0.625f, 0.01f) << "the pages under the finger all the way";
  EXPECT_GT(containerY(), before + 200 * 0.625f) << "and flung on upward";
  director.getTouchDispatcher().removeListener(probe.get());
}

// The lines of `out` from the one that reads `from` up to (not including) the next that
// starts with `stop`.
std::vector<std::string> between(const std::vector<std::string>& lines, const std::string& from, const std::string& stop) {
  auto it = std::find(lines.begin(), lines.end(), from);
  std::vector<std::string> out;
  if (it == lines.end()) return out;
  for (++it; it != lines.end() && it->rfind(stop, 0) != 0; ++it) out.push_back(*it);
  return out;
}

// The inspection commands on a known path: the map's tree (every button's picture at its
// place in design points, in a window of half the design size), the effects playing there
// (its two loops and the bird call, which ends after its length), the marks echo leaves,
// and the writable directory after the story book's settings menu has captured the picture.
TEST_F(Player, DumpsTheMapsTreeItsSoundsAndTheFilesOfACapture) {
  double longestBird = 0;
  for (int i = 1; i <= 4; ++i) {
    const std::string bytes = testsupport::readFile(testsupport::assetDir() + "/op_screen_bird_" + std::to_string(i) + ".mp3");
    longestBird = std::max(longestBird, eng::mp3Seconds(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  ASSERT_GT(longestBird, 0.0);
  ASSERT_LT(longestBird, 5.0) << "the next call comes 6 s after the first";

  testsupport::LogCapture log;
  const int rc = run("echo boot\n"
                     "await scene MainScreen 120\n"
                     "tap 384 154\n"
                     "await scene LevelScreen 120\n"
                     "wait 0.2\n"
                     "echo the map\n"
                     "dump tree\n"
                     "echo playing on arrival\n"
                     "dump playing\n"
                     "wait " + std::to_string(longestBird + 0.1) + "\n"
                     "echo playing later\n"
                     "dump playing\n"
                     "echo files before\n"
                     "dump files\n"
                     "tap 411 174   # the story book\n"
                     "await scene StoryView 120\n"
                     "wait 3\n"
                     "tap 52 966.931   # its settings\n"
                     "wait 0.8\n"
                     "tap 518 966.931  # save\n"
                     "wait 0.5\n"
                     "echo files after\n"
                     "dump files\n"
                     "echo end\n",
                     {"--seed", "7"});
  ASSERT_EQ(rc, 0) << err_.str();
  const std::vector<std::string> lines = outLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "boot");
  EXPECT_EQ(lines.back(), "end");
  size_t seedLines = 0;
  for (const std::string& l : log.lines) seedLines += l == "velmora2: random seed 7";
  EXPECT_EQ(seedLines, 1u);

  const std::vector<std::string> tree = between(lines, "the map", "playing on arrival");
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree[0], "node 0 scene picture=- x=384 y=512 z=0 tag=-1 visible=1 opacity=255 scale=1");
  EXPECT_EQ(tree[1], "node 1 layer picture=- x=384 y=512 z=0 tag=-1 visible=1 opacity=255 scale=1");
  // The map's buttons stand at their points of the map picture, which covers the design frame.
  struct Button {
    const char* picture;
    float x, y;
    int z;
  };
  constexpr Button kButtons[] = {
      {"btn_story.png", 411, 174, 0},          {"btn_velmora_makeup.png", 186.5f, 420, 0},
      {"btn_velmora_dressup.png", 655, 304, 0}, {"btn_arvan_tovik_dressu.png", 595, 660.5f, 0},
      {"btn_wedding_day.png", 656, 890.5f, 0},  {"btn_doli_decoration.png", 371, 869.5f, 0},
      {"btn_johar.png", 546, 412.5f, 0},        {"btn_home.png", 55, 962, 9999},
  };
  for (const Button& b : kButtons) {
    SCOPED_TRACE(b.picture);
    const std::string line = "node 2 sprite picture=" + std::string(b.picture) + " x=" + host::formatNumber(b.x) +
                             " y=" + host::formatNumber(b.y) + " z=" + std::to_string(b.z) +
                             " tag=-1 visible=1 opacity=255 scale=0.5";
    EXPECT_NE(std::find(tree.begin(), tree.end(), line), tree.end()) << line;
  }
  // The hidden reference picture and the spinning tiles behind the activity buttons.
  EXPECT_NE(std::find(tree.begin(), tree.end(),
                      "node 2 sprite picture=dressup_char.png x=384 y=512 z=-2 tag=-1 visible=0 opacity=255 scale=0.5"),
            tree.end());
  size_t tiles = 0, emitters = 0;
  for (const std::string& l : tree) {
    tiles += l.rfind("node 3 sprite picture=default_tile_back.png ", 0) == 0;
    emitters += l.rfind("node 2 particles picture=", 0) == 0;
  }
  EXPECT_EQ(tiles, 7u);
  EXPECT_EQ(emitters, 3u);   // the spark, the fountain and the fire

  const std::vector<std::string> arrival = between(lines, "playing on arrival", "playing later");
  ASSERT_EQ(arrival.size(), 3u);
  EXPECT_EQ(arrival[0], "playing op_screen_fountain.mp3 loop=1");
  EXPECT_EQ(arrival[1], "playing op_screen_fire.mp3 loop=1");
  EXPECT_EQ(arrival[2].rfind("playing op_screen_bird_", 0), 0u) << arrival[2];
  EXPECT_EQ(arrival[2].substr(arrival[2].size() - 7), " loop=0");
  EXPECT_EQ(between(lines, "playing later", "files before"),
            (std::vector<std::string>{"playing op_screen_fountain.mp3 loop=1", "playing op_screen_fire.mp3 loop=1"}));

  const std::vector<std::string> before = between(lines, "files before", "files after");
  EXPECT_TRUE(std::none_of(before.begin(), before.end(), [](const std::string& l) { return l.find("my_image.jpg") != std::string::npos; }));
  const std::vector<std::string> after = between(lines, "files after", "end");
  const auto capture = std::find_if(after.begin(), after.end(), [](const std::string& l) { return l.rfind("file my_image.jpg ", 0) == 0; });
  ASSERT_NE(capture, after.end());
  EXPECT_EQ(*capture, "file my_image.jpg " + std::to_string(fs::file_size(root_ / "data/my_image.jpg")));
  EXPECT_GT(fs::file_size(root_ / "data/my_image.jpg"), 1000u);
  EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
}

// Without --seed every launch draws other numbers; with it, the game draws from that seed.
TEST_F(Player, SeedsTheSharedRandomEngineOnceAtBoot) {
  testsupport::LogCapture log;
  uint32_t nextDraw = 0;
  auto bootWith = [&](std::optional<uint32_t> seed) {
    host::HostOptions options = inProcess(96, 128);
    options.seed = seed;
    host::HostRuntime runtime(options, out_, err_);
    EXPECT_TRUE(runtime.boot());
    nextDraw = eng::sharedRandom().next();
    return runtime.seed();
  };
  EXPECT_EQ(bootWith(99u), 99u);
  // The game's start draws nothing, so a script's first command meets the seed untouched.
  EXPECT_EQ(nextDraw, eng::Random(99u).next());
  EXPECT_EQ(bootWith(0u), 0u);
  EXPECT_EQ(nextDraw, eng::Random(0u).next());
  const uint32_t a = bootWith(std::nullopt);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const uint32_t b = bootWith(std::nullopt);
  EXPECT_NE(a, b);
  size_t seedLines = 0;
  for (const std::string& l : log.lines) seedLines += l.rfind("velmora2: random seed ", 0) == 0;
  EXPECT_EQ(seedLines, 4u);   // once per boot
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "velmora2: random seed " + std::to_string(a)), log.lines.end());
}

// The node line of the first node that shows `picture` (its plist for an emitter), or "".
std::string nodeShowing(const std::vector<std::string>& tree, const std::string& picture) {
  for (const std::string& line : tree)
    if (line.find(" picture=" + picture + " ") != std::string::npos) return line;
  return {};
}

// The whole chain as a player walks it: hair 3 and bindi 2 in the make-up, its done button
// to the bride (dress 2), her next button to the groom (turban 2), his next button to the
// wedding day, where the composed couple wears all of it, with the painted eyebrows and lips
// the make-up saved; then a hall and a rose shower chosen by taps on the panel.
TEST_F(Player, TheWeddingDayDressesTheCoupleAsTheChainStyledThem) {
  std::string nextSteps;
  for (int step = 2; step <= 8; ++step) nextSteps += "tap 716.838 134.328\nwait 1.1\n";
  const int rc = run("await scene MainScreen 120\n"
                     "tap 384 154\n"
                     "await scene LevelScreen 120\n"
                     "wait 1.2\n"
                     "tap 186.5 420      # the make-up\n"
                     "await scene MakeUpView 120\n"
                     "wait 1.5\n"
                     "tap 700.877 535.993   # hair 3\n"
                     "wait 1\n" +
                     nextSteps +
                     "tap 487.441 129.46    # bindis\n"
                     "wait 0.3\n"
                     "tap 700.877 535.993   # bindi 2\n"
                     "wait 0.8\n"
                     "tap 716.838 134.328   # done\n"
                     "await scene DressupView 120\n"
                     "wait 2\n"
                     "tap 708 541           # dress 2\n"
                     "wait 0.6\n"
                     "tap 723 124           # the next page\n"
                     "wait 1.2\n"
                     "tap 723 124           # on to the groom\n"
                     "await scene GroomDressup 120\n"
                     "wait 2\n"
                     "tap 546.447 141.717   # turbans\n"
                     "wait 1.6\n"
                     "tap 708 538           # turban 2\n"
                     "wait 0.6\n"
                     "tap 719.397 141.717   # the next page\n"
                     "wait 1.2\n"
                     "tap 719.397 141.717   # on to the wedding\n"
                     "await scene WeddingDay 120\n"
                     "wait 1\n"
                     "echo arrived\n"
                     "dump tree\n"
                     "tap 267 136        # the halls\n"
                     "wait 1.8\n"
                     "tap 583.6 147      # hall 4\n"
                     "wait 0.6\n"
                     "tap 708 203        # close\n"
                     "wait 1.2\n"
                     "tap 513 117        # the roses\n"
                     "wait 1.8\n"
                     "tap 288.6 127      # rose shower 2\n"
                     "wait 0.6\n"
                     "echo chosen\n"
                     "dump tree\n"
                     "echo end\n");
  ASSERT_EQ(rc, 0) << err_.str();
  const std::vector<std::string> lines = outLines();
  const std::vector<std::string> arrived = between(lines, "arrived", "chosen");
  const std::vector<std::string> chosen = between(lines, "chosen", "end");
  ASSERT_FALSE(arrived.empty());
  for (const char* picture : {"makeup_hair_3.png", "makeup_hair_3_back.png", "makeup_bindi_2.png", "dress_2.png",
                              "dress_2_front.png", "turban_2.png", "turban_2_back.png", "dressup_char.png",
                              "char_arvan.png", "wedding_bg_1.png"})
    EXPECT_NE(nodeShowing(arrived, picture), "") << picture;
  for (const char* painted : {"eyebrowmakeup.png", "lipsmakeup.png"}) {
    const std::string path = (root_ / "data" / painted).string();
    EXPECT_NE(nodeShowing(arrived, path), "") << painted << " as the make-up saved it";
  }
  EXPECT_EQ(nodeShowing(arrived, "makeup_hair_1.png"), "");
  EXPECT_EQ(nodeShowing(arrived, "makeup_eye_brow_1.png"), "") << "the painted eyebrows instead";
  // Both bodies at the window's middle plus their offsets (the containers scale about their
  // bottom middle).
  EXPECT_NE(nodeShowing(arrived, "dressup_char.png").find(" x=534 "), std::string::npos);
  EXPECT_NE(nodeShowing(arrived, "char_arvan.png").find(" x=234 "), std::string::npos);
  EXPECT_NE(nodeShowing(arrived, "RoseParticle_2.plist").find(" visible=0 "), std::string::npos);

  EXPECT_NE(nodeShowing(chosen, "wedding_bg_4.png"), "");
  EXPECT_EQ(nodeShowing(chosen, "wedding_bg_1.png"), "");
  EXPECT_NE(nodeShowing(chosen, "RoseParticle_2.plist").find(" visible=1 "), std::string::npos);
  EXPECT_NE(nodeShowing(chosen, "RoseParticle_1.plist").find(" visible=0 "), std::string::npos);
}

// A script, a directory, a hostile line: each stops before the game starts, exit 2, with a
// line that names the place and prints the bytes it quotes harmlessly.
TEST_F(Player, RefusesScriptsThatCannotRunBeforeStarting) {
  struct Case {
    const char* script;
    const char* error;
  };
  constexpr Case kCases[] = {
      {"wait 0.1\nwait 1e9\n", "line 2: '1e9' is out of range: at most 86400 seconds"},
      {"wait 1e30\n", "line 1: '1e30' is out of range"},
      {"wait 3e7\n", "line 1: '3e7' is out of range"},
      {"drag 1 2 3 4 1e9\n", "line 1: '1e9' is out of range"},
      {"await scene MainScreen 1e9\n", "line 1: '1e9' is out of range"},
      {"wait 1\n\x1b]0;owned\x07 \x1b[2J\n", "line 2: unknown command '\\x1b]0;owned\\x07 \\x1b[2J'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run(c.script), 2);
    EXPECT_NE(err_.str().find(c.error), std::string::npos) << err_.str();
    EXPECT_EQ(err_.str().find('\x1b'), std::string::npos);
    EXPECT_TRUE(out_.str().empty());
  }

  fs::create_directories(root_ / "scripts.d");
  out_.str({});
  err_.str({});
  EXPECT_EQ(host::hostMain({"--headless", "--script", (root_ / "scripts.d").string()}, out_, err_), 2);
  EXPECT_NE(err_.str().find("the script " + (root_ / "scripts.d").string() + " is a directory"), std::string::npos)
      << err_.str();

  const fs::path script = root_ / "test.vscript";
  EXPECT_EQ(run("wait 0\n", {"--record", script.string()}), 2);
  EXPECT_NE(err_.str().find("would overwrite the script it plays"), std::string::npos) << err_.str();
  EXPECT_EQ(testsupport::readFile(script), "wait 0\n") << "the script is untouched";
  EXPECT_EQ(run("wait 0\n", {"--record", (root_ / "no/such/dir/r.vscript").string()}), 2);
  EXPECT_NE(err_.str().find("cannot write the recording"), std::string::npos) << err_.str();
}

// A wait runs its frames and no more, even the longest a script may ask for in frames: one
// frame fewer or more and the game's clock says so.
TEST_F(Player, WaitsAndFramesStepExactlyTheFramesTheySay) {
  host::HostRuntime runtime(inProcess(96, 128), out_, err_);
  ASSERT_TRUE(runtime.boot());
  host::ScriptPlayer player(runtime, out_, err_);
  const eng::Director& director = runtime.engine().director();
  struct Case {
    const char* script;
    uint64_t frames;
  };
  constexpr Case kCases[] = {
      {"wait 0", 0},          {"wait 0.5", 30},        {"frames 7", 7}, {"frames 0", 0}, {"press 1 1 0", 0},
      {"move 1 1 3", 3},      {"release 1 1", 1},      {"tap 1 1", 2},  {"wait 0.0083", 0},
      {"wait 0.0084", 1},     {"drag 1 1 2 2 0.1", 8}, {"drag 1 1 2 2 0", 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    const uint64_t before = director.frameCount();
    ASSERT_EQ(player.run(host::parseScript(c.script).commands), 0) << err_.str();
    EXPECT_EQ(director.frameCount() - before, c.frames);
  }
}

// A script that mirrors what a monkey does over the main screen, the map and the story book:
// random taps and drags from a seed, and the few taps that move between the three.
std::string monkeyScript(uint32_t seed, int rounds) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> x(0.f, 768.f), y(0.f, 1024.f), seconds(0.05f, 0.6f);
  std::string script = "await scene MainScreen 120\n";
  auto mischief = [&](int n) {
    for (int i = 0; i < n; ++i) {
      switch (rng() % 4) {
        case 0:
        case 1: script += "tap " + std::to_string(x(rng)) + " " + std::to_string(y(rng)) + "\n"; break;
        case 2:
          script += "drag " + std::to_string(x(rng)) + " " + std::to_string(y(rng)) + " " + std::to_string(x(rng)) + " " +
                    std::to_string(y(rng)) + " " + std::to_string(seconds(rng)) + "\n";
          break;
        default: script += "wait " + std::to_string(seconds(rng)) + "\n"; break;
      }
    }
  };
  for (int r = 0; r < rounds; ++r) {
    mischief(4);
    script += "tap 384 154\nwait 1.2\n";        // play, when the main screen shows
    mischief(6);
    script += "tap 411 174\nwait 1.5\n";        // the story book, from the map
    mischief(6);
    script += "tap 52 966.931\nwait 0.8\ntap 52 873.931\nwait 1.5\n";   // its settings, back to the map
    mischief(3);
    script += "tap 55 962\nwait 1.5\n";         // home
  }
  return script + "wait 0.5\n";
}

// A monkey's session recorded and played back ends on the very same frame: the same pixels
// and the same look state, whatever the monkey did.
TEST_F(Player, ARecordedMonkeySessionReplaysToTheSameFrame) {
  const fs::path recording = root_ / "monkey.vscript";
  const std::string dumps = "dump scene\ndump hash\ndump look\n";
  ASSERT_EQ(run(monkeyScript(20261224u, 2) + dumps, {"--seed", "31337", "--record", recording.string()}), 0) << err_.str();
  const std::vector<std::string> session = outLines();
  ASSERT_GE(session.size(), 3u);
  ASSERT_EQ(session[1].rfind("hash ", 0), 0u);

  std::string replay = testsupport::readFile(recording);
  ASSERT_EQ(replay.find("seed 31337\n"), replay.find('\n') + 1) << "the seed comes first";
  // The end the recording wrote down is the end the session printed.
  std::string noted;
  for (const std::string& line : session) noted += "#   " + line + "\n";
  EXPECT_NE(replay.find(noted), std::string::npos) << replay.substr(replay.size() - std::min<size_t>(replay.size(), 400));

  std::ofstream(root_ / "replay.vscript") << replay << dumps;
  resetLookState();
  fs::remove_all(root_ / "data");
  out_.str({});
  err_.str({});
  std::vector<std::string> args = {"--headless", "--window", "384x512", "--data", (root_ / "data").string(),
                                   "--cache", (root_ / "cache2").string(), "--archive", VELMORA_ARCHIVE_FILE,
                                   "--script", (root_ / "replay.vscript").string()};
  ASSERT_EQ(host::hostMain(args, out_, err_), 0) << err_.str();
  EXPECT_EQ(outLines(), session);
}

// The values at the edges of what the player takes are recorded as the host took them, and
// replay to the same end: ratios outside the host's range (the one too small for a float
// among them) come into it, and points far past the window's edge stay where they were.
TEST_F(Player, ValuesAtTheEdgesReplayAsTheyWerePlayed) {
  const fs::path recording = root_ / "edges.vscript";
  const std::string dumps = "dump scene\ndump hash\ndump look\n";
  ASSERT_EQ(run("await scene MainScreen 120\n"
                "host scale 1e-50\n"
                "wait 0.3\n"
                "host scale 1e39\n"
                "wait 0.3\n"
                "host scale 0.85\n"
                "tap -1000000 1000000\n"
                "drag 1e6 -1e6 384 154 0.1\n"
                "wait 0.3\n" + dumps,
                {"--record", recording.string()}),
            0)
      << err_.str();
  const std::vector<std::string> session = outLines();
  EXPECT_TRUE(printed("look scaleRatio=0.85"));
  const std::string recorded = testsupport::readFile(recording);
  for (const char* line : {"\nhost scale 0.8\n", "\nhost scale 1\n", "\nhost scale 0.85\n", "\npress -1e+06 1e+06 0\n",
                           "\npress 1e+06 -1e+06 0\n"})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;

  std::ofstream(root_ / "replay.vscript") << recorded << dumps;
  resetLookState();
  fs::remove_all(root_ / "data");
  out_.str({});
  err_.str({});
  ASSERT_EQ(host::hostMain({"--headless", "--window", "384x512", "--data", (root_ / "data").string(), "--cache",
                            (root_ / "cache").string(), "--archive", VELMORA_ARCHIVE_FILE, "--script",
                            (root_ / "replay.vscript").string()},
                           out_, err_),
            0)
      << err_.str();
  EXPECT_EQ(outLines(), session);
}

}  // namespace
