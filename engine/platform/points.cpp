// Window points to drawable pixels: the same arithmetic for every backend.
#include "engine/platform/platform.h"

namespace eng {

Vec2 Window::windowPointToPixels(float x, float y, int windowW, int windowH, int drawableW, int drawableH) {
  const float sx = windowW > 0 ? float(drawableW) / float(windowW) : 1.f;
  const float sy = windowH > 0 ? float(drawableH) / float(windowH) : 1.f;
  return {x * sx, float(drawableH) - y * sy};
}

}  // namespace eng
