// MakeUpView: the bride's make-up in eight steps. A bottom panel of step layers offers the
// buttons of each step, a side panel on the right pages the thumbnails of the chosen
// category, and drag tools paint on the face: pencils and lipsticks scratch two canvases
// open onto the picture beneath, the glow brush, the lip gloss and the remover step layer
// opacities per move. Leaving (done, or the map) writes the painted eyebrows and lips as
// "eyebrowmakeup.png" and "lipsmakeup.png" for the later scenes.
//
// The layout and the step flow live in MakeUpView.cpp, the drag tools and the painting in
// MakeUpTools.cpp; the tables of both are in MakeUpTables.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/scene/render_texture.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"
#include "engine/ui/menu.h"
#include "makeup/PaintedFeature.h"
#include "toolkit/SettingsMenu.h"

struct GlowTool;

class MakeUpView : public eng::Layer {
 public:
  // The bride's layers, in creation order.
  enum Part {
    Background, BackgroundSparkles, ClothBack, HairBack, Body, Cloth, EyeShadowLayer, EyeGlowLayer,
    Eyebrows, BrowCanvas, EyeBack, EyeColourLayer, PlainLashes, LashesOpen, LashesClosed, Lips,
    LipsCanvas, LipGloss, CheekGlowLayer, NecklaceLayer, NoseRingLayer, BindiLayer, EyeRegion,
    CheekRegion, HairFront, EarringsLayer, CrownLayer, ClothFront, kPartCount
  };
  // The buttons of the eight step layers.
  enum ButtonId {
    HairstyleButton, EyeColourButton,
    RemoverButton2, PencilButton1, PencilButton2, PencilButton3,
    RemoverButton3, LashesButton1, LashesButton2,
    RemoverButton4, EyeShadowButton, GlowBrushButton,
    RemoverButton5, CheekGlowButton,
    RemoverButton6, LipstickButton, LipGlossButton,
    EarringsButton, CrownButton, NecklaceButton,
    BindiButton, NoseRingButton, DoneButton,
    kButtonCount
  };
  // The sprites that follow the finger, and the hint of what the held tool paints.
  enum DragSprite { ToolHint, PencilDrag, LipstickDrag, GlowBrushDrag, RemoverDrag, GlossDrag, kDragCount };
  // The thumbnail lists of the side panel, in creation order.
  enum ThumbList {
    HairThumbs, EyeColourThumbs, LashSet1Thumbs, LashSet2Thumbs, EyeShadowThumbs, CheekGlowThumbs,
    LipstickThumbs, EarringThumbs, CrownThumbs, NecklaceThumbs, BindiThumbs, NoseRingThumbs,
    kThumbListCount
  };
  // `currentCategory`'s values.
  enum Category : int32_t {
    kHair = 1, kEyeColour = 2, kEyelashes = 4, kEyeShadow = 5, kCheekGlow = 7, kLipstick = 8,
    kEarrings = 9, kNecklace = 10, kBindi = 11, kNoseRing = 12, kCrown = 13
  };
  static constexpr int kSteps = 8;
  static constexpr int kToolInHand = 10;   // the drag sprite's tag while its tool is held
  static constexpr const char* kLipsFile = "lipsmakeup.png";
  static constexpr const char* kBrowFile = "eyebrowmakeup.png";

  static eng::ScenePtr createScene();
  void init();

  // --- steps and item choices -------------------------------------------------------------
  void buttonNext(eng::MenuItem* sender);
  void buttonPrev(eng::MenuItem* sender);
  void onOptionButtonCallback(eng::Node* thumb);
  void MoveParticle(float elapsed);
  void MoveItem(float elapsed);
  void ApplyItem(float elapsed);
  void ApplyParticle(float elapsed);
  void Appreciation();
  void ApplyEnable(float elapsed);
  void HideAllscrolls(float elapsed);
  void getLips();
  void getEyeBrow();
  void changeScreen(int target);
  void update(float dt) override;   // the arrows follow the step shown

  bool onTouchBegan(const eng::Touch& touch);
  void onTouchMoved(const eng::Touch& touch);
  void onTouchEnded(const eng::Touch& touch);

  // --- tools and painting -----------------------------------------------------------------
  void EyeCloseAnimation(float elapsed);
  void ToolCompleteParticle(float elapsed);
  void drawTexcher(eng::RenderTexture& canvas);

