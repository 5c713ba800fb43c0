// ItemPanelView: the item panel of the dress-ups, one mechanism for the bride's and the
// groom's scene. A character stands in the middle as a stack of picture layers chosen by the
// look state; category buttons sit on pages in a bottom panel with two page arrows and a next
// button; a side panel shows one vertical thumbnail list per category. A thumbnail tap writes
// the look state at once, sends a copy of the item (or a sparkle) flying from the finger to
// its layer, and half a second later ApplyItem dresses the character with a sparkle burst.
//
// What the two scenes differ in is an ItemPanelSpec: their tables (layers, tints, buttons,
// thumbnails, items, sparkles) and a handful of scalars. Each scene is a subclass that hands
// its spec to build() and adds what it alone has.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"
#include "engine/ui/scroll_view.h"
#include "shell/LookState.h"
#include "toolkit/SettingsMenu.h"

class HueManger;

namespace itempanel {

// Where a layer stands: a point of the body picture (through the hidden reference sprite),
// a design point of the window, or a picture the make-up scene painted.
enum class Place { Body, Design, Painted };
// Sy: the vertical factor; Face: 0.3072 of it (the face pictures are drawn larger).
enum class Scale { Sy, Face };
enum class Blink { None, Open, Closed };

// The look rule a layer follows when the scene is built, with N the row's number:
enum class Rule {
  None,
  Pick,          // N >= 1: the picture of N
  PickShow,      // N >= 1: visible, the picture of N
  PickOrClear,   // N >= 1: the picture of N; else opacity 0
  PickOrHide,    // N >= 1: the picture of N; else invisible
  PickBoth,      // N >= 1 and the first number >= 1: the picture of both
  Flag,          // opacity 255 while the flag is set, else 0
  OnlyIf,        // the layer exists only while the flag is set
};

constexpr float kFaceScale = 0.3072f;

struct LayerRow {
  int part;              // the scene's own layer number
  const char* image;     // every "%d" filled with 1 at creation; the rule's pattern too
  Place place;
  float x, y;
  Scale scale;
  int z;
  Rule rule = Rule::None;
  int32_t LookState::*number = nullptr;
  int32_t LookState::*first = nullptr;   // two-number patterns: the first "%d"
  Blink blink = Blink::None;
  bool LookState::*flag = nullptr;
  const char* painted = nullptr;         // Painted: the file in the writable directory
  float paintedX = 0, paintedY = 0;      // and its body point; the row's own is the fallback's
};

enum class TintWhen { Always, Positive, Chosen, ChosenAndPositive };
constexpr int kBackground = -1;   // a tint row's part: the scene's background

struct TintRow {
  std::array<int, 3> parts;   // unused slots are -2
  float LookState::*hue;
  TintWhen when;
  int32_t LookState::*number = nullptr;   // for Chosen rules
};
constexpr int kNoPart = -2;

struct CategoryButton {
  int category;
  int page;
  const char* image;
  float x, y;
};

struct ThumbList {
  int category;
  int base;              // tag = base + index
  const char* image;     // "%d" = index
  int first, last;       // indices
  float step;            // x sy between thumbnails
  float firstOffset;     // x sy added to the first thumbnail's height
};

enum class Flight { Sparkle, Copy };

struct ItemLayer {
  int part;
  const char* image;     // "%d" = the item number
};

struct ItemRow {
  int category;
  int lowest, highest;   // accepted tags
  int base;
  int32_t LookState::*chosen;
  std::array<ItemLayer, 3> layers;   // unused slots have part kNoPart
  bool removable;        // item 0 removes it
  Flight flight;
  int flightTo;          // the layer the flight ends at
  Scale copyScale;       // Copy: the size the copy lands at
  float LookState::*copyHue;
  bool anyPage;          // taken on every page (else only while its button's page shows)
  bool resetsGroomOutfit = false;   // sets TopNo and BottomNo to 0
};

struct SparkleRow {
  int category;
  const char* file;
  int atPart;            // the layer it bursts at, or kNoPart for the design point
  float x, y;
  int z;
};

// The selected category button's pulse: an optional wait, then two scale steps (x sx).
struct ButtonPulse {
  int raiseTo;           // local z the chosen button is raised to; 0 keeps it
  float wait;
  float firstScale, firstSeconds;
  float secondScale, secondSeconds;
};

struct ItemPanelSpec {
  const char* className;
  Activity activity;
  const char* bodyImage;              // also the hidden reference
  bool backgroundByWidth = false;     // the background scales by sx (else sy)
  bool backgroundSparkles = false;
  float characterScale = 1.f;
  float breathY = 0.995f;             // x characterScale: the vertical scale the breath reaches
  std::span<const LayerRow> layers;
  std::span<const TintRow> tints;
  HueManger* LookState::*tinterHolder;
  std::span<const CategoryButton> buttons;
  std::span<const ThumbList> thumbs;
  std::span<const ItemRow> items;
  std::span<const SparkleRow> sparkles;
  ButtonPulse pulse;
  bool slideIn = false;               // panels and page 1 come in over 1 s
  bool bottomPanelBySy = false;       // the bottom panel scales by sy on both axes (else sx, sy)
  float arrowY, nextArrowX, prevArrowX;   // design points; the next button stands on the arrow
  bool arrowsAppearLate = false;      // hidden for the first second
  bool pauseParkedArrow = false;
  float previewParkX;                 // pixels: where preview parks the item panel
  bool tapStopsEffects = false;
  float nextDelay = 0.f;              // the next button leaves at once, or after this
};

}  // namespace itempanel

