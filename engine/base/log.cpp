/*
 * Formats each line into a local buffer, then passes it to the sink or stderr under the mutex that
 * setLogSink also takes.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
LogSink& currentSink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void log(const char* format, ...) {
  // Longer text is cut to 2047 characters.
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(logMutex());
  if (currentSink()) {
    // Runs with the mutex held, so a sink must not call log or setLogSink.
    currentSink()(buffer);
  } else {
    std::fprintf(stderr, "%s\n", buffer);
  }
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace eng
