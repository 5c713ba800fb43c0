// Unpacking the resource archive: normal and encrypted archives land whole; hostile names,
// links, wrong passwords and archives that inflate past the limits are refused without a
// file outside the directory and without a single file of the archive under its final name.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "host/unpack.h"
#include "host/unpack_stamp.h"
#include "host/zip_fixture.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

using ziptest::Entry;
using ziptest::kPassword;
using ziptest::makeZip;

// Every regular file under `dir`, relative, but the unpacker's own stamp.
std::vector<std::string> filesUnder(const fs::path& dir) {
  // A missing folder and an empty one give the same empty list, so a refused unpack passes whether
  // or not it created the target.
  std::vector<std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (!e.is_directory() && e.path() != dir / host::kUnpackStamp) out.push_back(fs::relative(e.path(), dir).string());
  // Directory iteration has no fixed order; sorting lets tests compare against literal lists. The
  // order is by byte, so "Resources/..." comes before "a/b/c.plist".
  std::sort(out.begin(), out.end());
  return out;
}

// Each test gets a temporary root of its own, with the archive and the target folder side by side
// in it. An entry that climbs one step out of the target would therefore land in the root, where
// the test can look for it.
class Unpack : public ::testing::Test {
 protected:
  // Only the paths are set here. Neither the archive nor the target exists until a test makes it,
  // which the missing-archive test relies on.
  void SetUp() override {
    target_ = root_ / "cache";
    archive_ = (root_ / "resources.zip").string();
  }

  host::UnpackResult unpack(const std::string& password = {}, host::UnpackLimits limits = {}) {
    return host::unpackArchive(archive_, target_.string(), password, limits);
  }

  // The declaration order matters: members are initialised in this order, and root_ reads its path
  // from tmp_.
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
  // Five entries but four files: the folder entry "Resources/" is not counted.
  EXPECT_EQ(r.files, 4u);
  // The sizes of "music", "png", "<plist/>" and "dot", in archive order: 19 bytes.
  EXPECT_EQ(r.bytes, 5u + 3u + 8u + 3u);
  // The entry "./dot.txt" lands as "dot.txt", since the leading dot step is dropped from the name.
  EXPECT_EQ(filesUnder(target_),
            (std::vector<std::string>{"Resources/Default~ipad.png", "a/b/c.plist", "bg.mp3", "dot.txt"}));
  EXPECT_EQ(testsupport::readFile(target_ / "a/b/c.plist"), "<plist/>");
  // rfind with position 0 can match only at the start of the name, so npos means the name does not
  // begin with the staging prefix.
  for (const auto& e : fs::directory_iterator(target_)) EXPECT_EQ(e.path().filename().string().rfind(".unpack-", 0), std::string::npos);
}

TEST_F(Unpack, ReplacesAnEarlierUnpackOfTheSameFiles) {
  fs::create_directories(target_);
  // The temporary stream closes at the end of the statement, so the old file is complete on disk
  // before the unpack runs.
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
  // The right password has to come last: the target is not cleared between cases, so an earlier
  // success would leave files that break the zero count of the failing ones. Its result is also
  // what the check after the loop reads.
  constexpr Case kCases[] = {{"wrong-password", false}, {"", false}, {kPassword, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.password);
    const host::UnpackResult r = unpack(c.password);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    // A wrong or empty password must leave neither file, so the count is all or nothing: 2 or 0.
    EXPECT_EQ(filesUnder(target_).size(), c.ok ? 2u : 0u);
  }
  EXPECT_EQ(testsupport::readFile(target_ / "one.png"), std::string(5000, 'x'));
}

