#include "makeup/PaintedFeature.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "engine/scene/engine.h"

namespace {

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
  canvas.clear(0, 0, 0, 0);
  canvas.begin();
  canvas.drawNode(*temp);
  canvas.end();
  // A renderer that defers its batches reads the temporary's texture when it draws them.
  if (eng::Renderer* renderer = eng::Engine::get().renderer()) renderer->runAfterDraw([temp] {});
}

void stampInto(eng::RenderTexture& canvas, eng::Node& brush) { stampInto(canvas, brush, {brush.getPosition()}); }

void stampInto(eng::RenderTexture& canvas, eng::Node& brush, const std::vector<eng::Vec2>& points) {
  eng::Renderer* renderer = eng::Engine::get().renderer();
  if (!renderer || points.empty()) return;
  canvas.begin();
  renderer->setColorMask(false, false, false, true);
  for (eng::Vec2 p : points) {
    brush.setPosition(p);
    canvas.drawNode(brush);
  }
  renderer->setColorMask(true, true, true, true);
  canvas.end();
}

std::vector<eng::Vec2> strokePoints(eng::Vec2 from, eng::Vec2 to, float spacing) {
  const float length = from.distance(to);
  // A spacing that is not a positive number (a brush of no size) leaves the one stamp.
  if (!(spacing > 0.f) || !(length > spacing)) return {to};
  const int gaps = static_cast<int>(std::min(std::ceil(length / spacing), 100000.f));
  std::vector<eng::Vec2> points;
  points.reserve(static_cast<size_t>(gaps));
  for (int i = 1; i < gaps; ++i) points.push_back(from + (to - from) * (static_cast<float>(i) / gaps));
  points.push_back(to);
  return points;
}

void saveFeature(PaintedFeature& feature, const std::string& fileName) {
  eng::FileUtils& files = eng::Engine::get().files();
  const std::string path = files.writablePath() + fileName;
  if (eng::FileUtils::isFileExist(path) && !eng::FileUtils::removeFile(path))
    eng::log("MakeUpView: cannot remove the earlier %s", path.c_str());
  if (!feature.canvas) {
    eng::log("MakeUpView: no canvas; %s not written", fileName.c_str());
    return;
  }
  bake(feature);
  feature.canvas->saveToFile(fileName, eng::ImageFormat::PNG, true);
}
