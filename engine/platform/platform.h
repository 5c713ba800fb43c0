// engine/platform/platform.h — the one place that knows SDL2: a window with a GL ES 2
// context (red/green/blue/alpha 8, depth 24, stencil 8, no multisampling) and its events,
// turned into engine terms. Headless runs use the same code under SDL's offscreen driver.
// A second backend (a browser build) replaces this module only.
// Depends on: base.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/platform/frame.h"

namespace eng {

struct SurfaceAttributes {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, samples = 0;
};

struct WindowConfig {
  std::string title = "VelmoraTwo";
  int width = 768, height = 1024;   // pixels
  bool fullscreen = false;
  bool headless = false;            // offscreen video driver, no visible window
  bool vsync = true;
  SurfaceAttributes surface;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct PlatformEvent {
  enum class Kind { None, Quit, Touch, Key, Minimized, Restored, Resized };
  Kind kind = Kind::None;
  TouchPhase phase = TouchPhase::Began;
  int touchId = 0;
  Vec2 location;        // frame pixels (see Window::placement), bottom-left origin

  int key = 0;          // SDL keycode for Kind::Key (key down only)
  int width = 0, height = 0;
};

class Window {
 public:
  // Null (with one log line) when SDL or the GL ES 2 context cannot start.
  static std::unique_ptr<Window> create(const WindowConfig& config);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int width() const;    // drawable pixels
  int height() const;
  // The game's frame and where it shows: chosen from the drawable when the window is made
  // (frameSizeFor), then kept, letterboxed into whatever size the window takes. Touches come
  // out in the frame's pixels; a finger put down in the bands is not reported at all.
  const FramePlacement& placement() const;
  void makeCurrent();
  // Shows the frame. At most two frames are ever queued ahead of the rasteriser: the swap
  // waits for the frame before last when it is still being drawn.
  void swapBuffers();
  // Drains pending events. The mouse (left button) and touch fingers both come out as
  // one-finger touch events. A size change moves the frame before it is reported.
  std::vector<PlatformEvent> pollEvents();
  void* nativeHandle() const;   // the SDL_Window*, for host services such as message boxes

  // The largest size of the given aspect that fits the usable display area.
  static bool largestFit(float aspectWidthOverHeight, int& width, int& height);
  static double nowSeconds();   // a monotonic clock

  // A point in window coordinates (top-left origin, points) as drawable pixels with a
  // bottom-left origin; the two sizes differ on high-DPI displays.
  static Vec2 windowPointToPixels(float x, float y, int windowW, int windowH, int drawableW, int drawableH);

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
