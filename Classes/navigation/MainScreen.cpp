/*
 * Shows the opening screen with a blinking bride, a play button and a settings button that folds
 * three more buttons in and out. The scene is built from one table, and the reference picture in
 * it is placed early because its transform yields the points where the buttons rest and travel.
 * Touches go through one handler, which uses the settings button's tag as the open or closed state
 * and its count of running actions as a lock during the fold. The sound switches write to the
 * shared look state, which init reads to choose their pictures. Play leads to the activity map
 * after one second.
 */
#include "navigation/MainScreen.h"

#include <cfloat>

#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "navigation/LevelScreen.h"
#include "shell/LookState.h"
#include "shell/NativeInterface.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"

namespace {

struct PointRow {
  MainScreen::Point id;
  float x, y;   // in the reference picture's pixels
};

// The rows may stand in any order, as each result is stored under its id. HomePoint is where the
// settings button sits and where the folded buttons wait hidden beneath it.
constexpr PointRow kPoints[] = {
    {MainScreen::PlayPoint, 384, 154},   {MainScreen::HomePoint, 64, 164},
    {MainScreen::RatePoint, 64, 714},    {MainScreen::EffectsPoint, 64, 494},
    {MainScreen::MusicPoint, 64, 384},
};

enum class Kind { Sprite, Particle, Layer };
enum class Place { WindowCentre, Window, Ref, Origin };   // Window: design point x (sx, sy)
// SX and SY scale both axes by one factor and so keep a picture's proportions, while SXSY
// stretches it with the window. In a 768 by 2048 window sx is 1 and sy is 2: an SX button keeps
// its size, an SXSY node becomes twice as tall.
enum class Scale { One, SX, SY, SXSY };
enum class Switch { None, Music, Effects };   // picture chosen by a sound switch

struct NodeRow {
  MainScreen::NodeId id;
  Kind kind;
  const char* file;
  const char* fileOff;   // for the switches: the picture while off
  Switch sw;
  Place place;
  float x, y;            // Window: design point
  int z;
  Scale scale;
  bool inCharacterLayer;
  bool hidden;
  // -1 means that no tag is set on the node.
  int tag;
  // Read for Ref rows only, which have to name a point: the default is the count, not a point.
  MainScreen::Point at = MainScreen::kPointCount;   // Ref: which reference point
};

// In creation order.
constexpr NodeRow kNodes[] = {
    {MainScreen::Background, Kind::Sprite, "default_bg.png", nullptr, Switch::None, Place::WindowCentre, 0, 0, 0, Scale::SY, false, false, -1},
    {MainScreen::Reference, Kind::Sprite, "dressup_char.png", nullptr, Switch::None, Place::WindowCentre, 0, 0, 0, Scale::SXSY, false, true, -1},
    {MainScreen::Sparkles, Kind::Particle, "bg_sparkle.plist", nullptr, Switch::None, Place::WindowCentre, 0, 0, 0, Scale::SXSY, false, false, -1},
    {MainScreen::Glitter, Kind::Particle, "bg.plist", nullptr, Switch::None, Place::WindowCentre, 0, 0, 0, Scale::SXSY, false, false, -1},
    {MainScreen::CharacterLayer, Kind::Layer, nullptr, nullptr, Switch::None, Place::Origin, 0, 0, 0, Scale::One, false, false, -1},
    {MainScreen::Bride, Kind::Sprite, "default_char.png", nullptr, Switch::None, Place::Window, 384, 298, 1, Scale::SY, true, false, -1},
    {MainScreen::EyesOpen, Kind::Sprite, "default_char_eye_open.png", nullptr, Switch::None, Place::Window, 373, 478.5f, 1, Scale::SY, true, false, -1},
    {MainScreen::EyesClosed, Kind::Sprite, "default_char_eye_close.png", nullptr, Switch::None, Place::Window, 373, 478.5f, 1, Scale::SY, true, true, -1},
    {MainScreen::Title, Kind::Sprite, "default_title.png", nullptr, Switch::None, Place::Window, 390, 844.5f, 0, Scale::SX, false, false, -1},
    {MainScreen::PlayButton, Kind::Sprite, "btn_play.png", nullptr, Switch::None, Place::Ref, 0, 0, 0, Scale::SX, false, false, -1, MainScreen::PlayPoint},
    {MainScreen::SettingsButton, Kind::Sprite, "btn_game_settings.png", nullptr, Switch::None, Place::Ref, 0, 0, 50, Scale::SX, false, false, MainScreen::kFoldedIn, MainScreen::HomePoint},
    {MainScreen::RateButton, Kind::Sprite, "btn_rate.png", nullptr, Switch::None, Place::Ref, 0, 0, 0, Scale::SX, false, true, -1, MainScreen::HomePoint},
    {MainScreen::MusicSwitch, Kind::Sprite, "btn_game_music_on.png", "btn_game_music_off.png", Switch::Music, Place::Ref, 0, 0, 0, Scale::SX, false, true, -1, MainScreen::HomePoint},
    {MainScreen::EffectsSwitch, Kind::Sprite, "btn_game_Effect_on.png", "btn_game_Effect_off.png", Switch::Effects, Place::Ref, 0, 0, 0, Scale::SX, false, true, -1, MainScreen::HomePoint},
};
// This checks the number of rows, not their ids. A repeated id would still pass and leave another
// entry of nodes_ empty.
static_assert(std::size(kNodes) == MainScreen::kNodeCount);

// The fold-out: each button waits, shows, fades in and springs to its point.
struct FoldRow {
  MainScreen::NodeId id;
  MainScreen::Point to;
  float wait;
};
// The last button to arrive sets the length of the lock in foldOut: 0.4 s wait, 0.1 s fade and 1 s
// move make 1.5 s. A longer wait here needs a longer lock there.
constexpr FoldRow kFold[] = {
    {MainScreen::RateButton, MainScreen::RatePoint, 0.f},
    {MainScreen::EffectsSwitch, MainScreen::EffectsPoint, 0.3f},
    {MainScreen::MusicSwitch, MainScreen::MusicPoint, 0.4f},
};

// These get the idle animation, the single action that idle() expects to find on a button at rest.
constexpr MainScreen::NodeId kIdleButtons[] = {MainScreen::SettingsButton, MainScreen::RateButton,
                                               MainScreen::MusicSwitch, MainScreen::EffectsSwitch};

void playEffect(const char* name) { eng::Engine::get().audio().playEffect(name, false, 1.f, 0.f, 1.f); }

// The box is in the parent's coordinates and p in this layer's, so this suits direct children of
// the screen only. Visibility is not looked at, so callers must rule out hidden buttons
// themselves.
bool hit(const eng::Node* node, eng::Vec2 p) { return node->getBoundingBox().containsPoint(p); }
// Idle: the only thing it runs is its idle animation.
bool idle(const eng::Node* node) { return node->getNumberOfRunningActions() == 1; }

}  // namespace

