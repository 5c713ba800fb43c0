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
  void write(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }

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
  EXPECT_TRUE(log_.lines.empty());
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
    log_.lines.clear();
    write(content);
    eng::Settings s(path_);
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

TEST_F(SettingsTest, FlushIntoMissingDirectoryFailsWithALogLine) {
  eng::Settings s((dir_ / "gone" / "UserDefault.xml").string());
  s.setInt("k", 1);
  EXPECT_FALSE(s.flush());
  EXPECT_FALSE(log_.lines.empty());
}

}  // namespace
