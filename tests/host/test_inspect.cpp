// The headless player's views, each on a small world of its own: the lines of a scene tree
// (kinds, files, places in design points, depth and drawing order, visibility and opacity
// through the ancestors, world scale, a skeleton's animation), the listing of a folder, the
// hash of a pixel buffer and the number format they all share.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/particles/particle_system.h"
#include "engine/scene/engine.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/menu.h"
#include "engine/ui/scroll_view.h"
#include "host/inspect.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(Inspect, NumbersHaveAtMostThreeDecimalsAndNoTrailingNoise) {
  struct Case {
    double value;
    const char* text;
  };
  constexpr Case kCases[] = {
      {0, "0"},          {1, "1"},         {-12, "-12"},       {0.5, "0.5"},       {0.1f, "0.1"},
      {2.0 / 3, "0.667"}, {-12.125, "-12.125"}, {1234.5678, "1234.568"}, {-0.0001, "0"}, {-0.0, "0"},
      {99.9996, "100"},  {1e7, "10000000"},
  };
  for (const Case& c : kCases) EXPECT_EQ(host::formatNumber(c.value), c.text) << c.value;
}

TEST(Inspect, HashIsFnv1aOfTheBytes) {
  EXPECT_EQ(host::hashHex({}), "cbf29ce484222325");
  EXPECT_EQ(host::hashHex({'a'}), "af63dc4c8601ec8c");
  EXPECT_EQ(host::hashHex({'f', 'o', 'o', 'b', 'a', 'r'}), "85944171f73967e8");
  EXPECT_NE(host::hashHex({1, 2}), host::hashHex({2, 1}));
}

class InspectTree : public ::testing::Test {
 protected:
  InspectTree() {
    eng::EngineConfig c;
    c.writablePath = tmp_.file("data");
    c.audio = eng::Audio::Kind::Null;
    c.withRenderer = false;
    c.windowPixels = {384, 512};   // half the design size: a design point is half a pixel
    engine_ = std::make_unique<eng::Engine>(c);
  }
  testsupport::TempDir tmp_{"velmora_inspect"};
  testsupport::LogCapture log_;   // the pictures and the description are missing on purpose
  std::unique_ptr<eng::Engine> engine_;
};

TEST_F(InspectTree, ListsEveryNodeBeforeItsChildrenInDrawingOrder) {
  const std::string json = std::string(VELMORA_TEST_DATA) + "/skeleton/tiny.json";
  const std::string atlas = std::string(VELMORA_TEST_DATA) + "/skeleton/tiny.atlas";

  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();
  scene->addChild(layer, 0, 1);

  auto group = eng::Node::create();   // faded to half, doubled, its children cascade
  group->setPosition(100, 50);
  group->setScale(2.f, 3.f);
  group->setOpacity(128);
  group->setCascadeOpacityEnabled(true);
  layer->addChild(group, 0);
  auto star = eng::Sprite::create("star.png");
  star->setPosition(5, 5);
  star->setScale(0.25f);
  group->addChild(star, 0, 5);

  auto back = eng::Sprite::create("back.png");   // drawn first, though added after the group
  back->setPosition(10.25f, 20);
  layer->addChild(back, -1);

  auto hidden = eng::Node::create();
  hidden->setVisible(false);
  hidden->setPosition(-0.0001f, 7.0005f);
  layer->addChild(hidden, 3);
  hidden->addChild(eng::ParticleSystem::create("fx.plist"), 0);
  auto dancing = eng::SkeletonAnimation::create(json, atlas);
  ASSERT_TRUE(dancing->isValid());
  ASSERT_TRUE(dancing->setAnimation(0, "idle", true));
  hidden->addChild(dancing, 1);
  hidden->addChild(eng::SkeletonAnimation::create(json, atlas), 2);

  const std::vector<std::string> expected = {
      "node 0 scene picture=- x=384 y=512 z=0 tag=-1 visible=1 opacity=255 scale=1",
      "node 1 layer picture=- x=384 y=512 z=0 tag=1 visible=1 opacity=255 scale=1",
      "node 2 sprite picture=back.png x=20.5 y=40 z=-1 tag=-1 visible=1 opacity=255 scale=1",
      "node 2 node picture=- x=200 y=100 z=0 tag=-1 visible=1 opacity=128 scale=2",
      "node 3 sprite picture=star.png x=220 y=130 z=0 tag=5 visible=1 opacity=128 scale=0.5",
      "node 2 node picture=- x=0 y=14.001 z=3 tag=-1 visible=0 opacity=255 scale=1",
      "node 3 particles picture=fx.plist x=0 y=14.001 z=0 tag=-1 visible=0 opacity=255 scale=1",
      "node 3 skeleton picture=" + json + " x=0 y=14.001 z=1 tag=-1 visible=0 opacity=255 scale=1 anim=idle",
      "node 3 skeleton picture=" + json + " x=0 y=14.001 z=2 tag=-1 visible=0 opacity=255 scale=1 anim=-",
  };
  EXPECT_EQ(host::describeTree(*scene, {0.5f, 0.5f}), expected);
}

