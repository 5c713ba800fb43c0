// engine/files/file_utils.h — where files are: the writable directory, the ordered search
// paths that resolve asset names, and small file operations. Depends on: base.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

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

  static bool isFileExist(const std::string& path);
  static bool removeFile(const std::string& path);
  static std::optional<std::vector<uint8_t>> readFile(const std::string& path);
  // Writes through a temporary file in the same directory, flushed, then renamed over.
  static bool writeFileAtomic(const std::string& path, const void* data, size_t size);
  static bool createDirectories(const std::string& dir);

 private:
  std::string writable_;
  std::vector<std::string> searchPaths_;
  std::string defaultRoot_;
};

}  // namespace eng
