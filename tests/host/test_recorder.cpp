// Recording a session: the script text for a known series of events (each event written as
// it comes, the frames before it as `frames`, one finger only, host scale, the end), the
// design points it writes, which replay on exactly the window pixels they came from, and the
// file it goes to: which names it may write, and a write that fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "host/player.h"
#include "host/recorder.h"
#include "host/script.h"
#include "shell/LookState.h"
#include "support/test_support.h"

namespace {

using Phase = eng::TouchPhase;

TEST(Recorder, WritesEachEventAtItsFrameAndTheFramesBetween) {
  std::ostringstream out;
  host::SessionRecorder rec(out, 1234u, {384, 512});
  rec.touch(10, Phase::Moved, 1, 1);          // no finger down: not a touch
  rec.touch(10, Phase::Began, 100, 200.5);
  rec.touch(10, Phase::Moved, 101, 201);      // the same frame as the press
  rec.touch(11, Phase::Moved, 102, 202);
  rec.touch(11, Phase::Began, 5, 5);          // a second finger: left out
  rec.touch(15, Phase::Ended, 103, 203);
  rec.touch(15, Phase::Ended, 103, 203);      // nothing held any more
  rec.hostScale(20, 0.9f);
  rec.touch(20, Phase::Began, 7, 8);
  rec.touch(21, Phase::Cancelled, 7, 8);
  rec.finish(30, {"scene LevelScreen", "hash 00ff"});
  rec.touch(31, Phase::Began, 1, 1);          // after the end: nothing
  EXPECT_EQ(out.str(),
            "# A velmora2 session, recorded in a 384x512 window. Play it back with: velmora2 --script FILE\n"
            "seed 1234\n"
            "frames 10\n"
            "press 100 200.5 0\n"
            "move 101 201 0\n"
            "frames 1\n"
            "move 102 202 0\n"
            "frames 4\n"
            "release 103 203 0\n"
            "frames 5\n"
            "host scale 0.9\n"
            "press 7 8 0\n"
            "frames 1\n"
            "cancel 7 8 0\n"
            "frames 9\n"
            "# The session ended here, on frame 30, with:\n"
            "#   scene LevelScreen\n"
            "#   hash 00ff\n");

  // What it wrote is a script that steps exactly those frames.
  const host::ScriptParse parsed = host::parseScript(out.str());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  uint64_t frames = 0;
  for (const host::ScriptCommand& c : parsed.commands)
    if (c.kind != host::ScriptCommand::Kind::Seed && c.kind != host::ScriptCommand::Kind::HostScale) frames += c.count;
  EXPECT_EQ(frames, 30u);
}

TEST(Recorder, ALongSessionSplitsItsFramesIntoCommandsTheScriptTakes) {
  std::ostringstream out;
  host::SessionRecorder rec(out, 0u, {768, 1024});
  const uint64_t end = 2ull * host::kMaxScriptFrames + 5;
  rec.finish(end, {});
  const host::ScriptParse parsed = host::parseScript(out.str());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.commands.size(), 4u);   // the seed and three frames
  EXPECT_EQ(parsed.commands[1].count, host::kMaxScriptFrames);
  EXPECT_EQ(parsed.commands[3].count, 5u);
}

