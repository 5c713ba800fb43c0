// Where the executable finds what it ships with. An installed game lives in PREFIX/bin (or
// PREFIX/games, as Debian keeps games) with its read-only data in PREFIX/share/games/velmora2;
// the build tree keeps the executable in host/ and the generated data in assets/. Both are
// found from the executable's own location, so the game runs from any prefix and nothing of
// the machine that built it is baked in. The player's own files live elsewhere
// ($XDG_DATA_HOME/velmora2), never among the installed ones.
#pragma once

#include <string>

namespace host {

// The running executable's path (from /proc/self/exe); empty when it cannot be read.
std::string selfExecutable();

// The folder of the installed data beside `executable`: ../share/games/velmora2. Empty when
// `executable` is empty.
std::string installedDataDirFor(const std::string& executable);

// The resource archive beside `executable`: the installed data's resources.zip when that
// exists, else the build tree's ../assets/resources.zip when that exists, else the
// installed path (so the start-up error names where the archive was expected). Empty
// when `executable` is empty.
std::string defaultArchiveFor(const std::string& executable);

// Whether `dir` is `folder` or lies inside it, after following symbolic links of the parts
// that exist (so a link into the folder counts as inside). False when either is empty.
bool isWithinFolder(const std::string& dir, const std::string& folder);

// Empty when the player's writable folder `dataDir` and the cache `cacheDir` are apart from
// the installed data `installedDir`; else the line that says which one is not.
std::string writableFolderClash(const std::string& dataDir, const std::string& cacheDir,
                                const std::string& installedDir);

}  // namespace host
