// The make-up's drag tools: taking a tool from its button, what each does while the finger
// moves, the completions and removals that end a tool early, and putting the tools back when
// the finger lifts. Painting goes through PaintedFeature: stamps erase a canvas, bakes fold
// the canvas into itself before the picture beneath changes.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "makeup/MakeUpTables.h"
#include "makeup/MakeUpView.h"
#include "shell/LookState.h"
#include "toolkit/GameActions.h"
#include "toolkit/HueManger.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"

using namespace makeup;

namespace {

constexpr float kImageChangeSeconds = 0.5f;
const eng::Vec2 kToolsAway{5000000.f, 500000.f};   // glow brush and gloss stick, window pixels
const eng::Vec2 kBrushAway{5000.f, 5000.f};         // brush and probe between strokes
const eng::Vec2 kPencilAway{20000.f, 20000.f};

void playEffect(const char* name) { eng::Engine::get().audio().playEffect(name, false, 1.f, 0.f, 1.f); }

// Compares bounding rectangles only, so transparent corners of either picture count as contact.
bool meets(const eng::Node* a, const eng::Node* b) { return a->getBoundingBox().intersectsRect(b->getBoundingBox()); }

// The change is an action lasting half a second, so a caller that needs the old picture must bake
// before calling this. When create yields nothing, the sprite keeps its picture.
void changeImage(eng::Sprite* sprite, const std::string& file) {
  if (auto change = ImageChange::create(file, kImageChangeSeconds)) sprite->runAction(change);
}

// Steps an opacity up by `by`, straight to 255 once it is above 240.
uint8_t growTowardsFull(uint8_t opacity, int by) {
  // The sum can't overflow with the steps in use, 3 and 5: the largest opacity that is still added
  // to is 240, which gives 245. The move after that jumps to 255.
  return opacity > 240 ? 255 : static_cast<uint8_t>(opacity + by);
}

// The remover's step: 5 off while the opacity is 10 or more; false below that, when the
// make-up is removed instead.
bool fadeStep(eng::Node* layer) {
  // The lowest opacity this leaves is 5, never 0: from 255, 50 calls succeed and the 51st returns
  // false. The caller's removal then has to clear the layer itself.
  if (layer->getOpacity() < 10) return false;
  layer->setOpacity(layer->getOpacity() - 5);
  return true;
}

}  // namespace

// The two glow tools: each counted move over its target steps the layer's opacity towards
// full, and the first time it gets there the tool completes and goes back to its button.
struct GlowTool {
  MakeUpView::Part layer;
  // From 0, a step of 3 takes 82 counted moves to reach 255 (81 to 243, then the jump), and a step
  // of 5 takes 50.
  int by;                          // opacity per counted move
  bool LookState::*applied;        // the look-state flag the glow sets
  bool MakeUpView::*held;
  // Set at completion so that painting an already full layer doesn't burst again. The matching
  // removal clears it.
  bool MakeUpView::*done;
  MakeUpView::DragSprite drag;
  MakeUpView::ButtonId button;
  const char* buttonImage;
  const char* emptyImage;          // the button while the tool is in the hand
};
constexpr GlowTool kEyeGlow{MakeUpView::EyeGlowLayer, 3, &LookState::IsEyeGlow, &MakeUpView::eyeGlowHeld,
                            &MakeUpView::eyeGlowDone, MakeUpView::GlowBrushDrag, MakeUpView::GlowBrushButton,
                            "btn_makeup_eyeshadow_glow.png", "btn_makeup_eyeshadow_glow_empty.png"};
constexpr GlowTool kLipGloss{MakeUpView::LipGloss, 5, &LookState::IsLipGlowApply, &MakeUpView::lipGlowHeld,
                             &MakeUpView::lipGlowDone, MakeUpView::GlossDrag, MakeUpView::LipGlossButton,
                             "btn_makeup_lipglow.png", "btn_makeup_lipglow_empty.png"};

void MakeUpView::drawTexcher(eng::RenderTexture& canvas) { stampInto(canvas, *brush_); }

