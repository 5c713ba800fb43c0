// The command line: defaults from the environment, every option, and the errors that print
// the usage.
#include <gtest/gtest.h>

#include <map>

#include "host/cli.h"

namespace {

using host::HostOptions;

// Stands in for the process environment. The returned function owns the map, so the pointers it
// gives out last as long as that function does. An unset name gives null and a name set to nothing
// gives an empty string, two cases the parser could treat differently.
host::EnvLookup fakeEnv(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

// The arguments hold no program name: the first element is already an option. The last value
// passed on is the default archive, used when --archive is absent.
host::CliResult parse(std::vector<std::string> args, std::map<std::string, std::string> env = {{"HOME", "/home/p"}}) {
  return host::parseCommandLine(args, fakeEnv(std::move(env)), "/build/assets/resources.zip");
}

TEST(CommandLine, DefaultsComeFromTheUserDirectories) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* data;
    const char* cache;
  };
  // Each directory variable is used with the program's name added, and otherwise the path is built
  // from HOME. The last row shows that a variable set to an empty string counts as unset.
  const Case kCases[] = {
      {{{"HOME", "/home/p"}}, "/home/p/.local/share/velmora2", "/home/p/.cache/velmora2"},
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/x/data"}, {"XDG_CACHE_HOME", "/x/cache"}}, "/x/data/velmora2",
       "/x/cache/velmora2"},
      {{{"HOME", "/home/p"}, {"XDG_DATA_HOME", ""}}, "/home/p/.local/share/velmora2", "/home/p/.cache/velmora2"},
  };
  for (const Case& c : kCases) {
    const host::CliResult r = parse({}, c.env);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.dataDir, c.data);
    EXPECT_EQ(r.options.cacheDir, c.cache);
    EXPECT_EQ(r.options.archive, "/build/assets/resources.zip");
    EXPECT_EQ(r.options.width, 768);
    EXPECT_EQ(r.options.height, 1024);
    // The flag tells a default 768 by 1024 from the same size asked for with --window.
    EXPECT_FALSE(r.options.sizeGiven);
    EXPECT_FALSE(r.options.headless);
    EXPECT_TRUE(r.options.script.empty());
    EXPECT_FALSE(r.options.seed.has_value());   // seeded from the clock
  }
}

TEST(CommandLine, TakesEveryOption) {
  const host::CliResult r = parse({"--window", "480x640", "--data", "/d", "--cache", "/c", "--archive", "/a.zip",
                                   "--script", "s.vscript", "--headless", "--record", "r.vscript"});
  ASSERT_TRUE(r.ok()) << r.error;
  const HostOptions& o = r.options;
  EXPECT_EQ(o.width, 480);
  EXPECT_EQ(o.height, 640);
  EXPECT_TRUE(o.sizeGiven);
  EXPECT_TRUE(o.headless);
  EXPECT_FALSE(o.fullscreen);
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.cacheDir, "/c");
  EXPECT_EQ(o.archive, "/a.zip");
  EXPECT_EQ(o.script, "s.vscript");
  EXPECT_EQ(o.record, "r.vscript");


  struct Seed {
    const char* value;
    uint32_t seed;
  };
  // Both ends of the 32-bit range: 0 is a real seed and not the same as giving none, and
  // 4294967295 is the largest value a uint32_t holds.
  constexpr Seed kSeeds[] = {{"0", 0u}, {"42", 42u}, {"4294967295", 4294967295u}};
  for (const Seed& s : kSeeds) {
    const host::CliResult seeded = parse({"--seed", s.value});
    ASSERT_TRUE(seeded.ok()) << seeded.error;
    // The option is an optional value, and an empty one is unequal to every number, so this also
    // checks that the seed was stored.
    EXPECT_EQ(seeded.options.seed, s.seed);
  }

  EXPECT_TRUE(parse({"--fullscreen"}).options.fullscreen);
  EXPECT_TRUE(parse({"--help"}).options.help);
  // Without --help, a lone --headless is refused for want of a script.
  EXPECT_TRUE(parse({"--help", "--headless"}).ok());   // help wins over the rest
  EXPECT_TRUE(parse({"--script", "s.vscript"}).ok());  // a script may drive a visible window
}

TEST(CommandLine, RefusesUnknownOptionsAndBadValues) {
  struct Case {
    std::vector<std::string> args;
    // Only the start of the expected message; parse errors may go on after it, for example by
    // quoting the bad value.
    const char* error;
  };
  // An empty value counts as a missing one, as --data shows. A size must be two whole numbers
  // above 0 with nothing after them, and 99999 is over the limit. For seeds, 4294967296 is the
  // first number too large. The last two rows are options that are valid alone but not in that
  // combination.
  const Case kCases[] = {
      {{"--windw", "1x1"}, "unknown option '--windw'"},
      {{"-h"}, "unknown option '-h'"},
      {{"extra"}, "unknown option 'extra'"},
      {{"--window"}, "--window needs a value WxH"},
      {{"--data"}, "--data needs a value DIR"},
      {{"--data", ""}, "--data needs a value DIR"},
      {{"--window", "768"}, "--window takes WxH"},
      {{"--window", "768x"}, "--window takes WxH"},
      {{"--window", "x1024"}, "--window takes WxH"},
      {{"--window", "0x1024"}, "--window takes WxH"},
      {{"--window", "-768x1024"}, "--window takes WxH"},
      {{"--window", "768x1024x2"}, "--window takes WxH"},
      {{"--window", "768.5x1024"}, "--window takes WxH"},
      {{"--window", "99999x1024"}, "--window takes WxH"},
      {{"--seed"}, "--seed needs a value N"},
      {{"--record"}, "--record needs a value FILE"},
      {{"--seed", "-1"}, "--seed takes a whole number from 0 to 4294967295, not '-1'"},
      {{"--seed", "4294967296"}, "--seed takes a whole number"},
      {{"--seed", "12ab"}, "--seed takes a whole number"},
      {{"--seed", "1.5"}, "--seed takes a whole number"},
      {{"--headless"}, "--headless needs --script FILE"},
      {{"--headless", "--script", "s", "--fullscreen"}, "--fullscreen and --headless exclude each other"},
  };
  for (const Case& c : kCases) {
    const host::CliResult r = parse(c.args);
    EXPECT_FALSE(r.ok()) << c.args[0];
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
  }
}

// The list is kept by hand, so a new option needs an entry here before its place in the usage is
// checked.
TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = host::usageText();
  for (const char* flag : {"--window", "--fullscreen", "--headless", "--data", "--cache", "--archive", "--script", "--record", "--seed", "--help"})
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}

}  // namespace
