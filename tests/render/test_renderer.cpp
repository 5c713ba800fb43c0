// The batcher against real GL (Mesa llvmpipe under the offscreen driver): every expectation
// is a pixel read back from a target, with the tolerance stated where blending rounds.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "gl_env.h"

namespace eng::test {
namespace {

class RendererTest : public GlTest {
 protected:
  // A target of `side` pixels cleared to `clear`, pushed for drawing.
  RenderTargetPtr pushCanvas(int side, Color4F clear) {
    auto target = RenderTarget::create(side, side);
    EXPECT_NE(target, nullptr);
    renderer->pushTarget(*target);
    renderer->clear(clear);
    return target;
  }
};

TEST_F(RendererTest, QuadsLandOnTheirPixelsWithABottomLeftOrigin) {
  struct Case {
    Rect quad;
    int insideX, insideY, outsideX, outsideY;
  };
  constexpr Case kCases[] = {
      {{0, 0, 10, 10}, 0, 0, 10, 10},        // bottom-left corner of the target
      {{54, 22, 10, 4}, 54, 25, 54, 26},     // top edge is exclusive
      {{100, 100, 28, 28}, 127, 127, 99, 100},
      {{-5, -5, 10, 10}, 4, 4, 5, 5},        // partly outside the target
  };
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  for (const Case& c : kCases) {
    renderer->clear({0, 0, 0, 1});
    renderer->drawQuad(nullptr, quadAt(c.quad.minX(), c.quad.minY(), c.quad.size.width, c.quad.size.height,
                                       {0, 255, 0, 255}),
                       BlendFunc::premultiplied());
    EXPECT_TRUE(near(pixelAt(*renderer, c.insideX, c.insideY), {0, 255, 0, 255}, 0)) << c.quad.minX();
    EXPECT_TRUE(near(pixelAt(*renderer, c.outsideX, c.outsideY), {0, 0, 0, 255}, 0)) << c.quad.minX();
  }
  renderer->endFrame();
}

TEST_F(RendererTest, ReadPixelsReturnsRowsBottomUp) {
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  renderer->drawQuad(nullptr, quadAt(0, 0, 2, 1, {255, 0, 0, 255}), BlendFunc::premultiplied());
  const auto px = renderer->readPixels(0, 0, 2, 2);
  ASSERT_EQ(px.size(), 16u);
  EXPECT_EQ(px[0], 255);    // row 0 is y = 0, the red one
  EXPECT_EQ(px[8], 0);      // row 1 is y = 1
  EXPECT_TRUE(renderer->readPixels(0, 0, 0, 4).empty());
  renderer->endFrame();
}

TEST_F(RendererTest, TexturesArePremultipliedOnUpload) {
  // Straight (255, 0, 0, 128) becomes (128, 0, 0, 128); written without blending it shows as is.
  auto canvas = pushCanvas(8, {0, 0, 0, 0});
  auto tex = solidTexture(2, 2, {255, 0, 0, 128});
  renderer->drawQuad(tex.get(), quadAt(0, 0, 8, 8), BlendFunc::disabled());
  EXPECT_TRUE(near(pixelAt(*renderer, 4, 4), {128, 0, 0, 128}, 1));
  renderer->popTarget();
}

TEST_F(RendererTest, EachBlendFunctionComposesAsItsFactorsSay) {
  // Source texel premultiplied (128, 0, 0, 128) over opaque blue.
  struct Case {
    const char* name;
    BlendFunc blend;
    Rgba expected;
  };
  const Case kCases[] = {
      {"premultiplied", BlendFunc::premultiplied(), {128, 0, 127, 255}},
      {"straight", BlendFunc::straight(), {64, 0, 127, 191}},
      {"additive", BlendFunc::additive(), {64, 0, 255, 255}},
      {"disabled", BlendFunc::disabled(), {128, 0, 0, 128}},
      {"multiply", {BlendFactor::DstColor, BlendFactor::Zero}, {0, 0, 0, 128}},
  };
  auto tex = solidTexture(2, 2, {255, 0, 0, 128});
  auto canvas = pushCanvas(8, {0, 0, 1, 1});
  for (const Case& c : kCases) {
    renderer->clear({0, 0, 1, 1});
    renderer->drawQuad(tex.get(), quadAt(0, 0, 8, 8), c.blend);
    EXPECT_TRUE(near(pixelAt(*renderer, 3, 3), c.expected, 2)) << c.name;
  }
  renderer->popTarget();
}

TEST_F(RendererTest, VertexColourTintsPremultiplied) {
  // Half-transparent white tint over an opaque texel: the vertex colour (128,128,128,128)
  // scales all four channels.
  auto tex = solidTexture(2, 2, {200, 100, 50, 255});
  auto canvas = pushCanvas(8, {0, 0, 0, 0});
  renderer->drawQuad(tex.get(), quadAt(0, 0, 8, 8, {128, 128, 128, 128}), BlendFunc::premultiplied());
  EXPECT_TRUE(near(pixelAt(*renderer, 2, 2), {100, 50, 25, 128}, 1));
  renderer->popTarget();
}

TEST_F(RendererTest, ColourMaskKeepsTheMaskedChannels) {
  struct Case {
    std::array<bool, 4> mask;
    Rgba expected;   // opaque white drawn over (0, 0, 0, 0)
  };
  constexpr Case kCases[] = {
      {{true, true, true, true}, {255, 255, 255, 255}},
      {{true, false, false, false}, {255, 0, 0, 0}},
      {{false, true, false, true}, {0, 255, 0, 255}},
      {{false, false, false, true}, {0, 0, 0, 255}},   // alpha only, ordinary blend: no erase rule
      {{false, false, false, false}, {0, 0, 0, 0}},
  };
  auto canvas = pushCanvas(8, {0, 0, 0, 0});
  for (const Case& c : kCases) {
    renderer->clear({0, 0, 0, 0});
    renderer->setColorMask(c.mask[0], c.mask[1], c.mask[2], c.mask[3]);
    renderer->drawQuad(nullptr, quadAt(0, 0, 8, 8), BlendFunc::premultiplied());
    renderer->setColorMask(true, true, true, true);
    EXPECT_TRUE(near(pixelAt(*renderer, 1, 1), c.expected, 0));
  }
  renderer->popTarget();
}

TEST_F(RendererTest, AlphaOnlyEraseScalesColourWithAlpha) {
  // A soft brush: one row of white texels with alpha 0, 64, 128 and 255, drawn one texel
  // per pixel so each pixel samples exactly one texel.
  Image brushImage;
  brushImage.width = 4;
  brushImage.height = 1;
  brushImage.rgba = {255, 255, 255, 0, 255, 255, 255, 64, 255, 255, 255, 128, 255, 255, 255, 255};
  auto brush = Texture2D::fromImage(brushImage, "brush");
  auto canvas = pushCanvas(8, {1, 0, 0, 1});   // opaque red canvas
  renderer->setColorMask(false, false, false, true);
  renderer->drawQuad(brush.get(), quadAt(2, 2, 4, 1), {BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha});
  renderer->setColorMask(true, true, true, true);
  struct Expect {
    int x;
    Rgba texel;
  };
  constexpr Expect kExpected[] = {
      {1, {255, 0, 0, 255}},   // outside the brush
      {2, {255, 0, 0, 255}},   // alpha 0 leaves the canvas alone
      {3, {191, 0, 0, 191}},   // colour scaled exactly like alpha
      {4, {127, 0, 0, 127}},
      {5, {0, 0, 0, 0}},       // fully erased keeps no colour
  };
  for (const Expect& e : kExpected) EXPECT_TRUE(near(pixelAt(*renderer, e.x, 2), e.texel, 1)) << e.x;
  // The canvas, read back straight, is still pure red wherever anything is left.
  const Image image = canvas->toImage(*renderer);
  const uint8_t* row = &image.rgba[size_t(image.height - 1 - 2) * image.width * 4];
  EXPECT_NEAR(row[3 * 4 + 0], 255, 2);
  EXPECT_EQ(row[5 * 4 + 3], 0);
  renderer->popTarget();
}

TEST_F(RendererTest, ScissorsNestByIntersection) {
  struct Case {
    const char* name;
    std::vector<Rect> stack;
    std::vector<std::pair<int, int>> lit, dark;
  };
  const Case kCases[] = {
      {"one", {{10, 10, 20, 20}}, {{10, 10}, {29, 29}}, {{9, 10}, {30, 29}, {10, 30}}},
      {"nested", {{10, 10, 20, 20}, {20, 0, 40, 15}}, {{20, 10}, {29, 14}}, {{19, 12}, {30, 12}, {25, 15}}},
      {"disjoint", {{0, 0, 10, 10}, {50, 50, 10, 10}}, {}, {{5, 5}, {55, 55}}},
  };
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  for (const Case& c : kCases) {
    renderer->clear({0, 0, 0, 1});
    for (const Rect& r : c.stack) renderer->pushScissor(r);
    renderer->drawQuad(nullptr, quadAt(0, 0, kWindowSide, kWindowSide), BlendFunc::premultiplied());
    for (size_t i = 0; i < c.stack.size(); ++i) renderer->popScissor();
    for (auto [x, y] : c.lit) EXPECT_EQ(pixelAt(*renderer, x, y)[0], 255) << c.name << " " << x << "," << y;
    for (auto [x, y] : c.dark) EXPECT_EQ(pixelAt(*renderer, x, y)[0], 0) << c.name << " " << x << "," << y;
  }
  // Popping the inner one restores the outer clip.
  renderer->clear({0, 0, 0, 1});
  renderer->pushScissor({0, 0, 64, 64});
  renderer->pushScissor({0, 0, 8, 8});
  renderer->popScissor();
  renderer->drawQuad(nullptr, quadAt(0, 0, kWindowSide, kWindowSide), BlendFunc::premultiplied());
  renderer->popScissor();
  EXPECT_EQ(pixelAt(*renderer, 40, 40)[0], 255);
  EXPECT_EQ(pixelAt(*renderer, 70, 70)[0], 0);
  renderer->endFrame();
}

TEST_F(RendererTest, TargetsNestAndRestoreSizeAndContent) {
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  auto outer = RenderTarget::create(32, 16);
  auto inner = RenderTarget::create(8, 8);
  ASSERT_TRUE(outer && inner);
  renderer->pushScissor({0, 0, 1, 1});   // a clip of the window must not reach into targets
  renderer->pushTarget(*outer);
  EXPECT_EQ(renderer->targetSize(), Size(32, 16));
  renderer->clear({1, 0, 0, 1});
  renderer->pushTarget(*inner);
  EXPECT_EQ(renderer->targetSize(), Size(8, 8));
  renderer->clear({0, 0, 0, 0});
  renderer->drawQuad(nullptr, quadAt(0, 0, 4, 4, {0, 0, 255, 255}), BlendFunc::premultiplied());
  renderer->popTarget();
  EXPECT_EQ(renderer->targetSize(), Size(32, 16));
  // The outer projection is back: a quad at its top-right corner lands there.
  renderer->drawQuad(nullptr, quadAt(30, 14, 2, 2, {0, 255, 0, 255}), BlendFunc::premultiplied());
  EXPECT_TRUE(near(pixelAt(*renderer, 31, 15), {0, 255, 0, 255}, 0));
  EXPECT_TRUE(near(pixelAt(*renderer, 0, 0), {255, 0, 0, 255}, 0));
  renderer->popTarget();
  renderer->popScissor();
  EXPECT_EQ(renderer->targetSize(), Size(kWindowSide, kWindowSide));

  const Image in = inner->toImage(*renderer);
  ASSERT_EQ(in.width, 8);
  // Top row first: the blue quad drawn at the bottom-left is in the last rows.
  EXPECT_EQ(in.rgba[size_t(7 * 8) * 4 + 2], 255);
  EXPECT_EQ(in.rgba[3], 0);
  const Image out = outer->toImage(*renderer);
  EXPECT_EQ(out.rgba[0], 255);   // top-left of the outer target stayed red
  renderer->endFrame();
}

TEST_F(RendererTest, UnbalancedPopsAreLoggedAndHarmless) {
  LogCapture logs;
  renderer->beginFrame(kWindowSide, kWindowSide);
  renderer->popTarget();
  renderer->popScissor();
  EXPECT_EQ(logs.lines.size(), 2u);
  EXPECT_EQ(renderer->targetSize(), Size(kWindowSide, kWindowSide));
  renderer->endFrame();
}

TEST_F(RendererTest, RefusesTargetsOfImpossibleSize) {
  LogCapture logs;
  for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {20000, 4}}) EXPECT_EQ(RenderTarget::create(w, h), nullptr);
  EXPECT_EQ(logs.lines.size(), 3u);
}

