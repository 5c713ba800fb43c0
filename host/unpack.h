// Safe unpacking of the (password-protected) resource archive into the host's unpacking
// directory. Every entry name is checked before anything is written: it must be a relative
// path that stays inside the directory once normalised — no absolute paths, no "..", no
// drive letters, no backslashes — and link entries are refused. The bytes actually inflated
// are counted per entry and in total and stop at the limits, since declared sizes can lie; an
// entry whose inflated size differs from its declared one fails too.
//
// All or nothing: the archive is unpacked into a staging directory beside the files
// (".unpack-XXXXXX" inside the target) and only when every entry has been read in full and
// verified are the files renamed into place, one complete file at a time. A refused entry, a
// failed read or a cancel removes the staging directory and leaves the target as it was.
//
// Once is enough: when the directory already holds this archive's files (the stamp, see
// unpack_stamp.h) nothing is written at all, and when the archive is missing but the stamp's
// files are intact those are used. A real unpack writes the entries on worker threads, each
// with its own archive handle, and syncs once at the end: every file, then the directories,
// then the stamp, which is written last. Staging folders that a killed run left behind are
// removed first. A lock on the directory (flock) keeps two copies of the game from unpacking
// into it at once, and a live run's staging from being taken for a dead one's.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace host {

struct UnpackLimits {
  uint64_t maxTotalBytes = 512ull << 20;
  uint64_t maxEntryBytes = 64ull << 20;
  uint64_t maxEntries = 100000;
};

struct UnpackOptions {
  UnpackOptions(const UnpackLimits& l = {}) : limits(l) {}   // NOLINT: limits alone are the common case
  UnpackLimits limits;
  // Threads that write entries, each with its own archive handle: 0 takes one per core (at
  // most 8); 1 does all the work on the calling thread, as does a machine with one core.
  unsigned threads = 0;
  // Raised from another thread to stop (the player quits): checked between entries and
  // between reads; the staging directory goes and no stamp is written.
  const std::atomic<bool>* cancel = nullptr;
  // Called after each file lands in the staging directory, with the count so far, on
  // whichever thread wrote it.
  std::function<void(uint64_t filesDone)> progress;
};

// Why an unpack failed, as the player is told.
enum class UnpackFailure { None, NoArchive, NoSpace, CannotWrite, Damaged, Cancelled };

struct UnpackResult {
  bool ok = false;
  bool fromCache = false;   // the directory already held the files: nothing was written
  UnpackFailure failure = UnpackFailure::None;
  std::string error;        // names the entry and the reason
  uint64_t files = 0;
  uint64_t bytes = 0;
};

UnpackResult unpackArchive(const std::string& archive, const std::string& targetDir, const std::string& password,
                           const UnpackOptions& options = {});

// The entry's path relative to the target when the name is acceptable, otherwise nothing and
// `why` says what is wrong. A directory entry keeps its trailing '/'.
std::optional<std::string> checkEntryName(const std::string& name, std::string* why = nullptr);

// The cache folder to unpack into: `dir` itself, made when missing and kept the player's alone
// (0700), unless another user owns it; then a private one of this user's (`dir`.uid-N beside
// it, else a fresh one under $TMPDIR), with a log line. A folder of ours that others could
// write into is made private and loses its stamp, so it is unpacked again.
std::string privateCacheFolder(const std::string& dir);

// The unpacker's own names inside the unpacking directory.
inline constexpr const char* kUnpackStamp = ".velmora-unpacked";
inline constexpr const char* kStagingPrefix = ".unpack-";

}  // namespace host
