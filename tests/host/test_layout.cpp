// The frame in windows of every shape: its arithmetic, the desktop window's touches and
// resizes, the view scale, and — the whole demo tour played in windows of three shapes —
// every visible control of every scene and panel state inside the frame and clear of the
// others.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/frame.h"
#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "engine/scene/engine.h"
#include "engine/ui/scroll_view.h"
#include "host/player.h"
#include "host/runtime.h"
#include "host/script.h"
#include "shell/LookState.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using eng::FramePlacement;
using eng::Rect;
using eng::Size;
using eng::Vec2;

// ---- the arithmetic ------------------------------------------------------------------

TEST(FrameSize, IsTheWindowAtThreeToFourAndTheLargestThreeToFourWithinAnyOtherShape) {
  struct Case {
    int w, h;
    Size frame;
  };
  const Case cases[] = {
      {768, 1024, {768, 1024}},    // the design
      {1536, 2048, {1536, 2048}},
      {384, 512, {384, 512}},
      {1170, 2532, {1170, 1560}},  // a phone's page at pixel ratio 3: bands above and below
      {576, 1024, {576, 768}},     // 9:16
      {768, 1152, {768, 1024}},    // 2:3
      {1024, 768, {576, 768}},     // landscape: bands at the sides
      {1, 1, {1, 1}},
      {0, 0, {1, 1}},              // a window not there yet
  };
  for (const Case& c : cases) {
    const Size got = eng::frameSizeFor(c.w, c.h);
    EXPECT_EQ(got.width, c.frame.width) << c.w << "x" << c.h;
    EXPECT_EQ(got.height, c.frame.height) << c.w << "x" << c.h;
  }
}

TEST(FramePlacement, CentresTheFrameScaledUniformlyOnWholePixels) {
  struct Case {
    Size frame;
    int w, h;
    Rect view;
  };
  const Case cases[] = {
      {{768, 1024}, 768, 1024, {0, 0, 768, 1024}},
      {{768, 1024}, 1024, 768, {224, 0, 576, 768}},      // narrowed, centred across
      {{768, 1024}, 768, 1224, {0, 100, 768, 1024}},     // taller: bands of 100 above and below
      {{768, 1024}, 1536, 2048, {0, 0, 1536, 2048}},     // grown: the frame scales up whole
      {{384, 512}, 1000, 512, {308, 0, 384, 512}},
      {{576, 768}, 301, 400, {0, 0, 300, 400}},          // an odd pixel left over stays a band
  };
  for (const Case& c : cases) {
    const FramePlacement p = eng::placeFrame(c.frame, c.w, c.h);
    EXPECT_EQ(p.view, c.view) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.view.size.width / p.view.size.height, c.frame.width / c.frame.height) << c.w << "x" << c.h;
  }
}