TEST_F(RendererTest, DrawCallsStartOnlyOnStateChanges) {
  auto a = solidTexture(2, 2, {255, 0, 0, 255});
  auto b = solidTexture(2, 2, {0, 255, 0, 255});
  auto program = renderer->programs().standardSprite();
  ProgramState s1(program), s2(program);
  enum class Change { None, Texture, Blend, State, Mask, Scissor };
  struct Case {
    const char* name;
    Change change;
    int quads;
    int expectedCalls;
  };
  constexpr Case kCases[] = {
      {"same state", Change::None, 50, 1},
      {"many quads overflow the buffer once", Change::None, 10000, 2},
      {"alternating textures", Change::Texture, 50, 50},
      {"alternating blends", Change::Blend, 10, 10},
      {"alternating program states", Change::State, 10, 10},
      {"alternating masks", Change::Mask, 10, 10},
      {"alternating scissors", Change::Scissor, 10, 10},
  };
  for (const Case& c : kCases) {
    renderer->beginFrame(kWindowSide, kWindowSide);
    for (int i = 0; i < c.quads; ++i) {
      const bool odd = i % 2 == 1;
      const Texture2D* tex = c.change == Change::Texture && odd ? b.get() : a.get();
      const BlendFunc blend = c.change == Change::Blend && odd ? BlendFunc::additive() : BlendFunc::premultiplied();
      const ProgramState* state = c.change == Change::State ? (odd ? &s2 : &s1) : nullptr;
      if (c.change == Change::Mask) renderer->setColorMask(true, true, true, !odd);
      if (c.change == Change::Scissor) renderer->pushScissor({0, 0, float(10 + i), 50});
      renderer->drawQuad(tex, quadAt(float(i % 100), 0, 4, 4), blend, state);
      if (c.change == Change::Scissor) renderer->popScissor();
    }
    renderer->setColorMask(true, true, true, true);
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), c.expectedCalls) << c.name;
  }
  // A frame with nothing drawn draws nothing, and the count restarts each frame.
  renderer->beginFrame(kWindowSide, kWindowSide);
  renderer->endFrame();
  EXPECT_EQ(renderer->drawCalls(), 0);
}

