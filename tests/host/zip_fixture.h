// tests/host/zip_fixture.h — writes small zip archives for the host's tests: files, folders
// and link entries, plain or AES-256 encrypted with the game's password (libzip).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace ziptest {

inline constexpr const char* kPassword = "Vx7Qm2Lr9Tb4Kw8Zn3Hc6Pj1Fd5Gs0YaUe2Ri7Ok4Mt9Wq3Np8";

struct Entry {
  std::string name;
  std::string data;
  enum class Type { File, Directory, Link } type = Type::File;
  uint16_t encryption = ZIP_EM_AES_256;   // when the archive has a password
  int32_t compression = -1;               // -1: libzip's default (deflate)
};

// Writes a zip with libzip; `password` empty: no encryption, otherwise AES-256 per entry.
inline void makeZip(const std::string& path, const std::vector<Entry>& entries, const std::string& password = {}) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const Entry& e : entries) {
    zip_int64_t index = -1;
    if (e.type == Entry::Type::Directory) {
      index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
      ASSERT_NE(src, nullptr);
      index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(za);
    if (e.type == Entry::Type::Link) {
      ASSERT_EQ(zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16), 0);
    }
    if (e.compression >= 0) {
      ASSERT_EQ(zip_set_file_compression(za, zip_uint64_t(index), e.compression, 0), 0);
    }
    if (!password.empty() && e.type != Entry::Type::Directory) {
      ASSERT_EQ(zip_file_set_encryption(za, zip_uint64_t(index), e.encryption, password.c_str()), 0);
    }
  }
  ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// Where one entry's parts lie in an archive's bytes, for tests that damage it in one place.
// Only for the small archives above: no zip64, the entry named once.
struct EntryBytes {
  size_t local = std::string::npos;     // its local header
  size_t central = std::string::npos;   // its central directory record
  size_t data = 0;                      // first byte of its (encrypted, compressed) data
  uint32_t compressed = 0;              // bytes of data
  size_t localAes = std::string::npos;  // its AES extra field in the local header, if any
  size_t centralAes = std::string::npos;
};

inline uint32_t readLE(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
  return v;
}
inline void writeLE(std::string& b, size_t at, int n, uint32_t v) {
  for (int i = 0; i < n; ++i, v >>= 8) b[at + size_t(i)] = char(v & 0xff);
}

inline size_t findExtra(const std::string& b, size_t extra, size_t size, uint16_t id) {
  for (size_t at = extra; at + 4 <= extra + size;) {
    if (readLE(b, at, 2) == id) return at;
    at += 4 + readLE(b, at + 2, 2);
  }
  return std::string::npos;
}

inline EntryBytes locateEntry(const std::string& b, const std::string& name) {
  EntryBytes e;
  for (size_t at = b.find("PK\x01\x02", 0, 4); at != std::string::npos; at = b.find("PK\x01\x02", at + 4, 4)) {
    const size_t nameLen = readLE(b, at + 28, 2), extraLen = readLE(b, at + 30, 2);
    if (b.compare(at + 46, nameLen, name) != 0 || nameLen != name.size()) continue;
    e.central = at;
    e.local = readLE(b, at + 42, 4);
    e.compressed = readLE(b, at + 20, 4);
    e.centralAes = findExtra(b, at + 46 + nameLen, extraLen, 0x9901);
    const size_t localName = readLE(b, e.local + 26, 2), localExtra = readLE(b, e.local + 28, 2);
    e.data = e.local + 30 + localName + localExtra;
    e.localAes = findExtra(b, e.local + 30 + localName, localExtra, 0x9901);
    break;
  }
  return e;
}

// Bytes that do not compress (an archive holds every one of them), the same for a seed.
inline std::string noise(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::mt19937 random(seed);
  for (char& c : bytes) c = char(random());
  return bytes;
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets an entry's declared (uncompressed) size in its local header and its directory record.
inline void setDeclaredSize(std::string& b, const EntryBytes& e, uint32_t size) {
  writeLE(b, e.local + 22, 4, size);
  writeLE(b, e.central + 24, 4, size);
}
// Sets an entry's CRC in its local header and its directory record.
inline void setCrc(std::string& b, const EntryBytes& e, uint32_t crc) {
  writeLE(b, e.local + 14, 4, crc);
  writeLE(b, e.central + 16, 4, crc);
}
// Sets the compression an AES entry's data was made with (its AES extra field says it).
inline void setAesCompression(std::string& b, const EntryBytes& e, uint16_t method) {
  writeLE(b, e.localAes + 9, 2, method);
  writeLE(b, e.centralAes + 9, 2, method);
}

}  // namespace ziptest
