/*
 * Builds the fold-out menu from a table of items and answers its taps. The constructor stacks the
 * items on the settings item and records where each one opens; a settings tap then moves them
 * between the two places. The switches write their state to the shared LookState and the audio
 * volumes. Save and share both end in capture(), which hides the controls, draws the picture,
 * restores the controls and hands the file to the host later. Differences between scenes come in
 * through the config's values and optional hooks.
 */
#include "toolkit/SettingsMenu.h"

#include <cfloat>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "shell/LookState.h"
#include "shell/NativeInterface.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"

namespace {

// A design coordinate. Some of the layout's values are scaled in double precision and then
// rounded to float; the others are plain float products. Both must come out bit-exact.
struct Coord {
  double value;
  bool wide;
  float scaled(float s) const {
    // The wide form multiplies in double and rounds once; the other rounds the value to float
    // first and then multiplies in float. For 145.372 and a scale of 0.5 both give about 72.686,
    // but the last bits can differ, so changing the flag can shift an item slightly.
    return wide ? static_cast<float>(value * static_cast<double>(s)) : static_cast<float>(value) * s;
  }
};

enum class Kind { Image, MusicToggle, EffectsToggle, PreviewToggle };

// One menu item. The id, not the row's place in the table, selects the slot in items_ and openAt_.
struct ItemRow {
  SettingsMenu::Item id;
  Kind kind;
  const char* image;      // Image: the picture; toggles: the "on" picture
  const char* imageOff;   // toggles: the other picture
  void (SettingsMenu::*handler)(eng::MenuItem*);
  Coord openX;
  Coord openY;
  bool openXFromConfig;   // the save item's x depends on the scene
};

// The settings item's own place, where the other items lie while the menu is folded.
constexpr Coord kClosedX{52.0, false};
constexpr Coord kClosedY{966.931, true};

// In menu order (which is also the order of drawing among equals).
constexpr ItemRow kItems[] = {
    {SettingsMenu::Back, Kind::Image, "btn_game_level_map.png", nullptr,
     &SettingsMenu::menuChooseOptionCallback, {52.0, false}, {873.931, true}, false},
    {SettingsMenu::Save, Kind::Image, "btn_game_save.png", nullptr,
     &SettingsMenu::menuShareCallbackAndroid, {518.0, false}, {966.931, true}, true},
    {SettingsMenu::Music, Kind::MusicToggle, "btn_game_music_on.png", "btn_game_music_off.png",
     &SettingsMenu::menuMusicCallback, {145.372, true}, {966.931, true}, false},
    {SettingsMenu::Effects, Kind::EffectsToggle, "btn_game_Effect_on.png", "btn_game_Effect_off.png",
     &SettingsMenu::menuEffectCallback, {238.744, true}, {966.931, true}, false},
    {SettingsMenu::Share, Kind::Image, "btn_game_share.png", nullptr,
     &SettingsMenu::menuShareCallback, {425.487, true}, {966.931, true}, false},
    {SettingsMenu::Preview, Kind::PreviewToggle, "btn_game_preview.png", "btn_game_preview.png",
     &SettingsMenu::menuPreviewCallback, {332.115, true}, {966.931, true}, false},
    {SettingsMenu::Settings, Kind::Image, "btn_game_settings.png", nullptr,
     &SettingsMenu::menuSettingsCallback, kClosedX, kClosedY, false},
};
// Checks the number of rows only. Each id must also occur once, because the loops over items_ use
// every slot without a null test.
static_assert(std::size(kItems) == SettingsMenu::kItemCount);

// The fixed values of one activity, copied into a SettingsMenuConfig by forActivity. Hooks are not
// part of it.
struct ActivityRow {
  Activity activity;
  float saveOpenX;
  int zOrder;
  float backDelay;
  const char* backTimerKey;
  bool saveWaitsForShare;
};

constexpr ActivityRow kActivities[] = {
    {Activity::Story, 518.f, 110, 0.5f, "RedirectLevel", false},
    {Activity::Johar, 518.f, 110, 0.5f, "RedirectLevel", false},
    {Activity::Wedding, 518.f, 110, 0.5f, "RedirectLevel", false},
    {Activity::Doli, 518.f, 110, 0.5f, "RedirectLevel", false},
    {Activity::MakeUp, 512.48f, 100, 1.5f, "1", false},
    {Activity::Dressup, 512.48f, 110, 1.5f, "1", true},
    {Activity::Groom, 512.48f, 110, 1.5f, "1", true},
};

// FLT_MIN is the smallest positive normal float, about 1.2e-38, not a negative number.
constexpr float kSilentEffects = FLT_MIN;   // "off" is near-silent, never 0

eng::Audio& audio() { return eng::Engine::get().audio(); }
void tapSound() { audio().playEffect("btn.mp3", false, 1.f, 0.f, 1.f); }

eng::MenuItemPtr imageItem(const char* picture) {
  // The same picture serves both states, so a pressed item does not change its image.
  return eng::MenuItemImage::create(picture, picture);
}

eng::MenuItemPtr toggleItem(const char* first, const char* second) {
  return eng::MenuItemToggle::create({imageItem(first), imageItem(second)});
}

}  // namespace

