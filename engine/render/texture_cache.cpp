// Names resolve through the search paths once per load; a failure is never cached so that a
// picture unpacked later (the resource archive arrives after start-up) is picked up. A file
// whose header is broken or out of range is a failure at once; one whose pixels turn out
// broken when first drawn shows the placeholder from then on.
#include "engine/render/texture_cache.h"

#include "engine/base/log.h"
#include "engine/files/file_utils.h"

namespace eng {

TexturePtr TextureCache::addImage(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  const std::string path = files_.fullPathForFilename(name);
  if (path.empty()) {
    log("texture cache: %s: not found in the search paths, using the placeholder", name.c_str());
    return Texture2D::placeholder();
  }
  // Only the header now: the pixels are decoded when the picture is first drawn.
  const ImageSize size = readImageFileSize(path);
  if (size.empty()) {
    // readImageFileSize has said why.
    return Texture2D::placeholder();
  }
  TexturePtr texture = Texture2D::fromFile(path, name, size);
  textures_[name] = texture;
  return texture;
}

TexturePtr TextureCache::find(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& name, TexturePtr texture) {
  if (!texture) return;
  textures_[name] = std::move(texture);
}

std::vector<std::string> TextureCache::names() const {
  std::vector<std::string> out;
  out.reserve(textures_.size());
  for (const auto& [name, texture] : textures_) out.push_back(name);
  return out;
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.use_count() == 1) it = textures_.erase(it);
    else ++it;
  }
}

}  // namespace eng
