// engine/scene/render_texture.cpp — an offscreen target shown as a sprite. The node's anchor
// is its centre and the sprite fills its content size, so the target's middle sits at the
// node's position. The target's texture is bottom-up, hence the sprite's flip in y.
#include "engine/scene/render_texture.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {
// Looks the renderer up afresh on each call and returns null both without an engine and with an
// engine that has no renderer. It logs the caller's name, so callers just return on null.
Renderer* engineRenderer(const char* what) {
  Engine* engine = Engine::tryGet();
  Renderer* r = engine ? engine->renderer() : nullptr;
  if (!r) log("RenderTexture::%s: no renderer", what);
  return r;
}
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::create(int widthPixels, int heightPixels) {
  if (widthPixels <= 0 || heightPixels <= 0) {
    log("RenderTexture: size %dx%d refused", widthPixels, heightPixels);
    return nullptr;
  }
  if (!engineRenderer("create")) return nullptr;
  auto target = RenderTarget::create(widthPixels, heightPixels);
  if (!target || !target->texture()) {
    log("RenderTexture: cannot create a %dx%d target", widthPixels, heightPixels);
    return nullptr;
  }
  auto rt = std::make_shared<RenderTexture>();
  rt->target_ = std::move(target);
  // The sprite is not added as a child: draw() visits it by hand, so it never shows up in
  // getChildren().
  rt->sprite_ = Sprite::createWithTexture(rt->target_->texture());
  rt->sprite_->setFlippedY(true);
  // The Sprite constructor centres the anchor, which would shift a 200x100 picture by (-100, -50)
  // from this node's origin. With the anchor at the corner, the sprite covers exactly the content
  // rectangle.
  rt->sprite_->setAnchorPoint(Vec2{0.f, 0.f});
  rt->setContentSize(Size{float(widthPixels), float(heightPixels)});
  rt->setAnchorPoint(Vec2{0.5f, 0.5f});
  return rt;
}

void RenderTexture::begin() {
  if (begun_) {
    log("RenderTexture::begin: already drawing into this target");
    return;
  }
  Renderer* r = engineRenderer("begin");
  if (!r) return;
  r->pushTarget(*target_);
  // Set only once the target is pushed, so end() pops nothing that begin() did not push.
  begun_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  begin();
  // begin() returns no result, so begun_ tells whether there is a target to clear.
  if (!begun_) return;
  Engine::get().renderer()->clear(Color4F{r, g, b, a});
}

void RenderTexture::end() {
  if (!begun_) return;
  begun_ = false;
  Renderer* r = engineRenderer("end");
  if (!r) return;
  // Quads still batched belong to this target and must be drawn before the pop, or they would land
  // in the one below.
  r->flush();
  r->popTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
  beginWithClear(r, g, b, a);
  end();
}

void RenderTexture::drawNode(Node& node) {
  Renderer* r = engineRenderer("drawNode");
  if (!r) return;
  const bool wrap = !begun_;   // drawing outside begin/end still lands in the target
  if (wrap) begin();
  // visit() applies the node's own transform itself, so it is handed only the parent's. Passing
  // the node's world transform would apply its own twice.
  const Affine parent = node.getParent() ? node.getParent()->nodeToWorldTransform() : Affine::identity();
  node.visit(*r, parent, 255);
  if (wrap) end();
}

void RenderTexture::drawRunningScene() {
  Engine* engine = Engine::tryGet();
  Renderer* r = engineRenderer("drawRunningScene");
  if (!r) return;
  // A non-null renderer implies a non-null engine, so engine needs no check here.
  Scene* scene = engine->director().getRunningScene();
  if (!scene) return;
  const bool wrap = !begun_;
  if (wrap) begin();
  scene->visit(*r, Affine::identity(), 255);
  if (wrap) end();
}

Image RenderTexture::readImage() {
  Renderer* r = engineRenderer("readImage");
  if (!r) return {};
  // Pushes out batched drawing first, so a read between begin() and end() includes it.
  r->flush();
  return target_->toImage(*r);
}

void RenderTexture::saveToFile(const std::string& fileName, ImageFormat format, bool withAlpha, SaveCallback done,
                               SaveFailedCallback failed) {
  Engine* engine = Engine::tryGet();
  Renderer* r = engineRenderer("saveToFile");
  if (!r) return;
  const std::string path = (!fileName.empty() && fileName[0] == '/') ? fileName : engine->files().writablePath() + fileName;
  // The queued job holds this reference, so the texture outlives the caller's own pointer until
  // the callbacks have run.
  auto self = std::static_pointer_cast<RenderTexture>(shared_from_this());
  r->runAfterDraw([self, path, format, withAlpha, done = std::move(done), failed = std::move(failed)]() {
    // Pixels are read when the job runs, so drawing done after saveToFile() but before then is
    // saved too.
    Image image = self->readImage();
    if (image.empty()) {
      log("RenderTexture::saveToFile: %s: nothing could be read back", path.c_str());
      if (failed) failed(path);
      return;
    }
    if (!withAlpha) {
      // Pixels are four bytes with alpha last, so this touches indices 3, 7, 11 and so on.
      for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    }
    if (!saveImageFile(image, path, format)) {   // saveImageFile has logged why
      if (failed) failed(path);
      return;
    }
    if (done) done(*self, path);
  });
}

void RenderTexture::visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity) {
  if (!isVisible()) return;
  // The sprite is drawn as this node's own content, between children below and above.
  Node::visit(renderer, parentTransform, parentOpacity);
}

void RenderTexture::draw(Renderer& renderer, const Affine& world, uint8_t opacity) {
  // Null when the node was constructed directly and not through create().
  if (sprite_) sprite_->visit(renderer, world, opacity);
}

}  // namespace eng