TEST(FramePlacement, MapsWindowPixelsIntoTheFrameAndNothingInTheBands) {
  // A 384 x 512 frame shown at twice its size, 100 pixels in from the left.
  const FramePlacement p = eng::placeFrame({384, 512}, 968, 1024);
  ASSERT_EQ(p.view, (Rect{100, 0, 768, 1024}));
  struct Case {
    Vec2 window;
    bool inFrame;
    Vec2 frame;
  };
  const Case cases[] = {
      {{100, 0}, true, {0, 0}},
      {{868, 1024}, true, {384, 512}},   // the far corner still belongs to the frame
      {{484, 512}, true, {192, 256}},
      {{99, 500}, false, {}},
      {{869, 500}, false, {}},
      {{50, 1024}, false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<Vec2> got = p.toFrame(c.window);
    ASSERT_EQ(got.has_value(), c.inFrame) << c.window.x << "," << c.window.y;
    if (!got) continue;
    EXPECT_FLOAT_EQ(got->x, c.frame.x);
    EXPECT_FLOAT_EQ(got->y, c.frame.y);
    const Vec2 back = p.toDrawable(*got);
    EXPECT_FLOAT_EQ(back.x, c.window.x);
    EXPECT_FLOAT_EQ(back.y, c.window.y);
  }
  // A finger that went down in the frame and left it is held at the frame's edge.
  const Vec2 held = p.toFrameClamped({20, 2000});
  EXPECT_FLOAT_EQ(held.x, 0);
  EXPECT_FLOAT_EQ(held.y, 512);
}

TEST(PageBuffer, TakesEveryDevicePixelUpToOneAndAHalfDesignsOnEachSide) {
  struct Case {
    double cssW, cssH, ratio;
    Size buffer;
  };
  const Case cases[] = {
      {768, 1024, 1, {768, 1024}},
      {390, 520, 3, {1152, 1536}},      // a phone at ratio 3: 1170 x 1560 would be more fill, no detail
      {390, 520, 2, {780, 1040}},
      {1152, 1536, 1.5, {1152, 1536}},
      {810, 1080, 2, {1152, 1536}},
      {300, 400, 0, {300, 400}},        // no ratio reported: one pixel per CSS pixel
  };
  for (const Case& c : cases) {
    const Size got = eng::pageBufferSize(c.cssW, c.cssH, c.ratio);
    EXPECT_EQ(got.width, c.buffer.width) << c.cssW << "x" << c.cssH << "@" << c.ratio;
    EXPECT_EQ(got.height, c.buffer.height) << c.cssW << "x" << c.cssH << "@" << c.ratio;
    EXPECT_LE(got.width, eng::kMostPagePixels.width);
    EXPECT_LE(got.height, eng::kMostPagePixels.height);
  }
}

// ---- the desktop window --------------------------------------------------------------

class DesktopWindow : public ::testing::Test {
 protected:
  std::unique_ptr<eng::Window> open(int w, int h) {
    eng::WindowConfig config;
    config.width = w;
    config.height = h;
    config.headless = true;
    config.vsync = false;
    auto window = eng::Window::create(config);
    if (window) window->pollEvents();   // whatever the window said about itself on opening
    return window;
  }
  static void pushMouse(eng::Window& window, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window.nativeHandle()));
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static std::vector<eng::PlatformEvent> touches(eng::Window& window) {
    std::vector<eng::PlatformEvent> out;
    for (const eng::PlatformEvent& e : window.pollEvents())
      if (e.kind == eng::PlatformEvent::Kind::Touch) out.push_back(e);
    return out;
  }
};

TEST_F(DesktopWindow, AWideWindowLetterboxesItsFrameAndATapInABandReachesNothing) {
  auto window = open(400, 200);
  ASSERT_TRUE(window);
  const FramePlacement& p = window->placement();
  EXPECT_EQ(p.frame, (Size{150, 200}));
  EXPECT_EQ(p.view, (Rect{125, 0, 150, 200}));

  pushMouse(*window, SDL_MOUSEBUTTONDOWN, 40, 100);   // the left band
  pushMouse(*window, SDL_MOUSEBUTTONUP, 40, 100);
  EXPECT_TRUE(touches(*window).empty());

  pushMouse(*window, SDL_MOUSEBUTTONDOWN, 200, 50);   // the frame: 75 across, 150 up
  pushMouse(*window, SDL_MOUSEBUTTONUP, 390, 50);     // lifted over the right band
  const auto got = touches(*window);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].phase, eng::TouchPhase::Began);
  EXPECT_FLOAT_EQ(got[0].location.x, 75);
  EXPECT_FLOAT_EQ(got[0].location.y, 150);
  EXPECT_EQ(got[1].phase, eng::TouchPhase::Ended);
  EXPECT_FLOAT_EQ(got[1].location.x, 150);   // held at the frame's right edge
}

TEST_F(DesktopWindow, AResizeKeepsTheFrameWholeInItsShapeAndTouchesFollowIt) {
  auto window = open(300, 400);
  ASSERT_TRUE(window);
  ASSERT_EQ(window->placement().frame, (Size{300, 400}));
  SDL_SetWindowSize(static_cast<SDL_Window*>(window->nativeHandle()), 600, 400);
  bool resized = false;
  for (const eng::PlatformEvent& e : window->pollEvents()) resized = resized || e.kind == eng::PlatformEvent::Kind::Resized;
  ASSERT_TRUE(resized);
  const FramePlacement& p = window->placement();
  EXPECT_EQ(p.frame, (Size{300, 400})) << "the game's frame is laid out once";
  EXPECT_EQ(p.drawableWidth, 600);
  EXPECT_EQ(p.view, (Rect{150, 0, 300, 400}));

  pushMouse(*window, SDL_MOUSEBUTTONDOWN, 300, 200);   // the window's middle is the frame's
  pushMouse(*window, SDL_MOUSEBUTTONUP, 300, 200);
  const auto got = touches(*window);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FLOAT_EQ(got[0].location.x, 150);
  EXPECT_FLOAT_EQ(got[0].location.y, 200);
}

