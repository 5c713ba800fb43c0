/*
 * Formats each message into a fixed buffer, escapes it and hands it to the installed sink or
 * stderr, with one mutex guarding both delivery and sink replacement.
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

std::string escapeUnprintable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f) {
      out += c;
    } else {
      out += "\\x";
      // High nibble first: a newline, 0x0a, gives digits 0 and a.
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

void log(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 2047 bytes plus the terminator.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const std::string line = escapeUnprintable(buffer);
  // Held while the sink runs, so a sink must not call log() or setLogSink(): this mutex is not
  // recursive.
  std::lock_guard<std::mutex> lock(logMutex());
  if (currentSink()) {
    currentSink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace eng
