// Feeds arbitrary bytes to the archive entry-name check. An accepted name is relative, has
// no parent step, backslash, NUL or drive letter, stays inside any folder it is joined to,
// and is accepted again as it stands.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::optional<std::string> rel = host::checkEntryName(name, &why);
  if (!rel) {
    if (why.empty()) __builtin_trap();
    return 0;
  }
  const std::string& r = *rel;
  if (r.empty() || r.front() == '/' || r.find('\\') != std::string::npos || r.find('\0') != std::string::npos) __builtin_trap();
  if (r.size() >= 2 && std::isalpha(static_cast<unsigned char>(r[0])) && r[1] == ':') __builtin_trap();
  for (size_t start = 0; start <= r.size();) {
    size_t end = r.find('/', start);
    if (end == std::string::npos) end = r.size();
    if (r.compare(start, end - start, "..") == 0 && end - start == 2) __builtin_trap();
    start = end + 1;
  }
  const std::string root = "/cache/velmora2";
  const std::string joined = (std::filesystem::path(root) / r).lexically_normal().string();
  if (joined.rfind(root + "/", 0) != 0 || joined.size() <= root.size() + 1) __builtin_trap();
  const std::optional<std::string> again = host::checkEntryName(r);
  if (!again || *again != r) __builtin_trap();
  return 0;
}
