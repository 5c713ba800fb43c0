// engine/render/texture_cache.h — textures by file name, resolved through the search paths.
// A missing or undecodable picture logs one line naming it and yields the placeholder
// texture (which is not cached, so a later fix of the file is seen). A found picture is read
// only as far as its header; its pixels are decoded when it is first drawn (Texture2D).
// Depends on: files, texture.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

namespace eng {

class FileUtils;

class TextureCache {
 public:
  explicit TextureCache(FileUtils& files) : files_(files) {}
  TexturePtr addImage(const std::string& name);   // never null
  TexturePtr find(const std::string& name) const;   // null when not cached
  void addTexture(const std::string& name, TexturePtr texture);
  void removeAllTextures();
  void removeUnusedTextures();   // drops textures nothing else holds
  size_t size() const { return textures_.size(); }
  std::vector<std::string> names() const;   // the cached file names, in no order

 private:
  FileUtils& files_;
  std::unordered_map<std::string, TexturePtr> textures_;
};

}  // namespace eng
