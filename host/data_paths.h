// Where the executable finds what it ships with. An installed game lives in PREFIX/bin
// with its data in PREFIX/share/velmora2; the build tree keeps the executable in host/ and
// the generated data in assets/. Both are found from the executable's own location, so
// the game runs from any prefix and nothing of the machine that built it is baked in.
#pragma once

#include <string>

namespace host {

// The running executable's path (from /proc/self/exe); empty when it cannot be read.
std::string selfExecutable();

// The resource archive beside `executable`: ../share/velmora2/resources.zip when that
// exists, else the build tree's ../assets/resources.zip when that exists, else the
// installed path (so the start-up error names where the archive was expected). Empty
// when `executable` is empty.
std::string defaultArchiveFor(const std::string& executable);

}  // namespace host