TEST_F(Unpack, HostileEntriesFailTheWholeArchive) {
  // An absolute name of this run's own, so no other run's file can pass for an escape.
  const std::string absoluteEscape = (root_ / "absolute_escape.txt").string();
  struct Case {
    const char* what;
    Entry hostile;
    const char* outside;   // where an escape would land, relative to the test root
  };
  const Case kCases[] = {
      {"parent step", {"../escape.txt", "evil"}, "escape.txt"},
      {"nested parent step", {"Resources/../../escape2.txt", "evil"}, "escape2.txt"},
      {"absolute path", {absoluteEscape, "evil"}, nullptr},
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
  EXPECT_FALSE(fs::exists(absoluteEscape));
}

TEST_F(Unpack, InflatingPastTheLimitsFailsAndKeepsTheOldFiles) {
  fs::create_directories(target_);
  // The same name is in every archive below. Its old content shows that a failed unpack replaces
  // nothing, even where the new entry would have been fine by itself.
  std::ofstream(target_ / "big.bin") << "old";
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    // Filled by position: total bytes, bytes for one entry, number of entries.
    host::UnpackLimits limits;
  };
  // Each case breaks one limit and keeps the other two. 20000 bytes exceed the entry limit of
  // 10000 but not the total of 1048576; twice 6000 stays under 8000 per entry but makes 12000
  // against a total of 10000; three tiny entries exceed a count of 2.
  const Case kCases[] = {
      {"one entry over the entry limit", {{"a.png", "ok"}, {"big.bin", std::string(20000, '\0')}}, {1u << 20, 10000, 100}},
      {"entries together over the total", {{"a.png", std::string(6000, 'a')}, {"big.bin", std::string(6000, 'b')}}, {10000, 8000, 100}},
      {"too many entries", {{"a.png", "1"}, {"b.png", "2"}, {"big.bin", "3"}}, {1u << 20, 1u << 20, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    makeZip(archive_, c.entries);
    EXPECT_FALSE(unpack({}, c.limits).ok);
    // In each case a.png is within the entry limit and comes before big.bin, yet it must not
    // appear: files get their final names only if the whole archive passes.
    EXPECT_EQ(filesUnder(target_), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(testsupport::readFile(target_ / "big.bin"), "old");
  }
}

// Rewrites the uncompressed size of every entry in both the local headers and the central
// directory, so the archive claims much less than it inflates to.
void lieAboutSizes(const std::string& path, uint32_t claimed) {
  std::string bytes = testsupport::readFile(path);
  // Writes the claimed size at a fixed distance from each place the four signature bytes occur.
  // The search resumes four bytes on, past the signature just found. The value is copied in the
  // machine's byte order, which has to be little-endian to match the zip fields.
  auto patch = [&](const char* signature, size_t offset) {
    for (size_t at = bytes.find(signature, 0, 4); at != std::string::npos; at = bytes.find(signature, at + 4, 4))
      std::memcpy(&bytes[at + offset], &claimed, 4);
  };
  // The uncompressed size sits 22 bytes into a local header. In a central directory header it sits
  // at 24, because that record has one more two-byte version field near its start.
  patch("PK\x03\x04", 22);
  patch("PK\x01\x02", 24);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Unpack, DeclaredSizesThatLieDoNotGetPastTheLimit) {
  makeZip(archive_, {{"zeros.bin", std::string(200000, '\0')}});
  // The claim of 100 bytes is within every limit used below, while the real 200000 bytes exceed
  // the entry limit of 50000. The total of 1048576 would allow them, so the entry limit is the one
  // at stake.
  lieAboutSizes(archive_, 100);
  const host::UnpackResult r = unpack({}, {1u << 20, 50000, 100});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(filesUnder(target_), std::vector<std::string>{});
}

TEST_F(Unpack, MissingOrDamagedArchiveFailsWithAReason) {
  // No archive has been written yet, so this is the missing case; the next line creates a file
  // that exists but is no zip. Both report that the archive cannot be opened.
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
      {"./C:x.png", nullptr},   // a drive letter once normalised
      {".//././C:", nullptr},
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

namespace {

// --- once is enough: the stamp ------------------------------------------------------------

class Stamp : public Unpack {
 protected:
  void SetUp() override {
    // The base goes first: it sets archive_, which is still an empty path until then.
    Unpack::SetUp();
    makeZip(archive_, {{"bg.mp3", "music"}, {"Resources/x.png", "picture"}, {"a/b.plist", "<plist/>"}});
  }
  // Gives the archive a modification time of its own, as a new build of it would have.
  void touchArchive(int secondsLater) {
    // Shifts the time from the one the file has now. An archive rewritten within the same clock
    // tick still ends up with a different time, so the tests need not sleep.
    const auto t = fs::last_write_time(archive_);
    fs::last_write_time(archive_, t + std::chrono::seconds(secondsLater));
  }
  std::string stampText() const { return testsupport::readFile(target_ / host::kUnpackStamp); }
};

TEST_F(Stamp, ASecondUnpackOfTheSameArchiveWritesNothing) {
  const host::UnpackResult first = unpack();
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_FALSE(first.fromCache);
  ASSERT_FALSE(stampText().empty());
  // A rewrite renames a new file into place: another inode. (A file changed at its own size
  // is no longer the archive's and is unpacked again: see test_hostile_host.cpp.)
  struct stat before {};
  ASSERT_EQ(::stat((target_ / "Resources/x.png").c_str(), &before), 0);
  const auto stampTime = fs::last_write_time(target_ / host::kUnpackStamp);
  const host::UnpackResult second = unpack();
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_TRUE(second.fromCache);
  EXPECT_EQ(second.files, 3u);
  EXPECT_EQ(second.bytes, first.bytes);
  struct stat after {};
  ASSERT_EQ(::stat((target_ / "Resources/x.png").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(testsupport::readFile(target_ / "Resources/x.png"), "picture");
  EXPECT_EQ(fs::last_write_time(target_ / host::kUnpackStamp), stampTime);
}

TEST_F(Stamp, AnythingThatNoLongerMatchesUnpacksAgain) {
  struct Case {
    const char* what;
    // Run between two unpacks. Each change touches either the archive or the target, and whichever
    // it is must stop the stamp from counting.
    std::function<void()> change;
  };
  const Case kCases[] = {
      {"a new archive", [this] {
         makeZip(archive_, {{"bg.mp3", "other music"}, {"Resources/x.png", "picture"}, {"a/b.plist", "<plist/>"}});
         touchArchive(5);
       }},
      {"the same directory, a new time", [this] { touchArchive(7); }},
      {"a truncated file", [this] { std::ofstream(target_ / "bg.mp3", std::ios::trunc) << "mu"; }},
      {"a missing file", [this] { fs::remove(target_ / "a/b.plist"); }},
      {"a folder where a file was", [this] {
         fs::remove(target_ / "bg.mp3");
         fs::create_directory(target_ / "bg.mp3");
       }},
      {"a damaged stamp", [this] { std::ofstream(target_ / host::kUnpackStamp, std::ios::app) << "junk\n"; }},
      {"no stamp", [this] { fs::remove(target_ / host::kUnpackStamp); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Every case begins with a fresh target, archive and stamp, so its change is the only
    // difference the second unpack can notice.
    fs::remove_all(target_);
    makeZip(archive_, {{"bg.mp3", "music"}, {"Resources/x.png", "picture"}, {"a/b.plist", "<plist/>"}});
    ASSERT_TRUE(unpack().ok);
    c.change();
    // Asks the disk, not the case's name, so any case that leaves a folder at this path takes the
    // failing branch.
    if (fs::is_directory(target_ / "bg.mp3")) {
      // A folder in a file's place fails the unpack (the rename cannot replace it) but never counts as done.
      EXPECT_FALSE(unpack().ok);
      continue;
    }
    const host::UnpackResult r = unpack();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.fromCache);
    EXPECT_EQ(filesUnder(target_), (std::vector<std::string>{"Resources/x.png", "a/b.plist", "bg.mp3"}));
    // The repeat must have left a valid stamp behind: a third run with nothing changed is answered
    // from it.
    EXPECT_TRUE(unpack().fromCache) << "stamped again";
  }
}

// The archive is known by its size, its modification time and its directory's hash, each on
// its own: a stamp that differs from the archive in any one of them is another archive's,
// and the cache is unpacked again (the file changed by hand, same size, comes back).
TEST_F(Stamp, EachPartOfTheArchivesIdentityCountsOnItsOwn) {
  struct Case {
    const char* what;
    void (*change)(host::ArchiveId&);
  };
  constexpr Case kCases[] = {
      {"the size", [](host::ArchiveId& id) { id.size += 1; }},
      {"the time", [](host::ArchiveId& id) { id.mtimeNs += 1; }},
      {"the directory's hash", [](host::ArchiveId& id) { id.directoryHash ^= 1; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target_);
    ASSERT_TRUE(unpack().ok);
    std::optional<host::UnpackStamp> stamp = host::parseStamp(stampText(), 10);
    ASSERT_TRUE(stamp);
    ASSERT_EQ(stamp->archive, *host::identifyArchive(archive_));
    c.change(stamp->archive);
    std::ofstream(target_ / host::kUnpackStamp, std::ios::trunc) << host::formatStamp(*stamp);
    std::ofstream(target_ / "Resources/x.png", std::ios::trunc) << "PICTURE";
    const host::UnpackResult r = unpack();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.fromCache);
    EXPECT_EQ(testsupport::readFile(target_ / "Resources/x.png"), "picture");
  }
}

// A rebuilt archive of the very same size and time whose directory differs (one file's
// bytes, and so its checksum): only the directory's hash tells it from the old one.
TEST_F(Stamp, ASameSizedArchiveAtTheSameTimeIsStillNew) {
  auto build = [this](const char* music) {
    makeZip(archive_, {{"bg.mp3", music, Entry::Type::File, ZIP_EM_NONE, ZIP_CM_STORE},
                       {"Resources/x.png", "picture"},
                       {"a/b.plist", "<plist/>"}});
  };
  build("music");
  ASSERT_TRUE(unpack().ok);
  const auto size = fs::file_size(archive_);
  const auto time = fs::last_write_time(archive_);
  build("MUSIC");
  fs::last_write_time(archive_, time);
  ASSERT_EQ(fs::file_size(archive_), size);
  const host::UnpackResult r = unpack();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.fromCache);
  EXPECT_EQ(testsupport::readFile(target_ / "bg.mp3"), "MUSIC");
}

// A symbolic link at a stamped file's name, to a file of just the right size, is not that
// file: the cache is unpacked again, the link itself replaced and its target left alone.
TEST_F(Stamp, ALinkAtAStampedFilesNameIsNotTheFile) {
  ASSERT_TRUE(unpack().ok);
  const fs::path elsewhere = root_ / "elsewhere.png";
  std::ofstream(elsewhere) << "PICTURE";   // the size of "picture"
  fs::remove(target_ / "Resources/x.png");
  fs::create_symlink(elsewhere, target_ / "Resources/x.png");
  const host::UnpackResult r = unpack();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.fromCache);
  EXPECT_FALSE(fs::is_symlink(target_ / "Resources/x.png"));
  EXPECT_EQ(testsupport::readFile(target_ / "Resources/x.png"), "picture");
  EXPECT_EQ(testsupport::readFile(elsewhere), "PICTURE");
}

// The stamp of an older archive, left over beside its files, does not count for a new one.
TEST_F(Stamp, AnOlderArchivesStampDoesNotCount) {
  ASSERT_TRUE(unpack().ok);
  // Kept as text, because the second unpack replaces the stamp on disk.
  const std::string older = stampText();
  makeZip(archive_, {{"bg.mp3", "new music!"}, {"Resources/x.png", "picture"}, {"a/b.plist", "<plist/>"}});
  touchArchive(3);
  ASSERT_TRUE(unpack().ok);
  EXPECT_EQ(testsupport::readFile(target_ / "bg.mp3"), "new music!");
  std::ofstream(target_ / "bg.mp3", std::ios::trunc) << "music";   // the older file and its stamp
  std::ofstream(target_ / host::kUnpackStamp, std::ios::trunc) << older;
  // The target now agrees with itself: the old stamp says 5 bytes for bg.mp3 and the file has 5,
  // where the new archive holds 10. Only the archive's own identity in the stamp can tell that
  // both are out of date.
  const host::UnpackResult r = unpack();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.fromCache);
  EXPECT_EQ(testsupport::readFile(target_ / "bg.mp3"), "new music!");
}

TEST_F(Stamp, AMissingArchiveUsesIntactFilesAndNothingElse) {
  ASSERT_TRUE(unpack().ok);
  // Without the archive there is nothing to compare the stamp with, so complete files are accepted
  // as they are.
  fs::rename(archive_, root_ / "elsewhere.zip");
  host::UnpackResult r = unpack();
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.fromCache);
  // One missing file ends that: the cache is no longer whole and there is no archive to restore it
  // from, so the failure is NoArchive.
  fs::remove(target_ / "bg.mp3");
  r = unpack();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, host::UnpackFailure::NoArchive);
  // The same answer is due when there is no stamp and no folder at all.
  fs::remove_all(target_);
  EXPECT_EQ(unpack().failure, host::UnpackFailure::NoArchive);
}

// Only a regular file is an archive, even over a warm cache: a FIFO nobody writes to, a
// device or a folder at the archive's name is refused at once, without waiting on it.
TEST_F(Stamp, WhatIsNoRegularFileIsNoArchiveEvenOverAWarmCache) {
  ASSERT_TRUE(unpack().ok);
  const std::string fifo = (root_ / "fifo.zip").string(), folder = (root_ / "folder.zip").string();
  // Opening a FIFO for reading normally blocks until something opens it for writing. An unpacker
  // that opened this one before checking its kind would hang the test here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directories(folder);
  struct Case {
    std::string archive;
    const char* kind;
  };
  const Case kCases[] = {{fifo, "a FIFO"}, {"/dev/zero", "a device"}, {folder, "a directory"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.archive);
    // The target still has its valid stamp and files, so success from the cache is what each of
    // these cases must not get.
    const host::UnpackResult r = host::unpackArchive(c.archive, target_.string(), {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, host::UnpackFailure::Damaged);
    EXPECT_EQ(r.error, c.archive + " is " + c.kind + ", not an archive file");
    EXPECT_FALSE(host::identifyArchive(c.archive));
  }
  // The refusal leaves the FIFO in place and the files of the earlier unpack untouched.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(filesUnder(target_), (std::vector<std::string>{"Resources/x.png", "a/b.plist", "bg.mp3"}));
}

TEST_F(Stamp, StaleStagingFoldersGoBeforeAnythingElse) {
  ASSERT_TRUE(unpack().ok);
  // The second has a folder inside it, so the cleanup must remove whole trees. The checks below
  // therefore look at the top folder of each.
  for (const char* stale : {".unpack-AbC123", ".unpack-zzzzzz/Resources"}) {
    fs::create_directories(target_ / stale);
    std::ofstream(target_ / stale / "half.png") << "half a picture";
  }
  // A regular file with the staging prefix: the cleanup goes by kind as well as by name.
  std::ofstream(target_ / ".unpack-not-a-folder") << "a file of that name is not ours";
  const host::UnpackResult r = unpack();
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.fromCache);   // removed even when nothing is unpacked
  EXPECT_FALSE(fs::exists(target_ / ".unpack-AbC123"));
  EXPECT_FALSE(fs::exists(target_ / ".unpack-zzzzzz"));
  EXPECT_TRUE(fs::exists(target_ / ".unpack-not-a-folder"));
}

TEST_F(Stamp, AnArchiveCannotWriteTheUnpackersOwnNames) {
  // Three names the unpacker keeps for itself: the stamp, something inside a staging folder, and a
  // temporary form of the stamp's name. A forged stamp could otherwise pass off any files as
  // already unpacked.
  for (const char* name : {".velmora-unpacked", ".unpack-XYZ/evil.png", ".velmora-unpacked.tmp-1-1"}) {
    SCOPED_TRACE(name);
    fs::remove_all(target_);
    makeZip(archive_, {{"a.png", "fine"}, {name, "forged"}});
    const host::UnpackResult r = unpack();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, host::UnpackFailure::Damaged);
    EXPECT_FALSE(fs::exists(target_ / host::kUnpackStamp));
  }
}

TEST(StampText, RoundTripsAndRefusesDamage) {
  host::UnpackStamp stamp;
  stamp.archive = {13289438, 1767268800123456789, 0x0123456789abcdefull};
  stamp.archivePath = "/opt/velmora2/resources.zip";
  // The name with a space makes sure that a file line is read as a size followed by the whole rest
  // of the line.
  stamp.files = {{"bg.mp3", 5}, {"Resources/x y.png", 7}};
  const std::string text = host::formatStamp(stamp);
  // The second argument is the most files the stamp may list. Two fit in 10 here, and the same
  // text is refused below with a limit of 1.
  const std::optional<host::UnpackStamp> back = host::parseStamp(text, 10);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->archive, stamp.archive);
  EXPECT_EQ(back->files, stamp.files);
  EXPECT_FALSE(host::parseStamp(text, 1)) << "more files than an archive may hold";
  // If the wanted text is not in the stamp, find gives npos and replace throws. A change of the
  // stamp's format therefore breaks this test instead of leaving the text undamaged.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // Damage of every kind means no stamp, never a partly read one: another version, a bad or
  // missing field, upper-case hex digits, a name that leaves the target, a folder listed as a
  // file, or a line of unknown kind.
  const std::string damaged[] = {
      "",
      replaced("velmora2 unpack stamp 1", "velmora2 unpack stamp 2"),
      replaced("archive-size 13289438", "archive-size 13x"),
      replaced("archive-size 13289438\n", ""),
      replaced("0123456789abcdef", "0123456789ABCDEF"),
      replaced("file 5 bg.mp3", "file 5 ../../etc/passwd"),
      replaced("file 5 bg.mp3", "file 5 /etc/passwd"),
      replaced("file 5 bg.mp3", "file five bg.mp3"),
      replaced("file 5 bg.mp3", "file 5 Resources/"),
      text + "unknown line\n",
  };
  for (const std::string& t : damaged) EXPECT_FALSE(host::parseStamp(t, 10)) << t;
}

// --- cancel and threads --------------------------------------------------------------------

std::vector<Entry> manyEntries(int n) {
  std::vector<Entry> entries;
  // Each entry has its own length, 300 + i, so contents that got swapped between files would show.
  // The letter repeats after 26: entry 15 is 315 times 'p', and entry 26 is 'a' again.
  for (int i = 0; i < n; ++i) entries.push_back({"Resources/f" + std::to_string(i) + ".png", std::string(300 + i, char('a' + i % 26))});
  return entries;
}

TEST_F(Unpack, EveryThreadCountGivesTheSameFiles) {
  makeZip(archive_, manyEntries(16), kPassword);
  std::vector<std::string> expected;
  // One thread comes first and sets the list that the other counts have to match. A count of 0
  // must give the same files too.
  for (unsigned threads : {1u, 2u, 4u, 0u}) {
    SCOPED_TRACE(threads);
    fs::remove_all(target_);
    host::UnpackOptions options;
    options.threads = threads;
    const host::UnpackResult r = host::unpackArchive(archive_, target_.string(), kPassword, options);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.files, 16u);
    if (expected.empty()) expected = filesUnder(target_);
    EXPECT_EQ(filesUnder(target_), expected);
    EXPECT_EQ(testsupport::readFile(target_ / "Resources/f15.png"), std::string(315, char('a' + 15)));
  }
}

