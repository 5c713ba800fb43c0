// The emitter node: its life in a running scene (director steps only), and what it draws,
// read back from real GL (llvmpipe under the offscreen driver).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/particles/particle_config.h"
#include "engine/particles/particle_system.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "render/gl_env.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// One sixteenth is exact in binary, so sixteen steps add up to exactly one second and particle
// counts can be compared per frame.
constexpr float kDt = 1.f / 16.f;
// Its values set the frame numbers below: 8 particles per second, 2 seconds of life (32 frames)
// and 3 seconds of emission (48 frames).
const std::string kFixture = std::string(VELMORA_TEST_DATA) + "/particles/steady.plist";

// Drives emitters through a director with a scene of its own; the tests look at counts, flags and
// parents, never at pixels.
class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystemTest() : director(nullptr, eng::Size{768, 1024}) {
    scene = eng::Scene::create();
    director.runWithScene(scene);
    // A step of zero length passes no time, so the frames counted by steps() start from zero.
    director.step(0.f);
    // The shared generator outlives a single test; seeding it here gives each test the same
    // sequence whatever ran before.
    eng::sharedRandom().seed(99);
  }
  // The count is relative. Tests with a table of absolute frames keep the last frame reached and
  // pass the difference.
  void steps(int n) {
    for (int i = 0; i < n; ++i) director.step(kDt);
  }
  // As the game's helper adds an emitter: position, z, then the two flags.
  eng::ParticleSystemPtr add(const std::string& file, bool stopAtOnce, bool removeWhenDone) {
    // Creation already places the node where the file says, so the position set next replaces
    // that. The flags come last, when the node is in the scene and before any step has run.
    auto p = eng::ParticleSystem::create(file);
    p->setPosition(100, 100);
    scene->addChild(p, 3);
    if (removeWhenDone) p->setAutoRemoveOnFinish(true);
    if (stopAtOnce) p->stopSystem();
    return p;
  }
  // Declared first, hence built before the director and destroyed after it.
  eng::test::LogCapture log;
  eng::Director director;
  eng::ScenePtr scene;
};

TEST_F(ParticleSystemTest, ReadsItsFileAndStartsWhereTheFileSays) {
  auto p = eng::ParticleSystem::create(kFixture);
  EXPECT_TRUE(p->isValid());
  EXPECT_TRUE(p->isActive());
  EXPECT_EQ(p->getDuration(), 3.f);
  EXPECT_EQ(p->getPosition(), (eng::Vec2{160, 240}));
  EXPECT_EQ(p->getPositionType(), eng::ParticleSystem::PositionType::Free);
  EXPECT_EQ(p->getParticleCount(), 0u);
  EXPECT_TRUE(log.lines.empty());
}

// Time reaches an emitter through the running scene. The second spent outside it must leave no
// trace: 16 steps after being added the count is 8, where 16 would mean that the earlier steps had
// been made up.
TEST_F(ParticleSystemTest, AdvancesOnlyInTheDirectorsStepWhileRunning) {
  auto p = eng::ParticleSystem::create(kFixture);
  p->update(0.f);
  EXPECT_EQ(p->getParticleCount(), 0u);
  steps(16);   // not in the scene yet: nothing happens
  EXPECT_EQ(p->getParticleCount(), 0u);
  scene->addChild(p);
  steps(16);
  EXPECT_EQ(p->getParticleCount(), 8u);
}