TEST_F(RendererTest, OpaquePicturesDrawWithoutBlendingOnlyWhereThatChangesNothing) {
  // One quad over opaque blue; the expected pixel is what blending gives, and blending is off
  // only where the quad covers the target whatever is under it.
  auto opaque = solidTexture(2, 2, {200, 100, 50, 255});
  auto translucent = solidTexture(2, 2, {200, 100, 50, 254});
  ProgramState state(renderer->programs().standardSprite());
  // A colour matrix that swaps red and blue and says it keeps the texel's alpha.
  const char* kSwapFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() { vec4 t = texture2D(u_texture, v_texCoord); gl_FragColor = vec4(t.b, t.g, t.r, t.a); }
)";
  auto swap = Program::create(shaders::kSpriteVertex, kSwapFragment);
  ASSERT_NE(swap, nullptr);
  swap->setKeepsTextureAlpha(true);
  ProgramState swapState(swap);
  struct Case {
    const char* name;
    const Texture2D* texture;
    Color4B color;
    BlendFunc blend;
    const ProgramState* state;
    bool blendOff;
    Rgba expected;
  };
  const Case kCases[] = {
      {"opaque picture at full opacity", opaque.get(), {255, 255, 255, 255}, BlendFunc::premultiplied(), nullptr,
       true, {200, 100, 50, 255}},
      {"tinted, still opaque", opaque.get(), {128, 128, 128, 255}, BlendFunc::premultiplied(), nullptr, true,
       {100, 50, 25, 255}},
      {"no picture: the white texture", nullptr, {0, 255, 0, 255}, BlendFunc::premultiplied(), nullptr, true,
       {0, 255, 0, 255}},
      {"faded by the vertex alpha", opaque.get(), {128, 128, 128, 128}, BlendFunc::premultiplied(), nullptr, false,
       {100, 50, 152, 255}},
      {"one alpha step below opaque", translucent.get(), {255, 255, 255, 255}, BlendFunc::premultiplied(), nullptr,
       false, {199, 100, 50, 255}},
      {"additive", opaque.get(), {255, 255, 255, 255}, BlendFunc::additive(), nullptr, false, {200, 100, 255, 255}},
      {"custom program state", opaque.get(), {255, 255, 255, 255}, BlendFunc::premultiplied(), &state, false,
       {200, 100, 50, 255}},
      {"a program that keeps the texel's alpha", opaque.get(), {255, 255, 255, 255}, BlendFunc::premultiplied(),
       &swapState, true, {50, 100, 200, 255}},
      {"the same on a translucent picture", translucent.get(), {255, 255, 255, 255}, BlendFunc::premultiplied(),
       &swapState, false, {50, 100, 200, 255}},
  };
  auto canvas = pushCanvas(8, {0, 0, 1, 1});
  for (const Case& c : kCases) {
    renderer->clear({0, 0, 1, 1});
    renderer->drawQuad(c.texture, quadAt(0, 0, 8, 8, c.color), c.blend, c.state);
    renderer->flush();
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_FALSE, c.blendOff) << c.name;
    EXPECT_TRUE(near(pixelAt(*renderer, 4, 4), c.expected, 1)) << c.name;
  }
  renderer->popTarget();
}

