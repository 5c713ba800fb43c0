// tests/support/test_support.h — small helpers every test executable shares: reading a whole
// file, a temporary folder that cleans up after itself, catching engine log lines, an
// environment variable set for a while, and
// turning a case's words into a gtest parameter name.
// Depends on: engine/base/log.h only, so any test folder may use it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace testsupport {

// The whole file, byte for byte; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// A fresh, empty folder under the system's temporary folder, removed with everything in it
// when the object goes. The tag starts the folder's name, so a leftover is easy to trace.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "velmora-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Collects every log line for the lifetime of the object, then puts the previous sink back.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> lines;

 private:
  eng::LogSink previous_;
};

// Sets an environment variable for the lifetime of the object, then puts back what was there
// (or unsets it), however the test ends.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string previous_;
};

// The generated asset pack's folder: $VELMORA_ASSET_DIR when set, else the build's own.
std::string assetDir();

// A gtest parameter name from a case's words: letters and digits stay, the rest become '_'.
std::string caseName(std::string words);

}  // namespace testsupport
