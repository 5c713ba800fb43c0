// engine/scene/sprite.cpp — the textured quad. Texture rows are stored top row first, so
// v = 0 is the picture's top edge; render-target textures are bottom-up and their sprites
// are flipped in y (RenderTexture does that).
#include "engine/scene/sprite.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/scene/engine.h"

namespace eng {

// Sprites stand at their position by their centre unless told otherwise.
Sprite::Sprite() { setAnchorPoint(Vec2{0.5f, 0.5f}); }

std::shared_ptr<Sprite> Sprite::create() { return std::make_shared<Sprite>(); }

std::shared_ptr<Sprite> Sprite::create(const std::string& fileName) {
  auto s = std::make_shared<Sprite>();
  s->setTexture(fileName);
  return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(TexturePtr texture) {
  auto s = std::make_shared<Sprite>();
  s->setTexture(std::move(texture));
  return s;
}

void Sprite::setTexture(const std::string& fileName) {
  Engine* engine = Engine::tryGet();
  if (!engine) {
    log("Sprite: no engine to load '%s' with; the sprite stays empty", fileName.c_str());
    setTexture(TexturePtr{});
    fileName_ = fileName;
    return;
  }
  if (!engine->renderer()) {
    // A logic-only engine has no GL to upload to, but layout and hit tests still need the
    // picture's size.
    setTexture(TexturePtr{});
    fileName_ = fileName;
    const std::string path = engine->files().fullPathForFilename(fileName);
    if (path.empty()) {
      log("Sprite: %s: not found in the search paths", fileName.c_str());
      return;
    }
    const ImageSize size = readImageFileSize(path);
    setContentSize(Size{float(size.width), float(size.height)});
    return;
  }
  setTexture(engine->textures().addImage(fileName));
  fileName_ = fileName;
}

void Sprite::setTexture(TexturePtr texture) {
  texture_ = std::move(texture);
  fileName_ = texture_ ? texture_->key() : std::string{};
  hasRect_ = false;
  rect_ = texture_ ? Rect{Vec2{}, texture_->contentSize()} : Rect{};
  setContentSize(rect_.size);
}

void Sprite::setTextureRect(const Rect& pixels) {
  rect_ = pixels;
  hasRect_ = true;
  setContentSize(pixels.size);
}

void Sprite::collectWaitingPictures(std::vector<const Texture2D*>& out) const {
  if (drawsNothing()) return;
  if (texture_ && !texture_->isLoaded()) out.push_back(texture_.get());
  Node::collectWaitingPictures(out);
}

void Sprite::draw(Renderer& renderer, const Affine& world, uint8_t opacity) {
  if (!texture_ || texture_->pixelsWide() <= 0 || texture_->pixelsHigh() <= 0) return;
  const float tw = float(texture_->pixelsWide()), th = float(texture_->pixelsHigh());
  float u0 = rect_.minX() / tw, u1 = rect_.maxX() / tw;
  float vTop = rect_.minY() / th, vBottom = rect_.maxY() / th;
  if (flipX_) std::swap(u0, u1);
  if (flipY_) std::swap(vTop, vBottom);

  const Color3B c = getColor();
  auto premul = [opacity](uint8_t v) { return uint8_t((unsigned(v) * opacity + 127u) / 255u); };
  const Color4B col{premul(c.r), premul(c.g), premul(c.b), opacity};

  const float w = rect_.size.width, h = rect_.size.height;
  auto corner = [&](float x, float y, float u, float v) {
    const Vec2 p = world.apply(Vec2{x, y});
    return Vertex{p.x, p.y, col, u, v};
  };
  const Quad quad{corner(0.f, 0.f, u0, vBottom), corner(w, 0.f, u1, vBottom), corner(0.f, h, u0, vTop),
                  corner(w, h, u1, vTop)};
  renderer.drawQuad(texture_.get(), quad, blend_, programState_.get());
  if (reachesIntoBands_) renderer.drawIntoBands(texture_.get(), quad, blend_, programState_.get(), bandReach_);
}

}  // namespace eng