TEST_F(RendererTest, OpacityAndTintNeverStartADrawCall) {
  // Opaque and translucent, white and tinted quads of one texture, interleaved: one draw call
  // that blends (one quad needs it) and tints (one quad needs it), and every quad right.
  auto picture = solidTexture(2, 2, {200, 100, 50, 255});
  struct Quadrant {
    Color4B color;
    Rgba expected;   // over opaque blue
  };
  const Quadrant kQuads[] = {
      {{255, 255, 255, 255}, {200, 100, 50, 255}},
      {{128, 128, 128, 128}, {100, 50, 152, 255}},   // translucent over blue: still blends
      {{0, 255, 0, 255}, {0, 100, 0, 255}},          // tinted
      {{255, 255, 255, 255}, {200, 100, 50, 255}},
  };
  auto canvas = pushCanvas(32, {0, 0, 1, 1});
  const int before = renderer->drawCalls();
  for (int i = 0; i < 4; ++i) renderer->drawQuad(picture.get(), quadAt(float(i * 8), 0, 8, 8, kQuads[i].color),
                                                 BlendFunc::premultiplied());
  renderer->flush();
  EXPECT_EQ(renderer->drawCalls() - before, 1);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(pixelAt(*renderer, i * 8 + 4, 4), kQuads[i].expected, 1)) << i;
  // A translucent quad drawn over an opaque one in the same batch blends with it.
  renderer->clear({0, 0, 1, 1});
  renderer->drawQuad(picture.get(), quadAt(0, 0, 8, 8), BlendFunc::premultiplied());
  renderer->drawQuad(nullptr, quadAt(0, 0, 8, 8, {0, 0, 0, 128}), BlendFunc::premultiplied());
  EXPECT_TRUE(near(pixelAt(*renderer, 4, 4), {100, 50, 25, 255}, 1));
  renderer->popTarget();
}

