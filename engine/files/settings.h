// engine/files/settings.h — the key-value settings store, kept as one XML file
// (<userDefaultRoot><entry key="K" type="float|int|bool|string">V</entry>...) that is
// written atomically on flush. A damaged or unreadable file logs one line and the store
// starts from defaults; the damaged file is left untouched until the next flush replaces it.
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
};

}  // namespace eng
