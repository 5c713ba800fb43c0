// The desktop host's command line. Parsing is pure (arguments and an environment lookup in,
// options or an error out) so the table of options is tested without starting anything.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
  int width = 768, height = 1024;
  bool sizeGiven = false;    // --window was given; otherwise the largest 3:4 fit of the display
  bool fullscreen = false;
  bool headless = false;
  bool help = false;
  std::string dataDir;       // the engine's writable directory
  std::string cacheDir;      // where the archive is unpacked
  std::string archive;
  std::string script;        // empty: no script (the windowed game)
  std::optional<uint32_t> seed;   // the shared random engine's seed; none: from the clock
  std::string record;        // empty: not recording; else the session is written here as a script
};

struct CliResult {
  HostOptions options;
  std::string error;         // empty on success
  bool ok() const { return error.empty(); }
};

// Returns the value of an environment variable, or null.
using EnvLookup = std::function<const char*(const char*)>;
EnvLookup processEnvironment();

// `args` excludes the program name.
CliResult parseCommandLine(const std::vector<std::string>& args, const EnvLookup& env,
                           const std::string& defaultArchive);
std::string usageText();

// $VAR/velmora2 when $VAR is absolute, else HOME/<fallback>/velmora2 (e.g. XDG_DATA_HOME and
// ".local/share") with the home folder of host/user_dirs.h; "" when there is no home folder.
std::string userDirFor(const EnvLookup& env, const char* var, const char* homeFallback);

}  // namespace host
