// engine/base/log.h — the engine's log: one line per call, printf-style, to stderr.
// Tests can capture lines with a sink. Thread-safe. A line quotes names that players and
// files decide (paths, archive entries, settings keys), so every byte of it that is not
// printable ASCII is written \xNN before any sink sees it: no quoted name can move the
// terminal's cursor, retitle it or start a forged line.
// Depends on: the standard library only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace eng {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// `text` with every byte outside printable ASCII (0x20-0x7e) as \xNN (two lowercase hex
// digits): the one escaping of every line the program prints.
std::string escapeUnprintable(std::string_view text);

// Replaces where lines go (nullptr restores stderr). Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

}  // namespace eng
