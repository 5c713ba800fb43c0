// Shared helpers of the widget tests: a fresh logic-only engine per test running one scene,
// a folder of small generated pictures on its search path, and scripted fingers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "support/test_support.h"

namespace uitest {

namespace fs = std::filesystem;

// Writes a w x h picture of one colour.
inline void writePicture(const fs::path& path, int w, int h, eng::Color4B c = {255, 255, 255, 255}) {
  eng::Image image;
  image.width = w;
  image.height = h;
  for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, c.a});
  ASSERT_TRUE(eng::saveImageFile(image, path.string(), eng::ImageFormat::PNG));
}

class EngineFixture : public ::testing::Test {
 protected:
  static constexpr eng::Size kWindow{768, 1024};

  explicit EngineFixture(bool withRenderer = false) : withRenderer_(withRenderer) {}

  void SetUp() override {
    fs::create_directories(dir_ / "pics");
    // Sizes tell the pictures apart where a test needs to know which one shows.
    writePicture(dir_ / "pics" / "normal.png", 100, 50);
    writePicture(dir_ / "pics" / "selected.png", 101, 50);
    writePicture(dir_ / "pics" / "disabled.png", 102, 50);
    writePicture(dir_ / "pics" / "page.png", 200, 300);
    eng::EngineConfig c;
    c.writablePath = (dir_ / "w").string();
    c.audio = eng::Audio::Kind::Null;
    c.withRenderer = withRenderer_;
    c.windowPixels = kWindow;
    engine_ = std::make_unique<eng::Engine>(c);
    engine_->files().setSearchPaths({(dir_ / "pics").string()});
    scene = eng::Scene::create();
    director().runWithScene(scene);
  }
  void TearDown() override {
    scene.reset();
    engine_.reset();
  }

  eng::Director& director() { return engine_->director(); }
  eng::TouchDispatcher& touches() { return director().getTouchDispatcher(); }
  void steps(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) director().step(dt);
  }
  void tap(eng::Vec2 p, int id = 0) {
    touches().touchBegan(id, p);
    touches().touchEnded(id, p);
  }
  // A finger pulled from `from` by `by` in `moves` equal moves, one step apart.
  void drag(eng::Vec2 from, eng::Vec2 by, int moves = 10, int id = 0) {
    touches().touchBegan(id, from);
    for (int i = 1; i <= moves; ++i) {
      touches().touchMoved(id, from + by * (float(i) / float(moves)));
      steps(1);
    }
    touches().touchEnded(id, from + by);
  }

  testsupport::TempDir tmp_{"velmora-ui"};
  const fs::path dir_ = tmp_.path();
  eng::ScenePtr scene;

 private:
  bool withRenderer_;
  std::unique_ptr<eng::Engine> engine_;
};

}  // namespace uitest
