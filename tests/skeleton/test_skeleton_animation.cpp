// The skeleton node: loading, tracks driven by the director's step, and what it draws, read
// back from real GL (llvmpipe under the offscreen driver).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/image.h"
#include "engine/scene/director.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "render/gl_env.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(VELMORA_TEST_DATA) + "/skeleton/";
// These must stay below kData: objects in one source file are initialised in the order they are
// defined, and both are built from it.
const std::string kJson = kData + "tiny.json", kAtlas = kData + "tiny.atlas";

class SkeletonNodeTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the log capture exists before the director and is
  // destroyed after it. The step of zero seconds runs the director once with the scene in place
  // without using up any animation time.
  SkeletonNodeTest() : director(nullptr, eng::Size{768, 1024}) {
    scene = eng::Scene::create();
    director.runWithScene(scene);
    director.step(0.f);
  }
  eng::test::LogCapture log;
  eng::Director director;
  eng::ScenePtr scene;
};

TEST_F(SkeletonNodeTest, ListsItsAnimationsWithDurationsInFileOrder) {
  auto s = eng::SkeletonAnimation::create(kJson, kAtlas, 1.f);
  ASSERT_TRUE(s->isValid());
  // Compared as a whole vector, so order counts as well as content. An animation that lasts no
  // time, such as idle, must still be listed.
  const std::vector<std::pair<std::string, float>> want = {{"idle", 0.f}, {"animation1", 1.f}, {"animation2", 0.5f}};
  EXPECT_EQ(s->animations(), want);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SkeletonNodeTest, PlaysTheFirstAnimationThenLoopsTheQueuedOne) {
  // As the closing scene sets up its two skeletons.
  auto s = eng::SkeletonAnimation::create(kJson, kAtlas, 1.f);
  ASSERT_TRUE(s->setAnimation(0, "animation1", false));
  s->setScale(2.f);
  scene->addChild(s, 1);
  // Queued with no delay behind a one-shot, so it takes over when animation1 ends at 1 s, which is
  // 60 steps of 1/60 s.
  ASSERT_TRUE(s->addAnimation(0, "animation2", true, 0.f));
  // The root grows from 1 to 3 over the 0.5 s of animation2. Step 84 is 24 steps or 0.4 s into it,
  // giving 2.6; step 96 is 0.6 s in, which wraps to 0.1 s and gives 1.4. The node's own scale of 2
  // must not appear in these values.
  const struct { int steps; const char* current; float rootScale; } rows[] = {
      {59, "animation1", 1.f}, {61, "animation2", 1.f + 2.f * (1.f / 60.f) / 0.5f},
      {84, "animation2", 1.f + 2.f * 0.4f / 0.5f}, {96, "animation2", 1.f + 2.f * 0.1f / 0.5f}};
  int done = 0;
  for (const auto& r : rows) {
    // The counter carries over between rows, so the step numbers are totals since the start and
    // the rows must stay in ascending order.
    for (; done < r.steps; ++done) director.step(1.f / 60.f);
    EXPECT_EQ(s->currentAnimation(0), r.current) << r.steps;
    eng::SkeletonAnimation::BonePose root{};
    ASSERT_TRUE(s->bonePose("root", root));
    EXPECT_NEAR(root.scaleX, r.rootScale, 2e-3f) << r.steps;
  }
}

TEST_F(SkeletonNodeTest, BonePoseIsInTheNodesSpaceWithTheLoadScale) {
  // The load scale multiplies positions but leaves rotation and bone scale alone: the hand at (10,
  // 20) moves to (20, 40) at scale 2, still turned by 90 degrees with scale 1.
  const struct { float scale; eng::SkeletonAnimation::BonePose hand; } cases[] = {
      {1.f, {10, 20, 90, 1, 1}}, {2.f, {20, 40, 90, 1, 1}}, {0.5f, {5, 10, 90, 1, 1}}};
  for (const auto& t : cases) {
    auto s = eng::SkeletonAnimation::create(kJson, kAtlas, t.scale);
    eng::SkeletonAnimation::BonePose got{};
    ASSERT_TRUE(s->bonePose("hand", got));
    EXPECT_NEAR(got.x, t.hand.x, 1e-4f) << t.scale;
    EXPECT_NEAR(got.y, t.hand.y, 1e-4f) << t.scale;
    EXPECT_NEAR(got.rotation, t.hand.rotation, 1e-4f) << t.scale;
    EXPECT_NEAR(got.scaleX, 1.f, 1e-5f);
    EXPECT_NEAR(got.scaleY, 1.f, 1e-5f);
    // An unknown bone name is reported through the return value.
    EXPECT_FALSE(s->bonePose("tail", got));
  }
}