// ---- the game in windows of several shapes ---------------------------------------------

// The host, in-process and headless, driven by script text; the game's state is read between
// steps.
class Hosted {
 public:
  Hosted(const std::string& window, testsupport::TempDir& tmp) {
    resetLookState();
    setenv("XDG_PICTURES_DIR", tmp.file("pictures").c_str(), 1);
    const auto at = window.find('x');
    host::HostOptions o;
    o.width = std::stoi(window.substr(0, at));
    o.height = std::stoi(window.substr(at + 1));
    o.sizeGiven = o.headless = true;
    o.dataDir = tmp.file("data");
    o.cacheDir = tmp.file("cache");
    o.archive = VELMORA_ARCHIVE_FILE;
    o.script = "inline";
    o.seed = 1;
    runtime_ = std::make_unique<host::HostRuntime>(o, out_, err_);
    booted_ = runtime_->boot();
    player_ = std::make_unique<host::ScriptPlayer>(*runtime_, out_, err_);
  }
  ~Hosted() {
    player_.reset();
    runtime_.reset();
    resetLookState();
  }
  bool booted() const { return booted_; }
  // 0 when every command ran.
  int play(const std::string& script) {
    const host::ScriptParse parsed = host::parseScript(script);
    if (!parsed.ok()) {
      err_ << parsed.error;
      return 2;
    }
    return player_->run(parsed.commands);
  }
  host::HostRuntime& runtime() { return *runtime_; }
  std::string errors() const { return err_.str(); }
  std::string output() const { return out_.str(); }

 private:
  std::ostringstream out_, err_;
  std::unique_ptr<host::HostRuntime> runtime_;
  std::unique_ptr<host::ScriptPlayer> player_;
  bool booted_ = false;
};

