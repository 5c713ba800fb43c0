// What the renderer leaves out and cuts down before drawing (trimming), against real GL: the
// visible box of a picture, the quads that cannot show, the box a render target keeps of what
// was drawn into it. Every trimmed frame is compared with the same frame untrimmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gl_env.h"

namespace eng::test {
namespace {

Image transparentImage(int w, int h) {
  Image image;
  image.width = w;
  image.height = h;
  image.rgba.assign(size_t(w) * h * 4, 0);
  return image;
}

void setTexel(Image& image, int x, int y, Rgba c) {
  for (int k = 0; k < 4; ++k) image.rgba[(size_t(y) * image.width + x) * 4 + k] = uint8_t(c[k]);
}

TEST(VisibleTexels, TheBoxOfWhatIsNotTransparentWithItsMargin) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<std::pair<int, int>> texels;   // set to opaque red
    int margin;
    TexelBox expected;
  };
  const Case kCases[] = {
      {"all transparent", 8, 8, {}, 1, {}},
      {"one texel inside", 8, 8, {{3, 5}}, 1, {2, 4, 5, 7}},
      {"without a margin", 8, 8, {{3, 5}}, 0, {3, 5, 4, 6}},
      {"corners clamp to the image", 8, 4, {{0, 0}, {7, 3}}, 1, {0, 0, 8, 4}},
      {"rows and columns apart", 16, 16, {{2, 9}, {11, 3}}, 1, {1, 2, 13, 11}},
  };
  for (const Case& c : kCases) {
    Image image = transparentImage(c.w, c.h);
    for (auto [x, y] : c.texels) setTexel(image, x, y, {255, 0, 0, 255});
    EXPECT_EQ(visibleTexels(image.rgba.data(), c.w, c.h, c.margin), c.expected) << c.name;
  }
  // A texel with colour but no alpha is still drawn by additive blends: it counts.
  Image glow = transparentImage(4, 4);
  setTexel(glow, 1, 2, {10, 0, 0, 0});
  EXPECT_EQ(visibleTexels(glow.rgba.data(), 4, 4, 0), (TexelBox{1, 2, 2, 3}));
  EXPECT_TRUE(visibleTexels(nullptr, 4, 4, 1).empty());
}

TEST(VisibleTexels, APictureKnowsItsBoxOnceDecoded) {
  if (!sharedWindow()) GTEST_SKIP() << "no headless GL ES 2 context";
  sharedWindow()->makeCurrent();
  Image image = transparentImage(10, 6);
  setTexel(image, 4, 1, {0, 0, 255, 128});
  EXPECT_EQ(Texture2D::fromImage(image, "dot")->visibleBox(), (TexelBox{3, 0, 6, 3}));
  // Opaque pictures show everywhere; so does the placeholder.
  EXPECT_EQ(solidTexture(3, 5, {1, 2, 3, 255})->visibleBox(), (TexelBox{0, 0, 3, 5}));
  EXPECT_EQ(Texture2D::placeholder()->visibleBox(), (TexelBox{0, 0, 32, 32}));
}

class TrimTest : public GlTest {
 protected:
  // The whole window after `draw`, drawn once trimmed and once not; both frames must agree
  // within a level per channel. Returns the trimmed frame's fill (pixels).
  double compareBothWays(const std::function<void()>& draw, Color4F clear = {0.1f, 0.2f, 0.3f, 1}) {
    std::vector<uint8_t> frames[2];
    double fill[2] = {0, 0};
    for (int trimmed = 0; trimmed < 2; ++trimmed) {
      renderer->setTrimming(trimmed == 1);
      renderer->beginFrame(kWindowSide, kWindowSide, clear);
      draw();
      frames[trimmed] = renderer->readPixels(0, 0, kWindowSide, kWindowSide);
      fill[trimmed] = renderer->filledArea();
      renderer->endFrame();
    }
    renderer->setTrimming(true);
    int worst = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) worst = std::max(worst, std::abs(frames[0][i] - frames[1][i]));
    EXPECT_LE(worst, 1);
    EXPECT_LE(fill[1], fill[0]);
    return fill[1];
  }
};

