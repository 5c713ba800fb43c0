// The script language: every command with good arguments, and the errors that stop a run.
#include <gtest/gtest.h>

#include "host/script.h"

namespace {

using host::ScriptCommand;
using Kind = ScriptCommand::Kind;

// One accepted line and the command it must become. A row names only what its command carries:
// unused numbers stay an empty list and unused text an empty string, and both are still compared,
// so a parser that filled in something extra would fail.
struct Good {
  const char* line;
  Kind kind;
  std::vector<double> numbers;
  const char* text;
  // Rows that leave this out expect 0. The finger commands can't leave it out: without a frame
  // count they parse as 1, while an explicit 0, as in "press 1 2 0", must stay 0.
  uint32_t count = 0;
};

// Each row is parsed as a whole script of one line. The rows include values standing exactly on a
// limit (86400 seconds, 5184000 frames, seed 4294967295, points at -1000000 and 1e6), whose
// neighbours just outside are refused in StopsAtTheFirstBadLineNamingIt.
TEST(ScriptParser, ParsesEveryCommand) {
  const Good kCases[] = {
      {"wait 1.5", Kind::Wait, {1.5}, ""},
      {"wait 0", Kind::Wait, {0.f}, ""},
      {"tap 384 154", Kind::Tap, {384, 154}, ""},
      {"  tap\t-10   2e2  ", Kind::Tap, {-10, 200}, ""},
      {"press 1 2", Kind::Press, {1, 2}, "", 1},
      {"move 3.25 4", Kind::Move, {3.25, 4}, "", 1},
      {"release 5 6", Kind::Release, {5, 6}, "", 1},
      {"cancel 5 6", Kind::Cancel, {5, 6}, "", 1},
      {"press 1 2 0", Kind::Press, {1, 2}, "", 0},
      {"move 311.111115 2 7", Kind::Move, {311.111115, 2}, "", 7},
      {"release 5 6 5184000", Kind::Release, {5, 6}, "", 5184000},
      {"frames 0", Kind::Frames, {}, "", 0},
      {"frames 37", Kind::Frames, {}, "", 37},
      {"frames 5184000", Kind::Frames, {}, "", 5184000},
      {"seed 0", Kind::Seed, {}, "", 0},
      {"seed 4294967295", Kind::Seed, {}, "", 4294967295u},
      {"dump hash", Kind::DumpHash, {}, ""},
      {"dump frame", Kind::DumpFrame, {}, ""},
      {"wait 86400", Kind::Wait, {86400}, ""},
      {"drag 100 200 300 400 0.5", Kind::Drag, {100, 200, 300, 400, 0.5}, ""},
      {"shot out/demo/01-splash.png", Kind::Shot, {}, "out/demo/01-splash.png"},
      {"dump look", Kind::DumpLook, {}, ""},
      {"dump scene", Kind::DumpScene, {}, ""},
      {"dump sounds", Kind::DumpSounds, {}, ""},
      {"dump tree", Kind::DumpTree, {}, ""},
      {"dump files", Kind::DumpFiles, {}, ""},
      {"dump playing", Kind::DumpPlaying, {}, ""},
      {"echo the map", Kind::Echo, {}, "the map"},
      {"host scale 0.9", Kind::HostScale, {0.9}, ""},
      {"await scene MainScreen 60", Kind::AwaitScene, {60}, "MainScreen"},
      {"tap 1 2 # a comment after a command", Kind::Tap, {1, 2}, ""},
      {"tap -1000000 1e6", Kind::Tap, {-1e6, 1e6}, ""},
      {"host scale 1e39", Kind::HostScale, {1e39}, ""},     // finite: the player brings it into range
      {"host scale 1e-50", Kind::HostScale, {1e-50}, ""},
  };
  for (const Good& c : kCases) {
    SCOPED_TRACE(c.line);
    const host::ScriptParse p = host::parseScript(c.line);
    // Both checks are ASSERTs because the lines below index commands[0], which does not exist
    // after a failed parse. A failure here also leaves the test, so later rows are not tried.
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.commands.size(), 1u);
    EXPECT_EQ(p.commands[0].kind, c.kind);
    // Compares length and every double exactly, with no tolerance. 311.111115 would not survive a
    // detour through float, so a parser that narrowed its numbers fails on the "move" row.
    EXPECT_EQ(p.commands[0].numbers, c.numbers);
    EXPECT_EQ(p.commands[0].text, c.text);
    EXPECT_EQ(p.commands[0].count, c.count);
    EXPECT_EQ(p.commands[0].line, 1);
  }
}

