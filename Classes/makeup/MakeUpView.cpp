// The make-up scene's layout and its step flow: the bride's layers from the look state, the
// panels, the step layers and arrows, the thumbnail lists, the settings menu and the tints;
// then the arrows, the category buttons, the paging, the thumbnail taps with their flight and
// ApplyItem, and the way out. The drag tools are in MakeUpTools.cpp.
#include "makeup/MakeUpView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "dressup/DressupView.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "makeup/MakeUpTables.h"
#include "navigation/LevelScreen.h"
#include "shell/LookState.h"
#include "toolkit/GameActions.h"
#include "toolkit/HueManger.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"

using namespace makeup;

namespace {

using SceneFactory = eng::ScenePtr (*)();

// Where changeScreen leads: the map (with a fade) or, from the done button, the bride's
// dress-up at once.
struct TargetRow {
  SceneFactory open;
  float fade;
};
constexpr TargetRow kToMap{&LevelScreen::createScene, 0.5f};
constexpr TargetRow kToDressup{&DressupView::createScene, 0.f};

constexpr float kSlideSeconds = 1.f;
// Equals the 0.5 second flights in MoveItem and MoveParticle, so ApplyItem changes the bride just
// as the flying picture arrives. Change the two together.
constexpr float kApplyDelay = 0.5f;
constexpr float kLeaveDelay = 1.5f;
// Must stay below the 200 that stepArrowTapped asks for: the dimmed opacity is also what makes an
// arrow refuse taps.
constexpr uint8_t kArrowOff = 150;
constexpr uint8_t kPagingOff = 100;

void playEffect(const std::string& name) { eng::Engine::get().audio().playEffect(name, false, 1.f, 0.f, 1.f); }

// The point in the node's parent space: what the player sees the node cover.
bool hits(const eng::Node* node, eng::Vec2 world) {
  // getBoundingBox is expressed in the parent's space, so the world point is converted through the
  // parent and not through the node itself. Visibility plays no part here, which is why
  // onTouchBegan tests the shown step and the controls separately.
  const eng::Node* parent = node->getParent();
  const eng::Vec2 p = parent ? parent->convertToNodeSpace(world) : world;
  return node->getBoundingBox().containsPoint(p);
}

// The endless repeat counts as one running action. stepArrowTapped and turnPage tell an idle
// button from a busy one by that count, so another lasting action on an arrow would block its
// taps.
std::shared_ptr<eng::RepeatForever> pulse(float sy, float half) {
  return eng::RepeatForever::create(pressAnimation(sy, half));
}

// Open and closed layers run mirrored cycles of the same 3.2 seconds: the open one hides for the
// 0.2 seconds in which the closed one shows. Started together, they alternate without a gap.
std::shared_ptr<eng::RepeatForever> blink(bool open) {
  eng::FiniteActionPtr first = open ? eng::FiniteActionPtr(eng::Hide::create()) : eng::Show::create();
  eng::FiniteActionPtr second = open ? eng::FiniteActionPtr(eng::Show::create()) : eng::Hide::create();
  return eng::RepeatForever::create(
      eng::Sequence::create({eng::DelayTime::create(3.f), first, eng::DelayTime::create(0.2f), second}));
}

const ChoiceRow* choiceFor(int category) {
  for (const ChoiceRow& row : kChoices)
    if (row.category == category) return &row;
  return nullptr;
}

// What ApplyItem changes on the bride, by category. A row whose number is 0 changes nothing.
struct ApplyRow {
  // One category may have several rows, and ApplyItem carries out each of them. The number is a
  // pointer to a LookState field, so the row reads whatever the last tap stored there.
  int category;
  MakeUpView::Part part;
  const char* pattern;        // null: the picture stays
  int32_t LookState::*number;
  bool withLashSet;           // the pattern takes (WhichEyelash, number)
  bool show;
  int opacity;                // -1: unchanged
};
// Eyelashes need three rows: the open lashes get the new picture and become visible and opaque,
// the plain lashes fade to 0, and the closed lashes change picture without being shown, since
// their visibility belongs to the blink. With set 2 and number 5 the open picture is
// makeup_eye_lashes_2_5_open.png.
constexpr ApplyRow kApply[] = {
    {M::kHair, M::HairBack, "makeup_hair_%d_back.png", &LookState::HairNo, false, true, -1},
    {M::kHair, M::HairFront, "makeup_hair_%d.png", &LookState::HairNo, false, false, 255},
    {M::kEyeColour, M::EyeColourLayer, "makeup_eye_color_%d.png", &LookState::LensNo, false, false, -1},
    {M::kEyelashes, M::LashesOpen, "makeup_eye_lashes_%d_%d_open.png", &LookState::EyelashNo, true, true, 255},
    {M::kEyelashes, M::PlainLashes, nullptr, &LookState::EyelashNo, false, false, 0},
    {M::kEyelashes, M::LashesClosed, "makeup_eye_lashes_%d_%d_close.png", &LookState::EyelashNo, true, false, -1},
    {M::kEyeShadow, M::EyeShadowLayer, "makeup_eyeshadow_%d.png", &LookState::EyeShadowNo, false, true, 255},
    {M::kCheekGlow, M::CheekGlowLayer, "makeup_cheekglow_%d.png", &LookState::GlowNo, false, true, 255},
    {M::kEarrings, M::EarringsLayer, "makeup_earring_%d.png", &LookState::EarringNo, false, true, 255},
    {M::kCrown, M::CrownLayer, "makeup_crown_%d.png", &LookState::CrownNo, false, true, 255},
    {M::kNecklace, M::NecklaceLayer, "makeup_necklace_%d.png", &LookState::NeckLaceNo, false, true, 255},
    {M::kBindi, M::BindiLayer, "makeup_bindi_%d.png", &LookState::BindiNo, false, true, 255},
    {M::kNoseRing, M::NoseRingLayer, "makeup_nose_ring_%d.png", &LookState::NoseRingNo, false, true, 255},
};

}  // namespace

