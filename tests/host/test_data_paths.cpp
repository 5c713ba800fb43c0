/*
 * Builds small install and build-tree layouts in temporary folders and checks which archive path
 * is derived from an executable's path, then checks that the running binary can locate itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/data_paths.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, because an ofstream does not make them and would fail
// silently; the temporary stream closes at the end of its statement, so the file is complete on
// return.
void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "zip";
}

// Each case lays out some of the installed and build-tree archives around PREFIX/bin/velmora2.
TEST(DefaultArchive, FoundFromTheExecutablesOwnFolder) {
  const struct {
    const char* name;
    bool installed, buildTree, installedIsFolder;
    const char* expected;   // below the prefix
  } cases[] = {
      {"installed", true, false, false, "share/velmora2/resources.zip"},
      {"build tree", false, true, false, "assets/resources.zip"},
      {"both: the installed one wins", true, true, false, "share/velmora2/resources.zip"},
      // The start-up error then names the path an install would have.
      {"neither", false, false, false, "share/velmora2/resources.zip"},
      {"a folder at the installed name is no archive", false, true, true, "assets/resources.zip"},
  };
  for (const auto& c : cases) {
    // A fresh prefix per case keeps one row's archives from satisfying the next.
    testsupport::TempDir prefix("velmora-paths");
    if (c.installed) touch(prefix.path() / "share/velmora2/resources.zip");
    if (c.installedIsFolder) fs::create_directories(prefix.path() / "share/velmora2/resources.zip");
    if (c.buildTree) touch(prefix.path() / "assets/resources.zip");
    // The executable itself is never created, so the lookup has to work from the path text alone.
    const std::string exe = (prefix.path() / "bin" / "velmora2").string();
    EXPECT_EQ(host::defaultArchiveFor(exe), (prefix.path() / c.expected).string()) << c.name;
  }
}

TEST(DefaultArchive, NoExecutableNoDefault) { EXPECT_EQ(host::defaultArchiveFor(""), ""); }

TEST(DefaultArchive, SelfIsTheRunningTestBinary) {
  const std::string self = host::selfExecutable();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::path(self).is_absolute());
  // Compares file identity rather than spelling, and relies on Linux's /proc.
  EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}

}  // namespace
