/*
 * Checks eng::FileUtils against real files: finding names through search paths, reading, atomic
 * writing, moving aside and clearing stale temporaries. Tests that touch the disk build their own
 * TempDir, fill it, call FileUtils and then look at the folder itself, so a leftover or a replaced
 * file shows as well as a wrong return value. Search paths, default root and observer belong to a
 * FileUtils object that is made afresh where it is used, while reading, writing and removing are
 * static calls. Several tests also hold a LogCapture around the call and count its lines.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/file_utils.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The shared temporary folder, where file() also writes the file (and its folders).
class TempDir : public testsupport::TempDir {
 public:
  TempDir() : testsupport::TempDir("velmora-files") {}
  std::string file(const std::string& rel, const std::string& content = "x") const {
    const fs::path p = path() / rel;
    fs::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the content is in the
    // file before its path is returned.
    std::ofstream(p) << content;
    return p.string();
  }
};

// One lookup against three folders, 0, 1 and 2, searched in that order. With a.png present in 1
// and 2, the expected answer is "1/a.png": the earlier folder wins and the missing folder 0 is
// passed over.
struct ResolveCase {
  const char* name;
  std::vector<std::string> present;   // files created, as "dirIndex/name"
  std::string expected;               // "dirIndex/name" or "" for not found
};

TEST(FileUtils, SearchPathsResolveInOrder) {
  const ResolveCase cases[] = {
      {"a.png", {"0/a.png", "1/a.png"}, "0/a.png"},
      {"a.png", {"1/a.png", "2/a.png"}, "1/a.png"},
      {"a.png", {"2/a.png"}, "2/a.png"},
      {"sub/b.png", {"1/sub/b.png"}, "1/sub/b.png"},
      {"missing.png", {"0/other.png"}, ""},
      {"", {"0/a.png"}, ""},
  };
  for (const auto& c : cases) {
    // A new folder for each case, or files left by an earlier case would be found by a later one,
    // such as 0/a.png in the case that expects 1/a.png.
    TempDir root;
    for (const auto& f : c.present) root.file(f);
    eng::FileUtils files;
    // Only the second path ends in a slash. The expected results have exactly one slash after the
    // folder, so both spellings must join to a name in the same way.
    files.setSearchPaths({root.str() + "/0", root.str() + "/1/", root.str() + "/2"});
    // Not found is an empty string, so the root must not be put in front of it. The empty name
    // also expects this, although folder 0 exists and joining it with nothing would give a path.
    const std::string expected = c.expected.empty() ? "" : root.str() + "/" + c.expected;
    EXPECT_EQ(files.fullPathForFilename(c.name), expected) << c.name;
  }
}

TEST(FileUtils, AbsoluteNamesAndEmptyEntries) {
  TempDir root;
  const std::string abs = root.file("abs.png");
  eng::FileUtils files;
  files.setSearchPaths({"", root.str()});
  EXPECT_EQ(files.fullPathForFilename(abs), abs);
  // An absolute name is checked for existence too: it is not handed back merely because it is
  // absolute.
  EXPECT_EQ(files.fullPathForFilename(root.str() + "/nope.png"), "");
  EXPECT_EQ(files.searchPaths()[0], "");   // an empty entry stays empty: the current directory
  EXPECT_EQ(files.searchPaths()[1], root.str() + "/");
  // A directory is not a file.
  fs::create_directories(root.str() + "/dir.png");
  EXPECT_EQ(files.fullPathForFilename("dir.png"), "");
}

TEST(FileUtils, DefaultResourceRootIsSearchedLastAndSurvivesNewSearchPaths) {
  TempDir root;
  root.file("bundle/bg.mp3");
  root.file("bundle/both.png");
  root.file("cache/both.png");
  eng::FileUtils files;
  files.setDefaultResourceRoot(root.str() + "/bundle");
  // Set after the default root on purpose: replacing the list must not drop that root, and
  // both.png must still come from the cache, ahead of the bundle.
  files.setSearchPaths({root.str() + "/cache"});
  EXPECT_EQ(files.fullPathForFilename("both.png"), root.str() + "/cache/both.png");
  EXPECT_EQ(files.fullPathForFilename("bg.mp3"), root.str() + "/bundle/bg.mp3");
  // With an empty list the default root is all that is left, so both.png now resolves to the
  // bundle's copy, which the cache's copy hid before.
  files.setSearchPaths({});
  EXPECT_EQ(files.fullPathForFilename("both.png"), root.str() + "/bundle/both.png");
  // An empty string takes the default root away, and bg.mp3, found a moment ago, is no longer
  // found.
  files.setDefaultResourceRoot("");
  EXPECT_EQ(files.fullPathForFilename("bg.mp3"), "");
}

// The observer hears every name that was found, as asked (an absolute one under a search path
// by its name below it), and nothing about a name that was not.
TEST(FileUtils, ResolveObserverHearsEveryNameFound) {
  TempDir root;
  root.file("cache/a.png");
  root.file("cache/sub/page.png");
  root.file("bundle/bg.mp3");
  // This file exists, but under neither the search path nor the default root, so it has no name
  // below one of them to report.
  const std::string elsewhere = root.file("elsewhere/x.png");
  eng::FileUtils files;
  files.setSearchPaths({root.str() + "/cache"});
  files.setDefaultResourceRoot(root.str() + "/bundle");
  std::vector<std::string> heard;
  files.setResolveObserver([&](const std::string& name) { heard.push_back(name); });
  struct Case { std::string asked; std::vector<std::string> heard; };
  const Case cases[] = {
      {"a.png", {"a.png"}},
      {"sub/page.png", {"sub/page.png"}},
      {"bg.mp3", {"bg.mp3"}},                                  // from the default root
      {root.str() + "/cache/sub/page.png", {"sub/page.png"}},  // beside another, by its path
      {elsewhere, {}},                                         // no search path's
      {"missing.png", {}},
      {root.str() + "/cache/missing.png", {}},
  };
  for (const Case& c : cases) {
    heard.clear();
    // The result is ignored here: only what the observer heard counts. The list is cleared before
    // each lookup, so names from the previous case cannot satisfy this one.
    files.fullPathForFilename(c.asked);
    EXPECT_EQ(heard, c.heard) << c.asked;
  }
  // An empty function switches the observer off; the lookup below must still resolve as before.
  files.setResolveObserver({});
  heard.clear();
  EXPECT_EQ(files.fullPathForFilename("a.png"), root.str() + "/cache/a.png");
  EXPECT_TRUE(heard.empty()) << "off again";
}

TEST(FileUtils, WritablePathGetsTrailingSlash) {
  eng::FileUtils files;
  files.setWritablePath("/tmp/x");
  EXPECT_EQ(files.writablePath(), "/tmp/x/");
  // A path that already ends in a slash keeps just the one.
  files.setWritablePath("/tmp/y/");
  EXPECT_EQ(files.writablePath(), "/tmp/y/");
}

TEST(FileUtils, ExistsRemoveReadWrite) {
  TempDir root;
  const std::string p = root.file("f.txt", "hello");
  EXPECT_TRUE(eng::FileUtils::isFileExist(p));
  const auto bytes = eng::FileUtils::readFile(p);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hello");
  EXPECT_TRUE(eng::FileUtils::removeFile(p));
  EXPECT_FALSE(eng::FileUtils::isFileExist(p));
  // Removing a file that is already gone reports failure, not success.
  EXPECT_FALSE(eng::FileUtils::removeFile(p));
  EXPECT_FALSE(eng::FileUtils::readFile(p).has_value());
}

TEST(FileUtils, AtomicWriteReplacesAndLeavesNoTemporary) {
  TempDir root;
  const std::string p = root.file("data.bin", "old content");
  const std::string text = "new";
  ASSERT_TRUE(eng::FileUtils::writeFileAtomic(p, text.data(), text.size()));
  const auto bytes = eng::FileUtils::readFile(p);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "new");
  // The folder held only data.bin before the write, so a temporary left beside it would make the
  // count 2.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(root.str())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(FileUtils, AtomicWriteIntoMissingDirectoryFails) {
  TempDir root;
  const std::string p = root.str() + "/no/such/dir/file";
  // The writer does not create missing parent folders; createDirectories is the call for that.
  EXPECT_FALSE(eng::FileUtils::writeFileAtomic(p, "x", 1));
  EXPECT_FALSE(eng::FileUtils::isFileExist(p));
}

// A write that cannot finish leaves what was there before and no temporary beside it, with
// one log line naming the file.
TEST(FileUtils, AFailedAtomicWriteKeepsWhatWasThereAndLeavesNoTemporary) {
  TempDir root;
  root.file("settings/kept.txt", "old");   // "settings" is a folder: the rename onto it fails
  const std::string target = root.str() + "/settings";
  // Capture starts after the setup, so the single line counted below comes from the write itself.
  testsupport::LogCapture log;
  EXPECT_FALSE(eng::FileUtils::writeFileAtomic(target, "new", 3));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(target), std::string::npos) << log.lines[0];
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(testsupport::readFile(target + "/kept.txt"), "old");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root.str())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings"});
}

// Only a regular file is replaced: whatever else stands at the path stays exactly as it was,
// the write fails with one log line, and no temporary is left beside it.
TEST(FileUtils, AtomicWriteLeavesAnythingButAWritableFileAlone) {
  // make puts the obstacle at `at`, and may use `beside` as a second path, for a link's target.
  // Its lambdas capture nothing, which lets them convert to a plain function pointer.
  struct Case {
    const char* what;
    void (*make)(const std::string& at, const std::string& beside);
    eng::FileUtils::WriteStatus status;
  };
  const Case kCases[] = {
#ifndef __EMSCRIPTEN__   // the browser build's file systems make no FIFOs
      {"fifo", [](const std::string& at, const std::string&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
       eng::FileUtils::WriteStatus::Refused},
#endif
      {"symlink", [](const std::string& at, const std::string& beside) {
         // The link's target has content of its own, so a write that went through the link would
         // show up as a change in this file.
         std::ofstream(beside) << "the player's file";
         fs::create_symlink(beside, at);
       }, eng::FileUtils::WriteStatus::Refused},
      {"dangling symlink", [](const std::string& at, const std::string& beside) { fs::create_symlink(beside, at); },
       eng::FileUtils::WriteStatus::Refused},
      {"directory", [](const std::string& at, const std::string&) { fs::create_directory(at); },
       eng::FileUtils::WriteStatus::Refused},
      {"read-only file", [](const std::string& at, const std::string&) {
         std::ofstream(at) << "kept";
         // No write permission remains. Renaming over a file needs write access to its folder
         // only, so the writer has to notice the file's own mode to refuse it.
         fs::permissions(at, fs::perms::owner_read | fs::perms::group_read);
       }, eng::FileUtils::WriteStatus::Refused},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    const std::string at = root.str() + "/target.png", beside = root.str() + "/elsewhere.txt";
    c.make(at, beside);
    struct stat before {};
    // lstat looks at the link itself, where stat would follow it and fail on the dangling one. It
    // also stops the case if make did not create anything, since an assertion inside the lambda
    // leaves only the lambda.
    ASSERT_EQ(::lstat(at.c_str(), &before), 0);
    const std::string beforeTarget = testsupport::readFile(beside);
    testsupport::LogCapture log;
    EXPECT_EQ(eng::FileUtils::writeFile(at, "new", 3), c.status);
    EXPECT_FALSE(eng::FileUtils::writeFileAtomic(at, "new", 3));
    // Two attempts, one through each write call, and one line for each.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find(at), std::string::npos) << log.lines[0];
    struct stat after {};
    ASSERT_EQ(::lstat(at.c_str(), &after), 0);
    // The same inode means the entry was not swapped for a new one; st_mode holds the file type as
    // well as the permissions.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(testsupport::readFile(beside), beforeTarget);
    // The folder may rightly hold elsewhere.txt too, so this looks for ".tmp" in the names instead
    // of counting entries.
    for (const auto& e : fs::directory_iterator(root.str()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST(FileUtils, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  TempDir root;
  const std::string p = root.file("UserDefault.xml", "old");
  // Mode 0600 differs from the 0644 a new file gets under the common umask 022, so a replacement
  // that did not carry the mode over would be noticed.
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(eng::FileUtils::writeFileAtomic(p, "new", 3));
  EXPECT_EQ(testsupport::readFile(p), "new");
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FileUtils, CreateNewNeverReplacesAnything) {
  TempDir root;
  const std::string kept = root.file("kept.jpg", "earlier picture");
  const std::string link = root.str() + "/link.jpg";
  fs::create_symlink(kept, link);
  // A link counts as an existing name even though its target is a valid file: it must be neither
  // followed nor replaced.
  for (const std::string& at : {kept, link}) {
    EXPECT_EQ(eng::FileUtils::writeFile(at, "new", 3, eng::FileUtils::WriteMode::CreateNew),
              eng::FileUtils::WriteStatus::Exists) << at;
  }
  EXPECT_EQ(testsupport::readFile(kept), "earlier picture");
  EXPECT_TRUE(fs::is_symlink(link));
  const std::string fresh = root.str() + "/fresh.jpg";
  EXPECT_EQ(eng::FileUtils::writeFile(fresh, "new", 3, eng::FileUtils::WriteMode::CreateNew),
            eng::FileUtils::WriteStatus::Written);
  EXPECT_EQ(testsupport::readFile(fresh), "new");
  // The three entries are kept.jpg, link.jpg and fresh.jpg; a leftover temporary would be a
  // fourth.
  EXPECT_EQ(std::distance(fs::directory_iterator(root.str()), fs::directory_iterator()), 3);
}

TEST(FileUtils, MoveAsideTakesTheFirstFreeName) {
  TempDir root;
  const std::string p = root.str() + "/UserDefault.xml";
  // The bare suffix is tried first, then numbers from 1: the third move finds ".damaged" and
  // ".damaged.1" taken and ends at ".damaged.2".
  const char* const expected[] = {".damaged", ".damaged.1", ".damaged.2"};
  for (int i = 0; i < 3; ++i) {
    std::ofstream(p) << "damaged " << i;
    EXPECT_EQ(eng::FileUtils::moveAside(p, ".damaged"), p + expected[i]);
    EXPECT_FALSE(fs::exists(p));
  }
  // Read back only after all three moves, so a later move that overwrote an earlier file would be
  // caught.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(testsupport::readFile(p + expected[i]), "damaged " + std::to_string(i));
  testsupport::LogCapture log;
  EXPECT_EQ(eng::FileUtils::moveAside(p, ".damaged"), "");   // nothing there to move
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(FileUtils, ReadFileTakesOnlyRegularFiles) {
  TempDir root;
#ifndef __EMSCRIPTEN__   // the browser build's file systems make no FIFOs
  const std::string fifo = root.str() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // A plain blocking open of a FIFO for reading waits until a writer appears, so a reader that
  // opened it that way would hang the test here.
  EXPECT_FALSE(eng::FileUtils::readFile(fifo).has_value());   // returns at once, no writer needed
#endif
  EXPECT_FALSE(eng::FileUtils::readFile(root.str()).has_value());
  const std::string file = root.file("f.txt", "through the link");
  // With default options a link to a regular file is followed; the next test turns that off.
  fs::create_symlink(file, root.str() + "/link");
  const auto bytes = eng::FileUtils::readFile(root.str() + "/link");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "through the link");
}

TEST(FileUtils, ReadOptionsRefuseLinksBoundTheSizeOrTakeOnlyTheStart) {
  TempDir root;
  const std::string file = root.file("f.txt", "0123456789");
  fs::create_symlink(file, root.str() + "/link");
  struct Case {
    const char* name;
    std::string path;
    eng::FileReadOptions options;
    const char* expected;   // null: refused
    int error;              // errno when refused
  };
  // The file has 10 bytes: a limit of 9 refuses it whole and a limit of 10 accepts it. With
  // startOnly the limit becomes a cut instead, so 4 gives "0123" and 64 simply gives everything.
  const Case kCases[] = {
      {"a link, not followed", root.str() + "/link", {.followLinks = false}, nullptr, ELOOP},
      {"a file, not followed", file, {.followLinks = false}, "0123456789", 0},
      {"over the limit", file, {.maxBytes = 9, .quiet = true}, nullptr, EFBIG},
      {"at the limit", file, {.maxBytes = 10}, "0123456789", 0},
      {"the start only", file, {.maxBytes = 4, .startOnly = true}, "0123", 0},
      {"the start of a shorter file", file, {.maxBytes = 64, .startOnly = true}, "0123456789", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture logs;
    // Cleared first, so that an error code left by an earlier call cannot pass for this refusal's.
    errno = 0;
    const auto bytes = eng::FileUtils::readFile(c.path, c.options);
    // No case here may log: the oversized file is read with quiet set, and the refused link is
    // expected to be silent without it.
    EXPECT_TRUE(logs.lines.empty());
    if (!c.expected) {
      EXPECT_FALSE(bytes.has_value());
      EXPECT_EQ(errno, c.error);
      continue;
    }
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.expected);
  }
  testsupport::LogCapture logs;
  EXPECT_FALSE(eng::FileUtils::readFile(file, {.maxBytes = 9}).has_value());
  EXPECT_EQ(logs.lines.size(), 1u) << "a refusal says so unless asked not to";
}

#ifndef __EMSCRIPTEN__   // one process in the browser: no other writer to outlive
// A process that has ended (and been reaped), so its PID names no one.
pid_t deadPid() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and buffered output that the child inherited from the test
  // process, which would otherwise run or print twice.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(FileUtils, StaleTemporariesOfDeadWritersGoAndNothingElse) {
  TempDir root;
  const std::string dead = std::to_string(deadPid());
  // The parent process is still running during the test, so its PID stands for a live writer.
  const std::string alive = std::to_string(::getppid());
  const std::string self = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool removed;
  };
  // A stale name is a base, ".tmp-", a PID and "-" with a number, and nothing after it. If the
  // dead PID were 4711, "UserDefault.xml.tmp-4711-0" would go, while "-04711-1", "-4711-1x",
  // "-4711-" and a name without a base would all stay.
  const Case kCases[] = {
      {"UserDefault.xml.tmp-" + dead + "-0", true},
      {"lipsmakeup.png.tmp-" + dead + "-17", true},
      {"my_image.jpg.tmp-" + self + "-3", true},   // an earlier run that had this PID
      {"my_image.jpg.tmp-" + alive + "-0", false},   // its writer may still finish
      {"keep.txt.tmp-" + dead + "-0", false},        // a name the caller does not own
      {"UserDefault.xml", false},
      {"UserDefault.xml.tmp-" + dead, false},
      {"UserDefault.xml.tmp-" + dead + "-", false},
      {"UserDefault.xml.tmp-" + dead + "-1x", false},
      {"UserDefault.xml.tmp--" + dead + "-1", false},
      {"UserDefault.xml.tmp-0" + dead + "-1", false},
      {".tmp-" + dead + "-1", false},
      {"UserDefault.xml.tmp-" + dead + "-1.bak", false},
  };
  for (const Case& c : kCases) root.file(c.name);
  // Not files: a link and a folder under a stale name stay too.
  fs::create_symlink(root.str() + "/UserDefault.xml", root.str() + "/settings.xml.tmp-" + dead + "-5");
  fs::create_directory(root.str() + "/cache.tmp-" + dead + "-6");
  const std::string sub = root.file("sub/UserDefault.xml.tmp-" + dead + "-0");

  testsupport::LogCapture logs;
  // The callback receives the part before ".tmp-" and decides whether the caller owns it:
  // "keep.txt" is turned down, so its temporary stays although its writer is dead.
  const size_t removed = eng::FileUtils::removeStaleTemporaries(
      root.str(), [](const std::string& base) { return base != "keep.txt"; });
  // Only the three cases marked true are counted, and the whole sweep logs a single line, not one
  // for each file.
  EXPECT_EQ(removed, 3u);
  EXPECT_EQ(logs.lines.size(), 1u);
  for (const Case& c : kCases) EXPECT_EQ(fs::exists(root.str() + "/" + c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_symlink(root.str() + "/settings.xml.tmp-" + dead + "-5"));
  EXPECT_TRUE(fs::is_directory(root.str() + "/cache.tmp-" + dead + "-6"));
  EXPECT_TRUE(fs::exists(sub)) << "only the folder itself";
  // A folder that does not exist gives a count of 0, even with a callback that accepts every name.
  EXPECT_EQ(eng::FileUtils::removeStaleTemporaries(root.str() + "/absent", [](const std::string&) { return true; }), 0u);
}
#endif

TEST(FileUtils, CreateDirectories) {
  TempDir root;
  // None of a, b and c exists yet, so one call has to make the whole chain.
  EXPECT_TRUE(eng::FileUtils::createDirectories(root.str() + "/a/b/c"));
  EXPECT_TRUE(fs::is_directory(root.str() + "/a/b/c"));
}

}  // namespace