eng::ScenePtr MakeUpView::createScene() { return flow::makeScene<MakeUpView>("MakeUpView"); }

// Gives null when the part was built as another kind of node, so callers that pass a part from a
// table have to check the result.
eng::Sprite* MakeUpView::sprite(Part p) const { return dynamic_cast<eng::Sprite*>(parts_[p].get()); }

// Null also when makeCanvas failed, because buildBride then stores a plain node in the canvas's
// place.
eng::RenderTexture* MakeUpView::canvas(Part p) const { return dynamic_cast<eng::RenderTexture*>(parts_[p].get()); }

eng::Sprite* MakeUpView::thumb(ThumbList list, int index) const {
  // Lists are numbered from their row's first, not from zero: with first at 1, index 1 is slot 0.
  // An index outside the list gives null.
  const int at = index - kThumbs[list].first;
  if (at < 0 || at >= static_cast<int>(thumbs_[list].size())) return nullptr;
  return thumbs_[list][at].get();
}

// Face coordinates are points on the hidden reference picture, so they follow its position and
// scale. faceRef_ has to be placed and scaled before this is called.
eng::Vec2 MakeUpView::face(float x, float y) const { return faceRef_->convertToWorldSpace({x, y}); }

bool MakeUpView::isStepShown(int step) const {
  // A step counts as shown when its layer rests at exactly y 0. Parked layers lie far below, and
  // step 1 does not count while its opening slide has it at another height. Placing a layer even
  // slightly off zero would disable its buttons.
  return step >= 1 && step <= kSteps && steps_[step - 1]->getPosition().y == 0.f;
}

// The bottom panel stands for the whole set of controls, because showControls switches it together
// with the arrows and step layers.
bool MakeUpView::controlsShown() const { return bottomPanel_->isVisible(); }

// --- layout ---------------------------------------------------------------------------------

void MakeUpView::init() {
  flow::reportScreen("MakeUpView");
  const LookState& state = look();
  win_ = state.winSizeForx;
  // The stored size is used when both sides are positive; otherwise the director's size replaces
  // it before the scales are derived.
  if (win_.width <= 0 || win_.height <= 0) win_ = eng::Engine::get().director().getWinSize();
  // Layout figures are given for a 768 by 1024 screen. A window of 1536 by 2048 gives 2 for both
  // scales; other proportions make the two differ, so each node has to pick the one that suits it.
  sx_ = win_.width / 768.f;
  sy_ = win_.height / 1024.f;
  currentStep = 1;
  currentCategory = kHair;

  brush_ = createSprite(this, "fire.png", {50000.f, 50000.f}, -1, -1000);
  brush_->setScale(0.4f * sy_);
  // Zero for the source and one minus source alpha for the target makes the brush erase: it adds
  // no colour and keeps the target times (1 - alpha). Alpha 1 clears a pixel, alpha 0.5 leaves
  // half of it.
  brush_->setBlendFunc({eng::BlendFactor::Zero, eng::BlendFactor::OneMinusSrcAlpha});
  // Comes before buildBride and startBlink, which place nodes through face().
  faceRef_ = createSprite(this, "makeup_char.png", design(384, 512), -1, -5);
  faceRef_->setScale(sy_);
  faceRef_->setVisible(false);

  // The order matters: startBlink and applyTints work on the parts made here, and buildThumbnails
  // hangs its sprites on the side panel made by buildPanels.
  buildBride();
  buildPanels();
  buildDragSprites();
  startBlink();
  buildThumbnails();
  buildSettings();
  applyTints();

  eng::TouchListener listener;
  listener.onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
  listener.onMoved = [this](const eng::Touch& t) { onTouchMoved(t); };
  listener.onEnded = [this](const eng::Touch& t) { onTouchEnded(t); };
  // A cancelled touch ends like a lifted finger, so a drag is not left open when the system takes
  // the touch away.
  listener.onCancelled = [this](const eng::Touch& t) { onTouchEnded(t); };
  listener_ = flow::addTouchListener(this, std::move(listener));
  flow::setTouchEnabled(true);
  scheduleUpdate();

  HideAllscrolls(0.f);
  // HideAllscrolls has just shrunk every list to zero, so the thumbnails of the starting category
  // are scaled up after it, not before.
  for (auto& hair : thumbs_[HairThumbs]) hair->setScale(sx_);
  sidePanel_->setPosition(5555.f, 0.f);
  sidePanel_->runAction(eng::easeBounceInOut(eng::MoveTo::create(0.1f, {0.f, 0.f})));
  // HideAllscrolls enables the next-page arrow without looking at the list; this sets both arrows
  // by the real page count.
  updatePagingArrows();
}

