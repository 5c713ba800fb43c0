// engine/skeleton/atlas.h — texture atlases in the common text atlas format: pages (a picture
// file and its settings) and named regions on them. Reading is a pure function from text to
// a struct (no GL), so the fuzzer and the tests call it directly. FORMAT.md lists the lines
// read. A damaged atlas logs one line naming the file and comes back with `valid` false.
// Depends on: base.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AtlasPage {
  std::string name;          // picture file, relative to the atlas file
  int width = 0, height = 0;   // 0 when the page gives no size (the texture's size is used)
  std::string format;
  bool linear = true;        // filter (min) is not Nearest
  bool premultiplied = false;
};

struct AtlasRegion {
  std::string name;
  int page = 0;
  int x = 0, y = 0;                // top-left corner on the page, in pixels
  int width = 0, height = 0;       // unrotated size of the packed picture
  bool rotated = false;            // stored turned 90 degrees clockwise on the page
  int originalWidth = 0, originalHeight = 0;   // before whitespace was stripped
  int offsetX = 0, offsetY = 0;    // of the packed picture inside the original, from bottom-left
  int index = -1;
};

struct Atlas {
  bool valid = false;
  std::vector<AtlasPage> pages;
  std::vector<AtlasRegion> regions;
  const AtlasRegion* findRegion(std::string_view name) const;   // null when absent
};

// Texture coordinates (0..1, v down from the top row) of a region's four corners as the
// picture is meant to be seen: bottom-left, bottom-right, top-left, top-right.
struct RegionUVs {
  float u[4], v[4];
};
RegionUVs regionUVs(const AtlasRegion& region, int pageWidth, int pageHeight);

// Never throws.
Atlas parseAtlas(std::string_view text, const std::string& nameForLog);

}  // namespace eng
