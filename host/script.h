// The headless player's script language: one command a line, '#' starts a comment. Parsing is
// a pure function from text to commands (or the first error, naming its line), so every rule
// of the language is tested without a window.
//
//   wait S                      advance S seconds in 1/60 s frames
//   tap X Y                     finger down and up at a design point (768 x 1024, bottom-left)
//   press X Y | move X Y | release X Y
//   drag X1 Y1 X2 Y2 S          held, moved once a frame over S seconds, lifted
//   shot FILE                   the current frame as PNG
//   dump look | dump scene | dump sounds | dump tree | dump files | dump playing
//   echo TEXT                   TEXT as it stands (up to a '#'), to mark a place in the output
//   host scale R                the host's scale callback, from another thread
//   await scene NAME S          frames until NAME runs; fails after S seconds of real time
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptCommand {
  enum class Kind {
    Wait, Tap, Press, Move, Release, Drag, Shot, DumpLook, DumpScene, DumpSounds, DumpTree, DumpFiles, DumpPlaying,
    Echo, HostScale, AwaitScene
  };
  Kind kind = Kind::Wait;
  int line = 0;                  // 1-based line of the script
  std::vector<float> numbers;    // in the order written
  std::string text;              // the file of `shot`, the scene of `await scene`, the text of `echo`
  bool operator==(const ScriptCommand&) const = default;
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;             // empty when the whole script parsed
  bool ok() const { return error.empty(); }
};

ScriptParse parseScript(std::string_view text);

// The words of a command as written in a script ("dump look", "await scene").
const char* commandName(ScriptCommand::Kind kind);

}  // namespace host
