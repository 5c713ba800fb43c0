// tests/render/gl_env.h — one hidden GL ES 2 window shared by every render test of the
// process (creating a context per test would dominate the run time), plus small drawing
// helpers. Each test makes its own Renderer, so no batching state leaks between tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "support/test_support.h"

namespace eng::test {

constexpr int kWindowSide = 128;

inline Window* sharedWindow() {
  static std::unique_ptr<Window> window = [] {
    WindowConfig config;
    config.width = config.height = kWindowSide;
    config.headless = true;
    config.vsync = false;
    return Window::create(config);
  }();
  return window.get();
}

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = sharedWindow();
    ASSERT_NE(window, nullptr) << "no headless GL ES 2 context";
    window->makeCurrent();
    renderer = std::make_unique<Renderer>();
  }
  void TearDown() override { renderer.reset(); }

  Window* window = nullptr;
  std::unique_ptr<Renderer> renderer;
};

using Rgba = std::array<int, 4>;

inline Quad quadAt(float x, float y, float w, float h, Color4B color = {255, 255, 255, 255},
                   float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
  // Texture v grows downwards in an image, y grows upwards on screen.
  return {{x, y, color, u0, v1}, {x + w, y, color, u1, v1}, {x, y + h, color, u0, v0},
          {x + w, y + h, color, u1, v0}};
}

// A texture of one straight-alpha colour.
inline TexturePtr solidTexture(int w, int h, Rgba c) {
  Image image;
  image.width = w;
  image.height = h;
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < 4; ++k) image.rgba.push_back(uint8_t(c[k]));
  return Texture2D::fromImage(image, "solid");
}

inline Rgba pixelAt(Renderer& r, int x, int y) {
  const auto p = r.readPixels(x, y, 1, 1);
  return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult near(const Rgba& got, const Rgba& want, int tolerance) {
  for (int k = 0; k < 4; ++k)
    if (std::abs(got[k] - want[k]) > tolerance)
      return ::testing::AssertionFailure() << "got (" << got[0] << "," << got[1] << "," << got[2] << ","
                                           << got[3] << ") want (" << want[0] << "," << want[1] << ","
                                           << want[2] << "," << want[3] << ") +-" << tolerance;
  return ::testing::AssertionSuccess();
}

using testsupport::LogCapture;

}  // namespace eng::test
