// A painted feature of the make-up: a picture and a window-sized canvas drawn over it. The
// canvas starts as a copy of the picture; the brush stamps its alpha away, so the picture
// beneath shows through where it passed. A bake folds what the player sees into the canvas,
// after which the picture beneath may change without anything visible changing.
// Depends on: engine render textures and sprites.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/render_texture.h"
#include "engine/scene/sprite.h"

struct PaintedFeature {
  eng::SpritePtr sprite;
  eng::RenderTexturePtr canvas;   // null when the target could not be made (logged)
  // Painted since the last bake: for the tools that change the picture (pencil, lipstick)
  // and for the remover.
  bool dirty = true;
  bool dirtyForRemover = true;
};

// A window-sized canvas at the window centre, holding one drawing of the feature's picture.
eng::RenderTexturePtr makeCanvas(eng::Sprite& picture, eng::Size window);

// Through a temporary target: the picture, then the canvas over it; then the canvas is
// cleared and gets the result. The temporary lives until the frame that reads it is drawn.
void bake(PaintedFeature& feature);

// One stamp of `brush` as it stands into `canvas`, writing alpha only: with the brush's
// blend (zero, one minus source alpha) each stamp scales the canvas under it by 1 - alpha.
void stampInto(eng::RenderTexture& canvas, eng::Node& brush);
// One stamp at each point, in one pass into the canvas; the brush is left at the last one.
void stampInto(eng::RenderTexture& canvas, eng::Node& brush, const std::vector<eng::Vec2>& points);

// The stamps that carry a stroke from `from` (stamped already) to `to`: evenly spaced, none
// more than `spacing` from the one before, ending on `to`. A finger that moves faster than the
// brush is wide still leaves one unbroken line.
std::vector<eng::Vec2> strokePoints(eng::Vec2 from, eng::Vec2 to, float spacing);

// Bakes the feature and queues writing its canvas as a PNG with alpha into the writable
// directory (after the next drawing pass). The file is written whole under a temporary name
// and only then takes the name, so a write that fails (a full disk, a read-only file or a
// link at the name) leaves what an earlier visit saved there as it was, with one log line.
// A window beyond the decode budget is saved scaled down to fit it, so every reader can
// read back what was painted. `done` (when given) hears whether the file was written.
void saveFeature(PaintedFeature& feature, const std::string& fileName, std::function<void(bool written)> done = {});

// A painted file read back by a later scene: decoded now, PNG only, from a regular file in the
// writable directory. `scale` stretches it to the window's size (1 unless it was saved
// scaled down). For anything but a usable picture the texture is null and the caller shows
// its default feature: an absent file is the ordinary case and says nothing; any other
// failure logs one line naming the scene and the file.
struct PaintedPicture {
  eng::TexturePtr texture;
  float scale = 1.f;
};
PaintedPicture readPainted(const std::string& fileName, const char* scene);
