// Sprites and render textures against real GL (llvmpipe under the offscreen driver). Every
// expectation is a pixel read back, with the tolerance stated where blending rounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "engine/scene/render_texture.h"
#include "render/gl_env.h"
#include "support/test_support.h"

using namespace eng;
using eng::test::near;
using eng::test::Rgba;
using eng::test::solidTexture;
namespace fs = std::filesystem;

namespace {

constexpr int kSide = eng::test::kWindowSide;
// Black is opaque to match the default clear colour, so a pixel nothing was drawn on reads back as
// kBlack.
constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Fixture with a fresh engine and an empty running scene for each test. The picture builders are
// public because the lambdas in pixelCases() call them from outside the class. Most tests draw
// with drawAndRead, which visits scene_ directly and lets no time pass; those about fades, saving
// or scene changes step the director instead.
class SpritePixels : public ::testing::Test {
 public:
  // Anchored at the bottom-left corner, so positions read as pixel corners.
  SpritePtr solid(int w, int h, Rgba c) {
    auto s = Sprite::createWithTexture(solidTexture(w, h, c));
    s->setAnchorPoint({0, 0});
    return s;
  }
  SpritePtr halvesSprite(int w, int h) {
    auto s = Sprite::createWithTexture(halves(w, h));
    s->setAnchorPoint({0, 0});
    return s;
  }

  // A texture whose left half is red and right half blue.
  TexturePtr halves(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Integer division sets the border: at width 20, columns 0 to 9 are red and 10 to 19 blue.
        // Every row is alike, so the row order of the image does not matter here.
        const Rgba c = x < w / 2 ? kRed : kBlue;
        for (int k = 0; k < 4; ++k) img.rgba.push_back(uint8_t(c[k]));
      }
    return Texture2D::fromImage(img, "halves");
  }

 protected:
  void SetUp() override {
    Window* window = eng::test::sharedWindow();
    ASSERT_NE(window, nullptr) << "no headless GL ES 2 context";
    window->makeCurrent();
    EngineConfig c;
    c.writablePath = dir_.string();
    c.audio = Audio::Kind::Null;
    c.windowPixels = {float(kSide), float(kSide)};
    engine_ = std::make_unique<Engine>(c);
    scene_ = Scene::create();
    engine_->director().runWithScene(scene_);
  }
  // Drops the engine while scene_ and the temporary directory are still alive, rather than leaving
  // it to the order of member destruction.
  void TearDown() override {
    engine_.reset();
  }
  Renderer& r() { return *engine_->renderer(); }

  // Draws the running scene into the window's framebuffer over `clear` and reads pixels.
  std::vector<Rgba> drawAndRead(const std::vector<std::pair<int, int>>& points, Color4F clear = {0, 0, 0, 1}) {
    r().beginFrame(kSide, kSide, clear);
    // Starts from the identity transform and full opacity, so a node's position in the scene is
    // its position in window pixels.
    scene_->visit(r(), Affine::identity(), 255);
    std::vector<Rgba> out;
    // Pixels are read before endFrame, while the frame is still open. An empty list of points is
    // fine: the frame is drawn only for the renderer's counters.
    for (auto [x, y] : points) out.push_back(eng::test::pixelAt(r(), x, y));
    r().endFrame();
    return out;
  }

  testsupport::TempDir tmp_{"velmora-pixels"};
  // Initialised from tmp_, so it has to stay declared after it.
  const fs::path dir_ = tmp_.path();
  std::unique_ptr<Engine> engine_;
  ScenePtr scene_;
};

// One drawing and the pixels it must give. at and expect run in parallel, so expect needs a colour
// for each point; the loops index it by the number of points read. Cases that leave out the last
// two fields compare exactly, over opaque black.
struct PixelCase {
  const char* name;
  // Builds the node on demand: the case list is static and outlives each test's engine, so it must
  // hold no nodes or textures itself.
  std::function<NodePtr(SpritePixels&)> build;
  std::vector<std::pair<int, int>> at;
  std::vector<Rgba> expect;
  int tolerance = 0;
  Color4F clear{0, 0, 0, 1};
};

