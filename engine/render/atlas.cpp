// A picture's texels are read back from its own texture (through a framebuffer) rather than
// kept on the CPU: the copy is made once per picture, and every picture then costs its pixels
// once in memory. GL bindings touched here are put back as they were found, like an upload.
#include "engine/render/atlas.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/gl_internal.h"

namespace eng {

namespace {
constexpr int kBorder = 1;
constexpr uint64_t kCandidateLifetime = 600;   // frames a picture stays noted without being drawn
}  // namespace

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

AtlasPages::~AtlasPages() {
  if (readFramebuffer_ && gl_internal::isCurrent(context_)) glDeleteFramebuffers(1, &readFramebuffer_);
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
    const int side = std::min(limits_.pageSide, int(maxSide));
    TexturePtr texture = side >= w && side >= h ? Texture2D::blank(side, side) : nullptr;
    if (texture && texture->glName() != 0) {
      pages_.push_back({std::move(texture), ShelfPacker{side, side}});
      if (pages_.back().packer.place(w, h, x, y)) page = &pages_.back();
    }
  }
  if (!page) {
    full_ = true;
    return nullptr;
  }
  if (!copyInto(texture, *page, x, y)) {
    refused_.insert(texture.id());
    candidates_.erase(texture.id());
    return nullptr;
  }
  candidates_.erase(texture.id());
  const float side = float(page->packer.width);
  const AtlasRegion region{page->texture.get(), float(x + kBorder) / side, float(y + kBorder) / side,
                           float(texture.pixelsWide()) / side, float(texture.pixelsHigh()) / side};
  return &regions_.emplace(texture.id(), region).first->second;
}

bool AtlasPages::copyInto(const Texture2D& texture, Page& page, int x, int y) {
  const int w = texture.pixelsWide(), h = texture.pixelsHigh();
  const int cw = w + 2 * kBorder, ch = h + 2 * kBorder;
  std::vector<uint8_t> pixels(size_t(w) * h * 4);

  GLint previousFramebuffer = 0, previousTexture = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
  if (!readFramebuffer_) {
    glGenFramebuffers(1, &readFramebuffer_);
    context_ = gl_internal::currentContext();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.glName(), 0);
  const bool readable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (readable) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
  if (!readable) {
    log("atlas: %s (%dx%d) cannot be read back; it keeps its own texture",
        texture.key().empty() ? "(unnamed)" : texture.key().c_str(), w, h);
    return false;
  }

  // The cell: the picture framed by copies of its edge texels.
  scratch_.resize(size_t(cw) * ch * 4);
  for (int cy = 0; cy < ch; ++cy) {
    const int sy = std::clamp(cy - kBorder, 0, h - 1);
    const uint8_t* src = &pixels[size_t(sy) * w * 4];
    uint8_t* dst = &scratch_[size_t(cy) * cw * 4];
    for (int b = 0; b < kBorder; ++b) {
      std::memcpy(dst + b * 4, src, 4);
      std::memcpy(dst + (kBorder + w + b) * 4, src + (w - 1) * 4, 4);
    }
    std::memcpy(dst + kBorder * 4, src, size_t(w) * 4);
  }
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  glBindTexture(GL_TEXTURE_2D, page.texture->glName());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
  glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
  return true;
}

void AtlasPages::beginFrame() {
  ++frame_;
  if (full_ && frame_ - lastReset_ >= uint64_t(limits_.framesBetweenResets)) {
    // Pictures that died still hold cells; start over and let what is drawn fill the pages.
    regions_.clear();
    for (Page& p : pages_) p.packer = ShelfPacker{p.packer.width, p.packer.height};
    full_ = false;
    lastReset_ = frame_;
  }
  if (frame_ % kCandidateLifetime == 0)
    std::erase_if(candidates_, [&](const auto& entry) { return entry.second + kCandidateLifetime < frame_; });
}

}  // namespace eng
