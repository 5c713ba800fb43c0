// The command table is the language: one row per command, its argument pattern and how a
// script writes it. The loop below is the whole parser.
#include "host/script.h"

#include "engine/base/log.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/base/numbers.h"

namespace host {
namespace {

using Kind = ScriptCommand::Kind;

// Argument pattern, one letter per argument; a '?' after the last makes it optional:
//   c coordinate (-kMaxScriptPoint to kMaxScriptPoint)   d duration >= 0   p duration > 0
//   r ratio > 0 (the player brings it into the host's range)
//   f file name                         s scene name
//   n frame count (whole, >= 0)        u seed (whole, 0 to 2^32 - 1)
//   t the rest of the line as written (may be empty)
// Durations and frame counts stop at kMaxScriptSeconds: past it a count of frames would no
// longer fit, and a run that long is a typo.
struct Grammar {
  const char* words;
  Kind kind;
  const char* pattern;
  const char* usage;
};

constexpr Grammar kGrammar[] = {
    {"wait", Kind::Wait, "d", "wait SECONDS"},
    {"tap", Kind::Tap, "cc", "tap X Y"},
    {"press", Kind::Press, "ccn?", "press X Y [FRAMES]"},
    {"move", Kind::Move, "ccn?", "move X Y [FRAMES]"},
    {"release", Kind::Release, "ccn?", "release X Y [FRAMES]"},
    {"cancel", Kind::Cancel, "ccn?", "cancel X Y [FRAMES]"},
    {"frames", Kind::Frames, "n", "frames N"},
    {"seed", Kind::Seed, "u", "seed N"},
    {"drag", Kind::Drag, "ccccd", "drag X1 Y1 X2 Y2 SECONDS"},
    {"shot", Kind::Shot, "f", "shot FILE"},
    {"dump look", Kind::DumpLook, "", "dump look"},
    {"dump scene", Kind::DumpScene, "", "dump scene"},
    {"dump sounds", Kind::DumpSounds, "", "dump sounds"},
    {"dump tree", Kind::DumpTree, "", "dump tree"},
    {"dump files", Kind::DumpFiles, "", "dump files"},
    {"dump playing", Kind::DumpPlaying, "", "dump playing"},
    {"dump reads", Kind::DumpReads, "", "dump reads"},
    {"dump hash", Kind::DumpHash, "", "dump hash"},
    {"dump frame", Kind::DumpFrame, "", "dump frame"},
    {"dump memory", Kind::DumpMemory, "", "dump memory"},
    {"echo", Kind::Echo, "t", "echo TEXT"},
    {"host scale", Kind::HostScale, "r", "host scale RATIO"},
    {"await scene", Kind::AwaitScene, "sp", "await scene NAME SECONDS"},
};

std::vector<std::string> tokens(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// How many leading tokens the row's words take, or 0 when they do not match.
size_t matchWords(const Grammar& g, const std::vector<std::string>& toks) {
  std::vector<std::string> words = tokens(g.words);
  if (toks.size() < words.size()) return 0;
  for (size_t i = 0; i < words.size(); ++i)
    if (toks[i] != words[i]) return 0;
  return words.size();
}

// The line after its first `count` words and the blank that follows them, trailing blanks
// dropped.
std::string restAfterWords(std::string_view line, size_t count) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  size_t at = 0;
  for (size_t w = 0; w < count; ++w) {
    while (at < line.size() && isBlank(line[at])) ++at;
    while (at < line.size() && !isBlank(line[at])) ++at;
  }
  if (at < line.size()) ++at;   // the one separator; any further blanks belong to the text
  size_t end = line.size();
  while (end > at && isBlank(line[end - 1])) --end;
  return std::string(line.substr(at, end - at));
}

bool parseWhole(const std::string& text, uint64_t& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end;
}

bool parseNumber(const std::string& text, double& out) { return eng::parseDecimal(text, out); }

std::string fail(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

}  // namespace

std::string printable(std::string_view text) { return eng::escapeUnprintable(text); }

const char* commandName(Kind kind) {
  for (const Grammar& g : kGrammar)
    if (g.kind == kind) return g.words;
  return "?";
}

ScriptParse parseScript(std::string_view text) {
  ScriptParse result;
  int lineNo = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string> toks = tokens(line);
    if (toks.empty()) continue;

    const Grammar* grammar = nullptr;
    size_t used = 0;
    for (const Grammar& g : kGrammar)
      if ((used = matchWords(g, toks)) != 0) {
        grammar = &g;
        break;
      }
    if (!grammar) {
      std::string shown = toks[0];
      if (toks.size() > 1) shown += " " + toks[1];
      result.error = fail(lineNo, "unknown command '" + shown + "'");
      return result;
    }

    if (std::strcmp(grammar->pattern, "t") == 0) {
      result.commands.push_back({grammar->kind, lineNo, {}, restAfterWords(line, used)});
      continue;
    }
    const std::string_view pattern = grammar->pattern;
    const bool lastOptional = !pattern.empty() && pattern.back() == '?';
    const size_t most = pattern.size() - (lastOptional ? 1 : 0);
    const size_t least = most - (lastOptional ? 1 : 0);
    const size_t given = toks.size() - used;
    if (given < least || given > most) {
      const std::string count = least == most ? std::to_string(most) : std::to_string(least) + " or " + std::to_string(most);
      result.error = fail(lineNo, std::string("'") + grammar->words + "' takes " + count + " argument(s): " + grammar->usage);
      return result;
    }

    ScriptCommand cmd;
    cmd.kind = grammar->kind;
    cmd.line = lineNo;
    if (lastOptional) cmd.count = 1;   // the optional frame count of a finger command
    auto outOfRange = [&](const std::string& arg, const std::string& why) {
      result.error = fail(lineNo, "'" + arg + "' is out of range" + why + " (" + grammar->usage + ")");
    };
    for (size_t i = 0; i < given; ++i) {
      const std::string& arg = toks[used + i];
      const char rule = pattern[i];
      if (rule == 'f' || rule == 's') {
        cmd.text = arg;
        continue;
      }
      if (rule == 'n' || rule == 'u') {
        uint64_t whole = 0;
        if (!parseWhole(arg, whole)) {
          result.error = fail(lineNo, "'" + arg + "' is not a whole number (" + grammar->usage + ")");
          return result;
        }
        if (rule == 'n' && whole > kMaxScriptFrames) {
          outOfRange(arg, ": at most " + std::to_string(kMaxScriptFrames) + " frames");
          return result;
        }
        if (rule == 'u' && whole > UINT32_MAX) {
          outOfRange(arg, ": at most " + std::to_string(UINT32_MAX));
          return result;
        }
        cmd.count = uint32_t(whole);
        continue;
      }
      double v = 0;
      if (!parseNumber(arg, v)) {
        result.error = fail(lineNo, "'" + arg + "' is not a number (" + grammar->usage + ")");
        return result;
      }
      if ((rule == 'd' && v < 0) || ((rule == 'p' || rule == 'r') && v <= 0)) {
        outOfRange(arg, "");
        return result;
      }
      if (rule == 'c' && std::fabs(v) > kMaxScriptPoint) {
        const std::string most = std::to_string(int(kMaxScriptPoint));
        outOfRange(arg, ": from -" + most + " to " + most);
        return result;
      }
      if ((rule == 'd' || rule == 'p') && v > double(kMaxScriptSeconds)) {
        outOfRange(arg, ": at most " + std::to_string(int(kMaxScriptSeconds)) + " seconds");
        return result;
      }
      cmd.numbers.push_back(v);
    }
    if (cmd.kind == Kind::Seed && !result.commands.empty()) {
      result.error = fail(lineNo, "'seed' must be the script's first command, before the game draws a random number");
      return result;
    }
    result.commands.push_back(std::move(cmd));
  }
  return result;
}

}  // namespace host
