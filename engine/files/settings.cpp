/*
 * Loads typed settings from an XML file into a map, answers typed lookups from that map, and
 * writes the whole map back on request. The constructor does all the reading. Getters and setters
 * touch memory alone, so a change reaches the disk only through flush(). Loading and saving share
 * the root name and the four type words, which must stay in step. A load that fails on an existing
 * file sets damaged_, and flush() then has to clear that file out of the way before it writes.
 */
#include "engine/files/settings.h"

#include <pugixml.hpp>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"

namespace eng {
namespace {

// Both the loader and flush() use this name. Changing it makes every file already saved count as
// damaged, since its root would no longer be found.
constexpr const char* kRoot = "userDefaultRoot";
constexpr const char* kDamagedSuffix = ".damaged";
// The game's own file holds a dozen entries, a few hundred bytes. Parsed, a file costs many
// times its size (a 99 MB one lifted the start's peak to 454 MB), so one past a mebibyte is
// nothing the game wrote: it is kept aside as a damaged file is, before a byte is parsed.
constexpr size_t kMaxSettingsBytes = size_t(1) << 20;

// Nine significant digits are enough for any float to survive the trip through text: 0.1f is
// written as 0.100000001, and strtof gives back the same float.
std::string formatFloat(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
  return buffer;
}

// Parses one typed entry; false when the text does not fit the type.
bool parseValue(const std::string& type, const std::string& text, std::variant<float, int, bool, std::string>& out) {
  // Receives the place where the number parsers stopped. Still at the start means no number was
  // found, and anything but the terminator there means trailing text, so both "" and "12px" are
  // refused.
  char* end = nullptr;
  if (type == "float") {
    const float f = std::strtof(text.c_str(), &end);
    // The finite check refuses "nan", "inf" and numbers too large for a float, such as "1e999",
    // which strtof turns into infinity.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(f)) return false;
    out = f;
  } else if (type == "int") {
    // long long: a long is 32 bits on 32-bit targets (wasm, older phones), where strtol would
    // clamp an out-of-range number to the edge of the range instead of refusing it.
    const long long i = std::strtoll(text.c_str(), &end, 10);
    // 3000000000 fits a long long but lies above INT32_MAX, so it is refused. Text beyond even
    // long long is clamped by strtoll to that type's limit, which also fails this test.
    if (end == text.c_str() || *end != '\0' || i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int>(i);
  } else if (type == "bool") {
    if (text != "true" && text != "false") return false;
    out = text == "true";
  } else if (type == "string") {
    out = text;
  } else {
    return false;
  }
  return true;
}

}  // namespace

Settings::Settings(std::string path) : path_(std::move(path)) {
  struct stat st {};
  // lstat looks at the link itself, so a link whose target is missing still counts as present and
  // goes on to the read below.
  if (::lstat(path_.c_str(), &st) != 0) return;   // no file yet: defaults, silently
  if (S_ISLNK(st.st_mode))
    log("settings: %s is a symbolic link: read through it, but never replaced or written through", path_.c_str());
  FileReadOptions options;
  options.maxBytes = kMaxSettingsBytes;
  options.quiet = true;
  const auto bytes = FileUtils::readFile(path_, options);
  // errno must be tested straight after the read, because any call placed in between could
  // overwrite it.
  if (!bytes && errno == EFBIG) {
    log("settings: %s is larger than %zu bytes, more than the game ever writes; using defaults, and the file is "
        "kept as %s%s before the next save",
        path_.c_str(), kMaxSettingsBytes, path_.c_str(), kDamagedSuffix);
    damaged_ = true;
    return;
  }
  if (!bytes) {
    log("settings: cannot read %s; using defaults, and the file is kept as %s%s before the next save",
        path_.c_str(), path_.c_str(), kDamagedSuffix);
    damaged_ = true;
    return;
  }
  pugi::xml_document doc;
  const auto parsed = doc.load_buffer(bytes->data(), bytes->size());
  // A failed parse and a missing root both end as a null node, so one test covers the two; parsed
  // then selects the message.
  const pugi::xml_node root = parsed ? doc.child(kRoot) : pugi::xml_node();
  if (!root) {
    if (!parsed)
      log("settings: %s is damaged (%s at byte %td); using defaults, and the file is kept as %s%s before the next save",
          path_.c_str(), parsed.description(), parsed.offset, path_.c_str(), kDamagedSuffix);
    else
      log("settings: %s has no <%s> element; using defaults, and the file is kept as %s%s before the next save",
          path_.c_str(), kRoot, path_.c_str(), kDamagedSuffix);
    damaged_ = true;
    return;
  }
  // One bad entry costs only itself: every good one is kept.
  for (const pugi::xml_node entry : root.children()) {
    if (entry.type() != pugi::node_element) continue;
    const std::string key = entry.attribute("key").as_string();
    // An entry without a type attribute is taken as a string.
    const std::string type = entry.attribute("type").as_string("string");
    Value v;
    if (std::string(entry.name()) != "entry" || key.empty() || !parseValue(type, entry.text().as_string(), v)) {
      log("settings: %s: skipped the bad entry <%s key=\"%s\" type=\"%s\">", path_.c_str(), entry.name(), key.c_str(),
          type.c_str());
      continue;
    }
    // When a key appears twice, the last good entry wins; a bad later one leaves the earlier value
    // in place.
    values_[key] = std::move(v);
  }
}

float Settings::getFloat(const std::string& key, float fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  // An int is accepted as a float, though above 2^24 it may round: 16777217 becomes 16777216.
  if (const auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  return fallback;
}

int Settings::getInt(const std::string& key, int fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* i = std::get_if<int>(&it->second)) return *i;
  // A stored bool reads as 1 or 0, but a stored float is not truncated; it yields the fallback.
  if (const auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
  return fallback;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* b = std::get_if<bool>(&it->second)) return *b;
  if (const auto* i = std::get_if<int>(&it->second)) return *i != 0;
  return fallback;
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

// Setting a key replaces its type as well as its value, so setFloat on a key that held an int
// makes getInt return its fallback.
void Settings::setFloat(const std::string& key, float v) { values_[key] = v; }
void Settings::setInt(const std::string& key, int v) { values_[key] = v; }
void Settings::setBool(const std::string& key, bool v) { values_[key] = v; }
void Settings::setString(const std::string& key, const std::string& v) { values_[key] = v; }

bool Settings::flush() {
  if (damaged_) {
    // The unreadable file may still be the player's only copy: it goes aside, never under.
    struct stat st {};
    // The file may have gone since it was loaded; then there is nothing to keep and the write can
    // proceed.
    if (::lstat(path_.c_str(), &st) == 0) {
      const std::string aside = FileUtils::moveAside(path_, kDamagedSuffix);
      if (aside.empty()) {
        log("settings: %s could not be moved aside; not written, so nothing of it is lost", path_.c_str());
        // damaged_ stays true here, so the next flush tries the move again before writing.
        return false;
      }
      log("settings: the unreadable %s is kept as %s", path_.c_str(), aside.c_str());
    }
    damaged_ = false;
  }
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = doc.append_child(kRoot);
  for (const auto& [key, value] : values_) {
    pugi::xml_node entry = root.append_child("entry");
    entry.append_attribute("key") = key.c_str();
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The type words written here must match those parseValue accepts, or the entry is
          // skipped at the next load.
          if constexpr (std::is_same_v<T, float>) {
            entry.append_attribute("type") = "float";
            entry.text().set(formatFloat(v).c_str());
          } else if constexpr (std::is_same_v<T, int>) {
            entry.append_attribute("type") = "int";
            entry.text().set(v);
          } else if constexpr (std::is_same_v<T, bool>) {
            entry.append_attribute("type") = "bool";
            entry.text().set(v ? "true" : "false");
          } else {
            entry.append_attribute("type") = "string";
            entry.text().set(v.c_str());
          }
        },
        value);
  }
  std::ostringstream out;
  doc.save(out, "  ");
  const std::string text = out.str();
  if (!FileUtils::writeFileAtomic(path_, text.data(), text.size())) {
    log("settings: cannot write %s", path_.c_str());
    return false;
  }
  return true;
}

}  // namespace eng
