// SettingsMenu: the settings fold-out every activity carries in its top-left corner, with
// the way back to the map, the music and effects switches, the preview (controls hidden)
// and the capture of the picture into "my_image.jpg" for the host to save or share.
//
// One mechanism for every activity: what differs between scenes is a SettingsMenuConfig
// (start from SettingsMenuConfig::forActivity and add the scene's own hooks).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/render_texture.h"
#include "engine/ui/menu.h"

enum class Activity { Story, Johar, Wedding, Doli, MakeUp, Dressup, Groom };

struct SettingsMenuConfig {
  // Open x of the save item in design points (single precision).
  float saveOpenX = 518.f;
  int zOrder = 110;
  // The way back: after the menu's tap, `ownSaveStep` runs at once, then `backToMap` runs as
  // a one-shot timer of the scene with this delay and key.
  float backDelay = 0.5f;
  std::string backTimerKey = "RedirectLevel";
  std::function<void()> ownSaveStep;
  std::function<void(float)> backToMap;
  // Save is ignored while the back item moves; some scenes also while their share item does.
  bool saveWaitsForShare = false;

  enum class Reason { Preview, Capture };
  // Hides (false) or shows (true) the scene's own controls.
  std::function<void(bool visible, Reason reason)> showControls;
  // Runs after the menu items are hidden, before anything is drawn into the capture.
  std::function<void()> beforeCapture;
  // Draws the picture into the target (between begin and end), under the title and banner
  // that the menu draws after it; the running scene, decorations included, if empty.
  std::function<void(eng::RenderTexture& target)> drawCapture;
  // Runs first on an accepted save tap.
  std::function<void()> beforeSave;

  // The fixed per-scene part: save position, menu depth, timing and key of the way back.
  static SettingsMenuConfig forActivity(Activity activity);
};

class SettingsMenu {
 public:
  // In menu order.
  enum Item { Back, Save, Music, Effects, Share, Preview, Settings, kItemCount };
  static constexpr const char* kCaptureFile = "my_image.jpg";
  // The capture's title, a share of sx: small enough to stay clear of a crown or a story
  // page's frame in the top-left corner.
  static constexpr float kCaptureTitleScale = 0.35f;

  // Builds the seven items and adds the menu to `scene` (which owns this object).
  SettingsMenu(eng::Node* scene, float sx, float sy, SettingsMenuConfig config);
  SettingsMenu(const SettingsMenu&) = delete;
  SettingsMenu& operator=(const SettingsMenu&) = delete;

  void menuSettingsCallback(eng::MenuItem* sender);
  void menuChooseOptionCallback(eng::MenuItem* sender);
  void menuMusicCallback(eng::MenuItem* sender);
  void menuEffectCallback(eng::MenuItem* sender);
  void menuPreviewCallback(eng::MenuItem* sender);
  void menuShareCallback(eng::MenuItem* sender);
  void menuShareCallbackAndroid(eng::MenuItem* sender);

  eng::MenuItem* item(Item which) const { return items_[which].get(); }
  eng::Menu* menu() const { return menu_.get(); }
  bool isOpen() const { return open_; }
  eng::Vec2 closedPosition() const { return closed_; }
  eng::Vec2 openPosition(Item which) const { return openAt_[which]; }
  const SettingsMenuConfig& config() const { return config_; }

 private:
  void capture(bool share);
  void setItemsVisible(bool visible, bool includingPreview);
  void showSceneControls(bool visible, SettingsMenuConfig::Reason reason);

  eng::Node* scene_;
  float sx_, sy_;
  SettingsMenuConfig config_;
  std::array<eng::MenuItemPtr, kItemCount> items_;
  std::array<eng::Vec2, kItemCount> openAt_;
  eng::Vec2 closed_;
  eng::MenuPtr menu_;
  bool open_ = false;
};
