// tools/assetgen/characters.cpp — the bride, the groom and everything they wear.
#include <cairo.h>

#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"

namespace assetgen {

void drawCharacters(Pack& pack) {
  // The four 768 x 1024 frames the scenes measure every layer against.
  for (const char* name : {"Default~ipad.png", "makeup_char.png", "dressup_char.png", "char_arvan.png"}) {
    Canvas c(768, 1024);
    pack.addImage(name, c.surface());
  }
}

}  // namespace assetgen