const std::vector<PixelCase>& pixelCases() {
  // The points sit just inside and just outside the expected shape. Scaled by 2 about (64, 64), a
  // 10-pixel square covers 54 to 74, so 55 and 73 are red while 52 and 76 are black. Skewed by 45
  // degrees from (20, 20), the row at y 28 moves right by about 8, to about 28 to 38, so x 35 is
  // red there and x 22 black.
  static const std::vector<PixelCase> cases = {
      {"position with a centred anchor",
       [](SpritePixels& t) { auto s = t.solid(10, 10, kRed); s->setAnchorPoint({0.5f, 0.5f}); s->setPosition(40, 40); return s; },
       {{36, 36}, {44, 44}, {46, 40}, {40, 34}}, {kRed, kRed, kBlack, kBlack}},
      {"scale about the anchor",
       [](SpritePixels& t) { auto s = t.solid(10, 10, kRed); s->setAnchorPoint({0.5f, 0.5f}); s->setPosition(64, 64); s->setScale(2); return s; },
       {{55, 55}, {73, 73}, {52, 64}, {64, 76}}, {kRed, kRed, kBlack, kBlack}},
      {"quarter turn stands a bar upright",
       [](SpritePixels& t) { auto s = t.solid(20, 4, kRed); s->setAnchorPoint({0.5f, 0.5f}); s->setPosition(64, 64); s->setRotation(90); return s; },
       {{64, 72}, {64, 56}, {72, 64}, {56, 64}}, {kRed, kRed, kBlack, kBlack}},
      {"skew x leans the top to the right",
       [](SpritePixels& t) { auto s = t.solid(10, 10, kRed); s->setPosition(20, 20); s->setSkewX(45); return s; },
       {{22, 20}, {35, 28}, {22, 28}, {34, 20}}, {kRed, kRed, kBlack, kBlack}},
      {"opacity darkens premultiplied colour",
       [](SpritePixels& t) { auto s = t.solid(10, 10, kRed); s->setPosition(10, 10); s->setOpacity(128); return s; },
       {{15, 15}}, {{128, 0, 0, 255}}, 2},
      {"colour tints the texture",
       [](SpritePixels& t) { auto s = t.solid(10, 10, {255, 255, 255, 255}); s->setPosition(10, 10); s->setColor({0, 255, 0}); return s; },
       {{15, 15}}, {kGreen}},
      {"flip x mirrors the picture",
       [](SpritePixels& t) { auto s = t.halvesSprite(20, 4); s->setPosition(10, 10); s->setFlippedX(true); return s; },
       {{12, 12}, {27, 12}}, {kBlue, kRed}},
      {"texture rect shows a part and sizes the sprite",
       [](SpritePixels& t) { auto s = t.halvesSprite(20, 4); s->setPosition(10, 10); s->setTextureRect({10, 0, 10, 4}); return s; },
       {{12, 12}, {19, 12}, {21, 12}}, {kBlue, kBlue, kBlack}},
      {"additive blend adds onto what is there",
       [](SpritePixels& t) { auto s = t.solid(10, 10, kRed); s->setPosition(10, 10); s->setBlendFunc(BlendFunc::additive()); return s; },
       {{15, 15}, {30, 30}}, {{255, 255, 0, 255}, kGreen}, 0, {0, 1, 0, 1}},
      {"a child with negative z is drawn behind its parent",
       [](SpritePixels& t) {
         // The parent covers 40 to 59 and the child, placed from the parent's corner, 45 to 54.
         // Both cover (50, 50), so its colour tells which was drawn last.
         auto p = t.solid(20, 20, kRed); p->setPosition(40, 40);
         auto c = t.solid(10, 10, kBlue); c->setPosition(5, 5); p->addChild(c, -1);
         return NodePtr(p);
       },
       {{50, 50}}, {kRed}},
      {"a child with z 0 is drawn over its parent",
       [](SpritePixels& t) {
         // Same layout as the case before, with only z changed: 0 already counts as in front of
         // the parent.
         auto p = t.solid(20, 20, kRed); p->setPosition(40, 40);
         auto c = t.solid(10, 10, kBlue); c->setPosition(5, 5); p->addChild(c, 0);
         return NodePtr(p);
       },
       {{50, 50}}, {kBlue}},
      {"siblings of equal z draw in the order they were added",
       [](SpritePixels& t) {
         auto p = Node::create();
         auto first = t.solid(20, 20, kRed); first->setPosition(10, 10); p->addChild(first, 2);
         // The squares cover 10 to 29 and 20 to 39, so (25, 25) lies in both and shows the later
         // one.
         auto second = t.solid(20, 20, kBlue); second->setPosition(20, 20); p->addChild(second, 2);
         return p;
       },
       {{15, 15}, {25, 25}, {35, 35}}, {kRed, kBlue, kBlue}},
      {"re-ordering onto an equal z draws after the new equals",
       [](SpritePixels& t) {
         auto p = Node::create();
         auto low = t.solid(20, 20, kRed); low->setPosition(10, 10); p->addChild(low, 0);
         auto mid = t.solid(20, 20, kBlue); mid->setPosition(20, 20); p->addChild(mid, 1);
         auto top = t.solid(20, 20, kGreen); top->setPosition(15, 15); p->addChild(top, 1);
         // The draw order becomes mid, top, low. All three cover (25, 25), which turns red; had
         // low kept its place ahead of its equals, it would be green. (32, 32) lies in mid and top
         // only, and (12, 12) in low only.
         low->setLocalZOrder(1);   // was first and lowest; now drawn last
         return p;
       },
       {{25, 25}, {32, 32}, {12, 12}}, {kRed, kGreen, kRed}},
      {"a texture swap shows the new picture at its own size and drops the old rectangle",
       [](SpritePixels& t) {
         auto s = t.halvesSprite(20, 4); s->setPosition(10, 10); s->setTextureRect({10, 0, 10, 4});
         // The new picture covers 10 to 15 both ways. Green at (15, 15) shows that the old height
         // of 4 is gone, and black at (17, 12) that the old width of 10 is gone.
         s->setTexture(solidTexture(6, 6, kGreen));
         return NodePtr(s);
       },
       {{11, 11}, {15, 15}, {17, 12}}, {kGreen, kGreen, kBlack}},
      {"cascading opacity hides the children",
       [](SpritePixels& t) {
         // The child keeps its own full opacity, so only the parent's value passed down can hide
         // it.
         auto p = Node::create(); p->setCascadeOpacityEnabled(true); p->setOpacity(0);
         auto c = t.solid(10, 10, kRed); c->setPosition(10, 10); p->addChild(c);
         return p;
       },
       {{15, 15}}, {kBlack}},
      {"an invisible parent hides its children",
       [](SpritePixels& t) {
         auto p = Node::create(); p->setVisible(false);
         auto c = t.solid(10, 10, kRed); c->setPosition(10, 10); p->addChild(c);
         return p;
       },
       {{15, 15}}, {kBlack}},
  };
  return cases;
}