// Draws the brush along the line from the previous stamp to `at`, erasing the feature's canvas so
// that the picture beneath shows through. Pencils, lipstick and remover all paint through here and
// differ only in the picture that lies beneath.
void MakeUpView::stroke(PaintedFeature& feature, eng::Vec2 at) {
  // Half the brush's width apart, the soft stamps overlap into one even line.
  const float spacing = 0.5f * brush_->getBoundingBox().size.width;
  // The first point of a stroke has no predecessor and gives a single stamp. onTouchEnded resets
  // strokeEnd_; otherwise the next stroke would be joined to this one by a line across the face.
  const std::vector<eng::Vec2> stamps = strokeEnd_ ? strokePoints(*strokeEnd_, at, spacing) : std::vector{at};
  strokeEnd_ = at;
  // Placed before the canvas check, so the brush is at the new point for onTouchMoved's contact
  // tests even when there is nothing to erase.
  brush_->setPosition(at);
  if (!feature.canvas) return;
  // Marked here, from the stamps just made: a stroke whose last stamp was its only one over
  // the feature must still be baked before the picture beneath changes.
  for (eng::Vec2 p : stamps) {
    brush_->setPosition(p);
    if (meets(brush_.get(), feature.sprite.get())) {
      feature.dirty = true;
      feature.dirtyForRemover = true;
    }
  }
  stampInto(*feature.canvas, *brush_, stamps);
}

// Shifts the anchor so that the drawn tip falls where stroke() paints when sx and sy differ. With
// sx 1 and sy 1.2, the pencil's tip at -90 is drawn at -108 but paints at -90, so the anchor moves
// by -18 across, turned into picture pixels. With equal scales nothing moves. The shift adds to
// the current anchor, so a second call would move it again.
void MakeUpView::holdByTip(DragSprite tool) {
  const DragRow& row = kDrags[tool];
  eng::Sprite* sprite = drags_[tool].get();
  const eng::Vec2 was = sprite->getPosition();
  // At position zero, parent coordinates are offsets from the anchor point, which is how the tip
  // offsets are given. The real position is put back at the end.
  sprite->setPosition(0.f, 0.f);
  // The picture puts its tip at the tip offset scaled by sy both ways; the window scales x by
  // sx, so the anchor moves by the difference, in the picture's own (turned, scaled) pixels.
  const eng::Affine toPicture = sprite->nodeToParentTransform().inverted();
  const eng::Vec2 drawnFor = toPicture.apply({row.tipX * sy_, row.tipY * sy_});
  const eng::Vec2 needed = toPicture.apply({row.tipX * sx_, row.tipY * sy_});
  const eng::Size size = sprite->getContentSize();
  // Anchors are fractions of the picture's size, so a sprite with an empty size must be left alone
  // to avoid dividing by zero.
  if (size.width > 0 && size.height > 0) {
    const eng::Vec2 anchor = sprite->getAnchorPointInPoints() + drawnFor - needed;
    sprite->setAnchorPoint({anchor.x / size.width, anchor.y / size.height});
  }
  sprite->setPosition(was);
}

void MakeUpView::burst(eng::Vec2 at) {
  auto star = AddParticle(this, "starParticle1.plist", at, false, true, 999);
  star->setScale(sx_);
}

// Twice the window plus 2000 lies beyond the right and top edges whatever the window's size.
eng::Vec2 MakeUpView::offScreen() const { return {2.f * win_.width + 2000.f, 2.f * win_.height + 2000.f}; }

// --- taking a tool --------------------------------------------------------------------------