// A cancel between entries (the player quits) leaves the directory as it was: no stamp, no
// staging folder, no file of the archive, the old files untouched.
TEST_F(Unpack, ACancelLeavesNothingHalfWritten) {
  makeZip(archive_, manyEntries(40));
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    fs::remove_all(target_);
    fs::create_directories(target_);
    std::ofstream(target_ / "old.png") << "old";
    // Made anew for each run, since it stays true once set. The options hold only its address, so
    // it has to outlive the call.
    std::atomic<bool> cancel{false};
    host::UnpackOptions options;
    options.threads = threads;
    options.cancel = &cancel;
    // The number counts entries, not bytes: the smallest entry has 300 bytes, yet 3 is expected to
    // come up. With 40 entries, most are still to do when the flag is set.
    options.progress = [&](uint64_t done) {
      if (done == 3) cancel = true;
    };
    const host::UnpackResult r = host::unpackArchive(archive_, target_.string(), "", options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, host::UnpackFailure::Cancelled);
    // The old file is all that may be left, although at least three entries had been reported done
    // by the time of the cancel.
    EXPECT_EQ(filesUnder(target_), std::vector<std::string>{"old.png"});
    EXPECT_FALSE(fs::exists(target_ / host::kUnpackStamp));
    for (const auto& e : fs::directory_iterator(target_))
      EXPECT_NE(e.path().filename().string().rfind(host::kStagingPrefix, 0), 0u) << e.path();
  }
}

