// The batcher. Quads are appended to one client-side vertex array and grouped into batches;
// a new batch (a draw call) starts only when a state change requires it (texture, blend,
// program state, colour mask, scissor) or when the array is full. Batches are recorded, not
// drawn: the whole array goes to GL in one upload when the frame (or target, or a read-back)
// needs the pixels, and each batch is then one glDrawElements at its offset in a static
// index buffer. GL state is remembered as bound, so each call is made only when the value
// differs.
// On llvmpipe a texture change costs far more than the draw call it starts, so small pictures
// that break batches move to shared atlas pages (atlas.h) and their quads are re-pointed there;
// the textures of a batch are then the pages, and the rule above is unchanged.
// Each batch also remembers whether all its quads were opaque pictures at full opacity with
// the default blend (then blending is switched off: the same pixels, no read of the target)
// and whether all its vertex colours were opaque white (then the texture-only program draws
// it). Both are properties of a batch, never reasons to start one.
#include "engine/render/renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/atlas.h"
#include "engine/render/gl_internal.h"

namespace eng {

static_assert(sizeof(Vertex) == 20, "the vertex layout is shared with the shaders");
static_assert(sizeof(Quad) == 4 * sizeof(Vertex), "quads are copied as four vertices");

namespace {

// 16-bit indices reach 65536 vertices; 8192 quads stay well inside.
constexpr size_t kMaxQuads = 8192;

// Every projection gets a fresh number, shared across renderers, so that a program knows
// whether the matrix it holds is the current one.
std::atomic<uint64_t> gProjectionStamp{0};

using Mask = std::array<bool, 4>;
constexpr Mask kAllChannels{true, true, true, true};

struct ScissorBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScissorBox&) const = default;
};

ScissorBox toBox(const Rect& r) {
  const long x0 = std::lround(r.minX()), y0 = std::lround(r.minY());
  const long x1 = std::lround(r.maxX()), y1 = std::lround(r.maxY());
  return {int(x0), int(y0), int(std::max(0L, x1 - x0)), int(std::max(0L, y1 - y0))};
}

Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool isTrueErase(const Mask& mask, BlendFunc blend) {
  return !mask[0] && !mask[1] && !mask[2] && mask[3] &&
         blend == BlendFunc{BlendFactor::Zero, BlendFactor::OneMinusSrcAlpha};
}

// A page holds a picture's texels plus a one-texel edge, which reproduces clamp-to-edge only
// for coordinates within the picture.
bool withinPicture(const Quad* quads, size_t count) {
  const Vertex* v = &quads->bl;
  for (size_t i = 0; i < count * 4; ++i)
    if (!(v[i].u >= 0.f && v[i].u <= 1.f && v[i].v >= 0.f && v[i].v <= 1.f)) return false;
  return true;
}

bool isOpaqueWhite(const Color4B& c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

}  // namespace

struct Renderer::Impl {
  void* context = nullptr;
  GLuint vbo = 0, ibo = 0;
  ProgramPtr standard, textureOnly;
  TexturePtr white;
  AtlasPages atlas{AtlasLimits{}, [this](const Texture2D& picture, const Texture2D& page, int x, int y) {
                     return copyIntoPage(picture, page, x, y);
                   }};
  GLuint pageFramebuffer = 0, pageVbo = 0;

  // Everything appended since the last submit, and the batch still open at its end.
  std::vector<Vertex> vertices;
  size_t quads = 0;
  size_t batchStart = 0;
  GLuint batchTexture = 0;
  uint64_t batchPicture = 0;   // id of the last picture drawn into the open batch
  BlendFunc batchBlend;
  const ProgramState* batchState = nullptr;
  bool batchOpaque = true, batchWhite = true;
  struct Batch {
    GLuint texture;
    BlendFunc blend;
    const ProgramState* state;   // must outlive the submit (sprites hold theirs)
    bool opaque, white;
    Mask mask;
    bool scissorOn;
    ScissorBox scissor;
    size_t firstQuad, quadCount;
  };
  std::vector<Batch> batches;

