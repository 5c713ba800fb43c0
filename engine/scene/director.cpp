// engine/scene/director.cpp — scenes, the fade transition, the step and the registry of
// nodes that have something to advance.
//
// One step, in this fixed order:
//   1. work queued with runOnMainThread (what was queued before the step began);
//   2. a pending scene change (replaceScene / replaceSceneWithFade);
//   3. the actions of every listed node, then every per-frame update, then every timer
//      (each phase runs over its own list of the nodes that have that work, in the order they
//      joined it);
//   4. the fade transition's clock;
//   5. the touch dispatcher's root is set to the scene now shown.
// Drawing a frame first decodes, all at once, the pictures the frame will show that still wait
// (after a scene change or once new pictures were made); anything else decodes as it is drawn.
// Nodes that join a list during a step (they started running, or gained an action) are walked
// from the next step on; nodes that leave are skipped at once, and their slots are compacted
// (and the director's hold on them released) at the end of the step. Holding listed nodes is
// what lets the walk visit each one with a plain pointer.
#include "engine/scene/director.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {

constexpr double kSlack = 1e-6;   // same slack as actions and timers

// The scene shown while one scene fades into the next. It draws the outgoing scene under a
// veil of `color` that thickens over the first half, then the incoming scene under a veil
// that thins over the second half. The director moves its clock.
class TransitionFade : public Scene {
 public:
  ScenePtr out, in;
  Color3B color;
  double duration = 0, elapsed = 0;
  bool swapped = false;   // the incoming scene has entered
  bool touchesWereOn = true;

  const char* getKindName() const override { return "transition"; }

  void visit(Renderer& renderer, const Affine& parentTransform, uint8_t parentOpacity) override {
    const double half = duration / 2;
    double veil;   // 0 clear .. 1 solid colour
    if (!swapped) {
      if (out) out->visit(renderer, parentTransform, parentOpacity);
      veil = half > 0 ? elapsed / half : 1.0;
    } else {
      if (in) in->visit(renderer, parentTransform, parentOpacity);
      veil = half > 0 ? 1.0 - (elapsed - half) / half : 0.0;
    }
    const uint8_t a = uint8_t(std::lround(std::clamp(veil, 0.0, 1.0) * 255.0));
    if (a == 0) return;
    const Size win = getDirector() ? getDirector()->getWinSize() : getContentSize();
    auto premul = [a](uint8_t c) { return uint8_t((unsigned(c) * a + 127u) / 255u); };
    const Color4B c{premul(color.r), premul(color.g), premul(color.b), a};
    const Quad q{{0.f, 0.f, c, 0.f, 1.f}, {win.width, 0.f, c, 1.f, 1.f},
                 {0.f, win.height, c, 0.f, 0.f}, {win.width, win.height, c, 1.f, 0.f}};
    renderer.drawQuad(renderer.whiteTexture(), q, BlendFunc::premultiplied());
    // The veil falls over what the scenes carried into the bands too, and only there.
    renderer.drawIntoBands(renderer.whiteTexture(), q, BlendFunc::premultiplied(), nullptr, BandReach::OverWhatReached);
  }

  // The incoming scene's pictures too: they are decoded while the old scene fades out.
  void collectWaitingPictures(std::vector<const Texture2D*>& pictures) const override {
    if (!swapped && out) out->collectWaitingPictures(pictures);
    if (in) in->collectWaitingPictures(pictures);
  }
};

}  // namespace

struct Director::Impl {
  struct Entry {
    Node* node = nullptr;   // null once the node has left
    NodePtr hold;
  };
  struct PhaseList {
    std::vector<Entry> entries;
    size_t dead = 0;
  };
  static constexpr int kPhases = 3;
  PhaseList lists[kPhases];   // actions, updates, timers
  // Holds of nodes that left a list during a step, released when the step ends.
  std::vector<NodePtr> released;
  bool deferRelease = false;
  bool sceneLeft = false;   // a scene was let go this step

  std::mutex queueMutex;
  std::vector<std::function<void()>> queue;

  ScenePtr running;
  ScenePtr pending;
  bool pendingTouchesOn = true;   // the switch as the request found it
  bool pendingFade = false;
  double pendingDuration = 0;
  Color3B pendingColor;
  std::shared_ptr<TransitionFade> fade;

  // What the last decode before a frame saw: new pictures or a new scene mean another.
  uint64_t picturesMade = 0;
  const Scene* picturesScene = nullptr;

  void compact() {
    for (int p = 0; p < kPhases; ++p) {
      PhaseList& list = lists[p];
      if (list.dead == 0) continue;
      size_t w = 0;
      for (size_t r = 0; r < list.entries.size(); ++r) {
        if (!list.entries[r].node) continue;
        if (w != r) list.entries[w] = std::move(list.entries[r]);
        list.entries[w].node->phaseSlot_[p] = uint32_t(w);
        ++w;
      }
      list.entries.resize(w);
      list.dead = 0;
    }
    // Last: a node ending here may take others with it, which leave their lists at once.
    std::vector<NodePtr> ending;
    ending.swap(released);
    ending.clear();
  }