TEST_F(TrimTest, QuadsThatCannotShowAreNotSent) {
  auto red = solidTexture(4, 4, {255, 0, 0, 255});
  auto clearPicture = Texture2D::fromImage(transparentImage(8, 8), "clear");
  auto hue = Program::create(shaders::kSpriteVertex, shaders::kSpriteTextureFragment);
  ASSERT_NE(hue, nullptr);
  ProgramState tint(hue);
  struct Case {
    const char* name;
    const Texture2D* texture;
    Rect at;
    Color4B color;
    BlendFunc blend;
    const ProgramState* state;
    int quads;
  };
  const Case kCases[] = {
      {"opacity 0", red.get(), {10, 10, 8, 8}, {0, 0, 0, 0}, BlendFunc::premultiplied(), nullptr, 0},
      {"opacity 1 draws", red.get(), {10, 10, 8, 8}, {1, 1, 1, 1}, BlendFunc::premultiplied(), nullptr, 1},
      {"straight colour without alpha", red.get(), {10, 10, 8, 8}, {255, 255, 255, 0}, BlendFunc::straight(),
       nullptr, 0},
      {"premultiplied colour without alpha adds", red.get(), {10, 10, 8, 8}, {255, 255, 255, 0},
       BlendFunc::premultiplied(), nullptr, 1},
      {"opacity 0 unblended still writes", red.get(), {10, 10, 8, 8}, {0, 0, 0, 0}, BlendFunc::disabled(), nullptr, 1},
      {"opacity 0 through a program that ignores it", red.get(), {10, 10, 8, 8}, {0, 0, 0, 0},
       BlendFunc::premultiplied(), &tint, 1},
      {"a picture with no visible pixel", clearPicture.get(), {10, 10, 8, 8}, {255, 255, 255, 255},
       BlendFunc::premultiplied(), nullptr, 0},
      {"left of the target", red.get(), {-20, 10, 20, 8}, {255, 255, 255, 255}, BlendFunc::premultiplied(), nullptr, 0},
      {"above the target", red.get(), {10, 128, 8, 8}, {255, 255, 255, 255}, BlendFunc::premultiplied(), nullptr, 0},
      {"one pixel in", red.get(), {127, 127, 8, 8}, {255, 255, 255, 255}, BlendFunc::premultiplied(), nullptr, 1},
  };
  for (const Case& c : kCases) {
    compareBothWays([&] {
      renderer->drawQuad(c.texture, quadAt(c.at.minX(), c.at.minY(), c.at.size.width, c.at.size.height, c.color),
                         c.blend, c.state);
    });
    EXPECT_EQ(renderer->quadsDrawn(), c.quads) << c.name;   // the trimmed frame's, drawn last
  }
  // Off, everything is sent; the fill counts only what lands on the target.
  renderer->setTrimming(false);
  renderer->beginFrame(kWindowSide, kWindowSide);
  renderer->drawQuad(red.get(), quadAt(-20, 10, 20, 8, {0, 0, 0, 0}), BlendFunc::premultiplied());
  renderer->drawQuad(red.get(), quadAt(-10, 124, 20, 8, {0, 0, 0, 0}), BlendFunc::premultiplied());
  EXPECT_EQ(renderer->quadsDrawn(), 2);
  EXPECT_EQ(renderer->filledArea(), 10.0 * 4.0);
  renderer->endFrame();
}

TEST_F(TrimTest, ScissoredAwayQuadsAreNotSent) {
  renderer->beginFrame(kWindowSide, kWindowSide);
  renderer->pushScissor({0, 0, 20, 20});
  renderer->drawQuad(nullptr, quadAt(30, 30, 8, 8), BlendFunc::premultiplied());
  renderer->drawQuad(nullptr, quadAt(19.5f, 0, 8, 8), BlendFunc::premultiplied());
  renderer->popScissor();
  EXPECT_EQ(renderer->quadsDrawn(), 1);
  renderer->endFrame();
}

// A 24 x 16 picture, transparent but for a rectangle with a one-texel opaque border and a
// translucent inside, so trimming cuts right next to hard edges.
TexturePtr framedPicture() {
  Image image = transparentImage(24, 16);
  for (int y = 4; y < 12; ++y)
    for (int x = 6; x < 19; ++x) {
      const bool border = y == 4 || y == 11 || x == 6 || x == 18;
      setTexel(image, x, y, border ? Rgba{250, 40, 10, 255} : Rgba{20, 200, 90, 140});
    }
  return Texture2D::fromImage(image, "framed");
}

// Corners of the picture placed by an affine map of its pixel rectangle (top-left texel row
// first), with coordinates [u0, u1] x [v0, v1].
Quad placed(const Affine& m, float w, float h, Color4B color, float u0, float v0, float u1, float v1) {
  const auto corner = [&](float x, float y, float u, float v) {
    const Vec2 p = m.apply(Vec2{x, y});
    return Vertex{p.x, p.y, color, u, v};
  };
  return {corner(0, 0, u0, v1), corner(w, 0, u1, v1), corner(0, h, u0, v0), corner(w, h, u1, v0)};
}