bool MakeUpView::takeTool(ButtonId button) {
  switch (button) {
    case PencilButton1:
    case PencilButton2:
    case PencilButton3: {
      int n = 1;
      for (const PencilRow& row : kPencilBrows) {
        if (row.button == button) n = row.brow;
      }
      // Holes in the canvas show the brow sprite beneath. They have to be folded into the canvas
      // before that sprite changes, or strokes already drawn would turn into the new pencil's
      // brow.
      if (brows_.dirty) {
        brows_.dirty = false;
        bake(brows_);
      }
      drags_[ToolHint]->setTexture("makeup_hint_eyebrow.png");
      drags_[ToolHint]->setVisible(true);
      // The tag marks the pencil as held: onTouchMoved paints only while it is set, and
      // onTouchEnded uses it to decide whether to put the pencil back.
      drags_[PencilDrag]->setTag(kToolInHand);
      drags_[PencilDrag]->setPosition(touchPoint);
      buttons_[button]->setVisible(false);
      changeImage(brows_.sprite.get(), numbered("makeup_eye_brow_%d.png", n));
      return true;
    }
    case RemoverButton2:
    case RemoverButton3:
    case RemoverButton4:
    case RemoverButton5:
    case RemoverButton6:
      // Brows and lips are removed by painting: the picture beneath becomes number 1 and the
      // remover's strokes uncover it. In steps 3 to 5 the remover fades layers instead, so nothing
      // is prepared here.
      if (isStepShown(2)) {
        // The remover has its own flag because a pencil's bake clears only `dirty`. Strokes set
        // both, so each kind of tool knows whether it has to bake before changing the picture.
        if (brows_.dirtyForRemover) {
          brows_.dirtyForRemover = false;
          bake(brows_);
        }
        changeImage(brows_.sprite.get(), "makeup_eye_brow_1.png");
      }
      if (isStepShown(6)) {
        if (lips_.dirtyForRemover) {
          lips_.dirtyForRemover = false;
          bake(lips_);
        }
        // The lip sprite must be visible and opaque, or the erased canvas would have nothing to
        // uncover.
        lips_.sprite->setVisible(true);
        lips_.sprite->setOpacity(255);
        changeImage(lips_.sprite.get(), "makeup_lipstick_1.png");
      }
      playEffect("btn.mp3");
      sidePanel_->setPosition(design(0, -8000));
      // Only the flag is set here; the remover's sprite jumps to the finger on the next move, in
      // moveRemover.
      removerHeld = true;
      setRemoverButtons("btn_makeup_remover_empty.png");
      return true;
    case GlowBrushButton:
    case LipGlossButton: {
      // Both glow tools run through the same code, with the table entry naming the flag, button
      // and pictures to use. The sprite itself is placed on the next move.
      const GlowTool& tool = button == GlowBrushButton ? kEyeGlow : kLipGloss;
      sidePanel_->setPosition(design(0, -8000));
      playEffect("btn.mp3");
      this->*tool.held = true;
      buttons_[tool.button]->setTexture(tool.emptyImage);
      return true;
    }
    default:
      return false;
  }
}

// Takes lipstick n in hand. The choice is stored at once, before any paint is laid, and the
// strokes in onTouchMoved then uncover lip picture n.
void MakeUpView::takeLipstick(int n, eng::Node* thumb) {
  look().LipsNo = n;
  // As with the pencils, earlier strokes must be baked while the old colour is still beneath them.
  if (lips_.dirty) {
    lips_.dirty = false;
    bake(lips_);
  }
  eng::Sprite* lipstick = drags_[LipstickDrag].get();
  lipstick->setTexture(numbered("thumb_lipstick_%d_move.png", n));
  lipstick->setTag(kToolInHand);
  lipstick->setPosition(touchPoint);
  drags_[ToolHint]->setTexture("makeup_hint_lipstick.png");
  drags_[ToolHint]->setVisible(true);
  // The thumbnail looks empty while its lipstick is in hand. A null or non-sprite node is skipped.
  if (auto* tapped = dynamic_cast<eng::Sprite*>(thumb)) tapped->setTexture("thumb_lipstick_empty.png");
  changeImage(lips_.sprite.get(), numbered("makeup_lipstick_%d.png", n));
}

void MakeUpView::setRemoverButtons(const char* image) {
  for (ButtonId id : kRemovers) buttons_[id]->setTexture(image);
}

// --- the eyes -------------------------------------------------------------------------------

void MakeUpView::EyeCloseAnimation(float) {
  for (eng::Node* eye : blinking_) eye->pause();
  for (Part p : kOpenEyes) parts_[p]->setVisible(false);
  parts_[LashesClosed]->setVisible(true);
}

