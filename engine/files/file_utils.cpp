#include "engine/files/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/base/log.h"

namespace eng {
namespace {

constexpr const char* kTempMark = ".tmp-";

std::string withSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  return dir;
}

std::string parentDir(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool writeAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

const char* whatStands(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "something that is not a file";
}

// Renames without ever replacing: the kernel's no-replace rename where there is one, a hard
// link (which fails on an existing name) elsewhere.
int renameNoReplace(const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
  // The browser's file systems have neither; the page has one thread and nothing else writes
  // its folders, so a look before the rename cannot be overtaken.
  struct stat st {};
  if (::lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  if (errno != ENOENT) return -1;
  return ::rename(from, to);
#endif
#if defined(__linux__) && defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  if (::link(from, to) != 0) return -1;
  ::unlink(from);
  return 0;
}

// A fresh temporary beside `path`, created exclusively with mode 0666 so that the umask
// decides a new file's permissions as it would for any other file the player makes. It is
// locked (flock) from its first moment until it has its final name: a PID says nothing
// across PID namespaces (two sandboxed copies sharing a data folder), a lock does, so the
// start-up sweep can tell a live writer's temporary from an abandoned one.
int createTemporary(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);   // nobody else has it open yet
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// errno of the failure, kept across the log line that reports it.
FileUtils::WriteStatus failWith(FileUtils::WriteStatus status, int error) {
  errno = error;
  return status;
}

}  // namespace

void FileUtils::setWritablePath(const std::string& dir) { writable_ = withSlash(dir); }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_.clear();
  for (const auto& p : paths) searchPaths_.push_back(withSlash(p));
}

void FileUtils::setDefaultResourceRoot(const std::string& dir) { defaultRoot_ = dir.empty() ? dir : withSlash(dir); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return {};
  if (name.front() == '/') {
    if (!isFileExist(name)) return {};
    // A file found beside another (a skeleton atlas's pages) is still that search path's.
    if (observer_)
      for (const auto& dir : searchPaths_)
        if (!dir.empty() && dir.front() == '/' && name.size() > dir.size() && name.compare(0, dir.size(), dir) == 0) {
          observer_(name.substr(dir.size()));
          break;
        }
    return name;
  }
  for (const auto& dir : searchPaths_) {
    const std::string candidate = dir + name;
    if (isFileExist(candidate)) {
      if (observer_) observer_(name);
      return candidate;
    }
  }
  if (!defaultRoot_.empty() && isFileExist(defaultRoot_ + name)) {
    if (observer_) observer_(name);
    return defaultRoot_ + name;
  }
  return {};
}

bool FileUtils::isFileExist(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& path, const ReadOptions& options) {
  // Non-blocking open: a FIFO at the path must not stall the game before the check below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (options.followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return std::nullopt;
  }
  const size_t declared = size_t(std::max<off_t>(st.st_size, 0));
  if (!options.startOnly && declared > options.maxBytes) {
    if (!options.quiet) log("files: %s is larger than %zu bytes, not read", path.c_str(), options.maxBytes);
    ::close(fd);
    errno = EFBIG;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(std::min(declared, options.maxBytes));
  uint8_t buffer[64 * 1024];
  for (;;) {
    // A file that grows while it is read is still bounded: one byte past the limit tells.
    const size_t room = options.maxBytes - bytes.size() + (options.startOnly ? 0 : 1);
    if (room == 0) break;
    const ssize_t n = ::read(fd, buffer, std::min(room, sizeof buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return std::nullopt;
    }
    if (n == 0) break;
    if (bytes.size() + size_t(n) > options.maxBytes) {
      if (!options.quiet) log("files: %s is larger than %zu bytes, not read", path.c_str(), options.maxBytes);
      ::close(fd);
      errno = EFBIG;
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

FileUtils::WriteStatus FileUtils::writeFile(const std::string& path, const void* data, size_t size, WriteMode mode) {
  struct stat st {};
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    const int error = errno;
    log("files: cannot write %s: %s", path.c_str(), std::strerror(error));
    return failWith(WriteStatus::Failed, error);
  }
  if (exists && mode == WriteMode::CreateNew) return failWith(WriteStatus::Exists, EEXIST);
  if (exists && !S_ISREG(st.st_mode)) {
    log("files: %s is %s; left as it is, nothing written", path.c_str(), whatStands(st.st_mode));
    return failWith(WriteStatus::Refused, S_ISDIR(st.st_mode) ? EISDIR : EPERM);
  }
  // A file the player made read-only stays as it is, even for root (who may write anything).
  if (exists && ((st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0)) {
    log("files: %s is read-only; left as it is, nothing written", path.c_str());
    return failWith(WriteStatus::Refused, EACCES);
  }

  std::string temp;
  const int fd = createTemporary(path, temp);
  if (fd < 0) {
    const int error = errno;
    log("files: cannot write %s (no temporary file beside it): %s", path.c_str(), std::strerror(error));
    return failWith(WriteStatus::Failed, error);
  }
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
  int error = errno;
  // Renamed while still open, so its lock holds until the temporary's name is gone.
  if (ok) {
    ok = (mode == WriteMode::CreateNew ? renameNoReplace(temp.c_str(), path.c_str())
                                       : ::rename(temp.c_str(), path.c_str())) == 0;
    error = errno;
  }
  ::close(fd);   // after a good fsync a close has nothing left to report
  if (!ok) {
    ::unlink(temp.c_str());
    if (mode == WriteMode::CreateNew && error == EEXIST) return failWith(WriteStatus::Exists, error);
    log("files: cannot write %s: %s", path.c_str(), std::strerror(error));
    return failWith(WriteStatus::Failed, error);
  }
  syncDirectory(parentDir(path));   // the new name is durable only once its directory is
  return WriteStatus::Written;
}

std::string FileUtils::moveAside(const std::string& path, const std::string& suffix) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    log("files: %s is not a file to move aside", path.c_str());
    return {};
  }
  for (int n = 0; n < 1000; ++n) {
    // Appended piecewise: GCC 12's -Wrestrict misreads `"." + std::to_string(n)` once inlined.
    std::string aside = path + suffix;
    if (n > 0) aside += '.' + std::to_string(n);
    if (renameNoReplace(path.c_str(), aside.c_str()) == 0) {
      syncDirectory(parentDir(path));
      return aside;
    }
    if (errno != EEXIST) {
      log("files: cannot move %s aside: %s", path.c_str(), std::strerror(errno));
      return {};
    }
  }
  log("files: no free name left to move %s aside", path.c_str());
  return {};
}

bool FileUtils::syncDirectory(const std::string& dir) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = ::fsync(dfd) == 0;
  ::close(dfd);
  return ok;
}

namespace {

// A decimal number as the writer prints one: digits only, no leading zero but "0", few enough to fit.
bool parseDecimal(const std::string& s, size_t from, size_t to, unsigned long long& out) {
  if (to <= from || to - from > 18 || (s[from] == '0' && to - from > 1)) return false;
  out = 0;
  for (size_t i = from; i < to; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + unsigned(s[i] - '0');
  }
  return true;
}

// NAME.tmp-PID-N: NAME and the PID, or false when `name` is not one of ours.
bool splitTemporaryName(const std::string& name, std::string& base, pid_t& pid) {
  const size_t mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark == 0) return false;
  const size_t from = mark + std::strlen(kTempMark);
  const size_t dash = name.find('-', from);
  unsigned long long p = 0, n = 0;
  if (dash == std::string::npos || !parseDecimal(name, from, dash, p) || !parseDecimal(name, dash + 1, name.size(), n))
    return false;
  if (p == 0 || p > 0x7fffffffull) return false;
  base = name.substr(0, mark);
  pid = pid_t(p);
  return true;
}

bool processAlive(pid_t pid) {
  if (pid == ::getpid()) return false;   // see removeStaleTemporaries: called before we write
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

size_t FileUtils::removeStaleTemporaries(const std::string& dir, const std::function<bool(const std::string&)>& ours) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  const std::string folder = withSlash(dir);
  size_t removed = 0;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    std::string base;
    pid_t pid = 0;
    if (!splitTemporaryName(name, base, pid) || !ours(base) || processAlive(pid)) continue;
    struct stat st {};
    const std::string path = folder + name;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // A writer of another PID namespace looks dead to kill(), but holds the lock while it
    // writes. A temporary whose lock cannot be had is a live writer's: it stays.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (abandoned && ::unlink(path.c_str()) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(d);
  if (removed > 0) log("files: removed %zu temporary file(s) that a killed run left in %s", removed, dir.c_str());
  return removed;
}

bool FileUtils::createDirectories(const std::string& dir) {
  // Each missing folder is made 0700, as the base-directory rules ask: nobody else can list
  // what the player keeps, lock the folder or fill it. Folders that exist stay as they are.
  std::error_code ec;
  if (dir.empty() || std::filesystem::is_directory(dir, ec)) return !dir.empty();
  std::string made;
  size_t at = 0;
  while (at != std::string::npos) {
    at = dir.find('/', at + 1);
    made = dir.substr(0, at);
    if (made.empty() || made == "/") continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) break;
  }
  return std::filesystem::is_directory(dir, ec);
}

}  // namespace eng
