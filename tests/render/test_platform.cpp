// The platform module under SDL's offscreen driver: the GL ES 2 context, and SDL events
// pushed into the queue coming out as engine events in bottom-left pixels of the game's frame.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <string>
#include <utility>

#include "gl_env.h"

namespace eng::test {
namespace {

// Exercises the window layer by pushing hand-built SDL events into SDL's own queue and comparing
// what `pollEvents` returns, in order, with expected engine events. Small builder functions fill
// in the SDL structures, and a table pairs each input sequence with its output. Since one window
// serves the whole table, a touch still held at the end of a case would leak into the next. The
// other tests check the GL context, point conversion, window sizing and the clock.
class PlatformTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // Leftover events would be returned by a test's first poll and break its exact event count.
    window->pollEvents();   // whatever the driver queued on its own
  }
};

TEST_F(PlatformTest, HeadlessWindowHasAGlEs2ContextOfTheAskedSize) {
  EXPECT_EQ(window->width(), kWindowSide);
  EXPECT_EQ(window->height(), kWindowSide);
  ASSERT_NE(window->nativeHandle(), nullptr);
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // `rfind` with position 0 matches only at the start of the string, so this is a prefix test.
  EXPECT_EQ(version.rfind("OpenGL ES", 0), 0u) << version;
  int major = 0, profile = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_EQ(major, 2);
  EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_ES);
  // The drawing surface the game asks for: 8-8-8-8, depth 24, stencil 8, no multisampling.
  constexpr std::pair<GLenum, GLint> kSurface[] = {
      {GL_RED_BITS, 8},   {GL_GREEN_BITS, 8},   {GL_BLUE_BITS, 8},     {GL_ALPHA_BITS, 8},
      {GL_DEPTH_BITS, 24}, {GL_STENCIL_BITS, 8}, {GL_SAMPLE_BUFFERS, 0}, {GL_SAMPLES, 0},
  };
  for (const auto& [query, expected] : kSurface) {
    // Starts at -1 because a failed query leaves the variable untouched; a start of 0 would let
    // the two multisampling rows pass unnoticed.
    GLint got = -1;
    glGetIntegerv(query, &got);
    EXPECT_EQ(got, expected) << "GL query 0x" << std::hex << query;
  }
  window->swapBuffers();
  // GL keeps an error until it is read, so this also catches one raised by the queries above.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Coordinates are window points with y growing downwards. `which` is the mouse id;
// SDL_TOUCH_MOUSEID there marks an event SDL made from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
// The button state in the event stays zero, so a drag is recognised only from the button press
// that came before it.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}
// x and y are fractions of the window, not pixels: 0.25 across 128 is 32, which is 16 inside the
// frame once the band is taken off.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// The event's size fields stay zero, so the size expected of a Resized event has to come from the
// window itself.
SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}
SDL_Event quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

using K = PlatformEvent::Kind;
using P = TouchPhase;

// Only the fields that belong to the kind are compared: phase and position for Touch, key for Key.
// The defaults let the other kinds be written as the kind alone.
struct Expected {
  K kind;
  P phase = P::Began;
  float x = 0, y = 0;
  int key = 0;
};

struct EventCase {
  const char* name;
  std::vector<SDL_Event> in;
  std::vector<Expected> out;
};

