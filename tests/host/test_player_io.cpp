// The player binary against hostile inputs and outputs, run as a child exactly as a user
// runs it: an archive or a script that is no regular file (a FIFO, a device, a folder, an
// endless stream, an oversized file), a recording target that must not be written (a link, a
// device, a read-only file), values a replay could not take, a disk that fills up under the
// recording, a run that is killed mid-session, and stdout and stderr sharing one file. Each
// case ends by itself, with its exit code and one line that says why, and leaves whatever it
// refused as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/child_process.h"
#include "host/player.h"
#include "host/runtime.h"
#include "host/script.h"
#include "host/unpack.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using childtest::Child;
using childtest::Clock;
using namespace std::chrono_literals;

// Long enough for a sanitizer build's start on a busy machine; a case that hangs fails here.
constexpr auto kRunLimit = 120s;

class PlayerIo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    std::ofstream(path("wait.vscript")) << "wait 86400\n";
    std::ofstream(path("short.vscript")) << "wait 0.1\n";
  }
  std::string path(const std::string& name) const { return (root_ / name).string(); }
  // The binary on the test's own data and cache folders, then `extra`.
  std::vector<std::string> args(std::vector<std::string> extra, const std::string& archive = VELMORA_ARCHIVE_FILE) const {
    std::vector<std::string> a = {VELMORA_HOST_BINARY, "--headless", "--window", "96x128", "--data", path("data"),
                                  "--cache", path("cache"), "--archive", archive, "--seed", "5"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
  std::string script(const std::string& name, const std::string& text) const {
    std::ofstream(path(name)) << text;
    return path(name);
  }
  // Warms the cache, so a later run finds the resources unpacked and writes nothing there.
  void unpackOnce() {
    Child warm(args({"--script", script("warm.vscript", "await scene MainScreen 120\n")}));
    ASSERT_EQ(warm.exitStatus(kRunLimit), 0) << warm.seen(1);
  }

  testsupport::TempDir tmp_{"velmora_player_io"};
  const fs::path root_ = tmp_.path();
};

// Every refusal: the exit code, and the line that says why (on stderr, or the "cannot start"
// message on stdout).
TEST_F(PlayerIo, RefusesWhatIsNoScriptArchiveOrRecordingAndSaysWhy) {
  fs::create_directories(path("folder"));
  std::ofstream(path("precious")) << "precious";
  fs::create_symlink(path("precious"), path("link.vscript"));
  std::ofstream(path("readonly.vscript")) << "kept";
  fs::permissions(path("readonly.vscript"), fs::perms::owner_read | fs::perms::group_read);
  fs::resize_file(script("huge.vscript", "wait 0\n"), host::kMaxScriptBytes + 1);
  const std::string wait = path("wait.vscript"), shortRun = path("short.vscript");

  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string archive;
    int exit;
    int stream;   // 0 stdout, 1 stderr
    std::string says;
  };
  const std::string archive = VELMORA_ARCHIVE_FILE;
  const Case kCases[] = {
      {"a FIFO as the archive", {"--script", wait}, path("fifo"), host::kExitCannotStart, 0,
       "message: Velmora 2 cannot start: The game's resource archive " + path("fifo") + " cannot be unpacked (" +
           path("fifo") + " is a FIFO, not an archive file)"},
      {"a folder as the archive", {"--script", wait}, path("folder"), host::kExitCannotStart, 0,
       "is a directory, not an archive file"},
      {"an endless stream as the script", {"--script", "/dev/zero"}, archive, 2, 1,
       "velmora2: the script /dev/zero is a device, not a file of commands"},
      {"a FIFO as the script", {"--script", path("fifo")}, archive, 2, 1,
       "velmora2: the script " + path("fifo") + " is a FIFO, not a file of commands"},
      {"a folder as the script", {"--script", path("folder")}, archive, 2, 1,
       "velmora2: the script " + path("folder") + " is a directory, not a file of commands"},
      {"an oversized script", {"--script", path("huge.vscript")}, archive, 2, 1,
       "velmora2: the script " + path("huge.vscript") + " is larger than 16 MiB, the most a script may hold"},
      {"a missing script", {"--script", path("missing.vscript")}, archive, 2, 1,
       "velmora2: cannot read the script " + path("missing.vscript") + ": No such file or directory"},
      {"a device as the recording", {"--script", shortRun, "--record", "/dev/full"}, archive, 2, 1,
       "velmora2: cannot write the recording /dev/full: it is a device, not a regular file"},
      {"a link as the recording", {"--script", shortRun, "--record", path("link.vscript")}, archive, 2, 1,
       "velmora2: cannot write the recording " + path("link.vscript") + ": it is a symbolic link, not a regular file"},
      {"a read-only recording", {"--script", shortRun, "--record", path("readonly.vscript")}, archive, 2, 1,
       "velmora2: cannot write the recording " + path("readonly.vscript") + ": the file is read-only"},
      {"a folder as the recording", {"--script", shortRun, "--record", path("folder")}, archive, 2, 1,
       "velmora2: cannot write the recording " + path("folder") + ": it is a directory, not a regular file"},
      {"a FIFO as the recording", {"--script", shortRun, "--record", path("fifo")}, archive, 2, 1,
       "velmora2: cannot write the recording " + path("fifo") + ": it is a FIFO, not a regular file"},
      {"a point past any window", {"--script", script("far.vscript", "wait 0.1\ntap 1e39 1e39\n")}, archive, 2, 1,
       "far.vscript: line 2: '1e39' is out of range: from -1000000 to 1000000 (tap X Y)"},
      {"an infinite point", {"--script", script("inf.vscript", "press inf 0\n")}, archive, 2, 1,
       "inf.vscript: line 1: 'inf' is not a number"},
      {"an infinite ratio", {"--script", script("ratio.vscript", "wait 0\n\nhost scale inf\n")}, archive, 2, 1,
       "ratio.vscript: line 3: 'inf' is not a number"},
      {"no ratio at all", {"--script", script("zero.vscript", "host scale 0\n")}, archive, 2, 1,
       "zero.vscript: line 1: '0' is out of range"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Child child(args(c.args, c.archive));
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.exitStatus(kRunLimit), c.exit) << child.seen(1);
    EXPECT_NE(child.seen(c.stream).find(c.says), std::string::npos) << child.seen(c.stream);
  }
  EXPECT_EQ(testsupport::readFile(path("precious")), "precious");
  EXPECT_TRUE(fs::is_symlink(path("link.vscript")));
  EXPECT_EQ(testsupport::readFile(path("readonly.vscript")), "kept");
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  EXPECT_TRUE(fs::is_empty(path("folder")));
}