TEST_F(SpritePixels, SpritesLandWhereTheirTransformPutsThem) {
  for (const auto& c : pixelCases()) {
    SCOPED_TRACE(c.name);
    // All cases share one scene within the test, so the previous case's nodes must go first.
    scene_->removeAllChildren();
    scene_->addChild(c.build(*this));
    const auto got = drawAndRead(c.at, c.clear);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(near(got[i], c.expect[i], c.tolerance)) << "at (" << c.at[i].first << "," << c.at[i].second << ")";
    }
  }
}

TEST_F(SpritePixels, TheSamePixelsWhenTheirPicturesComeFromAtlasPages) {
  // Every case again, its sprites between two one-pixel pictures in a far corner: their
  // textures break batches in the first frame, so the second draws them from shared pages.
  int firstCalls = 0, pageCalls = 0;
  for (const auto& c : pixelCases()) {
    SCOPED_TRACE(c.name);
    scene_->removeAllChildren();
    // Two separate textures, drawn before and after the case by their z of -100 and 100. They sit
    // in the corner pixel, away from the points the cases read.
    auto before = solid(1, 1, kBlack), after = solid(1, 1, kBlack);
    before->setPosition(kSide - 1, kSide - 1);
    after->setPosition(kSide - 1, kSide - 1);
    scene_->addChild(before, -100);
    scene_->addChild(c.build(*this));
    scene_->addChild(after, 100);
    drawAndRead(c.at, c.clear);
    // Read now, because the next frame replaces the count.
    const int first = r().drawCalls();
    const auto got = drawAndRead(c.at, c.clear);
    // A case that draws little may gain nothing from a page, so singly the count must only not
    // grow; the totals after the loop must really drop.
    EXPECT_LE(r().drawCalls(), first);
    firstCalls += first;
    pageCalls += r().drawCalls();
    for (size_t i = 0; i < got.size(); ++i) {
      // Cases that are exact elsewhere are allowed one step of rounding when sampled from a page.
      EXPECT_TRUE(near(got[i], c.expect[i], std::max(c.tolerance, 1))) << "at (" << c.at[i].first << "," << c.at[i].second << ")";
    }
  }
  EXPECT_LT(pageCalls, firstCalls);
}

TEST_F(SpritePixels, EveryCaseDrawsTheSamePixelsTrimmedAndUntrimmed) {
  for (const auto& c : pixelCases()) {
    SCOPED_TRACE(c.name);
    scene_->removeAllChildren();
    scene_->addChild(c.build(*this));
    // Index 0 holds the frame without trimming and index 1 the one with it, both drawn from the
    // same nodes.
    std::vector<uint8_t> frames[2];
    for (int trimmed = 0; trimmed < 2; ++trimmed) {
      r().setTrimming(trimmed == 1);
      r().beginFrame(kSide, kSide, c.clear);
      scene_->visit(r(), Affine::identity(), 255);
      // Reads the whole window, not just the case's points, so a trimmed edge that cuts off a
      // visible pixel anywhere shows up.
      frames[trimmed] = r().readPixels(0, 0, kSide, kSide);
      r().endFrame();
    }
    r().setTrimming(true);
    // Guards the loop below, which indexes both frames by the size of the first.
    ASSERT_EQ(frames[0].size(), frames[1].size());
    int worst = 0;
    // The bytes are promoted to int before subtracting, so 3 minus 5 gives 2 after abs instead of
    // wrapping round.
    for (size_t i = 0; i < frames[0].size(); ++i) worst = std::max(worst, std::abs(frames[0][i] - frames[1][i]));
    EXPECT_LE(worst, 1);
  }
}

