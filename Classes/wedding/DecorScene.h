// DecorScene: the scene template of the wedding hall and the doli. Category buttons on a
// bottom panel that slide away when a category opens, one horizontal thumbnail panel that
// slides up with an elastic ease, thumbnails per category that bob when chosen, a tap
// particle, a busy flag, and the choice applied 0.2 s after the tap. A scene is a
// DecorLayout (its tables) plus what it builds between the settings menu and the category
// menu and what ApplyIteam changes.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"
#include "engine/ui/menu.h"
#include "engine/ui/scroll_view.h"
#include "toolkit/SettingsMenu.h"

// What a category-menu button does when pressed.
enum class DecorRole { Category, Close, Next, Back, Dummy };

struct DecorButton {
  int tag;
  const char* image;
  float x, y;        // design points, x (sx, sy)
  DecorRole role;
  int page;          // the page a category button belongs to (1 or 2), 0 for the others
  bool startsBelow;  // waits 500 x sy below its place
  uint8_t opacity;
};

// One row of thumbnails: the category that shows it, its tags, pictures and places.
struct DecorRow {
  int category;
  int tagBase;           // thumbnail N has tag base + N
  const char* pattern;   // the thumbnail picture, "%d" = N
  int count;
  float firstDx, firstDy;   // design offsets of the first from (panel width / 5, panel height / 2)
  float step;               // design x between neighbours
  float innerCells;         // the panel's inner width while the row shows
  int startSelected;        // the choice the scene starts with, 0 = none
};

struct DecorLayout {
  const char* className;
  Activity activity;
  bool referenceBySx;     // the reference frame's scale: sx, else sy
  float panelCells;       // the panel's visible width
  int menuZ;
  std::span<const DecorButton> buttons;
  std::span<const DecorRow> rows;
};

class DecorScene : public eng::Layer {
 public:
  static constexpr float kCellWidth = 256.f;
  static constexpr float kBelow = 500.f;   // x sy: how far buttons and panel hide below

  void ButtonClick(eng::MenuItem* sender);
  void MovePanel();
  void HideAllscrolls();
  void StopThumbActions();
  void StartScroll(float elapsed);
  void onOptionButtonCallback(eng::Button* sender);
  virtual void ApplyIteam(int category, int index) = 0;
  void ApplyEnable(float elapsed);
  void RedirectLevel(float elapsed);
  bool onTouchBegan(const eng::Touch& touch);

  eng::ScrollView* thumbnailPanel() const { return panel_.get(); }
  eng::Menu* categoryMenu() const { return menu_.get(); }
  eng::MenuItem* button(int tag) const;
  eng::Button* thumbnail(int tag) const;
  eng::Sprite* bottomPanel() const { return bottom_.get(); }
  eng::ParticleSystem* tapEffect() const { return tapEffect_.get(); }
  eng::Sprite* reference() const { return reference_.get(); }
  SettingsMenu* settings() const { return settings_.get(); }
  int currentCategory() const { return category_; }
  int selected(int category) const;   // 0 = none
  int chosenIndex() const { return chosen_; }
  bool isBusy() const { return busy_; }
  eng::Button* lastThumbnail() const { return lastThumbnail_; }
  int page() const { return page_; }
  float sx() const { return sx_; }
  float sy() const { return sy_; }

 protected:
  // Builds the scene; `content` makes the scene's own nodes after the settings menu.
  void buildDecor(const DecorLayout& layout, const std::function<void()>& content);
  eng::Vec2 ref(float x, float y) const { return reference_->convertToWorldSpace({x, y}); }
  eng::Vec2 design(float x, float y) const { return {x * sx_, y * sy_}; }

  float sx_ = 1.f, sy_ = 1.f;
  eng::Size win_;

 private:
  struct Row {
    const DecorRow* spec;
    int selected;
    std::vector<std::shared_ptr<eng::Button>> thumbs;
  };
  void buildCategoryMenu();
  void buildThumbnails(Row& row);
  void openCategory(Row& row);
  void closePanel();
  void switchPage(int to);
  void moveCategoryButtons(int page, float dy);
  void showControls(bool visible);
  Row* rowForCategory(int category);
  Row* rowForTag(int tag);
  float rowY(const Row& row) const;

  DecorLayout layout_{};
  eng::SpritePtr reference_, bottom_;
  std::shared_ptr<eng::ScrollView> panel_;
  eng::MenuPtr menu_;
  std::vector<std::pair<const DecorButton*, eng::MenuItemPtr>> buttons_;
  std::vector<Row> rows_;
  eng::ParticleSystemPtr tapEffect_;
  std::unique_ptr<SettingsMenu> settings_;
  eng::TouchListenerPtr listener_;
  eng::Vec2 lastTouch_;
  eng::Button* lastThumbnail_ = nullptr;
  int category_ = 1;
  int chosen_ = 0;
  int page_ = 1;
  bool busy_ = false;
};
