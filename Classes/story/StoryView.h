// StoryView: the picture story book. Ten pages in English and ten in Hindi stacked in a
// vertical scroll view inside the book frame; two buttons switch the language and the
// settings menu sits in the corner. The book opens by gliding from its last page up to its
// first. The frame doubles as the busy marker of a language change.
#pragma once

#include <array>
#include <memory>

#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"
#include "engine/ui/scroll_view.h"
#include "toolkit/SettingsMenu.h"

class StoryView : public eng::Layer {
 public:
  enum class Language { English, Hindi };
  static constexpr int kPages = 10;

  static eng::ScenePtr createScene();
  void init();

  void StartScroll(float elapsed);
  void RedirectLevel(float elapsed);
  bool onTouchBegan(const eng::Touch& touch);

  eng::ScrollView* scrollView() const { return scroll_.get(); }
  eng::Sprite* frame() const { return frame_.get(); }
  eng::Sprite* englishButton() const { return english_.get(); }
  eng::Sprite* hindiButton() const { return hindi_.get(); }
  eng::Sprite* languageBackdrop() const { return backdrop_.get(); }
  eng::Button* page(Language language, int n) const;   // n in 1..10
  SettingsMenu* settings() const { return settings_.get(); }
  float sx() const { return sx_; }
  float sy() const { return sy_; }
  // The inner container's height for a language (tall enough for the whole of its last page),
  // and the top of its page n (1..10).
  float bookHeight(Language language) const;
  float pageTop(Language language, int n) const;

 private:
  eng::Vec2 ref(float x, float y) const;
  void showLanguage(Language language);
  void showControls(bool visible);

  float sx_ = 1.f, sy_ = 1.f;
  eng::SpritePtr reference_, card_, frame_, backdrop_, english_, hindi_;
  eng::NodePtr spark_;
  std::shared_ptr<eng::ScrollView> scroll_;
  std::array<std::array<std::shared_ptr<eng::Button>, kPages>, 2> pages_;
  std::array<float, 2> bookHeights_{};
  std::unique_ptr<SettingsMenu> settings_;
  eng::TouchListenerPtr listener_;
  eng::Vec2 lastTouch_;
};
