// A start never leaves the player on the splash without a word: a failed unpack is put to the
// player (try again or quit; headless, the message line and exit status 3), a warm cache is
// used even without the archive, and quitting — a signal, or the services going — stops a
// running unpack at once and leaves nothing half-written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/child_process.h"
#include "host/runtime.h"
#include "host/services.h"
#include "host/unpack.h"
#include "host/zip_fixture.h"
#include "shell/LookState.h"
#include "shell/NativeInterface.h"
#include "support/hostile_files.h"
#include "support/test_support.h"

namespace {

// The game stops within a second of a signal; the sanitizer build's children on a loaded
// two-core machine get three before a test calls that a failure.
constexpr auto kSignalDeadline = std::chrono::seconds(3);

namespace fs = std::filesystem;
using childtest::Child;
using childtest::Clock;

bool stagingLeft(const fs::path& dir) {
  if (!fs::exists(dir)) return false;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(host::kStagingPrefix, 0) == 0) return true;
  return false;
}

// --- the services: the question, trying again, cancelling ------------------------------------

class StartServices : public ::testing::Test {
 protected:
  void SetUp() override { resetLookState(); }
  void TearDown() override {
    services_.reset();
    resetLookState();
  }
  void make(std::function<void(host::ServicesConfig&)> adjust = {}) {
    host::ServicesConfig config;
    config.cacheDir = (root_ / "cache").string();
    config.archive = (root_ / "resources.zip").string();
    config.writableDir = root_.string();
    config.headless = true;
    config.out = &out_;
    if (adjust) adjust(config);
    services_ = std::make_unique<host::HostServices>(config);
    services_->registerAll();
  }
  testsupport::TempDir tmp_{"velmora_startup"};
  const fs::path root_ = tmp_.path();
  std::ostringstream out_;
  std::unique_ptr<host::HostServices> services_;
};

