// An event is written the moment it comes, so a session killed right after a press still has
// the press: the frames since the last line go first as `frames N`, and the event's own
// command says 0, leaving the frames after it to the next line.
#include "host/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <streambuf>

#include "host/posix_io.h"
#include "host/script.h"

namespace host {

namespace {

template <class T>
std::string shortest(T v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace

std::string exactNumber(double v) { return shortest(v); }
std::string exactNumber(float v) { return shortest(v); }

SessionRecorder::SessionRecorder(std::ostream& out, uint32_t seed, eng::Size window) : out_(out) {
  line("# A velmora2 session, recorded in a " + std::to_string(int(window.width)) + "x" +
       std::to_string(int(window.height)) + " window. Play it back with: velmora2 --script FILE");
  line("seed " + std::to_string(seed));
}

// One write per line: a run killed between two writes never leaves half a line.
void SessionRecorder::line(const std::string& text) { out_ << text + "\n" << std::flush; }

void SessionRecorder::reach(uint64_t frame) {
  while (frame > written_) {
    const uint64_t n = std::min<uint64_t>(frame - written_, kMaxScriptFrames);
    line("frames " + std::to_string(n));
    written_ += n;
  }
}

void SessionRecorder::touch(uint64_t frame, eng::TouchPhase phase, double designX, double designY) {
  if (finished_) return;
  const char* command = nullptr;
  switch (phase) {
    case eng::TouchPhase::Began:
      if (!held_) command = "press";
      held_ = true;
      break;
    case eng::TouchPhase::Moved:
      if (held_) command = "move";
      break;
    case eng::TouchPhase::Ended:
      if (held_) command = "release";
      held_ = false;
      break;
    case eng::TouchPhase::Cancelled:
      if (held_) command = "cancel";
      held_ = false;
      break;
  }
  if (!command) return;
  reach(frame);
  line(std::string(command) + " " + exactNumber(designX) + " " + exactNumber(designY) + " 0");
}

void SessionRecorder::hostScale(uint64_t frame, float ratio) {
  if (finished_) return;
  reach(frame);
  line("host scale " + exactNumber(ratio));
}

void SessionRecorder::finish(uint64_t frame, const std::vector<std::string>& endState) {
  if (finished_) return;
  reach(frame);
  line("# The session ended here, on frame " + std::to_string(frame) + ", with:");
  for (const std::string& s : endState) line("#   " + s);
  finished_ = true;
}

// --- the file ---------------------------------------------------------------------------------

// Holds what is put into the stream until the next flush, then writes it in one go. The
// first failure is kept; from then on every write fails, so the stream goes bad and stays so.
class RecordingFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) { setp(bytes_, bytes_ + sizeof bytes_); }
  int error() const { return error_; }

 protected:
  int overflow(int c) override {
    if (sync() != 0) return traits_type::eof();
    if (c != traits_type::eof()) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    if (error_) return -1;
    const size_t size = size_t(pptr() - pbase());
    if (size > 0 && !writeAll(fd_, pbase(), size)) {
      error_ = errno ? errno : EIO;
      return -1;
    }
    setp(bytes_, bytes_ + sizeof bytes_);
    return 0;
  }

 private:
  int fd_;
  int error_ = 0;
  char bytes_[4096];
};

RecordingFile::RecordingFile(const std::string& path) {
  struct stat st {};
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    error_ = std::strerror(errno);
    return;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    error_ = std::string("it is ") + fileKind(st.st_mode) + ", not a regular file; left as it is";
    return;
  }
  // A file the player made read-only stays as it is, even for root (who may write anything).
  if (exists && ((st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0)) {
    error_ = "the file is read-only; left as it is";
    return;
  }
  // A fresh file beside the old one takes the name at once, as every other writer's does at
  // its end: the old file is replaced, never written through (a hard link to it keeps what
  // it held), and each line after lands under the final name. A link or a folder put at the
  // name since the look above is replaced or refused by the rename, never followed.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error_ = std::strerror(errno);
    return;
  }
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error_ = std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return;
  }
  fd_ = fd;
  buffer_ = std::make_unique<Buffer>(fd_);
  stream_.rdbuf(buffer_.get());
}

RecordingFile::~RecordingFile() { close(); }

bool RecordingFile::close() {
  if (fd_ < 0) return error_.empty();
  stream_.flush();
  int failure = buffer_->error();
  if (failure == 0 && !stream_) failure = EIO;
  // The sync makes a disk that filled up while the file was cached say so now.
  if (::fsync(fd_) != 0 && failure == 0) failure = errno;
  if (::close(fd_) != 0 && failure == 0) failure = errno;
  fd_ = -1;
  stream_.rdbuf(nullptr);
  if (failure) error_ = std::strerror(failure);
  return failure == 0;
}

}  // namespace host
