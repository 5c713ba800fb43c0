// Safe unpacking of the (password-protected) resource archive into the host's unpacking
// directory. Every entry name is checked before anything is written: it must be a relative
// path that stays inside the directory once normalised — no absolute paths, no "..", no
// drive letters, no backslashes — and link entries are refused. The bytes actually inflated
// are counted per entry and in total and stop at the limits, since declared sizes can lie; an
// entry whose inflated size differs from its declared one fails too.
//
// All or nothing: the archive is unpacked into a staging directory beside the files
// (".unpack-XXXXXX" inside the target) and only when every entry has been read in full and
// verified are the files renamed into place, one complete file at a time. A refused entry or
// a failed read removes the staging directory and leaves the target as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct UnpackLimits {
  uint64_t maxTotalBytes = 512ull << 20;
  uint64_t maxEntryBytes = 64ull << 20;
  uint64_t maxEntries = 100000;
};

struct UnpackResult {
  bool ok = false;
  std::string error;   // names the entry and the reason
  uint64_t files = 0;
  uint64_t bytes = 0;
};

UnpackResult unpackArchive(const std::string& archive, const std::string& targetDir, const std::string& password,
                           const UnpackLimits& limits = {});

// The entry's path relative to the target when the name is acceptable, otherwise nothing and
// `why` says what is wrong. A directory entry keeps its trailing '/'.
std::optional<std::string> checkEntryName(const std::string& name, std::string* why = nullptr);

}  // namespace host
