// The hue tinter: its matrices against values worked out for each angle, and its program drawing real pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/scene/render_texture.h"
#include "game_fixture.h"
#include "toolkit/HueManger.h"

namespace {

// p, q, r of the circulant hue matrix (rows p q r / r p q / q r p), worked out by hand for
// each angle to seven places.
TEST(HueMatrix, MatchesTheCirculantValuesAndKeepsGreys) {
  struct Case { float degrees; double p, q, r; };
  constexpr Case kCases[] = {
      {0, 1.0000000, 0.0000000, 0.0000000},     {30, 0.9106836, 0.3333333, -0.2440169},
      {60, 0.6666667, 0.6666667, -0.3333333},   {90, 0.3333333, 0.9106836, -0.2440169},
      {120, 0.0000000, 1.0000000, 0.0000000},   {180, -0.3333333, 0.6666667, 0.6666667},
      {240, 0.0000000, 0.0000000, 1.0000000},   {300, 0.6666667, -0.3333333, 0.6666667},
      {360, 1.0000000, 0.0000000, 0.0000000},   {-45, 0.8047379, -0.3106172, 0.5058794},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.degrees);
    float m[9];
    HueManger::hueMatrix(m, HueManger::radiansFor(c.degrees));
    const double expected[9] = {c.p, c.q, c.r, c.r, c.p, c.q, c.q, c.r, c.p};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], expected[i], 2e-6) << "element " << i;
    for (int row = 0; row < 3; ++row) EXPECT_NEAR(m[3 * row] + m[3 * row + 1] + m[3 * row + 2], 1.0, 2e-6);
  }
}

TEST(HueMatrix, FullTurnsAreTheIdentityAndAThirdTurnPermutes) {
  struct Case { float degrees; float expected[9]; };
  constexpr Case kCases[] = {
      {0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {360, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {120, {0, 1, 0, 0, 0, 1, 1, 0, 0}},   // p = 0, q = 1, r = 0
      {240, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.degrees);
    float m[9];
    HueManger::hueMatrix(m, HueManger::radiansFor(c.degrees));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], c.expected[i], 2e-6) << "element " << i;
  }
}

// The radians for an angle, to the float: the angles below are ones where dividing in float
// and turning in double gives another float than doing it all in double or all in float.
TEST(HueMatrix, AngleIsDividedInFloatAndTurnedInDouble) {
  struct Case { float degrees, radians; };
  constexpr Case kCases[] = {
      {0.f, 0.f},
      {1.f, 0.0174532924f},           // all in float: 0.0174532942
      {120.f, 2.09439516f},
      {359.99f, 6.28301096f},         // all in double: 6.28301048
      {10.35f, 0.180641577f},         // all in double or float: 0.180641592
      {67.68f, 1.18123877f},          // 1.18123889
      {136.56f, 2.38342142f},         // 2.38342166
      {273.06f, 4.76579571f},         // 4.76579618
      {357.69f, 6.24286795f},         // 6.24286842
  };
  for (const Case& c : kCases) EXPECT_EQ(HueManger::radiansFor(c.degrees), c.radians) << c.degrees;
}

TEST(HueMatrix, RotationsAndProductFollowTheirLayout) {
  float m[9];
  // The sine comes before the cosine in the arguments. 0.6 and 0.8 are a true pair, as 0.36 + 0.64
  // = 1, and being different they reveal a swap.
  HueManger::xRotateMat(m, 0.6f, 0.8f);
  EXPECT_EQ((std::vector<float>(m, m + 9)), (std::vector<float>{1, 0, 0, 0, 0.8f, 0.6f, 0, -0.6f, 0.8f}));
  // The signs of the sine are the other way round here: minus in the upper right corner, where the
  // x and z rotations have their plus above the diagonal.
  HueManger::yRotateMat(m, 0.6f, 0.8f);
  EXPECT_EQ((std::vector<float>(m, m + 9)), (std::vector<float>{0.8f, 0, -0.6f, 0, 1, 0, 0.6f, 0, 0.8f}));
  HueManger::zRotateMat(m, 0.6f, 0.8f);
  EXPECT_EQ((std::vector<float>(m, m + 9)), (std::vector<float>{0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 0, 0, 1}));

  // out = second x first, also when out is one of the inputs.
  const float a[9] = {1, 2, 0, 0, 1, 0, 0, 0, 1};   // first
  const float b[9] = {1, 0, 0, 3, 1, 0, 0, 0, 1};   // second
  // The order matters: the middle entry is 3 * 2 + 1 * 1 = 7, while first x second would put the 7
  // in the top left corner.
  const std::vector<float> ba{1, 2, 0, 3, 7, 0, 0, 0, 1};
  float out[9];
  HueManger::matrixMult(a, b, out);
  EXPECT_EQ(std::vector<float>(out, out + 9), ba);
  float first[9], second[9];
  std::copy(a, a + 9, first);
  std::copy(b, b + 9, second);
  // The output overlaps an input here, so the product has to be complete before any element of it
  // is written.
  HueManger::matrixMult(first, second, first);
  EXPECT_EQ(std::vector<float>(first, first + 9), ba);
  // The call above overwrote first with the product, so it is filled again before second takes its
  // turn as the output.
  std::copy(a, a + 9, first);
  HueManger::matrixMult(first, second, second);
  EXPECT_EQ(std::vector<float>(second, second + 9), ba);
}

