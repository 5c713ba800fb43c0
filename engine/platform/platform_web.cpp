// The browser backend of the platform module: the page's canvas with a WebGL 1 context (GL
// ES 2 to the engine), its mouse and touch events as the one finger, and page visibility as
// the background. Built instead of platform.cpp when the target is emscripten; the engine
// above sees the same Window.
//
// The canvas covers the page, and the game's frame is the largest of its shape that fits,
// centred, with bands around it, as in a desktop window: the scenes' backdrops reach into the
// bands (the renderer draws them there), taps in them reach nothing. The game lays itself out
// once, in the frame's pixels; when the page changes size the canvas follows it. The drawing
// buffer takes every device pixel as long as the frame's part of it stays within
// kMostPagePixels; beyond that the whole buffer is scaled down alike and the browser scales it
// up. The frame's place on the page, in CSS pixels, is kept as Module.velmoraFrame
// ([left, top, width, height]) for whoever drives the page from outside (the tests).
#include "engine/platform/platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";

// Page geometry the event structs do not carry: the canvas's box in CSS pixels and the
// size of the page.
EM_JS(void, velmora_canvas_box, (double* out), {
  const c = Module['canvas'] || document.querySelector('#canvas');
  const r = c.getBoundingClientRect();
  HEAPF64[(out >> 3) + 0] = r.left;
  HEAPF64[(out >> 3) + 1] = r.top;
  HEAPF64[(out >> 3) + 2] = r.width;
  HEAPF64[(out >> 3) + 3] = r.height;
});

EM_JS(void, velmora_page_size, (double* out), {
  HEAPF64[(out >> 3) + 0] = window.innerWidth;
  HEAPF64[(out >> 3) + 1] = window.innerHeight;
  HEAPF64[(out >> 3) + 2] = window.devicePixelRatio || 1;
});

EM_JS(void, velmora_place_canvas, (double left, double top, double width, double height), {
  const c = Module['canvas'] || document.querySelector('#canvas');
  c.style.position = 'absolute';
  c.style.left = left + 'px';
  c.style.top = top + 'px';
  c.style.width = width + 'px';
  c.style.height = height + 'px';
});

EM_JS(void, velmora_note_frame, (double left, double top, double width, double height), {
  Module['velmoraFrame'] = [left, top, width, height];
});

struct PageSize {
  double width = 0, height = 0, pixelRatio = 1;
};

PageSize pageSize() {
  double v[3] = {0, 0, 1};
  velmora_page_size(v);
  return {v[0], v[1], v[2] > 0 ? v[2] : 1};
}

// The largest box of the given shape within the page, in CSS pixels.
void fitBox(const PageSize& page, double aspect, double& w, double& h) {
  w = page.width;
  h = page.width / aspect;
  if (h > page.height) {
    h = page.height;
    w = h * aspect;
  }
}

}  // namespace

