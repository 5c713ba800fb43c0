// Pictures are decoded when a frame first shows them: a sprite made hidden, scaled to nothing
// or in a scene not yet shown has its size (from the file's header) and no pixels.
#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "render/gl_env.h"
#include "support/test_support.h"

using namespace eng;
using eng::test::near;
using eng::test::Rgba;

namespace {

constexpr int kSide = eng::test::kWindowSide;

// Each test gets its own engine whose writable directory and only search path lie in tmp_, so a
// picture written by picture() is found by its bare name in Sprite::create. Tests move time with
// director.step and then read the window's pixels.
class PicturesOnDemand : public ::testing::Test {
 protected:
  void SetUp() override {
    Window* window = eng::test::sharedWindow();
    // A fatal failure here makes gtest skip the test body, while TearDown still runs and resets an
    // engine_ that may be null.
    ASSERT_NE(window, nullptr) << "no headless GL ES 2 context";
    window->makeCurrent();
    EngineConfig c;
    c.writablePath = tmp_.file("writable");
    c.audio = Audio::Kind::Null;
    c.windowPixels = {float(kSide), float(kSide)};
    engine_ = std::make_unique<Engine>(c);
    engine_->files().setSearchPaths({tmp_.str()});
    scene_ = Scene::create();
    engine_->director().runWithScene(scene_);
  }
  // The engine goes first, while the fixture still holds scene_ and the temporary directory still
  // exists.
  void TearDown() override { engine_.reset(); }

  // A picture file of one opaque colour.
  void picture(const std::string& name, int w, int h, Rgba c) {
    Image im;
    im.width = w;
    im.height = h;
    for (int i = 0; i < w * h; ++i)
      for (int k = 0; k < 4; ++k) im.rgba.push_back(uint8_t(c[k]));
    // ASSERT leaves only this helper, not the calling test, and it needs the helper to return
    // void.
    ASSERT_TRUE(saveImageFile(im, tmp_.file(name), ImageFormat::PNG));
  }
  SpritePtr spriteAt(Node& parent, const std::string& name, float x, float y) {
    auto s = Sprite::create(name);
    // With the anchor in the corner, x and y are the picture's lowest pixel: 10 wide at x 20
    // covers columns 20 to 29.
    s->setAnchorPoint({0, 0});
    s->setPosition(x, y);
    parent.addChild(s);
    return s;
  }
  Rgba pixel(int x, int y) { return eng::test::pixelAt(*engine_->renderer(), x, y); }

