// engine/base/log.h — the engine's log: one line per call, printf-style, to stderr.
// Tests can capture lines with a sink. Thread-safe.
// Depends on: the standard library only.
#pragma once

#include <functional>
#include <string>

namespace eng {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where lines go (nullptr restores stderr). Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace eng
