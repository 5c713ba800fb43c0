/*
 * Turns atlas text into pages and named regions, and a region's pixel rectangle into texture
 * coordinates. parseAtlas goes line by line: a blank line makes it expect a page name, a line with
 * a colon sets something on the open region or, when none is open, on the latest page, and other
 * lines open a page or a region. Checks that need the finished page and region sizes run after the
 * loop, and valid is set last. findRegion and regionUVs then serve whoever draws the parsed atlas.
 */
#include "engine/skeleton/atlas.h"

#include <charconv>

#include "engine/base/log.h"

namespace eng {
namespace {

// A position and a packed edge are each at most 65536, so their sum in the page check is at most
// 131072 and fits an int.
constexpr int kMaxPixels = 65536;   // no page or region edge is longer

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "a, b[, c, d]": exactly `count` whole numbers, each within [lo, kMaxPixels].
bool readInts(std::string_view value, int* out, int count, int lo) {
  for (int i = 0; i < count; ++i) {
    const size_t comma = value.find(',');
    // A comma must follow each number but the last. With count 2, "5" fails at i = 0 and "5, 6, 7"
    // fails at i = 1.
    if ((comma == std::string_view::npos) != (i == count - 1)) return false;
    const std::string_view part = trim(value.substr(0, comma));
    int v = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    // The number must use up its whole part, so "12px" is refused; a value too big for int shows
    // up as an error in ec.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size() || v < lo || v > kMaxPixels) return false;
    out[i] = v;
    if (comma != std::string_view::npos) value.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace

const AtlasRegion* Atlas::findRegion(std::string_view name) const {
  for (const AtlasRegion& r : regions) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// Example: a rotated 30 by 40 region at (10, 20) covers x 10 to 50 and y 20 to 50, so its top-left
// corner is read at pixel (50, 20), which is u 0.5, v 0.2 on a 100 by 100 page. Unrotated, that
// corner is (10, 20).
RegionUVs regionUVs(const AtlasRegion& r, int pageWidth, int pageHeight) {
  const float w = pageWidth > 0 ? float(pageWidth) : 1.f;
  const float h = pageHeight > 0 ? float(pageHeight) : 1.f;
  RegionUVs uv;
  auto set = [&](int corner, float px, float py) {
    uv.u[corner] = px / w;
    uv.v[corner] = py / h;
  };
  const float x0 = float(r.x), y0 = float(r.y);
  if (!r.rotated) {
    const float x1 = x0 + float(r.width), y1 = y0 + float(r.height);
    set(0, x0, y1); set(1, x1, y1); set(2, x0, y0); set(3, x1, y0);
  } else {
    // Turned clockwise: the picture's top row runs down the packed rectangle's right edge.
    const float x1 = x0 + float(r.height), y1 = y0 + float(r.width);
    set(0, x0, y0); set(1, x0, y1); set(2, x1, y0); set(3, x1, y1);
  }
  return uv;
}

Atlas parseAtlas(std::string_view text, const std::string& nameForLog) {
  Atlas atlas;
  int lineNo = 0;
  // Returns a fresh atlas, so pages and regions read before the fault do not reach the caller.
  auto damaged = [&](const std::string& why) {
    log("atlas: %s: line %d: %s; nothing of it is drawn", nameForLog.c_str(), lineNo, why.c_str());
    return Atlas{};
  };

  bool expectPage = true;
  // Points into atlas.regions, whose storage can move when it grows. It is set again from each
  // emplace_back, so it does not dangle.
  AtlasRegion* region = nullptr;
  std::vector<bool> regionHasSize;
  while (!text.empty()) {
    ++lineNo;
    const size_t nl = text.find('\n');
    const std::string_view line = trim(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty()) {
      expectPage = true;
      region = nullptr;
      continue;
    }
    if (line.find('\0') != std::string_view::npos) return damaged("a NUL byte");
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (expectPage) {
        atlas.pages.emplace_back().name = std::string(line);
        expectPage = false;
      } else {
        if (atlas.pages.empty()) return damaged("a region before any page");
        region = &atlas.regions.emplace_back();
        region->name = std::string(line);
        region->page = int(atlas.pages.size()) - 1;
        regionHasSize.push_back(false);
      }
      continue;
    }
    if (atlas.pages.empty()) return damaged("a setting before any page");
    // This matters after a blank line: the setting goes to the latest page, and the next line
    // without a colon is a region instead of a page.
    expectPage = false;
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    int v[4];
    if (!region) {
      AtlasPage& page = atlas.pages.back();
      if (key == "size") {
        if (!readInts(value, v, 2, 1)) return damaged("bad page size");
        page.width = v[0];
        page.height = v[1];
      } else if (key == "format") {
        page.format = std::string(value);
      } else if (key == "filter") {
        // The first filter name decides, and "Nearest" may be part of it: "Linear, Nearest" is
        // linear, "MipMapLinearNearest" is not.
        page.linear = value.substr(0, value.find(',')).find("Nearest") == std::string_view::npos;
      } else if (key == "pma") {
        page.premultiplied = value == "true";
      }
      continue;
    }
    if (key == "rotate") {
      if (value == "true" || value == "90") {
        region->rotated = true;
      } else if (value == "false" || value == "0") {
        region->rotated = false;
      } else {
        return damaged("rotate " + std::string(value) + " is not supported");
      }
    } else if (key == "xy") {
      if (!readInts(value, v, 2, 0)) return damaged("bad xy");
      region->x = v[0];
      region->y = v[1];
    } else if (key == "size") {
      if (!readInts(value, v, 2, 1)) return damaged("bad region size");
      region->width = v[0];
      region->height = v[1];
      regionHasSize.back() = true;
    } else if (key == "bounds") {
      // The shared lower limit of 0 suits x and y; width and height need at least 1, hence the
      // extra tests.
      if (!readInts(value, v, 4, 0) || v[2] < 1 || v[3] < 1) return damaged("bad bounds");
      region->x = v[0];
      region->y = v[1];
      region->width = v[2];
      region->height = v[3];
      regionHasSize.back() = true;
    } else if (key == "orig") {
      if (!readInts(value, v, 2, 0)) return damaged("bad orig");
      region->originalWidth = v[0];
      region->originalHeight = v[1];
    } else if (key == "offset") {
      if (!readInts(value, v, 2, -kMaxPixels)) return damaged("bad offset");
      region->offsetX = v[0];
      region->offsetY = v[1];
    } else if (key == "offsets") {
      if (!readInts(value, v, 4, -kMaxPixels)) return damaged("bad offsets");
      region->offsetX = v[0];
      region->offsetY = v[1];
      region->originalWidth = v[2];
      region->originalHeight = v[3];
    } else if (key == "index") {
      if (!readInts(value, v, 1, -1)) return damaged("bad index");
      region->index = v[0];
    }
  }

  lineNo = 0;
  if (atlas.pages.empty()) return damaged("no page");
  for (size_t i = 0; i < atlas.regions.size(); ++i) {
    AtlasRegion& r = atlas.regions[i];
    if (!regionHasSize[i]) return damaged("region " + r.name + " has no size");
    if (r.originalWidth == 0 && r.originalHeight == 0) {
      r.originalWidth = r.width;
      r.originalHeight = r.height;
    }
    const AtlasPage& page = atlas.pages[size_t(r.page)];
    // A rotated 30 by 40 picture takes 40 pixels across and 30 down.
    const int packedW = r.rotated ? r.height : r.width, packedH = r.rotated ? r.width : r.height;
    if ((page.width > 0 && r.x + packedW > page.width) || (page.height > 0 && r.y + packedH > page.height)) {
      return damaged("region " + r.name + " lies outside its page");
    }
  }
  atlas.valid = true;
  return atlas;
}

}  // namespace eng
