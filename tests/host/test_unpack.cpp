// Unpacking the resource archive: normal and encrypted archives land whole; hostile names,
// links, wrong passwords and archives that inflate past the limits are refused without a
// file outside the directory and without a single file of the archive under its final name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/unpack.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Vx7Qm2Lr9Tb4Kw8Zn3Hc6Pj1Fd5Gs0YaUe2Ri7Ok4Mt9Wq3Np8";

struct Entry {
  std::string name;
  std::string data;
  enum class Type { File, Directory, Link } type = Type::File;
};

// Writes a zip with libzip; `password` empty: no encryption, otherwise AES-256 per entry.
void makeZip(const std::string& path, const std::vector<Entry>& entries, const std::string& password = {}) {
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
    if (!password.empty() && e.type != Entry::Type::Directory) {
      ASSERT_EQ(zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, password.c_str()), 0);
    }
  }
  ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// Every regular file under `dir`, relative.
std::vector<std::string> filesUnder(const fs::path& dir) {
  std::vector<std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (!e.is_directory()) out.push_back(fs::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

class Unpack : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = root_ / "cache";
    archive_ = (root_ / "resources.zip").string();
  }

  host::UnpackResult unpack(const std::string& password = {}, host::UnpackLimits limits = {}) {
    return host::unpackArchive(archive_, target_.string(), password, limits);
  }

  testsupport::TempDir tmp_{"velmora_unpack"};
  const fs::path root_ = tmp_.path();
  fs::path target_;
  std::string archive_;
};

TEST_F(Unpack, PlainArchiveLandsWithItsFoldersAndNoStagingLeft) {
  makeZip(archive_, {{"bg.mp3", "music"},
                     {"Resources/", "", Entry::Type::Directory},
                     {"Resources/Default~ipad.png", "png"},
                     {"a/b/c.plist", "<plist/>"},
                     {"./dot.txt", "dot"}});
  const host::UnpackResult r = unpack();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.files, 4u);
  EXPECT_EQ(r.bytes, 5u + 3u + 8u + 3u);
  EXPECT_EQ(filesUnder(target_),
            (std::vector<std::string>{"Resources/Default~ipad.png", "a/b/c.plist", "bg.mp3", "dot.txt"}));
  EXPECT_EQ(testsupport::readFile(target_ / "a/b/c.plist"), "<plist/>");
  for (const auto& e : fs::directory_iterator(target_)) EXPECT_EQ(e.path().filename().string().rfind(".unpack-", 0), std::string::npos);
}

TEST_F(Unpack, ReplacesAnEarlierUnpackOfTheSameFiles) {
  fs::create_directories(target_);
  std::ofstream(target_ / "bg.mp3") << "old";
  makeZip(archive_, {{"bg.mp3", "new music"}});
  ASSERT_TRUE(unpack().ok);
  EXPECT_EQ(testsupport::readFile(target_ / "bg.mp3"), "new music");
}

TEST_F(Unpack, EncryptedArchiveNeedsTheRightPassword) {
  makeZip(archive_, {{"one.png", std::string(5000, 'x')}, {"two.png", "2"}}, kPassword);
  struct Case {
    const char* password;
    bool ok;
  };
  constexpr Case kCases[] = {{"wrong-password", false}, {"", false}, {kPassword, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.password);
    const host::UnpackResult r = unpack(c.password);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(filesUnder(target_).size(), c.ok ? 2u : 0u);
  }
  EXPECT_EQ(testsupport::readFile(target_ / "one.png"), std::string(5000, 'x'));
}

TEST_F(Unpack, HostileEntriesFailTheWholeArchive) {
  struct Case {
    const char* what;
    Entry hostile;
    const char* outside;   // where an escape would land, relative to the test root
  };
  const Case kCases[] = {
      {"parent step", {"../escape.txt", "evil"}, "escape.txt"},
      {"nested parent step", {"Resources/../../escape2.txt", "evil"}, "escape2.txt"},
      {"absolute path", {"/tmp/velmora_absolute_escape.txt", "evil"}, nullptr},
      {"backslash", {"..\\escape3.txt", "evil"}, nullptr},
      {"drive letter", {"C:/escape4.txt", "evil"}, nullptr},
      {"symlink", {"link.png", "/etc/passwd", Entry::Type::Link}, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target_);
    // The good entry comes first: it must not be left behind either.
    makeZip(archive_, {{"good.png", "fine"}, c.hostile, {"after.png", "fine"}});
    const host::UnpackResult r = unpack();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("refused"), std::string::npos) << r.error;
    EXPECT_EQ(filesUnder(target_), std::vector<std::string>{});
    if (c.outside) {
      EXPECT_FALSE(fs::exists(root_ / c.outside));
    }
  }
  EXPECT_FALSE(fs::exists("/tmp/velmora_absolute_escape.txt"));
}