class ItemPanelView : public eng::Layer {
 public:
  static constexpr int kPages = 2;
  static constexpr float kTouchLockSeconds = 1.8f;
  static constexpr float kApplyDelay = 0.5f;
  static constexpr const char* kGirlFile = "DressupGirl.png";

  void onOptionButtonCallback(eng::Button* sender);
  void MoveParticle(float elapsed);
  void MoveItem(float elapsed);
  void ApplyItem(float elapsed);
  void ToolCompleteParticle(float elapsed);
  void ApplyEnable(float elapsed);
  void EnableTouch(float elapsed);
  void HideAllscrolls(float elapsed);
  void BtnEffect(int category);
  // 1: the activity map; any other value: the scene after this one.
  void changeScreen(int destination);
  bool onTouchBegan(const eng::Touch& touch);
  void update(float dt) override;

  // --- for tests and the host's dumps ---
  eng::Sprite* part(int part) const;
  eng::Sprite* background() const { return background_.get(); }
  eng::Sprite* bodyRef() const { return bodyRef_.get(); }
  eng::Node* characterLayer() const { return character_.get(); }
  eng::Node* itemPanel() const { return itemPanel_.get(); }
  eng::Sprite* sidePanel() const { return sidePanel_.get(); }
  eng::Sprite* bottomPanel() const { return bottomPanel_.get(); }
  eng::ScrollView* thumbList() const { return thumbList_.get(); }
  eng::Node* page(int n) const { return pages_[n - 1].get(); }   // 1 or 2
  eng::Sprite* categoryButton(int category) const;
  eng::Button* thumb(int category, int index) const;   // null outside the list
  eng::Sprite* nextButton() const { return next_.get(); }
  eng::Sprite* nextArrow() const { return nextArrow_.get(); }
  eng::Sprite* prevArrow() const { return prevArrow_.get(); }
  SettingsMenu* settings() const { return settings_.get(); }
  int currentCategory() const { return currentCategory_; }
  int currentPage() const { return currentPage_; }
  bool applyBusy() const { return applyBusy_; }
  bool touchLocked() const { return touchLocked_; }
  float sx() const { return sx_; }
  float sy() const { return sy_; }
  // A layer's place in window coordinates (through the character layer's scale).
  eng::Vec2 onScreen(int part) const;

 protected:
  // `next` makes the scene the next button leads to; `ownSaveStep` runs when the scene is
  // left for the map.
  void build(const itempanel::ItemPanelSpec& spec, std::function<eng::ScenePtr()> next,
             std::function<void()> ownSaveStep = {});
  // The open-eye layers shown and the closed ones hidden.
  void showEyesOpen();
  // The same with the blink paused; and back as they were.
  void openEyes();
  void restoreEyes();

 private:
  const itempanel::ItemRow* itemFor(int category) const;
  const itempanel::ThumbList* listFor(int category) const;
  const itempanel::CategoryButton* buttonFor(int category) const;
  bool pageShown(int n) const { return page(n)->getPosition().x == 0.f; }
  eng::Vec2 bodyPoint(float x, float y) const;
  eng::Vec2 designPoint(float x, float y) const { return {x * sx_, y * sy_}; }
  float scaleOf(itempanel::Scale s) const;
  eng::Vec2 inItemPanel(int part) const;
  void buildCharacter();
  void buildLayer(const itempanel::LayerRow& row);
  void applyTints();
  void buildPanels();
  void buildButtons();
  void buildThumbs();
  void buildSettings(std::function<void()> ownSaveStep);
  void openCategory(int category);
  void switchPage(int delta, eng::Sprite* arrow);
  void leaveByNext();
  void showControls(bool visible);
  bool arrowReady(const eng::Sprite& arrow) const;
  std::shared_ptr<HueManger> newTinter();
  eng::ProgramStatePtr tintFor(float percent, std::shared_ptr<HueManger>& tinter);

  const itempanel::ItemPanelSpec* spec_ = nullptr;
  std::function<eng::ScenePtr()> next_scene_;
  float sx_ = 1.f, sy_ = 1.f;
  eng::Size win_;
  eng::SpritePtr bodyRef_, background_, sidePanel_, bottomPanel_, next_, nextArrow_, prevArrow_;
  eng::ParticleSystemPtr sparkles_;
  eng::NodePtr character_, itemPanel_;
  std::array<eng::NodePtr, kPages> pages_;
  std::map<int, eng::SpritePtr> parts_;
  std::map<int, eng::SpritePtr> buttons_;
  std::map<int, std::vector<std::shared_ptr<eng::Button>>> thumbs_;
  std::map<int, std::shared_ptr<HueManger>> copyTinters_;
  std::vector<std::pair<eng::Sprite*, bool>> eyesBefore_;
  std::shared_ptr<eng::ScrollView> thumbList_;
  std::unique_ptr<SettingsMenu> settings_;
  eng::TouchListenerPtr listener_;
  eng::Vec2 touchStart_;

  int currentCategory_ = 1;
  int currentPage_ = 1;
  bool applyBusy_ = false;
  bool touchLocked_ = true;
  eng::Button* lastThumb_ = nullptr;
};
