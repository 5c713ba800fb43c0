// engine/files/file_utils.h — where files are: the writable directory, the ordered search
// paths that resolve asset names, and small file operations. Depends on: base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct FileReadOptions {
  static constexpr size_t kMaxReadBytes = 256u * 1024u * 1024u;
  bool followLinks = true;   // false: a symbolic link at the path is refused, never read through
  size_t maxBytes = kMaxReadBytes;
  bool startOnly = false;    // true: the first maxBytes bytes (all of a shorter file), e.g. a header
  bool quiet = false;        // true: no log line for a file too large; errno (EFBIG) says it
};

class FileUtils {
 public:
  void setWritablePath(const std::string& dir);   // stored with a trailing '/'
  const std::string& writablePath() const { return writable_; }

  // Replaces the list. Each entry is a directory (a trailing '/' is added when missing;
  // an empty entry means the current directory).
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }

  // The folder of files that ship with the program itself (a phone's bundled assets). It is
  // searched after every search path, and setSearchPaths() does not replace it, so what the
  // program needs before its resources are unpacked is always found.
  void setDefaultResourceRoot(const std::string& dir);   // "" turns it off
  const std::string& defaultResourceRoot() const { return defaultRoot_; }

  // An absolute name is returned as is when the file exists. A relative one is tried in
  // each search path in order, then in the default resource root; the first existing file
  // wins. Empty when none exists.
  std::string fullPathForFilename(const std::string& name) const;
  // Told every relative name that fullPathForFilename() found, as it was asked for: how a host
  // learns which assets a scene really opens. Empty turns it off.
  using ResolveObserver = std::function<void(const std::string& name)>;
  void setResolveObserver(ResolveObserver observer) { observer_ = std::move(observer); }

  static bool isFileExist(const std::string& path);
  static bool removeFile(const std::string& path);
  // Only a regular file is read (a FIFO or a device at the path would block or never end),
  // and the open never waits. A file larger than maxBytes is refused with one log line before
  // a byte of it is read, unless only its start is asked for.
  using ReadOptions = FileReadOptions;
  static std::optional<std::vector<uint8_t>> readFile(const std::string& path, const ReadOptions& options = {});

  // Every writer of the player's files goes through writeFile: the bytes go to a temporary
  // file in the same directory, are flushed, and only then take the name, so a crash leaves
  // the old file or the new one, never half of one. Only a regular file the program may
  // write is replaced (or a missing one created): a symbolic link, a directory, a device, a
  // FIFO, a socket or a read-only file at the path is left alone with one log line, and the
  // write fails. On failure errno says why (ENOSPC, EACCES, EEXIST for CreateNew, ...).
  enum class WriteMode {
    Replace,     // an existing regular file is replaced, keeping its permissions
    CreateNew,   // fails with Exists when anything stands at the path: nothing is replaced
  };
  enum class WriteStatus { Written, Exists, Refused, Failed };
  static WriteStatus writeFile(const std::string& path, const void* data, size_t size,
                               WriteMode mode = WriteMode::Replace);
  static bool writeFileAtomic(const std::string& path, const void* data, size_t size) {
    return writeFile(path, data, size, WriteMode::Replace) == WriteStatus::Written;
  }
  // Renames a regular file at `path` to the first free name of path + suffix, path + suffix
  // + ".1", ".2", ..., never over anything. Returns the new name, or "" (with a log line).
  static std::string moveAside(const std::string& path, const std::string& suffix);
  // Makes each missing folder of `dir` with mode 0700 (the player's alone); true when `dir`
  // is a folder afterwards.
  static bool createDirectories(const std::string& dir);

  // A writer killed between its temporary and the rename leaves NAME.tmp-PID-N for good.
  // Removes from `dir` (not its sub-folders) each regular file of this user's named exactly
  // so (PID and N decimal) whose process is gone and whose NAME `ours` accepts; anything else
  // is left alone. Call it at start, before this process writes there: a temporary bearing
  // this process's own PID is then an earlier run's that happened to have the same one.
  // Returns how many were removed (one log line when any were).
  static size_t removeStaleTemporaries(const std::string& dir, const std::function<bool(const std::string&)>& ours);
  // Flushes a directory's entries (new and renamed names) to disk.
  static bool syncDirectory(const std::string& dir);

 private:
  std::string writable_;
  std::vector<std::string> searchPaths_;
  std::string defaultRoot_;
  ResolveObserver observer_;
};

}  // namespace eng
