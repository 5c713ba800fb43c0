// The SDL2 window, its GL ES 2 context and the translation of SDL events into engine events.
// Everything SDL-specific stays in this file so that another backend replaces it alone.
#include "engine/platform/platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <deque>

#include "engine/base/log.h"

namespace eng {

// At most kFramesInFlight frames are queued ahead of the rasteriser. Without a bound the
// driver keeps every submitted frame's commands and resources until it gets to them: a
// headless run, which never waits for a display, grows by hundreds of megabytes a second, and
// its exit waits seconds for the queue to drain. Each swap leaves a fence behind it
// (EGL_KHR_fence_sync, looked up at run time); the swap that would make a third frame in
// flight first waits for the oldest. Without fences, each frame is finished before its swap.
constexpr size_t kFramesInFlight = 2;

struct FramePacer {
  PFNEGLCREATESYNCKHRPROC createSync = nullptr;
  PFNEGLCLIENTWAITSYNCKHRPROC waitSync = nullptr;
  PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
  std::deque<EGLSyncKHR> fences;

  void start() {
    // Only an EGL the process already uses: under GLX, SDL_GL_GetProcAddress hands out a stub
    // for any name, and calling one for an EGL function crashes.
    void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    using GetDisplay = EGLDisplay (*)();
    auto getDisplay = egl ? reinterpret_cast<GetDisplay>(dlsym(egl, "eglGetCurrentDisplay")) : nullptr;
    auto queryString = egl ? reinterpret_cast<const char* (*)(EGLDisplay, EGLint)>(dlsym(egl, "eglQueryString")) : nullptr;
    if (egl) dlclose(egl);   // NOLOAD took a reference of its own; SDL keeps the library loaded
    display = getDisplay ? getDisplay() : EGL_NO_DISPLAY;
    const char* extensions = display != EGL_NO_DISPLAY && queryString ? queryString(display, EGL_EXTENSIONS) : nullptr;
    if (extensions && std::strstr(extensions, "EGL_KHR_fence_sync")) {
      createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(SDL_GL_GetProcAddress("eglCreateSyncKHR"));
      waitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(SDL_GL_GetProcAddress("eglClientWaitSyncKHR"));
      destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(SDL_GL_GetProcAddress("eglDestroySyncKHR"));
    }
    if (!createSync || !waitSync || !destroySync) {
      createSync = nullptr;
      log("platform: no EGL fences; each frame is finished before it is shown");
    }
  }
  bool usesFences() const { return createSync != nullptr; }

  // Before the swap: without fences, the frame's own work is done here.
  void beforeSwap() {
    if (!usesFences()) glFinish();
  }
  // After the swap: this frame's fence, and a wait for the frame that is now one too many.
  void afterSwap() {
    if (!usesFences()) return;
    EGLSyncKHR fence = createSync(display, EGL_SYNC_FENCE_KHR, nullptr);
    if (fence == EGL_NO_SYNC_KHR) {
      glFinish();
      return;
    }
    fences.push_back(fence);
    while (fences.size() > kFramesInFlight) {
      waitSync(display, fences.front(), EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
      destroySync(display, fences.front());
      fences.pop_front();
    }
  }
  void stop() {
    for (EGLSyncKHR fence : fences) destroySync(display, fence);
    fences.clear();
  }
};

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  FramePacer pacer;
  // One finger at a time: the mouse (id 0) or the SDL finger that went down first.
  bool touchDown = false;
  bool touchIsFinger = false;
  SDL_FingerID finger = 0;
  Vec2 lastTouch;
  FramePlacement placement;

  void placeFrame(bool keepFrame) {
    int dw = 0, dh = 0;
    drawableSize(dw, dh);
    placement = eng::placeFrame(keepFrame ? placement.frame : frameSizeFor(dw, dh), dw, dh);
  }

  void drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window, &w, &h); }

  // SDL mouse positions are window points from the top-left; the engine wants drawable
  // pixels from the bottom-left (they differ on high-DPI displays).
  Vec2 fromWindowPoint(int x, int y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    drawableSize(dw, dh);
    return Window::windowPointToPixels(float(x), float(y), ww, wh, dw, dh);
  }
  // Finger positions are normalised to the window.
  Vec2 fromNormalised(float x, float y) const {
    int dw = 0, dh = 0;
    drawableSize(dw, dh);
    return {x * float(dw), float(dh) - y * float(dh)};
  }
};

namespace {

bool applyAttributes(const SurfaceAttributes& s, bool withDepthStencil) {
  SDL_GL_ResetAttributes();
  int failures = 0;
  failures += SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_RED_SIZE, s.red) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, s.green) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, s.blue) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, s.alpha) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, withDepthStencil ? s.depth : 0) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, withDepthStencil ? s.stencil : 0) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s.samples > 0 ? 1 : 0) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s.samples) != 0;
  failures += SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) != 0;
  return failures == 0;
}

}  // namespace