TEST_F(RendererTest, DrawQuadsBatchesAnArrayInOneCall) {
  std::vector<Quad> quads;
  for (int i = 0; i < 16; ++i) quads.push_back(quadAt(float(i * 8), 0, 8, 8, {0, 0, 255, 255}));
  renderer->beginFrame(kWindowSide, kWindowSide);
  renderer->drawQuads(nullptr, quads.data(), quads.size(), BlendFunc::premultiplied());
  renderer->flush();
  EXPECT_EQ(renderer->drawCalls(), 1);
  EXPECT_EQ(pixelAt(*renderer, 127, 4)[2], 255);
  renderer->endFrame();
}

TEST_F(RendererTest, CustomProgramRunsItsUniformCallbackPerDraw) {
  // The tint shape game code uses: the standard vertex shader with its own fragment text.
  const char* kSwapFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform mat3 u_hue;
void main() {
  vec4 texel = texture2D(u_texture, v_texCoord);
  gl_FragColor = vec4(u_hue * texel.rgb, texel.a);
}
)";
  auto program = Program::create(shaders::kSpriteVertex, kSwapFragment);
  ASSERT_NE(program, nullptr);
  renderer->programs().add("swap", program);
  EXPECT_EQ(renderer->programs().get("swap"), program);
  // Row-major red -> green, green -> blue, blue -> red, uploaded without transpose.
  const float kRotate[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  auto state = std::make_shared<ProgramState>(program);
  int calls = 0, seenLocation = -2;
  state->setUniformCallback("u_hue", [&](const Program& p, int location) {
    ++calls;
    seenLocation = location;
    p.setUniformMatrix3(location, kRotate);
  });
  auto red = solidTexture(2, 2, {255, 0, 0, 255});
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  // Vertex colour is ignored by this program: half opacity still draws opaque.
  renderer->drawQuad(red.get(), quadAt(0, 0, 8, 8, {128, 128, 128, 128}), BlendFunc::premultiplied(), state.get());
  renderer->drawQuad(nullptr, quadAt(8, 0, 8, 8, {255, 0, 0, 255}), BlendFunc::premultiplied());
  renderer->drawQuad(red.get(), quadAt(16, 0, 8, 8), BlendFunc::premultiplied(), state.get());
  renderer->endFrame();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(seenLocation, program->uniformLocation("u_hue"));
  EXPECT_GE(seenLocation, 0);
  EXPECT_TRUE(near(pixelAt(*renderer, 4, 4), {0, 255, 0, 255}, 1));
  EXPECT_TRUE(near(pixelAt(*renderer, 12, 4), {255, 0, 0, 255}, 0));   // the standard program again
  EXPECT_TRUE(near(pixelAt(*renderer, 20, 4), {0, 255, 0, 255}, 1));
  EXPECT_EQ(program->uniformLocation("u_missing"), -1);
}

TEST_F(RendererTest, BrokenShadersLogAndYieldNull) {
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
  };
  const Case kCases[] = {
      {"vertex", "void main() { syntax error }", shaders::kSpriteFragment},
      {"fragment", shaders::kSpriteVertex, "void main() { gl_FragColor = undefinedThing; }"},
  };
  for (const Case& c : kCases) {
    LogCapture logs;
    EXPECT_EQ(Program::create(c.vertex, c.fragment), nullptr) << c.name;
    ASSERT_EQ(logs.lines.size(), 1u) << c.name;
    EXPECT_NE(logs.lines[0].find(c.name), std::string::npos) << logs.lines[0];
  }
}

TEST_F(RendererTest, AfterDrawTasksRunInOrderAfterTheFlush) {
  std::vector<int> order;
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  renderer->drawQuad(nullptr, quadAt(0, 0, 4, 4, {255, 0, 0, 255}), BlendFunc::premultiplied());
  renderer->runAfterDraw([&] {
    order.push_back(1);
    // The frame's quads are on the target when the task runs.
    order.push_back(pixelAt(*renderer, 1, 1)[0]);
    renderer->runAfterDraw([&] { order.push_back(3); });
  });
  renderer->runAfterDraw([&] { order.push_back(2); });
  renderer->endFrame();
  EXPECT_EQ(order, (std::vector<int>{1, 255, 2}));
  renderer->beginFrame(kWindowSide, kWindowSide);
  renderer->endFrame();
  EXPECT_EQ(order, (std::vector<int>{1, 255, 2, 3}));
}