  // What is asked for.
  Mask mask = kAllChannels;
  std::vector<Rect> scissors;
  int width = 0, height = 0;
  GLuint framebuffer = 0;
  uint64_t projection = 0;
  struct Frame {
    GLuint framebuffer;
    int width, height;
    std::vector<Rect> scissors;
    uint64_t projection;
  };
  std::vector<Frame> targets;

  // What GL has bound (valid only when `known`).
  bool known = false;
  GLuint boundTexture = 0;
  uint64_t textureDeletions = 0;
  GLuint boundProgram = 0;
  bool blendOn = false;
  BlendFunc boundBlend;
  Mask boundMask = kAllChannels;
  bool scissorOn = false;
  ScissorBox boundScissor;

  std::vector<std::function<void()>> tasks;

  // Attribute pointers capture the array buffer bound when they are set.
  static void pointAttributes(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  }

  void bindBuffers() {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    pointAttributes(vbo);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
  }

  // Sets the whole GL state to the remembered values and trusts them from then on.
  void forceState() {
    bindBuffers();
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture = 0;
    textureDeletions = gl_internal::textureDeletions();
    glUseProgram(0);
    boundProgram = 0;
    glEnable(GL_BLEND);
    blendOn = true;
    boundBlend = BlendFunc::premultiplied();
    glBlendFunc(GLenum(boundBlend.src), GLenum(boundBlend.dst));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    boundMask = kAllChannels;
    glDisable(GL_SCISSOR_TEST);
    scissorOn = false;
    boundScissor = {};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // Every program must take the projection again.
    projection = ++gProjectionStamp;
    known = true;
  }

  void setTexture(GLuint name) {
    const uint64_t deletions = gl_internal::textureDeletions();
    if (deletions != textureDeletions) {
      // A deleted name may have been reused: the remembered binding means nothing now.
      textureDeletions = deletions;
      boundTexture = ~0u;
    }
    if (boundTexture != name) {
      glBindTexture(GL_TEXTURE_2D, name);
      boundTexture = name;
    }
  }

  void setBlend(BlendFunc blend) {
    const bool on = !(blend == BlendFunc::disabled());
    if (on != blendOn) {
      if (on) glEnable(GL_BLEND);
      else glDisable(GL_BLEND);
      blendOn = on;
    }
    if (on && !(blend == boundBlend)) {
      glBlendFunc(GLenum(blend.src), GLenum(blend.dst));
      boundBlend = blend;
    }
  }

  void setMask(const Mask& m) {
    if (m == boundMask) return;
    glColorMask(m[0], m[1], m[2], m[3]);
    boundMask = m;
  }

  void setScissor(bool on, ScissorBox box) {
    if (on != scissorOn) {
      if (on) glEnable(GL_SCISSOR_TEST);
      else glDisable(GL_SCISSOR_TEST);
      scissorOn = on;
    }
    if (on && !(box == boundScissor)) {
      glScissor(box.x, box.y, box.w, box.h);
      boundScissor = box;
    }
  }

  void setProjection(int w, int h) {
    width = w;
    height = h;
    projection = ++gProjectionStamp;
  }

  void useProgram(Program& program) {
    if (boundProgram != program.glName()) {
      glUseProgram(program.glName());
      boundProgram = program.glName();
    }
    if (program.projectionStamp_ != projection) {
      // Column-major orthographic projection of [0, w] x [0, h] onto clip space.
      const float w = width > 0 ? float(width) : 1.f, h = height > 0 ? float(height) : 1.f;
      const float m[16] = {2.f / w, 0, 0, 0, 0, 2.f / h, 0, 0, 0, 0, -1.f, 0, -1.f, -1.f, 0, 1.f};
      if (program.projectionLocation_ >= 0) glUniformMatrix4fv(program.projectionLocation_, 1, GL_FALSE, m);
      program.projectionStamp_ = projection;
    }
  }

  // Ends the open batch with the mask and scissor in force now.
  void closeBatch() {
    if (quads == batchStart) return;
    const bool on = !scissors.empty();
    batches.push_back({batchTexture, batchBlend, batchState, batchOpaque, batchWhite, mask, on,
                       on ? toBox(scissors.back()) : ScissorBox{}, batchStart, quads - batchStart});
    batchStart = quads;
    batchOpaque = batchWhite = true;
  }