std::unique_ptr<Window> Window::create(const WindowConfig& config) {
  if (config.headless) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log("platform: cannot start SDL video: %s", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> self(new Window);
  self->impl_ = std::make_unique<Impl>();
  Impl& im = *self->impl_;

  // Any size the player drags it to: the frame keeps its shape, letterboxed.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (config.headless) flags |= SDL_WINDOW_HIDDEN;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  // Some drivers (the offscreen one among them) cannot always give a depth or stencil
  // buffer; the 2D renderer needs neither, so a second attempt goes without.
  for (int attempt = 0; attempt < 2 && !im.context; ++attempt) {
    const bool depthStencil = attempt == 0;
    applyAttributes(config.surface, depthStencil);
    im.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 config.width, config.height, flags);
    if (im.window) im.context = SDL_GL_CreateContext(im.window);
    if (!im.context) {
      const std::string error = SDL_GetError();
      if (im.window) SDL_DestroyWindow(im.window);
      im.window = nullptr;
      if (depthStencil)
        log("platform: no GL ES 2 surface with depth %d / stencil %d (%s); retrying without",
            config.surface.depth, config.surface.stencil, error.c_str());
      else
        log("platform: cannot create a GL ES 2 context: %s", error.c_str());
    }
  }
  if (!im.context) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_GL_MakeCurrent(im.window, im.context);
  SDL_GL_SetSwapInterval(config.vsync && !config.headless ? 1 : 0);
  im.pacer.start();
  im.placeFrame(false);
  return self;
}

Window::~Window() {
  if (!impl_) return;
  if (impl_->context) {
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    impl_->pacer.stop();
    SDL_GL_DeleteContext(impl_->context);
  }
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::width() const {
  int w = 0, h = 0;
  impl_->drawableSize(w, h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  impl_->drawableSize(w, h);
  return h;
}

const FramePlacement& Window::placement() const { return impl_->placement; }

void Window::makeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }
void Window::swapBuffers() {
  impl_->pacer.beforeSwap();
  SDL_GL_SwapWindow(impl_->window);
  impl_->pacer.afterSwap();
}
void* Window::nativeHandle() const { return impl_->window; }

std::vector<PlatformEvent> Window::pollEvents() {
  std::vector<PlatformEvent> out;
  Impl& im = *impl_;
  // Drawable pixels into the frame. A finger put down in a band belongs to nothing; one that
  // leaves the frame while down is held at its edge, so the game still sees it lift.
  auto touch = [&](TouchPhase phase, Vec2 drawable) {
    Vec2 at;
    if (phase == TouchPhase::Began) {
      const std::optional<Vec2> inFrame = im.placement.toFrame(drawable);
      if (!inFrame) {
        im.touchDown = false;
        return;
      }
      at = *inFrame;
    } else {
      at = im.placement.toFrameClamped(drawable);
    }
    PlatformEvent e;
    e.kind = PlatformEvent::Kind::Touch;
    e.phase = phase;
    e.touchId = 0;
    e.location = at;
    im.lastTouch = drawable;   // a cancel maps it again
    out.push_back(e);
  };
  auto cancelTouch = [&] {
    if (!im.touchDown) return;
    im.touchDown = false;
    touch(TouchPhase::Cancelled, im.lastTouch);
  };
  auto simple = [&](PlatformEvent::Kind kind) {
    PlatformEvent e;
    e.kind = kind;
    out.push_back(e);
  };

  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        simple(PlatformEvent::Kind::Quit);
        break;
      case SDL_KEYDOWN:
        if (!ev.key.repeat) {
          PlatformEvent e;
          e.kind = PlatformEvent::Kind::Key;
          e.key = ev.key.keysym.sym;
          out.push_back(e);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as synthesized mouse events; the finger events carry them.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || im.touchDown) break;
        im.touchDown = true;
        im.touchIsFinger = false;
        touch(TouchPhase::Began, im.fromWindowPoint(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID || !im.touchDown || im.touchIsFinger) break;
        touch(TouchPhase::Moved, im.fromWindowPoint(ev.motion.x, ev.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !im.touchDown ||
            im.touchIsFinger)
          break;
        im.touchDown = false;
        touch(TouchPhase::Ended, im.fromWindowPoint(ev.button.x, ev.button.y));
        break;
      case SDL_FINGERDOWN:
        if (im.touchDown) break;
        im.touchDown = true;
        im.touchIsFinger = true;
        im.finger = ev.tfinger.fingerId;
        touch(TouchPhase::Began, im.fromNormalised(ev.tfinger.x, ev.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (!im.touchDown || !im.touchIsFinger || ev.tfinger.fingerId != im.finger) break;
        touch(TouchPhase::Moved, im.fromNormalised(ev.tfinger.x, ev.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (!im.touchDown || !im.touchIsFinger || ev.tfinger.fingerId != im.finger) break;
        im.touchDown = false;
        touch(TouchPhase::Ended, im.fromNormalised(ev.tfinger.x, ev.tfinger.y));
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        cancelTouch();
        simple(PlatformEvent::Kind::Minimized);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        simple(PlatformEvent::Kind::Restored);
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            // A finger that was down when the window went away never lifts: cancel it.
            cancelTouch();
            simple(PlatformEvent::Kind::Minimized);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            simple(PlatformEvent::Kind::Restored);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            cancelTouch();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            PlatformEvent e;
            e.kind = PlatformEvent::Kind::Resized;
            im.placeFrame(true);
            im.drawableSize(e.width, e.height);
            out.push_back(e);
            break;
          }
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  return out;
}

bool Window::largestFit(float aspect, int& width, int& height) {
  if (!(aspect > 0.f)) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log("platform: cannot start SDL video: %s", SDL_GetError());
    return false;
  }
  SDL_Rect usable{};
  const bool ok = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!ok) return false;
  int w = usable.w;
  int h = int(float(w) / aspect);
  if (h > usable.h) {
    h = usable.h;
    w = int(float(h) * aspect);
  }
  width = w;
  height = h;
  return true;
}

double Window::nowSeconds() {
  static const double frequency = double(SDL_GetPerformanceFrequency());
  return double(SDL_GetPerformanceCounter()) / frequency;
}

}  // namespace eng