// Only lets the blink run on; it doesn't make the open layers visible itself.
void MakeUpView::resumeEyes() {
  for (eng::Node* eye : blinking_) eye->resume();
}

void MakeUpView::ToolCompleteParticle(float) {
  flow::setTouchEnabled(true);
  burst(design(411, 609));
}

// --- moving ---------------------------------------------------------------------------------

void MakeUpView::onTouchMoved(const eng::Touch& touch) {
  touchPoint = convertToNodeSpace(touch.location);
  moveGlowBrush();
  moveLipGloss();

  // Here the brush is still where the previous move left it, or parked if no stroke has begun, so
  // these tests concern the last stamp and not the coming one.
  if (meets(brush_.get(), brows_.sprite.get())) brows_.dirty = true;
  if (meets(brush_.get(), lips_.sprite.get())) {
    lips_.dirtyForRemover = true;
    lips_.dirty = true;
  }
  eng::Sprite* lipstick = drags_[LipstickDrag].get();
  if (isStepShown(6) && controlsShown() && lipstick->getTag() == kToolInHand) {
    lipstick->setPosition(touchPoint);
    // Paint lands at the tip, not under the finger: with both scales 1, a finger at (400, 300)
    // paints at (380, 400).
    stroke(lips_, offset(kDrags[LipstickDrag].tipX, kDrags[LipstickDrag].tipY));
  }
  eng::Sprite* pencil = drags_[PencilDrag].get();
  if (isStepShown(2) && controlsShown() && pencil->getTag() == kToolInHand) {
    pencil->setPosition(touchPoint);
    stroke(brows_, offset(kDrags[PencilDrag].tipX, kDrags[PencilDrag].tipY));
  }
  if (meets(brush_.get(), brows_.sprite.get())) brows_.dirtyForRemover = true;
  if (removerHeld) moveRemover();
}

// Returns true only on the move that completes the glow. The tool is put back here, because with
// `held` cleared onTouchEnded no longer does it.
bool MakeUpView::paintGlow(const GlowTool& tool, eng::Vec2 burstAt) {
  LookState& state = look();
  eng::Node* layer = parts_[tool.layer].get();
  // Read before the step, so the first move from 0 doesn't yet set the flag; the second one does.
  if (layer->getOpacity() != 0) state.*tool.applied = true;
  layer->setOpacity(growTowardsFull(layer->getOpacity(), tool.by));
  if (layer->getOpacity() != 255 || this->*tool.done) return false;
  state.*tool.applied = true;
  burst(burstAt);
  this->*tool.done = true;
  // A later move would raise 254 to 255 again, and `done` keeps that from counting as another
  // completion.
  layer->setOpacity(254);
  this->*tool.held = false;
  drags_[tool.drag]->setPosition(kToolsAway);
  buttons_[tool.button]->setTexture(tool.buttonImage);
  return true;
}

void MakeUpView::moveGlowBrush() {
  if (!eyeGlowHeld || !controlsShown()) return;
  eng::Sprite* brush = drags_[GlowBrushDrag].get();
  brush->setRotation(-20.f);
  brush->setPosition(offset(-40, 50));
  // The probe is shared with the gloss stick, which doubles its scale, so it is set again on each
  // move. Contact is tested with the probe's box, not the brush picture's.
  probe_->setScale(sx_);
  probe_->setPosition(offset(-85, 45));
  probe_->setLocalZOrder(brush->getLocalZOrder());
  const bool overEyes = meets(probe_.get(), parts_[EyeRegion].get());
  if (overEyes)
    EyeCloseAnimation(0.f);
  else
    resumeEyes();
  if (!overEyes) return;
  if (paintGlow(kEyeGlow, design(418, 614))) resumeEyes();   // the brush goes back; the eyes open
}

void MakeUpView::moveLipGloss() {
  if (!lipGlowHeld || !controlsShown()) return;
  eng::Sprite* stick = drags_[GlossDrag].get();
  stick->setPosition(touchPoint);
  probe_->setScale(2.f * sx_);
  probe_->setPosition(offset(-60, 25));
  probe_->setLocalZOrder(stick->getLocalZOrder());
  // The result isn't needed, as the gloss never closes the eyes.
  if (meets(probe_.get(), lips_.sprite.get())) paintGlow(kLipGloss, lips_.sprite->getPosition());
}

