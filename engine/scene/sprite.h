// engine/scene/sprite.h — a textured quad node. Its content size is the texture's (or the
// rectangle's) size in pixels. Draws through the batcher with its blend function and, when
// set, its own program state.
// Depends on: node, render.
#pragma once

#include <string>

#include "engine/render/program.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace eng {

class Sprite : public Node {
 public:
  // The picture comes from the engine's texture cache; a missing picture draws the
  // placeholder (one log line), never null.
  static std::shared_ptr<Sprite> create(const std::string& fileName);
  static std::shared_ptr<Sprite> createWithTexture(TexturePtr texture);
  static std::shared_ptr<Sprite> create();   // no picture: draws nothing, size 0
  Sprite();

  // Swaps the picture; the content size follows the new texture.
  void setTexture(const std::string& fileName);
  void setTexture(TexturePtr texture);
  const TexturePtr& getTexture() const { return texture_; }
  void setTextureRect(const Rect& pixels);   // the part of the texture shown (top-left origin)
  const std::string& getFileName() const { return fileName_; }
  const char* getKindName() const override { return "sprite"; }
  std::string getSourceFile() const override { return fileName_; }

  void setBlendFunc(BlendFunc b) { blend_ = b; }
  BlendFunc getBlendFunc() const { return blend_; }
  void setProgramState(ProgramStatePtr state) { programState_ = std::move(state); }
  const ProgramStatePtr& getProgramState() const { return programState_; }
  void setFlippedX(bool f) { flipX_ = f; }
  void setFlippedY(bool f) { flipY_ = f; }
  // A scene's backdrop: carried on into the bands of a letterboxed window (see
  // Renderer::drawIntoBands). Nothing else is: panels, items and anything off the frame stay
  // within it.
  void setReachesIntoBands(bool on, BandReach how = BandReach::Mirror) {
    reachesIntoBands_ = on;
    bandReach_ = how;
  }
  bool reachesIntoBands() const { return reachesIntoBands_; }

  void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;
  void collectWaitingPictures(std::vector<const Texture2D*>& out) const override;

 private:
  TexturePtr texture_;
  std::string fileName_;
  Rect rect_;
  bool hasRect_ = false;
  BlendFunc blend_ = BlendFunc::premultiplied();
  ProgramStatePtr programState_;
  bool flipX_ = false, flipY_ = false;
  bool reachesIntoBands_ = false;
  BandReach bandReach_ = BandReach::Mirror;
};

using SpritePtr = std::shared_ptr<Sprite>;

// A layer covers the window; its origin stays at its position.
class Layer : public Node {
 public:
  static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }
  Layer();
  const char* getKindName() const override { return "layer"; }
};

// The root of what the director shows. Covers the window; its origin stays at its position,
// and its anchor (0.5, 0.5) is the pivot for scaling.
class Scene : public Node {
 public:
  static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
  Scene();
  const char* getKindName() const override { return "scene"; }
};

using ScenePtr = std::shared_ptr<Scene>;

}  // namespace eng
