// A start never leaves the player on the splash without a word: a failed unpack is put to the
// player (try again or quit; headless, the message line and exit status 3), a warm cache is
// used even without the archive, and quitting — a signal, or the services going — stops a
// running unpack at once and leaves nothing half-written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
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
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using childtest::Child;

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
  for (int i = 0; i < 60; ++i) entries.push_back({"f" + std::to_string(i) + ".png", std::string(100, 'x')});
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
  EXPECT_TRUE(child.waitFor(1, "stopped by signal " + std::to_string(GetParam()), std::chrono::seconds(1)))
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
  ASSERT_TRUE(child.waitFor(1, "another copy of the game is unpacking", std::chrono::seconds(120))) << child.seen(1);
  child.signal(GetParam());
  EXPECT_TRUE(child.waitFor(1, "stopped by signal " + std::to_string(GetParam()), std::chrono::seconds(1)))
      << "the wait for the lock outlasts the signal:\n" << child.seen(1);
  EXPECT_EQ(child.exitStatus(std::chrono::seconds(30)), 128 + GetParam()) << child.seen(1);
  ::close(lock);
  EXPECT_FALSE(fs::exists(root_ / "cache" / host::kUnpackStamp));
  EXPECT_FALSE(stagingLeft(root_ / "cache"));
  EXPECT_FALSE(fs::exists(root_ / "cache/Default~ipad.png"));
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, Signals, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == SIGINT ? "SIGINT" : "SIGTERM"; });

}  // namespace