// Window pixels (whole and half, where a mouse puts the finger, and any fraction a touch
// screen gives) of several window sizes come back exactly through the written design point,
// read as the script reads it.
TEST(Recorder, DesignPointsReplayOnTheirExactWindowPixels) {
  // The scales are the process's look state: put back however the test ends.
  struct ResetLook {
    ~ResetLook() { resetLookState(); }
  } resetLook;
  std::mt19937 rng(42);
  for (const auto& [w, h] : {std::pair{384, 512}, {480, 768}, {1000, 1333}, {333, 777}, {768, 1024}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    LookState& state = look();
    state.ScaleForX = float(w) / 768.f;
    state.ScaleForY = float(h) / 1024.f;
    std::uniform_real_distribution<float> any(0.f, float(std::max(w, h)));
    for (int i = 0; i < 4 * std::max(w, h); ++i) {
      const eng::Vec2 pixel = i % 2 ? eng::Vec2{float(i % (2 * w)) / 2.f, float(i % (2 * h)) / 2.f}
                                    : eng::Vec2{any(rng), any(rng)};
      const host::DesignPoint design = host::designPointFor(pixel);
      double x = 0, y = 0;
      const std::string tx = host::exactNumber(design.x), ty = host::exactNumber(design.y);
      std::from_chars(tx.data(), tx.data() + tx.size(), x);
      std::from_chars(ty.data(), ty.data() + ty.size(), y);
      const eng::Vec2 back = host::toWindow(x, y);
      ASSERT_EQ(back.x, pixel.x) << tx;
      ASSERT_EQ(back.y, pixel.y) << ty;
    }
  }
  resetLookState();
}

namespace fs = std::filesystem;

// Only a regular file the player may write is replaced or made; anything else at the name is
// left exactly as it was, and says why.
TEST(RecordingFile, WritesOnlyARegularFileThePlayerMayWrite) {
  testsupport::TempDir dir("velmora_recording");
  std::ofstream(dir.file("precious.txt")) << "precious";
  fs::create_symlink(dir.file("precious.txt"), dir.file("link.vscript"));
  fs::create_symlink(dir.file("nothing-yet"), dir.file("dangling.vscript"));
  fs::create_directories(dir.file("folder.vscript"));
  ASSERT_EQ(::mkfifo(dir.file("fifo.vscript").c_str(), 0644), 0);
  std::ofstream(dir.file("readonly.vscript")) << "kept";
  fs::permissions(dir.file("readonly.vscript"), fs::perms::owner_read | fs::perms::group_read);
  struct Refused {
    std::string path;
    const char* why;
  };
  const Refused kRefused[] = {
      {dir.file("link.vscript"), "it is a symbolic link, not a regular file"},
      {dir.file("dangling.vscript"), "it is a symbolic link, not a regular file"},
      {dir.file("folder.vscript"), "it is a directory, not a regular file"},
      {dir.file("fifo.vscript"), "it is a FIFO, not a regular file"},
      {"/dev/full", "it is a device, not a regular file"},
      {dir.file("readonly.vscript"), "the file is read-only"},
      {dir.file("no/such/folder.vscript"), "No such file or directory"},
  };
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(c.path);
    host::RecordingFile file(c.path);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.error().rfind(c.why, 0), 0u) << file.error();
  }
  EXPECT_EQ(testsupport::readFile(dir.file("precious.txt")), "precious");
  EXPECT_TRUE(fs::is_symlink(dir.file("link.vscript")));
  EXPECT_FALSE(fs::exists(dir.file("nothing-yet")));
  EXPECT_EQ(testsupport::readFile(dir.file("readonly.vscript")), "kept");

  // A new name is made; an old recording is replaced whole, none of its tail left over, and
  // never written through: another name of the same file keeps what it held.
  std::ofstream(dir.file("old.vscript")) << std::string(500, 'x');
  fs::create_hard_link(dir.file("old.vscript"), dir.file("other-name"));
  for (const char* name : {"new.vscript", "old.vscript"}) {
    SCOPED_TRACE(name);
    host::RecordingFile file(dir.file(name));
    ASSERT_TRUE(file.isOpen()) << file.error();
    file.stream() << "frames 1\n" << std::flush;
    EXPECT_EQ(testsupport::readFile(dir.file(name)), "frames 1\n") << "written at the flush, before the close";
    EXPECT_TRUE(file.close()) << file.error();
    EXPECT_EQ(testsupport::readFile(dir.file(name)), "frames 1\n");
  }
  EXPECT_EQ(testsupport::readFile(dir.file("other-name")), std::string(500, 'x'));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"dangling.vscript", "fifo.vscript", "folder.vscript", "link.vscript",
                                            "new.vscript", "old.vscript", "other-name", "precious.txt",
                                            "readonly.vscript"}))
      << "no temporary file left behind";
}

// A disk that fills up (here: the largest file the process may write) stops the recording
// short: the stream goes bad at the write that failed and stays so, and the close says why.
TEST(RecordingFile, AWriteThatFailsIsNeverTakenForAWholeRecording) {
  testsupport::TempDir dir("velmora_recording_full");
  struct FileSizeLimit {
    rlimit before{};
    void (*previous)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
      ::getrlimit(RLIMIT_FSIZE, &before);
      previous = ::signal(SIGXFSZ, SIG_IGN);   // a failed write, not a killed process
      rlimit small = before;
      small.rlim_cur = bytes;
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
      ::setrlimit(RLIMIT_FSIZE, &before);
      ::signal(SIGXFSZ, previous);
    }
  };
  bool failed = false;
  std::string error;
  {
    host::RecordingFile file(dir.file("r.vscript"));
    ASSERT_TRUE(file.isOpen()) << file.error();
    const FileSizeLimit limit(100);
    host::SessionRecorder rec(file.stream(), 1u, {768, 1024});
    for (int i = 0; i < 20; ++i) rec.touch(uint64_t(i), i % 2 ? Phase::Ended : Phase::Began, 100, 200);
    failed = !file.stream();
    EXPECT_FALSE(file.close());
    error = file.error();
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, std::strerror(EFBIG));
  EXPECT_EQ(fs::file_size(dir.file("r.vscript")), 100u);
}

}  // namespace
