// Where the player's files go when no option says: absolute XDG folders only, and a home
// folder even when HOME is missing or relative; and which names in the Pictures folder are
// the gallery's own.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <map>
#include <string>

#include "host/cli.h"
#include "host/gallery.h"
#include "host/user_dirs.h"

namespace {

host::EnvLookup fakeEnv(std::map<std::string, std::string> vars) {
  // The map moves into the returned function, and the pointers it hands out point into that map.
  // They stay valid only while the function object lives, so callers have to keep it.
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    // An unset name gives null, as getenv does, while a name set to "" gives an empty string. The
    // "empty HOME" case needs that difference.
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

std::string accountHome() {
  // The entry lies in storage that the next such call may overwrite, so the folder is copied into
  // a string at once.
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(UserDirs, OnlyAbsoluteFoldersCountAndTheAccountsHomeStandsInForHome) {
  const std::string account = accountHome();
  ASSERT_EQ(account.front(), '/') << "the test needs an account with a home folder";
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string data, cache, pictures;
  };
  // A relative XDG folder is ignored in favour of the one under HOME, not resolved against the
  // working directory. A missing, relative or empty HOME gives way to the account's folder.
  const Case kCases[] = {
      {"HOME", {{"HOME", "/home/p"}}, "/home/p/.local/share/velmora2", "/home/p/.cache/velmora2",
       "/home/p/Pictures/Velmora2"},
      {"absolute XDG", {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/x/d"}, {"XDG_CACHE_HOME", "/x/c"}, {"XDG_PICTURES_DIR", "/x/p"}},
       "/x/d/velmora2", "/x/c/velmora2", "/x/p/Velmora2"},
      {"relative XDG", {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "./c"}, {"XDG_PICTURES_DIR", "p"}},
       "/home/p/.local/share/velmora2", "/home/p/.cache/velmora2", "/home/p/Pictures/Velmora2"},
      {"no HOME", {}, account + "/.local/share/velmora2", account + "/.cache/velmora2", account + "/Pictures/Velmora2"},
      {"relative HOME", {{"HOME", "here"}}, account + "/.local/share/velmora2", account + "/.cache/velmora2",
       account + "/Pictures/Velmora2"},
      {"empty HOME", {{"HOME", ""}, {"XDG_DATA_HOME", "d"}}, account + "/.local/share/velmora2",
       account + "/.cache/velmora2", account + "/Pictures/Velmora2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Held in a variable so that both lookups below use the same live map.
    const host::EnvLookup env = fakeEnv(c.env);
    const host::CliResult r = host::parseCommandLine({}, env, "/a.zip");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.dataDir, c.data);
    EXPECT_EQ(r.options.cacheDir, c.cache);
    EXPECT_EQ(host::picturesFolder(env), c.pictures);
  }
}

TEST(UserDirs, GalleryNamesAreExactlyTheOnesACopyGets) {
  struct Case {
    const char* name;
    bool ours;
  };
  // Eight digits, a hyphen, six digits, a hyphen, then a number of one or more digits and ".jpg".
  // The length of the last number is free, so 10000 passes; seven digits in the first group do
  // not.
  constexpr Case kCases[] = {
      {"velmora2-20261226-013905-1.jpg", true},
      {"velmora2-20261226-013905-10000.jpg", true},
      {"velmora2-20261226-013905-.jpg", false},
      {"velmora2-2026122-013905-1.jpg", false},
      {"velmora2-20261226_013905-1.jpg", false},
      {"velmora2-20261226-013905-1.png", false},
      {"holiday.jpg", false},
      {"velmora2-20261226-01390x-1.jpg", false},
      {"", false},
  };
  for (const Case& c : kCases) EXPECT_EQ(host::isGalleryName(c.name), c.ours) << c.name;
}

}  // namespace