TEST_F(StartServices, AFailedUnpackIsPutToThePlayerWhoMayTryAgain) {
  std::vector<std::string> asked;
  make([&](host::ServicesConfig& c) {
    c.askStartFailure = [&](const std::string& title, const std::string& text) {
      asked.push_back(title + ": " + text);
      // The player fixes it (here: the archive is back) and tries again.
      ziptest::makeZip((root_ / "resources.zip").string(), {{"Default~ipad.png", "picture"}}, ziptest::kPassword);
      return host::StartChoice::TryAgain;
    };
  });
  EXPECT_FALSE(services_->handleStartFailure()) << "nothing failed yet";
  NativeInterface::unzipResources(ziptest::kPassword);
  services_->waitForWorkers();
  EXPECT_EQ(look().zipFlag.load(), 0);
  EXPECT_FALSE(services_->handleStartFailure());   // asked, and the answer was: try again
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("Velmora 2 cannot start: The game's resource archive"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("is missing"), std::string::npos) << asked[0];
  EXPECT_EQ(out_.str(), "message: " + asked[0] + "\n");
  services_->waitForWorkers();
  EXPECT_EQ(look().zipFlag.load(), 1);
  EXPECT_EQ(testsupport::readFile(root_ / "cache/Default~ipad.png"), "picture");
  EXPECT_FALSE(services_->handleStartFailure()) << "asked once per failure";
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(StartServices, HeadlessNobodyAnswersSoTheHostQuits) {
  make();
  NativeInterface::unzipResources(ziptest::kPassword);
  services_->waitForWorkers();
  EXPECT_TRUE(services_->handleStartFailure());
  EXPECT_NE(out_.str().find("message: Velmora 2 cannot start: "), std::string::npos) << out_.str();
}

TEST_F(StartServices, TheMessageSaysWhatFailed) {
  struct Case {
    host::UnpackFailure failure;
    const char* says;
  };
  constexpr Case kCases[] = {
      {host::UnpackFailure::NoSpace, "not enough free space in /c"},
      {host::UnpackFailure::CannotWrite, "cannot write its pictures and sounds into /c"},
      {host::UnpackFailure::NoArchive, "resource archive /a.zip is missing"},
      {host::UnpackFailure::Damaged, "resource archive /a.zip cannot be unpacked (bad entry)"},
  };
  for (const Case& c : kCases) {
    const std::string text = host::HostServices::startFailureText(c.failure, "/c", "/a.zip", "bad entry");
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

// Quitting while the unpack runs (the services go with the host) stops it at its next entry:
// no stamp, no staging folder, no callback.
TEST_F(StartServices, GoingAwayCancelsARunningUnpack) {
  std::vector<ziptest::Entry> entries;
  for (int i = 0; i < 60; ++i) entries.push_back({std::string("f").append(std::to_string(i)).append(".png"), std::string(100, 'x')});
  ziptest::makeZip((root_ / "resources.zip").string(), entries);
  std::atomic<uint64_t> written{0};
  make([&](host::ServicesConfig& c) {
    c.unpackThreads = 1;
    c.unpackProgress = [&](uint64_t done) {
      written = done;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));   // 60 entries: over a second
    };
  });
  NativeInterface::unzipResources("");
  while (written < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  services_.reset();
  EXPECT_LT(written.load(), 60u);
  EXPECT_EQ(look().zipFlag.load(), 0);
  EXPECT_FALSE(fs::exists(root_ / "cache" / host::kUnpackStamp));
  EXPECT_FALSE(stagingLeft(root_ / "cache"));
  EXPECT_FALSE(fs::exists(root_ / "cache/f0.png"));
}

// --- whole runs: the headless host in-process ---------------------------------------------

class StartRun : public StartServices {
 protected:
  int run(const std::string& archive, const std::string& script) {
    const fs::path file = root_ / "start.vscript";
    std::ofstream(file) << script;
    out_.str({});
    err_.str({});
    return host::hostMain({"--headless", "--window", "96x128", "--data", (root_ / "data").string(), "--cache",
                           (root_ / "cache").string(), "--archive", archive, "--script", file.string()},
                          out_, err_);
  }
  std::ostringstream err_;
};

TEST_F(StartRun, WithoutAnArchiveOrACacheTheRunSaysWhyAndEndsWithStatus3) {
  const int rc = run((root_ / "missing.zip").string(), "await scene MainScreen 600\n");
  EXPECT_EQ(rc, host::kExitCannotStart) << err_.str();
  EXPECT_NE(out_.str().find("message: Velmora 2 cannot start: The game's resource archive " +
                            (root_ / "missing.zip").string() + " is missing"),
            std::string::npos)
      << out_.str();
  EXPECT_NE(err_.str().find("cannot start"), std::string::npos) << err_.str();
}

TEST_F(StartRun, AWarmCacheStartsEvenWithoutItsArchive) {
  const std::string archive = (root_ / "resources.zip").string();
  ziptest::makeZip(archive, {{"Default~ipad.png", "not really a picture"}}, VELMORA_ARCHIVE_PASSWORD);
  ASSERT_EQ(run(archive, "await scene MainScreen 600\n"), 0) << err_.str();
  fs::remove(archive);
  EXPECT_EQ(run(archive, "await scene MainScreen 600\ndump scene\n"), 0) << err_.str();
  EXPECT_NE(out_.str().find("scene MainScreen"), std::string::npos);
}

// --- signals: a child run of the real binary ------------------------------------------------

class Signals : public StartRun, public ::testing::WithParamInterface<int> {
 protected:
  std::vector<std::string> args(const std::string& archive, const std::string& script) {
    const fs::path file = root_ / "signal.vscript";
    std::ofstream(file) << script;
    return {VELMORA_HOST_BINARY, "--headless", "--window", "96x128", "--data", (root_ / "data").string(), "--cache",
            (root_ / "cache").string(), "--archive", archive, "--script", file.string()};
  }
};

// "wait 86400", the longest wait a script may ask for, is a day of frames: only the signal
// can end it.
TEST_P(Signals, StopTheHeadlessPlayerAtOnce) {
  const std::string archive = (root_ / "resources.zip").string();
  ziptest::makeZip(archive, {{"Default~ipad.png", "x"}}, VELMORA_ARCHIVE_PASSWORD);
  Child child(args(archive, "wait 86400\n"));
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor(1, "getCashPath = ", std::chrono::seconds(120))) << child.seen(1);
  child.signal(GetParam());
  EXPECT_TRUE(child.waitFor(1, "stopped by signal " + std::to_string(GetParam()), kSignalDeadline))
      << "the wait outlasts the signal:\n" << child.seen(1);
  EXPECT_EQ(child.exitStatus(std::chrono::seconds(30)), 128 + GetParam()) << child.seen(1);
}

// The unpack waits for the cache's lock (as behind another copy of the game): a signal then
// ends the run at once, with no stamp and no staging folder left.
TEST_P(Signals, StopARunWhoseUnpackIsStillGoing) {
  const std::string archive = (root_ / "resources.zip").string();
  ziptest::makeZip(archive, {{"Default~ipad.png", "x"}}, VELMORA_ARCHIVE_PASSWORD);
  fs::create_directories(root_ / "cache");
  const int lock = ::open((root_ / "cache").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  Child child(args(archive, "wait 86400\n"));
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitFor(1, "unpack: waiting for the lock on", std::chrono::seconds(120))) << child.seen(1);
  child.signal(GetParam());
  EXPECT_TRUE(child.waitFor(1, "stopped by signal " + std::to_string(GetParam()), kSignalDeadline))
      << "the wait for the lock outlasts the signal:\n" << child.seen(1);
  EXPECT_EQ(child.exitStatus(std::chrono::seconds(30)), 128 + GetParam()) << child.seen(1);
  ::close(lock);
  EXPECT_FALSE(fs::exists(root_ / "cache" / host::kUnpackStamp));
  EXPECT_FALSE(stagingLeft(root_ / "cache"));
  EXPECT_FALSE(fs::exists(root_ / "cache/Default~ipad.png"));
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, Signals, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == SIGINT ? "SIGINT" : "SIGTERM"; });

