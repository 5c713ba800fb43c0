// What a hostile machine does to the host, and what the host does back: a reader that never
// reads, a cache folder someone else holds or can write, control bytes in paths and names,
// temporaries of other programs and of writers in other PID namespaces, an unreadable
// sub-folder, a cached picture swapped for another of its size, no display at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/child_process.h"
#include "host/gallery.h"
#include "host/inspect.h"
#include "host/runtime.h"
#include "host/unpack.h"
#include "host/zip_fixture.h"
#include "shell/LookState.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using childtest::Clock;

// A PID no process has in this namespace.
pid_t deadPid() {
  for (pid_t p = 4000000; p > 1000; p -= 7)
    if (::kill(p, 0) != 0 && errno == ESRCH) return p;
  return 0;
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool hasRawControlByte(const std::string& text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return true;
  return false;
}

// A lock on a folder held from another open of it (as another process's would be), let go
// after `most` at the latest, so a run that ignores its bounds still ends; or when it goes.
class HeldLock {
 public:
  HeldLock(const fs::path& folder, int how, std::chrono::seconds most) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    locked_ = fd_ >= 0 && ::flock(fd_, how) == 0;
    release_ = std::thread([this, most] {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait_for(lock, most, [this] { return quit_; });
      ::close(fd_);
    });
  }
  ~HeldLock() {
    letGo();
    release_.join();
  }
  void letGo() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    done_.notify_all();
  }
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
  bool quit_ = false;
  std::mutex mutex_;
  std::condition_variable done_;
  std::thread release_;
};

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override { resetLookState(); }
  void TearDown() override { resetLookState(); }
  std::string script(const std::string& name, const std::string& text) {
    const fs::path file = root_ / name;
    std::ofstream(file) << text;
    return file.string();
  }
  std::string fakeArchive() {
    const std::string archive = (root_ / "resources.zip").string();
    if (!fs::exists(archive)) ziptest::makeZip(archive, {{"Default~ipad.png", "x"}}, VELMORA_ARCHIVE_PASSWORD);
    return archive;
  }
  int run(std::vector<std::string> args) {
    out_.str({});
    err_.str({});
    return host::hostMain(args, out_, err_);
  }
  testsupport::TempDir tmp_{"velmora-hostile"};
  const fs::path root_ = tmp_.path();
  std::ostringstream out_, err_;
};

// --- a reader that never reads ---------------------------------------------------------------

// The real binary with one of its outputs into a pipe nobody reads (as `| (sleep 1000)` does)
// and the other into a file; a script that prints far more than the pipe holds.
struct StalledCase {
  const char* name;
  int stalled;          // 1: stdout, 2: stderr
  const char* command;  // repeated: fills that stream
};

class StalledOutput : public Hostile, public ::testing::WithParamInterface<StalledCase> {};

