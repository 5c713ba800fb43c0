// Recording a session as a player script, so that `--script` plays it back frame for frame:
// a header, `seed N`, then every finger event and host scale change at the frame it came, the
// frames between them as `frames N`, the frames up to the end, and what the session ended on
// as comment lines. Each line is written and flushed the moment its event comes (the frames
// before it first, the event itself saying 0), so a session that is killed or crashes still
// leaves every event before it.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/platform/platform.h"

namespace host {

class SessionRecorder {
 public:
  SessionRecorder(std::ostream& out, uint32_t seed, eng::Size window);

  // `frame` is the number of steps taken when the event came (the director's frame count);
  // `design` the touch in design points. One finger: the events of a second finger pressed
  // while one is held are left out.
  void touch(uint64_t frame, eng::TouchPhase phase, double designX, double designY);
  void hostScale(uint64_t frame, float ratio);
  // The frames up to `frame`, then `endState` as comments. Nothing is written after it.
  void finish(uint64_t frame, const std::vector<std::string>& endState);

 private:
  void reach(uint64_t frame);
  void line(const std::string& text);

  std::ostream& out_;
  uint64_t written_ = 0;           // frames the lines written so far step
  bool held_ = false;
  bool finished_ = false;
};

// The file a session is recorded into, written as the session goes. It follows the rule of
// every other writer of the player's files: only a regular file the player may write is
// replaced (or a missing one made); a symbolic link, a folder, a device, a FIFO or a
// read-only file at the name is left as it is, and nothing is recorded. Every write and the
// close are checked: a recording that stops short (a full disk) is never taken for a whole one.
class RecordingFile {
 public:
  explicit RecordingFile(const std::string& path);   // isOpen(), or error() says why not
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Each flush of it writes what it holds at once; after the first failed write nothing
  // more is written.
  std::ostream& stream() { return stream_; }
  // Flushes, syncs and closes; false when any write, the sync or the close failed.
  bool close();
  // Why it could not be opened or written ("it is a symbolic link, not a regular file",
  // "No space left on device").
  const std::string& error() const { return error_; }

 private:
  class Buffer;
  int fd_ = -1;
  std::string error_;
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_{nullptr};
};

// The shortest text that reads back as exactly `v` (as a double, or as a float).
std::string exactNumber(double v);
std::string exactNumber(float v);

}  // namespace host
