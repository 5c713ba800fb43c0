// The browser host: the same game and engine as the desktop, with the browser's platform
// backend, started by the page once the asset pack and the saved files are in place. The
// browser drives the frame loop: each animation frame turns the wall time since the last into
// fixed 1/60 s steps (capped, as on the desktop) and draws once.
//
// A hidden page rests: the frame loop and the sound stop the moment the page says it is hidden
// (its own visibilitychange, not the frame loop's event queue, which a hidden page does not
// run), and go on from where they were when it shows again. The hidden time is never the
// game's: the clock starts again from the moment the page shows, so no burst of catch-up steps.
//
// A page opened with "?scripted" runs no clock of its own: frames advance only when a script
// is played (velmora_play, the headless player's language), so a test sees the same frames
// the desktop player makes for the same script.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/touch.h"
#include "host/frame_clock.h"
#include "host/player.h"
#include "host/shot.h"
#include "host/window_view.h"
#include "shell/AppDelegate.h"
#include "shell/NativeInterface.h"
#include "web/services.h"

namespace {

constexpr int kSyncEveryFrames = 60;   // the writable folder goes to IndexedDB about once a second

EM_JS(int, velmora_page_flag, (const char* name), {
  return new URLSearchParams(location.search).has(UTF8ToString(name)) ? 1 : 0;
});

// The page's ?seed=N, as the desktop's --seed N; -1 when there is none.
EM_JS(double, velmora_page_seed, (), {
  const v = new URLSearchParams(location.search).get('seed');
  return v !== null && /^[0-9]+$/.test(v) ? Number(v) % 4294967296 : -1;
});

EM_JS(void, velmora_sync_data, (), {
  if (Module['velmoraSyncData']) Module['velmoraSyncData']();
});

// The main screen shows: the page fetches the activities' packs from now on.
EM_JS(void, velmora_main_screen, (), {
  if (Module['velmoraMainScreen']) Module['velmoraMainScreen']();
});

EM_JS(void, velmora_started, (), {
  if (Module['velmoraStarted']) Module['velmoraStarted']();
});

// Calls velmora_page_hidden at once on every change of the page's visibility, and now with
// the page as it is (it may open in a background tab).
EM_JS(void, velmora_watch_visibility, (), {
  document.addEventListener('visibilitychange', function() { _velmora_page_hidden(document.hidden ? 1 : 0); });
  if (document.hidden) _velmora_page_hidden(1);
});

// The sound rests with the page: the audio context SDL plays through is suspended while
// hidden, so the mixer stops where it is. Only a context that was running is resumed (one the
// browser has not yet let start keeps waiting for its first tap).
EM_JS(void, velmora_audio_rest, (int rest), {
  const sdl = Module['SDL2'];
  const ctx = sdl && sdl.audioContext;
  if (!ctx) return;
  if (rest) {
    Module['velmoraAudioWasRunning'] = ctx.state === 'running';
    if (ctx.state === 'running') ctx.suspend();
  } else if (Module['velmoraAudioWasRunning']) {
    Module['velmoraAudioWasRunning'] = false;
    ctx.resume();
  }
});

class WebHost : public host::PlayerTarget {
 public:
  bool boot() {
    // Before the game exists, so its first draw already comes from this seed; logged, so a
    // run can be told again with ?seed=N.
    const double pageSeed = velmora_page_seed();
    const uint32_t seed = pageSeed >= 0 ? uint32_t(pageSeed) : host::clockSeed();
    eng::sharedRandom().seed(seed);
    eng::log("velmora2: random seed %u", seed);
    services_ = std::make_unique<web::WebServices>(web::ServicesConfig{});
    services_->registerAll();
    velmoraLoad();

    eng::WindowConfig wc;
    int w = 0, h = 0;
    if (eng::Window::largestFit(eng::kWidestFrame, w, h)) {
      wc.width = w;
      wc.height = h;
    }
    wc.surface = AppDelegate::surfaceAttributes();
    window_ = eng::Window::create(wc);
    if (!window_) return false;
    window_->makeCurrent();

    eng::EngineConfig ec;
    ec.windowPixels = window_->placement().frame;
    ec.writablePath = "/data";
    ec.bundlePath = "/bundle";
    engine_ = std::make_unique<eng::Engine>(ec);
    velmoraApp()->applicationDidFinishLaunching();
    scripted_ = velmora_page_flag("scripted") != 0;
    last_ = eng::Window::nowSeconds();
    return true;
  }

  // One animation frame of the browser.
  void tick() {
    for (const eng::PlatformEvent& e : window_->pollEvents()) handle(e);
    if (++sinceSync_ >= kSyncEveryFrames) {
      sinceSync_ = 0;
      velmora_sync_data();
    }
    const double now = eng::Window::nowSeconds();
    const double elapsed = now - last_;
    last_ = now;
    eng::Director& director = engine_->director();
    if (scripted_) {
      draw();   // the page stays on the last scripted frame
      return;
    }
    if (!director.isAnimating()) {   // the page is hidden: no frames, no time
      carry_ = 0;
      return;
    }
    const int steps = host::stepsDue(elapsed, carry_);
    if (steps == 0) return;
    for (int i = 0; i < steps; ++i) director.advance(host::kStep);
    draw();
  }