TEST_P(StalledOutput, ASignalEndsTheRunWithinASecond) {
  const StalledCase& c = GetParam();
  std::string text = "wait 0.1\n";
  for (int i = 0; i < 3000; ++i) text += std::string(c.command) + "\n";
  text += "wait 86400\n";
  const std::vector<std::string> args = {VELMORA_HOST_BINARY, "--headless", "--window", "96x128", "--data",
                                         (root_ / "data").string(), "--cache", (root_ / "cache").string(),
                                         "--archive", fakeArchive(), "--script", script("loud.vscript", text)};
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const std::string other = (root_ / "other.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], c.stalled);
  posix_spawn_file_actions_addopen(&actions, 3 - c.stalled, other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // Full: most of the pipe's 64 KiB are in it (its pages are filled line by line, so not
  // always to the last byte) and nothing more goes in: the writer is blocked.
  int queued = 0, before = -1;
  for (auto until = Clock::now() + std::chrono::seconds(120); Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::ioctl(pipeFds[0], FIONREAD, &queued);
    if (queued >= 32768 && queued == before) break;
    before = queued;
  }
  ASSERT_GE(queued, 32768) << testsupport::readFile(other);
  ::kill(pid, SIGTERM);
  const auto signalled = Clock::now();
  int status = 0;
  bool ended = false;
  while (Clock::now() - signalled < std::chrono::seconds(20))
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  const auto took = Clock::now() - signalled;
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(pipeFds[0]);
  ASSERT_TRUE(ended) << "still blocked in a write 20 s after SIGTERM";
  EXPECT_LT(took, std::chrono::seconds(1));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(StdoutAndStderr, StalledOutput,
                         ::testing::Values(StalledCase{"stdout", 1, "dump tree"},
                                           StalledCase{"stderr", 2, "host scale 5"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the await's bound on real time ----------------------------------------------------------

// Another process holds the cache's lock far longer than the await may take: the await still
// fails on time.
TEST_F(Hostile, AnAwaitBoundsRealTimeWhileTheHostWaitsForItsWork) {
  fs::create_directories(root_ / "cache");
  HeldLock lock(root_ / "cache", LOCK_SH, std::chrono::seconds(25));
  ASSERT_TRUE(lock.locked());
  const auto started = Clock::now();
  const int rc = run({"--headless", "--window", "96x128", "--data", (root_ / "data").string(), "--cache",
                      (root_ / "cache").string(), "--archive", fakeArchive(), "--script",
                      script("await.vscript", "await scene MainScreen 2\n")});
  const auto took = Clock::now() - started;
  EXPECT_EQ(rc, 1) << err_.str();
  EXPECT_NE(err_.str().find("not running after 2 s"), std::string::npos) << err_.str();
  EXPECT_LT(took, std::chrono::seconds(8)) << "the await waited for the lock, not for its 2 s";
}

// --- the player's folders --------------------------------------------------------------------

class Folders : public Hostile {
 protected:
  void SetUp() override {
    Hostile::SetUp();
    for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR"}) ::unsetenv(name);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    fs::create_directories(root_ / "home");
    ::umask(022);
  }
  int start(const std::string& extra = {}) {
    return run({"--headless", "--window", "96x128", "--archive", fakeArchive(), "--script",
                script("start.vscript", "await scene MainScreen 30\n" + extra)});
  }
};

// Nobody else may list, lock or fill them, as the base-directory rules ask.
TEST_F(Folders, TheGameMakesItsFoldersPrivate) {
  ASSERT_EQ(start(), 0) << err_.str();
  for (const char* folder : {".cache", ".cache/velmora2", ".local", ".local/share", ".local/share/velmora2"})
    EXPECT_EQ(modeOf(root_ / "home" / folder), 0700u) << folder;
}

// A cache folder another user owns (and locks) is not waited for and not trusted: the game
// unpacks into a private folder of its own instead, at once.
TEST_F(Folders, ACacheFolderOfAnotherUserIsReplacedByAPrivateOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const fs::path cache = root_ / "home/.cache/velmora2";
  fs::create_directories(cache);
  ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
  HeldLock lock(cache, LOCK_SH, std::chrono::seconds(25));
  ASSERT_TRUE(lock.locked());
  testsupport::LogCapture log;
  const auto started = Clock::now();
  const int rc = start();
  const auto took = Clock::now() - started;
  EXPECT_EQ(rc, 0) << err_.str();
  EXPECT_LT(took, std::chrono::seconds(15));
  bool said = false;
  for (const std::string& line : log.lines) {
    EXPECT_EQ(line.find("another copy of the game"), std::string::npos) << line;
    said = said || line.find("belongs to another user") != std::string::npos;
  }
  EXPECT_TRUE(said);
  EXPECT_FALSE(fs::exists(cache / host::kUnpackStamp));
}

// The lock's holder is named only as what it is: here the test itself, not a copy of the game.
TEST_F(Folders, TheLockWaitSaysWhoHoldsTheLockOnlyWhenItKnows) {
  const fs::path cache = root_ / "home/.cache/velmora2";
  fs::create_directories(cache);
  HeldLock lock(cache, LOCK_EX, std::chrono::seconds(20));
  ASSERT_TRUE(lock.locked());
  // Held until the game says it waits for it, however slowly the game gets there.
  std::mutex linesMutex;
  std::vector<std::string> lines;
  const eng::LogSink previous = eng::setLogSink([&](const std::string& line) {
    std::lock_guard<std::mutex> guard(linesMutex);
    lines.push_back(line);
    if (line.find("unpack: waiting for the lock on") != std::string::npos) lock.letGo();
  });
  const int rc = start();
  eng::setLogSink(previous);
  EXPECT_EQ(rc, 0) << err_.str();
  bool waited = false;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("another copy of the game"), std::string::npos) << line;
    waited = waited || line.find("unpack: waiting for the lock on") != std::string::npos;
  }
  EXPECT_TRUE(waited);
}

// --- control bytes ---------------------------------------------------------------------------

// A path with ESC and BEL reaches neither the message line nor a log line raw. (Its folder
// cannot be made: a file stands where the path needs a folder.)
TEST_F(Hostile, ControlBytesInACachePathAreEscapedInEveryLine) {
  std::ofstream(root_ / "c\x1b[2J\a") << "a file, not a folder";
  const fs::path cache = root_ / "c\x1b[2J\a" / "cache";
  testsupport::LogCapture log;
  const int rc = run({"--headless", "--window", "96x128", "--data", (root_ / "data").string(), "--cache",
                      cache.string(), "--archive", fakeArchive(), "--script",
                      script("s.vscript", "await scene MainScreen 30\n")});
  EXPECT_EQ(rc, host::kExitCannotStart);
  EXPECT_NE(out_.str().find("message: Velmora 2 cannot start: "), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("c\\x1b[2J\\x07/cache"), std::string::npos) << out_.str();
  EXPECT_FALSE(hasRawControlByte(out_.str()));
  bool named = false;
  for (const std::string& line : log.lines) {
    EXPECT_FALSE(hasRawControlByte(line)) << testsupport::caseName(line);
    named = named || line.find("\\x1b[2J\\x07") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

// A crafted plain archive's entry name with a CR cannot split the message line.
TEST_F(Hostile, AnEntryNameWithACarriageReturnStaysInItsLine) {
  const std::string archive = (root_ / "crafted.zip").string();
  ziptest::makeZip(archive, {{"../\rmessage: forged", "x"}});
  const int rc = run({"--headless", "--window", "96x128", "--data", (root_ / "data").string(), "--cache",
                      (root_ / "cache").string(), "--archive", archive, "--script",
                      script("s.vscript", "await scene MainScreen 30\n")});
  EXPECT_EQ(rc, host::kExitCannotStart);
  EXPECT_NE(out_.str().find("\\x0dmessage: forged"), std::string::npos) << out_.str();
  EXPECT_FALSE(hasRawControlByte(out_.str()));
}

// --- the start-up sweep ----------------------------------------------------------------------

// Only the temporaries of the names the game writes go; the player's own files that merely
// look like temporaries stay.
TEST(HostileSweep, OnlyTheTemporariesOfTheGamesOwnNamesGo) {
  testsupport::TempDir dir("velmora-sweep");
  const pid_t dead = deadPid();
  ASSERT_NE(dead, 0);
  const std::string tail = ".tmp-" + std::to_string(dead) + "-3";
  const std::vector<std::string> theirs = {"notes.txt" + tail, "thesis.odt" + tail};
  const std::vector<std::string> ours = {"UserDefault.xml" + tail, "my_image.jpg" + tail, "lipsmakeup.png" + tail,
                                         "eyebrowmakeup.png" + tail};
  for (const auto& names : {theirs, ours})
    for (const std::string& n : names) std::ofstream(dir.file(n)) << "x";
  host::removeStaleTemporaries(dir.str(), {});
  for (const std::string& n : theirs) EXPECT_TRUE(fs::exists(dir.file(n))) << n;
  for (const std::string& n : ours) EXPECT_FALSE(fs::exists(dir.file(n))) << n;
}

// A writer alive in another PID namespace looks dead to kill(); the lock it holds on its
// temporary while it writes is what tells. A writer of our namespace that is alive keeps its
// temporary too, lock or not.
TEST(HostileSweep, ALiveWritersTemporaryStaysWhateverItsPidSays) {
  testsupport::TempDir dir("velmora-sweep");
  const pid_t dead = deadPid();
  ASSERT_NE(dead, 0);
  const std::string locked = dir.file("UserDefault.xml.tmp-" + std::to_string(dead) + "-0");
  const std::string abandoned = dir.file("UserDefault.xml.tmp-" + std::to_string(dead) + "-1");
  const std::string alive = dir.file("UserDefault.xml.tmp-" + std::to_string(::getppid()) + "-2");
  for (const std::string& f : {locked, abandoned, alive}) std::ofstream(f) << "half";
  const int fd = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  host::removeStaleTemporaries(dir.str(), {});
  EXPECT_TRUE(fs::exists(locked));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_FALSE(fs::exists(abandoned));
  ::close(fd);
}

// The real thing where the machine allows it: a writer in a PID namespace of its own holding
// its temporary (as a sandboxed copy of the game does while it writes).
TEST(HostileSweep, AWriterInAnotherPidNamespaceKeepsItsTemporary) {
  if (::geteuid() != 0 || ::system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "unshare --pid needs root";
  testsupport::TempDir dir("velmora-sweep");
  // The writer's PID in its own namespace means nothing here: the name carries one that no
  // process of this namespace has.
  const std::string temp = dir.str() + "/my_image.jpg.tmp-" + std::to_string(deadPid()) + "-0";
  const std::string command =
      "unshare --pid --fork --mount-proc flock " + temp + " sleep 4 >/dev/null 2>&1 &";
  ASSERT_EQ(::system(command.c_str()), 0);
  bool held = false;
  for (auto until = Clock::now() + std::chrono::seconds(3); !held && Clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0) ::close(fd);
  }
  ASSERT_TRUE(held);
  host::removeStaleTemporaries(dir.str(), {});
  EXPECT_TRUE(fs::exists(temp));
}

// --- dump files ------------------------------------------------------------------------------

// Runs `work` where no capability lets it read past a folder's permissions: as "nobody" in a
// child when the test runs as root.
std::vector<std::string> describeAsUnprivileged(const std::string& dir) {
  if (::geteuid() != 0) return host::describeFiles(dir);
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    std::string text;
    for (const std::string& line : host::describeFiles(dir)) text += line + "\n";
    const bool ok = ::write(fds[1], text.data(), text.size()) == ssize_t(text.size());
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HostileDumpFiles, ListsEveryReachableFileAndNamesTheFolderItCannotRead) {
  testsupport::TempDir dir("velmora-dump");
  ::chmod(dir.path().c_str(), 0755);
  for (const char* sub : {"a", "b", "c"}) fs::create_directories(dir.path() / sub);
  std::vector<std::string> expected;
  for (const char* sub : {"a", "b", "c"})
    for (int i = 0; i < 6; ++i) {
      const std::string name = std::string(sub) + "/f" + std::to_string(i);
      std::ofstream(dir.path() / name) << "xy";
      if (std::string(sub) != "b") expected.push_back("file " + name + " 2");
    }
  std::ofstream(dir.path() / "z") << "xyz";
  expected.push_back("file z 3");
  ::chmod((dir.path() / "b").c_str(), 0);
  const std::vector<std::string> lines = describeAsUnprivileged(dir.str());
  ::chmod((dir.path() / "b").c_str(), 0755);
  for (const std::string& line : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  const bool named = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("unreadable b ", 0) == 0;
  });
  EXPECT_TRUE(named) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines.size(), expected.size() + 1) << ::testing::PrintToString(lines);
}

// --- the cache's content ---------------------------------------------------------------------

// A cached picture replaced by another of the same size is not the archive's: unpacked again.
TEST(HostileCache, AFileChangedAtItsOwnSizeIsUnpackedAgain) {
  testsupport::TempDir dir("velmora-cache");
  const std::string archive = dir.file("a.zip");
  ziptest::makeZip(archive, {{"one.png", "the archive's picture"}, {"sub/two.png", "another picture"}}, ziptest::kPassword);
  const std::string cache = dir.file("cache");
  ASSERT_TRUE(host::unpackArchive(archive, cache, ziptest::kPassword).ok);
  std::ofstream(cache + "/sub/two.png", std::ios::trunc) << "forged picture!";   // same size
  ASSERT_EQ(fs::file_size(cache + "/sub/two.png"), std::string("another picture").size());
  const host::UnpackResult again = host::unpackArchive(archive, cache, ziptest::kPassword);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_FALSE(again.fromCache);
  EXPECT_EQ(testsupport::readFile(cache + "/sub/two.png"), "another picture");
  const host::UnpackResult third = host::unpackArchive(archive, cache, ziptest::kPassword);
  EXPECT_TRUE(third.fromCache) << "an intact cache is used as it is";
}

// --- no display ------------------------------------------------------------------------------

TEST_F(Hostile, WithoutADisplayABareStartSaysSoAndEnds) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) ::unsetenv(name);
  childtest::Child child({VELMORA_HOST_BINARY, "--data", (root_ / "data").string(), "--cache",
                          (root_ / "cache").string(), "--archive", fakeArchive()});
  ASSERT_TRUE(child.started());
  const int status = child.exitStatus(std::chrono::seconds(10));
  EXPECT_NE(status, -1) << "still running without a display";
  EXPECT_NE(status, 0);
  EXPECT_NE(child.seen(1).find("no display"), std::string::npos) << child.seen(1);
  EXPECT_NE(child.seen(1).find("--headless"), std::string::npos) << child.seen(1);
}

// --- the GL driver's own cache ---------------------------------------------------------------

// With a relative XDG_CACHE_HOME (which the game ignores) the driver's shader cache does not
// land in whatever folder the game was started from.
TEST_F(Hostile, TheDriversShaderCacheStaysInTheGamesCache) {
  ::unsetenv("MESA_SHADER_CACHE_DIR");
  ::unsetenv("MESA_GLSL_CACHE_DIR");
  ::setenv("XDG_CACHE_HOME", "relative-cache", 1);
  const fs::path work = root_ / "work";
  fs::create_directories(work);
  const fs::path before = fs::current_path();
  fs::current_path(work);
  childtest::Child child({VELMORA_HOST_BINARY, "--headless", "--window", "96x128", "--data",
                          (root_ / "data").string(), "--cache", (root_ / "cache").string(), "--archive",
                          fakeArchive(), "--script", script("s.vscript", "await scene MainScreen 30\nwait 0.5\n")});
  const int status = child.exitStatus(std::chrono::seconds(120));
  fs::current_path(before);
  EXPECT_EQ(status, 0) << child.seen(1);
  EXPECT_FALSE(fs::exists(work / "relative-cache")) << "the driver wrote into the folder the game started in";
}

}  // namespace