// A FIFO for the archive never holds the run: the unpack says at once that it is no archive,
// and a signal ends the run within a second whenever it comes. The signal is made to come
// while the run is surely alive: the child is stopped as soon as it has started, the signal
// is sent to the stopped child, and it takes effect the moment the child goes on, before the
// run could end by itself. The deadline has the slack of a loaded two-core machine running
// the sanitizer build; the time taken is printed.
class FifoArchiveSignals : public PlayerIo, public ::testing::WithParamInterface<int> {};

TEST_P(FifoArchiveSignals, EndTheRunWithinASecond) {
  Child child(args({"--script", path("wait.vscript")}, path("fifo")));
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor(1, "velmora2: random seed 5", kRunLimit)) << child.seen(1);
  child.signal(SIGSTOP);
  child.signal(GetParam());
  const auto sent = Clock::now();
  child.signal(SIGCONT);
  const std::string bySignal = "velmora2: stopped by signal " + std::to_string(GetParam());
  const bool ended = child.waitFor(1, bySignal, 3s);
  const double took = std::chrono::duration<double>(Clock::now() - sent).count();
  EXPECT_TRUE(ended) << "still running " << took << " s after the signal:\n" << child.seen(1);
  std::printf("the run ended %.3f s after the signal\n", took);
  EXPECT_EQ(child.exitStatus(kRunLimit), 128 + GetParam()) << child.seen(1);
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  std::error_code none;   // the run may have ended before it made the cache folder
  for (const auto& e : fs::directory_iterator(path("cache"), none))
    EXPECT_NE(e.path().filename().string().rfind(host::kStagingPrefix, 0), 0u) << e.path();
}

// Left alone, the same run says the archive is no archive file and ends with the status of a
// start that cannot go on, the FIFO untouched.
TEST_F(PlayerIo, AFifoArchiveEndsTheRunByItselfAtOnce) {
  Child child(args({"--script", path("wait.vscript")}, path("fifo")));
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.exitStatus(kRunLimit), host::kExitCannotStart) << child.seen(1);
  EXPECT_NE(child.seen(1).find("the game cannot start"), std::string::npos) << child.seen(1);
  EXPECT_NE(child.seen(1).find("not an archive file"), std::string::npos) << child.seen(1);
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, FifoArchiveSignals, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == SIGINT ? "SIGINT" : "SIGTERM"; });

