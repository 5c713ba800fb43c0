// tests/host/zip_fixture.h — writes small zip archives for the host's tests: files, folders
// and link entries, plain or AES-256 encrypted with the game's password (libzip).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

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

}  // namespace ziptest