void MakeUpView::buildBride() {
  const LookState& state = look();
  for (const BrideRow& row : kBride) {
    const eng::Vec2 at = row.at == At::Face ? face(row.x, row.y) : design(row.x, row.y);
    eng::NodePtr node;
    switch (row.kind) {
      case Kind::Particles: node = eng::ParticleSystem::create(row.file); break;
      case Kind::Canvas: {
        PaintedFeature& feature = row.id == BrowCanvas ? brows_ : lips_;
        // The canvas is made from a sprite built earlier, so in kBride the copied part must come
        // before its canvas row.
        feature.sprite = std::static_pointer_cast<eng::Sprite>(parts_[row.copies]);
        feature.canvas = makeCanvas(*feature.sprite, win_);
        // An empty node stands in when no canvas could be made, so the steps below and later users
        // of parts_ still find a node.
        node = feature.canvas ? eng::NodePtr(feature.canvas) : eng::Node::create();
        break;
      }
      case Kind::Sprite: {
        // Each sprite starts with picture 1. The look state then replaces it, so a number below 1
        // under Swap or Lashes leaves picture 1 in place.
        auto sprite = eng::Sprite::create(numbered(row.file, 1));
        const char* pattern = row.lookPattern ? row.lookPattern : row.file;
        switch (row.look) {
          case Look::None: break;
          case Look::Swap:
            if (state.*row.item >= 1) sprite->setTexture(numbered(pattern, state.*row.item));
            break;
          case Look::ShowOrClear:
            if (state.*row.item >= 1) {
              sprite->setTexture(numbered(pattern, state.*row.item));
              sprite->setOpacity(255);
            } else {
              // Nothing chosen yet: the layer is made transparent, not hidden. ApplyItem sets the
              // opacity as well as the picture when an item is picked later.
              sprite->setOpacity(0);
            }
            break;
          case Look::Flag: sprite->setOpacity(state.*row.flag ? 255 : 0); break;
          case Look::Lashes:
            if (state.EyelashNo >= 1) sprite->setTexture(numbered(pattern, state.WhichEyelash, state.EyelashNo));
            break;
        }
        node = sprite;
        break;
      }
    }
    node->setPosition(at);
    switch (row.scale) {
      case Scale::SY: node->setScale(sy_); break;
      case Scale::SXSY: node->setScale(sx_, sy_); break;
      case Scale::SX: node->setScale(sx_); break;
      case Scale::SY091: node->setScale(0.91f * sy_); break;
      case Scale::None: break;
    }
    if (row.hidden) node->setVisible(false);
    // Runs after the look state was applied, so a row marked transparent starts at opacity 0 even
    // if the switch above set 255.
    if (row.transparent) node->setOpacity(0);
    addChild(node, row.z);
    parts_[row.id] = node;
  }
  // The cast is unchecked and relies on the Background row being of kind Sprite.
  static_cast<eng::Sprite&>(*parts_[Background]).setReachesIntoBands(true);
}

