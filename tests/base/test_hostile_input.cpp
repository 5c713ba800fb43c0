// The engine's side of hostile input: control bytes in what a log line quotes, a settings
// file far larger than any the game writes, folders others could use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/files/settings.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Every line the log writes is printable ASCII: a quoted name cannot move the cursor, ring
// the bell, retitle the terminal or start a forged line.
TEST(HostileLog, EveryLineEscapesWhatIsNotPrintable) {
  struct Case {
    const char* quoted;
    const char* shown;
  };
  constexpr Case kCases[] = {
      {"\x1b[2J", "\\x1b[2J"},
      {"bell\a", "bell\\x07"},
      {"one\rtwo\nthree", "one\\x0dtwo\\x0athree"},
      {"tab\there", "tab\\x09here"},
      {"\x7f", "\\x7f"},
      {"caf\xc3\xa9", "caf\\xc3\\xa9"},
      {"plain text", "plain text"},
  };
  for (const Case& c : kCases) {
    testsupport::LogCapture log;
    eng::log("name: %s", c.quoted);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], std::string("name: ") + c.shown);
  }
}

class HostileSettings : public ::testing::Test {
 protected:
  testsupport::TempDir tmp_{"velmora-hostile-settings"};
  const std::string path_ = tmp_.file("UserDefault.xml");
};

TEST_F(HostileSettings, AKeyWithControlBytesReachesTheLogEscaped) {
  std::ofstream(path_) << "<userDefaultRoot><entry key=\"\x1b]0;owned\a\" type=\"int\">x</entry>"
                          "<entry key=\"Good\" type=\"int\">4</entry></userDefaultRoot>";
  testsupport::LogCapture log;
  eng::Settings s(path_);
  EXPECT_EQ(s.getInt("Good"), 4);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("skipped the bad entry"), std::string::npos);
  EXPECT_NE(log.lines[0].find("\\x1b]0;owned\\x07"), std::string::npos) << log.lines[0];
}

// The game's own file is a few hundred bytes; one past the cap is read as damaged, before its
// entries are parsed into memory, and kept aside at the next save.
TEST_F(HostileSettings, AFileLargerThanTheCapIsTreatedAsDamaged) {
  constexpr size_t kCap = 1u << 20;
  struct Case {
    size_t bytes;
    bool kept;
  };
  for (const Case c : {Case{kCap, true}, Case{kCap + 1, false}}) {
    std::string text = "<userDefaultRoot><entry key=\"Good\" type=\"int\">4</entry>";
    const std::string end = "</userDefaultRoot>";
    text += std::string(c.bytes - text.size() - end.size(), ' ') + end;
    ASSERT_EQ(text.size(), c.bytes);
    fs::remove_all(tmp_.path());
    fs::create_directories(tmp_.path());
    std::ofstream(path_, std::ios::binary) << text;
    testsupport::LogCapture log;
    eng::Settings s(path_);
    EXPECT_EQ(s.getInt("Good", -1), c.kept ? 4 : -1) << c.bytes;
    if (c.kept) continue;
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("larger than"), std::string::npos) << log.lines[0];
    s.setInt("Other", 1);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(fs::file_size(path_ + ".damaged"), c.bytes) << "the big file is kept aside as it was";
    EXPECT_EQ(eng::Settings(path_).getInt("Other"), 1);
  }
}

// Folders the engine makes are the player's alone (the umask may narrow, never widen them).
TEST(HostileFolders, MadeFoldersArePrivate) {
  testsupport::TempDir tmp("velmora-hostile-dirs");
  const mode_t old = ::umask(022);
  ASSERT_TRUE(eng::FileUtils::createDirectories(tmp.file("a/b/c")));
  ::umask(old);
  for (const char* sub : {"a", "a/b", "a/b/c"}) {
    struct stat st {};
    ASSERT_EQ(::stat(tmp.file(sub).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
  }
}

}  // namespace
