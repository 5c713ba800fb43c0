// velmora2: the desktop host of the game, windowed or headless (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "host/runtime.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return host::hostMain(args, std::cout, std::cerr);
}
