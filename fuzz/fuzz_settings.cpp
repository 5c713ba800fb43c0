// Feeds arbitrary bytes to the settings store as its file, then checks the round trip: every
// entry the store saves reads back as the value it had, and what it saves, read back and saved
// again, is the same file, so no entry that was read is lost, changed or made unreadable.
#include <unistd.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/log.h"
#include "engine/files/settings.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    std::string made = (fs::temp_directory_path() / "velmora-fuzz-settings-XXXXXX").string();
    if (!::mkdtemp(made.data())) __builtin_trap();
    return fs::path(made);
  }();
  static const std::string path = (dir / "UserDefault.xml").string();
  static const bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);   // the last run's .damaged copies
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  eng::Settings settings(path);
  volatile float ratio = settings.getFloat("ScaleRatio", 1.f);
  volatile int n = settings.getInt("n", 0);
  volatile bool b = settings.getBool("b", false);
  const std::string s = settings.getString("s");
  (void)ratio; (void)n; (void)b;
  if (!settings.flush()) return 0;   // a store that cannot write says so; nothing to compare
  const std::string saved = slurp(path);
  eng::Settings again(path);
  // Every entry saved reads back as the value that was read from the input, to the bit.
  pugi::xml_document doc;
  if (!doc.load_string(saved.c_str())) __builtin_trap();
  for (pugi::xml_node entry : doc.child("userDefaultRoot").children("entry")) {
    const std::string key = entry.attribute("key").value(), type = entry.attribute("type").value();
    if (type == "float") {
      const float a = settings.getFloat(key, -7.f), b = again.getFloat(key, -7.f);
      if (std::memcmp(&a, &b, sizeof a) != 0) __builtin_trap();
    } else if (type == "int") {
      if (settings.getInt(key, -7) != again.getInt(key, -7)) __builtin_trap();
    } else if (type == "bool") {
      if (settings.getBool(key, false) != again.getBool(key, false) || settings.getBool(key, true) != again.getBool(key, true))
        __builtin_trap();
    } else if (type == "string") {
      if (settings.getString(key, "\x01none") != again.getString(key, "\x01none")) __builtin_trap();
    } else {
      __builtin_trap();   // a save writes only the four types
    }
  }
  if (!again.flush()) __builtin_trap();
  if (slurp(path) != saved) __builtin_trap();   // parse -> save -> parse lost or changed an entry
  if (again.getString("s") != s) __builtin_trap();
  return 0;
}