  testsupport::TempDir tmp_;
  std::unique_ptr<Engine> engine_;
  ScenePtr scene_;
};

TEST_F(PicturesOnDemand, HiddenSpritesHaveTheirSizeAndNoPixelsUntilAFrameShowsThem) {
  picture("red.png", 8, 6, {255, 0, 0, 255});
  picture("green.png", 10, 4, {0, 255, 0, 255});
  picture("blue.png", 4, 4, {0, 0, 255, 255});
  auto hidden = spriteAt(*scene_, "red.png", 0, 0);
  hidden->setVisible(false);
  auto flat = spriteAt(*scene_, "green.png", 20, 0);
  flat->setScale(0.f);
  // A shown sprite under a parent scaled to nothing is not shown either.
  auto folded = Node::create();
  folded->setScaleY(0.f);
  scene_->addChild(folded);
  auto inside = spriteAt(*folded, "blue.png", 40, 0);
  // Checked before any step, so the sizes cannot come from drawing.
  EXPECT_EQ(hidden->getContentSize(), (Size{8, 6}));
  EXPECT_EQ(flat->getContentSize(), (Size{10, 4}));

  Director& director = engine_->director();
  director.step(1.f / 60.f);
  for (const auto& s : {hidden, flat, inside}) EXPECT_FALSE(s->getTexture()->isLoaded()) << s->getFileName();

  hidden->setVisible(true);
  flat->setScale(1.f);
  folded->setScaleY(1.f);
  director.step(1.f / 60.f);
  for (const auto& s : {hidden, flat, inside}) EXPECT_TRUE(s->getTexture()->isLoaded()) << s->getFileName();
  EXPECT_TRUE(near(pixel(2, 2), {255, 0, 0, 255}, 0));
  // Column 25 lies in green's 20 to 29 and column 42 in blue's 40 to 43; row 2 is inside all three
  // pictures.
  EXPECT_TRUE(near(pixel(25, 2), {0, 255, 0, 255}, 0));
  EXPECT_TRUE(near(pixel(42, 2), {0, 0, 255, 255}, 0));

  // Decoded once: without the files, later frames still show the pictures.
  for (const char* name : {"red.png", "green.png", "blue.png"}) std::filesystem::remove(tmp_.file(name));
  // Capturing starts after the files are gone, so a complaint about reading them again would be
  // caught.
  eng::test::LogCapture logs;
  director.step(1.f / 60.f);
  EXPECT_TRUE(logs.lines.empty());
  EXPECT_TRUE(near(pixel(2, 2), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel(42, 2), {0, 0, 255, 255}, 0));
}

TEST_F(PicturesOnDemand, AFadeDecodesTheIncomingScenesPicturesWhileTheOldSceneShows) {
  picture("old.png", kSide, kSide, {0, 0, 255, 255});
  picture("new.png", kSide, kSide, {0, 255, 0, 255});
  picture("later.png", 4, 4, {255, 0, 0, 255});
  spriteAt(*scene_, "old.png", 0, 0);
  Director& director = engine_->director();
  director.step(1.f / 60.f);
  auto next = Scene::create();
  auto shown = spriteAt(*next, "new.png", 0, 0);
  auto later = spriteAt(*next, "later.png", 0, 0);
  later->setVisible(false);
  director.replaceSceneWithFade(next, 1.f);
  director.step(1.f / 60.f);
  EXPECT_TRUE(shown->getTexture()->isLoaded());
  EXPECT_FALSE(later->getTexture()->isLoaded());
  // Still the old scene, under the first of the veil.
  const Rgba first = pixel(kSide / 2, kSide / 2);
  // The old picture has no green and the new one no blue, so zero green means nothing of the new
  // scene shows, and blue above 200 means the veil has barely begun.
  EXPECT_EQ(first[1], 0);
  EXPECT_GT(first[2], 200);
  // With the step above this makes 61/60 of a second, just past the one-second fade.
  for (int i = 0; i < 60; ++i) director.step(1.f / 60.f);
  EXPECT_TRUE(near(pixel(kSide / 2, kSide / 2), {0, 255, 0, 255}, 0));
  EXPECT_FALSE(later->getTexture()->isLoaded());
}

TEST_F(PicturesOnDemand, AMissingOrOutOfRangePictureIsThePlaceholderFromTheStart) {
  picture("fine.png", 2, 2, {255, 255, 255, 255});
  std::filesystem::copy_file(tmp_.file("fine.png"), tmp_.file("trimmed.png"));
  // Twelve bytes hold the 8-byte PNG signature and the first chunk's 4-byte length, but neither
  // width nor height.
  std::filesystem::resize_file(tmp_.file("trimmed.png"), 12);   // no header left
  for (const char* name : {"absent.png", "trimmed.png"}) {
    // A new capture for each name, so the single expected line belongs to that name alone.
    eng::test::LogCapture logs;
    auto s = Sprite::create(name);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_TRUE(s->getTexture()->isPlaceholder()) << name;
    // No frame has been drawn, yet the placeholder already counts as loaded, unlike a real picture
    // waiting to be shown.
    EXPECT_TRUE(s->getTexture()->isLoaded()) << name;
    EXPECT_EQ(s->getContentSize(), (Size{32, 32})) << name;
    EXPECT_EQ(logs.lines.size(), 1u) << name;
  }
}

}  // namespace
