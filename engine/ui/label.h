// engine/ui/label.h — text in a system font, found by family name through fontconfig
// ("Arial" is served by Liberation Sans), rendered with SDL2_ttf into a texture. A family
// that cannot be found falls back to any sans font, with one log line. The size is in
// pixels; the text is drawn in the text colour (white unless set) and uploaded premultiplied.
// Without a box the label is as large as its lines; with one it is the box, and the lines
// are aligned inside it (and wrapped at spaces to its width). Centred on its position.
// Depends on: scene (sprite).
#pragma once

#include <string>

#include "engine/scene/sprite.h"

namespace eng {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Label : public Sprite {
 public:
  // `box` of 0 x 0 sizes the label to its text.
  static std::shared_ptr<Label> createWithSystemFont(const std::string& text, const std::string& family,
                                                     float size, Size box = {},
                                                     TextHAlign h = TextHAlign::Left,
                                                     TextVAlign v = TextVAlign::Top);
  Label();
  const char* getKindName() const override { return "label"; }
  std::string getSourceFile() const override { return {}; }   // drawn from text, not a file
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setTextColor(Color4B c);
  Color4B getTextColor() const { return textColor_; }
  const std::string& getSystemFontName() const { return family_; }   // as asked, not the file found
  float getSystemFontSize() const { return size_; }                   // the size in use (12 for a refused one)
  Size getDimensions() const { return box_; }                         // 0 x 0: sized to the text
  TextHAlign getHorizontalAlignment() const { return h_; }
  TextVAlign getVerticalAlignment() const { return v_; }
  // The font file fontconfig chose for a family (for tests and logs).
  static std::string resolveFontFile(const std::string& family);

 private:
  void render();
  std::string text_, family_;
  float size_ = 12.f;
  Size box_;
  TextHAlign h_ = TextHAlign::Left;
  TextVAlign v_ = TextVAlign::Top;
  Color4B textColor_{255, 255, 255, 255};
};

}  // namespace eng
