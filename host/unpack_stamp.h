// The unpack's stamp: a small text file in the unpacking directory, written last, once every
// file of an archive is in place and on disk. It names the archive by its size, its
// modification time and a hash of its central directory, and lists every file it put there
// with its size and the CRC-32 of its bytes (taken while it was written). A later start whose
// archive has the same three and whose files all still have their sizes and their CRCs uses
// the cache as it is; anything else (another archive, a missing, truncated or changed file,
// no stamp, a damaged one, one without CRCs) unpacks again. Depends on: zlib's crc32.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// What tells one archive from another without reading all of it.
struct ArchiveId {
  uint64_t size = 0;
  int64_t mtimeNs = 0;          // modification time, nanoseconds since the epoch
  uint64_t directoryHash = 0;   // FNV-1a of the central directory and the end record
  bool operator==(const ArchiveId&) const = default;
};

// Nothing when the file is missing or is not a zip archive (no end-of-directory record).
std::optional<ArchiveId> identifyArchive(const std::string& archive);

struct UnpackStamp {
  ArchiveId archive;
  std::string archivePath;   // for people reading the file; not compared
  struct File {
    std::string name;   // relative to the unpacking directory
    uint64_t size = 0;
    std::optional<uint32_t> crc = std::nullopt;   // of the bytes as unpacked; an older stamp has none
    bool operator==(const File&) const = default;
  };
  std::vector<File> files;
};

std::string formatStamp(const UnpackStamp& stamp);
// Nothing for a stamp that is damaged in any way (a bad line, a bad name, too many files).
std::optional<UnpackStamp> parseStamp(const std::string& text, uint64_t maxFiles);

// Every file the stamp lists is a regular file of its size and its CRC under `dir`; `why`
// names the first that is not. The files are read on up to `threads` threads (0: a few, by
// the cores); a file without a CRC in the stamp counts as not intact.
bool stampedFilesIntact(const UnpackStamp& stamp, const std::string& dir, std::string* why = nullptr,
                        unsigned threads = 0);

}  // namespace host
