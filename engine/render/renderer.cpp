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
// Fill, not vertices, bounds a frame on a software rasteriser, and most of a dressed
// character's full-frame layers is transparent margin: so before a quad is recorded it is
// dropped when nothing of it can show and shrunk to its texture's visible box otherwise
// (trimming). Both keep every pixel: a transparent source leaves the target alone under the
// blends where this is done, and a trimmed quad keeps each pixel's coordinates, because it is
// cut only from parallelograms whose coordinates run along their edges.
#include "engine/render/renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/log.h"
#include "engine/render/atlas.h"
#include "engine/render/gl_internal.h"

namespace eng {

static_assert(sizeof(Vertex) == 20, "the vertex layout is shared with the shaders");
static_assert(sizeof(Quad) == 4 * sizeof(Vertex), "quads are copied as four vertices");

namespace {

// 16-bit indices reach 65536 vertices; 8192 quads stay well inside.
constexpr size_t kMaxQuads = 8192;

// The largest cell a page takes: the largest picture with its border.
constexpr int kScratchSide = AtlasLimits{}.maxPictureSide + 2 * kAtlasBorder;

// Every projection gets a fresh number, shared across renderers, so that a program knows
// whether the matrix it holds is the current one.
std::atomic<uint64_t> gProjectionStamp{0};

// Mesa's llvmpipe keeps each finished batch of drawing, and with it a reference to every
// texture and target the batch used, until the batch's slot in its queue is reused. Frames
// that switch framebuffers while the rasteriser threads still draw (canvas strokes, bakes,
// atlas copies) open slots that ordinary frames never reach again, so texture storage the
// game has deleted stays held for the rest of a session: tens of megabytes after a make-up.
// Finishing the queued drawing before a switch keeps the queue to the slots every frame
// uses. Only on llvmpipe: on a GPU the wait would stall the pipeline for nothing.
bool finishesBeforeTargetSwitch() {
  static const bool software = [] {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name && std::strstr(name, "llvmpipe") != nullptr;
  }();
  return software;
}

void bindFramebuffer(GLuint fbo) {
  GLint current = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
  if (GLuint(current) == fbo) return;
  if (finishesBeforeTargetSwitch()) glFinish();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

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

bool trimmingByDefault() {
  const char* value = std::getenv("VELMORA_TRIM");
  return !(value && std::strcmp(value, "0") == 0);
}

// Under these blends a source of (0, 0, 0, 0) leaves the target as it is, whatever the source
// factor and the colour mask.
bool clearSourceLeavesTarget(BlendFunc b) {
  return b.dst == BlendFactor::One || b.dst == BlendFactor::OneMinusSrcAlpha || b.dst == BlendFactor::OneMinusSrcColor;
}

// The standard programs multiply the texel by the vertex colour: a colour of zero draws a
// transparent source, and so does zero alpha where the blend weights the source by it.
bool colourHides(const Quad& q, BlendFunc blend) {
  bool zero = true, noAlpha = true;
  for (const Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
    zero = zero && v->color.r == 0 && v->color.g == 0 && v->color.b == 0 && v->color.a == 0;
    noAlpha = noAlpha && v->color.a == 0;
  }
  return zero || (noAlpha && blend.src == BlendFactor::SrcAlpha);
}

// A texture's visible box in texture coordinates. A side at the texture's edge reaches
// beyond it: clamp-to-edge repeats the edge texels there.
struct CoordBox {
  float u0, v0, u1, v1;
};

CoordBox coordBox(const TexelBox& b, int width, int height) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const float w = float(width), h = float(height);
  return {b.x0 <= 0 ? -inf : float(b.x0) / w, b.y0 <= 0 ? -inf : float(b.y0) / h,
          b.x1 >= width ? inf : float(b.x1) / w, b.y1 >= height ? inf : float(b.y1) / h};
}

// In double: the corners of a cut quad are worked out from the whole one's, and the less
// they are off, the closer the rasteriser's coordinates at each pixel stay to the uncut ones.
struct Span {
  double lo = 0, hi = 1;
};

// The part of [0, 1] where start + step * s lies in [lo, hi]; false when there is none.
bool clipSpan(double start, double step, double lo, double hi, Span& span) {
  if (step == 0) return start >= lo && start <= hi;
  double a = (lo - start) / step, b = (hi - start) / step;
  if (a > b) std::swap(a, b);
  span.lo = std::max(0.0, a);
  span.hi = std::min(1.0, b);
  return span.lo < span.hi;
}

bool sameColour(const Color4B& a, const Color4B& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Shrinks the quad to the part whose texture coordinates fall in the box; false when no part
// does. A quad that cannot be cut without changing its pixels' coordinates (not a
// parallelogram, coordinates not along its edges, colours that differ) is kept whole.
bool trimToBox(Quad& q, const CoordBox& box) {
  const Vertex &bl = q.bl, &br = q.br, &tl = q.tl, &tr = q.tr;
  const float uMin = std::min({bl.u, br.u, tl.u, tr.u}), uMax = std::max({bl.u, br.u, tl.u, tr.u});
  const float vMin = std::min({bl.v, br.v, tl.v, tr.v}), vMax = std::max({bl.v, br.v, tl.v, tr.v});
  // Every sample lies within the corners' coordinates, whatever the shape.
  if (uMax < box.u0 || uMin > box.u1 || vMax < box.v0 || vMin > box.v1) return false;
  if (uMin >= box.u0 && uMax <= box.u1 && vMin >= box.v0 && vMax <= box.v1) return true;

  constexpr float kPixelSlack = 1e-3f, kCoordSlack = 1e-6f;
  const bool parallelogram = std::fabs(bl.x + tr.x - br.x - tl.x) <= kPixelSlack &&
                             std::fabs(bl.y + tr.y - br.y - tl.y) <= kPixelSlack &&
                             std::fabs(bl.u + tr.u - br.u - tl.u) <= kCoordSlack &&
                             std::fabs(bl.v + tr.v - br.v - tl.v) <= kCoordSlack;
  if (!parallelogram || !sameColour(bl.color, br.color) || !sameColour(bl.color, tl.color) ||
      !sameColour(bl.color, tr.color))
    return true;
  // s runs from bl to br, t from bl to tl.
  const double su = double(br.u) - bl.u, sv = double(br.v) - bl.v, tu = double(tl.u) - bl.u, tv = double(tl.v) - bl.v;
  Span s, t;
  bool shows;
  if (sv == 0 && tu == 0)
    shows = clipSpan(bl.u, su, box.u0, box.u1, s) && clipSpan(bl.v, tv, box.v0, box.v1, t);
  else if (su == 0 && tv == 0)   // a frame turned a quarter in its page
    shows = clipSpan(bl.v, sv, box.v0, box.v1, s) && clipSpan(bl.u, tu, box.u0, box.u1, t);
  else
    return true;
  if (!shows) return false;
  if (s.lo == 0 && s.hi == 1 && t.lo == 0 && t.hi == 1) return true;
  // Weights of the four corners: exact at the corners themselves.
  const auto at = [&](double ss, double tt) {
    const double w00 = (1 - ss) * (1 - tt), w10 = ss * (1 - tt), w01 = (1 - ss) * tt, w11 = ss * tt;
    const auto mix = [&](float Vertex::*f) { return float(w00 * bl.*f + w10 * br.*f + w01 * tl.*f + w11 * tr.*f); };
    return Vertex{mix(&Vertex::x), mix(&Vertex::y), bl.color, mix(&Vertex::u), mix(&Vertex::v)};
  };
  q = Quad{at(s.lo, t.lo), at(s.hi, t.lo), at(s.lo, t.hi), at(s.hi, t.hi)};
  return true;
}

struct PixelBounds {
  float x0, y0, x1, y1;
};

PixelBounds boundsOf(const Quad& q) {
  return {std::min({q.bl.x, q.br.x, q.tl.x, q.tr.x}), std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y}),
          std::max({q.bl.x, q.br.x, q.tl.x, q.tr.x}), std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y})};
}

