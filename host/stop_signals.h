// SIGINT and SIGTERM as a request to stop: while a StopSignals lives, either signal only
// records itself, and the host's loops (the window's and the headless player's) see it within
// a frame, cancel a running unpack and end with exit status 128 + the signal's number. The
// previous handlers come back when it goes. A signal handler can reach nothing but a
// process-wide flag, so that is where the signal is kept. Depends on: the C library only.
#pragma once

#include <csignal>

namespace host {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal received since the handlers were installed, or 0.
  static int received();

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

}  // namespace host