TEST_F(InspectTree, PlacesAreAnchorPointsInDesignPointsOfEachAxis) {
  auto scene = eng::Scene::create();
  auto sprite = eng::Sprite::create();
  sprite->setContentSize({40, 20});
  sprite->setAnchorPoint({1.f, 0.f});   // the bottom-right corner stands at the position
  sprite->setPosition(120, 60);
  sprite->setRotation(90);              // turning about the anchor leaves it where it is
  scene->addChild(sprite);
  const std::vector<std::string> lines = host::describeTree(*scene, {0.625f, 0.75f});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "node 1 sprite picture=- x=192 y=80 z=0 tag=-1 visible=1 opacity=255 scale=1");
}

// The kinds scripts match on, as the README lists them.
TEST_F(InspectTree, NamesEveryKindOfNode) {
  auto item = eng::MenuItemImage::create("a.png", "b.png");
  const std::pair<eng::NodePtr, const char*> kCases[] = {
      {eng::Node::create(), "node"},
      {eng::Scene::create(), "scene"},
      {eng::Layer::create(), "layer"},
      {eng::Sprite::create(), "sprite"},
      {eng::Menu::create({}), "menu"},
      {item, "menuitem"},
      {eng::MenuItemToggle::create({item}), "toggle"},
      {eng::ScrollView::create(), "scrollview"},
      {eng::Button::create("a.png"), "button"},
      {eng::ParticleSystem::create("fx.plist"), "particles"},
      {eng::SkeletonAnimation::create("none.json", "none.atlas"), "skeleton"},
  };
  for (const auto& [node, kind] : kCases) EXPECT_STREQ(node->getKindName(), kind);
  EXPECT_EQ(eng::SkeletonAnimation::create("none.json", "none.atlas")->getSourceFile(), "none.json")
      << "a damaged skeleton still says what it was made from";
}

TEST(InspectFiles, ListsEveryFileBelowTheFolderByNameWithItsSize) {
  testsupport::TempDir dir("velmora_inspect_files");
  std::ofstream(dir.file("my_image.jpg")) << "12345";
  std::ofstream(dir.file("UserDefault.xml")) << "";
  fs::create_directories(dir.path() / "Resources/deep");
  fs::create_directories(dir.path() / "empty");
  std::ofstream(dir.file("Resources/deep/a.png")) << "xy";
  std::ofstream(dir.file("Resources/b.png")) << "abc";
  const std::vector<std::string> expected = {
      "file Resources/b.png 3",
      "file Resources/deep/a.png 2",
      "file UserDefault.xml 0",
      "file my_image.jpg 5",
  };
  EXPECT_EQ(host::describeFiles(dir.str()), expected);
  EXPECT_TRUE(host::describeFiles(dir.file("nowhere")).empty());
}

// A file's name is the player's (or anyone's who can write the folder): a newline in it must
// not end the line and forge one of the player's own, nor may an escape reach the terminal.
TEST(InspectFiles, EscapesEveryByteOfANameThatIsNotPrintableAscii) {
  testsupport::TempDir dir("velmora_inspect_names");
  struct Case {
    const char* name;
    const char* shown;
  };
  constexpr Case kCases[] = {
      {"x\nscene MainScreen", "x\\x0ascene MainScreen"},
      {"\x1b[2Jwiped", "\\x1b[2Jwiped"},
      {"tab\tcr\r", "tab\\x09cr\\x0d"},
      {"\xc3\xa9t\xc3\xa9.png", "\\xc3\\xa9t\\xc3\\xa9.png"},
      {"del\x7f", "del\\x7f"},
      {"plain name.png", "plain name.png"},
  };
  std::vector<std::string> expected;
  for (const Case& c : kCases) {
    std::ofstream(dir.path() / c.name) << "abc";
    expected.push_back(std::string("file ") + c.shown + " 3");
  }
  fs::create_directories(dir.path() / "sub\ndir");
  std::ofstream(dir.path() / "sub\ndir" / "f") << "";
  expected.push_back("file sub\\x0adir/f 0");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> lines = host::describeFiles(dir.str());
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, expected);
}

}  // namespace

TEST(Inspect, MemoryLineReadsTheResidentAndPeakFigures) {
  struct Case {
    const char* status;
    const char* line;
  };
  constexpr Case kCases[] = {
      {"Name:\tvelmora2\nVmHWM:\t  204800 kB\nVmRSS:\t  130560 kB\n", "memory: rss 128 MB, peak 200 MB"},
      // Rounded to the nearest megabyte; the first line counts as well as any other.
      {"VmRSS:\t1535 kB\nVmHWM:\t1536 kB\n", "memory: rss 1 MB, peak 2 MB"},
      {"VmRSS:\t100 kB\n", "memory: unknown"},
      {"VmRSS:\tlots kB\nVmHWM:\t100 kB\n", "memory: unknown"},
      // A key must start its line: "XVmRSS" is not VmRSS.
      {"XVmRSS:\t100 kB\nVmHWM:\t100 kB\n", "memory: unknown"},
      {"", "memory: unknown"},
  };
  for (const Case& c : kCases) EXPECT_EQ(host::memoryLine(c.status), c.line) << c.status;
}