TEST_F(Unpack, FailuresSayWhatFailed) {
  makeZip(archive_, {{"a.png", "fine"}});
  std::ofstream(root_ / "a-file") << "not a folder";
  // The archive is good here, so the failure can only come from the target, where a regular file
  // stands in place of the folder.
  host::UnpackResult r = host::unpackArchive(archive_, (root_ / "a-file").string(), "");
  EXPECT_EQ(r.failure, host::UnpackFailure::CannotWrite) << r.error;
  r = host::unpackArchive((root_ / "none.zip").string(), target_.string(), "");
  EXPECT_EQ(r.failure, host::UnpackFailure::NoArchive) << r.error;
  std::ofstream(root_ / "bad.zip") << "not a zip";
  // The file exists but cannot be read as a zip: this is Damaged, where the absent file above was
  // NoArchive.
  r = host::unpackArchive((root_ / "bad.zip").string(), target_.string(), "");
  EXPECT_EQ(r.failure, host::UnpackFailure::Damaged) << r.error;
}

// Within every limit, an entry that inflates to more or fewer bytes than it declares is
// damaged, whether libzip or the unpacker's own AES reading inflates it; its checksum is
// right, so the size is all that tells.
TEST_F(Unpack, AnInflatedSizeOtherThanTheDeclaredOneFails) {
  const std::string text(4000, 'v');
  struct Case {
    const char* what;
    const char* password;
    int32_t compression;
    uint32_t declared;
  };
  const Case kCases[] = {
      {"plain, declares fewer", "", ZIP_CM_DEFLATE, 3999},
      {"plain, declares more", "", ZIP_CM_DEFLATE, 4001},
      {"AES deflated, declares fewer", kPassword, ZIP_CM_DEFLATE, 3000},
      {"AES deflated, declares more", kPassword, ZIP_CM_DEFLATE, 5000},
      {"AES stored, declares fewer", kPassword, ZIP_CM_STORE, 3999},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target_);
    makeZip(archive_, {{"ok.png", "fine"}, {"a.plist", text, Entry::Type::File, ZIP_EM_AES_256, c.compression}}, c.password);
    std::string bytes = ziptest::readBytes(archive_);
    const ziptest::EntryBytes e = ziptest::locateEntry(bytes, "a.plist");
    ASSERT_NE(e.central, std::string::npos);
    ziptest::setDeclaredSize(bytes, e, c.declared);
    ziptest::writeBytes(archive_, bytes);
    const host::UnpackResult r = unpack(c.password);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, host::UnpackFailure::Damaged) << r.error;
    EXPECT_EQ(filesUnder(target_), std::vector<std::string>{});
  }
}