void MakeUpView::buildPanels() {
  // Starts far to the right, out of view; init slides it in once the thumbnails are on it.
  sidePanel_ = eng::Layer::create();
  sidePanel_->setPosition(5555.f, 0.f);
  addChild(sidePanel_, 49);
  createSprite(sidePanel_.get(), "side_panel.png", design(708.27f, 610.313f), -1, 0)->setScale(sy_);
  auto pagingItem = [this](const char* image, float y, void (MakeUpView::*handler)(eng::MenuItem*)) {
    eng::MenuItemPtr item = eng::MenuItemImage::create(image, image);
    item->setCallback([this, handler](eng::MenuItem* sender) { (this->*handler)(sender); });
    item->setPosition(design(708.24f, y));
    item->setScale(sx_);
    // The page arrows share their pictures with the bottom panel's left/right arrows; turned a
    // quarter clockwise they point the way this column moves: down for the next page, up for
    // the previous one. The square picture keeps its box, so the tap stays where it was.
    item->setRotation(90.f);
    item->runAction(pulse(sy_, 1.f));
    // Both page arrows start disabled, as the lists they page through do not exist yet.
    setPagingItem(item.get(), false);
    return item;
  };
  pageNext_ = pagingItem("btn_next.png", 288.226f, &MakeUpView::buttonNext);
  pageBack_ = pagingItem("btn_back.png", 928.929f, &MakeUpView::buttonPrev);
  auto menu = eng::Menu::create({pageNext_, pageBack_});
  // With the menu at the origin, the items' design positions hold directly in the side panel's
  // space.
  menu->setPosition(0.f, 0.f);
  sidePanel_->addChild(menu, 200);

  probe_ = createSprite(this, "Yellow.png", {win_.width + 5000.f * sx_, win_.height / 2.f}, -1, 1000);
  probe_->setScale(sx_);
  probe_->setVisible(false);

  bottomPanel_ = createSprite(this, "bottom_panel.png", design(384, -916.974f), -1, 49);
  bottomPanel_->setScale(sx_, sy_);
  bottomPanel_->runAction(eng::easeBounceInOut(eng::MoveTo::create(kSlideSeconds, design(384, 76.026f))));

  for (auto& layer : steps_) {
    layer = eng::Layer::create();
    // All steps are parked below the window; moving a layer to y 0 is what shows its step. The
    // buttons are children of their step's layer and move with it.
    layer->setPosition(0.f, -1500.f * sy_);
    addChild(layer, 50);
  }
  for (const ButtonRow& row : kButtons) {
    // Steps are numbered from 1 and the array from 0, hence the minus one.
    auto button = createSprite(steps_[row.step - 1].get(), row.image, design(row.x, row.y), -1, 0);
    switch (row.scale) {
      case Scale::SX: button->setScale(sx_); break;
      case Scale::SY091: button->setScale(0.91f * sy_); break;
      default: button->setScale(sy_); break;
    }
    buttons_[row.id] = button;
  }
  buttons_[DoneButton]->runAction(pulse(sy_, 0.5f));
  steps_[0]->setPosition(0.f, -916.f);
  steps_[0]->runAction(eng::easeBounceInOut(eng::MoveTo::create(kSlideSeconds, {0.f, 0.f})));

  auto arrow = [this](const char* image, float x) {
    auto sprite = createSprite(this, image, design(x, 134.328f), -1, 50);
    sprite->setScale(sy_);
    // The arrow appears when the one second slide of the panels is over. Until then this sequence
    // runs beside the pulse, so the arrow has two running actions and stepArrowTapped turns taps
    // away.
    sprite->runAction(eng::Sequence::create({eng::Hide::create(), eng::DelayTime::create(1.f), eng::Show::create()}));
    sprite->runAction(pulse(sy_, 1.f));
    return sprite;
  };
  nextArrow_ = arrow("btn_next.png", 716.838f);
  prevArrow_ = arrow("btn_back.png", 51.162f);
}

void MakeUpView::buildDragSprites() {
  for (const DragRow& row : kDrags) {
    auto sprite = row.image ? eng::Sprite::create(row.image) : eng::Sprite::create();
    // Some rows hold plain window coordinates, which must not go through the design scaling.
    sprite->setPosition(row.unscaled ? eng::Vec2{row.x, row.y} : design(row.x, row.y));
    sprite->setAnchorPoint({0.5f, row.anchorY});
    sprite->setRotation(row.rotation);
    sprite->setScale(row.scale == Scale::SX ? sx_ : sy_);
    if (row.hidden) sprite->setVisible(false);
    addChild(sprite, row.z);
    if (row.id == PencilDrag || row.id == LipstickDrag) sprite->setTag(0);
    drags_[row.id] = sprite;
  }
  // Replaces the scale set from the table row in the loop above.
  drags_[LipstickDrag]->setScale(kLipstickScale * sy_);
  holdByTip(PencilDrag);
  holdByTip(LipstickDrag);
  // A fixed parking point shows on a window larger than it.
  drags_[LipstickDrag]->setPosition(offScreen());
}

void MakeUpView::startBlink() {
  for (const BrideRow& row : kBride) {
    if (row.blink == Blink::None) continue;
    parts_[row.id]->runAction(blink(row.blink == Blink::Open));
    // These are plain pointers for pausing and resuming the whole set at once; the nodes are owned
    // by parts_ and the scene tree. Pausing just some of them would put the blink out of step.
    blinking_.push_back(parts_[row.id].get());
  }
  // Two pictureless eye sprites blink with the rest and are paused with them.
  for (int i = 0; i < 2; ++i) {
    auto empty = eng::Sprite::create();
    empty->setPosition(face(355.5f, 580));
    addChild(empty, 10);
    empty->runAction(blink(true));
    blinking_.push_back(empty.get());
  }
}

