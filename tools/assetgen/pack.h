// tools/assetgen/pack.h — what every drawing module of the asset generator writes into.
// A module adds files by name; the generator writes them into the pack folder and the
// archive. Output must be the same bytes on every run: no timestamps, fixed seeds.
// Modules may run on several threads at once: adding files is thread-safe.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace assetgen {

class Pack {
 public:
  explicit Pack(std::string outDir) : outDir_(std::move(outDir)) {}
  // Encodes the surface as PNG (or JPEG when the name ends in .jpg) and records it.
  // The caller keeps ownership of the surface.
  void addImage(const std::string& name, cairo_surface_t* surface);
  void addFile(const std::string& name, std::vector<uint8_t> bytes);
  void addText(const std::string& name, const std::string& text);
  bool has(const std::string& name) const;
  const std::string& outDir() const { return outDir_; }
  // Not synchronised: read it once every module has finished.
  const std::map<std::string, std::vector<uint8_t>>& files() const { return files_; }
  // For passes that rewrite files once every module has finished (the palette quantiser):
  // contents may change, names may not.
  std::map<std::string, std::vector<uint8_t>>& filesToRewrite() { return files_; }
  // Names two modules both drew. Modules run in parallel, so which copy is kept would depend
  // on timing: any duplicate fails the run.
  int duplicates() const { return duplicates_; }

 private:
  std::string outDir_;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> files_;
  int duplicates_ = 0;
};

// Encoders shared with the archive and the contact sheet.
std::vector<uint8_t> encodePng(cairo_surface_t* surface);
std::vector<uint8_t> encodeJpeg(cairo_surface_t* surface, int quality);

// The drawing modules, one per group of the pack. Each adds every file of its group.
void drawInterface(Pack& pack);    // buttons, panels, titles, thumbnails of scenery items
void drawScenery(Pack& pack);      // backgrounds, map, clouds, wedding halls, doli
void drawStory(Pack& pack);        // the ten English and ten Hindi story pages
void drawCharacters(Pack& pack);   // bride, groom, faces, make-up layers, clothes, jewellery, their thumbnails
void writeParticles(Pack& pack);   // particle plists and their textures
void writeSkeletons(Pack& pack);   // johar skeletons and atlases
void writeSounds(Pack& pack);      // effects, music and voice lines (MP3)

}  // namespace assetgen