TEST(ScriptParser, SeedIsOnlyTheFirstCommand) {
  const host::ScriptParse first = host::parseScript("# a recording\n\nseed 7\nframes 3\n");
  ASSERT_TRUE(first.ok()) << first.error;
  ASSERT_EQ(first.commands.size(), 2u);
  EXPECT_EQ(first.commands[0].kind, Kind::Seed);
  EXPECT_EQ(first.commands[0].count, 7u);
  const host::ScriptParse later = host::parseScript("frames 3\nseed 7\n");
  // rfind with position 0 can only match at the start, so this is a prefix test: the message may
  // go on after the quoted words.
  EXPECT_EQ(later.error.rfind("line 2: 'seed' must be the script's first command", 0), 0u) << later.error;
  // A seed directly after another seed is refused too; being first is what counts, not merely
  // standing before the other kinds of command.
  EXPECT_FALSE(host::parseScript("seed 1\nseed 2").ok());
}

// Control bytes and everything past ASCII come out as \xNN; printable text stays.
TEST(ScriptParser, PrintableEscapesWhatATerminalWouldObey) {
  // The input is a std::string and not a C string so that a zero byte can be inside it: the "a\0b"
  // row passes its length of 3, where a plain literal would end after "a".
  struct Case {
    std::string text;
    const char* shown;
  };
  // Tab, carriage return and newline are escaped like the other control bytes, and so is 0x7f, the
  // one control byte above the printable ASCII range. A character of several bytes comes out byte
  // by byte, so the three bytes e0 a4 b9 give three escapes.
  const Case kCases[] = {
      {"tap 1 2", "tap 1 2"},
      {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"\x7f\x9b", "\\x7f\\x9b"},
      {"\xe0\xa4\xb9", "\\xe0\\xa4\\xb9"},
  };
  for (const Case& c : kCases) EXPECT_EQ(host::printable(c.text), c.shown);
}

