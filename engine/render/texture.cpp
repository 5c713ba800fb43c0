// Textures hold premultiplied alpha: the upload multiplies each texel's colour by its alpha
// once, so blending with (One, OneMinusSrcAlpha) is right everywhere afterwards.
// A picture file waits undecoded until first use; loadAll decodes and premultiplies many on
// worker threads (no GL there) and uploads them on the calling thread, which owns the context.
#include "engine/render/texture.h"

#include <GLES2/gl2.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#else
#include <SDL2/SDL.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/parallel.h"
#include "engine/render/gl_internal.h"

namespace eng {
namespace {

std::atomic<bool> gUpload{true};
std::atomic<uint64_t> gDeletions{0};
std::atomic<uint64_t> gFilesMade{0};

// Rounded a*c/255 so that opaque texels stay exact and transparent ones become 0. `dst` may
// be `src`. Returns whether any texel is not fully opaque.
bool premultiply(const uint8_t* src, uint8_t* dst, size_t pixels) {
  unsigned minAlpha = 255;
  for (size_t i = 0; i < pixels; ++i) {
    const unsigned a = src[i * 4 + 3];
    minAlpha = std::min(minAlpha, a);
    for (int c = 0; c < 3; ++c) dst[i * 4 + c] = uint8_t((src[i * 4 + c] * a + 127) / 255);
    dst[i * 4 + 3] = uint8_t(a);
  }
  return minAlpha < 255;
}

// One texel beyond what shows: a bilinear sample reaches half a texel, so samples outside the
// grown box are transparent and quads trimmed to it keep their edges.
constexpr int kVisibleMargin = 1;

bool complete(const Image& image) {
  return !image.empty() && image.rgba.size() >= size_t(image.width) * image.height * 4;
}

std::vector<uint8_t> placeholderPixels(int side, int check) {
  std::vector<uint8_t> px(size_t(side) * side * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const bool magenta = ((x / check) + (y / check)) % 2 == 0;
      uint8_t* p = &px[(size_t(y) * side + x) * 4];
      p[0] = 255;
      p[1] = magenta ? 0 : 255;
      p[2] = 255;
      p[3] = 255;
    }
  return px;
}
constexpr int kPlaceholderSide = 32, kPlaceholderCheck = 8;
std::atomic<uint64_t> gIds{0};

// Uploads without disturbing the renderer's idea of the bound texture.
unsigned upload(const uint8_t* rgba, int width, int height) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  if (GLenum err = glGetError(); err != GL_NO_ERROR) log("texture: upload of %dx%d failed (GL error 0x%x)", width, height, err);
  return name;
}

}  // namespace

namespace gl_internal {
uint64_t textureDeletions() { return gDeletions.load(std::memory_order_relaxed); }
#ifdef __EMSCRIPTEN__
// The browser backend makes its WebGL context without SDL.
void* currentContext() { return reinterpret_cast<void*>(emscripten_webgl_get_current_context()); }
#else
void* currentContext() { return SDL_GL_GetCurrentContext(); }
#endif
}  // namespace gl_internal

