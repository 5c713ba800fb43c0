// Feeds arbitrary bytes to the unpack stamp's parser. A stamp that parses names only files an
// archive could have put there, within the count it was given, and says the same again once
// written out and read back.
#include <cstdint>
#include <string>

#include "host/unpack.h"
#include "host/unpack_stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint64_t kMaxFiles = 64;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<host::UnpackStamp> stamp = host::parseStamp(text, kMaxFiles);
  if (!stamp) return 0;
  if (stamp->files.size() > kMaxFiles) __builtin_trap();
  for (const host::UnpackStamp::File& f : stamp->files) {
    const std::optional<std::string> rel = host::checkEntryName(f.name);
    if (!rel || *rel != f.name || f.name.back() == '/') __builtin_trap();
  }
  const std::optional<host::UnpackStamp> back = host::parseStamp(host::formatStamp(*stamp), kMaxFiles);
  if (!back || !(back->archive == stamp->archive) || back->files != stamp->files || back->archivePath != stamp->archivePath)
    __builtin_trap();
  return 0;
}