// echo keeps its text as written: inner blanks, numbers and words that are commands, up to
// a comment; the blank after the word separates, trailing blanks go.
TEST(ScriptParser, EchoKeepsItsTextAsItStands) {
  struct Case {
    const char* line;
    const char* text;
  };
  // Exactly one blank is taken as the separator: of the two in "echo  two leading" the second
  // stays in the text. The separator may be a tab, and a closing carriage return goes with the
  // trailing blanks, so a line with a Windows ending echoes the same text.
  constexpr Case kCases[] = {
      {"echo step 1:  the map", "step 1:  the map"},
      {"echo", ""},
      {"echo   ", ""},
      {"  echo\tindented ", "indented"},
      {"echo  two leading", " two leading"},
      {"echo wait 1 # not a wait", "wait 1"},
      {"echo 12 -3.5e2 x", "12 -3.5e2 x"},
      {"echo done\r", "done"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const host::ScriptParse p = host::parseScript(c.line);
    ASSERT_TRUE(p.ok()) << p.error;
    // Holds for a bare "echo" as well: it is a command with empty text, neither an error nor a
    // skipped line.
    ASSERT_EQ(p.commands.size(), 1u);
    EXPECT_EQ(p.commands[0].kind, Kind::Echo);
    EXPECT_EQ(p.commands[0].text, c.text);
  }
  // The command has to be the whole word; a longer word that merely begins with it is unknown.
  EXPECT_FALSE(host::parseScript("echoes 1").ok());
}

TEST(ScriptParser, SkipsBlankLinesAndCommentsAndKeepsLineNumbers) {
  const host::ScriptParse p = host::parseScript("# tour\n\n   \nwait 1\n# more\r\ndump scene\n");
  ASSERT_TRUE(p.ok()) << p.error;
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(p.commands[0].line, 4);
  EXPECT_EQ(p.commands[1].line, 6);
  // A script without commands is valid and simply yields an empty list.
  EXPECT_TRUE(host::parseScript("").ok());
  EXPECT_TRUE(host::parseScript("").commands.empty());
}

TEST(ScriptParser, StopsAtTheFirstBadLineNamingIt) {
  // A script that must be refused, and the beginning of its message. Rows may stop before the
  // usage hint in brackets, which other rows spell out.
  struct Bad {
    const char* script;
    const char* error;
  };
  // An unknown command is quoted with up to two words, since names such as "dump scene" have two:
  // "jump 1 2" gives 'jump 1'. Names are case-sensitive. A value too big for its type is reported
  // as no number at all (1e400, or 99999999999999999999 frames), whereas one that can be read but
  // exceeds the command's limit (1e9 seconds, 5184001 frames) is out of range.
  constexpr Bad kCases[] = {
      {"jump 1 2", "line 1: unknown command 'jump 1'"},
      {"wait 1\ndump", "line 2: unknown command 'dump'"},
      {"dump everything", "line 1: unknown command 'dump everything'"},
      {"host quit", "line 1: unknown command 'host quit'"},
      {"Tap 1 2", "line 1: unknown command 'Tap 1'"},
      {"tap 1", "line 1: 'tap' takes 2 argument(s): tap X Y"},
      {"tap 1 2 3", "line 1: 'tap' takes 2 argument(s)"},
      {"wait", "line 1: 'wait' takes 1 argument(s)"},
      {"dump scene now", "line 1: 'dump scene' takes 0 argument(s)"},
      {"drag 1 2 3 4", "line 1: 'drag' takes 5 argument(s)"},
      {"shot", "line 1: 'shot' takes 1 argument(s)"},
      {"await scene MainScreen", "line 1: 'await scene' takes 2 argument(s)"},
      {"tap x 2", "line 1: 'x' is not a number"},
      {"tap 1 2px", "line 1: '2px' is not a number"},
      {"wait nan", "line 1: 'nan' is not a number"},
      {"wait inf", "line 1: 'inf' is not a number"},
      {"wait -1", "line 1: '-1' is out of range"},
      {"wait 1e9", "line 1: '1e9' is out of range: at most 86400 seconds (wait SECONDS)"},
      {"wait 1e30", "line 1: '1e30' is out of range: at most 86400 seconds"},
      {"wait 3e7", "line 1: '3e7' is out of range: at most 86400 seconds"},
      {"wait 86400.01", "line 1: '86400.01' is out of range: at most 86400 seconds"},
      {"wait 1e400", "line 1: '1e400' is not a number"},
      {"drag 1 2 3 4 1e9", "line 1: '1e9' is out of range: at most 86400 seconds"},
      {"await scene MainScreen 1e9", "line 1: '1e9' is out of range: at most 86400 seconds"},
      {"await scene MainScreen inf", "line 1: 'inf' is not a number"},
      {"frames", "line 1: 'frames' takes 1 argument(s): frames N"},
      {"frames 1.5", "line 1: '1.5' is not a whole number (frames N)"},
      {"frames -1", "line 1: '-1' is not a whole number"},
      {"frames 5184001", "line 1: '5184001' is out of range: at most 5184000 frames"},
      {"frames 99999999999999999999", "line 1: '99999999999999999999' is not a whole number"},
      {"press 1 2 x", "line 1: 'x' is not a whole number (press X Y [FRAMES])"},
      {"press 1", "line 1: 'press' takes 2 or 3 argument(s): press X Y [FRAMES]"},
      {"move 1 2 3 4", "line 1: 'move' takes 2 or 3 argument(s)"},
      {"seed -1", "line 1: '-1' is not a whole number"},
      {"seed 4294967296", "line 1: '4294967296' is out of range: at most 4294967295"},
      {"seed", "line 1: 'seed' takes 1 argument(s)"},
      {"dump hash now", "line 1: 'dump hash' takes 0 argument(s)"},
      {"drag 1 2 3 4 -0.5", "line 1: '-0.5' is out of range"},
      {"await scene MainScreen 0", "line 1: '0' is out of range"},
      {"host scale 0", "line 1: '0' is out of range"},
      {"host scale -0.5", "line 1: '-0.5' is out of range"},
      {"host scale inf", "line 1: 'inf' is not a number"},
      {"host scale nan", "line 1: 'nan' is not a number"},
      {"host scale 1e400", "line 1: '1e400' is not a number"},
      // A point must be a finite window pixel at any window's scale, as a replay needs it.
      {"tap 1e39 1e39", "line 1: '1e39' is out of range: from -1000000 to 1000000 (tap X Y)"},
      {"tap 1 -1000000.5", "line 1: '-1000000.5' is out of range: from -1000000 to 1000000"},
      {"press inf 2", "line 1: 'inf' is not a number"},
      {"move 1 1e7", "line 1: '1e7' is out of range"},
      {"drag 0 0 3e38 0 1", "line 1: '3e38' is out of range"},
      {"wait 1\nwait 2\n\ntap 1 two", "line 4: 'two' is not a number"},
  };
  for (const Bad& c : kCases) {
    SCOPED_TRACE(c.script);
    const host::ScriptParse p = host::parseScript(c.script);
    // These are EXPECTs, so one wrong message does not hide the rows after it. Nothing indexes the
    // commands here, so going on after a failure does no harm.
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << p.error;
  }
}

}  // namespace