void MakeUpView::buildThumbnails() {
  for (const ThumbRow& row : kThumbs) {
    const int count = thumbCount(row);
    // Thumbnails fill pages of kPerPage, stacked downwards from kThumbTop, and a short last page
    // takes its heights from kShortPages. With 8 pictures and 6 to a page there would be one full
    // page and a rest of 2, so slots 6 and 7 use kShortPages[1].y[0] and y[1].
    const int fullPages = count / kPerPage;
    const int rest = count % kPerPage;
    float top = kThumbTop;
    for (int index = row.first; index <= row.last; ++index) {
      const int at = index - row.first;
      // The table measures down from the top edge, while y grows upwards in the scene.
      float y = 1024.f - top;
      if (rest > 0 && at >= fullPages * kPerPage) y = kShortPages[rest - 1].y[at - fullPages * kPerPage];
      // The tag carries both list and number. onOptionButtonCallback finds the list by its tag
      // range and subtracts tagBase to get the number back, so the ranges must not overlap.
      auto thumb = createSprite(sidePanel_.get(), numbered(row.image, index), design(kThumbX, y), row.tagBase + index, 0);
      // Scale 0 is how a thumbnail is hidden: it also shrinks the box that hits() tests. showPage
      // scales up the ones on the current page.
      thumb->setScale(0.f);
      thumbs_[row.id].push_back(thumb);
      top += kThumbStep;
      if ((at + 1) % kPerPage == 0) top = kThumbTop;
    }
  }
}

void MakeUpView::buildSettings() {
  SettingsMenuConfig config = SettingsMenuConfig::forActivity(Activity::MakeUp);
  config.ownSaveStep = [this] {
    getLips();
    getEyeBrow();
  };
  config.backToMap = [this](float) { changeScreen(1); };
  config.showControls = [this](bool visible, SettingsMenuConfig::Reason reason) { showControls(visible, reason); };
  // The picture shows the bride with her eyes open.
  config.beforeCapture = [this] {
    // The blink is frozen first, or it could hide the open eyes again before the picture is taken.
    // showControls resumes it when the capture ends.
    for (eng::Node* eye : blinking_) eye->pause();
    for (Part p : kOpenEyes) parts_[p]->setVisible(true);
    parts_[LashesClosed]->setVisible(false);
  };
  config.beforeSave = [this] {
    eng::Engine::get().audio().stopAllEffects();
    // A voice that could not be created is skipped, and the button sound still plays.
    if (auto voice = SoundAction::create("how am i looking.mp3", 5.f, 0))
      runAction(eng::Sequence::create({eng::DelayTime::create(0.f), voice}));
    playEffect("btn.mp3");
  };
  settings_ = std::make_unique<SettingsMenu>(this, sx_, sy_, std::move(config));
}

void MakeUpView::applyTints() {
  const LookState& state = look();
  LookState& shared = look();
  bool first = true;
  for (const TintRow& row : kTints) {
    const float percent = state.*row.percent;
    // Rows marked always are tinted even at 0 percent. Others need a percentage above 0 and, where
    // they name an item, a chosen item, so an untouched layer keeps its plain drawing.
    const bool wanted = row.always || (percent > 0.f && (!row.item || state.*row.item >= 1));
    if (!wanted) continue;
    auto tinter = HueManger::create();
    if (first) shared.huemanger = tinter.get();
    first = false;
    // The percentage maps onto the full colour circle: 25 percent becomes 90 degrees.
    const float degrees = percent / 100.f * 360.f;
    for (Part p : {row.first, row.second}) {
      // kPartCount in a row means that it has no second part.
      if (p == kPartCount) continue;
      if (auto* layer = sprite(p)) layer->setProgramState(tinter->getHueGLProgramState(degrees));
    }
  }
}

void MakeUpView::showControls(bool visible, SettingsMenuConfig::Reason reason) {
  nextArrow_->setVisible(visible);
  prevArrow_->setVisible(visible);
  for (auto& layer : steps_) layer->setVisible(visible);
  bottomPanel_->setVisible(visible);
  const bool previewEnds = visible && reason == SettingsMenuConfig::Reason::Preview;
  // When a preview ends on step 2 the side panel stays hidden. In the other cases it follows the
  // rest of the controls.
  if (!previewEnds || !isStepShown(2)) sidePanel_->setVisible(visible);
  // The counterpart of the pause in beforeCapture; after a preview there is nothing to resume.
  if (visible && reason == SettingsMenuConfig::Reason::Capture)
    for (eng::Node* eye : blinking_) eye->resume();
}

// --- steps ----------------------------------------------------------------------------------

