// A session in a real window, under Xvfb, driven by synthetic mouse events (xdotool): the
// recording it leaves, played headless, ends on the same scene, the same look state and the
// same pixels (the window is the size of the headless frame). Skips, saying why, where Xvfb
// or xdotool cannot run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/scene/engine.h"
#include "host/runtime.h"
#include "shell/LookState.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An X server of our own on a free display, gone with the object.
class Xvfb {
 public:
  Xvfb() {
    // The first display number comes from the process id, so parallel runs tend to start apart:
    // pid 1234 gives 70 + 34 = 104, and up to twenty numbers are tried, through 123.
    for (int n = 70 + getpid() % 300, tries = 0; tries < 20 && pid_ <= 0; ++n, ++tries) {
      const std::string socket = std::string("/tmp/.X11-unix/X").append(std::to_string(n));
      // Either a socket or a lock file means the number is taken; skipping it still uses up one of
      // the tries.
      if (fs::exists(socket) || fs::exists(std::string("/tmp/.X").append(std::to_string(n)).append("-lock"))) continue;
      const std::string display = std::string(":").append(std::to_string(n));
      const pid_t child = fork();
      if (child == 0) {
        std::freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x900x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
        // Reached only if Xvfb could not be executed. _exit leaves the child without running the
        // test process's exit handlers or flushing its copied stdio buffers.
        _exit(127);
      }
      if (child < 0) return;
      // Up to 100 waits of 100 ms, about ten seconds, for the socket whose appearance marks the
      // server as up.
      for (int i = 0; i < 100 && !fs::exists(socket); ++i) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) break;   // it could not start
        std::this_thread::sleep_for(100ms);
      }
      if (fs::exists(socket)) {
        pid_ = child;
        display_ = display;
      } else {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
      }
    }
  }
  ~Xvfb() {
    // The guard matters: pid_ stays -1 when no server came up, and kill(-1) would signal every
    // process this user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Blocks until the command ends and returns its standard output. The exit status is dropped, so a
// failed command and one that prints nothing both give an empty string.
std::string runCommand(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

class WindowRecording : public ::testing::Test {
 protected:
  void TearDown() override { resetLookState(); }
  testsupport::TempDir tmp_{"velmora_window"};
  // Initialised from tmp_, so it must stay declared after it.
  const fs::path root_ = tmp_.path();
};

TEST_F(WindowRecording, AMouseDrivenWindowSessionReplaysHeadlessToTheSameState) {
  if (runCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh --test installs it)";
  Xvfb x;
  if (!x.running()) GTEST_SKIP() << "Xvfb cannot start here";
  // Put back however the test ends, for the tests that run after it in this process.
  testsupport::ScopedEnv display("DISPLAY", x.display());
  // Optional because the replay swaps this one variable for another driver, while the other
  // settings hold until the test ends.
  std::optional<testsupport::ScopedEnv> video(std::in_place, "SDL_VIDEODRIVER", "x11");
  testsupport::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  testsupport::ScopedEnv pictures("XDG_PICTURES_DIR", (root_ / "pictures").string());
  resetLookState();

  constexpr int kW = 384, kH = 512;
  const fs::path recordingFile = root_ / "session.vscript";
  std::ostringstream out, err;
  {
    host::HostOptions options;
    options.width = kW;
    options.height = kH;
    options.sizeGiven = true;
    options.dataDir = (root_ / "data").string();
    options.cacheDir = (root_ / "cache").string();
    options.archive = VELMORA_ARCHIVE_FILE;
    options.record = recordingFile.string();
    options.seed = 4242;
    host::HostRuntime runtime(options, out, err);
    if (!runtime.boot()) GTEST_SKIP() << "no GL ES window under Xvfb: " << err.str();
    std::ofstream recording(recordingFile);
    runtime.startRecording(recording);

    // The scene shown, asked on the main thread at its next step.
    auto sceneIs = [&runtime](const std::string& name, std::chrono::seconds limit) {
      // The promise is shared with the queued task because a wait gives up after five seconds, and
      // the task may still run and set its answer later. The limit is checked only between
      // questions, so a call can overrun it by one such wait.
      const auto deadline = std::chrono::steady_clock::now() + limit;
      while (std::chrono::steady_clock::now() < deadline) {
        auto answer = std::make_shared<std::promise<std::string>>();
        std::future<std::string> scene = answer->get_future();
        runtime.engine().director().runOnMainThread([answer, &runtime] { answer->set_value(runtime.runningSceneName()); });
        if (scene.wait_for(5s) == std::future_status::ready && scene.get() == name) return true;
        std::this_thread::sleep_for(100ms);
      }
      return false;
    };
    std::atomic<bool> reachedStory{false};
    std::string windowId;
    // The input comes from a second thread because the window loop occupies this one. Each way out
    // of the driver calls quit, without which the loop would go on waiting and the join would
    // never be reached.
    std::thread driver([&] {
      auto quit = [] {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
      };
      for (int i = 0; i < 50 && windowId.empty(); ++i) {
        windowId = runCommand("xdotool search --name VelmoraTwo 2>/dev/null | head -1");
        while (!windowId.empty() && (windowId.back() == '\n' || windowId.back() == '\r')) windowId.pop_back();
        if (windowId.empty()) std::this_thread::sleep_for(100ms);
      }
      if (windowId.empty()) return quit();
      // Design points to the window's own pixels, top-left origin, as X counts them.
      auto at = [](float dx, float dy) {
        // Scales the 768x1024 design space to the window and flips y: the click at (384, 154)
        // lands on pixel (192, 512 - 77 = 435).
        return std::to_string(int(dx * kW / 768.f)) + " " + std::to_string(int(kH - dy * kH / 1024.f));
      };
      const std::string move = "xdotool mousemove --window " + windowId + " ";
      auto click = [&](float dx, float dy) { runCommand(move + at(dx, dy) + " click 1"); };
      auto drag = [&](float x1, float y1, float x2, float y2) {
        // Press, six moves 0.03 s apart and release go out as one xdotool command, so process
        // start-up does not stretch the gaps. From (200, 300) to (500, 640), the first move is to
        // about (250, 357).
        std::string c = move + at(x1, y1) + " mousedown 1";
        for (int i = 1; i <= 6; ++i)
          c += " sleep 0.03 mousemove --window " + windowId + " " + at(x1 + (x2 - x1) * i / 6.f, y1 + (y2 - y1) * i / 6.f);
        runCommand(c + " mouseup 1");
      };
      if (!sceneIs("MainScreen", 300s)) return quit();
      std::this_thread::sleep_for(500ms);
      click(384, 154);   // play
      if (!sceneIs("LevelScreen", 120s)) return quit();
      std::this_thread::sleep_for(1200ms);
      drag(200, 300, 500, 640);   // over the map: nothing to scroll, only the finger
      click(411, 174);            // the story book
      if (!sceneIs("StoryView", 120s)) return quit();
      reachedStory = true;
      std::this_thread::sleep_for(2500ms);
      drag(400, 300, 380, 620);   // the pages follow the finger
      std::this_thread::sleep_for(800ms);
      click(600, 500);
      std::this_thread::sleep_for(700ms);
      quit();
    });
    // A non-fatal check on purpose: returning here would destroy a thread that is still joinable,
    // which terminates the process.
    EXPECT_EQ(runtime.runWindowLoop(), 0);
    driver.join();
    runtime.finishRecording();
    // Read after the join, so the driver has finished writing both the flag and windowId.
    ASSERT_TRUE(reachedStory) << "the session never reached the story book (window " << windowId << ")";
  }

  // What the window session ended on, as the recording noted it.
  const std::string recorded = testsupport::readFile(recordingFile);
  std::vector<std::string> ended;
  std::istringstream lines(recorded);
  size_t presses = 0, moves = 0;
  for (std::string l; std::getline(lines, l);) {
    // Drops the four-character prefix, so "#   scene StoryView" becomes "scene StoryView", the
    // form the replay's dumps are compared in.
    if (l.rfind("#   ", 0) == 0) ended.push_back(l.substr(4));
    presses += l.rfind("press ", 0) == 0;
    moves += l.rfind("move ", 0) == 0;
  }
  // Must stop the test when it fails, since the next check indexes the first element.
  ASSERT_GE(ended.size(), 3u) << recorded;
  EXPECT_EQ(ended[0], "scene StoryView");
  // Three clicks and two drags make five presses. The two drags send twelve moves between them,
  // and the bound below asks for only half, leaving room for moves that are merged on the way.
  EXPECT_GE(presses, 5u) << recorded;
  EXPECT_GE(moves, 6u) << recorded;

  video.reset();
  video.emplace("SDL_VIDEODRIVER", "offscreen");
  resetLookState();
  // The dumps follow the whole session and keep the order of the noted lines: scene, hash, look.
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the replay opens it.
  std::ofstream(root_ / "replay.vscript") << recorded << "dump scene\ndump hash\ndump look\n";
  std::ostringstream replayOut, replayErr;
  // Separate data and cache folders keep the replay from picking up anything the window session
  // saved, and the same size keeps the picture hashes comparable.
  const std::vector<std::string> args = {"--headless", "--window", std::to_string(kW) + "x" + std::to_string(kH),
                                         "--data", (root_ / "data2").string(), "--cache", (root_ / "cache2").string(),
                                         "--archive", VELMORA_ARCHIVE_FILE, "--script", (root_ / "replay.vscript").string()};
  ASSERT_EQ(host::hostMain(args, replayOut, replayErr), 0) << replayErr.str();
  std::vector<std::string> replayed;
  std::istringstream in(replayOut.str());
  for (std::string l; std::getline(in, l);) replayed.push_back(l);
  // Compares the complete output in order, so even one additional line printed by the replay fails
  // the test.
  EXPECT_EQ(replayed, ended);
}

}  // namespace
