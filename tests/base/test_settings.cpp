#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/files/settings.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmora-settings-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "UserDefault.xml").string();
    previous_ = eng::setLogSink([this](const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    eng::setLogSink(previous_);
    fs::remove_all(dir_);
  }
  void write(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }

  fs::path dir_;
  std::string path_;
  std::vector<std::string> lines_;
  eng::LogSink previous_;
};

TEST_F(SettingsTest, MissingFileGivesDefaultsSilently) {
  eng::Settings s(path_);
  EXPECT_EQ(s.getFloat("ScaleRatio", 0.5f), 0.5f);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(SettingsTest, EveryTypeRoundTrips) {
  {
    eng::Settings s(path_);
    s.setFloat("ScaleRatio", 0.8f);
    s.setFloat("tiny", 1.17549435e-38f);
    s.setInt("count", -42);
    s.setBool("on", true);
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
  EXPECT_TRUE(lines_.empty());
}

TEST_F(SettingsTest, DamagedFilesFallBackToDefaultsAndStayUntouched) {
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
    lines_.clear();
    write(content);
    eng::Settings s(path_);
    EXPECT_EQ(s.getFloat("ScaleRatio", 1.f), 1.f) << content;
    EXPECT_EQ(lines_.size(), 1u) << content;
    if (!lines_.empty()) {
      EXPECT_NE(lines_[0].find(path_), std::string::npos) << lines_[0];
    }
    EXPECT_EQ(readAll(path_), content);   // the player's file is not overwritten by reading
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

TEST_F(SettingsTest, FlushIntoMissingDirectoryFailsWithALogLine) {
  eng::Settings s((dir_ / "gone" / "UserDefault.xml").string());
  s.setInt("k", 1);
  EXPECT_FALSE(s.flush());
  EXPECT_FALSE(lines_.empty());
}

}  // namespace
