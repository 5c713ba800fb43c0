/*
 * Checks where the host looks for the game's archive, and that the player's writable folder is
 * kept out of the installed data. The tests build small folder trees under a temporary prefix and
 * pass in an executable path below it, so the results do not depend on what the machine has
 * installed. The installed data folder ties the two halves together: the archive is sought there
 * first, and the clash check refuses writable folders inside it. The last test asks for the
 * running program's real path, the kind of value the lookup starts from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/data_paths.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The parent folders come first, because an ofstream does not create them. The content is no real
// archive: the lookup is tested on the file being there.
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
      {"installed", true, false, false, "share/games/velmora2/resources.zip"},
      {"build tree", false, true, false, "assets/resources.zip"},
      {"both: the installed one wins", true, true, false, "share/games/velmora2/resources.zip"},
      // The start-up error then names the path an install would have.
      {"neither", false, false, false, "share/games/velmora2/resources.zip"},
      {"a folder at the installed name is no archive", false, true, true, "assets/resources.zip"},
  };
  for (const auto& c : cases) {
    // A new prefix for each case, so files from one layout cannot satisfy the next.
    testsupport::TempDir prefix("velmora-paths");
    if (c.installed) touch(prefix.path() / "share/games/velmora2/resources.zip");
    if (c.installedIsFolder) fs::create_directories(prefix.path() / "share/games/velmora2/resources.zip");
    if (c.buildTree) touch(prefix.path() / "assets/resources.zip");
    // This program is never created, so the prefix must come from the path alone:
    // PREFIX/bin/velmora2 leads to PREFIX.
    const std::string exe = (prefix.path() / "bin" / "velmora2").string();
    EXPECT_EQ(host::defaultArchiveFor(exe), (prefix.path() / c.expected).string()) << c.name;
  }
}

// share/velmora2 is the player's writable folder under a ~/.local prefix, so an archive
// there is not the game's: only share/games/velmora2 holds installed data.
TEST(DefaultArchive, TheWritableFoldersPlaceIsNotLookedAt) {
  testsupport::TempDir prefix("velmora-paths");
  touch(prefix.path() / "share/velmora2/resources.zip");
  const std::string exe = (prefix.path() / "bin" / "velmora2").string();
  EXPECT_EQ(host::defaultArchiveFor(exe), (prefix.path() / "share/games/velmora2/resources.zip").string());
  // Debian's /usr/games is one level under the prefix as bin/ is.
  EXPECT_EQ(host::installedDataDirFor((prefix.path() / "games" / "velmora2").string()),
            (prefix.path() / "share/games/velmora2").string());
}

TEST(DefaultArchive, NoExecutableNoDefault) {
  EXPECT_EQ(host::defaultArchiveFor(""), "");
  EXPECT_EQ(host::installedDataDirFor(""), "");
}

TEST(WritableFolder, InsideTheInstalledDataOrNot) {
  testsupport::TempDir root("velmora-paths");
  const fs::path installed = root.path() / "share/games/velmora2";
  fs::create_directories(installed / "bundle");
  fs::create_directories(root.path() / "elsewhere");
  // Makes link-in/data a path whose text lies outside the installed folder but which resolves to
  // bundle/data inside it.
  fs::create_directory_symlink(installed / "bundle", root.path() / "link-in");
  const struct {
    const char* name;
    std::string dir;
    bool within;
  } cases[] = {
      {"the folder itself", installed.string(), true},
      {"with a trailing slash", installed.string() + "/", true},
      {"a folder below it", (installed / "bundle").string(), true},
      {"one not made yet below it", (installed / "new/deeper").string(), true},
      {"through ..", (root.path() / "share/games/x/../velmora2/data").string(), true},
      {"a link into it", (root.path() / "link-in/data").string(), true},
      {"its parent", (root.path() / "share/games").string(), false},
      {"a sibling whose name starts alike", (root.path() / "share/games/velmora2x").string(), false},
      {"the writable folder of a ~/.local prefix", (root.path() / "share/velmora2").string(), false},
      {"elsewhere", (root.path() / "elsewhere").string(), false},
      {"no folder", "", false},
  };
  for (const auto& c : cases) {
    // Comparing the text alone would fail here: it would accept velmora2x as a match for velmora2
    // and miss the link and the path through "..".
    EXPECT_EQ(host::isWithinFolder(c.dir, installed.string()), c.within) << c.name;
  }
  // An empty installed folder, as installedDataDirFor("") gives, contains nothing.
  EXPECT_FALSE(host::isWithinFolder(installed.string(), ""));
}

TEST(WritableFolder, TheClashNamesTheFolderAndTheOption) {
  testsupport::TempDir root("velmora-paths");
  const std::string installed = (root.path() / "share/games/velmora2").string();
  const std::string apart = (root.path() / "data").string();
  // An empty string means no clash. The arguments are the data folder, the cache folder and the
  // installed folder, in that order.
  EXPECT_EQ(host::writableFolderClash(apart, (root.path() / "cache").string(), installed), "");
  const std::string data = host::writableFolderClash(installed + "/mine", apart, installed);
  EXPECT_NE(data.find(installed + "/mine"), std::string::npos) << data;
  EXPECT_NE(data.find("--data"), std::string::npos) << data;
  // The installed folder itself clashes too, not just a folder below it.
  const std::string cache = host::writableFolderClash(apart, installed, installed);
  EXPECT_NE(cache.find("--cache"), std::string::npos) << cache;
}

TEST(DefaultArchive, SelfIsTheRunningTestBinary) {
  const std::string self = host::selfExecutable();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::path(self).is_absolute());
  // Compares the files and not the spelling of their paths, so a link on the way does not matter.
  // It throws when a path does not exist, which also fails the test.
  EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}

}  // namespace