void MakeUpView::moveRemover() {
  // In preview the remover stays where it is, as every tool does, until the finger lifts.
  if (!controlsShown()) return;
  eng::Sprite* remover = drags_[RemoverDrag].get();
  remover->setPosition(touchPoint);
  const bool overEyes = meets(remover, parts_[EyeRegion].get());
  auto closeEyesWhenOver = [&] {
    if (overEyes)
      EyeCloseAnimation(0.f);
    else
      resumeEyes();
  };
  // A step whose layer isn't shown becomes 0, which falls through to the default and does nothing.
  const int step = isStepShown(currentStep) ? currentStep : 0;
  switch (step) {
    case 2:
      stroke(brows_, touchPoint);
      closeEyesWhenOver();
      break;
    case 3: {
      closeEyesWhenOver();
      eng::Node* lashes = parts_[LashesOpen].get();
      if (!overEyes || lashes->getOpacity() == 0) break;
      // The chosen lashes lose 5 as the plain ones gain 5, a cross-fade: from 255 and 0, the plain
      // lashes are full at move 50 and the chosen ones are removed at move 51.
      if (!fadeStep(lashes)) removeLashes();
      eng::Node* plain = parts_[PlainLashes].get();
      plain->setOpacity(growTowardsFull(plain->getOpacity(), 5));
      break;
    }
    case 4: {
      closeEyesWhenOver();
      if (!overEyes) break;
      eng::Node* glow = parts_[EyeGlowLayer].get();
      eng::Node* shadow = parts_[EyeShadowLayer].get();
      auto fadeGlow = [glow] { glow->setOpacity(glow->getOpacity() >= 10 ? glow->getOpacity() - 5 : 0); };
      // removeEyeMakeup takes both layers to 0, so when this branch removes, the shadow's test
      // below is skipped in the same move.
      if (glow->getOpacity() != 0) {
        fadeGlow();
        if (!fadeStep(glow)) removeEyeMakeup();
      }
      if (shadow->getOpacity() != 0) {
        fadeGlow();
        if (!fadeStep(shadow)) removeEyeMakeup();
      }
      break;
    }
    case 5: {
      eng::Node* cheek = parts_[CheekGlowLayer].get();
      if (!meets(remover, parts_[CheekRegion].get()) || cheek->getOpacity() == 0) break;
      if (!fadeStep(cheek)) removeCheekGlow();
      break;
    }
    case 6: {
      stroke(lips_, touchPoint);
      eng::Node* gloss = parts_[LipGloss].get();
      if (!meets(remover, lips_.sprite.get()) || gloss->getOpacity() == 0) break;
      // The gloss loses 2 a move and goes to 0 from 2 or 1, so 255 takes 128 moves. It must reach
      // 0 here because removeLipGloss doesn't touch the opacity.
      gloss->setOpacity(gloss->getOpacity() >= 3 ? gloss->getOpacity() - 2 : 0);
      if (gloss->getOpacity() == 0) removeLipGloss();
      break;
    }
    default: break;
  }
}

// --- removals -------------------------------------------------------------------------------

void MakeUpView::removeEyeMakeup() {
  LookState& state = look();
  resumeEyes();
  eng::Sprite* shadow = sprite(EyeShadowLayer);
  shadow->setVisible(false);
  shadow->setOpacity(0);
  state.IsEyeGlow = false;
  // Reset before the hue is applied below, which reads it: a position of 0 to 100 maps to 0 to 360
  // degrees, so this gives 0, the untinted picture.
  state.EyeshadowPercent = 0;
  state.EyeShadowNo = 0;
  if (state.huemanger) shadow->setProgramState(state.huemanger->getHueGLProgramState(state.EyeshadowPercent * 3.6f));
  burst(shadow->getPosition());
  // The glow goes with the shadow, so that it can be painted to completion again and a new
  // shadow does not lose it on the remover's first move.
  parts_[EyeGlowLayer]->setOpacity(0);
  eyeGlowDone = false;
  releaseRemover();
}

