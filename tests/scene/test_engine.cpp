// The engine context without a renderer: current-engine stacking, the writable directory,
// window-sized layers and scenes, and picture animation through logic-only sprites.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "scene_fixture.h"
#include "support/test_support.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Builds engines without a renderer or real audio, each writing inside a temporary directory, and
// checks what the rest of the code can then rely on. Engines register themselves as the current
// one when made and step back when destroyed, so the tests control lifetimes through blocks and
// unique pointers. Those that need scenes or sprites make the engine first, then step its director
// by hand and look at sizes, boxes and file names.
class EngineTest : public ::testing::Test {
 protected:
  // `sub` keeps engines that live at the same time in separate directories. The path is two levels
  // deep and does not exist yet, so the engine has to create the parents as well.
  EngineConfig config(const std::string& sub = "w") const {
    EngineConfig c;
    c.writablePath = (dir_ / sub / "nested").string();
    c.audio = Audio::Kind::Null;
    c.withRenderer = false;
    c.windowPixels = {640, 960};
    return c;
  }
  // Must stay declared before `dir_`, which is initialised from it.
  testsupport::TempDir tmp_{"velmora-engine"};
  const fs::path dir_ = tmp_.path();
};

TEST_F(EngineTest, MostRecentLiveEngineIsCurrentAndEndingOneRestoresThePrevious) {
  EXPECT_EQ(Engine::tryGet(), nullptr);
  {
    Engine outer(config("outer"));
    EXPECT_EQ(&Engine::get(), &outer);
    {
      Engine inner(config("inner"));
      EXPECT_EQ(&Engine::get(), &inner);
    }
    EXPECT_EQ(&Engine::get(), &outer);
  }
  EXPECT_EQ(Engine::tryGet(), nullptr);
}

// Ending `b` in the middle leaves `c` current. When `c` ends, the chain must skip the dead `b` and
// go back to `a`.
TEST_F(EngineTest, EnginesEndedOutOfOrderLeaveAConsistentChain) {
  auto a = std::make_unique<Engine>(config("a"));
  auto b = std::make_unique<Engine>(config("b"));
  auto c = std::make_unique<Engine>(config("c"));
  b.reset();
  EXPECT_EQ(Engine::tryGet(), c.get());
  c.reset();
  EXPECT_EQ(Engine::tryGet(), a.get());
  a.reset();
  EXPECT_EQ(Engine::tryGet(), nullptr);
}

TEST_F(EngineTest, CreatesTheWritableDirectoryAndOwnsItsServices) {
  Engine e(config());
  EXPECT_TRUE(fs::is_directory(dir_ / "w" / "nested"));
  EXPECT_EQ(e.files().writablePath(), (dir_ / "w" / "nested").string() + "/");
  EXPECT_EQ(e.renderer(), nullptr);
  EXPECT_EQ(e.director().getRenderer(), nullptr);
  EXPECT_EQ(e.director().getWinSize(), (Size{640, 960}));
  EXPECT_EQ(e.settings().path(), e.files().writablePath() + "UserDefault.xml");
  e.audio().setEffectsVolume(0.5f);
  EXPECT_EQ(e.audio().effectsVolume(), 0.5f);
  // Compares addresses: the engine hands out the shared generator itself, not one of its own.
  EXPECT_EQ(&e.random(), &sharedRandom());
}

TEST_F(EngineTest, LayersAndScenesCoverTheWindowAndKeepTheirOrigin) {
  Engine e(config());
  for (NodePtr n : {NodePtr(Scene::create()), NodePtr(Layer::create())}) {
    EXPECT_EQ(n->getContentSize(), (Size{640, 960}));
    EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(n->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
    // If the anchor counted for the position, a node at (0, 0) would have its box start at (-320,
    // -480). Ignoring it keeps the corner at the origin.
    EXPECT_EQ(n->getBoundingBox(), (Rect{0, 0, 640, 960}));
  }
}

TEST_F(EngineTest, ScaleViewShrinksTheRunningSceneTowardItsTopEdge) {
  Engine e(config());
  auto scene = Scene::create();
  e.director().runWithScene(scene);
  scene->setAnchorPoint({0.5f, 1.f});
  scene->setScaleY(1.f);
  // Thirty steps of 1/60 s complete the half second. The pivot lies on the top edge at y = 960, so
  // at 0.8 the height is 768, the bottom rises to 192 and the top stays.
  scene->runAction(ScaleTo::create(0.5f, 1.f, 0.8f));
  for (int i = 0; i < 30; ++i) e.director().step(1.f / 60.f);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);
  const Rect box = scene->getBoundingBox();
  EXPECT_NEAR(box.maxY(), 960, 1e-3f);
  EXPECT_NEAR(box.minY(), 960 - 0.8f * 960, 1e-3f);
  EXPECT_NEAR(box.size.width, 640, 1e-3f);
}

// Without GL, sprites still learn their picture's size, and Animate swaps the file names.
TEST_F(EngineTest, AnimateShowsEachFrameInTurnAndKeepsTheLast) {
  Engine e(config());
  const fs::path pics = dir_ / "pics";
  fs::create_directories(pics);
  // Each picture has its own width, so the sprite's size tells which one it took on.
  const std::pair<const char*, int> kFrames[] = {{"f0.png", 4}, {"f1.png", 6}, {"f2.png", 8}};
  for (const auto& [name, w] : kFrames) {
    Image img;
    img.width = w;
    img.height = 2;
    img.rgba.assign(size_t(w) * 2 * 4, 200);
    ASSERT_TRUE(saveImageFile(img, (pics / name).string(), ImageFormat::PNG));
  }
  // Needed before the first sprite is made, because the pictures are asked for by bare file name.
  e.files().setSearchPaths({pics.string()});
  auto scene = Scene::create();
  e.director().runWithScene(scene);
  auto sprite = Sprite::create("f0.png");
  EXPECT_EQ(sprite->getContentSize(), (Size{4, 2}));
  scene->addChild(sprite);
  // Starting from the last picture makes the check at step 1 meaningful: "f0.png" can only come
  // from the animation.
  sprite->setTexture("f2.png");
  sprite->runAction(Animate::create({"f0.png", "f1.png", "f2.png"}, 0.25f));

  // At 0.25 s a picture lasts 15 steps. Step 20 is 0.33 s, inside the second; step 40 is 0.67 s,
  // inside the third; step 45 is the end at 0.75 s. Step 90 shows that the last picture stays
  // afterwards.
  const std::pair<int, const char*> kSeen[] = {{1, "f0.png"}, {20, "f1.png"}, {40, "f2.png"}, {45, "f2.png"}, {90, "f2.png"}};
  int step = 0;
  for (const auto& [at, name] : kSeen) {
    while (step < at) {
      e.director().step(1.f / 60.f);
      ++step;
    }
    EXPECT_EQ(sprite->getFileName(), name) << "step " << at;
  }
  EXPECT_EQ(sprite->getContentSize(), (Size{8, 2}));
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineTest, MissingPictureLogsAndGivesAnEmptySpriteNotNull) {
  Engine e(config());
  scenetest::LogCatcher log;
  auto sprite = Sprite::create("nowhere.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getContentSize(), (Size{0, 0}));
  // Exactly one line, so a missing picture is reported without repeats, and the caller still gets
  // a sprite it can use.
  EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