struct Window::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  int width = 0, height = 0;   // the drawing buffer
  FramePlacement placement;
  std::vector<PlatformEvent> pending;
  // One finger at a time: the mouse (id 0) or the touch that went down first.
  bool touchDown = false;
  bool touchIsFinger = false;
  int finger = 0;
  Vec2 lastTouch;

  // A point in CSS pixels from the page's top-left as drawing-buffer pixels from the
  // bottom-left of the canvas.
  Vec2 fromClient(double clientX, double clientY) const {
    double box[4] = {0, 0, 0, 0};
    velmora_canvas_box(box);
    return Window::windowPointToPixels(float(clientX - box[0]), float(clientY - box[1]), int(std::lround(box[2])),
                                       int(std::lround(box[3])), width, height);
  }

  // Buffer pixels into the frame, as on the desktop: a finger put down outside it belongs to
  // nothing, one that leaves it while down is held at its edge.
  void touch(TouchPhase phase, Vec2 drawable) {
    Vec2 at;
    if (phase == TouchPhase::Began) {
      const std::optional<Vec2> inFrame = placement.toFrame(drawable);
      if (!inFrame) {
        touchDown = false;
        return;
      }
      at = *inFrame;
    } else {
      at = placement.toFrameClamped(drawable);
    }
    PlatformEvent e;
    e.kind = PlatformEvent::Kind::Touch;
    e.phase = phase;
    e.touchId = 0;
    e.location = at;
    lastTouch = drawable;   // a cancel maps it again
    pending.push_back(e);
  }
  void cancelTouch() {
    if (!touchDown) return;
    touchDown = false;
    touch(TouchPhase::Cancelled, lastTouch);
  }
  void simple(PlatformEvent::Kind kind) {
    PlatformEvent e;
    e.kind = kind;
    pending.push_back(e);
  }

  // The canvas over the whole page, its buffer as dense as the frame's part of it may be.
  void fitToPage() {
    const PageSize page = pageSize();
    if (width <= 0 || height <= 0 || page.width <= 0 || page.height <= 0) return;
    double w = 0, h = 0;
    fitBox(page, double(placement.frame.width) / double(placement.frame.height), w, h);
    velmora_place_canvas(0, 0, page.width, page.height);
    // Buffer pixels per CSS pixel: the frame's box gets what pageBufferSize allows it.
    const Size frameBuffer = pageBufferSize(w, h, page.pixelRatio);
    const double density = w > 0 ? double(frameBuffer.width) / w : page.pixelRatio;
    const int bw = std::max(1, int(std::lround(page.width * density)));
    const int bh = std::max(1, int(std::lround(page.height * density)));
    if (bw != width || bh != height) {
      width = bw;
      height = bh;
      emscripten_set_canvas_element_size(kCanvas, width, height);
    }
    placement = placeFrame(placement.frame, width, height);
    const Rect& v = placement.view;
    velmora_note_frame(v.minX() / density, (double(height) - v.maxY()) / density, v.size.width / density,
                       v.size.height / density);
  }

  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    Impl& im = *static_cast<Impl*>(self);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const Vec2 at = im.fromClient(e->clientX, e->clientY);
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (im.touchDown) break;
        im.touchDown = true;
        im.touchIsFinger = false;
        im.touch(TouchPhase::Began, at);
        return EM_TRUE;
      case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if (!im.touchDown || im.touchIsFinger) break;
        im.touch(TouchPhase::Moved, at);
        return EM_TRUE;
      case EMSCRIPTEN_EVENT_MOUSEUP:
        if (!im.touchDown || im.touchIsFinger) break;
        im.touchDown = false;
        im.touch(TouchPhase::Ended, at);
        return EM_TRUE;
      default:
        break;
    }
    return EM_FALSE;
  }

  // Consumed (default prevented), so the page neither scrolls nor zooms nor sends the
  // mouse events a browser makes up from a touch.
  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    Impl& im = *static_cast<Impl*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const Vec2 at = im.fromClient(t.clientX, t.clientY);
      switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
          if (im.touchDown) break;
          im.touchDown = true;
          im.touchIsFinger = true;
          im.finger = t.identifier;
          im.touch(TouchPhase::Began, at);
          break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
          if (im.touchDown && im.touchIsFinger && t.identifier == im.finger) im.touch(TouchPhase::Moved, at);
          break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
          if (im.touchDown && im.touchIsFinger && t.identifier == im.finger) {
            im.touchDown = false;
            im.touch(TouchPhase::Ended, at);
          }
          break;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL:
          if (im.touchDown && im.touchIsFinger && t.identifier == im.finger) im.cancelTouch();
          break;
        default:
          break;
      }
    }
    return EM_TRUE;
  }

  static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    Impl& im = *static_cast<Impl*>(self);
    if (e->hidden) {
      // A finger that was down when the page went away never lifts: cancel it.
      im.cancelTouch();
      im.simple(PlatformEvent::Kind::Minimized);
    } else {
      im.simple(PlatformEvent::Kind::Restored);
    }
    return EM_FALSE;
  }

  static EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* self) {
    static_cast<Impl*>(self)->cancelTouch();
    return EM_FALSE;
  }

  static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self) {
    Impl& im = *static_cast<Impl*>(self);
    im.fitToPage();
    PlatformEvent e;
    e.kind = PlatformEvent::Kind::Resized;
    e.width = im.width;
    e.height = im.height;
    im.pending.push_back(e);
    return EM_FALSE;
  }

  // Subscribes to the page's events, or (with `on` false) takes every subscription back.
  void listen(bool on) {
    void* self = on ? this : nullptr;
    const auto mouse = on ? onMouse : nullptr;
    const auto touch = on ? onTouch : nullptr;
    emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, mouse);
    // Moves and the release are followed on the whole page, so a drag that leaves the
    // canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, mouse);
    emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, touch);
    emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, touch);
    emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, touch);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, on ? onVisibility : nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, on ? onBlur : nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, on ? onResize : nullptr);
  }
};