class HueDraw : public gametest::GameTest {
 protected:
  // Draws a 4x4 sprite of `colour` through a tint into a target and reads its centre back.
  eng::Color4B drawTinted(eng::Color4B colour, eng::ProgramStatePtr state, uint8_t opacity = 255) {
    eng::Image image;
    image.width = image.height = 4;
    for (int i = 0; i < 16; ++i) image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    auto sprite = eng::Sprite::createWithTexture(eng::Texture2D::fromImage(image));
    // Anchored at its corner, the sprite covers the whole 4x4 target. Centred on the origin it
    // would miss the pixel that is read.
    sprite->setAnchorPoint({0, 0});
    sprite->setOpacity(opacity);
    sprite->setProgramState(std::move(state));
    auto target = eng::RenderTexture::create(4, 4);
    EXPECT_TRUE(target);
    // EXPECT_TRUE only records the failure and goes on, so the null target needs its own way out.
    if (!target) return {};
    target->beginWithClear(0, 0, 0, 0);
    target->drawNode(*sprite);
    target->end();
    const eng::Image read = target->readImage();
    // Column 2 of row 2, at four bytes per pixel: (2 * 4 + 2) * 4 = byte 40.
    const uint8_t* px = &read.rgba[(2 * read.width + 2) * 4];
    return {px[0], px[1], px[2], px[3]};
  }
};

void expectColour(eng::Color4B got, eng::Color4B want) {
  // Three levels of slack absorb the rounding between shader floats and 8-bit channels.
  EXPECT_NEAR(got.r, want.r, 3);
  EXPECT_NEAR(got.g, want.g, 3);
  EXPECT_NEAR(got.b, want.b, 3);
  EXPECT_NEAR(got.a, want.a, 3);
}

TEST_F(HueDraw, TurnsColoursOnTheRenderer) {
  struct Case { float degrees; eng::Color4B in, out; uint8_t opacity; };
  constexpr Case kCases[] = {
      {120, {255, 0, 0, 255}, {0, 255, 0, 255}, 255},     // red to green
      {120, {0, 255, 0, 255}, {0, 0, 255, 255}, 255},     // green to blue
      {240, {255, 0, 0, 255}, {0, 0, 255, 255}, 255},     // red to blue
      {0, {200, 100, 50, 255}, {200, 100, 50, 255}, 255}, // no turn, no change
      {77, {128, 128, 128, 255}, {128, 128, 128, 255}, 255},  // greys stay grey
      {0, {255, 0, 0, 255}, {255, 0, 0, 255}, 128},       // the sprite's opacity no longer applies
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.degrees);
    auto tinter = HueManger::create();
    expectColour(drawTinted(c.in, tinter->getHueGLProgramState(c.degrees), c.opacity), c.out);
  }
}

TEST_F(HueDraw, OneProgramPerProcessAndOneMatrixPerTinter) {
  auto tinter = HueManger::create();
  auto early = tinter->getHueGLProgramState(60);
  auto late = tinter->getHueGLProgramState(180);
  ASSERT_TRUE(early && late);
  EXPECT_NE(early, late);
  EXPECT_EQ(early->program(), late->program());
  EXPECT_EQ(engine().renderer()->programs().get(HueManger::kProgramKey), early->program());
  // The earlier state draws with the later angle: red at 180 degrees is (-1/3, 2/3, 2/3),
  // its negative red clamped.
  const eng::Color4B viaEarly = drawTinted({255, 0, 0, 255}, early);
  expectColour(viaEarly, drawTinted({255, 0, 0, 255}, late));
  expectColour(viaEarly, {0, 170, 170, 255});
}

}  // namespace