TEST_F(PlatformTest, SdlEventsBecomeEngineEvents) {
  constexpr float S = kWindowSide;
  // The square window shows the game's 3:4 frame (96 x 128) between bands of 16 pixels:
  // touches come out in the frame's pixels.
  ASSERT_EQ(window->placement().view, (Rect{16, 0, 96, 128}));
  // Inputs add the band and expected values leave it out: a press at window (26, 20) comes out at
  // (10, 108), as 26 - 16 = 10 and 128 - 20 = 108.
  constexpr int B = 16;
  // Each sequence ends with no touch held, through a release, a cancel or never starting one. Keep
  // that when adding rows, or later cases may see extra events.
  const EventCase kCases[] = {
      {"mouse drag with flipped y",
       {mouseButton(SDL_MOUSEBUTTONDOWN, B + 10, 20), mouseMotion(B + 15, 30), mouseButton(SDL_MOUSEBUTTONUP, B + 16, 31)},
       {{K::Touch, P::Began, 10, S - 20}, {K::Touch, P::Moved, 15, S - 30}, {K::Touch, P::Ended, 16, S - 31}}},
      {"a press in the band beside the frame is no touch",
       {mouseButton(SDL_MOUSEBUTTONDOWN, B - 4, 20), mouseMotion(B + 15, 30), mouseButton(SDL_MOUSEBUTTONUP, B + 16, 31)},
       {}},
      {"motion without a button is no touch", {mouseMotion(5, 5), mouseButton(SDL_MOUSEBUTTONUP, 5, 5)}, {}},
      {"right button is no touch", {mouseButton(SDL_MOUSEBUTTONDOWN, B + 5, 5, SDL_BUTTON_RIGHT)}, {}},
      {"mouse events synthesized from touch are dropped",
       {mouseButton(SDL_MOUSEBUTTONDOWN, B + 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}, {}},
      {"finger in normalised coordinates",
       {finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), finger(SDL_FINGERMOTION, 7, 0.5f, 0.75f),
        finger(SDL_FINGERUP, 7, 0.5f, 1.f)},
       {{K::Touch, P::Began, S / 4 - B, S * 3 / 4}, {K::Touch, P::Moved, S / 2 - B, S / 4},
        {K::Touch, P::Ended, S / 2 - B, 0}}},
      {"a second finger is ignored",
       {finger(SDL_FINGERDOWN, 1, 0.5f, 0.f), finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f),
        finger(SDL_FINGERMOTION, 2, 0.6f, 0.6f), finger(SDL_FINGERUP, 2, 0.6f, 0.6f), finger(SDL_FINGERUP, 1, 0.5f, 0.f)},
       {{K::Touch, P::Began, S / 2 - B, S}, {K::Touch, P::Ended, S / 2 - B, S}}},
      {"losing focus cancels a held touch",
       {mouseButton(SDL_MOUSEBUTTONDOWN, B + 8, 8), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), mouseMotion(B + 9, 9)},
       {{K::Touch, P::Began, 8, S - 8}, {K::Touch, P::Cancelled, 8, S - 8}}},
      {"minimise cancels, restore reports",
       {finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
        windowEvent(SDL_WINDOWEVENT_RESTORED)},
       {{K::Touch, P::Began, S / 2 - B, S / 2}, {K::Touch, P::Cancelled, S / 2 - B, S / 2}, {K::Minimized}, {K::Restored}}},
      {"size change reports the drawable size", {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)}, {{K::Resized}}},
      {"keys without repeats, then quit",
       {key(SDLK_AC_BACK), key(SDLK_AC_BACK, 1), key(SDLK_ESCAPE), quit()},
       {{K::Key, P::Began, 0, 0, SDLK_AC_BACK}, {K::Key, P::Began, 0, 0, SDLK_ESCAPE}, {K::Quit}}},
  };
  for (const EventCase& c : kCases) {
    // Takes a copy because SDL_PushEvent wants a non-const pointer. It returns 1 only when the
    // event was queued; 0 means a filter dropped it.
    for (SDL_Event e : c.in) ASSERT_EQ(SDL_PushEvent(&e), 1) << c.name;
    const auto got = window->pollEvents();
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same `i`.
    ASSERT_EQ(got.size(), c.out.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.out[i].kind) << c.name << " #" << i;
      if (got[i].kind == K::Touch) {
        EXPECT_EQ(got[i].phase, c.out[i].phase) << c.name << " #" << i;
        // The engine's id is 0 whatever SDL's finger id was, such as 7 or 3 in the cases above.
        EXPECT_EQ(got[i].touchId, 0) << c.name;
        EXPECT_FLOAT_EQ(got[i].location.x, c.out[i].x) << c.name << " #" << i;
        EXPECT_FLOAT_EQ(got[i].location.y, c.out[i].y) << c.name << " #" << i;
      }
      if (got[i].kind == K::Resized) {
        EXPECT_EQ(got[i].width, kWindowSide);
        EXPECT_EQ(got[i].height, kWindowSide);
      }
      if (got[i].kind == K::Key) {
        EXPECT_EQ(got[i].key, c.out[i].key) << c.name;
      }
    }
  }
}

// The conversion is static and takes all its sizes as arguments, so no window or GL fixture is
// needed.
TEST(WindowPoints, BecomeBottomLeftDrawablePixels) {
  struct Case {
    float x, y;
    int ww, wh, dw, dh;
    Vec2 expected;
  };
  // In the high-DPI row, x is 100 * 768 / 384 = 200, and y is scaled to 200 * 1024 / 512 = 400
  // before the flip gives 1024 - 400 = 624.
  constexpr Case kCases[] = {
      {0, 0, 768, 1024, 768, 1024, {0, 1024}},           // top-left corner
      {10, 1024, 768, 1024, 768, 1024, {10, 0}},         // bottom edge
      {100, 200, 384, 512, 768, 1024, {200, 624}},       // 2x high-DPI
      {3, 4, 0, 0, 50, 60, {3, 56}},                     // no window size yet: no scaling
  };
  for (const Case& c : kCases) {
    const Vec2 p = Window::windowPointToPixels(c.x, c.y, c.ww, c.wh, c.dw, c.dh);
    EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.x << "," << c.y;
  }
}

TEST_F(PlatformTest, LargestFitKeepsTheAspectInsideTheUsableDisplay) {
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  for (float aspect : {0.75f, 1.f, 16.f / 9.f}) {
    int w = 0, h = 0;
    ASSERT_TRUE(Window::largestFit(aspect, w, h)) << aspect;
    EXPECT_LE(w, usable.w);
    EXPECT_LE(h, usable.h);
    EXPECT_TRUE(w == usable.w || h == usable.h) << "one side touches the display edge";
    // Whole-pixel sizes cannot hit the ratio exactly. One pixel of width shifts it by 1/h and one
    // of height by about aspect/h, at most 1.78/h here, so 2/h covers either.
    EXPECT_NEAR(float(w) / float(h), aspect, 2.f / float(h)) << aspect;
  }
  // A zero aspect is refused and the caller's width keeps its old value.
  int w = 5, h = 6;
  EXPECT_FALSE(Window::largestFit(0.f, w, h));
  EXPECT_EQ(w, 5);
}

TEST_F(PlatformTest, ClockIsMonotonicAndInSeconds) {
  const double a = Window::nowSeconds();
  SDL_Delay(20);
  const double b = Window::nowSeconds();
  // The lower bound sits under the 20 ms delay to allow for timer granularity. The upper one
  // tolerates a slow machine yet still catches a clock in milliseconds, which would give about 20.
  EXPECT_GE(b - a, 0.015);
  EXPECT_LT(b - a, 2.0);
}

}  // namespace
}  // namespace eng::test