// --- the player's files in the real binary: hostile reads, killed writes --------------------

// A run of the real binary on the real archive that pauses at its unpack (behind the cache's
// lock, which the test holds) until the test has put what it wants into the data folder:
// start-up's own clean-up of the painted files is over by then.
class PlayerFilesRun : public StartRun {
 protected:
  fs::path data() const { return root_ / "data"; }
  std::vector<std::string> args(const std::string& script, const std::string& name) {
    const fs::path file = root_ / (name + ".vscript");
    std::ofstream(file) << script;
    return {VELMORA_HOST_BINARY, "--headless", "--window", "384x512", "--data", data().string(), "--cache",
            (root_ / "cache").string(), "--archive", VELMORA_ARCHIVE_FILE, "--script", file.string()};
  }
  // Runs `child` up to its unpack, calls `plant`, then lets it go on.
  void pausedAtUnpack(const std::function<std::unique_ptr<Child>()>& spawn, const std::function<void()>& plant,
                      std::unique_ptr<Child>& child) {
    fs::create_directories(root_ / "cache");
    fs::create_directories(data());
    // Not inherited: the child must not hold the very lock it waits for.
    const int lock = ::open((root_ / "cache").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    child = spawn();
    ASSERT_TRUE(child->started());
    const bool paused = child->waitFor(1, "unpack: waiting for the lock on", std::chrono::seconds(120));
    if (paused) plant();
    ::close(lock);
    ASSERT_TRUE(paused) << child->seen(1);
  }
  static constexpr const char* kToTheDressup =
      "await scene MainScreen 300\n"
      "tap 384 154\n"
      "await scene LevelScreen 120\n"
      "wait 0.5\n"
      "tap 655 304\n"
      "await scene DressupView 120\n"
      "wait 86400\n";
};

struct HostileRunCase {
  const char* name;
  hostile::Kind kind;
};

class HostilePaintedRun : public PlayerFilesRun, public ::testing::WithParamInterface<HostileRunCase> {};

// The dress-up reads the thing at the painted name, says so, and draws on; SIGTERM then ends
// the run within a second.
TEST_P(HostilePaintedRun, TheDressupDrawsOnAndSigtermEndsItWithinASecond) {
  std::unique_ptr<Child> child;
  pausedAtUnpack([&] { return std::make_unique<Child>(args(kToTheDressup, "dressup")); },
                 [&] { hostile::plant(GetParam().kind, (data() / "lipsmakeup.png").string(), hostile::png(384, 512)); },
                 child);
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->waitFor(1, "DressupView: the painted lipsmakeup.png cannot be used", std::chrono::seconds(300)))
      << child->seen(1);
  const auto signalled = Clock::now();
  child->signal(SIGTERM);
  EXPECT_EQ(child->exitStatus(std::chrono::seconds(30)), 128 + SIGTERM) << child->seen(1);
  EXPECT_LT(Clock::now() - signalled, kSignalDeadline);
}