// The pixel at a window point (top-left origin) of the current frame.
eng::Color4B pixelAt(const eng::Image& image, int x, int y) {
  const size_t i = (size_t(y) * image.width + x) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

bool isBand(eng::Color4B c) {
  return c.r == eng::kBandColour.r && c.g == eng::kBandColour.g && c.b == eng::kBandColour.b;
}

// A band's pixels against the frame's, mirrored about the frame's edge: the share of those in
// `region` (shot pixels, top-left origin) that show the mirrored frame pixel shaded as a band
// shades its backdrop (0.78 at the frame's edge, evenly darker to 0.42 at `depth` from it).
// What the scene draws over its backdrop near the edge (buttons, sparkles, clouds) is not in
// the band and lowers the share; a band in its flat colour, or anything but the mirror image,
// brings it near 0. `edge` is the frame's edge (a column when `acrossX`, else a row).
struct BandCheck {
  double mirrored = 0;   // share of the sampled pixels
  int bandColoured = 0;  // sampled pixels in the flat band colour
};
BandCheck checkBand(const eng::Image& shot, const Rect& region, bool acrossX, int edge, float depth) {
  BandCheck out;
  int sampled = 0, matching = 0;
  for (int y = int(region.minY()); y < int(region.maxY()); y += 3)
    for (int x = int(region.minX()); x < int(region.maxX()); x += 3) {
      const int at = acrossX ? x : y;
      const int mirror = 2 * edge - at - 1;
      const float into = std::abs(float(at) + 0.5f - float(edge)) / depth;
      const float shade = 0.78f + (0.42f - 0.78f) * std::min(1.f, into);
      const eng::Color4B band = pixelAt(shot, x, y), frame = acrossX ? pixelAt(shot, mirror, y) : pixelAt(shot, x, mirror);
      ++sampled;
      if (isBand(band)) ++out.bandColoured;
      const auto close = [shade](uint8_t b, uint8_t f) { return std::abs(float(b) - float(f) * shade) <= 8.f; };
      if (close(band.r, frame.r) && close(band.g, frame.g) && close(band.b, frame.b)) ++matching;
    }
  out.mirrored = sampled ? double(matching) / sampled : 0;
  return out;
}

TEST(HostedFrame, APhoneShapedWindowShowsTheFrameLetterboxedAndDesignPointsStillAddressIt) {
  testsupport::TempDir tmp("velmora_layout_phone");
  Hosted hosted("195x422", tmp);
  ASSERT_TRUE(hosted.booted()) << hosted.errors();
  ASSERT_EQ(hosted.play("await scene MainScreen 120\n"
                        "wait 1\n"
                        "tap 384 154\n"   // play, on the letterboxed frame
                        "await scene LevelScreen 20\n"
                        "dump frame\n"),
            0)
      << hosted.errors();
  EXPECT_NE(hosted.output().find("frame 0 81 195 260 window 195 422\n"), std::string::npos) << hosted.output();
  EXPECT_EQ(look().winSizeForx, (Size{195, 260}));
  const eng::Image shot = hosted.runtime().currentFrame();
  ASSERT_EQ(shot.width, 195);
  ASSERT_EQ(shot.height, 422);
  // Above and below the frame the map's backdrop carries on, mirrored about the frame's edges
  // (so the frame sits at rows 81 to 340, nowhere else).
  EXPECT_GE(checkBand(shot, Rect(0, 0, 195, 81), false, 81, 81).mirrored, 0.6) << "above the frame";
  EXPECT_GE(checkBand(shot, Rect(0, 341, 195, 81), false, 341, 81).mirrored, 0.6) << "below it";
  EXPECT_FALSE(isBand(pixelAt(shot, 97, 211)));   // the map
}

TEST(HostedFrame, TheViewScaleShrinksTheFrameInProportionAndNothingShowsBelowIt) {
  testsupport::TempDir tmp("velmora_layout_scale");
  Hosted hosted("300x400", tmp);
  ASSERT_TRUE(hosted.booted()) << hosted.errors();
  ASSERT_EQ(hosted.play("await scene MainScreen 120\nwait 1\nhost scale 0.8\nwait 0.6\n"), 0) << hosted.errors();
  const eng::Scene* scene = hosted.runtime().engine().director().getRunningScene();
  ASSERT_TRUE(scene);
  EXPECT_FLOAT_EQ(scene->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);
  // The scene's box: 240 x 320 hanging from the middle of the top edge.
  const eng::Image shot = hosted.runtime().currentFrame();
  for (const auto& [x, y] : {std::pair{150, 390}, {150, 330}, {20, 200}, {280, 200}})
    EXPECT_TRUE(isBand(pixelAt(shot, x, y))) << x << "," << y << ": outside the shrunk frame";
  for (const auto& [x, y] : {std::pair{150, 300}, {40, 20}, {260, 200}})
    EXPECT_FALSE(isBand(pixelAt(shot, x, y))) << x << "," << y << ": inside it";
}

TEST(HostedFrame, AWindowResizedFromOutsideShowsTheWholeFrameLetterboxedAtItsNewSize) {
  testsupport::TempDir tmp("velmora_layout_resize");
  Hosted hosted("300x400", tmp);
  ASSERT_TRUE(hosted.booted()) << hosted.errors();
  ASSERT_EQ(hosted.play("await scene MainScreen 120\nwait 1\n"), 0) << hosted.errors();
  const eng::Image before = hosted.runtime().currentFrame();
  eng::Window& window = hosted.runtime().window();
  SDL_SetWindowSize(static_cast<SDL_Window*>(window.nativeHandle()), 900, 600);
  window.pollEvents();
  ASSERT_EQ(hosted.play("frames 1\ndump frame\n"), 0) << hosted.errors();
  EXPECT_NE(hosted.output().find("frame 225 0 450 600 window 900 600\n"), std::string::npos) << hosted.output();
  EXPECT_EQ(look().winSizeForx, (Size{300, 400})) << "the game keeps the layout it started with";
  const eng::Image after = hosted.runtime().currentFrame();
  ASSERT_EQ(after.width, 900);
  ASSERT_EQ(after.height, 600);
  // SDL's offscreen driver keeps the surface it was opened with (300 x 400 at the bottom-left
  // of the window's pixels); a real window's grows with it. What that surface covers is
  // compared: the left band, and the frame's left part, its picture scaled by 1.5.
  // The left band shows the frame's left edge mirrored (the backdrop carried into it): of
  // the band, the part whose mirror lies on that surface.
  EXPECT_GE(checkBand(after, Rect(150, 200, 75, 400), true, 225, 225).mirrored, 0.6);
  for (const auto& [x, y] : {std::pair{4, 396}, {20, 380}, {45, 140}, {30, 250}}) {
    const eng::Color4B was = pixelAt(before, x, y), now = pixelAt(after, 225 + int(x * 1.5f), int(y * 1.5f));
    EXPECT_NEAR(was.r, now.r, 48) << x << "," << y;
    EXPECT_NEAR(was.g, now.g, 48) << x << "," << y;
    EXPECT_NEAR(was.b, now.b, 48) << x << "," << y;
  }
}

// Every control on show: menu items, toggles, buttons and the sprites the scenes use as
// buttons (their pictures are the "btn_" ones), visible with all their ancestors and not
// transparent, clipped to the scroll views they sit in (a thumbnail scrolled out of its list
// is not on show). A control's own parts (a toggle's items) are not controls of their own.
struct Control {
  std::string what;
  Rect box;   // frame pixels
};

Rect clip(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Button pictures that take no tap of their own.
constexpr const char* kBackdrops[] = {
    "btn_Language_back.png",   // the pill the story book's two language buttons sit on
};

bool isControl(const eng::Node& node) {
  const std::string kind = node.getKindName();
  if (kind == "menuitem" || kind == "toggle" || kind == "button") return true;
  const std::string& file = node.getSourceFile();
  if (kind != "sprite" || file.rfind("btn_", 0) != 0) return false;
  for (const char* backdrop : kBackdrops)
    if (file == backdrop) return false;
  return true;
}

void collectControls(const eng::Node& node, const Rect& frame, Rect clipBox, const std::string& path,
                     std::vector<Control>& out) {
  if (!node.isVisible() || node.getDisplayedOpacity() == 0) return;
  const std::string kind = node.getKindName();
  const std::string here = path + "/" + kind + (node.getTag() >= 0 ? "#" + std::to_string(node.getTag()) : "") +
                           (node.getSourceFile().empty() ? "" : "(" + node.getSourceFile() + ")");
  const Size size = node.getContentSize();
  const Rect box = node.nodeToWorldTransform().apply(Rect(0, 0, size.width, size.height));
  if (kind == "scrollview") clipBox = clip(clipBox, box);
  if (isControl(node)) {
    // Scenes put away what they do not show by moving it out of the window (a step's tools
    // wait below it); only a control that reaches into the window is on show.
    const Rect shown = clip(box, clipBox);
    if (!shown.isEmpty() && !clip(shown, frame).isEmpty()) out.push_back({here, shown});
    return;
  }
  for (const eng::NodePtr& child : node.getChildren()) collectControls(*child, frame, clipBox, here, out);
}

// What the written layout does on purpose, and the game relies on: a control (by a part of its
// path) that may leave the frame (`other` empty) or overlap another control.
struct Exception {
  const char* moment;   // a prefix of the tour's moments ("" every one)
  const char* control;
  const char* other;
  const char* why;
};
constexpr const char* kLeftoverBall = "/menu/menuitem#9";
constexpr const char* kLeftoverLeaf = "/menu/menuitem#1";
constexpr const char* kLeftoverSocks = "/menu/menuitem#13";
constexpr Exception kExceptions[] = {
    {"3", kLeftoverBall, "", "the doli's three leftover buttons sit centred on the bottom-left corner and do nothing"},
    {"3", kLeftoverLeaf, "", "(the same)"},
    {"3", kLeftoverSocks, "", "(the same)"},
    {"3", kLeftoverBall, kLeftoverLeaf, "(the same three, on one point)"},
    {"3", kLeftoverBall, kLeftoverSocks, "(the same)"},
    {"3", kLeftoverLeaf, kLeftoverSocks, "(the same)"},
    {"3", "/menu/menuitem#6", "/scrollview/*",
     "the decor panels' close button stands over the right end of the thumbnail strip, above it"},
    {"0", "sprite(btn_velmora_dressup.png)", "sprite(btn_johar.png)",
     "the map's dress-up and johar buttons: their pictures' corners overlap (rays and label); the discs stand apart"},
    {"13", "sprite(btn_makeup_eyebrow_pencil_*", "sprite(btn_makeup_eyebrow_pencil_*",
     "the three brow pencils stand closer than they are wide; their discs touch at the rims"},
    {"2", "/scrollview/node/button#*", "",
     "the dress-ups' thumbnail column runs a few design points past the right edge; the cells' frames are cut "
     "there, the pictures in them stay whole"},
};

// A part of a control's path: its end ("/menu/menuitem#9", "sprite(btn_home.png)"), or,
// ending in '*', anything that holds the rest ("/scrollview/*").
bool matches(const std::string& path, std::string part) {
  if (part.empty()) return false;
  if (part.back() == '*') {
    part.pop_back();
    return path.find(part) != std::string::npos;
  }
  return path.size() >= part.size() && path.compare(path.size() - part.size(), part.size(), part) == 0;
}

bool excepted(const std::string& moment, const Control& a, const Control* b) {
  for (const Exception& e : kExceptions) {
    if (moment.rfind(e.moment, 0) != 0) continue;
    if (!b) {
      if (!*e.other && matches(a.what, e.control)) return true;
      continue;
    }
    if (*e.other && ((matches(a.what, e.control) && matches(b->what, e.other)) ||
                     (matches(b->what, e.control) && matches(a.what, e.other))))
      return true;
  }
  return false;
}

std::string describe(const Control& c) {
  std::ostringstream s;
  s << c.what << " [" << c.box.minX() << "," << c.box.minY() << " " << c.box.size.width << "x" << c.box.size.height << "]";
  return s.str();
}

// The layout's checks on the scene running now, as failures naming `moment`.
void checkLayout(host::HostRuntime& runtime, const std::string& moment) {
  const eng::Scene* scene = runtime.engine().director().getRunningScene();
  ASSERT_TRUE(scene) << moment;
  if (runtime.engine().director().isInTransition()) return;
  const FramePlacement placement = runtime.framePlacement();
  const Rect frame(0, 0, placement.frame.width, placement.frame.height);
  std::vector<Control> controls;
  collectControls(*scene, frame, Rect(-1e6f, -1e6f, 2e6f, 2e6f), "", controls);
  if (moment.find("preview") == std::string::npos) {
    EXPECT_FALSE(controls.empty()) << moment << ": no control on show";
  }
  constexpr float kSlack = 0.5f;   // rounding of positions
  for (const Control& c : controls) {
    if (excepted(moment, c, nullptr)) continue;
    // Inside the frame, and so inside its place in the window.
    EXPECT_TRUE(c.box.minX() >= -kSlack && c.box.minY() >= -kSlack && c.box.maxX() <= frame.maxX() + kSlack &&
                c.box.maxY() <= frame.maxY() + kSlack)
        << moment << ": " << describe(c) << " leaves the frame";
    const Vec2 low = placement.toDrawable(c.box.origin), high = placement.toDrawable({c.box.maxX(), c.box.maxY()});
    EXPECT_TRUE(low.x >= placement.view.minX() - 1 && high.x <= placement.view.maxX() + 1 &&
                low.y >= placement.view.minY() - 1 && high.y <= placement.view.maxY() + 1)
        << moment << ": " << describe(c) << " reaches into a band";
  }
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const Rect both = clip(controls[i].box, controls[j].box);
      if (both.size.width > 1.f && both.size.height > 1.f && !excepted(moment, controls[i], &controls[j]))
        ADD_FAILURE() << moment << ": " << describe(controls[i]) << " overlaps " << describe(controls[j]);
    }
}

// The demo tour, cut at its shots: each shot names a moment of a scene or panel state.
struct Moment {
  std::string name;
  std::string script;   // what leads from the moment before to this one
};

std::vector<Moment> tourMoments() {
  std::ifstream in(std::string(VELMORA_TEST_DATA) + "/../../host/demo/tour.vscript");
  std::vector<Moment> out;
  std::string pending;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("shot ", 0) == 0) {
      out.push_back({fs::path(line.substr(5)).stem().string(), pending});
      pending.clear();
    } else {
      pending += line + "\n";
    }
  }
  return out;
}

class TourLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(TourLayout, EveryControlOfEverySceneAndPanelLiesInTheFrameClearOfTheOthers) {
  const std::vector<Moment> moments = tourMoments();
  ASSERT_GE(moments.size(), 30u) << "the tour could not be read";
  testsupport::TempDir tmp("velmora_layout_tour");
  Hosted hosted(GetParam(), tmp);
  ASSERT_TRUE(hosted.booted()) << hosted.errors();
  for (const Moment& m : moments) {
    if (m.name == "01-splash") continue;   // nothing to touch yet
    ASSERT_EQ(hosted.play(m.script), 0) << "on the way to " << m.name << ": " << hosted.errors();
    checkLayout(hosted.runtime(), m.name);
  }
}

// A phone's window: the map's and the doli's backdrops fill the bands above and below the
// frame, while every control stays in the frame and a press on the band, even where the
// story button's mirror image shows, reaches nothing.
TEST(HostedFrame, OnAPhoneTheScenesBackdropFillsTheBandsAndATapThereReachesNothing) {
  testsupport::TempDir tmp("velmora_layout_phone_bands");
  Hosted hosted("390x844", tmp);
  ASSERT_TRUE(hosted.booted()) << hosted.errors();
  ASSERT_EQ(hosted.play("await scene MainScreen 120\nwait 1\ntap 384 154\nawait scene LevelScreen 20\nwait 1\n"), 0)
      << hosted.errors();
  const eng::Rect above(0, 0, 390, 162), below(0, 682, 390, 162);
  // `belowMirrored`: whether the frame's bottom edge shows the backdrop itself (the doli's
  // bottom panel stands there, and is not carried into the band).
  auto checkBoth = [&](const std::string& moment, bool belowMirrored) {
    const eng::Image shot = hosted.runtime().currentFrame();
    ASSERT_EQ(shot.height, 844);
    for (const auto& [name, region, edge] : {std::tuple{"above", above, 162}, {"below", below, 682}}) {
      const BandCheck band = checkBand(shot, region, false, edge, 162);
      if (edge == 162 || belowMirrored) {
        EXPECT_GE(band.mirrored, 0.6) << moment << ", " << name << " the frame";
      }
      EXPECT_EQ(band.bandColoured, 0) << moment << ", " << name << " the frame";
    }
    // The tour's names for these moments, so the layout's known exceptions apply.
    checkLayout(hosted.runtime(), moment);
  };
  checkBoth("04-activity-map", true);

  // The story button at (411, 174) shows at window (209, 594); its mirror below the frame's
  // bottom edge (row 682) at (209, 770).
  eng::Window& window = hosted.runtime().window();
  for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window.nativeHandle()));
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 209;
    e.button.y = 770;
    SDL_PushEvent(&e);
  }
  for (const eng::PlatformEvent& e : window.pollEvents())
    EXPECT_NE(e.kind, eng::PlatformEvent::Kind::Touch) << "a press on the band became a touch";

  ASSERT_EQ(hosted.play("tap 371 869.5\nawait scene DoliDecor 20\nwait 1.5\n"), 0) << hosted.errors();
  checkBoth("31-doli", false);
}