// The area of a triangle's part within the box: the triangle clipped by each side in turn
// (a convex polygon of at most seven corners), then the shoelace sum.
double clippedArea(const Vertex& a, const Vertex& b, const Vertex& c, const PixelBounds& box) {
  struct P {
    double x, y;
  };
  P poly[8] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}}, next[8];
  int n = 3;
  const auto clip = [&](auto inside, auto cut) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const P& p = poly[i];
      const P& q = poly[(i + 1) % n];
      const bool pin = inside(p), qin = inside(q);
      if (pin) next[m++] = p;
      if (pin != qin) next[m++] = cut(p, q);
    }
    n = m;
    std::copy(next, next + m, poly);
  };
  const auto atX = [](double x) {
    return [x](const P& p, const P& q) { return P{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
  };
  const auto atY = [](double y) {
    return [y](const P& p, const P& q) { return P{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
  };
  clip([&](const P& p) { return p.x >= box.x0; }, atX(box.x0));
  clip([&](const P& p) { return p.x <= box.x1; }, atX(box.x1));
  clip([&](const P& p) { return p.y >= box.y0; }, atY(box.y0));
  clip([&](const P& p) { return p.y <= box.y1; }, atY(box.y1));
  double twice = 0;
  for (int i = 0; i < n; ++i) twice += poly[i].x * poly[(i + 1) % n].y - poly[(i + 1) % n].x * poly[i].y;
  return 0.5 * std::fabs(twice);
}

// What the rasteriser fills of the quad: its two triangles within the box.
double areaOf(const Quad& q, const PixelBounds& box) {
  return clippedArea(q.bl, q.br, q.tl, box) + clippedArea(q.tr, q.tl, q.br, box);
}

TexelBox unite(const TexelBox& a, const TexelBox& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

struct Renderer::Impl {
  void* context = nullptr;
  GLuint vbo = 0, ibo = 0;
  ProgramPtr standard, textureOnly;
  TexturePtr white;
  AtlasPages atlas{AtlasLimits{}, [this](const Texture2D& picture, const Texture2D& page, int x, int y) {
                     return copyIntoPage(picture, page, x, y);
                   }};
  RenderTargetPtr pageScratch;   // what pictures are copied into pages through
  GLuint pageVbo = 0;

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

  bool trim = true;
  std::vector<Quad> kept;   // the quads of one drawQuads call that show
  int quadsDrawn = 0;
  double filledArea = 0;

  // What is asked for.
  Mask mask = kAllChannels;
  std::vector<Rect> scissors;
  int width = 0, height = 0;
  GLuint framebuffer = 0;
  const Texture2D* targetTexture = nullptr;   // the pushed target's, null on the window
  uint64_t projection = 0;
  // The default framebuffer's frame in the drawable; off: the frame is the drawable.
  bool windowed = false;
  WindowView window;
  // What pictures carried into each band this frame (above, below, left, right; drawable
  // pixels), for what may only cover them.
  std::array<Rect, 4> reached{};
  struct Frame {
    GLuint framebuffer;
    const Texture2D* texture;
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
    bindFramebuffer(framebuffer);
    applyViewport();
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

  bool onWindowView() const { return windowed && framebuffer == 0; }

  void applyViewport() {
    if (onWindowView()) {
      const ScissorBox v = toBox(window.view);
      glViewport(v.x, v.y, v.w, v.h);
    } else {
      glViewport(0, 0, width, height);
    }
  }

  // A rectangle of the current target's pixels as GL's window pixels.
  ScissorBox glBox(const Rect& r) const {
    if (!onWindowView() || width <= 0 || height <= 0) return toBox(r);
    const float sx = window.view.size.width / float(width), sy = window.view.size.height / float(height);
    return toBox({window.view.origin.x + r.minX() * sx, window.view.origin.y + r.minY() * sy, r.size.width * sx,
                  r.size.height * sy});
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
                       on ? glBox(scissors.back()) : ScissorBox{}, batchStart, quads - batchStart});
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

  // Fills the picture's page cell: the picture drawn unblended into a scratch target (texel
  // centres land on pixel centres, and the quad reaches one texel past the picture on every
  // side, where clamp-to-edge repeats the edge), read back and uploaded into the page. Never
  // by drawing into the page itself: llvmpipe stalls the first draw of every frame that
  // samples a texture which has been drawn into (the wedding lost a whole frame's raster
  // time there on one thread), while an uploaded page samples like any picture. Immediately,
  // between recorded batches: those are sent later and sample the cell filled. Leaves the
  // current target, projection and buffers as they were.
  bool copyIntoPage(const Texture2D& picture, const Texture2D& page, int x, int y) {
    Program* program = textureOnly ? textureOnly.get() : standard.get();
    if (!program || !known) return false;
    const int b = kAtlasBorder, cw = picture.pixelsWide() + 2 * b, ch = picture.pixelsHigh() + 2 * b;
    if (!pageScratch) {
      pageScratch = RenderTarget::create(kScratchSide, kScratchSide);
      if (!pageScratch) {
        log("atlas: no scratch target to copy pictures through; pictures keep their own textures");
        return false;
      }
    }
    if (cw > pageScratch->width() || ch > pageScratch->height()) {
      log("atlas: a %dx%d picture is larger than a page cell can be; it keeps its own texture", cw - 2 * b, ch - 2 * b);
      return false;
    }
    if (!pageVbo) glGenBuffers(1, &pageVbo);
    bindFramebuffer(pageScratch->framebuffer());
    const int w = picture.pixelsWide(), h = picture.pixelsHigh();
    const float x1 = float(cw), y1 = float(ch);
    const float u0 = -float(b) / float(w), u1 = float(w + b) / float(w);
    const float v0 = -float(b) / float(h), v1 = float(h + b) / float(h);
    const Color4B white{255, 255, 255, 255};
    const Vertex cell[4] = {{0, 0, white, u0, v0}, {x1, 0, white, u1, v0}, {0, y1, white, u0, v1},
                            {x1, y1, white, u1, v1}};
    const int savedWidth = width, savedHeight = height;
    glViewport(0, 0, pageScratch->width(), pageScratch->height());
    setProjection(pageScratch->width(), pageScratch->height());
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
    // Rows come back bottom-up, cell row 0 first: the order the page takes them in.
    std::vector<uint8_t> texels(size_t(cw) * ch * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    bindFramebuffer(framebuffer);
    setProjection(savedWidth, savedHeight);
    applyViewport();
    setTexture(page.glName());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    if (const GLenum err = glGetError(); err != GL_NO_ERROR) {
      log("atlas: a %dx%d picture could not be copied into its page (GL error 0x%x); it keeps its own texture", w, h, err);
      return false;
    }
    return true;
  }

  // Where drawing lands in the current target: the target, within the scissor in force.
  PixelBounds drawable() const {
    PixelBounds b{0.f, 0.f, float(width), float(height)};
    if (!scissors.empty()) {
      const ScissorBox box = toBox(scissors.back());
      b = {std::max(b.x0, float(box.x)), std::max(b.y0, float(box.y)), std::min(b.x1, float(box.x + box.w)),
           std::min(b.y1, float(box.y + box.h))};
    }
    return b;
  }

  // Counts the quads about to be recorded and grows a render target's box by what they cover
  // (every pixel whose centre they hold, and a texel beyond it for bilinear sampling).
  void account(const Quad* q, size_t count) {
    quadsDrawn += int(count);
    const PixelBounds clip = drawable();
    TexelBox covered;
    for (size_t i = 0; i < count; ++i) {
      filledArea += areaOf(q[i], clip);
      if (!targetTexture) continue;
      const PixelBounds b = boundsOf(q[i]);
      const TexelBox box{int(std::floor(std::max(b.x0, clip.x0))) - 1, int(std::floor(std::max(b.y0, clip.y0))) - 1,
                         int(std::ceil(std::min(b.x1, clip.x1))) + 1, int(std::ceil(std::min(b.y1, clip.y1))) + 1};
      covered = unite(covered, box);
    }
    if (!targetTexture || covered.empty()) return;
    const TexelBox within{std::max(0, covered.x0), std::max(0, covered.y0), std::min(width, covered.x1),
                          std::min(height, covered.y1)};
    if (!within.empty()) targetTexture->setVisibleBox(unite(targetTexture->visibleBox(), within));
  }

  void bindTarget(GLuint fbo, int w, int h) {
    framebuffer = fbo;
    bindFramebuffer(fbo);
    setProjection(w, h);
    applyViewport();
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
  static const bool trimByDefault = trimmingByDefault();
  im.trim = trimByDefault;
  im.forceState();
}

Renderer::~Renderer() {
  if (!gl_internal::isCurrent(impl_->context)) return;
  glDeleteBuffers(1, &impl_->vbo);
  glDeleteBuffers(1, &impl_->ibo);
  if (impl_->pageVbo) glDeleteBuffers(1, &impl_->pageVbo);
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
  beginFrame(width, height, clearColor, WindowView{width, height, Rect(0.f, 0.f, float(width), float(height))});
}

void Renderer::beginFrame(int width, int height, Color4F clearColor, const WindowView& window) {
  Impl& im = *impl_;
  flush();
  im.window = window;
  im.windowed = !(window.view == Rect(0.f, 0.f, float(width), float(height)) && window.drawableWidth == width &&
                  window.drawableHeight == height) &&
                !window.view.isEmpty();
  drawCalls_ = 0;
  im.quadsDrawn = 0;
  im.filledArea = 0;
  im.atlas.beginFrame();
  if (!im.targets.empty()) {
    log("renderer: %zu render target(s) still pushed at the start of a frame; dropping them", im.targets.size());
    im.targets.clear();
  }
  im.scissors.clear();
  im.reached = {};
  im.mask = kAllChannels;
  im.targetTexture = nullptr;
  im.bindTarget(0, width, height);
  if (im.windowed) {
    im.setMask(kAllChannels);
    im.setScissor(false, {});
    glClearColor(window.band.r, window.band.g, window.band.b, window.band.a);
    glClear(GL_COLOR_BUFFER_BIT);
  }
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
  if (im.trim) {
    const bool clearLeaves = clearSourceLeavesTarget(blend);
    const Program* program = state ? state->program().get() : nullptr;
    const bool byTexture = clearLeaves && !(program && program->drawsOutsideTexture());
    const bool byColour = clearLeaves && !state;
    CoordBox box{};
    if (byTexture) {
      const TexelBox texels = texture->visibleBox();
      if (texels.empty()) return;
      box = coordBox(texels, texture->pixelsWide(), texture->pixelsHigh());
    }
    const PixelBounds clip = im.drawable();
    im.kept.clear();
    for (size_t i = 0; i < count; ++i) {
      Quad q = quads[i];
      if (byColour && colourHides(q, blend)) continue;
      if (byTexture && !trimToBox(q, box)) continue;
      const PixelBounds b = boundsOf(q);
      if (b.x1 <= clip.x0 || b.x0 >= clip.x1 || b.y1 <= clip.y0 || b.y0 >= clip.y1) continue;
      im.kept.push_back(q);
    }
    if (im.kept.empty()) return;
    quads = im.kept.data();
    count = im.kept.size();
  }
  im.account(quads, count);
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
  const bool keepsAlpha = !state || (state->program() && state->program()->keepsTextureAlpha());
  const bool opaquePicture = texture && !texture->hasAlpha() && keepsAlpha && blend == BlendFunc::premultiplied();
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

namespace {

// The shade of a backdrop carried into a band: as bright as this where it meets the frame,
// darkening evenly to the other value at the window's edge. Dark enough that the frame reads
// as the place to play, light enough that the band still reads as the scene's own.
constexpr float kBandShadeAtFrame = 0.78f;
constexpr float kBandShadeAtEdge = 0.42f;
// How many of a picture's outermost rows (frame pixels) a smear stretches over its own size.
constexpr float kSmearRows = 24.f;

Rect unite(const Rect& a, const Rect& b) {
  if (a.size.width <= 0.f || a.size.height <= 0.f) return b;
  if (b.size.width <= 0.f || b.size.height <= 0.f) return a;
  const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void Renderer::drawIntoBands(const Texture2D* texture, const Quad& quad, BlendFunc blend, const ProgramState* state,
                             BandReach reach) {
  Impl& im = *impl_;
  if (!im.onWindowView() || !im.scissors.empty() || im.width <= 0 || im.height <= 0) return;
  const Vertex &bl = quad.bl, &br = quad.br, &tl = quad.tl, &tr = quad.tr;
  auto same = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
  if (!(same(bl.y, br.y) && same(tl.y, tr.y) && same(bl.x, tl.x) && same(br.x, tr.x))) return;
  const float spanX = br.x - bl.x, spanY = tl.y - bl.y;
  if (std::fabs(spanX) < 1.f || std::fabs(spanY) < 1.f) return;
  if (!texture) texture = whiteTexture();

  const Rect view = im.window.view;
  const float kx = view.size.width / float(im.width), ky = view.size.height / float(im.height);
  const float dw = float(im.window.drawableWidth), dh = float(im.window.drawableHeight);
  // Each band, and the line along which its shade runs: from the frame's edge to the window's.
  struct Band {
    Rect box;
    bool acrossY;
    float edge, far;
  };
  const Band bands[4] = {
      {Rect(0.f, view.maxY(), dw, dh - view.maxY()), true, view.maxY(), dh},
      {Rect(0.f, 0.f, dw, view.minY()), true, view.minY(), 0.f},
      {Rect(0.f, view.minY(), view.minX(), view.size.height), false, view.minX(), 0.f},
      {Rect(view.maxX(), view.minY(), dw - view.maxX(), view.size.height), false, view.maxX(), dw},
  };

  // On each axis the picture itself and its mirror images about its two edges; a point of a
  // span shows the picture at `origin + sign * point`.
  struct Span {
    float from, to, origin, sign;
  };
  const float x0 = std::min(bl.x, br.x), x1 = std::max(bl.x, br.x);
  const float y0 = std::min(bl.y, tl.y), y1 = std::max(bl.y, tl.y);
  // A smear stretches the outermost kSmearRows of the picture over as much as the picture's own
  // size, and runs on past that as far as any band reaches.
  auto spans = [reach](float lo, float hi, std::array<Span, 3>& out) {
    const float size = hi - lo;
    if (reach == BandReach::Smear) {
      const float k = kSmearRows / size;
      out = {Span{lo - 4.f * size, lo, lo * (1.f + k), -k}, Span{lo, hi, 0.f, 1.f}, Span{hi, hi + 4.f * size, hi * (1.f + k), -k}};
    } else {
      out = {Span{lo - size, lo, 2.f * lo, -1.f}, Span{lo, hi, 0.f, 1.f}, Span{hi, hi + size, 2.f * hi, -1.f}};
    }
  };
  std::array<Span, 3> xs, ys;
  spans(x0, x1, xs);
  spans(y0, y1, ys);
  auto vertexAt = [&](const Band& band, float x, const Span& sx, float y, const Span& sy) {
    const float s = (sx.origin + sx.sign * x - bl.x) / spanX, t = (sy.origin + sy.sign * y - bl.y) / spanY;
    Vertex v;
    v.x = view.minX() + x * kx;
    v.y = view.minY() + y * ky;
    v.u = bl.u + s * (br.u - bl.u) + t * (tl.u - bl.u);
    v.v = bl.v + s * (br.v - bl.v) + t * (tl.v - bl.v);
    const float depth = std::fabs(band.far - band.edge);
    const float into = depth > 0.f ? std::clamp(std::fabs((band.acrossY ? v.y : v.x) - band.edge) / depth, 0.f, 1.f) : 0.f;
    const float shade = kBandShadeAtFrame + (kBandShadeAtEdge - kBandShadeAtFrame) * into;
    auto dim = [shade](uint8_t c) { return uint8_t(std::lround(float(c) * shade)); };
    v.color = {dim(bl.color.r), dim(bl.color.g), dim(bl.color.b), bl.color.a};
    return v;
  };

  flush();
  const int frameWidth = im.width, frameHeight = im.height;
  const bool trim = im.trim;
  // The bands are drawn in the drawable's own pixels, on the whole drawable.
  im.windowed = false;
  im.trim = false;
  im.setProjection(im.window.drawableWidth, im.window.drawableHeight);
  im.applyViewport();
  std::vector<Quad> pieces;
  for (size_t i = 0; i < 4; ++i) {
    const Band& band = bands[i];
    const Rect clip = reach != BandReach::OverWhatReached ? band.box : intersect(band.box, im.reached[i]);
    if (clip.size.width <= 0.f || clip.size.height <= 0.f) continue;
    // The band in the frame's pixels.
    const float fx0 = (clip.minX() - view.minX()) / kx, fx1 = (clip.maxX() - view.minX()) / kx;
    const float fy0 = (clip.minY() - view.minY()) / ky, fy1 = (clip.maxY() - view.minY()) / ky;
    pieces.clear();
    Rect covered;
    for (const Span& sy : ys) {
      const float a = std::max(sy.from, fy0), b = std::min(sy.to, fy1);
      if (b <= a) continue;
      for (const Span& sx : xs) {
        const float l = std::max(sx.from, fx0), r = std::min(sx.to, fx1);
        if (r <= l) continue;
        const Quad piece{vertexAt(band, l, sx, a, sy), vertexAt(band, r, sx, a, sy), vertexAt(band, l, sx, b, sy),
                         vertexAt(band, r, sx, b, sy)};
        pieces.push_back(piece);
        covered = unite(covered, Rect(piece.bl.x, piece.bl.y, piece.tr.x - piece.bl.x, piece.tr.y - piece.bl.y));
      }
    }
    if (pieces.empty()) continue;
    pushScissor(clip);
    drawQuads(texture, pieces.data(), pieces.size(), blend, state);
    popScissor();
    if (reach != BandReach::OverWhatReached) im.reached[i] = unite(im.reached[i], intersect(covered, clip));
  }
  flush();
  im.windowed = true;
  im.trim = trim;
  im.setProjection(frameWidth, frameHeight);
  im.applyViewport();
}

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
  im.targets.push_back({im.framebuffer, im.targetTexture, im.width, im.height, std::move(im.scissors), im.projection});
  im.scissors.clear();
  im.targetTexture = target.texture().get();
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
  im.targetTexture = frame.texture;
  im.bindTarget(frame.framebuffer, frame.width, frame.height);
  im.scissors = std::move(frame.scissors);
}

void Renderer::clear(Color4F color) {
  Impl& im = *impl_;
  flush();
  im.setMask(kAllChannels);
  // On the window's frame, the bands are not the target's to clear.
  if (im.onWindowView()) im.setScissor(true, toBox(im.window.view));
  else im.setScissor(false, {});
  glClearColor(color.r, color.g, color.b, color.a);
  glClear(GL_COLOR_BUFFER_BIT);
  if (im.targetTexture) {
    const bool blank = color.r == 0.f && color.g == 0.f && color.b == 0.f && color.a == 0.f;
    im.targetTexture->setVisibleBox(blank ? TexelBox{} : TexelBox{0, 0, im.width, im.height});
  }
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

int Renderer::quadsDrawn() const { return impl_->quadsDrawn; }
double Renderer::filledArea() const { return impl_->filledArea; }
void Renderer::setTrimming(bool on) { impl_->trim = on; }
bool Renderer::trimming() const { return impl_->trim; }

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
  bindFramebuffer(t->fbo_);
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
    t->texture_->setVisibleBox({});
  }
  bindFramebuffer(GLuint(previousFbo));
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