  void pageHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
      velmoraApp()->applicationDidEnterBackground();
      velmora_audio_rest(1);
      velmora_sync_data();
      emscripten_pause_main_loop();
      return;
    }
    last_ = eng::Window::nowSeconds();
    carry_ = 0;
    velmora_audio_rest(0);
    velmoraApp()->applicationWillEnterForeground();
    emscripten_resume_main_loop();
  }

  const eng::Director& director() const { return engine_->director(); }

  // The player's primitives.
  void frame() override {
    eng::Director& director = engine_->director();
    if (!director.isAnimating()) return;
    director.advance(host::kStep);
    draw();
  }

  void touch(eng::TouchPhase phase, int id, eng::Vec2 p) override {
    touches_.route(engine_->director().getTouchDispatcher(), services_->moreButton(), windowSize(), phase, id, p);
  }

  bool saveShot(const std::string& path) override {
    eng::Renderer* renderer = engine_->renderer();
    if (!renderer) return false;
    draw();
    return host::writeFrame(*renderer, window_->width(), window_->height(), path);
  }

  eng::Image currentFrame() override {
    eng::Renderer* renderer = engine_->renderer();
    if (!renderer) return {};
    draw();
    return host::readFrame(*renderer, window_->width(), window_->height());
  }

  std::string runningSceneName() const override {
    eng::Scene* scene = engine_->director().getRunningScene();
    return scene ? scene->getName() : std::string();
  }

  eng::Engine& engine() override { return *engine_; }
  // The page has no other thread: the callback arrives on this one, as it may on a phone.
  void deliverScaleRatio(float ratio) override { NativeInterface::getScaleRatio(ratio); }
  eng::FramePlacement framePlacement() const override { return window_->placement(); }

  int play(const std::string& text) {
    const host::ScriptParse parsed = host::parseScript(text);
    if (!parsed.ok()) {
      std::cerr << "velmora2: script: " << parsed.error << std::endl;
      return 2;
    }
    std::ostringstream out, err;
    host::ScriptPlayer player(*this, out, err);
    const int rc = player.run(parsed.commands);
    std::cout << out.str() << std::flush;
    if (!err.str().empty()) std::cerr << err.str() << std::flush;
    return rc;
  }

  // Milliseconds a frame takes, advanced and drawn, with the GPU's work waited for.
  double timeFrames(int frames) {
    const double start = eng::Window::nowSeconds();
    for (int i = 0; i < frames; ++i) {
      frame();
      engine_->renderer()->readPixels(0, 0, 1, 1);   // waits for the frame, as a swap would
    }
    return (eng::Window::nowSeconds() - start) * 1000.0 / std::max(1, frames);
  }

 private:
  eng::Size windowSize() const { return engine_->director().getWinSize(); }

  void draw() {
    if (!mainScreenShown_ && runningSceneName() == "MainScreen") {
      mainScreenShown_ = true;
      velmora_main_screen();
    }
    engine_->director().setWindowView(host::windowViewFor(window_->placement()));
    engine_->director().drawFrame();
    if (eng::Renderer* renderer = engine_->renderer()) services_->moreButton().draw(*renderer, windowSize());
  }

  void handle(const eng::PlatformEvent& e) {
    using Kind = eng::PlatformEvent::Kind;
    switch (e.kind) {
      case Kind::Touch:
        if (!scripted_) touch(e.phase, e.touchId, e.location);
        break;
      // Minimized and Restored come from the same visibilitychange, late: pageHidden has
      // already acted on it.
      default: break;
    }
  }

  std::unique_ptr<web::WebServices> services_;
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::Engine> engine_;
  host::HostTouches touches_;
  bool scripted_ = false, hidden_ = false;
  bool mainScreenShown_ = false;
  double last_ = 0, carry_ = 0;
  int sinceSync_ = 0;
};

WebHost* gHost = nullptr;

}  // namespace

// What the page and its tests call.
extern "C" {

EMSCRIPTEN_KEEPALIVE int velmora_play(const char* script) { return gHost ? gHost->play(script) : 1; }

EMSCRIPTEN_KEEPALIVE const char* velmora_scene() {
  static std::string name;
  name = gHost ? gHost->runningSceneName() : std::string();
  return name.c_str();
}

EMSCRIPTEN_KEEPALIVE double velmora_time_frames(int frames) { return gHost ? gHost->timeFrames(frames) : -1; }

EMSCRIPTEN_KEEPALIVE void velmora_page_hidden(int hidden) {
  if (gHost) gHost->pageHidden(hidden != 0);
}

// The game's own clock: steps advanced and their time in seconds.
EMSCRIPTEN_KEEPALIVE double velmora_game_frames() { return gHost ? double(gHost->director().frameCount()) : -1; }
EMSCRIPTEN_KEEPALIVE double velmora_game_time() { return gHost ? gHost->director().totalTime() : -1; }

}  // extern "C"

int main() {
  static WebHost host;
  if (!host.boot()) {
    std::cerr << "velmora2: cannot start: no WebGL context" << std::endl;
    return 1;
  }
  gHost = &host;
  velmora_started();
  emscripten_set_main_loop([] { gHost->tick(); }, 0, false);
  velmora_watch_visibility();
  return 0;
}