  void submit(int& drawCalls) {
    closeBatch();
    if (!batches.empty() && standard) {
      // Orphan and refill: the driver need not wait for the previous frame's draws.
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads * 4 * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
      for (const Batch& b : batches) {
        Program& program = b.state && b.state->program() ? *b.state->program()
                           : b.white && textureOnly                  ? *textureOnly
                                                                     : *standard;
        useProgram(program);
        if (b.state) b.state->applyUniforms();
        setTexture(b.texture);
        setBlend(b.opaque ? BlendFunc::disabled() : b.blend);
        setMask(isTrueErase(b.mask, b.blend) ? kAllChannels : b.mask);
        setScissor(b.scissorOn, b.scissor);
        glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(b.firstQuad * 6 * sizeof(uint16_t)));
        ++drawCalls;
      }
    }
    batches.clear();
    vertices.clear();
    quads = batchStart = 0;
  }

  // Draws the picture into its page cell, unblended: texel centres land on pixel centres, and
  // the quad reaches one texel past the picture on every side, where clamp-to-edge repeats
  // the edge. Immediately, between recorded batches: those are sent later and sample the
  // cell filled. Leaves the current target, projection and buffers as they were.
  bool copyIntoPage(const Texture2D& picture, const Texture2D& page, int x, int y) {
    Program* program = textureOnly ? textureOnly.get() : standard.get();
    if (!program || !known) return false;
    if (!pageFramebuffer) glGenFramebuffers(1, &pageFramebuffer);
    if (!pageVbo) glGenBuffers(1, &pageVbo);
    glBindFramebuffer(GL_FRAMEBUFFER, pageFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, page.glName(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
      const int w = picture.pixelsWide(), h = picture.pixelsHigh(), b = kAtlasBorder;
      const float x0 = float(x), y0 = float(y), x1 = float(x + w + 2 * b), y1 = float(y + h + 2 * b);
      const float u0 = -float(b) / float(w), u1 = float(w + b) / float(w);
      const float v0 = -float(b) / float(h), v1 = float(h + b) / float(h);
      const Color4B white{255, 255, 255, 255};
      const Vertex cell[4] = {{x0, y0, white, u0, v0}, {x1, y0, white, u1, v0}, {x0, y1, white, u0, v1},
                              {x1, y1, white, u1, v1}};
      const int savedWidth = width, savedHeight = height;
      glViewport(0, 0, page.pixelsWide(), page.pixelsHigh());
      setProjection(page.pixelsWide(), page.pixelsHigh());
      useProgram(*program);
      setTexture(picture.glName());
      setBlend(BlendFunc::disabled());
      setMask(kAllChannels);
      setScissor(false, {});
      glBindBuffer(GL_ARRAY_BUFFER, pageVbo);
      glBufferData(GL_ARRAY_BUFFER, sizeof cell, cell, GL_STREAM_DRAW);
      pointAttributes(pageVbo);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
      pointAttributes(vbo);
      glViewport(0, 0, savedWidth, savedHeight);
      setProjection(savedWidth, savedHeight);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (!complete) log("atlas: a %dx%d page cannot be drawn into; pictures keep their own textures", page.pixelsWide(), page.pixelsHigh());
    return complete;
  }

  void bindTarget(GLuint fbo, int w, int h) {
    framebuffer = fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    setProjection(w, h);
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  Impl& im = *impl_;
  im.context = gl_internal::currentContext();
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  im.width = viewport[2];
  im.height = viewport[3];
  glGenBuffers(1, &im.vbo);
  glGenBuffers(1, &im.ibo);
  std::vector<uint16_t> indices(kMaxQuads * 6);
  for (size_t q = 0; q < kMaxQuads; ++q) {
    const uint16_t base = uint16_t(q * 4);
    // bl, br, tl and tl, br, tr: two triangles of the same winding.
    const uint16_t pattern[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                 uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
    std::memcpy(&indices[q * 6], pattern, sizeof pattern);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, im.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
  im.vertices.reserve(kMaxQuads * 4);
  im.standard = programs_.standardSprite();
  if (!im.standard) log("renderer: the standard sprite program is missing; nothing will be drawn");
  im.textureOnly = programs_.textureOnlySprite();
  im.forceState();
}

Renderer::~Renderer() {
  if (!gl_internal::isCurrent(impl_->context)) return;
  glDeleteBuffers(1, &impl_->vbo);
  glDeleteBuffers(1, &impl_->ibo);
  if (impl_->pageVbo) glDeleteBuffers(1, &impl_->pageVbo);
  if (impl_->pageFramebuffer) glDeleteFramebuffers(1, &impl_->pageFramebuffer);
}

void Renderer::startAtlasOver() {
  flush();
  impl_->atlas.startOver();
}

size_t Renderer::atlasPages() const { return impl_->atlas.pages(); }

void Renderer::invalidateState() {
  flush();
  impl_->forceState();
}

void Renderer::beginFrame(int width, int height, Color4F clearColor) {
  Impl& im = *impl_;
  flush();
  drawCalls_ = 0;
  im.atlas.beginFrame();
  if (!im.targets.empty()) {
    log("renderer: %zu render target(s) still pushed at the start of a frame; dropping them", im.targets.size());
    im.targets.clear();
  }
  im.scissors.clear();
  im.mask = kAllChannels;
  im.bindTarget(0, width, height);
  clear(clearColor);
}

void Renderer::endFrame() {
  flush();
  // Tasks queued while these run belong to the next frame.
  std::vector<std::function<void()>> tasks;
  tasks.swap(impl_->tasks);
  for (auto& task : tasks)
    if (task) task();
}

void Renderer::drawQuad(const Texture2D* texture, const Quad& quad, BlendFunc blend, const ProgramState* state) {
  drawQuads(texture, &quad, 1, blend, state);
}

void Renderer::drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc blend,
                         const ProgramState* state) {
  if (count == 0 || !quads) return;
  Impl& im = *impl_;
  if (!texture) texture = whiteTexture();
  // Custom programs keep their own texture: they may read the coordinates for more than the
  // texel lookup.
  const AtlasRegion* region = texture && !state && withinPicture(quads, count) ? im.atlas.regionFor(*texture) : nullptr;
  const Texture2D* source = region ? region->page : texture;
  const GLuint name = source ? source->glName() : 0;
  if (im.quads > im.batchStart && (name != im.batchTexture || !(blend == im.batchBlend) || state != im.batchState)) {
    if (!state && !im.batchState && blend == im.batchBlend) {
      // Only the texture forced this draw call: both pictures are worth a place in a page.
      im.atlas.noteBatchBreak(im.batchPicture);
      if (texture) im.atlas.noteBatchBreak(texture->id());
    }
    im.closeBatch();
  }
  im.batchTexture = name;
  im.batchPicture = texture ? texture->id() : 0;
  im.batchBlend = blend;
  im.batchState = state;
  const bool opaquePicture = texture && !texture->hasAlpha() && !state && blend == BlendFunc::premultiplied();
  while (count > 0) {
    if (im.quads == kMaxQuads) flush();
    const size_t n = std::min(count, kMaxQuads - im.quads);
    const Vertex* first = &quads->bl;
    const size_t at = im.vertices.size();
    im.vertices.insert(im.vertices.end(), first, first + n * 4);
    bool opaque = opaquePicture, white = true;
    for (size_t i = at; i < im.vertices.size(); ++i) {
      Vertex& v = im.vertices[i];
      opaque = opaque && v.color.a == 255;
      white = white && isOpaqueWhite(v.color);
      if (region) {
        v.u = region->u0 + v.u * region->du;
        v.v = region->v0 + v.v * region->dv;
      }
    }
    im.batchOpaque = im.batchOpaque && opaque;
    im.batchWhite = im.batchWhite && white;
    im.quads += n;
    quads += n;
    count -= n;
  }
}

void Renderer::flush() { impl_->submit(drawCalls_); }

void Renderer::setColorMask(bool r, bool g, bool b, bool a) {
  const Mask m{r, g, b, a};
  if (m == impl_->mask) return;
  impl_->closeBatch();
  impl_->mask = m;
}

void Renderer::pushScissor(const Rect& rect) {
  impl_->closeBatch();
  auto& s = impl_->scissors;
  s.push_back(s.empty() ? Rect(rect.origin, Size(std::max(0.f, rect.size.width), std::max(0.f, rect.size.height)))
                        : intersect(s.back(), rect));
}

void Renderer::popScissor() {
  if (impl_->scissors.empty()) {
    log("renderer: popScissor without a matching pushScissor");
    return;
  }
  impl_->closeBatch();
  impl_->scissors.pop_back();
}

void Renderer::pushTarget(RenderTarget& target) {
  Impl& im = *impl_;
  flush();
  im.targets.push_back({im.framebuffer, im.width, im.height, std::move(im.scissors), im.projection});
  im.scissors.clear();
  im.bindTarget(target.framebuffer(), target.width(), target.height());
}

void Renderer::popTarget() {
  Impl& im = *impl_;
  if (im.targets.empty()) {
    log("renderer: popTarget without a matching pushTarget");
    return;
  }
  flush();
  Impl::Frame frame = std::move(im.targets.back());
  im.targets.pop_back();
  im.bindTarget(frame.framebuffer, frame.width, frame.height);
  im.scissors = std::move(frame.scissors);
}

void Renderer::clear(Color4F color) {
  Impl& im = *impl_;
  flush();
  im.setMask(kAllChannels);
  im.setScissor(false, {});
  glClearColor(color.r, color.g, color.b, color.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<uint8_t> Renderer::readPixels(int x, int y, int width, int height) {
  flush();
  if (width <= 0 || height <= 0) return {};
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void Renderer::runAfterDraw(std::function<void()> task) { impl_->tasks.push_back(std::move(task)); }

const Texture2D* Renderer::whiteTexture() {
  if (!impl_->white) {
    Image white;
    white.width = white.height = 2;
    white.rgba.assign(16, 255);
    impl_->white = Texture2D::fromImage(white, "(white)");
  }
  return impl_->white.get();
}

Size Renderer::targetSize() const { return {float(impl_->width), float(impl_->height)}; }

// --- render targets ---

std::shared_ptr<RenderTarget> RenderTarget::create(int width, int height) {
  constexpr int kMaxSide = 16384;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    log("render target: refusing a %dx%d target", width, height);
    return nullptr;
  }
  std::shared_ptr<RenderTarget> t(new RenderTarget);
  t->width_ = width;
  t->height_ = height;
  t->texture_ = Texture2D::blank(width, height);
  if (!Texture2D::uploadEnabled()) return t;   // logic only: a size without pixels

  GLint previousFbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
  glGenFramebuffers(1, &t->fbo_);
  t->context_ = gl_internal::currentContext();
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture_->glName(), 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) {
    // New texture memory is undefined; start transparent without disturbing the
    // renderer's mask and scissor.
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log("render target: %dx%d framebuffer incomplete (0x%x)", width, height, status);
    return nullptr;
  }
  return t;
}

RenderTarget::~RenderTarget() {
  if (fbo_ && gl_internal::isCurrent(context_)) glDeleteFramebuffers(1, &fbo_);
}

Image RenderTarget::toImage(Renderer& renderer) {
  Image image;
  if (!fbo_) return image;
  renderer.pushTarget(*this);
  std::vector<uint8_t> pixels = renderer.readPixels(0, 0, width_, height_);
  renderer.popTarget();
  image.width = width_;
  image.height = height_;
  image.rgba.resize(pixels.size());
  const size_t row = size_t(width_) * 4;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* src = pixels.data() + size_t(height_ - 1 - y) * row;
    uint8_t* dst = image.rgba.data() + size_t(y) * row;
    for (int x = 0; x < width_; ++x) {
      const unsigned a = src[x * 4 + 3];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = a ? (src[x * 4 + c] * 255u + a / 2) / a : 0u;
        dst[x * 4 + c] = uint8_t(std::min(255u, v));
      }
      dst[x * 4 + 3] = uint8_t(a);
    }
  }
  return image;
}

}  // namespace eng
