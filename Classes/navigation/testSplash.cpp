/*
 * Shows the loading picture and label, then waits for the host. A timer set in init asks the host
 * to unpack through NativeInterface, while update polls the shared zipFlag each frame. The host's
 * callback sets that flag to 1; update takes it back to 0 and schedules RedirectLevel, which swaps
 * in MainScreen.
 */
#include "navigation/testSplash.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "navigation/MainScreen.h"
#include "shell/LookState.h"
#include "shell/NativeInterface.h"
#include "toolkit/SceneFlow.h"

#ifndef VELMORA_ARCHIVE_PASSWORD
#error "VELMORA_ARCHIVE_PASSWORD is a build setting of the game library"
#endif

eng::ScenePtr testSplash::createScene() { return flow::makeScene<testSplash>("testSplash"); }

void testSplash::init() {
  flow::reportScreen("testSplash");
  const eng::Size win = eng::Engine::get().director().getWinSize();
  // The window height divided by 1024: 1 at a height of 1024, 2 at 2048, where the label below
  // then sits at y = 400.
  const float s = win.height * 0.0009765625f;

  splash_ = eng::Sprite::create("Default~ipad.png");
  splash_->setPosition(win.width / 2.f, win.height / 2.f);
  splash_->setScale(s);
  // The couple stand close to the picture's edges: smeared, not mirrored upside down.
  splash_->setReachesIntoBands(true, eng::BandReach::Smear);
  addChild(splash_, 0);

  label_ = eng::Label::createWithSystemFont("Loading...", "Arial", 50.f, eng::Size{}, eng::TextHAlign::Left,
                                            eng::TextVAlign::Top);
  label_->setPosition(win.width / 768.f * 384.f, s * 200.f);
  label_->setScale(s);
  label_->setTextColor({255, 255, 255, 255});
  addChild(label_, 0);

  eng::log("getCashPath = %s", NativeInterface::getCashPath().c_str());

  // The splash takes touches only to keep track of them.
  eng::TouchListener listener;
  listener.onBegan = [this](const eng::Touch& t) { lastTouch_ = t.location; return true; };
  listener.onMoved = [this](const eng::Touch& t) { lastTouch_ = t.location; };
  listener.onEnded = [this](const eng::Touch& t) { lastTouch_ = t.location; };
  listener_ = flow::addTouchListener(this, std::move(listener));
  flow::setTouchEnabled(true);

  scheduleOnce([this](float) { unzipFile(); }, 1.5f, "unzipFile");
  scheduleUpdate();
}

void testSplash::unzipFile() { NativeInterface::unzipResources(VELMORA_ARCHIVE_PASSWORD); }

void testSplash::update(float) {
  // A failed exchange overwrites ready with the flag's current value, so it has to start at 1
  // again on each frame. A successful one turns 1 into 0 in a single atomic step, so one raised
  // flag schedules one redirect even when the host writes from another thread.
  int32_t ready = 1;
  if (look().zipFlag.compare_exchange_strong(ready, 0))
    scheduleOnce([this](float elapsed) { RedirectLevel(elapsed); }, 0.2f, "RedirectLevel");
}

void testSplash::RedirectLevel(float) {
  flow::prepareSceneChange();
  flow::replaceScene(MainScreen::createScene(), 0.f);
}
