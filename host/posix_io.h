// Small POSIX file helpers of the host's own readers and writers: the archive unpacker's
// staged files, the archive and the script it opens, the recording it writes. Whatever stands
// at a path the player named is looked at without blocking: a FIFO that nobody writes to, or a
// device, would otherwise hold an open() or a read for good. Depends on: the C library only.
#pragma once

#include <sys/types.h>

#include <cstddef>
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

}  // namespace host