eng::ScenePtr MainScreen::createScene() { return flow::makeScene<MainScreen>("MainScreen"); }

void MainScreen::init() {
  flow::reportScreen("MainScreen");
  NativeInterface::showMoreButton(2);

  const eng::Size win = eng::Engine::get().director().getWinSize();
  // Design points refer to a 768 by 1024 window. At 1536 by 2048 both factors are 2, and the
  // title's point (390, 844.5) lands at (780, 1689).
  sx_ = win.width / 768.f;
  sy_ = win.height / 1024.f;
  const eng::Vec2 centre{win.width / 2.f, win.height / 2.f};
  const LookState& state = look();

  // Row order matters beyond drawing: the Reference row must come before every Ref row, and
  // CharacterLayer before the rows placed inside it.
  for (const NodeRow& row : kNodes) {
    eng::NodePtr node;
    switch (row.kind) {
      case Kind::Sprite: {
        const char* file = row.file;
        if (row.sw == Switch::Music && !state.IsBgMusic) file = row.fileOff;
        if (row.sw == Switch::Effects && !state.isEffectOn) file = row.fileOff;
        node = eng::Sprite::create(file);
        break;
      }
      case Kind::Particle: node = eng::ParticleSystem::create(row.file); break;
      case Kind::Layer: node = eng::Layer::create(); break;
    }
    switch (row.place) {
      case Place::WindowCentre: node->setPosition(centre); break;
      case Place::Window: node->setPosition(row.x * sx_, row.y * sy_); break;
      // Filled in when the Reference row was handled, further down in this same loop.
      case Place::Ref: node->setPosition(points_[row.at]); break;
      case Place::Origin: node->setPosition(0.f, 0.f); break;
    }
    switch (row.scale) {
      case Scale::One: break;
      case Scale::SX: node->setScale(sx_); break;
      case Scale::SY: node->setScale(sy_); break;
      case Scale::SXSY: node->setScale(sx_, sy_); break;
    }
    if (row.hidden) node->setVisible(false);
    if (row.tag != -1) node->setTag(row.tag);
    eng::Node* parent = row.inCharacterLayer ? nodes_[CharacterLayer].get() : this;
    parent->addChild(node, row.z);
    nodes_[row.id] = node;
    if (row.id == Background) static_cast<eng::Sprite&>(*node).setReachesIntoBands(true);

    // The conversion uses the node's position, scale and parent, so it has to follow the steps
    // above. Being hidden does not affect it.
    if (row.id == Reference) {
      // The reference picture's own pixels, through its transform, give the five points.
      for (const PointRow& p : kPoints) points_[p.id] = node->convertToWorldSpace({p.x, p.y});
    }
  }

  // The bride closes her eyes for 0.2 s every 3.2 s.
  nodes_[EyesOpen]->runAction(eng::RepeatForever::create(eng::Sequence::create({
      eng::DelayTime::create(3.f), eng::Hide::create(), eng::DelayTime::create(0.2f), eng::Show::create()})));
  // Both loops last 3.2 s with the same two delays. Changing a delay in one alone would let the
  // open and closed eyes drift out of step.
  nodes_[EyesClosed]->runAction(eng::RepeatForever::create(eng::Sequence::create({
      eng::DelayTime::create(3.f), eng::Show::create(), eng::DelayTime::create(0.2f), eng::Hide::create()})));

  nodes_[Title]->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::RotateTo::create(3.f, 2.f), eng::RotateTo::create(3.f, -2.f)})));

  eng::Node* play = nodes_[PlayButton].get();
  // The touch handler accepts play only at exactly 255.
  play->setOpacity(255);
  play->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::RotateTo::create(1.f, 2.f), eng::RotateTo::create(1.f, -2.f)})));
  // Runs beside the tilt above, since one changes scale and the other rotation. A round takes 10.3
  // s: the 0.3 s pause, then five pulses of 2 s each.
  play->runAction(eng::RepeatForever::create(eng::Sequence::create({
      eng::DelayTime::create(0.3f),
      eng::Repeat::create(eng::Sequence::create({
                              eng::easeElasticIn(eng::ScaleTo::create(1.f, 0.9f * sx_, sx_), 0.3f),
                              eng::easeElasticOut(eng::ScaleTo::create(1.f, sx_, sx_), 0.3f),
                          }),
                          5),
  })));

  for (NodeId id : kIdleButtons) nodes_[id]->runAction(idleAnimation(sx_, 2.f + 4.f * randomUnit()));

  flow::setTouchEnabled(true);
  // "Began" does everything; "ended" does nothing here.
  listener_ = flow::addTrackingTouchHandler(
      this, [this](const eng::Touch& t) { return onTouchBegan(t); }, lastTouch_, /*trackEnd=*/false);
}

