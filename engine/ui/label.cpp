// engine/ui/label.cpp — system-font text: fontconfig picks the file, SDL2_ttf draws the
// glyphs, the lines are laid out here and uploaded as one texture.
//
// Fonts are process-wide: fontconfig's answers and opened TTF fonts are kept per family and
// per (file, pixel size), behind one mutex, and live until the process ends (labels of every
// engine a test makes share them).
#include "engine/ui/label.h"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {

std::mutex gFontMutex;

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool isGeneric(const std::string& family) {
  static constexpr const char* kGeneric[] = {"sans-serif", "sans", "serif", "monospace", "mono", "system-ui"};
  const std::string f = lower(family);
  return std::any_of(std::begin(kGeneric), std::end(kGeneric), [&](const char* g) { return f == g; });
}

struct Match {
  std::string file;
  bool direct = false;   // the family itself or one of its declared aliases
};

#ifdef __EMSCRIPTEN__
// A browser has no font configuration to ask: the page carries the fonts as files in one
// folder, and the families that fontconfig binds to them on the desktop name them here.
struct KnownFont {
  const char* family;
  const char* file;
};
constexpr KnownFont kPageFonts[] = {
    {"arial", "LiberationSans-Regular.ttf"},
    {"helvetica", "LiberationSans-Regular.ttf"},
    {"liberation sans", "LiberationSans-Regular.ttf"},
};
#ifndef VELMORA_FONT_DIR
#define VELMORA_FONT_DIR "/fonts"
#endif

Match matchFamily(const std::string& family) {
  const std::string f = lower(family);
  const char* file = "LiberationSans-Regular.ttf";   // the page's one face, for every generic name
  bool direct = isGeneric(f);
  for (const KnownFont& k : kPageFonts)
    if (f == k.family) {
      file = k.file;
      direct = true;
    }
  return {std::string(VELMORA_FONT_DIR) + "/" + file, direct};
}
#else
// Asks fontconfig for the best file for a family. `direct` tells whether that file belongs
// to the family asked for (or an alias such as "Arial" -> "Liberation Sans") rather than to
// the generic default fontconfig falls back to.
Match matchFamily(const std::string& family) {
  Match out;
  if (!FcInit()) return out;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!pattern) return out;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  // The family and the aliases the configuration binds strongly to it (metric-compatible
  // replacements); the weakly bound names after them are fontconfig's general fallbacks.
  std::vector<std::string> wanted;
  FcPatternIter it;
  FcPatternIterStart(pattern, &it);
  if (FcPatternIterIsValid(pattern, &it)) do {
    const char* object = FcPatternIterGetObject(pattern, &it);
    if (!object || std::string(object) != FC_FAMILY) continue;
    const int n = FcPatternIterValueCount(pattern, &it);
    for (int i = 0; i < n; ++i) {
      FcValue value;
      FcValueBinding binding = FcValueBindingWeak;
      if (FcPatternIterGetValue(pattern, &it, i, &value, &binding) != FcResultMatch) break;
      if (binding == FcValueBindingWeak || value.type != FcTypeString) break;
      wanted.push_back(lower(reinterpret_cast<const char*>(value.u.s)));
    }
  } while (FcPatternIterNext(pattern, &it));
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  if (font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) out.file = reinterpret_cast<const char*>(file);
    FcChar8* matched = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &matched) == FcResultMatch) {
      const std::string m = lower(reinterpret_cast<const char*>(matched));
      out.direct = isGeneric(family) || std::find(wanted.begin(), wanted.end(), m) != wanted.end();
    }
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pattern);
  return out;
}
#endif

// Family -> file, with the one log line for a family that is not installed. Caller holds
// gFontMutex.
std::string fontFileLocked(const std::string& family) {
  static std::map<std::string, std::string> cache;
  if (auto it = cache.find(family); it != cache.end()) return it->second;
  Match m = matchFamily(family);
  if (m.file.empty() || !m.direct) {
    const Match sans = matchFamily("sans-serif");
    const std::string& use = m.file.empty() ? sans.file : m.file;
    log("Label: font family '%s' not found; using %s", family.c_str(), use.empty() ? "no font at all" : use.c_str());
    m.file = use;
  }
  cache.emplace(family, m.file);
  return m.file;
}

TTF_Font* openFontLocked(const std::string& file, int pixels) {
  static std::map<std::pair<std::string, int>, TTF_Font*> cache;
  const auto key = std::make_pair(file, pixels);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    log("Label: SDL_ttf cannot start: %s", TTF_GetError());
    return nullptr;
  }
  TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixels);
  if (!font) log("Label: cannot open font '%s' at %d px: %s", file.c_str(), pixels, TTF_GetError());
  cache.emplace(key, font);   // a failure is remembered too, so it is logged once
  return font;
}

