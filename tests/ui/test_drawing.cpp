// What the widgets draw, read back from a render target: a scroll view's clipping switched
// off for one capture and on again, and labels in a system font.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/platform/platform.h"
#include "engine/scene/render_texture.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "ui_fixture.h"

namespace {

using eng::Vec2;

constexpr int kSide = 256;

eng::Window* glWindow() {
  static std::unique_ptr<eng::Window> window = [] {
    eng::WindowConfig c;
    c.width = c.height = kSide;
    c.headless = true;
    c.vsync = false;
    return eng::Window::create(c);
  }();
  return window.get();
}

class DrawingTest : public uitest::EngineFixture {
 protected:
  DrawingTest() : EngineFixture(true) {}
  void SetUp() override {
    window = glWindow();
    ASSERT_NE(window, nullptr) << "no headless GL ES 2 context";
    window->makeCurrent();
    EngineFixture::SetUp();
  }
  // Draws the running scene into a fresh window-sized target and reads it back.
  eng::Image capture() {
    auto rt = eng::RenderTexture::create(int(kWindow.width), int(kWindow.height));
    EXPECT_NE(rt, nullptr);
    if (!rt) return {};
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawRunningScene();
    rt->end();
    return rt->readImage();
  }
  // Alpha at a window pixel (bottom-left origin) of an image read top row first.
  static int alphaAt(const eng::Image& img, int x, int y) {
    return img.rgba[(size_t(img.height - 1 - y) * size_t(img.width) + size_t(x)) * 4 + 3];
  }
  static eng::Color4B colourAt(const eng::Image& img, int x, int y) {
    const uint8_t* p = &img.rgba[(size_t(img.height - 1 - y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // True when any pixel of the window rectangle has ink.
  static bool inkIn(const eng::Image& img, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (alphaAt(img, x, y) > 128) return true;
    return false;
  }
  eng::Window* window = nullptr;
};

class ClippingTest : public DrawingTest {};

TEST_F(ClippingTest, ClippingOffForOneCaptureDrawsOutsideTheViewAndOnAgainClips) {
  // A 100 x 100 view at (100, 100) over a 200 x 300 white page at the container's origin.
  auto view = eng::ScrollView::create(eng::ScrollView::Direction::Vertical);
  view->setContentSize({100, 100});
  view->setPosition(100, 100);
  view->setInnerContainerSize({100, 1000});
  view->jumpToBottom();
  auto page = eng::Button::create("page.png");
  page->setAnchorPoint({0, 0});
  page->setPosition(0, 0);
  view->addToContainer(page, 100);
  scene->addChild(view);

  struct Probe {
    Vec2 at;
    bool insideView;
  } const probes[] = {{{150, 150}, true}, {{250, 150}, false}, {{150, 250}, false}, {{120, 380}, false}};
  struct Pass {
    bool clipping;
  } const passes[] = {{true}, {false}, {true}};
  for (const Pass& pass : passes) {
    view->setClippingEnabled(pass.clipping);
    const eng::Image img = capture();
    ASSERT_FALSE(img.empty());
    for (const Probe& p : probes) {
      const bool drawn = alphaAt(img, int(p.at.x), int(p.at.y)) == 255;
      EXPECT_EQ(drawn, p.insideView || !pass.clipping)
          << "clipping " << pass.clipping << " at (" << p.at.x << ", " << p.at.y << ")";
    }
    EXPECT_EQ(alphaAt(img, 50, 50), 0) << "nothing lies there";
  }
}

TEST_F(DrawingTest, ALabelDrawsItsTextInItsColourAlignedInItsBox) {
  struct Row {
    const char* name;
    eng::TextHAlign h;
    eng::TextVAlign v;
    // Window rectangles (x0, y0, x1, y1) of the 200 x 100 box at the origin that must have
    // ink and that must have none.
    int ink[4], empty[4];
  } const rows[] = {
      {"left top", eng::TextHAlign::Left, eng::TextVAlign::Top, {0, 50, 60, 100}, {140, 0, 200, 100}},
      {"right bottom", eng::TextHAlign::Right, eng::TextVAlign::Bottom, {140, 0, 200, 50}, {0, 0, 60, 100}},
      {"centre", eng::TextHAlign::Center, eng::TextVAlign::Center, {70, 25, 130, 75}, {0, 0, 30, 100}},
  };
  for (const Row& r : rows) {
    auto label = eng::Label::createWithSystemFont("Hi", "Arial", 40, {200, 100}, r.h, r.v);
    label->setAnchorPoint({0, 0});
    label->setPosition(0, 0);
    label->setTextColor({255, 0, 0, 255});
    scene->addChild(label);
    const eng::Image img = capture();
    ASSERT_FALSE(img.empty());
    EXPECT_TRUE(inkIn(img, r.ink[0], r.ink[1], r.ink[2], r.ink[3])) << r.name;
    EXPECT_FALSE(inkIn(img, r.empty[0], r.empty[1], r.empty[2], r.empty[3])) << r.name;
    bool sawRed = false;
    for (int y = 0; y < 100 && !sawRed; ++y)
      for (int x = 0; x < 200 && !sawRed; ++x) {
        const eng::Color4B c = colourAt(img, x, y);
        sawRed = c.a == 255 && c.r > 240 && c.g < 16 && c.b < 16;
      }
    EXPECT_TRUE(sawRed) << r.name;
    label->removeFromParent();
  }
}

}  // namespace
