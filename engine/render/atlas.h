// engine/render/atlas.h — shared atlas pages for small pictures, so that quads from different
// pictures can share one draw call. A picture that has broken a batch (the batcher says so)
// gets a cell in a page the next time it is drawn in a later frame; the owner's copy function
// fills the cell with the picture framed by a one-texel border that repeats its edge texels:
// sampled at texture coordinates within [0, 1], the page then gives what the picture's own
// clamp-to-edge texture gives. Only pictures qualify (their pixels never change), never
// render-target textures.
// When the pages are full, pictures simply keep their own textures; at the start of a later
// frame the pages are emptied and refilled with what is still drawn.
// Depends on: texture. Needs a current GL context to make a page.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/texture.h"

namespace eng {

// Where a picture sits in a page: page coordinates are (u0 + u * du, v0 + v * dv).
struct AtlasRegion {
  const Texture2D* page = nullptr;
  float u0 = 0, v0 = 0, du = 1, dv = 1;
};

// Rows filled left to right, each as tall as its tallest cell; a new row starts past the
// last one when a cell does not fit beside the others.
struct ShelfPacker {
  int width = 0, height = 0;
  int x = 0, y = 0, rowHeight = 0;
  // The corner of a free w x h cell, or nothing when the page has no room for it.
  bool place(int w, int h, int& outX, int& outY);
};

struct AtlasLimits {
  int pageSide = 1024;       // capped by GL_MAX_TEXTURE_SIZE when the first page is made
  int maxPages = 4;
  int maxPictureSide = 256;  // larger pictures gain little and would crowd the pages out
  int framesBetweenResets = 120;
};

// One-texel border around every cell.
constexpr int kAtlasBorder = 1;

class AtlasPages {
 public:
  // Fills the cell whose corner (its border included) is at (x, y) in `page`: the picture at
  // (x + 1, y + 1), texture row 0 first, framed by its edge texels; false if it could not.
  using CopyIntoPage = std::function<bool(const Texture2D& picture, const Texture2D& page, int x, int y)>;
  AtlasPages(AtlasLimits limits, CopyIntoPage copy) : limits_(limits), copy_(std::move(copy)) {}
  AtlasPages(const AtlasPages&) = delete;
  AtlasPages& operator=(const AtlasPages&) = delete;

  // Where the texture is drawn from: its region in a page, packing it now if it broke a batch
  // in an earlier frame; null when it is drawn from its own texture.
  const AtlasRegion* regionFor(const Texture2D& texture);
  // The batcher had to start a new draw call at this texture.
  void noteBatchBreak(uint64_t textureId) { candidates_.try_emplace(textureId, frame_); }
  // Between frames (nothing recorded is still waiting to be drawn from a page).
  void beginFrame();
  // Empties every page's cells and keeps the pages: what is drawn from now on fills them
  // anew. For when most packed pictures have just died (a scene was let go), so that their
  // cells are reused instead of new pages piling up visit by visit. Between frames.
  void startOver();

  size_t pages() const { return pages_.size(); }
  size_t packedPictures() const { return regions_.size(); }

 private:
  struct Page {
    TexturePtr texture;
    ShelfPacker packer;
  };
  bool qualifies(const Texture2D& texture) const;
  const AtlasRegion* pack(const Texture2D& texture);

  AtlasLimits limits_;
  CopyIntoPage copy_;
  std::vector<Page> pages_;
  std::unordered_map<uint64_t, AtlasRegion> regions_;
  std::unordered_map<uint64_t, uint64_t> candidates_;   // texture id -> frame it broke a batch in
  std::unordered_set<uint64_t> refused_;   // ids that failed to copy; never retried
  uint64_t frame_ = 0, lastReset_ = 0;
  bool full_ = false;
};

}  // namespace eng