  template <class Step>
  void walk(int phase, size_t count, Step&& step) {
    auto& entries = lists[phase].entries;   // may grow during the walk: index, never iterate
    for (size_t i = 0; i < count; ++i) {
      Node* node = entries[i].node;
      if (node && node->isRunning()) step(*node);
    }
  }
};

Director::Director(Renderer* renderer, Size windowPixels)
    : impl_(std::make_unique<Impl>()), renderer_(renderer), winSize_(windowPixels) {}

Director::~Director() {
  auto& m = *impl_;
  m.pending.reset();
  if (m.fade) {
    auto fade = m.fade;
    m.fade.reset();
    if (fade->swapped && fade->in) exitScene(*fade->in);
    if (!fade->swapped && fade->out) exitScene(*fade->out);
    exitScene(*fade);
  } else if (m.running) {
    exitScene(*m.running);
  }
  m.running.reset();
  m.deferRelease = false;
  for (auto& list : m.lists)
    for (auto& e : list.entries)
      if (e.node) e.node->phases_ = 0;
  for (auto& list : m.lists) list.entries.clear();
  m.released.clear();
}

void Director::enterScene(Scene& scene) {
  scene.enterTree(this);
}

void Director::exitScene(Scene& scene) {
  scene.exitTree();
  scene.cleanup();
  scene.forgetTouchListeners(*this);
}

void Director::runWithScene(ScenePtr scene) {
  if (!scene) {
    log("Director::runWithScene: no scene");
    return;
  }
  if (impl_->running) {
    log("Director::runWithScene: a scene already runs; replacing it at the next step");
    replaceScene(std::move(scene));
    return;
  }
  impl_->running = scene;
  enterScene(*scene);
  touches_.setRoot(scene.get());
}

void Director::replaceScene(ScenePtr scene) {
  if (!scene) {
    log("Director::replaceScene: no scene");
    return;
  }
  holdTouchesForSwap();
  impl_->pending = std::move(scene);
  impl_->pendingFade = false;
}

// The outgoing scene still runs until the next step swaps it out; a finger that reached it
// now could switch input off for its own departure, which never comes, and leave the new
// scene without input. So no new finger lands until the swap, which restores the switch
// as the request found it (the new scene, made just before, has set it).
void Director::holdTouchesForSwap() {
  auto& m = *impl_;
  m.pendingTouchesOn = touches_.isEnabled() || (m.pending && m.pendingTouchesOn) || (m.fade && m.fade->touchesWereOn);
  touches_.setEnabled(false);
}

void Director::replaceSceneWithFade(ScenePtr scene, float duration, Color3B color) {
  if (!scene) {
    log("Director::replaceSceneWithFade: no scene");
    return;
  }
  if (!std::isfinite(duration) || duration < 0.f) {
    log("Director::replaceSceneWithFade: duration %f refused; replacing without a fade", double(duration));
    duration = 0.f;
  }
  holdTouchesForSwap();
  impl_->pending = std::move(scene);
  impl_->pendingFade = duration > 0.f;
  impl_->pendingDuration = duration;
  impl_->pendingColor = color;
}

Scene* Director::getRunningScene() const { return impl_->running.get(); }

bool Director::isInTransition() const { return impl_->fade != nullptr; }

Scene* Director::getDestinationScene() const {
  if (impl_->pending) return impl_->pending.get();
  if (impl_->fade && impl_->fade->in) return impl_->fade->in.get();
  return impl_->running.get();
}

void Director::runOnMainThread(std::function<void()> work) {
  if (!work) return;
  std::lock_guard<std::mutex> lock(impl_->queueMutex);
  impl_->queue.push_back(std::move(work));
}

void Director::setStepPhases(Node* node, uint8_t phases) {
  if (!node) return;
  auto& m = *impl_;
  for (int p = 0; p < Impl::kPhases; ++p) {
    const uint8_t bit = uint8_t(1u << p);
    const bool has = node->phases_ & bit, wants = phases & bit;
    if (has == wants) continue;
    auto& list = m.lists[p];
    if (wants) {
      node->phaseSlot_[p] = uint32_t(list.entries.size());
      // A node not owned by a shared pointer is listed without a hold.
      NodePtr hold = node->weak_from_this().lock();
      if (!hold) hold = NodePtr(NodePtr(), node);
      list.entries.push_back({node, std::move(hold)});
      continue;
    }
    Impl::Entry& e = list.entries[node->phaseSlot_[p]];
    e.node = nullptr;
    if (m.deferRelease) m.released.push_back(std::move(e.hold));
    e.hold.reset();
    ++list.dead;
  }
  node->phases_ = phases;
}