void MakeUpView::removeLashes() {
  LookState& state = look();
  state.EyelashNo = 0;
  sprite(LashesOpen)->setTexture("makeup_eye_lashes_1_1_open.png");
  sprite(PlainLashes)->setTexture("makeup_eye_lashes_1_1_open.png");
  // The closed lashes go back to the plain picture too, so that a blink matches the open eye.
  sprite(LashesClosed)->setTexture("makeup_eye_lashes_1_1_close.png");
  state.LashesPercent = 0;
  burst(face(355.5f, 580));
  // Opacity 0 is also what makes moveRemover skip the lashes from now on.
  parts_[LashesOpen]->setOpacity(0);
  resumeEyes();
  releaseRemover();
}

void MakeUpView::removeCheekGlow() {
  LookState& state = look();
  eng::Sprite* cheek = sprite(CheekGlowLayer);
  state.GlowPercent = 0;
  cheek->setVisible(false);
  state.IsCheekGlowApply = false;
  state.GlowNo = 0;
  ToolCompleteParticle(0.f);
  cheek->setOpacity(0);
  if (state.huemanger) cheek->setProgramState(state.huemanger->getHueGLProgramState(state.GlowPercent * 3.6f));
  burst(cheek->getPosition());
  releaseRemover();
}

void MakeUpView::removeLipGloss() {
  LookState& state = look();
  state.IsLipGlowApply = false;
  state.LipsPercent = 0;
  burst(lips_.sprite->getPosition());
  lipGlowDone = false;
  releaseRemover();
}

// Ends the remover's use after a removal or when the finger lifts. Once a removal has called it,
// the rest of that drag does nothing more and the remover has to be taken again.
void MakeUpView::releaseRemover() {
  removerHeld = false;
  drags_[RemoverDrag]->setPosition(design(384, 50000));
  setRemoverButtons("btn_makeup_remover.png");
}

// --- lifting the finger ---------------------------------------------------------------------

void MakeUpView::onTouchEnded(const eng::Touch&) {
  strokeEnd_.reset();
  resumeEyes();
  eng::Sprite* lipstick = drags_[LipstickDrag].get();
  if (lipstick->getTag() == kToolInHand) {
    drags_[ToolHint]->setVisible(false);
    lipstick->setPosition(offScreen());
    lipstick->setTag(0);
    // Which thumbnail was emptied isn't remembered, so all are restored. The number comes from the
    // tag: 703 less the base of 700 gives picture 3.
    for (auto& thumb : thumbs_[LipstickThumbs]) 
      thumb->setTexture(numbered("thumb_lipstick_%d.png", thumb->getTag() - kThumbs[LipstickThumbs].tagBase));
  }
  eng::Sprite* pencil = drags_[PencilDrag].get();
  if (pencil->getTag() == kToolInHand) {
    drags_[ToolHint]->setVisible(false);
    pencil->setPosition(kPencilAway);
    pencil->setTag(0);
    for (ButtonId id : kPencils) buttons_[id]->setVisible(true);
  }
  // Parked away from the face, so that the first move of the next touch doesn't mark brows or lips
  // dirty.
  brush_->setPosition(kBrushAway);
  probe_->setPosition(kBrushAway);
  // Still set only when the glow wasn't completed during the drag; paintGlow has otherwise put the
  // brush back already.
  if (eyeGlowHeld) {
    eyeGlowHeld = false;
    drags_[GlowBrushDrag]->setPosition(kToolsAway);
    buttons_[GlowBrushButton]->setTexture("btn_makeup_eyeshadow_glow.png");
  }
  if (lipGlowHeld) {
    lipGlowHeld = false;
    probe_->setScale(sx_);
    drags_[GlossDrag]->setPosition(kToolsAway);
    buttons_[LipGlossButton]->setTexture("btn_makeup_lipglow.png");
  }
  if (removerHeld) releaseRemover();
}