TEST_F(SpritePixels, ASpriteAtOpacityZeroSubmitsNothingAndAtOneItDraws) {
  auto s = solid(10, 10, kRed);
  s->setPosition(10, 10);
  scene_->addChild(s);
  s->setOpacity(0);
  EXPECT_TRUE(near(drawAndRead({{15, 15}})[0], kBlack, 0));
  // A black pixel alone could also come from a fully transparent quad; the count shows that none
  // was submitted.
  EXPECT_EQ(r().quadsDrawn(), 0);
  s->setOpacity(1);
  // 255 * 1 / 255 leaves a red of 1, the faintest step that still has to be drawn.
  EXPECT_TRUE(near(drawAndRead({{15, 15}})[0], {1, 0, 0, 255}, 0));
  EXPECT_EQ(r().quadsDrawn(), 1);
}

TEST_F(SpritePixels, ACanvasWithOneStampInACornerSubmitsOnlyThatBox) {
  auto canvas = RenderTexture::create(64, 64);
  ASSERT_NE(canvas, nullptr);
  canvas->setPosition(40, 40);   // its middle: the canvas spans 8..72
  scene_->addChild(canvas);
  auto stamp = solid(6, 4, kGreen);
  // At 6 x 4 the stamp covers 58 to 63 by 60 to 63 and ends exactly at the edge of the 64-pixel
  // canvas.
  stamp->setPosition(58, 60);   // the canvas's top-right corner, in its own pixels
  canvas->begin();
  canvas->drawNode(*stamp);
  canvas->end();
  // The canvas starts at window pixel 8, so canvas pixel (60, 61) is read at (68, 69). The second
  // point is in the empty middle.
  const auto got = drawAndRead({{8 + 60, 8 + 61}, {8 + 30, 8 + 30}});
  EXPECT_TRUE(near(got[0], kGreen, 0));
  EXPECT_TRUE(near(got[1], kBlack, 0));
  // Stamp pixels 58..63 x 60..63 and a texel beyond, within the canvas.
  EXPECT_EQ(r().filledArea(), 7.0 * 5.0);
  // Without trimming the same canvas must fill its full 64 x 64, which shows that the small area
  // above came from trimming.
  r().setTrimming(false);
  drawAndRead({});
  EXPECT_EQ(r().filledArea(), 64.0 * 64.0);
  r().setTrimming(true);
  // Cleared transparent, nothing is left to draw.
  canvas->clear(0, 0, 0, 0);
  // Trimming is on again, and the cleared canvas has no box left to submit, just like a sprite at
  // opacity 0.
  drawAndRead({});
  EXPECT_EQ(r().quadsDrawn(), 0);
}

TEST_F(SpritePixels, SceneAfterSceneOfNewPicturesKeepsToOneAtlasPage) {
  // Each visit shows sixteen pictures of its own that break batches, as many 250 x 250 cells
  // as one 1024 page holds. Leaving a scene frees its cells, so every visit (with a fade or
  // without) packs into the first page; kept, the dead cells would take a page per visit.
  Director& director = engine_->director();
  for (int visit = 0; visit < 4; ++visit) {
    SCOPED_TRACE(visit);
    auto next = Scene::create();
    // All sixteen lie on the same spot, since only batching and packing matter and no pixel is
    // read. The visit and the index go into the colour, at most 180 and 225, so both fit a byte
    // and no two pictures are alike.
    for (int i = 0; i < 16; ++i) next->addChild(solid(250, 250, {uint8_t(visit * 60), uint8_t(i * 15), 0, 255}));
    if (visit % 2) director.replaceSceneWithFade(next, 0.1f);
    else director.replaceScene(next);
    // A 0.1 second fade needs about six steps; the limit of 60 keeps the loop from running for
    // ever if the scene never changes, and the ASSERT below then reports it.
    for (int n = 0; director.getRunningScene() != next.get() && n < 60; ++n) director.step(1.f / 60.f);
    ASSERT_EQ(director.getRunningScene(), next.get());
    director.step(1.f / 60.f);   // the pictures break batches
    director.step(1.f / 60.f);   // and move to the page
    EXPECT_EQ(r().atlasPages(), 1u);
  }
}