void Director::applyPendingScene() {
  auto& m = *impl_;
  if (!m.pending) return;
  ScenePtr next = std::move(m.pending);
  m.pending.reset();

  // Whatever is on screen now becomes the outgoing scene; a fade still in progress is
  // dropped, keeping the scene it currently shows.
  ScenePtr showing = m.running;
  if (m.fade) {
    auto fade = m.fade;
    m.fade.reset();
    showing = fade->swapped ? fade->in : fade->out;
    touches_.setEnabled(fade->touchesWereOn);
    exitScene(*fade);
  }
  m.running = showing;

  if (!m.pendingFade) {
    if (m.running) {
      exitScene(*m.running);
      m.sceneLeft = true;
    }
    m.running = next;
    touches_.setEnabled(m.pendingTouchesOn);
    enterScene(*next);
    return;
  }
  auto fade = std::make_shared<TransitionFade>();
  fade->setName("TransitionFade");
  fade->out = m.running;
  fade->in = std::move(next);
  fade->color = m.pendingColor;
  fade->duration = m.pendingDuration;
  fade->touchesWereOn = m.pendingTouchesOn;
  touches_.setEnabled(false);
  m.fade = fade;
  m.running = fade;
  enterScene(*fade);
}

void Director::stepTransition(float dt) {
  auto& m = *impl_;
  if (!m.fade) return;
  auto fade = m.fade;
  fade->elapsed += dt;
  if (!fade->swapped && fade->elapsed + kSlack >= fade->duration / 2) {
    fade->swapped = true;
    if (fade->out) {
      exitScene(*fade->out);
      m.sceneLeft = true;
    }
    fade->out.reset();
    enterScene(*fade->in);
  }
  if (fade->swapped && fade->elapsed + kSlack >= fade->duration && m.fade == fade) {
    m.fade.reset();
    m.running = fade->in;
    touches_.setEnabled(fade->touchesWereOn);
    exitScene(*fade);
  }
}

void Director::runPhases(float dt) {
  auto& m = *impl_;
  // Fixed before the first phase: whatever joins a list during the step waits for the next.
  const size_t actions = m.lists[0].entries.size(), updates = m.lists[1].entries.size(),
               timers = m.lists[2].entries.size();
  m.walk(0, actions, [dt](Node& node) { node.stepActions(dt); });
  m.walk(1, updates, [dt](Node& node) { node.stepUpdate(dt); });
  m.walk(2, timers, [dt](Node& node) { node.stepTimers(dt); });
}

void Director::advance(float dt) {
  if (!animating_) return;
  if (!std::isfinite(dt) || dt < 0.f) {
    log("Director::advance: step %f refused", double(dt));
    return;
  }
  ++frames_;
  advancing_ = true;
  impl_->deferRelease = true;

  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(impl_->queueMutex);
    work.swap(impl_->queue);
  }
  for (auto& w : work) w();

  applyPendingScene();
  runPhases(dt);
  stepTransition(dt);
  time_ += dt;

  impl_->deferRelease = false;
  impl_->compact();
  if (impl_->sceneLeft) {
    // The scene's pictures are gone now (compact released the last holds on its nodes).
    impl_->sceneLeft = false;
    if (renderer_) renderer_->startAtlasOver();
#if defined(__GLIBC__)
    // A scene's pictures free tens of megabytes at once; glibc keeps freed pages mapped
    // until told, and a long session would carry the largest scene's peak for good.
    malloc_trim(0);
#endif
  }
  advancing_ = false;
  touches_.setRoot(getRunningScene());
}

void Director::decodeWaitingPictures(Scene& scene) {
  auto& m = *impl_;
  const uint64_t made = Texture2D::filesMade();
  if (made == m.picturesMade && &scene == m.picturesScene) return;
  m.picturesMade = made;
  m.picturesScene = &scene;
  std::vector<const Texture2D*> waiting;
  scene.collectWaitingPictures(waiting);
  Texture2D::loadAll(waiting);
}

void Director::drawFrame() {
  if (!renderer_) return;
  Scene* scene = getRunningScene();
  if (scene) decodeWaitingPictures(*scene);
  const int w = int(winSize_.width), h = int(winSize_.height);
  const WindowView window = hasWindowView_ ? windowView_ : WindowView{w, h, Rect(0.f, 0.f, winSize_.width, winSize_.height)};
  // A scene scaled below the frame (the host's view scale) is a smaller frame of its own:
  // what hangs below its edge stays hidden, and the band's colour fills what it leaves.
  const Rect frame(0.f, 0.f, winSize_.width, winSize_.height);
  const Rect sceneBox = scene ? scene->nodeToParentTransform().apply(frame) : frame;
  const bool shrunk = sceneBox.size.width < frame.size.width - 0.5f || sceneBox.size.height < frame.size.height - 0.5f;
  renderer_->beginFrame(w, h, shrunk ? window.band : Color4F{0.f, 0.f, 0.f, 1.f}, window);
  if (shrunk) renderer_->pushScissor(sceneBox);
  if (scene) scene->visit(*renderer_, Affine::identity(), 255);
  if (shrunk) renderer_->popScissor();
  renderer_->endFrame();
}

void Director::step(float dt) {
  if (!animating_) return;
  advance(dt);
  drawFrame();
}

}  // namespace eng
