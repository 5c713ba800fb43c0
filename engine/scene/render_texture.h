// engine/scene/render_texture.h — a node that owns an offscreen target of any pixel size and
// shows it as a sprite. Between begin() and end(), drawing goes into the target, in the
// target's own pixels (bottom-left origin): a window-sized target maps window points 1:1.
// Depends on: node, sprite, render.
#pragma once

#include <functional>
#include <string>

#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/scene/sprite.h"

namespace eng {

class RenderTexture : public Node {
 public:
  // Null when the target cannot be created.
  static std::shared_ptr<RenderTexture> create(int widthPixels, int heightPixels);

  void begin();                                  // the engine's renderer draws into the target
  void beginWithClear(float r, float g, float b, float a);
  void end();
  void clear(float r, float g, float b, float a);  // begin, clear, end
  // Draws a node (and its children) as it stands, with its parent's world transform.
  void drawNode(Node& node);
  // Draws the director's running scene (the whole tree).
  void drawRunningScene();

  // Queues writing the target to `fileName` in the writable directory (or to an absolute
  // path) after the next drawing pass; then `done` runs on the main thread with the full
  // path. When writing fails: one log line, `done` does not run and `failed` does.
  using SaveCallback = std::function<void(RenderTexture& texture, const std::string& fullPath)>;
  using SaveFailedCallback = std::function<void(const std::string& fullPath)>;
  void saveToFile(const std::string& fileName, ImageFormat format, bool withAlpha, SaveCallback done = {},
                  SaveFailedCallback failed = {});
  Image readImage();   // the target now, top row first, straight alpha

  const char* getKindName() const override { return "canvas"; }
  Sprite& getSprite() { return *sprite_; }
  const RenderTargetPtr& target() const { return target_; }
  void visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity) override;
  void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

 private:
  RenderTargetPtr target_;
  std::shared_ptr<Sprite> sprite_;
  bool begun_ = false;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace eng