TEST_F(RendererTest, PlaceholderShowsMagentaAndWhiteChecks) {
  auto tex = Texture2D::placeholder();
  EXPECT_TRUE(tex->isPlaceholder());
  EXPECT_EQ(tex->contentSize(), Size(32, 32));
  auto canvas = pushCanvas(32, {0, 0, 0, 0});
  renderer->drawQuad(tex.get(), quadAt(0, 0, 32, 32), BlendFunc::disabled());
  // Checks of 8 pixels, magenta at the picture's top-left (the top of the target).
  EXPECT_TRUE(near(pixelAt(*renderer, 2, 29), {255, 0, 255, 255}, 0));
  EXPECT_TRUE(near(pixelAt(*renderer, 10, 29), {255, 255, 255, 255}, 0));
  EXPECT_TRUE(near(pixelAt(*renderer, 10, 21), {255, 0, 255, 255}, 0));
  EXPECT_TRUE(near(pixelAt(*renderer, 2, 2), {255, 255, 255, 255}, 0));
  renderer->popTarget();
}

TEST_F(RendererTest, TexturesWithoutUploadKeepSizeAndKeyOnly) {
  Texture2D::setUploadEnabled(false);
  Image image;
  image.width = 3;
  image.height = 5;
  image.rgba.assign(60, 255);
  auto tex = Texture2D::fromImage(image, "logic.png");
  auto blank = Texture2D::blank(7, 9);
  auto target = RenderTarget::create(16, 8);
  Texture2D::setUploadEnabled(true);
  EXPECT_EQ(tex->glName(), 0u);
  EXPECT_EQ(tex->contentSize(), Size(3, 5));
  EXPECT_EQ(tex->key(), "logic.png");
  EXPECT_EQ(blank->glName(), 0u);
  EXPECT_EQ(blank->pixelsWide(), 7);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->framebuffer(), 0u);
  EXPECT_EQ(target->texture()->pixelsHigh(), 8);
  EXPECT_NE(Texture2D::fromImage(image)->glName(), 0u);
}

TEST_F(RendererTest, DeletedTextureNamesAreNotMistakenForBound) {
  // Drawing with texture A, deleting it and uploading B (which may reuse A's name) must
  // draw B's texels, not skip the bind.
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  {
    auto a = solidTexture(2, 2, {255, 0, 0, 255});
    renderer->drawQuad(a.get(), quadAt(0, 0, 4, 4), BlendFunc::premultiplied());
    renderer->flush();
  }
  auto b = solidTexture(2, 2, {0, 0, 255, 255});
  renderer->drawQuad(b.get(), quadAt(0, 0, 4, 4), BlendFunc::premultiplied());
  EXPECT_TRUE(near(pixelAt(*renderer, 1, 1), {0, 0, 255, 255}, 0));
  renderer->endFrame();
}

TEST_F(RendererTest, StateSurvivesForeignGlCallsAfterInvalidate) {
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  renderer->drawQuad(nullptr, quadAt(0, 0, 4, 4), BlendFunc::premultiplied());
  renderer->flush();
  // Someone else changes state behind the renderer's back.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glUseProgram(0);
  renderer->invalidateState();
  renderer->drawQuad(nullptr, quadAt(8, 0, 4, 4, {0, 255, 0, 255}), BlendFunc::premultiplied());
  EXPECT_TRUE(near(pixelAt(*renderer, 9, 1), {0, 255, 0, 255}, 0));
  renderer->endFrame();
}

// A frame of 48 x 64 shown twice as large in the middle of the 128 x 128 window, bands of
// 16 at the sides: the frame's pixels land on the view, a scissor in frame pixels clips
// there, a clear of the target leaves the bands, and nothing is drawn into them.
TEST_F(RendererTest, AWindowViewShowsTheFrameScaledIntoItsPlaceAndKeepsTheBands) {
  const WindowView view{kWindowSide, kWindowSide, Rect(16, 0, 96, 128), {1, 0, 0, 1}};
  renderer->beginFrame(48, 64, {0, 0, 0, 1}, view);
  EXPECT_EQ(renderer->targetSize(), (Size{48, 64}));
  renderer->drawQuad(nullptr, quadAt(-20, -20, 200, 200, {0, 0, 255, 255}), BlendFunc::premultiplied());
  renderer->clear({0, 0, 0, 1});
  renderer->pushScissor(Rect(0, 0, 24, 64));   // the frame's left half
  renderer->drawQuad(nullptr, quadAt(-20, -20, 200, 200, {255, 255, 255, 255}), BlendFunc::premultiplied());
  renderer->popScissor();
  renderer->drawQuad(nullptr, quadAt(46, 62, 10, 10, {0, 255, 0, 255}), BlendFunc::premultiplied());   // past the corner
  struct Probe {
    int x, y;
    Rgba want;
  };
  const Probe probes[] = {
      {4, 64, {255, 0, 0, 255}},      // left band
      {123, 64, {255, 0, 0, 255}},    // right band, the off-frame quads kept out of it
      {17, 2, {255, 255, 255, 255}},  // frame (0, 1), scissored in
      {63, 126, {255, 255, 255, 255}},
      {65, 64, {0, 0, 0, 255}},       // past the scissor: cleared, the blue gone
      {110, 126, {0, 255, 0, 255}},   // the frame's far corner
  };
  renderer->flush();
  for (const Probe& p : probes) EXPECT_TRUE(near(pixelAt(*renderer, p.x, p.y), p.want, 0)) << p.x << "," << p.y;
  renderer->endFrame();
}