TEST_F(SpritePixels, SpriteFromTheCacheAndPlaceholderForAMissingPicture) {
  // No file of this name is written, so the sprite can only get its picture from the cache.
  engine_->textures().addTexture("red.png", solidTexture(6, 6, kRed));
  auto s = Sprite::create("red.png");
  EXPECT_EQ(s->getContentSize(), (Size{6, 6}));
  EXPECT_EQ(s->getAnchorPoint(), (Vec2{0.5f, 0.5f}));   // sprites stand by their centre
  EXPECT_EQ(s->getFileName(), "red.png");
  // Capturing starts after the cached sprite was made, so the one expected line is about the
  // missing picture.
  eng::test::LogCapture log;
  auto missing = Sprite::create("not-there.png");
  ASSERT_NE(missing->getTexture(), nullptr);
  EXPECT_TRUE(missing->getTexture()->isPlaceholder());
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(Sprite::create()->getContentSize(), (Size{0, 0}));
}

TEST_F(SpritePixels, ProgramStateDrawsWithItsOwnShaderAndUniforms) {
  const char* kFrag =
      "precision mediump float;\n"
      "varying vec4 v_color;\n"
      "varying vec2 v_texCoord;\n"
      "uniform sampler2D u_texture;\n"
      "uniform float u_green;\n"
      "void main() { gl_FragColor = vec4(0.0, u_green, 0.0, 1.0) * texture2D(u_texture, v_texCoord).a; }\n";
  // The fragment shader is linked with the engine's own sprite vertex shader, so the v_texCoord it
  // reads must be a varying which that shader declares.
  auto program = Program::create(shaders::kSpriteVertex, kFrag);
  ASSERT_NE(program, nullptr);
  auto state = std::make_shared<ProgramState>(program);
  int calls = 0;
  // The lambda holds calls by reference, so drawing with this state must stay within the test. GL
  // uniforms start at 0, so without this value the square would be black.
  state->setUniformCallback("u_green", [&](const Program& p, int loc) {
    ++calls;
    p.setUniformFloat(loc, 1.f);
  });
  auto s = solid(10, 10, kRed);
  s->setPosition(10, 10);
  s->setProgramState(state);
  scene_->addChild(s);
  const auto got = drawAndRead({{15, 15}, {30, 30}});
  // The texture is red, so green can only come from the custom shader: u_green of 1 times the
  // texture's alpha of 1.
  EXPECT_TRUE(near(got[0], kGreen, 0));
  EXPECT_TRUE(near(got[1], kBlack, 0));
  // At least one call rather than exactly one: how often the uniform is set in a frame is left
  // open.
  EXPECT_GE(calls, 1);
}