TEST_F(SkeletonNodeTest, DamagedOrMissingFilesGiveAnEmptySkeletonAndOneLine) {
  const testsupport::TempDir tmp("velmora-skel");
  const fs::path& dir = tmp.path();
  const std::string badJson = (dir / "bad.json").string(), badAtlas = (dir / "bad.atlas").string();
  // Well-formed JSON whose content is wrong: a bone name has to be a string.
  std::ofstream(badJson) << "{\"bones\": [ {\"name\": 3} ]}";
  // The region has a position but no size, which the atlas parser refuses.
  std::ofstream(badAtlas) << "page.png\nregion\n  xy: 1, 1\n";
  // One of the two files is bad in each row and the other is the intact fixture, so the logged
  // path shows which one was blamed.
  const struct { const char* what; std::string json, atlas, named; } cases[] = {
      {"damaged JSON", badJson, kAtlas, badJson},
      {"damaged atlas", kJson, badAtlas, badAtlas},
      {"missing JSON", "/nonexistent/a.json", kAtlas, "/nonexistent/a.json"},
      {"missing atlas", kJson, "/nonexistent/a.atlas", "/nonexistent/a.atlas"},
  };
  for (const auto& t : cases) {
    log.lines.clear();
    // create returns a node even when loading fails. Callers can keep using it without a null
    // check, and the calls below must then refuse quietly or do nothing.
    auto s = eng::SkeletonAnimation::create(t.json, t.atlas, 1.f);
    EXPECT_FALSE(s->isValid()) << t.what;
    ASSERT_EQ(log.lines.size(), 1u) << t.what;
    EXPECT_NE(log.lines[0].find(t.named), std::string::npos) << log.lines[0];
    EXPECT_TRUE(s->animations().empty()) << t.what;
    EXPECT_FALSE(s->setAnimation(0, "animation1", true)) << t.what;
    EXPECT_FALSE(s->addAnimation(0, "animation2", true, 0.f)) << t.what;
    eng::SkeletonAnimation::BonePose p{};
    EXPECT_FALSE(s->bonePose("root", p)) << t.what;
    // An empty skeleton must also get through a director step as part of a running scene.
    scene->addChild(s);
    director.step(0.1f);
    EXPECT_EQ(s->currentAnimation(0), "") << t.what;
    // Takes the node out again so that the next case starts with the scene as it was.
    s->removeFromParent();
  }
}

TEST_F(SkeletonNodeTest, AttachmentsWithoutARegionAreNamedOnceAndSkipped) {
  const testsupport::TempDir tmp("velmora-skel-missing");
  const fs::path& dir = tmp.path();
  const std::string atlas = (dir / "few.atlas").string();
  // This atlas is sound but holds only the body. The pictures of the open and the closed hand are
  // absent, so the skeleton stays valid and both gaps are reported together in a single line.
  std::ofstream(atlas) << "tiny.png\nsize: 64,32\nbody\n  xy: 0, 0\n  size: 20, 20\n";
  auto s = eng::SkeletonAnimation::create(kJson, atlas, 1.f);
  EXPECT_TRUE(s->isValid());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("2 attachments"), std::string::npos) << log.lines[0];
}