void MakeUpView::update(float) {
  // The arrows are set anew each frame from the position of the step layers, so code that changes
  // the step need not touch their opacity.
  if (!isStepShown(1)) {
    prevArrow_->setOpacity(255);
    prevArrow_->resume();
  } else {
    prevArrow_->setOpacity(kArrowOff);
  }
  if (!isStepShown(kSteps)) {
    nextArrow_->resume();
    nextArrow_->setOpacity(255);
    nextArrow_->setPosition(design(716.838f, 134.328f));
  } else {
    nextArrow_->setOpacity(kArrowOff);
    // The pause also freezes the busy second started by the tap that led here. It runs on after
    // the player steps back, and the arrow takes taps again when it is over.
    nextArrow_->pause();
    nextArrow_->setPosition(design(50000.f, 966.931f));
  }
}

bool MakeUpView::onTouchBegan(const eng::Touch& touch) {
  if (look().isPreviewOn) return false;
  const eng::Vec2 world = touch.location;
  touchPoint = convertToNodeSpace(world);
  strokeEnd_.reset();   // a new finger starts a new stroke

  eng::Sprite* done = buttons_[DoneButton].get();
  // Opacity 255 doubles as a once-only latch: the first tap sets 254, so the button cannot start
  // leaving a second time.
  if (hits(done, world) && isStepShown(kSteps) && done->getOpacity() == 255) {
    leaveBy(2);
    done->setOpacity(254);
    done->runAction(pressAnimation(sy_, 0.5f));
    return true;
  }
  // An arrow that accepts the tap ends the handling here, so the same touch cannot also reach a
  // button or a thumbnail beneath it.
  if (stepArrowTapped(nextArrow_.get(), +1) || stepArrowTapped(prevArrow_.get(), -1)) return true;

  for (const ButtonRow& row : kButtons) {
    if (row.id == DoneButton) continue;
    // A button counts when its own step is in place, the controls are visible and no choice is
    // still being applied. Refusing taps while applyBusy is set keeps currentCategory unchanged
    // until ApplyItem has read it.
    if (!hits(buttons_[row.id].get(), world) || !isStepShown(row.step) || !controlsShown() || applyBusy) continue;
    // The tools get the first say; a button that takeTool declines is treated as a category
    // button.
    if (!takeTool(row.id)) openCategory(row.id);
  }

  // stepArrowTapped parks the panel far below, so its thumbnails take no taps until openCategory
  // puts it back at y 0.
  if (sidePanel_->getPosition().y == 0.f) {
    for (auto& list : thumbs_)
      for (auto& thumb : list)
        if (hits(thumb.get(), world)) onOptionButtonCallback(thumb.get());
  }
  return true;
}

bool MakeUpView::stepArrowTapped(eng::Sprite* arrow, int direction) {
  if (!hits(arrow, convertToWorldSpace(touchPoint))) return false;
  // Exactly one running action means the pulse alone. A tap adds busyFor for a second, so quick
  // repeated taps cannot skip steps, and the opacity test rejects a dimmed arrow.
  if (arrow->getOpacity() < 200 || arrow->getNumberOfRunningActions() != 1) return false;
  // Only the arrows change the step; whatever the timing of their taps it stays within 1..8.
  const int to = currentStep + direction;
  if (to < 1 || to > kSteps) return false;
  playEffect("btn.mp3");
  // Moves the old step's thumbnails out of reach; the next category button brings the panel back.
  sidePanel_->setPosition(design(0, -8000));
  if (direction > 0) {
    arrow->runAction(busyFor(1.f));
    arrow->runAction(pressAnimation(sy_, 0.5f));
  } else {
    arrow->runAction(pressAnimation(sy_, 0.5f));
    arrow->runAction(busyFor(1.f));
  }
  steps_[currentStep - 1]->setPosition(0.f, -1500.f * sy_);
  currentStep = to;
  steps_[currentStep - 1]->setPosition(0.f, 0.f);
  return true;
}

void MakeUpView::openCategory(ButtonId button) {
  for (const CategoryButtonRow& row : kCategoryButtons) {
    if (row.button != button) continue;
    sidePanel_->setPosition(0.f, 0.f);
    sidePanel_->setVisible(true);
    playEffect("btn.mp3");
    // Resets thumbPage to 0 as well, so it has to run before showPage, which draws the page that
    // thumbPage names.
    HideAllscrolls(0.f);
    currentCategory = row.category;
    // A zero in the row means that the button has no lash set, and the last one chosen stays.
    if (row.lashSet) lashSet = row.lashSet;
    if (row.setsLipstick) lipstickSet = 1;
    const ThumbRow* list = listFor(currentCategory, lashSet);
    // Rounds up to whole pages: 10 pictures at 4 to a page give (10 + 3) / 4 = 3.
    thumbPageCount = (thumbCount(*list) + kPerPage - 1) / kPerPage;
    showPage(list->id, row.growing ? 0.2f : 0.f);
    updatePagingArrows();
    return;
  }
}