INSTANTIATE_TEST_SUITE_P(BombAndFifo, HostilePaintedRun,
                         ::testing::Values(HostileRunCase{"scan_bomb_JPEG", hostile::Kind::ScanBomb},
                                           HostileRunCase{"FIFO", hostile::Kind::Fifo}),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer killed in the middle of its write (by SIGXFSZ, at a file-size limit the run was
// started with) leaves the old file as it was; the temporary is gone after the next start.
struct KilledWriteCase {
  const char* name;
  const char* file;     // below the data folder
  const char* script;   // ends on the write
  const char* sweep;    // the next run: takes the temporary away
};

class KilledWrite : public PlayerFilesRun, public ::testing::WithParamInterface<KilledWriteCase> {};

TEST_P(KilledWrite, TheOldFileStaysAndTheNextStartTakesTheTemporaryAway) {
  const KilledWriteCase& c = GetParam();
  const std::string path = (data() / c.file).string();
  const std::vector<uint8_t> old = hostile::png(384, 512, 0x11223344u);
  {   // a warm cache, so the limited run writes nothing large before its write
    Child warm(args("await scene MainScreen 300\n", "warm"));
    ASSERT_EQ(warm.exitStatus(std::chrono::seconds(300)), 0) << warm.seen(1);
  }
  std::string script = c.script;
  const size_t at = script.find("FILE");
  if (at != std::string::npos) script.replace(at, 4, path);
  std::unique_ptr<Child> child;
  pausedAtUnpack(
      [&] {
        // The limit holds for the child alone: set around its start, then put back.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
        auto spawned = std::make_unique<Child>(args(script, "write"));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        return spawned;
      },
      [&] { hostile::putFile(path, old); }, child);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->exitStatus(std::chrono::seconds(300)), 1000 + SIGXFSZ) << child->seen(1);
  EXPECT_EQ(testsupport::readFile(path), std::string(old.begin(), old.end()));
  auto temporaries = [&] {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(data()))
      n += entry.path().filename().string().rfind(std::string(c.file) + ".tmp-", 0) == 0;
    return n;
  };
  EXPECT_EQ(temporaries(), 1u) << "what the killed writer left";
  std::string sweep = c.sweep;
  if (const size_t s = sweep.find("FILE"); s != std::string::npos) sweep.replace(s, 4, path);
  Child next(args(sweep, "sweep"));
  EXPECT_EQ(next.exitStatus(std::chrono::seconds(300)), 0) << next.seen(1);
  EXPECT_EQ(temporaries(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    GlWriters, KilledWrite,
    ::testing::Values(KilledWriteCase{"shot", "frame.png", "await scene MainScreen 300\nshot FILE\n",
                                      "await scene MainScreen 300\nshot FILE\n"},
                      KilledWriteCase{"painted_file", "lipsmakeup.png",
                                      "await scene MainScreen 300\n"
                                      "tap 384 154\n"
                                      "await scene LevelScreen 120\n"
                                      "wait 0.2\n"
                                      "tap 186.5 420\n"
                                      "await scene MakeUpView 120\n"
                                      "wait 1.2\n"
                                      "tap 716.838 134.328\nwait 1.1\n"
                                      "press 442.284 158.268\nwait 0.6\n"
                                      "drag 290 645 430 645 0.2\n"
                                      "tap 716.838 134.328\nwait 1.1\ntap 716.838 134.328\nwait 1.1\n"
                                      "tap 716.838 134.328\nwait 1.1\ntap 716.838 134.328\nwait 1.1\n"
                                      "tap 716.838 134.328\nwait 1.1\ntap 716.838 134.328\nwait 1.1\n"
                                      "tap 716.838 134.328\n"
                                      "wait 3\n",
                                      "await scene MainScreen 300\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
