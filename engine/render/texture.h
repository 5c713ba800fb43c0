// engine/render/texture.h — a GL ES 2 texture with premultiplied-alpha content.
// Texture coordinates: v = 0 is the first uploaded row, which is an image's top row but a
// render target's bottom row.
// A texture made from a picture file is decoded when it is first needed: when its GL name is
// asked for (the renderer asks when it draws it) or load() is called. Until then it has the
// size from the file's header and no pixels; the decoded pixels are dropped once uploaded.
// Depends on: base, image. Needs a current GL context to create one, unless uploads are
// switched off (a logic-only engine): then textures keep their size and key and no GL is used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/image.h"

namespace eng {

// A box of texels, [x0, x1) x [y0, y1), rows in upload order (v = 0 is row 0).
struct TexelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const TexelBox&) const = default;
};

// The smallest box holding every texel that is not fully transparent (any byte non-zero of a
// premultiplied texel), grown by `margin` texels on each side and kept within the image.
// Empty when every texel is transparent.
TexelBox visibleTexels(const uint8_t* rgba, int width, int height, int margin);

class Texture2D {
 public:
  // Uploads the image (premultiplying its alpha). Linear filtering, clamp to edge.
  static std::shared_ptr<Texture2D> fromImage(const Image& image, const std::string& key = {});
  // The picture at `path`, of the size its header gives, decoded at first use. A file that
  // then fails to decode logs one line and shows the placeholder's checks at that size.
  static std::shared_ptr<Texture2D> fromFile(const std::string& path, const std::string& key, ImageSize size);
  // A visible stand-in for a picture that is missing or broken (magenta and white checks).
  static std::shared_ptr<Texture2D> placeholder();
  // An empty texture of the given size, for render targets.
  static std::shared_ptr<Texture2D> blank(int width, int height);
  ~Texture2D();
  // Off: textures are made without GL (glName 0). On by default.
  static void setUploadEnabled(bool enabled);
  static bool uploadEnabled();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  unsigned glName() const {
    if (pending_) load();
    return name_;
  }
  // False while a picture file waits for its first use.
  bool isLoaded() const { return !pending_; }
  // Decodes and uploads the picture now, if it still waits (on the GL thread).
  void load() const;
  // Gives a picture file's pixels back: it waits again, as before its first use, and is
  // decoded anew when next needed. For pictures a scene holds but shows only now and then (a
  // book's other language). Nothing changes for other textures or one still waiting.
  void unload() const;
  // Every waiting picture of the list, decoded at once on worker threads (on this thread where
  // there are none) and uploaded here, in order. Null entries and loaded ones are skipped.
  static void loadAll(const std::vector<const Texture2D*>& textures);
  // Counts the picture files made so far; it changes whenever a new one starts to wait.
  static uint64_t filesMade();
  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }
  Size contentSize() const { return {float(width_), float(height_)}; }
  const std::string& key() const { return key_; }
  bool isPlaceholder() const { return placeholder_; }
  // Whether any texel is not fully opaque, known once the pixels are uploaded. Render-target
  // textures count as having alpha: what is drawn into them is not known here; so does a
  // picture still waiting to be decoded.
  bool hasAlpha() const { return hasAlpha_; }
  // Where anything can show: outside this box every texel is transparent, and so is every
  // bilinear sample (the box keeps a one-texel margin). The whole texture until the pixels
  // are known (a picture still waiting to be decoded, a logic-only texture).
  TexelBox visibleBox() const {
    if (pending_) load();
    return boxKnown_ ? box_ : TexelBox{0, 0, width_, height_};
  }
  // For textures whose content changes (render targets): the renderer keeps the box of what
  // was drawn into them since the last clear.
  void setVisibleBox(TexelBox box) const {
    box_ = box;
    boxKnown_ = true;
  }
  // Pictures keep the pixels they were uploaded with; render-target textures change.
  bool hasFixedContent() const { return fixedContent_; }
  // Unique for the life of the process (GL names are reused): lets the renderer remember a
  // texture without holding it.
  uint64_t id() const { return id_; }

 private:
  Texture2D() = default;
  // Decoded and premultiplied pixels on their way to GL (made on any thread).
  struct Prepared {
    Image pixels;
    bool hasAlpha = true;
    TexelBox box;
  };
  static Prepared prepare(const std::string& path);
  void uploadDecoded(Prepared& prepared) const;
  mutable bool pending_ = false;
  std::string path_;   // the picture file, while pending
  mutable unsigned name_ = 0;
  int width_ = 0, height_ = 0;
  std::string key_;
  mutable bool placeholder_ = false;
  mutable bool hasAlpha_ = true;
  mutable bool boxKnown_ = false;
  mutable TexelBox box_;
  bool fixedContent_ = true;
  uint64_t id_ = nextId();
  static uint64_t nextId();
  mutable void* context_ = nullptr;   // the GL context the name belongs to
};

using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace eng
