// The frame's arithmetic, the same for the desktop and the browser.
#include "engine/platform/frame.h"

#include <algorithm>
#include <cmath>

namespace eng {

Size frameSizeFor(int drawableWidth, int drawableHeight) {
  const float w = float(std::max(1, drawableWidth)), h = float(std::max(1, drawableHeight));
  const float aspect = w / h;
  // Keeps the width and shortens the height: 600 x 1000 has shape 0.6, below 0.75, so the frame is
  // 600 x 800.
  if (aspect < kNarrowestFrame) return {w, std::max(1.f, std::round(w / kNarrowestFrame))};
  if (aspect > kWidestFrame) return {std::max(1.f, std::round(h * kWidestFrame)), h};
  return {w, h};
}

Size pageBufferSize(double cssWidth, double cssHeight, double pixelRatio) {
  const double ratio = pixelRatio > 0 ? pixelRatio : 1.0;
  const double w = std::max(1.0, cssWidth * ratio), h = std::max(1.0, cssHeight * ratio);
  // One factor for both sides keeps the shape, and the 1.0 prevents enlarging. A 1000 x 1000
  // canvas at ratio 2 wants 2000 x 2000; the width allows 0.576, giving 1152 x 1152.
  const double scale = std::min({1.0, double(kMostPagePixels.width) / w, double(kMostPagePixels.height) / h});
  return {float(std::max(1.0, std::floor(w * scale + 0.5))), float(std::max(1.0, std::floor(h * scale + 0.5)))};
}

FramePlacement placeFrame(Size frame, int drawableWidth, int drawableHeight) {
  FramePlacement p;
  p.frame = {std::max(1.f, frame.width), std::max(1.f, frame.height)};
  p.drawableWidth = std::max(1, drawableWidth);
  p.drawableHeight = std::max(1, drawableHeight);
  const float dw = float(p.drawableWidth), dh = float(p.drawableHeight);
  const float scale = std::min(dw / p.frame.width, dh / p.frame.height);
  // The lower bound of 1 keeps the view from rounding to nothing, as toFrameClamped() divides by
  // its size.
  const float w = std::clamp(std::round(p.frame.width * scale), 1.f, dw);
  const float h = std::clamp(std::round(p.frame.height * scale), 1.f, dh);
  // When the leftover is odd, floor puts the spare pixel on the right or top: 5 left over gives 2
  // and 3.
  p.view = {std::floor((dw - w) / 2), std::floor((dh - h) / 2), w, h};
  return p;
}

// The frame must match too: after a resize the view can cover the whole drawable while the fixed
// frame still needs scaling.
bool FramePlacement::fillsDrawable() const {
  return view.origin.x == 0 && view.origin.y == 0 && view.size.width == float(drawableWidth) &&
         view.size.height == float(drawableHeight) && frame.width == view.size.width && frame.height == view.size.height;
}

// Window pixels are cells; a point on the frame's far edge still belongs to it.
std::optional<Vec2> FramePlacement::toFrame(Vec2 drawable) const {
  if (drawable.x < view.minX() || drawable.x > view.maxX() || drawable.y < view.minY() || drawable.y > view.maxY())
    return std::nullopt;
  return toFrameClamped(drawable);
}

Vec2 FramePlacement::toFrameClamped(Vec2 drawable) const {
  const float x = std::clamp(drawable.x, view.minX(), view.maxX());
  const float y = std::clamp(drawable.y, view.minY(), view.maxY());
  if (fillsDrawable()) return {x, y};
  // With a 768-wide frame shown 810 wide from x = 555, drawable x 960 becomes 405 * 768 / 810 =
  // 384.
  return {(x - view.origin.x) * frame.width / view.size.width, (y - view.origin.y) * frame.height / view.size.height};
}

// Undoes toFrameClamped() for points inside the view, but does not clamp: a point beyond the frame
// lands beyond the view.
Vec2 FramePlacement::toDrawable(Vec2 f) const {
  if (fillsDrawable()) return f;
  return {view.origin.x + f.x * view.size.width / frame.width, view.origin.y + f.y * view.size.height / frame.height};
}

}  // namespace eng