// A stored entry of a plain zip with one byte changed: its sizes are right and it reads to
// the end, only its checksum tells.
TEST_F(Unpack, AChecksumErrorInAPlainArchiveFails) {
  std::string data(3000, '\0');
  std::mt19937 random(3);
  for (char& c : data) c = char('a' + random() % 26);
  makeZip(archive_, {{"ok.png", "fine"}, {"a.png", data, Entry::Type::File, ZIP_EM_NONE, ZIP_CM_STORE}});
  std::string bytes = ziptest::readBytes(archive_);
  const ziptest::EntryBytes e = ziptest::locateEntry(bytes, "a.png");
  ASSERT_NE(e.central, std::string::npos);
  ASSERT_EQ(e.compressed, data.size());
  bytes[e.data + 1500] ^= 0x01;
  ziptest::writeBytes(archive_, bytes);
  const host::UnpackResult r = unpack();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, host::UnpackFailure::Damaged) << r.error;
  EXPECT_EQ(filesUnder(target_), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(target_ / host::kUnpackStamp));
}

// A full disk: the unpacking directory is a small file system of its own (a tmpfs in a
// mount namespace of a child process, so nothing outside it sees the mount). The unpack says
// there is no space, and the file that was there before stays as it was.
TEST_F(Unpack, AFullDiskSaysSoAndKeepsTheOldFiles) {
  const std::string noise = ziptest::noise(1 << 20, 9);
  makeZip(archive_, {{"old.bin", "new"}, {"big.png", noise, Entry::Type::File, ZIP_EM_NONE, ZIP_CM_STORE}});
  fs::create_directories(target_);
  enum Outcome { kNoSpace = 20, kOtherFailure, kUnpacked, kOldFileChanged, kStagingLeft, kNoNamespace, kNoMount };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(kNoNamespace);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("velmora-full", target_.c_str(), "tmpfs", 0, "size=256k") != 0)
      ::_exit(kNoMount);
    std::ofstream(target_ / "old.bin") << "old";
    host::UnpackOptions options;
    options.threads = 1;
    const host::UnpackResult r = host::unpackArchive(archive_, target_.string(), "", options);
    if (r.ok) ::_exit(kUnpacked);
    if (testsupport::readFile(target_ / "old.bin") != "old") ::_exit(kOldFileChanged);
    for (const auto& entry : fs::directory_iterator(target_))
      if (entry.path().filename().string() != "old.bin") ::_exit(kStagingLeft);
    ::_exit(r.failure == host::UnpackFailure::NoSpace ? kNoSpace : kOtherFailure);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  const int outcome = WEXITSTATUS(status);
  if (outcome == kNoNamespace || outcome == kNoMount) GTEST_SKIP() << "no mount namespace for a small file system here";
  EXPECT_EQ(outcome, kNoSpace) << "20 no space, 21 another failure, 22 unpacked, 23 old file changed, 24 staging left";
}

