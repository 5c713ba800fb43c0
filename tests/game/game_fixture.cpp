/*
 * Runs the game inside a test without a real host, display or clock. One headless window serves
 * the whole process, while each test gets its own engine, fake host, writable folder and reset
 * look state. A test hands a scene to start, then moves time on by stepping frames and sends
 * touches straight to the dispatcher. Results are read back from the recorded host calls, the
 * recorded audio events, or helpers that compare images and boxes.
 */
#include "game_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/base/random.h"
#include "shell/LookState.h"

namespace gametest {

namespace {

// The constructor registers just these, so a host method the game calls has to be listed here for
// the fake to record or answer it.
constexpr hostmethod::Id kAllMethods[] = {
    hostmethod::kGetCashPath,   hostmethod::kUnzipResources, hostmethod::kSaveImageToLibrary,
    hostmethod::kOpenShare,     hostmethod::kShowMoreButton, hostmethod::kHideMoreButton,
    hostmethod::kAnalyticsScreen, hostmethod::kShowRatePrompt, hostmethod::kStartServices,
    hostmethod::kMessageBox,    hostmethod::kScenePackProgress, hostmethod::kRequestScenePack,
};

}  // namespace

// Each handler captures this and looks its method up when called, so a behaviour set later through
// onCall still takes effect. The object must stay at one address while the handlers are
// registered.
FakeHost::FakeHost() {
  hostRegistry().clear();
  for (const hostmethod::Id& id : kAllMethods) {
    methods_[id.name] = Method{id, {}, {}};
    const std::string name = id.name;
    hostRegistry().registerMethod(id.name, id.signature, [this, name](const std::vector<HostValue>& args) {
      Method& method = methods_[name];
      // Recorded before the behaviour runs, so a behaviour that reads calls() finds its own call
      // there already.
      method.calls.push_back(args);
      if (method.behaviour) return method.behaviour(args);
      if (name == hostmethod::kGetCashPath.name) return HostValue{std::string(VELMORA_ASSET_DIR)};
      return HostValue{};
    });
  }
}

// The handlers hold a pointer to this object, so they must leave the registry with it.
FakeHost::~FakeHost() { hostRegistry().clear(); }

const std::vector<std::vector<HostValue>>& FakeHost::calls(const std::string& name) const {
  // Gives the returned reference something lasting to point to; an unknown name looks the same as
  // a method never called.
  static const std::vector<std::vector<HostValue>> none;
  auto it = methods_.find(name);
  return it == methods_.end() ? none : it->second.calls;
}

// Replaces the default answer, including the asset folder given for kGetCashPath; calls are still
// recorded.
void FakeHost::onCall(const std::string& name, std::function<HostValue(const std::vector<HostValue>&)> behaviour) {
  methods_[name].behaviour = std::move(behaviour);
}

// A node's bounding box is in its parent's space, so the parent does the conversion. A mirrored
// ancestor can swap the corners: x values of 300 and 100 still give a box at 100 that is 200 wide.
eng::Rect worldBox(const eng::Node& node) {
  const eng::Rect local = node.getBoundingBox();
  const eng::Node* parent = node.getParent();
  if (!parent) return local;
  const eng::Vec2 a = parent->convertToWorldSpace(local.origin);
  const eng::Vec2 b = parent->convertToWorldSpace({local.maxX(), local.maxY()});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Mean difference per colour channel, from 0 to 255, ignoring alpha. Both images must have the
// same size, since bounds and offsets come from a alone. A rectangle wholly outside the image
// gives 0, which reads as no difference.
double meanDifference(const eng::Image& a, const eng::Image& b, eng::Rect r) {
  double sum = 0;
  long n = 0;
  for (int y = int(r.minY()); y < int(r.maxY()); ++y) {
    for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
      // The rectangle counts y upwards and the image stores its top row first: at height 100, y 0
      // is row 99.
      const int row = a.height - 1 - y;
      if (x < 0 || x >= a.width || row < 0 || row >= a.height) continue;
      const size_t i = (size_t(row) * a.width + x) * 4;
      for (int k = 0; k < 3; ++k) sum += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
      n += 3;
    }
  }
  return n ? sum / n : 0;
}

eng::Window& testWindow() {
  static std::unique_ptr<eng::Window> window = [] {
    eng::WindowConfig config;
    config.width = kWindowWidth;
    config.height = kWindowHeight;
    config.headless = true;
    config.vsync = false;
    return eng::Window::create(config);
  }();
  // The function must return a reference, so without a window the process stops after reporting
  // the failure.
  if (!window) {
    ADD_FAILURE() << "no headless window";
    std::abort();
  }
  return *window;
}

void GameTest::SetUp() {
  eng::Window& window = testWindow();
  window.makeCurrent();
  // mkdtemp overwrites the X characters in place, so this has to be a writable array.
  char pattern[] = "/tmp/velmora_game_XXXXXX";
  writable_ = mkdtemp(pattern);
  resetLookState();
  // A fixed seed makes each test draw the same random numbers, whichever tests ran before it.
  eng::sharedRandom().seed(20260101u);
  // Made before the engine and released after it, so host calls during the engine's start or
  // shutdown still reach the fake.
  host_ = std::make_unique<FakeHost>();

  eng::EngineConfig config;
  config.windowPixels = {float(window.width()), float(window.height())};
  config.writablePath = writable_;
  config.audio = eng::Audio::Kind::Recording;
  engine_ = std::make_unique<eng::Engine>(config);
  engine_->files().setSearchPaths({VELMORA_ASSET_DIR});

  // As start-up leaves them.
  LookState& state = look();
  state.HairNo = 1;
  state.winSizeForx = {float(window.width()), float(window.height())};
  // Scales are relative to 768 by 1024, as 0.0009765625 is 1/1024; a height of 2048 gives 2.
  state.ScaleForX = state.winSizeForx.width / 768.f;
  state.ScaleForY = state.winSizeForx.height * 0.0009765625f;
  state.isIphone = true;
  director().setAnimationInterval(1.0 / 60.0);
}

void GameTest::TearDown() {
  engine_.reset();
  host_.reset();
  resetLookState();
  // With an error code, a failed removal does not throw out of the teardown.
  std::error_code ignored;
  std::filesystem::remove_all(writable_, ignored);
}

void GameTest::start(eng::ScenePtr scene) {
  director().runWithScene(std::move(scene));
  step();
}

void GameTest::step(int frames) {
  for (int i = 0; i < frames; ++i) director().step(kFrame);
}

// Rounds to the nearest frame at 60 a second: 0.51 s is 30.6 frames, so 31.
int GameTest::framesFor(float seconds) { return static_cast<int>(std::lround(seconds * 60.f)); }

void GameTest::stepSeconds(float seconds) { step(framesFor(seconds)); }

void GameTest::touchDown(eng::Vec2 window) { director().getTouchDispatcher().touchBegan(nextTouchId_, window); }

// The id moves on only here, so each touchDown needs its touchUp before the next touch begins.
void GameTest::touchUp(eng::Vec2 window) { director().getTouchDispatcher().touchEnded(nextTouchId_++, window); }

// No frame passes between or after the two events; a test must step to see what the tap set off.
void GameTest::tapWindow(eng::Vec2 window) {
  touchDown(window);
  touchUp(window);
}

std::string GameTest::runningSceneName() const {
  eng::Scene* scene = engine_->director().getRunningScene();
  return scene ? scene->getName() : std::string();
}

size_t GameTest::effectsPlayed(const std::string& file) const {
  size_t n = 0;
  for (const eng::AudioEvent& e : engine_->audio().events())
    if (e.kind == eng::AudioEvent::Kind::PlayEffect && e.file == file) ++n;
  return n;
}

size_t GameTest::eventsOf(eng::AudioEvent::Kind kind) const {
  size_t n = 0;
  for (const eng::AudioEvent& e : engine_->audio().events())
    if (e.kind == kind) ++n;
  return n;
}

// To check order, pass the previous index plus one as from. Test for -1 first, or the next search
// starts again at 0. An empty file name matches any file.
long GameTest::findEvent(eng::AudioEvent::Kind kind, const std::string& file, size_t from) const {
  const auto& events = engine_->audio().events();
  for (size_t i = from; i < events.size(); ++i)
    if (events[i].kind == kind && (file.empty() || events[i].file == file)) return static_cast<long>(i);
  return -1;
}

// Works from the picture files, not a rendered frame, stretching each whole picture over its
// sprite's world box. Rotation and sprite opacity are not taken into account.
int GameTest::sharedVisiblePixels(const eng::Sprite& a, const eng::Sprite& b) {
  struct Placed {
    eng::Image picture;
    eng::Rect box;
    // Alpha at a window point, 0 outside the box.
    int alphaAt(float x, float y) const {
      if (picture.empty() || !box.containsPoint({x, y})) return 0;
      // In a box 100 wide starting at 50, with a picture 200 wide, x 75.5 falls in column 51. The
      // min keeps a point on the far edge inside the picture.
      const int px = std::min(picture.width - 1, int((x - box.minX()) / box.size.width * picture.width));
      const int row = std::min(picture.height - 1, int((box.maxY() - y) / box.size.height * picture.height));
      return picture.rgba[(size_t(row) * picture.width + px) * 4 + 3];
    }
  };
  auto place = [this](const eng::Sprite& s) {
    Placed p{eng::loadImageFile(engine().files().fullPathForFilename(s.getFileName())), worldBox(s)};
    EXPECT_FALSE(p.picture.empty()) << s.getFileName();
    return p;
  };
  const Placed pa = place(a), pb = place(b);
  int shared = 0;
  // Samples pixel centres where the boxes overlap: spans 0 to 10 and 8 to 20 give 8.5 and 9.5.
  // Boxes that are apart give no samples, hence 0.
  for (float y = std::max(pa.box.minY(), pb.box.minY()) + 0.5f; y < std::min(pa.box.maxY(), pb.box.maxY()); y += 1.f)
    for (float x = std::max(pa.box.minX(), pb.box.minX()) + 0.5f; x < std::min(pa.box.maxX(), pb.box.maxX()); x += 1.f)
      shared += pa.alphaAt(x, y) > 128 && pb.alphaAt(x, y) > 128;
  return shared;
}

}  // namespace gametest
