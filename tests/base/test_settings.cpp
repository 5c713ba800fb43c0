/*
 * These tests run eng::Settings against real files in a temporary folder. They check that values
 * survive a save, that bad content costs as little as possible, and that a refused save leaves the
 * disk as it was. A test usually puts a file at path_, opens a Settings on it, reads values and
 * flushes. A second Settings on the same path then shows what reached the disk, not what the first
 * one held in memory. Log lines are captured throughout, so the tests also pin how much a load
 * reports.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/files/file_utils.h"
#include "engine/files/settings.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // Replaces the whole file. Binary mode keeps the bytes exact, and the temporary stream closes at
  // the end of the statement, so a Settings opened next sees the complete content.
  void write(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }

  // Must stay above dir_ and path_: members are initialised in declaration order and both are
  // derived from it.
  testsupport::TempDir tmp_{"velmora-settings"};
  const fs::path dir_ = tmp_.path();
  const std::string path_ = tmp_.file("UserDefault.xml");
  testsupport::LogCapture log_;
};

TEST_F(SettingsTest, MissingFileGivesDefaultsSilently) {
  eng::Settings s(path_);
  EXPECT_EQ(s.getFloat("ScaleRatio", 0.5f), 0.5f);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(SettingsTest, EveryTypeRoundTrips) {
  {
    // The inner block destroys this Settings, so the checks after it can be met only from the
    // file.
    eng::Settings s(path_);
    s.setFloat("ScaleRatio", 0.8f);
    // About the smallest normal float. Text with a fixed number of decimals would turn it into 0,
    // and the exact comparison below would fail.
    s.setFloat("tiny", 1.17549435e-38f);
    s.setInt("count", -42);
    s.setBool("on", true);
    // Markup characters inside a value have to be escaped on save and restored on load.
    s.setString("name", "a <b> & \"c\"");
    ASSERT_TRUE(s.flush());
  }
  eng::Settings s(path_);
  EXPECT_EQ(s.getFloat("ScaleRatio"), 0.8f);
  EXPECT_EQ(s.getFloat("tiny"), 1.17549435e-38f);
  EXPECT_EQ(s.getInt("count"), -42);
  EXPECT_TRUE(s.getBool("on"));
  EXPECT_EQ(s.getString("name"), "a <b> & \"c\"");
  EXPECT_EQ(s.getString("absent", "fallback"), "fallback");
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(SettingsTest, DamagedFilesFallBackToDefaultsAndStayUntouched) {
  // The first contents fail as whole documents, for instance cut off mid-tag or under another
  // root. The last four parse, but their single entry is unusable: words for a number, nan,
  // 99999999999999 (past the int limit of 2147483647), or no key.
  const char* const damaged[] = {
      "<?xml version=\"1.0\"?><userDefaultRoot><entry key=\"ScaleRatio\" type=\"float\">0.8</entr",
      "<?xml version=\"1.0\"?><otherRoot><entry key=\"ScaleRatio\" type=\"float\">0.8</entry></otherRoot>",
      "\x89PNG\r\n\x1a\n garbage \x01\x02\x03",
      "",
      "<userDefaultRoot><entry key=\"ScaleRatio\" type=\"float\">zero point eight</entry></userDefaultRoot>",
      "<userDefaultRoot><entry key=\"ScaleRatio\" type=\"float\">nan</entry></userDefaultRoot>",
      "<userDefaultRoot><entry key=\"n\" type=\"int\">99999999999999</entry></userDefaultRoot>",
      "<userDefaultRoot><entry type=\"float\">1</entry></userDefaultRoot>",
  };
  for (const char* content : damaged) {
    // The capture lasts for the whole test, so it is emptied to make the count of one apply to
    // this content alone.
    log_.lines.clear();
    write(content);
    eng::Settings s(path_);
    // The default differs from the 0.8 in the truncated text, so a value salvaged from a damaged
    // file would show up here.
    EXPECT_EQ(s.getFloat("ScaleRatio", 1.f), 1.f) << content;
    EXPECT_EQ(log_.lines.size(), 1u) << content;
    if (!log_.lines.empty()) {
      EXPECT_NE(log_.lines[0].find(path_), std::string::npos) << log_.lines[0];
    }
    EXPECT_EQ(testsupport::readFile(path_), content);   // the player's file is not overwritten by reading
  }
}

TEST_F(SettingsTest, FlushReplacesADamagedFile) {
  write("not xml at all");
  eng::Settings s(path_);
  s.setFloat("ScaleRatio", 0.9f);
  ASSERT_TRUE(s.flush());
  eng::Settings again(path_);
  EXPECT_EQ(again.getFloat("ScaleRatio"), 0.9f);
}

// Three entries are bad in different ways: a value that does not fit its type, an unknown type and
// an element that is not an entry. Their neighbours must still load.
TEST_F(SettingsTest, ABadEntryCostsOnlyItself) {
  write("<?xml version=\"1.0\"?><userDefaultRoot>"
        "<entry key=\"Good\" type=\"string\">keep me</entry>"
        "<entry key=\"Bad\" type=\"int\">abc</entry>"
        "<entry key=\"Other\" type=\"float\">2.5</entry>"
        "<entry key=\"Odd\" type=\"colour\">red</entry>"
        "<other key=\"Stray\">1</other>"
        "</userDefaultRoot>");
  {
    eng::Settings s(path_);
    EXPECT_EQ(s.getString("Good"), "keep me");
    EXPECT_EQ(s.getFloat("Other"), 2.5f);
    EXPECT_EQ(s.getInt("Bad", -1), -1);
    // One line per bad entry, in file order, which is why the checks below can go by index.
    ASSERT_EQ(log_.lines.size(), 3u);
    EXPECT_NE(log_.lines[0].find("Bad"), std::string::npos) << log_.lines[0];
    EXPECT_NE(log_.lines[1].find("Odd"), std::string::npos) << log_.lines[1];
    EXPECT_NE(log_.lines[2].find("Stray"), std::string::npos) << log_.lines[2];
    s.setFloat("ScaleRatio", 0.9f);
    // The save must write back the good entries that were loaded as well as the new value; the
    // second Settings below checks both.
    ASSERT_TRUE(s.flush());
  }
  eng::Settings again(path_);
  EXPECT_EQ(again.getString("Good"), "keep me");
  EXPECT_EQ(again.getFloat("Other"), 2.5f);
  EXPECT_EQ(again.getFloat("ScaleRatio"), 0.9f);
  EXPECT_FALSE(fs::exists(path_ + ".damaged"));   // a readable file is not set aside
}

// An unreadable file may be the player's only copy: each save after one moves it to the next
// free ".damaged" name before it writes a new file.
TEST_F(SettingsTest, AnUnreadableFileIsMovedAsideBeforeTheNextSave) {
  const char* const names[] = {".damaged", ".damaged.1"};
  for (int i = 0; i < 2; ++i) {
    // Cut off inside the value, so the file is unreadable. The digit added next makes the two
    // copies differ: "0.0" must end up in ".damaged" and "0.1" in ".damaged.1", because the first
    // name is taken by then.
    std::string damaged = "<userDefaultRoot><entry key=\"ScaleRatio\" type=\"float\">0.";
    damaged += std::to_string(i);
    write(damaged);
    eng::Settings s(path_);
    EXPECT_EQ(testsupport::readFile(path_), damaged);   // reading alone moves nothing
    s.setFloat("ScaleRatio", 0.8f);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(testsupport::readFile(path_ + names[i]), damaged);
    EXPECT_EQ(eng::Settings(path_).getFloat("ScaleRatio"), 0.8f);
    ASSERT_TRUE(s.flush());   // once aside, later saves just write
  }
  // Two damaged files give two copies. A repeated flush that moved the good file aside as well
  // would have used up a further name.
  EXPECT_FALSE(fs::exists(path_ + ".damaged.2"));
}

// A link at the settings' name may point anywhere: it is read through, never replaced, and
// never written through; saving fails with a log line and both stay as they were.
TEST_F(SettingsTest, ASymlinkedFileIsReadButNeverWritten) {
  const std::string target = (dir_ / "real.xml").string();
  std::ofstream(target) << "<userDefaultRoot><entry key=\"Mine\" type=\"int\">7</entry></userDefaultRoot>";
  fs::create_symlink(target, path_);
  const std::string before = testsupport::readFile(target);
  eng::Settings s(path_);
  EXPECT_EQ(s.getInt("Mine"), 7);
  // The link is reported at load, although its value was read, and before any save is tried.
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_NE(log_.lines[0].find("symbolic link"), std::string::npos) << log_.lines[0];
  s.setFloat("ScaleRatio", 0.9f);
  EXPECT_FALSE(s.flush());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(testsupport::readFile(target), before);
}

TEST_F(SettingsTest, AReadOnlyFileIsNotReplaced) {
  write("<userDefaultRoot><entry key=\"Mine\" type=\"int\">7</entry></userDefaultRoot>");
  // On POSIX, renaming over a file needs write access to the folder, not to the file, so the mode
  // alone would not stop a save that replaces by rename.
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = testsupport::readFile(path_);
  eng::Settings s(path_);
  s.setFloat("ScaleRatio", 0.9f);
  EXPECT_FALSE(s.flush());
  EXPECT_EQ(testsupport::readFile(path_), before);
  EXPECT_FALSE(log_.lines.empty());
}

TEST_F(SettingsTest, FlushIntoMissingDirectoryFailsWithALogLine) {
  // The folder "gone" is never created, and flush is expected to fail, not to make it.
  eng::Settings s((dir_ / "gone" / "UserDefault.xml").string());
  s.setInt("k", 1);
  EXPECT_FALSE(s.flush());
  EXPECT_FALSE(log_.lines.empty());
}

}  // namespace
