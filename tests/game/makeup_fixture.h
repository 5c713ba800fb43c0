// What the make-up tests share: the scene opened on a fresh engine, a step shown at once
// (as the arrows leave it), a finger of its own for strokes, and pictures read back from the
// real renderer.
#pragma once

#include <string>

#include "engine/render/image.h"
#include "engine/scene/render_texture.h"
#include "game_fixture.h"
#include "makeup/MakeUpView.h"

namespace gametest {

class MakeUp : public GameTest {
 protected:
  using M = MakeUpView;

  void open() {
    start(MakeUpView::createScene());
    view_ = layer<MakeUpView>();
    ASSERT_TRUE(view_);
  }
  // Step n shown and every other step layer parked, as after the arrows' taps.
  void showStep(int n) {
    for (int s = 1; s <= MakeUpView::kSteps; ++s) {
      view_->stepLayer(s)->stopAllActions();
      view_->stepLayer(s)->setPosition(0.f, s == n ? 0.f : -1500.f * sy());
    }
    view_->currentStep = n;
  }
  // Time passing without drawing, where nothing read back depends on the frames.
  void advanceSeconds(float seconds) {
    for (int i = 0; i < framesFor(seconds); ++i) director().advance(kFrame);
  }
  eng::Vec2 centreOf(const eng::Node* node) const { return middle(worldBox(*node)); }

  // One finger of the test's own: down, moves, up.
  void press(eng::Vec2 at) { director().getTouchDispatcher().touchBegan(kFinger, at); }
  void moveTo(eng::Vec2 at) { director().getTouchDispatcher().touchMoved(kFinger, at); }
  void lift(eng::Vec2 at) { director().getTouchDispatcher().touchEnded(kFinger, at); }
  // Moves in `count` even steps from `from` to `to` (the finger already down).
  void strokeTo(eng::Vec2 from, eng::Vec2 to, int count) {
    for (int i = 1; i <= count; ++i) moveTo(from + (to - from) * (float(i) / float(count)));
  }

  // The sprite as it stands, alone, in a window-sized picture (top row first).
  eng::Image drawAlone(eng::Node& node) {
    auto target = eng::RenderTexture::create(kWindowWidth, kWindowHeight);
    target->beginWithClear(0, 0, 0, 0);
    target->drawNode(node);
    target->end();
    return target->readImage();
  }
  eng::Image drawAlone(eng::Sprite& sprite, const std::string& picture) {
    const std::string was = sprite.getFileName();
    sprite.setTexture(picture);
    eng::Image image = drawAlone(sprite);
    sprite.setTexture(was);
    return image;
  }
  eng::Image savedFile(const char* name) const { return eng::loadImageFile(writablePath() + "/" + name); }
  // What the player sees of a painted feature: its picture with the canvas over it.
  eng::Image seen(PaintedFeature& feature) {
    auto target = eng::RenderTexture::create(kWindowWidth, kWindowHeight);
    target->beginWithClear(0, 0, 0, 0);
    target->drawNode(*feature.sprite);
    target->drawNode(*feature.canvas);
    target->end();
    return target->readImage();
  }

  static constexpr int kFinger = 4242;
  MakeUpView* view_ = nullptr;
};

// The pixel of a top-row-first picture at a window point (bottom-left origin).
inline const uint8_t* pixelAt(const eng::Image& image, eng::Vec2 window) {
  const int x = int(window.x), y = image.height - 1 - int(window.y);
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return nullptr;
  return &image.rgba[(size_t(y) * image.width + x) * 4];
}

inline int channelDistance(const uint8_t* a, const uint8_t* b) {
  int d = 0;
  for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
  return d;
}

}  // namespace gametest