// A particle is born every second frame, so the 24th and last appears at frame 48 and lives 32
// frames. Frame 79 still shows it, and in step 80 it dies and the node leaves the scene.
TEST_F(ParticleSystemTest, RemovesItselfOnceEmissionAndTheLastParticleAreOver) {
  auto p = add(kFixture, false, true);
  const struct { int frame; bool inScene; size_t count; } timeline[] = {
      {16, true, 8}, {48, true, 16}, {79, true, 1}, {80, false, 0}, {100, false, 0}};
  int done = 0;
  for (const auto& t : timeline) {
    steps(t.frame - done);
    done = t.frame;
    // The local pointer keeps the node alive after its removal, so its parent and count can still
    // be read.
    EXPECT_EQ(p->getParent() != nullptr, t.inScene) << "frame " << t.frame;
    EXPECT_EQ(p->getParticleCount(), t.count) << "frame " << t.frame;
  }
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The counterpart of the test above: finishing alone does not detach the node, which is what makes
// a later reset possible.
TEST_F(ParticleSystemTest, WithoutAutoRemoveAFinishedEmitterStays) {
  auto p = add(kFixture, false, false);
  steps(100);
  EXPECT_EQ(p->getParent(), scene.get());
  EXPECT_FALSE(p->isActive());
  EXPECT_EQ(p->getParticleCount(), 0u);
}

// Stopped before its first step, the emitter has no live particle to wait for, so a single step is
// enough to remove it.
TEST_F(ParticleSystemTest, StoppedAtOnceItEmitsNothingAndGoesAway) {
  auto p = add(kFixture, true, true);
  EXPECT_FALSE(p->isActive());
  steps(1);
  EXPECT_EQ(p->getParticleCount(), 0u);
  EXPECT_EQ(p->getParent(), nullptr);
}

// The 8 particles alive at the stop were born at frames 2, 4 and so on up to 16. With 32 frames of
// life they die at frames 34 to 48, one every second frame, and the node goes in the step that
// ends the last.
TEST_F(ParticleSystemTest, StoppedLaterItsParticlesLiveOutTheirTime) {
  auto p = add(kFixture, false, true);
  steps(16);
  p->stopSystem();
  const struct { int frame; size_t count; } after[] = {{33, 8}, {34, 7}, {47, 1}, {48, 0}};
  int done = 16;
  for (const auto& t : after) {
    steps(t.frame - done);
    done = t.frame;
    EXPECT_EQ(p->getParticleCount(), t.count) << "frame " << t.frame;
  }
  EXPECT_EQ(p->getParent(), nullptr);
}

// Uses no auto-removal, because a detached node would get no more steps. A count of 8 after 16
// frames is the same as for a new emitter, so nothing of the first run carries over.
TEST_F(ParticleSystemTest, ResetStartsAFinishedEmitterAgain) {
  auto p = add(kFixture, false, false);
  steps(100);
  p->resetSystem();
  EXPECT_TRUE(p->isActive());
  steps(16);
  EXPECT_EQ(p->getParticleCount(), 8u);
}

// Covers a file that does not exist and one whose XML breaks off. In both cases creation still
// returns a node, an invalid and inactive one, so callers can add it to a scene as usual.
TEST_F(ParticleSystemTest, UnreadableFilesLogOnceAndEmitNothing) {
  const testsupport::TempDir dir("velmora-broken");
  // The stream that writes this file is a temporary in its own statement, so it is flushed and
  // closed before the emitter reads the file.
  const fs::path broken = dir.path() / "broken.plist";
  { std::ofstream(broken) << "<plist><dict><key>maxParticles</key><integer>1"; }
  const std::string cases[] = {"/nonexistent/none.plist", broken.string()};
  for (const std::string& file : cases) {
    // Must come before add(), since the line being counted is logged while the emitter is created.
    log.lines.clear();
    auto p = add(file, false, true);
    EXPECT_FALSE(p->isValid()) << file;
    EXPECT_FALSE(p->isActive()) << file;
    ASSERT_EQ(log.lines.size(), 1u) << file;
    EXPECT_NE(log.lines[0].find(file), std::string::npos) << log.lines[0];
    steps(20);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), nullptr) << "nothing to wait for: it removes itself";
  }
  fs::remove(broken);
}

// Premultiplied texture colours already contain their alpha. Keeping source alpha as the factor
// would apply it twice, making half-transparent red 0.25 instead of 0.5, so 0x0302 becomes One as
// a source. The other factors in the table map straight across.
TEST(ParticleBlend, StraightAlphaFilesAreMadeRightForPremultipliedTextures) {
  using F = eng::BlendFactor;
  const struct { uint32_t src, dst; F wantSrc, wantDst; } cases[] = {
      {0x0302, 0x0303, F::One, F::OneMinusSrcAlpha},    // normal
      {0x0302, 0x0001, F::One, F::One},                 // additive
      {0x0001, 0x0303, F::One, F::OneMinusSrcAlpha},    // already premultiplied
      {0x0306, 0x0000, F::DstColor, F::Zero},           // multiply
  };
  for (const auto& t : cases) {
    eng::ParticleConfig c;
    // A config built by hand has to be marked valid itself, as no parser has done so.
    c.valid = true;
    c.maxParticles = 1;
    c.blendSource = t.src;
    c.blendDestination = t.dst;
    auto p = eng::ParticleSystem::createWithConfig(c);
    EXPECT_EQ(p->getBlendFunc(), (eng::BlendFunc{t.wantSrc, t.wantDst})) << t.src << "/" << t.dst;
  }
}