// ---- a backdrop carried into the bands -------------------------------------------------

// A picture of w x h texels given row by row from the top, one straight colour each.
TexturePtr pictureOf(int w, int h, std::initializer_list<Rgba> texels) {
  Image image;
  image.width = w;
  image.height = h;
  for (const Rgba& c : texels)
    for (int k = 0; k < 4; ++k) image.rgba.push_back(uint8_t(c[k]));
  return Texture2D::fromImage(image, "picture");
}

// The shade a band gives a pixel whose centre lies `into` of the way from the frame's edge to
// the window's: 0.78 there, darkening evenly to 0.42.
int shaded(int channel, float into) { return int(std::lround(channel * (0.78f + (0.42f - 0.78f) * into))); }

// A frame of 32 x 32 shown twice as large in the middle of the 128 x 128 window, bands of 32 on
// every side. A picture with a colour in each corner fills the frame: each band shows it
// mirrored about the frame's edge (the nearest corner's colour, not the far one a copy would
// bring), shaded darker toward the window's edge, the corners mirrored both ways.
TEST_F(RendererTest, ABackdropCarriedIntoTheBandsShowsItsMirrorImageShadedTowardTheEdge) {
  const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  // 8 x 8 texels, a colour to each quarter: pure but for a texel's blend across the middle.
  Image image;
  image.width = image.height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int k = 0; k < 4; ++k) image.rgba.push_back(uint8_t((y < 4 ? (x < 4 ? red : green) : (x < 4 ? blue : white))[k]));
  auto picture = Texture2D::fromImage(image, "quarters");
  const WindowView view{kWindowSide, kWindowSide, Rect(32, 32, 64, 64), {1, 0, 1, 1}};
  renderer->beginFrame(32, 32, {0, 0, 0, 1}, view);
  const Quad q = quadAt(0, 0, 32, 32);
  renderer->drawQuad(picture.get(), q, BlendFunc::premultiplied());
  renderer->drawIntoBands(picture.get(), q, BlendFunc::premultiplied());
  renderer->flush();
  struct Probe {
    const char* where;
    int x, y;
    Rgba colour;
    float into;   // of the band's depth, at the pixel's centre
  };
  const Probe probes[] = {
      {"left band by the frame, upper half", 30, 90, red, 1.5f / 32},
      {"left band near the window's edge", 4, 90, red, 27.5f / 32},
      {"left band, lower half", 16, 36, blue, 15.5f / 32},
      {"right band", 100, 40, white, 4.5f / 32},
      {"top band over the frame's right half", 90, 98, green, 2.5f / 32},
      {"bottom band", 40, 20, blue, 11.5f / 32},
      {"top-left corner, mirrored both ways", 10, 120, red, 23.5f / 32},
  };
  for (const Probe& p : probes) {
    const Rgba want{shaded(p.colour[0], p.into), shaded(p.colour[1], p.into), shaded(p.colour[2], p.into), 255};
    EXPECT_TRUE(near(pixelAt(*renderer, p.x, p.y), want, 3)) << p.where;
  }
  EXPECT_TRUE(near(pixelAt(*renderer, 40, 90), red, 0)) << "the frame itself is untouched";
  renderer->endFrame();
}

// A smear stretches the picture's outermost rows across the band instead: where a mirror would
// already show what lies further in (here blue below a red top), the band keeps the edge's red.
TEST_F(RendererTest, ASmearedBackdropStretchesItsEdgeRowsAcrossTheBand) {
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  auto picture = pictureOf(1, 8, {red, red, blue, blue, blue, blue, blue, blue});
  const WindowView view{kWindowSide, kWindowSide, Rect(48, 32, 32, 64), {1, 0, 1, 1}};
  for (const BandReach reach : {BandReach::Mirror, BandReach::Smear}) {
    renderer->beginFrame(32, 64, {0, 0, 0, 1}, view);
    const Quad q = quadAt(0, 0, 32, 64);
    renderer->drawQuad(picture.get(), q, BlendFunc::premultiplied());
    renderer->drawIntoBands(picture.get(), q, BlendFunc::premultiplied(), nullptr, reach);
    renderer->flush();
    const Rgba got = pixelAt(*renderer, 64, 124);   // 28 above the frame: a mirror shows row 28 from the top
    if (reach == BandReach::Mirror) EXPECT_GT(got[2], 3 * got[0]) << "mirrored: the blue further in";
    else EXPECT_GT(got[0], 3 * got[2]) << "smeared: the red edge";
    renderer->endFrame();
  }
}