void MakeUpView::showPage(int list, float growSeconds) {
  for (auto& thumb : thumbs_[list]) {
    // A growth still running would scale the thumbnail up again after it was hidden, so it is
    // stopped first.
    thumb->stopAllActions();
    thumb->setScale(0.f);
  }
  const size_t first = static_cast<size_t>(thumbPage) * kPerPage;
  // The second bound ends a short last page. With 4 to a page, page 1 covers slots 4 to 7, or
  // fewer if the list ends sooner.
  for (size_t i = first; i < first + kPerPage && i < thumbs_[list].size(); ++i) {
    eng::Sprite* thumb = thumbs_[list][i].get();
    if (growSeconds > 0.f)
      thumb->runAction(eng::ScaleTo::create(growSeconds, sx_));
    else
      thumb->setScale(sx_);
  }
}

void MakeUpView::setPagingItem(eng::MenuItem* item, bool enabled) {
  item->setEnabled(enabled);
  item->setOpacity(enabled ? 255 : kPagingOff);
}

void MakeUpView::updatePagingArrows() {
  const ThumbRow* list = listFor(currentCategory, lashSet);
  // A category without a list counts as one page, which disables both arrows.
  const int pages = list ? (thumbCount(*list) + kPerPage - 1) / kPerPage : 1;
  setPagingItem(pageBack_.get(), thumbPage > 0);
  setPagingItem(pageNext_.get(), thumbPage < pages - 1);
}

void MakeUpView::HideAllscrolls(float) {
  for (auto& list : thumbs_)
    for (auto& thumb : list) {
      thumb->stopAllActions();
      thumb->setScale(0.f);
    }
  thumbPage = 0;
  setPagingItem(pageBack_.get(), false);
  // Enabled regardless of the list's length; init and openCategory follow up with
  // updatePagingArrows to correct it.
  setPagingItem(pageNext_.get(), true);
}

void MakeUpView::buttonNext(eng::MenuItem* sender) { turnPage(sender, +1); }

void MakeUpView::buttonPrev(eng::MenuItem* sender) { turnPage(sender, -1); }

void MakeUpView::turnPage(eng::MenuItem* sender, int direction) {
  if (sender->getNumberOfRunningActions() == 2) return;   // its pulse and the last turn's delay
  const ThumbRow* list = listFor(currentCategory, lashSet);
  if (!list) return;
  playEffect("btn.mp3");
  // The delay does nothing but raise the running actions to two, so further turns are refused for
  // the 0.3 seconds in which the new page grows.
  sender->runAction(eng::DelayTime::create(0.3f));
  thumbPageCount = (thumbCount(*list) + kPerPage - 1) / kPerPage;
  // Keeps the page within the list: on the last of 3 pages, 2 + 1 is brought back to 2.
  thumbPage = std::max(0, std::min(thumbPageCount - 1, thumbPage + direction));
  showPage(list->id, 0.3f);
  updatePagingArrows();
}

// --- item choices ---------------------------------------------------------------------------

void MakeUpView::onOptionButtonCallback(eng::Node* thumb) {
  lastThumb = thumb;
  // The flights start from here. The position is in the side panel's space, which is why they are
  // added to that panel.
  lastThumbPosition = thumb->getPosition();
  eng::Engine::get().audio().stopAllEffects();
  playEffect("object_tap.mp3");

  const ThumbRow* list = nullptr;
  for (const ThumbRow& row : kThumbs)
    if (thumb->getTag() >= row.tagBase + row.first && thumb->getTag() <= row.tagBase + row.last) list = &row;
  const ChoiceRow* choice = list ? choiceFor(list->category) : nullptr;
  if (choice && !applyBusy && (!choice->needsStep3 || isStepShown(3))) {
    LookState& state = look();
    const int n = thumb->getTag() - list->tagBase;
    // The choice is stored at once, although the bride changes later: MoveItem and ApplyItem both
    // read the number from the look state.
    state.*choice->writes = n;
    // The lash number alone does not identify a picture, so the set it was picked from is stored
    // with it.
    if (list->category == kEyelashes) state.WhichEyelash = lashSet;
    const PointsRow* points = pointsFor(list->category);
    if (list->category == kLipstick) {
      takeLipstick(n, thumb);
    } else if (points && points->flight == Flight::Item && n == 0) {
      // Number 0 of a flying item means wearing none: the layer is hidden, and neither a flight
      // nor ApplyItem follows.
      parts_[points->layer]->setVisible(false);
    } else if (points) {
      if (points->flight == Flight::Item)
        MoveItem(0.f);
      else
        MoveParticle(0.f);
      scheduleOnce([this](float e) { ApplyItem(e); }, kApplyDelay, "ApplyItem");
    }
  }
  // Set for a tap on any thumbnail, even one that changes nothing. ApplyEnable clears it after the
  // delay, and while that call is pending further taps do not push it back.
  applyBusy = true;
  if (!isScheduled("ApplyEnable")) scheduleOnce([this](float e) { ApplyEnable(e); }, kApplyDelay, "ApplyEnable");
}

