// velmora2: the desktop host of the game, windowed or headless (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "host/runtime.h"

// In sanitizer builds: Mesa, SDL and fontconfig keep allocations until exit, which would turn
// every clean run into a failing exit status. Memory errors are still reported.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return host::hostMain(args, std::cout, std::cerr);
}