// Pixels: the fixture's page painted with a blue body and white hands.
class SkeletonPixels : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can use the engine and the
  // skeleton without checking them.
  void SetUp() override {
    eng::Window* window = eng::test::sharedWindow();
    ASSERT_NE(window, nullptr) << "no headless GL ES 2 context";
    window->makeCurrent();
    // The atlas names its page tiny.png without a directory, so the copies are put in the same
    // folder as the page painted below.
    fs::copy_file(kJson, dir_ / "tiny.json", fs::copy_options::overwrite_existing);
    fs::copy_file(kAtlas, dir_ / "tiny.atlas", fs::copy_options::overwrite_existing);
    eng::Image page;
    page.width = 64;
    page.height = 32;
    // Zero bytes are transparent, so the page stays empty between the regions and sampling beside
    // a region would show up as missing colour.
    page.rgba.assign(64 * 32 * 4, 0);
    auto fill = [&](int x0, int y0, int w, int h, eng::test::Rgba c) {
      // Rows follow one another from the top with four bytes per pixel: (24, 1) starts at byte (64
      // + 24) * 4 = 352.
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
          for (int k = 0; k < 4; ++k) page.rgba[size_t((y * 64 + x) * 4 + k)] = uint8_t(c[k]);
    };
    fill(0, 0, 20, 20, {0, 0, 255, 255});       // body
    fill(24, 0, 8, 8, {255, 255, 255, 255});    // hand_open
    // The upright picture is 8 x 6, so its packed rectangle is 6 wide and 8 high.
    fill(40, 0, 6, 8, {255, 255, 255, 255});    // hand_fist, packed turned
    ASSERT_TRUE(eng::saveImageFile(page, (dir_ / "tiny.png").string(), eng::ImageFormat::PNG));

    eng::EngineConfig c;
    c.writablePath = (dir_ / "w").string();
    c.audio = eng::Audio::Kind::Null;
    c.windowPixels = {float(eng::test::kWindowSide), float(eng::test::kWindowSide)};
    engine_ = std::make_unique<eng::Engine>(c);
    scene_ = eng::Scene::create();
    engine_->director().runWithScene(scene_);
    engine_->director().step(0.f);
    skeleton_ = eng::SkeletonAnimation::create((dir_ / "tiny.json").string(), (dir_ / "tiny.atlas").string(), 1.f);
    ASSERT_TRUE(skeleton_->isValid());
    // Places the skeleton's origin at pixel (64, 64); the sample points in the tests are counted
    // from there.
    skeleton_->setPosition(64, 64);
    scene_->addChild(skeleton_);
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that stopped early. Resetting an empty pointer does
    // nothing, so that case needs no check.
    skeleton_.reset();
    engine_.reset();
  }
  // Draws the scene in its current pose over opaque black and returns the colours at the given
  // points, in the order asked for. It does not advance time, so callers step the director first
  // when they want a new pose.
  std::vector<eng::test::Rgba> draw(const std::vector<std::pair<int, int>>& at) {
    eng::Renderer& r = *engine_->renderer();
    r.beginFrame(eng::test::kWindowSide, eng::test::kWindowSide, {0, 0, 0, 1});
    // With the identity transform and a frame as large as the window, scene units and pixels
    // coincide.
    scene_->visit(r, eng::Affine::identity(), 255);
    std::vector<eng::test::Rgba> out;
    // Pixels are read while the frame is still open, before endFrame.
    for (auto [x, y] : at) out.push_back(eng::test::pixelAt(r, x, y));
    r.endFrame();
    return out;
  }
  // Must be declared before dir_, which is initialised from its path. It is also destroyed after
  // the engine, whose writable path lies inside this directory.
  testsupport::TempDir tmp_{"velmora-skel-pixels"};
  const fs::path dir_ = tmp_.path();
  std::unique_ptr<eng::Engine> engine_;
  eng::ScenePtr scene_;
  std::shared_ptr<eng::SkeletonAnimation> skeleton_;
};

constexpr eng::test::Rgba kBlack{0, 0, 0, 255}, kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255};

