// The script language: every command with good arguments, and the errors that stop a run.
#include <gtest/gtest.h>

#include "host/script.h"

namespace {

using host::ScriptCommand;
using Kind = ScriptCommand::Kind;

struct Good {
  const char* line;
  Kind kind;
  std::vector<float> numbers;
  const char* text;
};

TEST(ScriptParser, ParsesEveryCommand) {
  const Good kCases[] = {
      {"wait 1.5", Kind::Wait, {1.5f}, ""},
      {"wait 0", Kind::Wait, {0.f}, ""},
      {"tap 384 154", Kind::Tap, {384, 154}, ""},
      {"  tap\t-10   2e2  ", Kind::Tap, {-10, 200}, ""},
      {"press 1 2", Kind::Press, {1, 2}, ""},
      {"move 3.25 4", Kind::Move, {3.25f, 4}, ""},
      {"release 5 6", Kind::Release, {5, 6}, ""},
      {"drag 100 200 300 400 0.5", Kind::Drag, {100, 200, 300, 400, 0.5f}, ""},
      {"shot out/demo/01-splash.png", Kind::Shot, {}, "out/demo/01-splash.png"},
      {"dump look", Kind::DumpLook, {}, ""},
      {"dump scene", Kind::DumpScene, {}, ""},
      {"dump sounds", Kind::DumpSounds, {}, ""},
      {"dump tree", Kind::DumpTree, {}, ""},
      {"dump files", Kind::DumpFiles, {}, ""},
      {"dump playing", Kind::DumpPlaying, {}, ""},
      {"echo the map", Kind::Echo, {}, "the map"},
      {"host scale 0.9", Kind::HostScale, {0.9f}, ""},
      {"await scene MainScreen 60", Kind::AwaitScene, {60}, "MainScreen"},
      {"tap 1 2 # a comment after a command", Kind::Tap, {1, 2}, ""},
  };
  for (const Good& c : kCases) {
    SCOPED_TRACE(c.line);
    const host::ScriptParse p = host::parseScript(c.line);
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.commands.size(), 1u);
    EXPECT_EQ(p.commands[0].kind, c.kind);
    EXPECT_EQ(p.commands[0].numbers, c.numbers);
    EXPECT_EQ(p.commands[0].text, c.text);
    EXPECT_EQ(p.commands[0].line, 1);
  }
}

// echo keeps its text as written: inner blanks, numbers and words that are commands, up to
// a comment; the blank after the word separates, trailing blanks go.
TEST(ScriptParser, EchoKeepsItsTextAsItStands) {
  struct Case {
    const char* line;
    const char* text;
  };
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
    ASSERT_EQ(p.commands.size(), 1u);
    EXPECT_EQ(p.commands[0].kind, Kind::Echo);
    EXPECT_EQ(p.commands[0].text, c.text);
  }
  EXPECT_FALSE(host::parseScript("echoes 1").ok());
}

TEST(ScriptParser, SkipsBlankLinesAndCommentsAndKeepsLineNumbers) {
  const host::ScriptParse p = host::parseScript("# tour\n\n   \nwait 1\n# more\r\ndump scene\n");
  ASSERT_TRUE(p.ok()) << p.error;
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(p.commands[0].line, 4);
  EXPECT_EQ(p.commands[1].line, 6);
  EXPECT_TRUE(host::parseScript("").ok());
  EXPECT_TRUE(host::parseScript("").commands.empty());
}

TEST(ScriptParser, StopsAtTheFirstBadLineNamingIt) {
  struct Bad {
    const char* script;
    const char* error;
  };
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
      {"drag 1 2 3 4 -0.5", "line 1: '-0.5' is out of range"},
      {"await scene MainScreen 0", "line 1: '0' is out of range"},
      {"host scale 0", "line 1: '0' is out of range"},
      {"host scale -0.5", "line 1: '-0.5' is out of range"},
      {"wait 1\nwait 2\n\ntap 1 two", "line 4: 'two' is not a number"},
  };
  for (const Bad& c : kCases) {
    SCOPED_TRACE(c.script);
    const host::ScriptParse p = host::parseScript(c.script);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << p.error;
  }
}

}  // namespace