TexelBox visibleTexels(const uint8_t* rgba, int width, int height, int margin) {
  if (!rgba || width <= 0 || height <= 0) return {};
  const auto clearTexel = [rgba, width](int x, int y) {
    uint32_t texel;
    std::memcpy(&texel, rgba + (size_t(y) * width + x) * 4, 4);
    return texel == 0;
  };
  int x0 = width, x1 = 0, y0 = height, y1 = 0;
  for (int y = 0; y < height; ++y) {
    int left = 0;
    while (left < width && clearTexel(left, y)) ++left;
    if (left == width) continue;
    int right = width;
    while (right > left && clearTexel(right - 1, y)) --right;
    x0 = std::min(x0, left);
    x1 = std::max(x1, right);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  if (x1 <= x0) return {};
  return {std::max(0, x0 - margin), std::max(0, y0 - margin), std::min(width, x1 + margin), std::min(height, y1 + margin)};
}

uint64_t Texture2D::nextId() { return gIds.fetch_add(1, std::memory_order_relaxed) + 1; }

void Texture2D::setUploadEnabled(bool enabled) { gUpload = enabled; }
bool Texture2D::uploadEnabled() { return gUpload; }

std::shared_ptr<Texture2D> Texture2D::fromImage(const Image& image, const std::string& key) {
  if (!complete(image)) {
    log("texture: %s: empty image, using the placeholder", key.empty() ? "(unnamed)" : key.c_str());
    return placeholder();
  }
  std::shared_ptr<Texture2D> t(new Texture2D);
  t->width_ = image.width;
  t->height_ = image.height;
  t->key_ = key;
  if (!gUpload) return t;
  Prepared pre;
  try {
    pre.pixels.width = image.width;
    pre.pixels.height = image.height;
    pre.pixels.rgba.resize(image.rgba.size());
  } catch (const std::bad_alloc&) {
    log("texture: %s: out of memory for %dx%d, using the placeholder", key.c_str(), image.width, image.height);
    return placeholder();
  }
  pre.hasAlpha = premultiply(image.rgba.data(), pre.pixels.rgba.data(), size_t(image.width) * image.height);
  pre.box = visibleTexels(pre.pixels.rgba.data(), image.width, image.height, kVisibleMargin);
  t->uploadDecoded(pre);
  return t;
}

std::shared_ptr<Texture2D> Texture2D::fromFile(const std::string& path, const std::string& key, ImageSize size) {
  std::shared_ptr<Texture2D> t(new Texture2D);
  t->width_ = size.width;
  t->height_ = size.height;
  t->key_ = key;
  t->path_ = path;
  t->pending_ = true;
  gFilesMade.fetch_add(1, std::memory_order_relaxed);
  return t;
}

uint64_t Texture2D::filesMade() { return gFilesMade.load(std::memory_order_relaxed); }

// The pixels are premultiplied (or empty: the file failed). They go to GL and are dropped.
void Texture2D::uploadDecoded(Prepared& prepared) const {
  pending_ = false;
  Image& image = prepared.pixels;
  if (!complete(image)) {
    placeholder_ = true;
    hasAlpha_ = false;
    const auto px = placeholderPixels(kPlaceholderSide, kPlaceholderCheck);
    name_ = upload(px.data(), kPlaceholderSide, kPlaceholderSide);
  } else {
    hasAlpha_ = prepared.hasAlpha;
    // The box is in decoded texels; a picture whose header lied keeps the whole texture.
    boxKnown_ = image.width == width_ && image.height == height_;
    box_ = prepared.box;
    if (!boxKnown_)
      log("texture: %s: decoded as %dx%d, its header said %dx%d", key_.c_str(), image.width, image.height, width_, height_);
    name_ = upload(image.rgba.data(), image.width, image.height);
  }
  context_ = gl_internal::currentContext();
  image = Image{};
}

// Any thread: the file decoded and premultiplied, or empty pixels (decodeImage has logged why).
Texture2D::Prepared Texture2D::prepare(const std::string& path) {
  Prepared p;
  p.pixels = loadImageFile(path);
  if (complete(p.pixels)) {
    p.hasAlpha = premultiply(p.pixels.rgba.data(), p.pixels.rgba.data(), size_t(p.pixels.width) * p.pixels.height);
    p.box = p.hasAlpha ? visibleTexels(p.pixels.rgba.data(), p.pixels.width, p.pixels.height, kVisibleMargin)
                       : TexelBox{0, 0, p.pixels.width, p.pixels.height};
  }
  return p;
}

void Texture2D::load() const {
  if (!pending_ || !gUpload) return;
  Prepared prepared = prepare(path_);
  uploadDecoded(prepared);
}

void Texture2D::loadAll(const std::vector<const Texture2D*>& textures) {
  if (!gUpload) return;
  std::vector<const Texture2D*> waiting;
  for (const Texture2D* t : textures)
    if (t && t->pending_ && std::find(waiting.begin(), waiting.end(), t) == waiting.end()) waiting.push_back(t);
  if (waiting.size() <= 1) {
    for (const Texture2D* t : waiting) t->load();
    return;
  }
  // Each picture goes to GL as soon as it is ready, so only the ones between decode and upload
  // are in memory at once, and the uploads overlap the decodes still running.
  std::vector<Prepared> decoded(waiting.size());
  parallelForEach(
      waiting.size(), [&](size_t i) { decoded[i] = prepare(waiting[i]->path_); },
      [&](size_t i) { waiting[i]->uploadDecoded(decoded[i]); });
}

std::shared_ptr<Texture2D> Texture2D::placeholder() {
  std::shared_ptr<Texture2D> t(new Texture2D);
  t->width_ = t->height_ = kPlaceholderSide;
  t->placeholder_ = true;
  if (!gUpload) return t;
  const auto px = placeholderPixels(kPlaceholderSide, kPlaceholderCheck);
  t->name_ = upload(px.data(), kPlaceholderSide, kPlaceholderSide);
  t->context_ = gl_internal::currentContext();
  t->hasAlpha_ = false;
  return t;
}

std::shared_ptr<Texture2D> Texture2D::blank(int width, int height) {
  std::shared_ptr<Texture2D> t(new Texture2D);
  t->width_ = width > 0 ? width : 0;
  t->height_ = height > 0 ? height : 0;
  t->fixedContent_ = false;
  if (!gUpload || t->width_ == 0 || t->height_ == 0) return t;
  t->name_ = upload(nullptr, t->width_, t->height_);
  t->context_ = gl_internal::currentContext();
  return t;
}

void Texture2D::unload() const {
  if (pending_ || path_.empty() || !gUpload) return;
  if (name_ && gl_internal::isCurrent(context_)) {
    glDeleteTextures(1, &name_);
    gDeletions.fetch_add(1, std::memory_order_relaxed);
  }
  name_ = 0;
  placeholder_ = false;
  pending_ = true;
  gFilesMade.fetch_add(1, std::memory_order_relaxed);
}

Texture2D::~Texture2D() {
  // Without its context (the window is already gone) the name died with it.
  if (name_ && gl_internal::isCurrent(context_)) {
    glDeleteTextures(1, &name_);
    gDeletions.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace eng