// Two unpacks in one process into one directory at once: the second waits for the first's
// lock (and says so), then finds its stamp and writes nothing. The first holds on after its
// first file until the second is seen waiting, so the two truly overlap.
TEST_F(Unpack, TwoUnpacksAtOnceTakeTurnsAtTheLock) {
  makeZip(archive_, manyEntries(12));
  std::mutex mutex;
  std::condition_variable changed;
  bool waiting = false;
  const eng::LogSink previous = eng::setLogSink([&](const std::string& line) {
    if (line.find("unpack: waiting for the lock on") == std::string::npos) return;
    std::lock_guard<std::mutex> lock(mutex);
    waiting = true;
    changed.notify_all();
  });
  struct RestoreSink {
    const eng::LogSink& previous;
    ~RestoreSink() { eng::setLogSink(previous); }
  } restore{previous};

  std::atomic<bool> firstStarted{false};
  host::UnpackOptions firstOptions;
  firstOptions.threads = 1;
  firstOptions.progress = [&](uint64_t done) {
    if (done != 1) return;
    firstStarted = true;
    std::unique_lock<std::mutex> lock(mutex);
    // Far more than a loaded machine needs to start a thread; without a lock it never comes.
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return waiting; });
  };
  host::UnpackResult first, second;
  std::thread a([&] { first = host::unpackArchive(archive_, target_.string(), "", firstOptions); });
  while (!firstStarted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread b([&] { second = host::unpackArchive(archive_, target_.string(), ""); });
  a.join();
  b.join();
  EXPECT_TRUE(waiting) << "the second unpack never waited for the lock";
  ASSERT_TRUE(first.ok) << first.error;
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_FALSE(first.fromCache);
  EXPECT_TRUE(second.fromCache);
  EXPECT_EQ(filesUnder(target_).size(), 12u);
  EXPECT_EQ(testsupport::readFile(target_ / "Resources/f11.png"), std::string(311, char('a' + 11)));
}

}  // namespace
