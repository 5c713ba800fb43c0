// The pages are plain GL textures; what goes into them is the owner's business (the renderer
// draws each picture into its cell, so no texel travels through the CPU).
#include "engine/render/atlas.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace eng {

namespace {
constexpr int kBorder = kAtlasBorder;
constexpr uint64_t kCandidateLifetime = 600;   // frames a picture stays noted without being drawn
}  // namespace

// In a 100-wide page, cells of 60x20, 30x40 and 50x10 land at (0, 0), (60, 0) and (0, 40): the
// third would end at 140, so a new row opens below the tallest cell.
bool ShelfPacker::place(int w, int h, int& outX, int& outY) {
  if (w <= 0 || h <= 0 || w > width || h > height) return false;
  if (x + w > width) {
    y += rowHeight;
    x = 0;
    rowHeight = 0;
  }
  if (y + h > height) return false;
  outX = x;
  outY = y;
  x += w;
  rowHeight = std::max(rowHeight, h);
  return true;
}

bool AtlasPages::qualifies(const Texture2D& t) const {
  return t.hasFixedContent() && t.glName() != 0 && t.pixelsWide() > 0 && t.pixelsHigh() > 0 &&
         t.pixelsWide() <= limits_.maxPictureSide && t.pixelsHigh() <= limits_.maxPictureSide &&
         t.pixelsWide() + 2 * kBorder <= limits_.pageSide && t.pixelsHigh() + 2 * kBorder <= limits_.pageSide;
}

const AtlasRegion* AtlasPages::regionFor(const Texture2D& texture) {
  const uint64_t id = texture.id();
  if (auto it = regions_.find(id); it != regions_.end()) return &it->second;
  auto candidate = candidates_.find(id);
  // A break noted in the current frame has to wait for a later one. Once the pages are full, new
  // pictures stay noted but unpacked, while those already packed were returned above.
  if (candidate == candidates_.end() || candidate->second >= frame_ || full_) return nullptr;
  if (!qualifies(texture) || refused_.count(id)) {
    candidates_.erase(candidate);
    return nullptr;
  }
  return pack(texture);
}

const AtlasRegion* AtlasPages::pack(const Texture2D& texture) {
  const int w = texture.pixelsWide() + 2 * kBorder, h = texture.pixelsHigh() + 2 * kBorder;
  Page* page = nullptr;
  int x = 0, y = 0;
  for (Page& p : pages_)
    if (p.packer.place(w, h, x, y)) {
      page = &p;
      break;
    }
  if (!page && int(pages_.size()) < limits_.maxPages) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    // The driver's limit can be below pageSide, which is all that qualifies() checked, so the cell
    // is measured again against the real side.
    const int side = std::min(limits_.pageSide, int(maxSide));
    TexturePtr texture = side >= w && side >= h ? Texture2D::blank(side, side) : nullptr;
    if (texture && texture->glName() != 0) {
      pages_.push_back({std::move(texture), ShelfPacker{side, side}});
      if (pages_.back().packer.place(w, h, x, y)) page = &pages_.back();
    }
  }
  if (!page) {
    // Stops all further packing, even of smaller pictures, until startOver() clears it.
    full_ = true;
    return nullptr;
  }
  if (!copy_ || !copy_(texture, *page->texture, x, y)) {
    refused_.insert(texture.id());
    candidates_.erase(texture.id());
    return nullptr;
  }
  candidates_.erase(texture.id());
  const float side = float(page->packer.width);
  // The border is left out of the region: a 32-texel-wide picture whose cell starts at x = 34 in a
  // 1024 page gets u0 = 35/1024 and du = 32/1024. The region points at the texture, not the Page,
  // so growth of pages_ leaves it valid.
  const AtlasRegion region{page->texture.get(), float(x + kBorder) / side, float(y + kBorder) / side,
                           float(texture.pixelsWide()) / side, float(texture.pixelsHigh()) / side};
  return &regions_.emplace(texture.id(), region).first->second;
}

void AtlasPages::beginFrame() {
  ++frame_;
  // Pictures that died still hold cells; start over and let what is drawn fill the pages.
  if (full_ && frame_ - lastReset_ >= uint64_t(limits_.framesBetweenResets)) startOver();
  if (frame_ % kCandidateLifetime == 0)
    std::erase_if(candidates_, [&](const auto& entry) { return entry.second + kCandidateLifetime < frame_; });
}

// Pointers handed out by regionFor() dangle after this. Refused ids and noted candidates are kept.
void AtlasPages::startOver() {
  regions_.clear();
  for (Page& p : pages_) p.packer = ShelfPacker{p.packer.width, p.packer.height};
  full_ = false;
  lastReset_ = frame_;
}

}  // namespace eng