void MakeUpView::MoveParticle(float) {
  const PointsRow* points = pointsFor(currentCategory);
  if (!points) return;
  auto emitter = AddParticle(sidePanel_.get(), "MoveParticle.plist", lastThumbPosition, false, false, 11);
  emitter->setScale(sx_, sy_);
  // The face point is taken from the view's space to world space and then into the side panel's,
  // since the emitter is a child of the panel.
  const eng::Vec2 to = sidePanel_->convertToNodeSpace(convertToWorldSpace(face(points->toX, points->toY)));
  emitter->runAction(eng::Sequence::create({eng::MoveTo::create(0.5f, to), eng::Hide::create()}));
}

void MakeUpView::MoveItem(float) {
  const PointsRow* points = pointsFor(currentCategory);
  if (!points || !points->itemImage) return;
  const LookState& state = look();
  const ChoiceRow* choice = choiceFor(currentCategory);
  auto item = createSprite(sidePanel_.get(), numbered(points->itemImage, state.*choice->writes), lastThumbPosition, -1, 11);
  item->setScale(0.f);
  auto tinter = HueManger::create();
  look().huemanger = tinter.get();
  // Percent times 3.6 gives degrees, the same turn that applyTints makes, so the flying picture
  // has the colour the layer wears.
  item->setProgramState(tinter->getHueGLProgramState(state.*points->hue * 3.6f));
  const eng::Vec2 to = sidePanel_->convertToNodeSpace(convertToWorldSpace(face(points->toX, points->toY)));
  // The picture grows from nothing to full size on its way and removes itself on arrival, when
  // ApplyItem puts the real layer in its place.
  item->runAction(eng::Sequence::create({
      eng::Spawn::create({eng::ScaleTo::create(0.5f, sy_), eng::MoveTo::create(0.5f, to)}),
      eng::RemoveSelf::create(),
  }));
}

// Works from currentCategory and the look state, not from the tapped thumbnail, so both must still
// be as the tap left them half a second earlier.
void MakeUpView::ApplyItem(float) {
  Appreciation();
  ApplyParticle(0.f);
  const LookState& state = look();
  for (const ApplyRow& row : kApply) {
    if (row.category != currentCategory) continue;
    const int n = state.*row.number;
    // Number 0 leaves the layer as it is; taking an item off is done in onOptionButtonCallback.
    if (n == 0) continue;
    eng::Sprite* layer = sprite(row.part);
    if (!layer) continue;
    if (row.pattern)
      layer->setTexture(row.withLashSet ? numbered(row.pattern, state.WhichEyelash, n) : numbered(row.pattern, n));
    if (row.show) layer->setVisible(true);
    if (row.opacity >= 0) layer->setOpacity(static_cast<uint8_t>(row.opacity));
  }
  applyBusy = false;
}

void MakeUpView::ApplyParticle(float) {
  const PointsRow* points = pointsFor(currentCategory);
  if (!points) return;
  playEffect("particle.mp3");
  for (int i = 0; i < points->bursts; ++i) {
    auto star = AddParticle(this, "starParticle1.plist", face(points->burstX[i], points->burstY[i]), false, true, 999);
    star->setScale(sx_);
  }
}

void MakeUpView::Appreciation() {
  ++appreciationCount;
  // Praise is heard on the third, sixth, ninth choice and so on.
  if (appreciationCount % 3 != 0) return;
  // The draw starts at 1, so one is taken off for the array index.
  const int r = eng::sharedRandom().range(1, static_cast<int>(std::size(kPraise)));
  playEffect(kPraise[r - 1]);
}

// Releases the lock for taps that never schedule ApplyItem, such as taking an item off or picking
// a lipstick; without it the buttons would stay blocked.
void MakeUpView::ApplyEnable(float) { applyBusy = false; }

// --- leaving --------------------------------------------------------------------------------

void MakeUpView::getLips() { saveFeature(lips_, kLipsFile); }

void MakeUpView::getEyeBrow() { saveFeature(brows_, kBrowFile); }

void MakeUpView::leaveBy(int target) {
  // Nothing the finger does from here on could reach the files just queued.
  flow::setTouchEnabled(false);
  getLips();
  getEyeBrow();
  playEffect("btn.mp3");
  // The scene stays up for kLeaveDelay after the two features are handed over for saving. The
  // target's number serves as the timer's key.
  scheduleOnce([this, target](float) { changeScreen(target); }, kLeaveDelay, std::to_string(target));
}

void MakeUpView::changeScreen(int target) {
  eng::Engine::get().audio().stopAllEffects();
  flow::prepareSceneChange();
  // Target 1 is the map; any other number leads to the dress-up scene.
  const TargetRow& row = target == 1 ? kToMap : kToDressup;
  flow::replaceScene(row.open(), row.fade);
}
