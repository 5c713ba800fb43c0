// Feeds arbitrary bytes to the settings store as its file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/files/settings.h"

// Writes the input to a scratch file, opens a settings store on it and asks for one value of each
// kind, so both loading and conversion run on whatever the bytes hold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id keeps fuzzers running side by side off each other's file.
  static const std::string path = "/tmp/velmora-fuzz-settings-" + std::to_string(::getpid()) + ".xml";
  static const bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  // Closing flushes the buffered bytes, so it must come before the store opens the path.
  std::fclose(f);
  eng::Settings settings(path);
  volatile float ratio = settings.getFloat("ScaleRatio", 1.f);
  volatile int n = settings.getInt("n", 0);
  volatile bool b = settings.getBool("b", false);
  const std::string s = settings.getString("s");
  (void)ratio; (void)n; (void)b;
  return static_cast<int>(s.size() & 0);
}