// An activity without a row would keep the defaults of SettingsMenuConfig. The hooks come back
// empty, for the scene to fill in before it builds the menu.
SettingsMenuConfig SettingsMenuConfig::forActivity(Activity activity) {
  SettingsMenuConfig config;
  for (const ActivityRow& row : kActivities) {
    if (row.activity != activity) continue;
    config.saveOpenX = row.saveOpenX;
    config.zOrder = row.zOrder;
    config.backDelay = row.backDelay;
    config.backTimerKey = row.backTimerKey;
    config.saveWaitsForShare = row.saveWaitsForShare;
  }
  return config;
}

// The item callbacks capture `this` and scene_ is a raw pointer, so this object has to stay alive
// while its items can be tapped, and the scene while the menu is in use.
SettingsMenu::SettingsMenu(eng::Node* scene, float sx, float sy, SettingsMenuConfig config)
    : scene_(scene), sx_(sx), sy_(sy), config_(std::move(config)) {
  const LookState& state = look();
  closed_ = {kClosedX.scaled(sx_), kClosedY.scaled(sy_)};
  std::vector<eng::MenuItemPtr> ordered;
  for (const ItemRow& row : kItems) {
    eng::MenuItemPtr item;
    switch (row.kind) {
      case Kind::Image: item = imageItem(row.image); break;
      // The first item of a switch shows the state the scene starts with.
      case Kind::MusicToggle:
        item = state.IsBgMusic ? toggleItem(row.image, row.imageOff) : toggleItem(row.imageOff, row.image);
        break;
      case Kind::EffectsToggle:
        item = state.isEffectOn ? toggleItem(row.image, row.imageOff) : toggleItem(row.imageOff, row.image);
        break;
      // Both pictures are the same, so only the selected index tells whether the preview is on.
      case Kind::PreviewToggle: item = toggleItem(row.image, row.imageOff); break;
    }
    auto handler = row.handler;
    item->setCallback([this, handler](eng::MenuItem* sender) { (this->*handler)(sender); });
    item->setPosition(closed_);
    item->setScale(sx_);
    // For MakeUp, saveOpenX 512.48 replaces the 518 in the table; at sx 0.5 the save item opens at
    // x 256.24.
    const float openX = row.openXFromConfig ? Coord{config_.saveOpenX, false}.scaled(sx_) : row.openX.scaled(sx_);
    openAt_[row.id] = {openX, row.openY.scaled(sy_)};
    // Folded items share one spot with the settings item, so they start transparent and disabled:
    // they neither cover it nor take its taps.
    if (row.id != Settings) {
      item->setCascadeOpacityEnabled(true);
      item->setOpacity(0);
      item->setEnabled(false);
    }
    items_[row.id] = item;
    ordered.push_back(item);
  }
  menu_ = eng::Menu::create(ordered);
  menu_->setPosition(0.f, 0.f);
  // The depth is read from config_ because the `config` parameter has been moved from.
  scene_->addChild(menu_, config_.zOrder);
}

void SettingsMenu::menuSettingsCallback(eng::MenuItem*) {
  tapSound();
  // Flips at the tap, so isOpen() tells where the items are heading, not whether they have
  // arrived.
  open_ = !open_;
  for (int i = 0; i < kItemCount; ++i) {
    if (i == Settings) continue;
    eng::MenuItem* item = items_[i].get();
    // A tap during a fold turns it round from wherever the item is.
    item->stopAllActions();
    // Closing disables the items at once, before they move; opening enables them before they have
    // arrived.
    item->setEnabled(open_);
    if (open_) {
      // Opening fades in at the start and then travels; closing travels first and fades last, so
      // the movement is visible both ways. Each takes 0.6 s. The targets are absolute, which lets
      // a reversed fold still end in the right place.
      item->runAction(eng::Sequence::create({
          eng::FadeIn::create(0.1f),
          eng::easeBackOut(eng::MoveTo::create(0.5f, openAt_[i])),
      }));
    } else {
      item->runAction(eng::Sequence::create({
          eng::easeBackIn(eng::MoveTo::create(0.5f, closed_)),
          eng::FadeOut::create(0.1f),
      }));
    }
  }
}

// Disabling the item and switching touch off keep a second tap from starting the way back twice.
// The effects are stopped before the tap sound, which would otherwise be cut off too. With the
// MakeUp values, backToMap follows 1.5 s later under the key "1", while ownSaveStep has already
// run.
void SettingsMenu::menuChooseOptionCallback(eng::MenuItem*) {
  items_[Back]->setEnabled(false);
  flow::setTouchEnabled(false);   // the map switches it on again
  audio().stopAllEffects();
  tapSound();
  if (config_.ownSaveStep) config_.ownSaveStep();
  if (config_.backToMap) scene_->scheduleOnce(config_.backToMap, config_.backDelay, config_.backTimerKey);
}