// Pixels: one long-lived, unmoving particle of 12 px on the renderer's white texture.
class ParticlePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Window* window = eng::test::sharedWindow();
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the engine
    // without checking it.
    ASSERT_NE(window, nullptr) << "no headless GL ES 2 context";
    // GL calls need a current context, so this precedes the building of the engine and its
    // renderer.
    window->makeCurrent();
    eng::EngineConfig c;
    c.writablePath = dir_.str();
    c.audio = eng::Audio::Kind::Null;
    c.windowPixels = {float(eng::test::kWindowSide), float(eng::test::kWindowSide)};
    engine_ = std::make_unique<eng::Engine>(c);
    scene_ = eng::Scene::create();
    engine_->director().runWithScene(scene_);
    engine_->director().step(0.f);
  }
  void TearDown() override {
    // Destroys the engine ahead of the members; left to the reverse order of declaration, scene_
    // would go first. TearDown also runs after a failed SetUp, when the pointer is empty and the
    // reset does nothing.
    engine_.reset();
  }
  static eng::ParticleConfig dot(eng::Color4F colour, uint32_t src, uint32_t dst) {
    eng::ParticleConfig c;
    c.valid = true;
    c.maxParticles = 1;
    // In one step of 1/16 s this rate makes 6.25 particles due, and maxParticles cuts that to one,
    // so a single step always yields exactly one.
    c.emissionRate = 100.f;
    c.life = 100.f;
    c.startSize = 12.f;
    // Equal start and finish colours keep the colour constant as the particle ages.
    c.startColor = c.finishColor = colour;
    c.blendSource = src;
    c.blendDestination = dst;
    return c;
  }
  // Draws the scene over opaque black and reads one pixel back before the frame is ended. It runs
  // no director step, so repeated calls show the same moment.
  eng::test::Rgba pixel(int x, int y) {
    eng::Renderer& r = *engine_->renderer();
    r.beginFrame(eng::test::kWindowSide, eng::test::kWindowSide, {0, 0, 0, 1});
    // Full opacity and no transform come from outside, so any fade or offset in the picture
    // belongs to the node.
    scene_->visit(r, eng::Affine::identity(), 255);
    const eng::test::Rgba p = eng::test::pixelAt(r, x, y);
    r.endFrame();
    return p;
  }
  testsupport::TempDir dir_{"velmora-particles"};
  std::unique_ptr<eng::Engine> engine_;
  eng::ScenePtr scene_;
};

// With colour multiplied by alpha and a source factor of One, red at alpha 0.5 over black gives
// 127.5, hence 128. Opacity 64 scales 255 down to 64. The tolerance of 2 absorbs rounding.
TEST_F(ParticlePixels, StraightColourDrawsAsTheFileMeansIt) {
  const struct { const char* what; eng::Color4F colour; uint32_t src, dst; uint8_t opacity; eng::test::Rgba want; } cases[] = {
      {"opaque red", {1, 0, 0, 1}, 0x0302, 0x0303, 255, {255, 0, 0, 255}},
      {"half-transparent red over black", {1, 0, 0, 0.5f}, 0x0302, 0x0303, 255, {128, 0, 0, 255}},
      {"node opacity fades it further", {1, 0, 0, 1}, 0x0302, 0x0303, 64, {64, 0, 0, 255}},
      {"additive half green", {0, 1, 0, 0.5f}, 0x0302, 0x0001, 255, {0, 128, 0, 255}},
  };
  for (const auto& t : cases) {
    auto p = eng::ParticleSystem::createWithConfig(dot(t.colour, t.src, t.dst));
    p->setPosition(64, 64);
    p->setOpacity(t.opacity);
    scene_->addChild(p);
    // The particle is born in this step; without it there would be nothing to draw.
    engine_->director().step(kDt);
    ASSERT_EQ(p->getParticleCount(), 1u) << t.what;
    EXPECT_TRUE(eng::test::near(pixel(64, 64), t.want, 2)) << t.what;
    // Twelve pixels from the centre is well outside the particle's half-width of six, so this must
    // be exact black.
    EXPECT_TRUE(eng::test::near(pixel(64, 76), {0, 0, 0, 255}, 0)) << t.what;
    p->removeFromParent();
  }
}

