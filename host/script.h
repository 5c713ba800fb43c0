// The headless player's script language: one command a line, '#' starts a comment. Parsing is
// a pure function from text to commands (or the first error, naming its line), so every rule
// of the language is tested without a window.
//
//   wait S                      advance S seconds in 1/60 s frames
//   tap X Y                     finger down and up at a design point (768 x 1024, bottom-left)
//   press X Y [N] | move X Y [N] | release X Y [N] | cancel X Y [N]
//                               one finger event, then N frames (default 1; 0 for another
//                               event in the same frame); cancel: the system took the finger
//   frames N                    advance N whole frames
//   seed N                      the game's random seed; only as the first command
//   drag X1 Y1 X2 Y2 S          held, moved once a frame over S seconds, lifted
//   shot FILE                   the current frame as PNG
//   dump look | dump scene | dump sounds | dump tree | dump files | dump playing | dump hash
//   dump frame                  the frame's rectangle in the window, and the window's size
//   echo TEXT                   TEXT as it stands (up to a '#'), to mark a place in the output
//   host scale R                the host's scale callback, from another thread
//   await scene NAME S          frames until NAME runs; fails after S seconds of real time
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptCommand {
  enum class Kind {
    Wait, Tap, Press, Move, Release, Cancel, Drag, Frames, Seed, Shot, DumpLook, DumpScene, DumpSounds, DumpTree, DumpFiles,
    DumpPlaying, DumpReads, DumpHash, DumpFrame, DumpMemory, Echo, HostScale, AwaitScene
  };
  Kind kind = Kind::Wait;
  int line = 0;                  // 1-based line of the script
  std::vector<double> numbers;   // in the order written
  std::string text;              // the file of `shot`, the scene of `await scene`, the text of `echo`
  uint32_t count = 0;            // frames (`frames`, after a finger event) or the seed
  bool operator==(const ScriptCommand&) const = default;
};

// The longest span a script may name: a day, in seconds or in 1/60 s frames.
constexpr float kMaxScriptSeconds = 86400.f;
constexpr uint32_t kMaxScriptFrames = 86400u * 60u;
// The farthest a point may lie from the design frame's origin, on either axis: far past the
// edge of any window, and still a finite window pixel at the largest window's scale.
constexpr double kMaxScriptPoint = 1e6;
// The largest script file the player reads: far more than any session needs, and a bound
// on what an endless stream named as a script can take.
constexpr size_t kMaxScriptBytes = 16u << 20;

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;             // empty when the whole script parsed
  bool ok() const { return error.empty(); }
};

ScriptParse parseScript(std::string_view text);

// `text` with every byte that is not printable ASCII written as \xNN, so that a line quoting
// a hostile script cannot send control sequences to the terminal.
std::string printable(std::string_view text);

// The words of a command as written in a script ("dump look", "await scene").
const char* commandName(ScriptCommand::Kind kind);

}  // namespace host
