// velmora2: the desktop host of the game, windowed or headless (see --help).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "host/posix_io.h"
#include "host/runtime.h"
#include "host/stop_signals.h"

// In sanitizer builds: Mesa, SDL and fontconfig keep allocations until exit, which would turn
// every clean run into a failing exit status. Memory errors are still reported.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {
bool stopAsked() { return host::StopSignals::received() != 0; }
}  // namespace

int main(int argc, char** argv) {
  // Line-buffered whatever stdout is: every line the player prints is written whole the
  // moment it ends, so a log line on stderr never lands inside it when both go to one file,
  // and a run that is killed has lost nothing it printed. Both outputs and the log go
  // through buffers that give up on a reader who does not read once a signal asks the run
  // to stop: no output outlasts SIGINT or SIGTERM.
  std::setvbuf(stdout, nullptr, _IOLBF, 1 << 16);
  // Never destroyed: the log may still write a line while the program's statics go.
  static auto* out = new host::OutputBuffer(1, stopAsked);
  static auto* err = new host::OutputBuffer(2, stopAsked);
  std::ostream stdoutStream(out), stderrStream(err);
  eng::setLogSink([](const std::string& line) { err->writeLine(line); });
  std::vector<std::string> args(argv + 1, argv + argc);
  const int rc = host::hostMain(args, stdoutStream, stderrStream);
  stdoutStream.flush();
  stderrStream.flush();
  return rc;
}
