/*
 * Scoped helpers here change process-wide state, the log sink and the environment, and undo it in
 * their destructors, so nested ones must end in reverse order.
 */
#include "support/test_support.h"

#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TempDir::TempDir(const std::string& tag) {
  // mkdtemp picks a name no other process holds, so tests may run in parallel.
  std::string pattern = (fs::temp_directory_path() / (tag + "-XXXXXX")).string();
  // mkdtemp fills in the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal cannot throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

LogCapture::LogCapture() {
  previous_ = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
}

LogCapture::~LogCapture() { eng::setLogSink(previous_); }

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : name_(name) {
  // Copy the old value before setenv can invalidate the pointer; had_ tells an empty variable from
  // an unset one.
  if (const char* was = std::getenv(name.c_str())) {
    had_ = true;
    previous_ = was;
  }
  ::setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    ::setenv(name_.c_str(), previous_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

std::string assetDir() {
  const char* env = std::getenv("VELMORA_ASSET_DIR");
  return env ? env : VELMORA_ASSET_DIR;
}

std::string caseName(std::string words) {
  // Different words can collide: "a b" and "a-b" both give "a_b".
  for (char& ch : words)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return words;
}

}  // namespace testsupport