TEST_F(TrimTest, ATrimmedPictureDrawsTheSamePixelsAsTheWholeQuad) {
  auto picture = framedPicture();
  const Color4B white{255, 255, 255, 255}, half{128, 64, 128, 128};
  struct Case {
    const char* name;
    Affine at;
    Color4B color;
    float u0, v0, u1, v1;
    BlendFunc blend;
  };
  const auto move = [](float x, float y, float sx, float sy, float degrees) {
    const float r = degrees * 3.14159265f / 180.f, c = std::cos(r), s = std::sin(r);
    return Affine{sx * c, sx * s, -sy * s, sy * c, x, y};
  };
  const Case kCases[] = {
      {"fractional position and scale", move(10.37f, 20.61f, 3.73f, 2.41f, 0), white, 0, 0, 1, 1,
       BlendFunc::premultiplied()},
      {"shrunk below a texel a pixel", move(50.5f, 50.25f, 0.43f, 0.61f, 0), white, 0, 0, 1, 1,
       BlendFunc::premultiplied()},
      {"turned", move(60.2f, 10.7f, 3.1f, 3.1f, 33), white, 0, 0, 1, 1, BlendFunc::premultiplied()},
      {"flipped in x and y", move(12.6f, 30.3f, 4.2f, 3.3f, 0), white, 1, 1, 0, 0, BlendFunc::premultiplied()},
      {"translucent and tinted", move(5.5f, 5.5f, 4.9f, 5.1f, 0), half, 0, 0, 1, 1, BlendFunc::premultiplied()},
      {"part of the picture", move(20.1f, 40.9f, 5.3f, 4.7f, 0), white, 0.5f, 0.f, 1.f, 0.6f,
       BlendFunc::premultiplied()},
      {"additive", move(10.37f, 20.61f, 3.73f, 2.41f, 12), white, 0, 0, 1, 1, BlendFunc::additive()},
      {"straight", move(3.3f, 7.7f, 4.1f, 4.3f, 0), half, 0, 0, 1, 1, BlendFunc::straight()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const float w = 24.f * std::fabs(c.u1 - c.u0), h = 16.f * std::fabs(c.v1 - c.v0);
    const Quad quad = placed(c.at, w, h, c.color, c.u0, c.v0, c.u1, c.v1);
    const double fill = compareBothWays([&] { renderer->drawQuad(picture.get(), quad, c.blend); });
    // The visible box (15 x 10 texels with its margin) of the picture's 24 x 16.
    const double whole = std::fabs(double(c.at.a) * c.at.d - double(c.at.b) * c.at.c) * w * h;
    const bool wholePicture = w == 24.f && h == 16.f;
    if (wholePicture) {
      EXPECT_NEAR(fill, whole * (15.0 * 10.0) / (24.0 * 16.0), whole * 1e-3);
    }
    // Any part of the picture: the share of its coordinates that lies in the visible box,
    // texels 5..20 across and 3..13 down (the frame and a texel of margin).
    const auto share = [](double a, double b, double lo, double hi) {
      return std::max(0.0, std::min(std::max(a, b), hi) - std::max(std::min(a, b), lo)) / std::fabs(b - a);
    };
    const double visible = share(c.u0, c.u1, 5.0 / 24, 20.0 / 24) * share(c.v0, c.v1, 3.0 / 16, 13.0 / 16);
    EXPECT_NEAR(fill, whole * visible, whole * 1e-3);
  }
}

// The quads that are kept whole because a cut would change their pixels, and the quarter-turned
// frames of an atlas page, each on its own: the same pixels trimmed or not, and the fill of a
// whole quad, or of just the visible box.
TEST_F(TrimTest, EachShapeOfQuadIsCutOnlyWhereItCanBe) {
  auto picture = framedPicture();
  const Color4B white{255, 255, 255, 255};
  const auto v = [](float x, float y, Color4B c, float u, float vv) { return Vertex{x, y, c, u, vv}; };
  struct Case {
    const char* name;
    Quad quad;
    double fill;   // pixels the trimmed frame fills
  };
  // An axis-aligned 48 x 32 quad at (10, 10) showing the whole picture, 1536 pixels; its
  // visible box is 15 x 10 of the 24 x 16 texels.
  const Case kCases[] = {
      {"axis-aligned: cut to the box",
       {v(10, 10, white, 0, 1), v(58, 10, white, 1, 1), v(10, 42, white, 0, 0), v(58, 42, white, 1, 0)},
       1536.0 * 150 / 384},
      // Its coordinates turned a quarter: u runs up the quad, v along it (a 32 x 48 quad).
      {"a quarter-turned frame: cut to the box",
       {v(10, 10, white, 0, 1), v(42, 10, white, 0, 0), v(10, 58, white, 1, 1), v(42, 58, white, 1, 0)},
       1536.0 * 150 / 384},
      {"not a parallelogram: whole",
       {v(10, 10, white, 0, 1), v(58, 10, white, 1, 1), v(14, 42, white, 0, 0), v(50, 42, white, 1, 0)},
       (48.0 + 36.0) / 2 * 32},
      {"corners of different colours: whole",
       {v(10, 10, white, 0, 1), v(58, 10, {255, 0, 0, 255}, 1, 1), v(10, 42, white, 0, 0), v(58, 42, white, 1, 0)},
       1536.0},
      {"coordinates across the corners: whole",
       {v(10, 10, white, 0.5f, 1), v(58, 10, white, 1, 0.5f), v(10, 42, white, 0, 0.5f), v(58, 42, white, 0.5f, 0)},
       1536.0},
      {"wholly inside the box: whole",
       {v(10, 10, white, 0.3f, 0.7f), v(58, 10, white, 0.7f, 0.7f), v(10, 42, white, 0.3f, 0.3f), v(58, 42, white, 0.7f, 0.3f)},
       1536.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const double fill = compareBothWays([&] { renderer->drawQuad(picture.get(), c.quad, BlendFunc::premultiplied()); });
    EXPECT_NEAR(fill, c.fill, c.fill * 1e-3);
    EXPECT_EQ(renderer->quadsDrawn(), 1);
  }
}

TEST_F(TrimTest, ProgramsThatDrawOutsideTheirTextureAreNotTrimmed) {
  const char* kFlood = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord) + vec4(0.0, 0.0, 0.5, 0.5); }
)";
  auto flood = Program::create(shaders::kSpriteVertex, kFlood);
  ASSERT_NE(flood, nullptr);
  flood->setDrawsOutsideTexture(true);
  ProgramState state(flood);
  auto picture = framedPicture();
  const Quad quad = placed(Affine{2, 0, 0, 2, 10, 10}, 24, 16, {255, 255, 255, 255}, 0, 0, 1, 1);
  const double fill = compareBothWays([&] { renderer->drawQuad(picture.get(), quad, BlendFunc::premultiplied(), &state); });
  EXPECT_EQ(fill, 48.0 * 32.0);
}