TEST_F(Unpack, InflatingPastTheLimitsFailsAndKeepsTheOldFiles) {
  fs::create_directories(target_);
  std::ofstream(target_ / "big.bin") << "old";
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    host::UnpackLimits limits;
  };
  const Case kCases[] = {
      {"one entry over the entry limit", {{"a.png", "ok"}, {"big.bin", std::string(20000, '\0')}}, {1u << 20, 10000, 100}},
      {"entries together over the total", {{"a.png", std::string(6000, 'a')}, {"big.bin", std::string(6000, 'b')}}, {10000, 8000, 100}},
      {"too many entries", {{"a.png", "1"}, {"b.png", "2"}, {"big.bin", "3"}}, {1u << 20, 1u << 20, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    makeZip(archive_, c.entries);
    EXPECT_FALSE(unpack({}, c.limits).ok);
    EXPECT_EQ(filesUnder(target_), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(testsupport::readFile(target_ / "big.bin"), "old");
  }
}

// Rewrites the uncompressed size of every entry in both the local headers and the central
// directory, so the archive claims much less than it inflates to.
void lieAboutSizes(const std::string& path, uint32_t claimed) {
  std::string bytes = testsupport::readFile(path);
  auto patch = [&](const char* signature, size_t offset) {
    for (size_t at = bytes.find(signature, 0, 4); at != std::string::npos; at = bytes.find(signature, at + 4, 4))
      std::memcpy(&bytes[at + offset], &claimed, 4);
  };
  patch("PK\x03\x04", 22);
  patch("PK\x01\x02", 24);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Unpack, DeclaredSizesThatLieDoNotGetPastTheLimit) {
  makeZip(archive_, {{"zeros.bin", std::string(200000, '\0')}});
  lieAboutSizes(archive_, 100);
  const host::UnpackResult r = unpack({}, {1u << 20, 50000, 100});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(filesUnder(target_), std::vector<std::string>{});
}

TEST_F(Unpack, MissingOrDamagedArchiveFailsWithAReason) {
  EXPECT_NE(unpack().error.find("cannot open"), std::string::npos);
  std::ofstream(archive_) << "this is not a zip file";
  const host::UnpackResult r = unpack();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot open"), std::string::npos);
  EXPECT_EQ(filesUnder(target_), std::vector<std::string>{});
}

TEST(EntryName, AcceptsRelativeNamesAndRefusesTheRest) {
  struct Case {
    const char* name;
    const char* result;   // null: refused
  };
  constexpr Case kCases[] = {
      {"bg.mp3", "bg.mp3"},
      {"Resources/x.png", "Resources/x.png"},
      {"Resources/", "Resources/"},
      {"./a//b.png", "a/b.png"},
      {"a/./b.png", "a/b.png"},
      {"..a/b..png", "..a/b..png"},
      {"", nullptr},
      {"/etc/passwd", nullptr},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"a/../b", nullptr},   // no parent steps at all, even harmless ones
      {"..", nullptr},
      {"a\\b.png", nullptr},
      {"C:x.png", nullptr},
      {"c:/x.png", nullptr},
      {"./", nullptr},
  };
  for (const Case& c : kCases) {
    std::string why;
    const std::optional<std::string> rel = host::checkEntryName(c.name, &why);
    if (c.result) {
      ASSERT_TRUE(rel) << c.name << ": " << why;
      EXPECT_EQ(*rel, c.result);
    } else {
      EXPECT_FALSE(rel) << c.name;
      EXPECT_FALSE(why.empty()) << c.name;
    }
  }
}

}  // namespace