bool MainScreen::onTouchBegan(const eng::Touch& touch) {
  const eng::Vec2 p = convertToNodeSpace(touch.location);
  lastTouch_ = p;
  eng::Node* settings = nodes_[SettingsButton].get();
  // While a fold is running the settings button has a second action, so the whole screen ignores
  // new touches, play included.
  if (!idle(settings)) return false;

  eng::Node* play = nodes_[PlayButton].get();
  // True while the extra buttons are out, despite the name. The tag changes when a fold starts,
  // but the check above holds touches back until it ends.
  const bool folded = settings->getTag() == kFoldedOut;
  if (hit(play, p) && play->getOpacity() == 255) {
    playEffect("btn_play.mp3");
    flow::setTouchEnabled(false);
    // One step below full opacity is invisible to the eye but fails the test above, so play cannot
    // start a second redirect.
    play->setOpacity(254);
    auto burst = AddParticle(this, "RightSel.plist", play->getPosition(), false, true, 0);
    burst->setScale(sx_, sy_);
    play->runAction(pressAnimation(sx_, 0.1f));
    scheduleOnce([this](float elapsed) { RedirectLevel(elapsed); }, 1.0f, "RedirectLevel");
  } else if (hit(settings, p)) {
    playEffect("btn.mp3");
    if (folded)
      foldIn();
    else
      foldOut();
  } else if (eng::Node* rate = nodes_[RateButton].get(); hit(rate, p) && idle(rate) && folded) {
    // The idle test in this branch keeps a second tap from asking again while the press animation
    // is still running.
    playEffect("btn.mp3");
    NativeInterface::showRatePrompt();
    rate->runAction(pressAnimation(sx_, 0.1f));
  } else if (hit(nodes_[MusicSwitch].get(), p) && folded) {
    playEffect("btn.mp3");
    nodes_[MusicSwitch]->runAction(pressAnimation(sx_, 0.1f));
    toggleMusic();
  } else if (hit(nodes_[EffectsSwitch].get(), p) && folded) {
    playEffect("btn.mp3");
    nodes_[EffectsSwitch]->runAction(pressAnimation(sx_, 0.1f));
    toggleEffects();
  }
  // A touch that hits no button is claimed as well.
  return true;
}

