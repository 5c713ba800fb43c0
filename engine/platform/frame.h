// engine/platform/frame.h — the game's frame inside a window or page of any shape: the range
// of shapes the written layout holds in, the frame chosen at start (the window's own shape
// when it is in range, the nearest shape in range otherwise), where the frame sits in the
// window as the window changes size (the largest of the frame's shape that fits, centred,
// bands beyond it), and window pixels mapped into the frame and back.
// Plain arithmetic, the same for every backend. Depends on: base.
#pragma once

#include <optional>

#include "engine/base/math.h"

namespace eng {

// Width over height: the shapes the written layout holds in. The scenes are placed for 3:4;
// already at 2:3 the map and the story book leave black above and below their pictures with
// the home and settings buttons half in it, and the make-up's pencils run into each other;
// at 9:16 the dress-up's arrows leave the screen. So every frame is 3:4, and any other
// window or page shows it letterboxed (tests/host/test_layout.cpp checks every scene in it).
constexpr float kNarrowestFrame = 3.f / 4.f;
constexpr float kWidestFrame = 3.f / 4.f;

// The bands beyond the frame: the deep rose ink of the game's buttons and panels, so a
// letterboxed frame still sits in the game's own colours.
constexpr Color3B kBandColour{0x5a, 0x10, 0x30};

// The frame's size in pixels for a drawable of the given size: the drawable itself when its
// shape is in range, else the largest in-range shape that fits it. Never smaller than 1 x 1.
Size frameSizeFor(int drawableWidth, int drawableHeight);

// A page's drawing buffer: at most 1.5 x the design's 768 x 1024 on each side. Pictures are
// drawn at one pixel per design point, so a denser buffer only multiplies the fill (nine
// times at a pixel ratio of 3) for no detail; the browser scales the canvas up beyond it.
constexpr Size kMostPagePixels{1152, 1536};

// The buffer for a canvas of `cssWidth` x `cssHeight` CSS pixels at `pixelRatio` device pixels
// each: every device pixel, or the largest size of the same shape within kMostPagePixels.
Size pageBufferSize(double cssWidth, double cssHeight, double pixelRatio);

struct FramePlacement {
  Size frame;                        // the game's pixels, fixed once the game has laid itself out
  int drawableWidth = 0, drawableHeight = 0;
  Rect view;                         // where the frame is shown: drawable pixels, bottom-left origin

  bool fillsDrawable() const;
  // A drawable point as a frame pixel; none in the bands.
  std::optional<Vec2> toFrame(Vec2 drawable) const;
  // The nearest frame pixel, for a finger that was put down in the frame and moved out.
  Vec2 toFrameClamped(Vec2 drawable) const;
  Vec2 toDrawable(Vec2 frame) const;
};

// A frame of `frame` pixels in a drawable of the given size: scaled uniformly to the largest
// size that fits, centred, on whole pixels.
FramePlacement placeFrame(Size frame, int drawableWidth, int drawableHeight);

}  // namespace eng