// The node moves after the birth with no step in between, so a lit new place can come just from
// the node's transform. Relative acts like Free here, because it is the emitter itself that moves.
TEST_F(ParticlePixels, FreeParticlesStayWhereTheyWereBornGroupedOnesFollow) {
  using P = eng::ParticleSystem::PositionType;
  const struct { P type; bool litAtBirth, litAtNewPlace; } cases[] = {
      {P::Free, true, false}, {P::Relative, true, false}, {P::Grouped, false, true}};
  for (const auto& t : cases) {
    auto p = eng::ParticleSystem::createWithConfig(dot({1, 1, 1, 1}, 0x0001, 0x0303));
    p->setPositionType(t.type);
    p->setPosition(30, 30);
    scene_->addChild(p);
    engine_->director().step(kDt);
    p->setPosition(90, 90);
    const eng::test::Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(pixel(30, 30), t.litAtBirth ? white : black) << int(t.type);
    EXPECT_EQ(pixel(90, 90), t.litAtNewPlace ? white : black) << int(t.type);
    p->removeFromParent();
  }
}

// A description's texture name is a base name looked up in the search paths, whatever
// folders it carries: a hostile "../" or absolute name finds nothing outside them.
TEST_F(ParticlePixels, TextureNamesAreLookedUpByBaseNameInTheSearchPathsOnly) {
  // A single texel covers the whole particle, so the pixel at its centre tells which file was
  // loaded.
  auto onePixel = [](uint8_t r, uint8_t g, uint8_t b) {
    eng::Image image;
    image.width = image.height = 1;
    image.rgba = {r, g, b, 255};
    return image;
  };
  fs::create_directories(dir_.path() / "res");
  ASSERT_TRUE(eng::saveImageFile(onePixel(0, 255, 0), dir_.file("res/dot.png"), eng::ImageFormat::PNG));
  // Lies one folder above the search path, where "../secret.png" would lead if the folders in a
  // name were followed.
  ASSERT_TRUE(eng::saveImageFile(onePixel(255, 0, 0), dir_.file("secret.png"), eng::ImageFormat::PNG));
  engine_->files().setSearchPaths({dir_.file("res")});
  const struct { std::string name; bool green; } cases[] = {
      {"dot.png", true},
      {"deep/folders/dot.png", true},
      {"..\\..\\dot.png", true},
      {"../secret.png", false},
      {dir_.file("secret.png"), false},
      {"../../../../../../../../etc/passwd", false},
      {"..", false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    eng::ParticleConfig c = dot({1, 1, 1, 1}, 0x0001, 0x0303);
    c.textureFileName = t.name;
    auto p = eng::ParticleSystem::createWithConfig(c);
    p->setPosition(64, 64);
    scene_->addChild(p);
    engine_->director().step(kDt);
    const eng::test::Rgba seen = pixel(64, 64);
    // Red would mean that the file outside the search path was drawn. Rows not expected to be
    // green are held to neither red nor green, whatever is drawn in place of the texture.
    EXPECT_NE(seen, (eng::test::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(seen == (eng::test::Rgba{0, 255, 0, 255}), t.green);
    // The plain name is left out because there the given name and the base name are the same, so a
    // cache entry under it is legitimate.
    if (t.name != "dot.png") {
      EXPECT_EQ(engine_->textures().find(t.name), nullptr);   // never under the name it gave
    }
    p->removeFromParent();
    // Empties the cache so that a texture loaded for one row cannot answer the lookup of the next.
    engine_->textures().removeAllTextures();
  }
}

}  // namespace