// The soft-brush erase: a canvas filled red, a brush drawn with (Zero, OneMinusSrcAlpha)
// through an alpha-only colour mask clears the canvas to nothing under the brush.
TEST_F(SpritePixels, SoftBrushEraseLeavesTransparentBlackThatShowsWhatIsBehind) {
  auto canvas = RenderTexture::create(32, 32);
  ASSERT_NE(canvas, nullptr);
  canvas->clear(1, 0, 0, 1);

  auto brush = solid(8, 8, {255, 255, 255, 255});
  brush->setAnchorPoint({0.5f, 0.5f});
  brush->setPosition(16, 16);
  // The result is source * 0 + canvas * (1 - source alpha). The brush has alpha 1, so what it
  // covers is multiplied by 0.
  brush->setBlendFunc({BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
  canvas->begin();
  // The mask asks for alpha only, yet the checks below want red gone too. With premultiplied
  // colour, red left behind at alpha 0 would still be added to whatever is drawn behind it, and
  // the hole over blue would come out magenta.
  r().setColorMask(false, false, false, true);
  canvas->drawNode(*brush);
  // The mask is renderer state, so it is put back before anything else is drawn.
  r().setColorMask(true, true, true, true);
  canvas->end();

  const Image img = canvas->readImage();
  ASSERT_EQ(img.width, 32);
  auto at = [&](int x, int yFromBottom) {
    // The image is stored top row first, so heights from the bottom are turned over: in 32 rows, y
    // 16 is row 15, and (16, 16) starts at byte (15 * 32 + 16) * 4 = 1984.
    const size_t i = (size_t(img.height - 1 - yFromBottom) * img.width + x) * 4;
    return Rgba{img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
  };
  // The brush covers 12 to 19 both ways, so (16, 16) is erased and (2, 2) is untouched.
  EXPECT_TRUE(near(at(16, 16), {0, 0, 0, 0}, 0));
  EXPECT_TRUE(near(at(2, 2), kRed, 0));

  // Composited over blue, the hole is pure blue.
  canvas->setPosition(64, 64);   // its centre
  scene_->addChild(canvas);
  // The canvas spans 48 to 79 in the window, so (64, 64) is its erased pixel (16, 16) and (50, 50)
  // its red pixel (2, 2).
  const auto got = drawAndRead({{64, 64}, {50, 50}}, {0, 0, 1, 1});
  EXPECT_TRUE(near(got[0], kBlue, 0));
  EXPECT_TRUE(near(got[1], kRed, 0));
}

TEST_F(SpritePixels, RenderTextureReadsBackTopRowFirstAndShowsUpright) {
  auto rt = RenderTexture::create(16, 16);
  ASSERT_NE(rt, nullptr);
  rt->beginWithClear(0, 0, 0, 1);
  auto bottom = solid(16, 8, kRed);   // the lower half
  rt->drawNode(*bottom);
  rt->end();
  const Image img = rt->readImage();
  ASSERT_EQ(img.height, 16);
  EXPECT_EQ(img.rgba[0], 0);                                 // top row: black
  // The last row starts at byte 15 * 16 * 4 = 960, whose first channel is red.
  EXPECT_EQ(img.rgba[(size_t(15) * 16) * 4], 255);           // bottom row: red

  rt->setPosition(64, 64);
  scene_->addChild(rt);
  // The canvas spans 56 to 71, with the colours meeting at 64, so 58 must be red and 70 black;
  // drawn upside down, they would trade places.
  const auto got = drawAndRead({{64, 58}, {64, 70}});
  EXPECT_TRUE(near(got[0], kRed, 0));
  EXPECT_TRUE(near(got[1], kBlack, 0));
}

TEST_F(SpritePixels, DrawRunningSceneCapturesTheWholeTree) {
  auto s = solid(10, 10, kGreen);
  s->setPosition(100, 20);
  scene_->addChild(s);
  // As large as the window, so scene positions are canvas pixels without any offset. It is not
  // added to the scene, so it does not take part in the drawing it captures.
  auto rt = RenderTexture::create(kSide, kSide);
  ASSERT_NE(rt, nullptr);
  rt->beginWithClear(0, 0, 0, 1);
  rt->drawRunningScene();
  rt->end();
  const Image img = rt->readImage();
  // Gives only the green byte, with y counted from the bottom. The sprite covers 100 to 109 by 20
  // to 29, so (105, 25) is inside it.
  auto at = [&](int x, int y) { return img.rgba[(size_t(kSide - 1 - y) * kSide + x) * 4 + 1]; };
  EXPECT_EQ(at(105, 25), 255);
  EXPECT_EQ(at(50, 50), 0);
}

struct SaveCase {
  const char* file;
  ImageFormat format;
  // Set per format: JPEG is lossy and needs more room than PNG, where only rounding counts.
  int tolerance;
};

TEST_F(SpritePixels, SavedPngAndJpegReadBackAndReportTheirPath) {
  constexpr SaveCase kCases[] = {{"shot.png", ImageFormat::PNG, 1}, {"shot.jpg", ImageFormat::JPEG, 4}};
  auto rt = RenderTexture::create(16, 16);
  ASSERT_NE(rt, nullptr);
  rt->clear(0.2f, 0.4f, 0.6f, 1.f);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    std::string reported;
    int calls = 0;
    // The callback writes to locals of this loop pass, so the step that runs it has to come before
    // the pass ends.
    rt->saveToFile(c.file, c.format, true, [&](RenderTexture& t, const std::string& path) {
      EXPECT_EQ(&t, rt.get());
      reported = path;
      ++calls;
    });
    EXPECT_EQ(calls, 0);   // only once the frame has been drawn
    engine_->director().step(1.f / 60.f);
    ASSERT_EQ(calls, 1);
    // A relative name is placed under the engine's writable path, and the callback reports the
    // full path.
    EXPECT_EQ(reported, engine_->files().writablePath() + c.file);
    const Image back = loadImageFile(reported);
    ASSERT_EQ(back.width, 16);
    ASSERT_EQ(back.height, 16);
    // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153. The canvas is one flat colour, so the first
    // pixel stands for all.
    EXPECT_TRUE(near({back.rgba[0], back.rgba[1], back.rgba[2], back.rgba[3]}, {51, 102, 153, 255}, c.tolerance));
  }
}

// A half-covered canvas (premultiplied half red): PNG keeps its alpha when asked, as straight
// colour; without alpha, or as JPEG, the file is opaque.
TEST_F(SpritePixels, SavedTranslucentCanvasKeepsAlphaOnlyWhereAskedAndTheFormatHasIt) {
  struct AlphaCase {
    const char* file;
    ImageFormat format;
    bool withAlpha;
    // Colour is expected divided by alpha in every case: a stored red of about 128 at alpha 128
    // becomes 255. Where alpha is dropped the file holds full red, not the dark red of the canvas
    // over black.
    Rgba expected;
    int tolerance;
  };
  constexpr AlphaCase kCases[] = {
      {"half.png", ImageFormat::PNG, true, {255, 0, 0, 128}, 2},
      {"half-opaque.png", ImageFormat::PNG, false, {255, 0, 0, 255}, 2},
      {"half.jpg", ImageFormat::JPEG, true, {255, 0, 0, 255}, 6},
  };
  auto rt = RenderTexture::create(16, 16);
  ASSERT_NE(rt, nullptr);
  rt->clear(0.5f, 0.f, 0.f, 0.5f);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    std::string path;
    rt->saveToFile(c.file, c.format, c.withAlpha, [&](RenderTexture&, const std::string& p) { path = p; });
    engine_->director().step(1.f / 60.f);
    // An empty path means the callback never ran, and there would be no file to load.
    ASSERT_FALSE(path.empty());
    const Image back = loadImageFile(path);
    ASSERT_EQ(back.width, 16);
    // Pixel (8, 8), in the middle of the 16 x 16 image.
    const size_t mid = (size_t(8) * 16 + 8) * 4;
    EXPECT_TRUE(near({back.rgba[mid], back.rgba[mid + 1], back.rgba[mid + 2], back.rgba[mid + 3]}, c.expected,
                     c.tolerance));
  }
}

TEST_F(SpritePixels, SaveToAnAbsolutePathAndAFailedSaveLogsWithoutCallingBack) {
  auto rt = RenderTexture::create(4, 4);
  ASSERT_NE(rt, nullptr);
  rt->clear(1, 1, 1, 1);
  const std::string abs = (dir_ / "abs.png").string();
  int calls = 0;
  // An absolute path is used as it stands, not placed under the writable path.
  rt->saveToFile(abs, ImageFormat::PNG, false, [&](RenderTexture&, const std::string& p) {
    EXPECT_EQ(p, abs);
    ++calls;
  });
  // Its directory does not exist, so the write has to fail. Both saves share the counter, so a
  // total of 1 shows that the failed one never called back.
  rt->saveToFile("/nonexistent-dir-velmora/x.png", ImageFormat::PNG, false, [&](RenderTexture&, const std::string&) { ++calls; });
  // Saving waits for the step, so a capture started after both requests still catches the failure.
  eng::test::LogCapture log;
  engine_->director().step(1.f / 60.f);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(fs::exists(abs));
  EXPECT_GE(log.lines.size(), 1u);
}

TEST_F(SpritePixels, RefusedRenderTextureSizes) {
  eng::test::LogCapture log;
  // A refused size gives a null pointer and one log line, for zero as well as for a negative side.
  EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
  EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(SpritePixels, FadeVeilsTheWindowInTheColourHalfWay) {
  auto old = solid(kSide, kSide, kRed);
  old->setAnchorPoint({0, 0});
  scene_->addChild(old);
  auto next = Scene::create();
  engine_->director().replaceSceneWithFade(next, 0.5f, Color3B{0, 0, 255});
  for (int i = 0; i < 8; ++i) engine_->director().step(1.f / 60.f);   // a third of the first half
  r().beginFrame(kSide, kSide, {0, 0, 0, 1});
  // Visits the scene the director is running in mid-fade. drawAndRead would visit scene_ itself,
  // the plain red scene without the veil.
  engine_->director().getRunningScene()->visit(r(), Affine::identity(), 255);
  const Rgba mid = eng::test::pixelAt(r(), 10, 10);
  r().endFrame();
  // About half red, half blue at 8/15 of the first half.
  EXPECT_GT(mid[0], 90);
  // Eight steps are 0.133 of the 0.25 seconds in the first half, so the veil is 8/15 opaque: red
  // falls to about 119 and blue rises to about 136, each well inside its range.
  EXPECT_LT(mid[0], 150);
  EXPECT_GT(mid[2], 100);
  EXPECT_LT(mid[2], 170);
}

// Pictures are decoded when a frame first shows them: a sprite made hidden, scaled to nothing
// or in a scene not yet shown has its size (from the file's header) and no pixels.
class PicturesOnDemand : public SpritePixels {
 protected:
  void SetUp() override {
    // The base creates engine_, so it has to run before the search path is set.
    SpritePixels::SetUp();
    engine_->files().setSearchPaths({dir_.string()});
  }
  // A picture file of one opaque colour.
  void picture(const std::string& name, int w, int h, Rgba c) {
    Image im;
    im.width = w;
    im.height = h;
    for (int i = 0; i < w * h; ++i)
      for (int k = 0; k < 4; ++k) im.rgba.push_back(uint8_t(c[k]));
    // A failed ASSERT returns from this helper only; the test that called it carries on.
    ASSERT_TRUE(saveImageFile(im, tmp_.file(name), ImageFormat::PNG));
  }
  SpritePtr spriteAt(Node& parent, const std::string& name, float x, float y) {
    auto s = Sprite::create(name);
    s->setAnchorPoint({0, 0});
    s->setPosition(x, y);
    parent.addChild(s);
    return s;
  }
  // Meant for use after director.step, so it reads the window as the last frame left it. Unlike
  // drawAndRead it draws nothing itself.
  Rgba pixel(int x, int y) { return eng::test::pixelAt(r(), x, y); }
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
  // Only the height is zero here, unlike flat, whose scale is zero both ways; one flattened axis
  // is enough to show nothing.
  folded->setScaleY(0.f);
  scene_->addChild(folded);
  auto inside = spriteAt(*folded, "blue.png", 40, 0);
  EXPECT_EQ(hidden->getContentSize(), (Size{8, 6}));
  EXPECT_EQ(flat->getContentSize(), (Size{10, 4}));

  Director& director = engine_->director();
  director.step(1.f / 60.f);
  // A whole frame has passed with the three sprites in the running scene, so being in the scene is
  // not enough to load a picture.
  for (const auto& s : {hidden, flat, inside}) EXPECT_FALSE(s->getTexture()->isLoaded()) << s->getFileName();

  hidden->setVisible(true);
  flat->setScale(1.f);
  folded->setScaleY(1.f);
  director.step(1.f / 60.f);
  for (const auto& s : {hidden, flat, inside}) EXPECT_TRUE(s->getTexture()->isLoaded()) << s->getFileName();
  EXPECT_TRUE(near(pixel(2, 2), {255, 0, 0, 255}, 0));
  // Each point lies in one picture only: green covers columns 20 to 29 and blue 40 to 43.
  EXPECT_TRUE(near(pixel(25, 2), {0, 255, 0, 255}, 0));
  EXPECT_TRUE(near(pixel(42, 2), {0, 0, 255, 255}, 0));

  // Decoded once: without the files, later frames still show the pictures.
  for (const char* name : {"red.png", "green.png", "blue.png"}) std::filesystem::remove(tmp_.file(name));
  // Started after the files were removed, so the step below must run without a complaint about
  // them.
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
  // Shows the old scene once, so its picture is on screen before the fade begins.
  director.step(1.f / 60.f);
  auto next = Scene::create();
  auto shown = spriteAt(*next, "new.png", 0, 0);
  auto later = spriteAt(*next, "later.png", 0, 0);
  later->setVisible(false);
  director.replaceSceneWithFade(next, 1.f);
  // The first step of the fade must already load what the new scene will show, though none of it
  // is visible yet; the sprite hidden in that scene must stay unloaded.
  director.step(1.f / 60.f);
  EXPECT_TRUE(shown->getTexture()->isLoaded());
  EXPECT_FALSE(later->getTexture()->isLoaded());
  // Still the old scene, under the first of the veil.
  const Rgba first = pixel(kSide / 2, kSide / 2);
  // Old is pure blue and new pure green, so each channel speaks for one scene.
  EXPECT_EQ(first[1], 0);
  EXPECT_GT(first[2], 200);
  // 61 steps in all outlast the one-second fade, so the new picture must now stand without any
  // veil, exact to the byte.
  for (int i = 0; i < 60; ++i) director.step(1.f / 60.f);
  EXPECT_TRUE(near(pixel(kSide / 2, kSide / 2), {0, 255, 0, 255}, 0));
  // Neither the fade nor its end may load a sprite that stays hidden.
  EXPECT_FALSE(later->getTexture()->isLoaded());
}

TEST_F(PicturesOnDemand, AMissingOrOutOfRangePictureIsThePlaceholderFromTheStart) {
  picture("fine.png", 2, 2, {255, 255, 255, 255});
  std::filesystem::copy_file(tmp_.file("fine.png"), tmp_.file("trimmed.png"));
  // What remains is the PNG signature and a chunk length, so the size cannot be read from the
  // file.
  std::filesystem::resize_file(tmp_.file("trimmed.png"), 12);   // no header left
  for (const char* name : {"absent.png", "trimmed.png"}) {
    eng::test::LogCapture logs;
    auto s = Sprite::create(name);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_TRUE(s->getTexture()->isPlaceholder()) << name;
    // True without any frame: a placeholder has nothing left to decode.
    EXPECT_TRUE(s->getTexture()->isLoaded()) << name;
    // The placeholder's own size, not the 2 x 2 of the picture that was cut short.
    EXPECT_EQ(s->getContentSize(), (Size{32, 32})) << name;
    EXPECT_EQ(logs.lines.size(), 1u) << name;
  }
}

}  // namespace
