// Textures hold premultiplied alpha: the upload multiplies each texel's colour by its alpha
// once, so blending with (One, OneMinusSrcAlpha) is right everywhere afterwards.
#include "engine/render/texture.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/gl_internal.h"

namespace eng {
namespace {

std::atomic<bool> gUpload{true};
std::atomic<uint64_t> gDeletions{0};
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
void* currentContext() { return SDL_GL_GetCurrentContext(); }
}  // namespace gl_internal

uint64_t Texture2D::nextId() { return gIds.fetch_add(1, std::memory_order_relaxed) + 1; }

void Texture2D::setUploadEnabled(bool enabled) { gUpload = enabled; }
bool Texture2D::uploadEnabled() { return gUpload; }

std::shared_ptr<Texture2D> Texture2D::fromImage(const Image& image, const std::string& key) {
  if (image.empty() || image.rgba.size() < size_t(image.width) * image.height * 4) {
    log("texture: %s: empty image, using the placeholder", key.empty() ? "(unnamed)" : key.c_str());
    return placeholder();
  }
  std::shared_ptr<Texture2D> t(new Texture2D);
  t->width_ = image.width;
  t->height_ = image.height;
  t->key_ = key;
  if (!gUpload) return t;
  std::vector<uint8_t> pre(image.rgba.size());
  const size_t n = size_t(image.width) * image.height;
  unsigned minAlpha = 255;
  for (size_t i = 0; i < n; ++i) {
    const unsigned a = image.rgba[i * 4 + 3];
    minAlpha = std::min(minAlpha, a);
    // Rounded a*c/255 so that opaque texels stay exact and transparent ones become 0.
    for (int c = 0; c < 3; ++c) pre[i * 4 + c] = uint8_t((image.rgba[i * 4 + c] * a + 127) / 255);
    pre[i * 4 + 3] = uint8_t(a);
  }
  t->name_ = upload(pre.data(), image.width, image.height);
  t->context_ = gl_internal::currentContext();
  t->hasAlpha_ = minAlpha < 255;
  return t;
}

std::shared_ptr<Texture2D> Texture2D::placeholder() {
  constexpr int kSide = 32, kCheck = 8;
  std::shared_ptr<Texture2D> t(new Texture2D);
  t->width_ = t->height_ = kSide;
  t->placeholder_ = true;
  if (!gUpload) return t;
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool magenta = ((x / kCheck) + (y / kCheck)) % 2 == 0;
      uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
      p[0] = 255;
      p[1] = magenta ? 0 : 255;
      p[2] = 255;
      p[3] = 255;
    }
  t->name_ = upload(px.data(), kSide, kSide);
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

Texture2D::~Texture2D() {
  // Without its context (the window is already gone) the name died with it.
  if (name_ && gl_internal::isCurrent(context_)) {
    glDeleteTextures(1, &name_);
    gDeletions.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace eng
