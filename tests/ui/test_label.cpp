// Labels without drawing: which font file a family resolves to, and how big the text is.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/ui/label.h"
#include "ui_fixture.h"

namespace {

using eng::Label;
using eng::Size;

TEST(LabelFont, ArialResolvesToALiberationFontFile) {
  const std::string file = Label::resolveFontFile("Arial");
  EXPECT_NE(file.find("Liberation"), std::string::npos) << file;
  EXPECT_TRUE(eng::FileUtils::isFileExist(file)) << file;
}

// Both lookups run under the same sink and may log one line between them, so the second has to
// give the same file silently.
TEST(LabelFont, AMissingFamilyFallsBackToASansFontWithOneLogLine) {
  std::vector<std::string> lines;
  const auto previous = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
  const std::string file = Label::resolveFontFile("No Such Family Velmora");
  const std::string again = Label::resolveFontFile("No Such Family Velmora");
  // Put back before the checks: the sink refers to the local vector, and a failing ASSERT returns
  // from the test at once.
  eng::setLogSink(previous);
  EXPECT_TRUE(eng::FileUtils::isFileExist(file)) << file;
  EXPECT_EQ(again, file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("No Such Family Velmora"), std::string::npos);
}

class LabelTest : public uitest::EngineFixture {};

// The empty box leaves the size to the text. One line at size 50 is at least 50 high, so a height
// under 100 also rules out a second line.
TEST_F(LabelTest, TheSplashLabelHasTheSizeOfItsText) {
  auto label = Label::createWithSystemFont("Loading...", "Arial", 50.f, Size{}, eng::TextHAlign::Left,
                                           eng::TextVAlign::Top);
  const Size s = label->getContentSize();
  EXPECT_GT(s.width, 100.f);
  EXPECT_GE(s.height, 50.f);
  EXPECT_LT(s.height, 100.f);
  EXPECT_EQ(label->getString(), "Loading...");
  EXPECT_EQ(label->getAnchorPoint(), (eng::Vec2{0.5f, 0.5f}));
}

TEST_F(LabelTest, LinesBoxesAndWrappingShapeTheSize) {
  // One line's height is measured, not written down, so the rows below hold for whichever font
  // file Arial resolves to.
  const float one = Label::createWithSystemFont("Velmora", "Arial", 30.f)->getContentSize().height;
  struct Row {
    const char* name;
    const char* text;
    Size box;
    float minHeight, maxHeight;
    float width;   // 0: not checked
  } const rows[] = {
      {"two lines", "Velmora\nTwo", {}, 2 * one, 2 * one, 0},
      {"a box is the size", "Velmora", {300, 120}, 120, 120, 300},
      {"wraps to the box width", "one two three four five six", {120, 0}, 3 * one, 6 * one, 120},
      {"empty text has no size", "", {}, 0, 0, 0},
  };
  // An empty box takes the text's size, and 300 x 120 is kept as given. A box of 120 x 0 fixes the
  // width and lets the height grow, here to between three and six lines.
  for (const Row& r : rows) {
    auto label = Label::createWithSystemFont(r.text, "Arial", 30.f, r.box);
    const Size s = label->getContentSize();
    EXPECT_GE(s.height, r.minHeight) << r.name;
    EXPECT_LE(s.height, r.maxHeight) << r.name;
    if (r.width > 0) {
      EXPECT_EQ(s.width, r.width) << r.name;
    }
  }
}

TEST_F(LabelTest, ChangingTheTextResizesTheLabel) {
  auto label = Label::createWithSystemFont("ab", "Arial", 30.f);
  const float narrow = label->getContentSize().width;
  label->setString("abababab");
  // Four times the letters must give more than three times the width, which leaves room for
  // rounding or padding. The colour change after it must keep the new size.
  EXPECT_GT(label->getContentSize().width, 3 * narrow);
  label->setTextColor({255, 0, 0, 255});
  EXPECT_GT(label->getContentSize().width, 3 * narrow);
}

// The size -5 is replaced by 12, with one log line to say so.
TEST_F(LabelTest, ARefusedSizeIsLoggedAndReplaced) {
  std::vector<std::string> lines;
  const auto previous = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
  auto label = Label::createWithSystemFont("x", "Arial", -5.f);
  eng::setLogSink(previous);
  EXPECT_GT(label->getContentSize().height, 0.f);
  EXPECT_EQ(label->getSystemFontSize(), 12.f);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