// With the origin at (64, 64) the body covers x 54 to 74 and y 64 to 84, and the hand x 70 to 78
// and y 80 to 88. So (76, 86) lies on the hand alone, (72, 82) on both, and the last two points
// lie left and right of the body.
TEST_F(SkeletonPixels, SetupPoseDrawsSlotsInOrderWithTheirColours) {
  // Body: 20 x 20 around (0, 10) on the root; hand: 8 x 8 around the hand bone at (10, 20),
  // white picture times the slot's red.
  const auto px = draw({{60, 70}, {64, 66}, {76, 86}, {72, 82}, {50, 70}, {80, 70}});
  EXPECT_TRUE(eng::test::near(px[0], kBlue, 1));
  EXPECT_TRUE(eng::test::near(px[1], kBlue, 1));
  EXPECT_TRUE(eng::test::near(px[2], kRed, 1)) << "hand beside the body";
  EXPECT_TRUE(eng::test::near(px[3], kRed, 1)) << "hand drawn over the body";
  EXPECT_TRUE(eng::test::near(px[4], kBlack, 0));
  EXPECT_TRUE(eng::test::near(px[5], kBlack, 0));
}

TEST_F(SkeletonPixels, OpacityAndTimelinesChangeWhatIsDrawn) {
  // 128 of 255 is about one half, so full blue or red over black comes out near 128, while the
  // frame itself stays opaque.
  skeleton_->setOpacity(128);
  auto px = draw({{60, 70}, {76, 86}});
  EXPECT_TRUE(eng::test::near(px[0], {0, 0, 128, 255}, 2));
  EXPECT_TRUE(eng::test::near(px[1], {128, 0, 0, 255}, 2));
  skeleton_->setOpacity(255);

  // animation2 hides the body from 0.4 s.
  ASSERT_TRUE(skeleton_->setAnimation(0, "animation2", false));
  // By now the root has grown to 2.8, so the body would cover the sampled point if its slot were
  // still shown.
  engine_->director().step(0.45f);
  px = draw({{60, 70}});
  EXPECT_TRUE(eng::test::near(px[0], kBlack, 0));

  // animation1 at its end: the closed hand, fully transparent (colour key 0000ff00).
  ASSERT_TRUE(skeleton_->setAnimation(0, "animation1", false));
  // The full second puts the hand at (-6, 2), which is pixel (58, 66), in front of the body. A
  // blue pixel there therefore means that the hand adds nothing.
  engine_->director().step(1.f);
  eng::SkeletonAnimation::BonePose hand{};
  ASSERT_TRUE(skeleton_->bonePose("hand", hand));
  px = draw({{64 + int(hand.x), 64 + int(hand.y)}, {60, 70}});
  EXPECT_TRUE(eng::test::near(px[0], kBlue, 1)) << "the hand faded out over the body";
  // This also shows that the body returns: the hidden slot of animation2 must not carry over into
  // the next animation.
  EXPECT_TRUE(eng::test::near(px[1], kBlue, 1));
}

TEST_F(SkeletonPixels, ATurnedRegionFillsItsAttachment) {
  // animation1 at 0.5 s: the closed hand (a region packed turned, 8 x 6 inside 8 x 8 with one
  // blank row below) on the hand bone at (14 - 14.14, 2 + 14.14), colour (0.5, 0, 0.5, 0.5).
  ASSERT_TRUE(skeleton_->setAnimation(0, "animation1", false));
  engine_->director().step(0.5f);
  eng::SkeletonAnimation::BonePose hand{};
  ASSERT_TRUE(skeleton_->bonePose("hand", hand));
  // Rounded to the nearest pixel: (-0.14, 16.14) gives the centre (64, 80), which is still over
  // the body.
  const int cx = 64 + int(std::lround(hand.x)), cy = 64 + int(std::lround(hand.y));
  // Over the blue body: 64 + 255 x 0.5 of blue underneath.
  const auto px = draw({{cx, cy}, {cx + 6, cy}});
  // The hand adds 255 x 0.5 x 0.5, about 64, to red and to blue; half of the body's blue, 128,
  // shows through and makes 192.
  EXPECT_TRUE(eng::test::near(px[0], {64, 0, 64 + 128, 255}, 3));
  // The hand is turned by an odd multiple of 45 degrees here, so its corners reach 4 x 1.414,
  // about 5.7 pixels, from the centre. Six pixels to the right is just past that and still on the
  // body.
  EXPECT_TRUE(eng::test::near(px[1], kBlue, 1)) << "outside the 8 x 8 hand";
}

}  // namespace
