// engine/files/settings.h — the key-value settings store, kept as one XML file
// (<userDefaultRoot><entry key="K" type="float|int|bool|string">V</entry>...) that is
// written atomically on flush. A bad entry (unknown type, a value that does not fit it, no
// key) is skipped with a log line and every good entry is kept. A file that cannot be read
// at all logs one line and the store starts from defaults; the next flush first moves that
// file aside (UserDefault.xml.damaged, or .damaged.1, .damaged.2, ... when taken) and never
// writes over it. A symbolic link at the file's name is read through but never replaced or
// written through (the atomic write refuses it): a link may point anywhere. A file larger
// than 1 MiB (the game's own is a few hundred bytes) counts as one that cannot be read.
// Depends on: base, file_utils, pugixml.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace eng {

class Settings {
 public:
  explicit Settings(std::string path);   // loads the file if it exists
  float getFloat(const std::string& key, float fallback = 0.f) const;
  int getInt(const std::string& key, int fallback = 0) const;
  bool getBool(const std::string& key, bool fallback = false) const;
  std::string getString(const std::string& key, const std::string& fallback = {}) const;
  void setFloat(const std::string& key, float v);
  void setInt(const std::string& key, int v);
  void setBool(const std::string& key, bool v);
  void setString(const std::string& key, const std::string& v);
  bool flush();   // false (with a log line) when the file cannot be written
  const std::string& path() const { return path_; }

 private:
  using Value = std::variant<float, int, bool, std::string>;
  std::string path_;
  std::map<std::string, Value> values_;
  bool damaged_ = false;   // a file stands at path_ that could not be read: keep it aside on flush
};

}  // namespace eng
