/*
 * Keeps a painted facial feature as a window-sized render texture from first stroke to file and
 * back. A canvas starts as a copy of a picture; strokes are split into evenly spaced points and
 * stamped into its alpha alone. Saving first merges the feature's sprite with the canvas, then
 * reads the pixels back once the frame is drawn and writes a PNG to the writable path. Reading
 * looks in the same place and hands back a texture with the scale that fits it to the window
 * width.
 */
#include "makeup/PaintedFeature.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/render/image.h"
#include "engine/scene/engine.h"

namespace {

// The casts drop any fraction, so a window 1024.5 wide gets a target 1024 wide.
eng::RenderTexturePtr windowTarget(eng::Size size) {
  return eng::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
}

}  // namespace

eng::RenderTexturePtr makeCanvas(eng::Sprite& picture, eng::Size window) {
  auto canvas = windowTarget(window);
  if (!canvas) return nullptr;   // RenderTexture has logged why
  canvas->setPosition(window.width / 2.f, window.height / 2.f);
  canvas->begin();
  canvas->drawNode(picture);
  canvas->end();
  return canvas;
}

// Flattens the sprite and the canvas above it into the canvas itself, so the sprite shows wherever
// the canvas is transparent. The detour through a second target is needed because a texture cannot
// be reliably sampled while it is being drawn into.
void bake(PaintedFeature& feature) {
  if (!feature.canvas || !feature.sprite) return;
  eng::RenderTexture& canvas = *feature.canvas;
  const eng::Size size = canvas.getContentSize();
  auto temp = windowTarget(size);
  if (!temp) return;
  temp->setPosition(canvas.getPosition());
  temp->beginWithClear(0, 0, 0, 0);
  temp->drawNode(*feature.sprite);
  temp->drawNode(canvas);
  temp->end();
  // Without this clear the merged picture would blend over the old paint and thicken its
  // half-transparent edges.
  canvas.clear(0, 0, 0, 0);
  canvas.begin();
  canvas.drawNode(*temp);
  canvas.end();
  // A renderer that defers its batches reads the temporary's texture when it draws them.
  if (eng::Renderer* renderer = eng::Engine::get().renderer()) renderer->runAfterDraw([temp] {});
}

void stampInto(eng::RenderTexture& canvas, eng::Node& brush) { stampInto(canvas, brush, {brush.getPosition()}); }

// Leaves the brush node at the last point.
void stampInto(eng::RenderTexture& canvas, eng::Node& brush, const std::vector<eng::Vec2>& points) {
  eng::Renderer* renderer = eng::Engine::get().renderer();
  if (!renderer || points.empty()) return;
  canvas.begin();
  // Only alpha may change: the brush alters how transparent the canvas is, while its own colours
  // never reach it. The full mask must come back afterwards, or later drawing would lose its
  // colours.
  renderer->setColorMask(false, false, false, true);
  for (eng::Vec2 p : points) {
    brush.setPosition(p);
    canvas.drawNode(brush);
  }
  renderer->setColorMask(true, true, true, true);
  canvas.end();
}

// Leaves out `from` and always ends exactly on `to`. From (0,0) to (10,0) with spacing 4 gives
// ceil(2.5) = 3 gaps, so x = 3.33, 6.67 and 10.
std::vector<eng::Vec2> strokePoints(eng::Vec2 from, eng::Vec2 to, float spacing) {
  const float length = from.distance(to);
  // A spacing that is not a positive number (a brush of no size) leaves the one stamp.
  if (!(spacing > 0.f) || !(length > spacing)) return {to};
  // The cap is applied before the cast, so a tiny spacing can neither overflow the int nor ask for
  // an endless list.
  const int gaps = static_cast<int>(std::min(std::ceil(length / spacing), 100000.f));
  std::vector<eng::Vec2> points;
  points.reserve(static_cast<size_t>(gaps));
  for (int i = 1; i < gaps; ++i) points.push_back(from + (to - from) * (static_cast<float>(i) / gaps));
  points.push_back(to);
  return points;
}

// `done` is called at once with false when the canvas or renderer is missing, otherwise later from
// the after-draw callback.
void saveFeature(PaintedFeature& feature, const std::string& fileName, std::function<void(bool written)> done) {
  auto report = [&done](bool written) {
    if (done) done(written);
  };
  if (!feature.canvas) {
    eng::log("MakeUpView: no canvas; %s not written", fileName.c_str());
    return report(false);
  }
  bake(feature);
  eng::Renderer* renderer = eng::Engine::get().renderer();
  if (!renderer) {
    eng::log("MakeUpView: no renderer; %s not written", fileName.c_str());
    return report(false);
  }
  const std::string path = eng::Engine::get().files().writablePath() + fileName;
  // `report` refers to the local `done`, which is moved from here, so it must not be used past
  // this point.
  renderer->runAfterDraw([canvas = feature.canvas, path, done = std::move(done)] {
    eng::Image image = canvas->readImage();
    if (image.empty()) {
      eng::log("MakeUpView: %s: the painting could not be read back; nothing written", path.c_str());
      if (done) done(false);
      return;
    }
    // saveImageFile logs why a write failed; the old file then stays as it was.
    const bool written = eng::saveImageFile(eng::fitDecodeBudget(std::move(image)), path, eng::ImageFormat::PNG);
    if (done) done(written);
  });
}

// A file that is merely absent gives the empty result without a log line.
PaintedPicture readPainted(const std::string& fileName, const char* scene) {
  eng::Engine& engine = eng::Engine::get();
  const std::string path = engine.files().writablePath() + fileName;
  eng::OwnPicture picture = eng::loadOwnPng(path);
  if (picture.image.empty()) {
    if (!picture.absent)
      eng::log("%s: the painted %s cannot be used (%s); the default picture instead", scene, fileName.c_str(),
               picture.why.c_str());
    return {};
  }
  const float window = engine.director().getWinSize().width;
  // A 512 pixel wide picture in a 1024 wide window gets scale 2.
  const float scale = window > 0 ? window / float(picture.image.width) : 1.f;
  eng::TexturePtr texture = eng::Texture2D::fromImage(picture.image, path);
  if (texture->isPlaceholder()) return {};   // the texture has said why
  return {std::move(texture), scale};
}