std::unique_ptr<Window> Window::create(const WindowConfig& config) {
  std::unique_ptr<Window> self(new Window);
  self->impl_ = std::make_unique<Impl>();
  Impl& im = *self->impl_;
  im.width = std::max(1, config.width);
  im.height = std::max(1, config.height);
  emscripten_set_canvas_element_size(kCanvas, im.width, im.height);
  im.placement = placeFrame(frameSizeFor(im.width, im.height), im.width, im.height);

  // WebGL offers only on/off for each buffer, and multisampling without a sample count.
  const SurfaceAttributes& s = config.surface;
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 1;
  a.minorVersion = 0;
  a.alpha = s.alpha > 0;
  a.depth = s.depth > 0;
  a.stencil = s.stencil > 0;
  a.antialias = s.samples > 0;
  a.premultipliedAlpha = true;
  a.preserveDrawingBuffer = false;
  a.enableExtensionsByDefault = true;
  a.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  im.context = emscripten_webgl_create_context(kCanvas, &a);
  if (im.context <= 0) {
    // As on the desktop: the 2D renderer needs neither depth nor stencil.
    log("platform: no WebGL context with depth %d / stencil %d; retrying without", s.depth, s.stencil);
    a.depth = a.stencil = false;
    im.context = emscripten_webgl_create_context(kCanvas, &a);
  }
  if (im.context <= 0) {
    log("platform: cannot create a WebGL context (error %d)", int(im.context));
    return nullptr;
  }
  emscripten_webgl_make_context_current(im.context);

  EmscriptenWebGLContextAttributes got;
  emscripten_webgl_get_context_attributes(im.context, &got);
  const int red = 8, green = 8, blue = 8;   // WebGL's colour buffers are 8 bits a channel
  log("platform: WebGL 1 canvas %dx%d, red %d green %d blue %d alpha %d depth %s stencil %s antialias %s "
      "(asked: %d/%d/%d/%d, depth %d, stencil %d, samples %d)",
      im.width, im.height, red, green, blue, got.alpha ? 8 : 0, got.depth ? "on" : "off", got.stencil ? "on" : "off",
      got.antialias ? "on" : "off", s.red, s.green, s.blue, s.alpha, s.depth, s.stencil, s.samples);
  im.fitToPage();
  im.listen(true);
  return self;
}

Window::~Window() {
  if (!impl_) return;
  impl_->listen(false);
  if (impl_->context > 0) emscripten_webgl_destroy_context(impl_->context);
}

int Window::width() const { return impl_->width; }
const FramePlacement& Window::placement() const { return impl_->placement; }
int Window::height() const { return impl_->height; }
void Window::makeCurrent() { emscripten_webgl_make_context_current(impl_->context); }
// The browser shows the frame when the frame callback returns.
void Window::swapBuffers() {}
void* Window::nativeHandle() const { return nullptr; }

std::vector<PlatformEvent> Window::pollEvents() {
  std::vector<PlatformEvent> out;
  out.swap(impl_->pending);
  return out;
}

bool Window::largestFit(float aspect, int& width, int& height) {
  if (!(aspect > 0.f)) return false;
  const PageSize page = pageSize();
  if (page.width <= 0 || page.height <= 0) return false;
  // The shape asked for, kept within the frame's range; the buffer within kMostPagePixels.
  double w = 0, h = 0;
  fitBox(page, std::clamp(double(aspect), double(kNarrowestFrame), double(kWidestFrame)), w, h);
  const Size buffer = pageBufferSize(w, h, page.pixelRatio);
  width = int(buffer.width);
  height = int(buffer.height);
  return width > 0 && height > 0;
}

double Window::nowSeconds() { return emscripten_get_now() / 1000.0; }

}  // namespace eng