void SettingsMenu::menuMusicCallback(eng::MenuItem*) {
  tapSound();
  LookState& state = look();
  state.IsBgMusic = !state.IsBgMusic;
  // The music is muted by volume and not stopped here, so switching it on again needs no restart.
  audio().setBackgroundMusicVolume(state.IsBgMusic ? 1.f : 0.f);
}

void SettingsMenu::menuEffectCallback(eng::MenuItem*) {
  tapSound();   // before the volume changes
  LookState& state = look();
  state.isEffectOn = !state.isEffectOn;
  audio().setEffectsVolume(state.isEffectOn ? 1.f : kSilentEffects);
}

void SettingsMenu::menuPreviewCallback(eng::MenuItem* sender) {
  tapSound();
  auto* toggle = dynamic_cast<eng::MenuItemToggle*>(sender);
  // Index 1 is the second picture, reached by the first tap. A sender that is not a toggle counts
  // as preview off, which shows the controls.
  const bool previewing = toggle && toggle->getSelectedIndex() == 1;
  look().isPreviewOn = previewing;
  // The preview item stays: it is the way out.
  setItemsVisible(!previewing, false);
  showSceneControls(!previewing, SettingsMenuConfig::Reason::Preview);
}

void SettingsMenu::menuShareCallback(eng::MenuItem*) { capture(true); }

// A settings tap gives the back item the same 0.6 s sequence as the other folding items, so its
// running actions stand for the whole fold. An ignored tap returns before capture() and therefore
// makes no sound.
void SettingsMenu::menuShareCallbackAndroid(eng::MenuItem*) {
  if (items_[Back]->getNumberOfRunningActions() > 0) return;   // folding
  if (config_.saveWaitsForShare && items_[Share]->getNumberOfRunningActions() > 0) return;
  if (config_.beforeSave) config_.beforeSave();
  capture(false);
}

// Changes visibility only. Opacity, position and the enabled state stay as the fold left them, so
// showing the items again does not open a folded menu.
void SettingsMenu::setItemsVisible(bool visible, bool includingPreview) {
  for (int i = 0; i < kItemCount; ++i)
    if (includingPreview || i != Preview) items_[i]->setVisible(visible);
}

void SettingsMenu::showSceneControls(bool visible, SettingsMenuConfig::Reason reason) {
  if (config_.showControls) config_.showControls(visible, reason);
}

// Everything up to the save request happens within this call; only the two callbacks at the end
// run later. The target is created before anything is hidden, so the early return leaves the
// screen as it was.
void SettingsMenu::capture(bool share) {
  tapSound();
  const eng::Size win = eng::Engine::get().director().getWinSize();
  auto target = eng::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
  if (!target) {
    eng::log("SettingsMenu: no render target for the capture; nothing saved");
    return;
  }
  setItemsVisible(false, true);
  showSceneControls(false, SettingsMenuConfig::Reason::Capture);
  if (config_.beforeCapture) config_.beforeCapture();

  // Depth 5000 puts both decorations above the menu, which sits at 100 or 110. The title's anchor
  // is its top-left corner, so it hangs down from this point whatever its size; the banner's is
  // its bottom centre.
  auto title = createSprite(scene_, "default_title.png", {0.f, 1024.f * sy_}, 0, 5000);
  title->setAnchorPoint({0.f, 1.f});
  title->setScale(sx_ * kCaptureTitleScale);
  auto banner = createSprite(scene_, "share_bg_bottom.png", {384.f * sx_, 0.f}, 0, 5000);
  banner->setAnchorPoint({0.5f, 0.f});
  banner->setScale(sx_, sy_);

  target->begin();
  if (config_.drawCapture) {
    // The scene draws its own picture; the decorations go over it as they would over the
    // whole scene.
    config_.drawCapture(*target);
    target->drawNode(*title);
    target->drawNode(*banner);
  } else {
    target->drawRunningScene();
  }
  target->end();

  // The decorations are in the scene only for the drawing above and must go before the next
  // regular pass would show them.
  title->removeFromParent();
  banner->removeFromParent();
  setItemsVisible(true, true);
  showSceneControls(true, SettingsMenuConfig::Reason::Capture);

  // The engine keeps the target alive until the file is written after the next drawing
  // pass; the host is asked only once the file exists. A capture that cannot be written (the
  // data folder full or read-only) tells the player just as a failed gallery copy does.
  target->saveToFile(
      kCaptureFile, eng::ImageFormat::JPEG, true,
      [share](eng::RenderTexture&, const std::string&) {
        // `share` is captured by value and `this` not at all, because this runs after capture()
        // has returned and the menu may be gone by then.
        if (share)
          NativeInterface::OpenShareActivityWithScore(0);
        else
          NativeInterface::SaveImageToGallery();
      },
      [](const std::string&) { NativeInterface::nativeImageDownloaded(false); });
}
