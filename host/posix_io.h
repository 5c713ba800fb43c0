// Small POSIX file helpers of the host's own readers and writers: the archive unpacker's
// staged files, the archive and the script it opens, the recording it writes. Whatever stands
// at a path the player named is looked at without blocking: a FIFO that nobody writes to, or a
// device, would otherwise hold an open() or a read for good. Depends on: the C library only.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <streambuf>
#include <string>

namespace host {

// Writes every byte to `fd`, going on after short writes and interrupted calls; false on
// the first real error, with errno saying why (the file is then incomplete and the caller
// discards it).
bool writeAll(int fd, const void* data, size_t size);

// What stands at a path that is not a regular file, for messages: "a directory", "a FIFO",
// "a device", "a socket", "a symbolic link".
const char* fileKind(mode_t mode);

// A regular file opened for reading (close-on-exec, blocking reads), or why not.
struct OpenedFile {
  int fd = -1;                  // >= 0 when opened; the caller closes it
  int error = 0;                // errno of a failed open (ENOENT: nothing is there)
  const char* kind = nullptr;   // something other than a regular file is there: what
  std::string why() const;      // "No such file or directory", "it is a FIFO, not a regular file"
};
OpenedFile openRegularFile(const std::string& path);

// The whole of a regular file of at most `maxBytes` bytes. A file that grows past the bound
// while it is read counts as too large.
struct BoundedRead {
  enum class Status { Read, CannotOpen, NotAFile, TooLarge, ReadError };
  Status status = Status::CannotOpen;
  std::string text;
  std::string why;   // for all but Read: strerror, or what stands at the path ("a FIFO")
};
BoundedRead readRegularFile(const std::string& path, size_t maxBytes);

// Writes to one of the program's own outputs (stdout, stderr) without ever blocking past a
// stop request: a reader that stops reading (`| (sleep 1000)`, a stopped terminal) would
// otherwise hold the write, and with it the whole run, however often SIGTERM comes. The
// bytes go out only as far as the descriptor takes them; once `stopAsked` is true what
// cannot go at once is dropped. False when the bytes were not all written.
bool writeOutput(int fd, const void* data, size_t size, bool (*stopAsked)());

// A line-buffered stream buffer over writeOutput: each line is written whole as it ends,
// whatever the descriptor is (a terminal, a pipe, a file). Thread-safe, so the log's lines
// from other threads can share it.
class OutputBuffer : public std::streambuf {
 public:
  OutputBuffer(int fd, bool (*stopAsked)()) : fd_(fd), stopAsked_(stopAsked) {}
  ~OutputBuffer() override { sync(); }
  void writeLine(const std::string& line);   // `line` and a newline, at once

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void flushLinesLocked(bool all);
  int fd_;
  bool (*stopAsked_)();
  std::mutex mutex_;
  std::string pending_;
};

}  // namespace host