TEST_F(TrimTest, ATargetShowsOnlyTheBoxOfWhatWasDrawnIntoIt) {
  auto canvas = RenderTarget::create(64, 64);
  ASSERT_NE(canvas, nullptr);
  const Texture2D& texture = *canvas->texture();
  EXPECT_TRUE(texture.visibleBox().empty());   // made transparent
  renderer->beginFrame(kWindowSide, kWindowSide);
  renderer->pushTarget(*canvas);
  renderer->drawQuad(nullptr, quadAt(60.5f, 1, 3, 3, {0, 255, 0, 255}), BlendFunc::premultiplied());
  renderer->popTarget();
  // Pixels 60..63 x 1..3, a texel beyond for bilinear sampling, within the target.
  EXPECT_EQ(texture.visibleBox(), (TexelBox{59, 0, 64, 5}));
  renderer->endFrame();

  // Shown 1:1 at (10, 10), target rows bottom-up: only that box is sent, and it shows.
  const Quad shown = quadAt(10, 10, 64, 64, {255, 255, 255, 255}, 0, 1, 1, 0);
  const double fill = compareBothWays([&] { renderer->drawQuad(canvas->texture().get(), shown, BlendFunc::premultiplied()); },
                                      {0, 0, 0, 1});
  EXPECT_EQ(fill, 5.0 * 5.0);
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  renderer->drawQuad(canvas->texture().get(), shown, BlendFunc::premultiplied());
  EXPECT_TRUE(near(pixelAt(*renderer, 72, 12), {0, 255, 0, 255}, 0));
  renderer->endFrame();

  struct Clear {
    Color4F colour;
    TexelBox box;
  };
  const Clear kClears[] = {{{0, 0, 0, 0}, {}}, {{0, 0, 0, 0.01f}, {0, 0, 64, 64}}, {{0.5f, 0, 0, 0}, {0, 0, 64, 64}}};
  for (const Clear& c : kClears) {
    renderer->pushTarget(*canvas);
    renderer->clear(c.colour);
    renderer->popTarget();
    EXPECT_EQ(texture.visibleBox(), c.box);
  }
  // A stamp clipped by a scissor grows the box only by what the scissor lets through.
  renderer->pushTarget(*canvas);
  renderer->clear({0, 0, 0, 0});
  renderer->pushScissor({0, 0, 10, 10});
  renderer->drawQuad(nullptr, quadAt(5, 5, 40, 40), BlendFunc::premultiplied());
  renderer->popScissor();
  renderer->popTarget();
  EXPECT_EQ(texture.visibleBox(), (TexelBox{4, 4, 11, 11}));
}

}  // namespace
}  // namespace eng::test