// A window so wide that one mirrored copy of the frame does not fill its bands: beyond that
// copy, where the scene has nothing to carry on, the band keeps its colour.
TEST(HostedFrame, BeyondWhatTheBackdropReachesTheBandKeepsItsColour) {
  testsupport::TempDir tmp("velmora_layout_wide_bands");
  Hosted hosted("1000x300", tmp);
  ASSERT_TRUE(hosted.booted()) << hosted.errors();
  ASSERT_EQ(hosted.play("await scene MainScreen 120\nwait 1\ndump frame\n"), 0) << hosted.errors();
  EXPECT_NE(hosted.output().find("frame 387 0 225 300 window 1000 300\n"), std::string::npos) << hosted.output();
  const eng::Image shot = hosted.runtime().currentFrame();
  ASSERT_EQ(shot.width, 1000);
  // The frame spans columns 387 to 611; one copy reaches 225 further on either side.
  EXPECT_GE(checkBand(shot, Rect(165, 0, 222, 300), true, 387, 387).mirrored, 0.6) << "the copy left of the frame";
  EXPECT_GE(checkBand(shot, Rect(612, 0, 222, 300), true, 612, 388).mirrored, 0.6) << "the copy right of it";
  for (const auto& [x, y] : {std::pair{0, 0}, {80, 150}, {160, 299}, {840, 10}, {999, 150}})
    EXPECT_TRUE(isBand(pixelAt(shot, x, y))) << x << "," << y << ": beyond the copy";
}

// 3:4 itself, a phone's 9:16 and a landscape 4:3, both shown letterboxed.
INSTANTIATE_TEST_SUITE_P(Windows, TourLayout, ::testing::Values("384x512", "288x512", "512x384"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == 'x') c = '_';
                           return "window_" + name;
                         });

}  // namespace
