/*
 * Opens a path first and then asks the descriptor what it got, so the answer holds for the very
 * file that is read, even if the path is replaced meanwhile. The bounded reader builds on that
 * opener and adds a size limit, and its failures come back as a status, with words for a message
 * where there is more to say. Writing is a separate loop over a descriptor the caller already has.
 */
#include "host/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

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

}  // namespace host
