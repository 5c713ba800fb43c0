// Feeds arbitrary bytes to the headless player's script parser. What parses keeps to the
// language's bounds (finite numbers within their ranges, lines in order), and the printable
// form of any text has no byte that could drive a terminal.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::ScriptParse parse = host::parseScript(text);
  if (!parse.ok() && !parse.commands.empty() && parse.error.empty()) __builtin_trap();
  int lastLine = 0;
  for (const host::ScriptCommand& c : parse.commands) {
    if (c.line < lastLine || c.line < 1) __builtin_trap();
    lastLine = c.line;
    for (double v : c.numbers)
      if (!std::isfinite(v)) __builtin_trap();
    switch (c.kind) {
      case host::ScriptCommand::Kind::Tap:
      case host::ScriptCommand::Kind::Press:
      case host::ScriptCommand::Kind::Move:
      case host::ScriptCommand::Kind::Release:
      case host::ScriptCommand::Kind::Cancel:
      case host::ScriptCommand::Kind::Drag:
        for (size_t i = 0; i < c.numbers.size() && i < 4; ++i)
          if (std::fabs(c.numbers[i]) > host::kMaxScriptPoint) __builtin_trap();
        break;
      case host::ScriptCommand::Kind::Wait:
        if (c.numbers.empty() || c.numbers[0] < 0 || c.numbers[0] > host::kMaxScriptSeconds) __builtin_trap();
        break;
      case host::ScriptCommand::Kind::Frames:
        if (c.count > host::kMaxScriptFrames) __builtin_trap();
        break;
      default:
        break;
    }
    if (host::commandName(c.kind) == nullptr) __builtin_trap();
  }
  for (unsigned char ch : host::printable(text))
    if (ch < 0x20 || ch >= 0x7f) __builtin_trap();
  return 0;
}