int textWidth(TTF_Font* font, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Splits at '\n' and, with a box width, wraps at spaces; a word wider than the box stays on
// its own line.
std::vector<std::string> layoutLines(TTF_Font* font, const std::string& text, float boxWidth) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (boxWidth <= 0.f) {
      lines.push_back(para);
    } else {
      std::string line;
      size_t i = 0;
      while (i <= para.size()) {
        const size_t sp = std::min(para.find(' ', i), para.size());
        const std::string word = para.substr(i, sp - i);
        const std::string tryLine = line.empty() ? word : line + " " + word;
        if (!line.empty() && float(textWidth(font, tryLine)) > boxWidth) {
          lines.push_back(line);
          line = word;
        } else {
          line = tryLine;
        }
        i = sp + 1;
      }
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

Label::Label() { setAnchorPoint(Vec2{0.5f, 0.5f}); }

std::shared_ptr<Label> Label::createWithSystemFont(const std::string& text, const std::string& family, float size,
                                                   Size box, TextHAlign h, TextVAlign v) {
  auto label = std::make_shared<Label>();
  label->text_ = text;
  label->family_ = family;
  if (!(size > 0.f) || !std::isfinite(size)) {
    log("Label: font size %f refused; using 12", double(size));
    size = 12.f;
  }
  label->size_ = size;
  label->box_ = box;
  label->h_ = h;
  label->v_ = v;
  label->render();
  return label;
}

std::string Label::resolveFontFile(const std::string& family) {
  std::lock_guard<std::mutex> lock(gFontMutex);
  return fontFileLocked(family);
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  render();
}

void Label::setTextColor(Color4B c) {
  if (c == textColor_) return;
  textColor_ = c;
  render();
}

void Label::render() {
  Image image;
  {
    std::lock_guard<std::mutex> lock(gFontMutex);
    TTF_Font* font = openFontLocked(fontFileLocked(family_), int(std::lround(size_)));
    if (!font) {
      setTexture(TexturePtr{});
      setContentSize(box_);
      return;
    }
    const std::vector<std::string> lines = layoutLines(font, text_, box_.width);
    const int lineSkip = TTF_FontLineSkip(font);
    int textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, textWidth(font, l));
    const int textH = text_.empty() ? 0 : lineSkip * int(lines.size());
    const int w = box_.width > 0.f ? int(std::ceil(box_.width)) : textW;
    const int h = box_.height > 0.f ? int(std::ceil(box_.height)) : textH;
    if (w <= 0 || h <= 0) {
      setTexture(TexturePtr{});
      setContentSize(Size{float(std::max(w, 0)), float(std::max(h, 0))});
      return;
    }
    image.width = w;
    image.height = h;
    image.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    int y0 = 0;
    if (v_ == TextVAlign::Center) y0 = (h - textH) / 2;
    else if (v_ == TextVAlign::Bottom) y0 = h - textH;
    for (size_t li = 0; li < lines.size(); ++li) {
      if (lines[li].empty()) continue;
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, lines[li].c_str(), SDL_Color{255, 255, 255, 255});
      if (!glyphs) {
        log("Label: cannot draw '%s': %s", lines[li].c_str(), TTF_GetError());
        continue;
      }
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(glyphs);
      if (!rgba) continue;
      int x0 = 0;
      if (h_ == TextHAlign::Center) x0 = (w - rgba->w) / 2;
      else if (h_ == TextHAlign::Right) x0 = w - rgba->w;
      const int top = y0 + int(li) * lineSkip;
      SDL_LockSurface(rgba);
      const auto* src = static_cast<const uint8_t*>(rgba->pixels);
      for (int y = 0; y < rgba->h; ++y) {
        const int ty = top + y;
        if (ty < 0 || ty >= h) continue;
        for (int x = 0; x < rgba->w; ++x) {
          const int tx = x0 + x;
          if (tx < 0 || tx >= w) continue;
          const uint8_t coverage = src[size_t(y) * size_t(rgba->pitch) + size_t(x) * 4 + 3];
          if (!coverage) continue;
          uint8_t* dst = &image.rgba[(size_t(ty) * size_t(w) + size_t(tx)) * 4];
          dst[0] = textColor_.r;
          dst[1] = textColor_.g;
          dst[2] = textColor_.b;
          dst[3] = uint8_t((unsigned(coverage) * textColor_.a + 127u) / 255u);
        }
      }
      SDL_UnlockSurface(rgba);
      SDL_FreeSurface(rgba);
    }
  }
  // Straight alpha in the image; the upload premultiplies. Without GL to upload to (a
  // logic-only engine), the label keeps its size for layout and hit tests.
  Engine* engine = Engine::tryGet();
  const bool canUpload = !Texture2D::uploadEnabled() || (engine && engine->renderer());
  if (canUpload) {
    setTexture(Texture2D::fromImage(image, "label:" + text_));
  } else {
    setTexture(TexturePtr{});
    setContentSize(Size{float(image.width), float(image.height)});
  }
}

}  // namespace eng
