/*
 * Identifies a zip archive by its size, modification time and a hash of its central directory, and
 * keeps that identity with a list of unpacked files as a line-based text stamp. Formatting and
 * parsing are two halves of one format, so a change to either must be matched in the other. The
 * intact check then compares the files on disk with a stamp, and it needs a checksum for every
 * file listed. A failure to read or parse comes back as an empty optional, never as a partly
 * filled value.
 */
#include "host/unpack_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <thread>
#include <cstring>
#include <sstream>

#include "host/posix_io.h"
#include "host/unpack.h"

namespace host {
namespace {

// Compared as a whole line when parsing, so changing this text makes every stamp written earlier
// unreadable.
constexpr const char* kHeader = "velmora2 unpack stamp 1";
constexpr uint32_t kEndRecord = 0x06054b50, kZip64Locator = 0x07064b50, kZip64EndRecord = 0x06064b50;
constexpr size_t kEndRecordSize = 22, kMaxComment = 0xffff;

// Takes the running hash, so a file fed in 64 KiB pieces gives the same result as one pass over
// all of it.
uint64_t fnv1a(uint64_t hash, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Starts at the highest byte: 50 4b 05 06 becomes 0x06054b50. At most 8 bytes fit the result.
uint64_t readLE(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// pread may return less than asked, hence the loop. Reaching the end of the file before `size`
// bytes counts as failure.
bool readAt(int fd, uint64_t offset, void* out, size_t size) {
  auto* at = static_cast<uint8_t*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd, at, size, off_t(offset));
    if (n <= 0) return false;
    at += n;
    offset += uint64_t(n);
    size -= size_t(n);
  }
  return true;
}

// Where the central directory starts, from the end record (or its zip64 form).
std::optional<uint64_t> directoryOffset(int fd, uint64_t fileSize) {
  // The archive comment after the end record can be 65535 bytes long, so the record starts
  // somewhere in the last 65557 bytes.
  const size_t tail = size_t(std::min<uint64_t>(fileSize, kEndRecordSize + kMaxComment));
  if (tail < kEndRecordSize) return std::nullopt;
  std::vector<uint8_t> bytes(tail);
  if (!readAt(fd, fileSize - tail, bytes.data(), tail)) return std::nullopt;
  // Searches backwards, from the last place a whole record fits. The test comes before the
  // decrement, so index 0 is still tried and the unsigned counter never wraps inside the loop.
  for (size_t at = tail - kEndRecordSize + 1; at-- > 0;) {
    if (readLE(&bytes[at], 4) != kEndRecord) continue;
    const uint64_t recordAt = fileSize - tail + at;
    uint64_t offset = readLE(&bytes[at + 16], 4);
    // All ones means the real offset is in the zip64 record, found through the 20-byte locator
    // just before the end record.
    if (offset == 0xffffffffu && recordAt >= 20) {
      uint8_t locator[20];
      if (!readAt(fd, recordAt - 20, locator, sizeof locator) || readLE(locator, 4) != kZip64Locator) return std::nullopt;
      uint8_t record[56];
      if (!readAt(fd, readLE(locator + 8, 8), record, sizeof record) || readLE(record, 4) != kZip64EndRecord)
        return std::nullopt;
      offset = readLE(record + 48, 8);
    }
    // Equality is allowed: an empty archive's directory has no length and starts where the end
    // record does.
    if (offset > recordAt) return std::nullopt;
    return offset;
  }
  return std::nullopt;
}

// The whole text must be a number in range: "12x", "-1", an empty string and an overflow all fail.
bool parseNumber(const std::string& text, uint64_t& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

bool parseSigned(const std::string& text, int64_t& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

}  // namespace

// The hash runs from the directory to the end of the file, so it covers entry names, sizes and
// checksums without reading the packed data.
std::optional<ArchiveId> identifyArchive(const std::string& archive) {
  const int fd = openRegularFile(archive).fd;
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<ArchiveId> id;
  if (::fstat(fd, &st) == 0) {
    const uint64_t size = uint64_t(st.st_size);
    if (const std::optional<uint64_t> offset = directoryOffset(fd, size)) {
      uint64_t hash = 0xcbf29ce484222325ull;
      std::vector<uint8_t> buffer(1 << 16);
      bool ok = true;
      for (uint64_t at = *offset; at < size && ok;) {
        const size_t n = size_t(std::min<uint64_t>(buffer.size(), size - at));
        ok = readAt(fd, at, buffer.data(), n);
        hash = fnv1a(hash, buffer.data(), n);
        at += n;
      }
      if (ok) id = ArchiveId{size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, hash};
    }
  }
  ::close(fd);
  return id;
}

std::string formatStamp(const UnpackStamp& stamp) {
  std::ostringstream out;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stamp.archive.directoryHash));
  out << kHeader << "\n"
      << "archive-size " << stamp.archive.size << "\n"
      << "archive-mtime-ns " << stamp.archive.mtimeNs << "\n"
      << "archive-directory-fnv1a " << hash << "\n"
      << "archive-path " << stamp.archivePath << "\n";
  for (const UnpackStamp::File& f : stamp.files) {
    out << "file " << f.size << " " << f.name << "\n";
    // The checksum line carries no name and belongs to the file line above it: "file 5 a.txt",
    // then "crc32 0000002a" for 42.
    if (f.crc) {
      char crc[9];
      std::snprintf(crc, sizeof crc, "%08x", unsigned(*f.crc));
      out << "crc32 " << crc << "\n";   // of the file on the line before
    }
  }
  return out.str();
}

std::optional<UnpackStamp> parseStamp(const std::string& text, uint64_t maxFiles) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return std::nullopt;
  UnpackStamp stamp;
  // One bit for each required field, 1 + 2 + 4 = 7. The archive path has no bit and may be absent.
  int fields = 0;
  while (std::getline(in, line)) {
    // Splits at the first space only, so paths containing spaces survive.
    const size_t space = line.find(' ');
    if (space == std::string::npos) return std::nullopt;
    const std::string key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "archive-size") {
      if (!parseNumber(value, stamp.archive.size)) return std::nullopt;
      fields |= 1;
    } else if (key == "archive-mtime-ns") {
      if (!parseSigned(value, stamp.archive.mtimeNs)) return std::nullopt;
      fields |= 2;
    } else if (key == "archive-directory-fnv1a") {
      // Checked first because stoull throws on text that isn't a number.
      if (value.size() != 16 || value.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
      stamp.archive.directoryHash = std::stoull(value, nullptr, 16);
      fields |= 4;
    } else if (key == "archive-path") {
      stamp.archivePath = value;
    } else if (key == "file") {
      const size_t gap = value.find(' ');
      UnpackStamp::File f;
      if (gap == std::string::npos || !parseNumber(value.substr(0, gap), f.size)) return std::nullopt;
      // These names are later joined to a directory and opened, so they must pass the same check
      // as archive entries. Directories are refused.
      const std::optional<std::string> name = checkEntryName(value.substr(gap + 1));
      if (!name || name->back() == '/' || *name != value.substr(gap + 1)) return std::nullopt;
      f.name = *name;
      if (stamp.files.size() >= maxFiles) return std::nullopt;
      stamp.files.push_back(std::move(f));
    } else if (key == "crc32") {
      if (stamp.files.empty() || stamp.files.back().crc || value.size() != 8 ||
          value.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
      stamp.files.back().crc = uint32_t(std::stoul(value, nullptr, 16));
    } else {
      return std::nullopt;
    }
  }
  if (fields != 7) return std::nullopt;
  return stamp;
}

bool stampedFilesIntact(const UnpackStamp& stamp, const std::string& dir, std::string* why, unsigned threads) {
  // Sizes first: a missing or truncated file is told without reading a byte.
  for (const UnpackStamp::File& f : stamp.files) {
    struct stat st {};
    const std::string path = dir + "/" + f.name;
    // lstat doesn't follow links, so a symlink put in a file's place fails the regular-file test.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != f.size) {
      if (why) *why = f.name + (::lstat(path.c_str(), &st) != 0 ? " is missing" : " is not as it was unpacked");
      return false;
    }
    if (!f.crc) {
      if (why) *why = "the stamp has no checksum for " + f.name;
      return false;
    }
  }
  // Then every byte: a file changed at its own size (bit rot, another program) is not the
  // archive's. CRC-32 reads at memory speed, a few milliseconds for the whole pack.
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  threads = std::max(1u, std::min<unsigned>(threads, unsigned(std::max<size_t>(stamp.files.size(), 1))));
  std::atomic<size_t> next{0};
  std::atomic<bool> bad{false};
  std::mutex whyMutex;
  auto check = [&] {
    std::vector<uint8_t> buffer(1 << 16);
    // The shared counter gives each index to one worker. Once a file fails, the others stop before
    // starting another.
    for (size_t i = next++; i < stamp.files.size() && !bad; i = next++) {
      const UnpackStamp::File& f = stamp.files[i];
      // Without O_NONBLOCK, opening a FIFO swapped in since the size check could hang.
      const int fd = ::open((dir + "/" + f.name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      uLong crc = ::crc32(0, nullptr, 0);
      uint64_t total = 0;
      bool ok = fd >= 0;
      for (ssize_t n = 0; ok && (n = ::read(fd, buffer.data(), buffer.size())) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) crc = ::crc32(crc, buffer.data(), uInt(n)), total += uint64_t(n);
      }
      if (fd >= 0) ::close(fd);
      // The total is compared again because the file may have changed size since the first pass.
      if (ok && total == f.size && uint32_t(crc) == *f.crc) continue;
      // Only the first worker to fail gets false from the exchange, so `why` is written once.
      if (!bad.exchange(true) && why) {
        std::lock_guard<std::mutex> lock(whyMutex);
        *why = f.name + " is not as it was unpacked (its bytes changed)";
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(check);
  check();
  // The workers use this function's locals by reference, so all must finish before it returns.
  for (std::thread& t : pool) t.join();
  return !bad;
}

}  // namespace host