// The band colour stays wherever the picture does not reach: beyond its one mirrored copy, and
// everywhere when the picture is clipped (a scissor: a scroll view, a shrunk frame) or turned.
TEST_F(RendererTest, TheBandColourStaysWhereABackdropDoesNotReach) {
  const Rgba band{255, 0, 255, 255};
  auto picture = solidTexture(2, 2, {0, 255, 0, 255});
  // A 16 x 16 frame in the middle, bands of 56: one copy reaches 16 into each.
  const WindowView view{kWindowSide, kWindowSide, Rect(56, 56, 16, 16), {1, 0, 1, 1}};
  struct Case {
    const char* what;
    bool scissored;
    Quad quad;
    bool reaches;
  };
  Quad turned = quadAt(0, 0, 16, 16);
  turned.tl.x += 4;   // a skewed quad: not axis-aligned
  turned.tr.x += 4;
  const Case cases[] = {
      {"the whole frame", false, quadAt(0, 0, 16, 16), true},
      {"under a scissor", true, quadAt(0, 0, 16, 16), false},
      {"skewed", false, turned, false},
  };
  for (const Case& c : cases) {
    renderer->beginFrame(16, 16, {0, 0, 0, 1}, view);
    if (c.scissored) renderer->pushScissor(Rect(0, 0, 16, 16));
    renderer->drawQuad(picture.get(), c.quad, BlendFunc::premultiplied());
    renderer->drawIntoBands(picture.get(), c.quad, BlendFunc::premultiplied());
    if (c.scissored) renderer->popScissor();
    renderer->flush();
    EXPECT_TRUE(near(pixelAt(*renderer, 30, 64), band, 0)) << c.what << ": beyond one copy";
    EXPECT_TRUE(near(pixelAt(*renderer, 64, 10), band, 0)) << c.what << ": beyond one copy below";
    const Rgba copy = pixelAt(*renderer, 50, 64);
    if (c.reaches) EXPECT_TRUE(copy[1] > 100 && copy[0] == 0) << c.what << ": the copy beside the frame";
    else EXPECT_TRUE(near(copy, band, 0)) << c.what;
    renderer->endFrame();
  }
}

// A veil over the scene (the fade between scenes) follows what the backdrops carried into the
// bands this frame, and leaves the band colour where they did not reach.
TEST_F(RendererTest, AVeilCoversOnlyWhatReachedTheBands) {
  const Rgba band{255, 0, 255, 255};
  auto picture = solidTexture(2, 2, {0, 255, 0, 255});
  const WindowView view{kWindowSide, kWindowSide, Rect(32, 32, 64, 64), {1, 0, 1, 1}};
  renderer->beginFrame(32, 32, {0, 0, 0, 1}, view);
  // A backdrop over the frame's left half only: its copies fill the left band and the top and
  // bottom bands' left half; the right band and the others' right half get nothing.
  const Quad left = quadAt(0, 0, 16, 32);
  renderer->drawQuad(picture.get(), left, BlendFunc::premultiplied());
  renderer->drawIntoBands(picture.get(), left, BlendFunc::premultiplied());
  const Quad veil = quadAt(0, 0, 32, 32, {0, 0, 0, 255});
  renderer->drawQuad(renderer->whiteTexture(), veil, BlendFunc::premultiplied());
  renderer->drawIntoBands(renderer->whiteTexture(), veil, BlendFunc::premultiplied(), nullptr, BandReach::OverWhatReached);
  renderer->flush();
  EXPECT_TRUE(near(pixelAt(*renderer, 10, 64), {0, 0, 0, 255}, 0)) << "the left band, veiled";
  EXPECT_TRUE(near(pixelAt(*renderer, 20, 110), {0, 0, 0, 255}, 0)) << "the top band's left, veiled";
  EXPECT_TRUE(near(pixelAt(*renderer, 110, 64), band, 0)) << "the right band";
  EXPECT_TRUE(near(pixelAt(*renderer, 110, 110), band, 0)) << "the top band's right";
  EXPECT_TRUE(near(pixelAt(*renderer, 64, 64), {0, 0, 0, 255}, 0)) << "the frame";
  renderer->endFrame();
}

}  // namespace
}  // namespace eng::test
