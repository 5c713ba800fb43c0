/*
 * Turns the argument list into options or a single error line, driven by one table that the help
 * text is also printed from. parseCommandLine looks each argument up in the table, takes the next
 * argument along when the row names a value, and stores the result by the row's Opt. Checks on
 * combinations and the default folders wait until every argument is read, so the order of options
 * does not matter to them. The first error ends the parsing. The environment is reached only
 * through the EnvLookup passed in.
 */
#include "host/cli.h"

#include <charconv>
#include <cstdlib>

#include "host/user_dirs.h"

namespace host {
namespace {

// A new option needs a value here, a row in kOptions and a case in parseCommandLine; with a row
// but no case it would be accepted and do nothing.
enum class Opt { Window, Fullscreen, Headless, Data, Cache, Archive, Script, Record, Seed, Help };

struct OptionRow {
  const char* flag;
  Opt opt;
  // Also the placeholder shown in the help and in the "needs a value" error.
  const char* value;   // null: a switch
  const char* help;
};

constexpr OptionRow kOptions[] = {
    {"--window", Opt::Window, "WxH", "window size in pixels (default 768x1024, or the largest 3:4 size that fits the display); any other shape shows the 3:4 frame letterboxed"},
    {"--fullscreen", Opt::Fullscreen, nullptr, "fill the display"},
    {"--headless", Opt::Headless, nullptr, "no visible window and no sound device; needs --script"},
    {"--data", Opt::Data, "DIR", "writable directory (default $XDG_DATA_HOME/velmora2 or ~/.local/share/velmora2)"},
    {"--cache", Opt::Cache, "DIR", "where the resource archive is unpacked (default $XDG_CACHE_HOME/velmora2 or ~/.cache/velmora2)"},
    {"--archive", Opt::Archive, "FILE", "the resource archive (default: ../share/games/velmora2/resources.zip beside the executable)"},
    {"--script", Opt::Script, "FILE", "play a script of commands (see the README's headless player section)"},
    {"--record", Opt::Record, "FILE", "write the session to FILE as a script that --script plays back frame for frame"},
    {"--seed", Opt::Seed, "N", "seed the game's random numbers with N (0 to 4294967295; default: from the clock)"},
    {"--help", Opt::Help, nullptr, "this text"},
};

constexpr int kMaxSide = 16384;

// The whole string must be the number: "12px" stops at the p and fails the pointer check. Empty
// text, a leading space or "+" and a number too big for int fail as well.
bool parseInt(const std::string& s, int& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// Being unsigned, this also refuses "-1"; 4294967296 is out of range.
bool parseSeed(const std::string& s, uint32_t& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// Splits at the first x, so "800x600x2" leaves "600x2", which parseInt refuses. A failure may
// already have changed w or h.
bool parseSize(const std::string& s, int& w, int& h) {
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  return parseInt(s.substr(0, x), w) && parseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxSide &&
         h <= kMaxSide;
}

}  // namespace

EnvLookup processEnvironment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

// An empty or relative variable counts as unset. With the home folder /home/me, ".cache" then
// gives /home/me/.cache/velmora2.
std::string userDirFor(const EnvLookup& env, const char* var, const char* homeFallback) {
  const char* base = env(var);
  if (base && base[0] == '/') return std::string(base) + "/velmora2";
  const std::string home = homeFolder(env);
  return home.empty() ? std::string() : home + "/" + homeFallback + "/velmora2";
}

std::string usageText() {
  std::string out = "usage: velmora2 [options]\n";
  for (const OptionRow& row : kOptions) {
    std::string flag = std::string("  ") + row.flag + (row.value ? std::string(" ") + row.value : "");
    // Pads to a common column: "  --window WxH" has 14 characters and gets 8 spaces. A longer one
    // is left whole.
    if (flag.size() < 22) flag.resize(22, ' ');
    out += flag + " " + row.help + "\n";
  }
  return out;
}

CliResult parseCommandLine(const std::vector<std::string>& args, const EnvLookup& env,
                           const std::string& defaultArchive) {
  CliResult r;
  HostOptions& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const OptionRow* row = nullptr;
    for (const OptionRow& candidate : kOptions)
      if (args[i] == candidate.flag) row = &candidate;
    if (!row) {
      r.error = "unknown option '" + args[i] + "'";
      return r;
    }
    std::string value;
    if (row->value) {
      // An empty value is refused like a missing one, so an empty string in the options can go on
      // meaning "not given" below.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        r.error = std::string(row->flag) + " needs a value " + row->value;
        return r;
      }
      value = args[++i];
    }
    // A repeated option overwrites the earlier one: "--seed 1 --seed 2" leaves 2.
    switch (row->opt) {
      case Opt::Window:
        if (!parseSize(value, o.width, o.height)) {
          r.error = "--window takes WxH with whole pixels from 1 to " + std::to_string(kMaxSide) + ", not '" + value + "'";
          return r;
        }
        o.sizeGiven = true;
        break;
      case Opt::Fullscreen: o.fullscreen = true; break;
      case Opt::Headless: o.headless = true; break;
      case Opt::Data: o.dataDir = value; break;
      case Opt::Cache: o.cacheDir = value; break;
      case Opt::Archive: o.archive = value; break;
      case Opt::Script: o.script = value; break;
      case Opt::Record: o.record = value; break;
      case Opt::Seed: {
        uint32_t seed = 0;
        if (!parseSeed(value, seed)) {
          r.error = "--seed takes a whole number from 0 to 4294967295, not '" + value + "'";
          return r;
        }
        // Set only when given, so a seed of 0 stays distinct from no seed.
        o.seed = seed;
        break;
      }
      case Opt::Help: o.help = true; break;
    }
  }
  // Help skips the checks below, so it works without a home folder; an argument refused in the
  // loop still comes first.
  if (o.help) return r;
  if (o.headless && o.script.empty()) {
    r.error = "--headless needs --script FILE";
    return r;
  }
  if (o.headless && o.fullscreen) {
    r.error = "--fullscreen and --headless exclude each other";
    return r;
  }
  if (o.dataDir.empty()) o.dataDir = userDirFor(env, "XDG_DATA_HOME", ".local/share");
  if (o.cacheDir.empty()) o.cacheDir = userDirFor(env, "XDG_CACHE_HOME", ".cache");
  // The home folder matters only for a folder not given and not set by its variable.
  if (o.dataDir.empty() || o.cacheDir.empty()) r.error = "no home folder to keep the game's files in: give --data DIR and --cache DIR";
  if (o.archive.empty()) o.archive = defaultArchive;
  return r;
}

}  // namespace host