  // --- for tests and the player ------------------------------------------------------------
  eng::Node* part(Part p) const { return parts_[p].get(); }
  eng::Sprite* sprite(Part p) const;
  eng::RenderTexture* canvas(Part p) const;   // BrowCanvas or LipsCanvas
  eng::Sprite* button(ButtonId b) const { return buttons_[b].get(); }
  eng::Sprite* drag(DragSprite d) const { return drags_[d].get(); }
  eng::Layer* stepLayer(int step) const { return steps_[step - 1].get(); }   // 1..8
  eng::Sprite* nextArrow() const { return nextArrow_.get(); }
  eng::Sprite* prevArrow() const { return prevArrow_.get(); }
  eng::Layer* sidePanel() const { return sidePanel_.get(); }
  eng::Sprite* bottomPanel() const { return bottomPanel_.get(); }
  eng::MenuItem* pageNext() const { return pageNext_.get(); }
  eng::MenuItem* pageBack() const { return pageBack_.get(); }
  eng::Sprite* thumb(ThumbList list, int index) const;   // null outside the list
  eng::Sprite* brush() const { return brush_.get(); }
  eng::Sprite* probe() const { return probe_.get(); }
  eng::Sprite* faceRef() const { return faceRef_.get(); }
  // The eyebrows and the lips with their canvases and their dirty flags.
  PaintedFeature& brows() { return brows_; }
  PaintedFeature& lips() { return lips_; }
  SettingsMenu* settings() const { return settings_.get(); }
  // A point of the body picture's own pixels, in scene coordinates.
  eng::Vec2 face(float x, float y) const;
  float sx() const { return sx_; }
  float sy() const { return sy_; }
  bool isStepShown(int step) const;
  bool controlsShown() const;

  int32_t currentStep = 0;
  int32_t currentCategory = 0;
  int32_t lashSet = 0;
  int32_t lipstickSet = 0;
  int32_t thumbPage = 0;
  int32_t thumbPageCount = 0;
  int32_t appreciationCount = 0;
  bool applyBusy = false;
  bool removerHeld = false, eyeGlowHeld = false, lipGlowHeld = false;
  bool eyeGlowDone = false, lipGlowDone = false;
  eng::Node* lastThumb = nullptr;
  eng::Vec2 lastThumbPosition;
  eng::Vec2 touchPoint;

 private:
  // Layout (MakeUpView.cpp).
  eng::Vec2 design(float x, float y) const { return {x * sx_, y * sy_}; }
  void buildBride();
  void buildPanels();
  void buildDragSprites();
  void startBlink();
  void buildThumbnails();
  void buildSettings();
  void applyTints();
  void showControls(bool visible, SettingsMenuConfig::Reason reason);
  // Step flow.
  bool stepArrowTapped(eng::Sprite* arrow, int direction);
  void openCategory(ButtonId button);
  void showPage(int list, float growSeconds);
  void updatePagingArrows();
  void turnPage(eng::MenuItem* arrow, int direction);
  void setPagingItem(eng::MenuItem* item, bool enabled);
  void leaveBy(int target);
  // Tools (MakeUpTools.cpp).
  bool takeTool(ButtonId button);
  void takeLipstick(int n, eng::Node* thumb);
  void moveGlowBrush();
  void moveLipGloss();
  // One counted move of a glow tool; true when it completed.
  bool paintGlow(const GlowTool& tool, eng::Vec2 burstAt);
  void moveRemover();
  void removeEyeMakeup();
  void removeLashes();
  void removeCheekGlow();
  void removeLipGloss();
  void releaseRemover();
  void resumeEyes();
  void setRemoverButtons(const char* image);
  // The brush laid from the stroke's last stamp to `at`, into the feature's canvas.
  void stroke(PaintedFeature& feature, eng::Vec2 at);
  // The drag sprite's anchor, moved so that its picture's tip stays on the point the tool
  // paints whatever the window's shape.
  void holdByTip(DragSprite tool);
  void burst(eng::Vec2 at);
  // Far enough outside the window, whatever its size, to hide a parked tool.
  eng::Vec2 offScreen() const;
  eng::Vec2 offset(float x, float y) const { return {touchPoint.x + x * sx_, touchPoint.y + y * sy_}; }

  float sx_ = 1.f, sy_ = 1.f;
  eng::Size win_;
  std::array<eng::NodePtr, kPartCount> parts_;
  std::array<eng::SpritePtr, kButtonCount> buttons_;
  std::array<eng::SpritePtr, kDragCount> drags_;
  std::array<std::shared_ptr<eng::Layer>, kSteps> steps_;
  std::array<std::vector<eng::SpritePtr>, kThumbListCount> thumbs_;
  std::vector<eng::Node*> blinking_;   // the seven eye layers
  eng::SpritePtr brush_, faceRef_, probe_, bottomPanel_, nextArrow_, prevArrow_;
  std::shared_ptr<eng::Layer> sidePanel_;
  eng::MenuItemPtr pageNext_, pageBack_;
  PaintedFeature brows_, lips_;
  std::optional<eng::Vec2> strokeEnd_;   // the last stamp of the finger's stroke, if any
  std::unique_ptr<SettingsMenu> settings_;
  eng::TouchListenerPtr listener_;
};
