// velmora2: the desktop host of the game, windowed or headless (see --help).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "host/runtime.h"

// In sanitizer builds: Mesa, SDL and fontconfig keep allocations until exit, which would turn
// every clean run into a failing exit status. Memory errors are still reported.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  // Line-buffered whatever stdout is: every line the player prints is written whole the
  // moment it ends, so a log line on stderr never lands inside it when both go to one file,
  // and a run that is killed has lost nothing it printed.
  std::setvbuf(stdout, nullptr, _IOLBF, 1 << 16);
  std::vector<std::string> args(argv + 1, argv + argc);
  return host::hostMain(args, std::cout, std::cerr);
}