// A disk that fills up under the recording (here: the largest file the run may write, as a
// shell's `ulimit -f` sets it) is an error the run ends with, not a success with half a file.
TEST_F(PlayerIo, ARecordingThatCannotBeWrittenEndsTheRunWithStatus2) {
  unpackOnce();   // the unpack writes far more than the limit
  std::string taps = "await scene MainScreen 120\n";
  for (int i = 0; i < 20; ++i) taps += "tap 10 10\n";   // past the 512 bytes the recording may take
  const std::vector<std::string> player =
      args({"--script", script("taps.vscript", taps + "dump scene\n"), "--record", path("r.vscript")});
  std::vector<std::string> limited = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""};
  limited.insert(limited.end(), player.begin(), player.end());
  Child child(limited);
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.exitStatus(kRunLimit), 2) << child.seen(1);
  EXPECT_NE(child.seen(1).find("velmora2: cannot write the recording " + path("r.vscript") + ": File too large"),
            std::string::npos)
      << child.seen(1);
  EXPECT_NE(child.seen(0).find("scene MainScreen\n"), std::string::npos) << "the script itself ran to its end";
  // The file stops at the limit, one block of the shell's ulimit: 512 bytes in dash, 1024 in bash.
  const uintmax_t size = fs::file_size(path("r.vscript"));
  EXPECT_TRUE(size == 512u || size == 1024u) << size;
}

// Each event is in the file the moment it comes: a run killed while the finger is held has
// its press, after the frames before it, and the file is a script that parses.
TEST_F(PlayerIo, AKilledRecordingKeepsItsLastEvent) {
  Child child(args({"--script", script("press.vscript", "await scene MainScreen 120\npress 384 154\nwait 86400\n"),
                    "--record", path("r.vscript")}));
  ASSERT_TRUE(child.started());
  const auto deadline = Clock::now() + kRunLimit;
  std::string recorded;
  while (recorded.find("\npress 384 154 0\n") == std::string::npos && Clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    recorded = testsupport::readFile(path("r.vscript"));
  }
  child.signal(SIGKILL);
  EXPECT_EQ(child.exitStatus(kRunLimit), 1000 + SIGKILL);
  recorded = testsupport::readFile(path("r.vscript"));
  ASSERT_NE(recorded.find("\nframes "), std::string::npos) << recorded;
  const std::string last = "\npress 384 154 0\n";
  EXPECT_EQ(recorded.substr(recorded.size() - std::min(recorded.size(), last.size())), last) << recorded;
  const host::ScriptParse parsed = host::parseScript(recorded);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.commands.front().kind, host::ScriptCommand::Kind::Seed);
}

// What the player prints leaves it line by line: a killed run has lost none of it.
TEST_F(PlayerIo, AKilledRunHasLostNoLineItPrinted) {
  Child child(args({"--script", script("ready.vscript", "echo ready\nwait 86400\n")}));
  ASSERT_TRUE(child.started());
  EXPECT_TRUE(child.waitFor(0, "ready\n", kRunLimit)) << "stdout: " << child.seen(0) << "\nstderr: " << child.seen(1);
  child.signal(SIGKILL);
  EXPECT_EQ(child.exitStatus(kRunLimit), 1000 + SIGKILL);
}

// stdout and stderr into one file, as `> FILE 2>&1` does, while the game logs (the unpack
// from its own thread, each scene change) between the dumps of every frame: every dump line
// is there whole.
TEST_F(PlayerIo, DumpLinesStayWholeBesideTheLogInOneFile) {
  std::string dumps;
  const int frames = 240;   // the splash, the unpack, the main screen, the fade to the map
  for (int i = 0; i < frames; ++i) {
    if (i == 150) dumps += "tap 384 154\n";
    dumps += "dump tree\ndump look\nframes 1\n";
  }
  Child child(args({"--script", script("dumps.vscript", dumps + "dump scene\n")}), path("all.txt"));
  ASSERT_TRUE(child.started());
  ASSERT_EQ(child.exitStatus(kRunLimit), 0) << testsupport::readFile(path("all.txt"));

  const std::regex node(R"(node \d+ [a-z]+ picture=\S+ x=-?[0-9.]+ y=-?[0-9.]+ z=-?\d+ tag=-?\d+ visible=[01] opacity=\d+ scale=-?[0-9.]+( anim=\S+)?)");
  const std::regex lookLine(R"(look [A-Za-z][A-Za-z0-9_]*=\S*)");
  std::istringstream in(testsupport::readFile(path("all.txt")));
  size_t nodes = 0, looks = 0, logs = 0;
  for (std::string line; std::getline(in, line);) {
    const bool dumpish = line.rfind("node ", 0) == 0 || line.rfind("look ", 0) == 0 ||
                         line.find(" picture=") != std::string::npos || line.find("opacity=") != std::string::npos;
    if (!dumpish) {
      ++logs;
      continue;
    }
    const bool whole = std::regex_match(line, node) || std::regex_match(line, lookLine);
    EXPECT_TRUE(whole) << "a broken line: " << line;
    nodes += line.rfind("node ", 0) == 0;
    looks += line.rfind("look ", 0) == 0;
  }
  EXPECT_EQ(looks, size_t(frames) * host::lookLines().size());
  EXPECT_GE(nodes, size_t(frames) * 2);
  EXPECT_GE(logs, 5u) << "the game logged between the dumps";
}

}  // namespace
