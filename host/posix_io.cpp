#include "host/posix_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <algorithm>

namespace host {

bool writeAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    // A signal that arrives before anything is written is no failure; the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;   // no progress and no error: never taken for success
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

const char* fileKind(mode_t mode) {
  // Seen with a mode from lstat(); fstat() on an opened file describes what the link leads to.
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a regular file";
  return "not a regular file";
}

std::string OpenedFile::why() const {
  if (kind) return std::string("it is ") + kind + ", not a regular file";
  return error ? std::strerror(error) : "";
}

OpenedFile openRegularFile(const std::string& path) {
  OpenedFile file;
  // O_NONBLOCK only for the open itself: a FIFO with no writer opens at once instead of
  // waiting for one, and the fstat below turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    file.error = errno;
    return file;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    file.error = errno;
    ::close(fd);
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    file.kind = fileKind(st.st_mode);
    ::close(fd);
    return file;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.fd = fd;
  return file;
}

BoundedRead readRegularFile(const std::string& path, size_t maxBytes) {
  using Status = BoundedRead::Status;
  BoundedRead r;
  const OpenedFile file = openRegularFile(path);
  if (file.fd < 0) {
    r.status = file.kind ? Status::NotAFile : Status::CannotOpen;
    r.why = file.kind ? file.kind : std::strerror(file.error);
    return r;
  }
  struct stat st {};
  // Turns a large file away before reading; the count in the loop still decides, as the size may
  // change afterwards.
  if (::fstat(file.fd, &st) == 0 && uint64_t(st.st_size) > maxBytes) {
    ::close(file.fd);
    r.status = Status::TooLarge;
    return r;
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.status = Status::ReadError;
      r.why = std::strerror(errno);
      break;
    }
    if (n == 0) {
      r.status = Status::Read;
      break;
    }
    // Checked before appending, so `text` never outgrows the bound: with 100 allowed and 90 read,
    // 20 more is too large, 10 more is accepted.
    if (r.text.size() + size_t(n) > maxBytes) {
      r.status = Status::TooLarge;
      break;
    }
    r.text.append(buffer, size_t(n));
  }
  ::close(file.fd);
  // Partial text is dropped, so the caller gets the whole file or nothing.
  if (r.status != Status::Read) r.text.clear();
  return r;
}

bool writeOutput(int fd, const void* data, size_t size, bool (*stopAsked)()) {
  const char* at = static_cast<const char*>(data);
  // A pipe or socket takes at most PIPE_BUF bytes without blocking once it has room; a file
  // or a terminal takes a line whole, so no other writer's line can land inside it.
  struct stat st {};
  const bool piped = ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
  while (size > 0) {
    // Wait for room in slices, asking between them; after a stop only room there is now.
    const bool stopping = stopAsked && stopAsked();
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, stopping ? 0 : 50);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) {
      if (stopping) return false;
      continue;
    }
    if (p.revents & (POLLERR | POLLNVAL)) return false;
    // With room signalled, a write of at most PIPE_BUF bytes to a pipe cannot block.
    const ssize_t n = ::write(fd, at, piped ? std::min<size_t>(size, PIPE_BUF) : size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

void OutputBuffer::flushLinesLocked(bool all) {
  const size_t end = all ? pending_.size() : pending_.rfind('\n') + 1;   // npos + 1 == 0
  if (end == 0) return;
  writeOutput(fd_, pending_.data(), end, stopAsked_);   // what cannot be written is dropped
  pending_.erase(0, end);
}

void OutputBuffer::writeLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ += line;
  pending_ += '\n';
  flushLinesLocked(false);
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ += traits_type::to_char_type(c);
  if (c == '\n') flushLinesLocked(false);
  return c;
}

std::streamsize OutputBuffer::xsputn(const char* s, std::streamsize n) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.append(s, size_t(n));
  if (std::memchr(s, '\n', size_t(n))) flushLinesLocked(false);
  return n;
}

int OutputBuffer::sync() {
  std::lock_guard<std::mutex> lock(mutex_);
  flushLinesLocked(true);
  return 0;
}

}  // namespace host
