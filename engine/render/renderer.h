// engine/render/renderer.h — the GL ES 2 sprite batcher. Nodes hand it transformed quads;
// it starts a new draw call only when the texture, blend function, program state, colour
// mask, scissor or target changes, and counts its draw calls.
// Colours are premultiplied. The projection maps window pixels (bottom-left origin) of the
// current target onto it.
// An alpha-only colour mask with the blend (Zero, OneMinusSrcAlpha) is a true erase: the
// renderer scales all four channels of the target, so erased texels keep no colour.
// Small pictures that break batches are drawn from shared atlas pages from the next frame on
// (quads with the standard program and coordinates within the picture), so quads of many
// pictures share a draw call. Quads of opaque pictures at full opacity with the default blend
// draw without blending when their whole batch allows it.
// Only what can show is sent on (trimming, on by default; VELMORA_TRIM=0 in the environment,
// read once, or setTrimming(false) turns it off): a quad that lies outside the target or its
// scissor, one whose colour is invisible (standard program, opacity 0), one whose texture
// shows nothing in it, is dropped; the others shrink to their texture's visible box
// (Texture2D::visibleBox), their coordinates following. Only under blends that leave the
// target alone where the source is transparent, and only with programs that draw nothing
// there (Program::drawsOutsideTexture). A render target's texture keeps the box of what was
// drawn into it since its last clear, so a canvas is drawn only where it was painted.
// Depends on: base, texture, program, atlas. Never includes the scene graph.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/program.h"
#include "engine/render/texture.h"

namespace eng {

// GL ES 2 blend factors, by their GL values, so game code needs no GL header.
enum class BlendFactor : uint32_t {
  Zero = 0, One = 1,
  SrcColor = 0x0300, OneMinusSrcColor = 0x0301, SrcAlpha = 0x0302, OneMinusSrcAlpha = 0x0303,
  DstAlpha = 0x0304, OneMinusDstAlpha = 0x0305, DstColor = 0x0306, OneMinusDstColor = 0x0307,
};

struct BlendFunc {
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
  constexpr bool operator==(const BlendFunc&) const = default;
  static constexpr BlendFunc premultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
  static constexpr BlendFunc straight() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
  static constexpr BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
  static constexpr BlendFunc disabled() { return {BlendFactor::One, BlendFactor::Zero}; }
};

struct Vertex {
  float x, y;     // window pixels of the current target
  Color4B color;  // premultiplied
  float u, v;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
  Vertex bl, br, tl, tr;
};

class RenderTarget;

// What a picture drawn into the bands may cover (Renderer::drawIntoBands).
enum class BandReach : uint8_t {
  Mirror,           // a backdrop carried on past its edges as its mirror image
  Smear,            // its outermost rows stretched across the band: for a picture whose figures
                    // stand near its edge, which a mirror would turn upside down
  OverWhatReached,  // only where a picture already reached this frame: a veil over the scene
};

// How a frame of the default framebuffer sits in a drawable of another shape: the frame's
// width x height pixels are drawn onto `view` (drawable pixels, bottom-left origin), and the
// rest of the drawable is cleared to `band`. Scissor rectangles stay in the frame's pixels.
struct WindowView {
  int drawableWidth = 0, drawableHeight = 0;
  Rect view;
  Color4F band{0, 0, 0, 1};
};

class Renderer {
 public:
  Renderer();   // needs a current GL ES 2 context
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // A frame on the default framebuffer of the given pixel size, cleared to `clear`.
  void beginFrame(int width, int height, Color4F clear = {0, 0, 0, 1});
  // The same frame shown on `window.view`; nothing is drawn outside it but the bands.
  void beginFrame(int width, int height, Color4F clear, const WindowView& window);
  // Flushes, then runs the tasks queued with runAfterDraw (in order), then clears the queue.
  void endFrame();

  void drawQuad(const Texture2D* texture, const Quad& quad, BlendFunc blend,
                const ProgramState* state = nullptr);
  void drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc blend,
                 const ProgramState* state = nullptr);
  // Batches are recorded and sent to GL together when pixels are needed: at endFrame, on a
  // target change, clear, readPixels, or here. A program state passed to drawQuad must
  // live until then (a sprite holds its own).
  void flush();

  // Also draws `quad` into the bands around a letterboxed window's frame, so a scene's
  // backdrop fills the screen while the frame alone holds the game: the picture is carried on
  // past its own edges as its mirror image (no seam where it meets the frame), at most one
  // mirrored copy to each side, shaded darker toward the window's edge so the frame still
  // reads as the place to play. The band colour stays where the picture does not reach.
  // Only on the window's frame with no scissor in force (a clipped picture stays clipped,
  // a shrunk frame keeps its band colour), only for an axis-aligned quad, and never in a
  // render target. The quad itself is drawn in the frame with drawQuad as ever.
  void drawIntoBands(const Texture2D* texture, const Quad& quad, BlendFunc blend, const ProgramState* state = nullptr,
                     BandReach reach = BandReach::Mirror);

  void setColorMask(bool r, bool g, bool b, bool a);
  // Clipping in the current target's pixels; nested rectangles intersect.
  void pushScissor(const Rect& rect);
  void popScissor();

  // Drawing into a render target; targets nest and restore the previous one on pop.
  void pushTarget(RenderTarget& target);
  void popTarget();
  // The whole current target (colour only; ignores scissor and mask). The colour is written
  // as given, so pass premultiplied values.
  void clear(Color4F color);

  // RGBA8 of the current target, rows bottom-up as GL returns them.
  std::vector<uint8_t> readPixels(int x, int y, int width, int height);

  // Work that must wait until the frame has been drawn (saving a render target).
  void runAfterDraw(std::function<void()> task);

  ProgramCache& programs() { return programs_; }
  const Texture2D* whiteTexture();

  // Forgets every piece of GL state the renderer believes is bound and sets its own again.
  // For code that had to talk to GL directly (another library sharing the context).
  void invalidateState();

  // The pictures that broke batches were packed into atlas pages; when a scene is let go most
  // of them have died with it. Their cells are freed for what is drawn next (the pages stay),
  // so a long session keeps the pages one scene needs. Between frames.
  void startAtlasOver();
  size_t atlasPages() const;

  int drawCalls() const { return drawCalls_; }   // since the last beginFrame
  // Quads sent on since the last beginFrame, and their area in pixels of the targets they
  // went to, within the target and its scissor: the fill, by which a software rasteriser's
  // frame is bound.
  int quadsDrawn() const;
  double filledArea() const;

  void setTrimming(bool on);
  bool trimming() const;
  Size targetSize() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  ProgramCache programs_;
  int drawCalls_ = 0;
};

// An offscreen colour buffer of any pixel size (a framebuffer with a texture).
class RenderTarget {
 public:
  static std::shared_ptr<RenderTarget> create(int width, int height);
  ~RenderTarget();
  const TexturePtr& texture() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  unsigned framebuffer() const { return fbo_; }
  // Reads the whole target back into an image (top row first, straight alpha).
  Image toImage(Renderer& renderer);

 private:
  RenderTarget() = default;
  TexturePtr texture_;
  unsigned fbo_ = 0;
  int width_ = 0, height_ = 0;
  void* context_ = nullptr;   // the GL context the framebuffer belongs to
};

using RenderTargetPtr = std::shared_ptr<RenderTarget>;

}  // namespace eng
