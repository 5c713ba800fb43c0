/*
 * Plays the fire scene: the composed bride stands between a back and a front altar animation, and
 * after a delay she fades away while the altars play on. init builds it all in order, starting
 * with the hidden reference picture, because the altars and the bride are placed through it.
 * Touches on the layer are only logged. The way out is the settings menu, whose callback runs
 * RedirectLevel and returns to the level screen.
 */
#include "story/JoharView.h"

#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "navigation/LevelScreen.h"
#include "shell/LookState.h"
#include "toolkit/SceneFlow.h"

namespace {

// Both altars stand on this point of the reference frame, below the window's bottom edge.
constexpr eng::Vec2 kAltarPoint{384.f, -260.f};
constexpr eng::Vec2 kBrideOffset{0.f, 130.f};
// Drawing order from back to front; the bride's value has to stay between the other two for her to
// stand inside the altar.
constexpr int kBackZ = 1, kBrideZ = 22, kFrontZ = 50;

eng::Audio& audio() { return eng::Engine::get().audio(); }

}  // namespace

eng::ScenePtr JoharView::createScene() { return flow::makeScene<JoharView>("JoharView"); }

void JoharView::init() {
  flow::reportScreen("JoharView");
  const LookState& state = look();
  win_ = state.winSizeForx;
  sx_ = state.ScaleForX;
  sy_ = state.ScaleForY;
  eng::TouchListener listener;
  listener.onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
  listener.onEnded = [this](const eng::Touch& t) { onTouchEnded(t); };
  listener_ = flow::addTouchListener(this, std::move(listener));
  flow::setTouchEnabled(true);

  reference_ = eng::Sprite::create("Default~ipad.png");
  reference_->setPosition(win_.width / 2.f, win_.height / 2.f);
  reference_->setScale(sy_);
  // Never drawn, but its position and scale still serve to convert reference points into window
  // points.
  reference_->setVisible(false);
  addChild(reference_, -2);

  SettingsMenuConfig config = SettingsMenuConfig::forActivity(Activity::Johar);
  config.backToMap = [this](float e) { RedirectLevel(e); };
  settings_ = std::make_unique<SettingsMenu>(this, sx_, sy_, std::move(config));

  back_ = makeAltar("johar_back", kBackZ);
  back_->setBandSlot("backdrop");
  CreateGirl();
  front_ = makeAltar("johar_front", kFrontZ);
  for (const auto& [name, seconds] : front_->animations()) eng::log("animation= %s,%f", name.c_str(), double(seconds));

  audio().playEffect(kFireSound, true, 1.f, 0.f, 1.f);
  scheduleOnce([this](float e) { RemoveCharacter(e); }, kFadeAt, "RemoveCharacter");
}

// The opening once, then the loop for as long as the scene lasts. A skeleton that lacks
// either animation plays what it has (or stands still) and says so once.
std::shared_ptr<eng::SkeletonAnimation> JoharView::makeAltar(const std::string& name, int z) {
  auto altar = eng::SkeletonAnimation::create(name + ".json", name + ".atlas", 1.f);
  const bool opening = altar->setAnimation(0, "animation1", false);
  altar->setScale(sy_, sy_);
  addChild(altar, z);
  altar->setPosition(reference_->convertToWorldSpace(kAltarPoint));
  // Queued behind the opening on the same track; setting it directly would cut the opening off.
  const bool loop = altar->addAnimation(0, "animation2", true, 0.f);
  // Both calls' results count only for a valid skeleton, so one that is not valid is not reported
  // here as lacking animations.
  if (altar->isValid() && (!opening || !loop))
    eng::log("JoharView: %s.json has no %s; playing on without it", name.c_str(),
             !opening && !loop ? "animation1 or animation2" : !opening ? "animation1" : "animation2");
  return altar;
}

void JoharView::CreateGirl() {
  bride_ = composer::composeBride(look(), {this, kBrideZ, kBrideOffset, false, false, reference_.get()});
}

// Fades the bride's layers one by one rather than their container, which stays in the scene.
// RemoveSelf comes last in the sequence, so a layer goes only once its opacity has reached 0.
void JoharView::RemoveCharacter(float) {
  // A copy: each layer leaves the container when its own fade is over.
  const std::vector<eng::NodePtr> layers = bride_.container->getChildren();
  for (const eng::NodePtr& layer : layers)
    layer->runAction(eng::Sequence::create({eng::FadeTo::create(kFadeSeconds, 0), eng::RemoveSelf::create()}));
}

bool JoharView::onTouchBegan(const eng::Touch&) { return !look().isPreviewOn; }

void JoharView::onTouchEnded(const eng::Touch& touch) {
  const eng::Vec2 p = convertToNodeSpace(touch.location);
  eng::log("Vec2(%.0f,%.0f)", double(p.x), double(p.y));
}

// Stops the fire sound started in init before the next scene takes over.
void JoharView::RedirectLevel(float) {
  flow::prepareSceneChange();
  audio().stopAllEffects();
  flow::replaceScene(LevelScreen::createScene(), 0.5f);
}