void MainScreen::foldOut() {
  eng::Node* settings = nodes_[SettingsButton].get();
  // Adds the second action that makes idle() false for the length of the fold.
  settings->runAction(busyFor(1.5f));
  settings->setTag(kFoldedOut);
  for (const FoldRow& row : kFold) {
    nodes_[row.id]->runAction(eng::Sequence::create({
        eng::DelayTime::create(row.wait),
        eng::Show::create(),
        eng::FadeIn::create(0.1f),
        eng::easeElasticOut(eng::MoveTo::create(1.f, points_[row.to]), 0.3f),
    }));
  }
}

void MainScreen::foldIn() {
  eng::Node* settings = nodes_[SettingsButton].get();
  // The fold-in takes 0.6 s, a 0.5 s move and a 0.1 s fade, so this lock outlasts it by 0.1 s.
  settings->runAction(busyFor(0.7f));
  settings->setTag(kFoldedIn);
  for (const FoldRow& row : kFold) {
    // The fade runs after the button is hidden, so it is not seen. It leaves the opacity at zero,
    // from which the next fold-out fades in.
    nodes_[row.id]->runAction(eng::Sequence::create({
        eng::easeBounceOut(eng::MoveTo::create(0.5f, points_[HomePoint])),
        eng::Hide::create(),
        eng::FadeOut::create(0.1f),
    }));
  }
}

void MainScreen::toggleMusic() {
  LookState& state = look();
  auto* sw = static_cast<eng::Sprite*>(nodes_[MusicSwitch].get());
  if (state.IsBgMusic) {
    // Only the volume changes; the track is not stopped here.
    eng::Engine::get().audio().setBackgroundMusicVolume(0.f);
    sw->setTexture("btn_game_music_off.png");
    state.IsBgMusic = false;
  } else {
    eng::Engine::get().audio().setBackgroundMusicVolume(1.f);
    state.IsBgMusic = true;
    sw->setTexture("btn_game_music_on.png");
  }
}

void MainScreen::toggleEffects() {
  LookState& state = look();
  auto* sw = static_cast<eng::Sprite*>(nodes_[EffectsSwitch].get());
  if (!state.isEffectOn) {
    eng::Engine::get().audio().setEffectsVolume(1.f);
    state.isEffectOn = true;
    sw->setTexture("btn_game_Effect_on.png");
  } else {
    eng::Engine::get().audio().setEffectsVolume(FLT_MIN);   // near-silent, never 0
    sw->setTexture("btn_game_Effect_off.png");
    state.isEffectOn = false;
  }
}

// Runs one second after the tap on play, with touch already switched off. The map scene is created
// only now, and a fade of 0 swaps it in at once.
void MainScreen::RedirectLevel(float) {
  flow::prepareSceneChange();
  flow::replaceScene(LevelScreen::createScene(), 0.f);
}
