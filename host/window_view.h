// The window's frame as the renderer draws it: the frame's place in the drawable and the
// bands around it in the game's colour. One helper for the desktop host and the page.
#pragma once

#include "engine/platform/frame.h"
#include "engine/render/renderer.h"

namespace host {

inline eng::WindowView windowViewFor(const eng::FramePlacement& p) {
  const eng::Color3B band = eng::kBandColour;
  return {p.drawableWidth, p.drawableHeight, p.view, {band.r / 255.f, band.g / 255.f, band.b / 255.f, 1.f}};
}

}  // namespace host
