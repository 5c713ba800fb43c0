/*
 * Builds a scrolling book whose two sets of pages are created up front in one container, the set
 * not in use kept at scale zero. init measures both books first, because page positions count down
 * from the book's height, then schedules the opening glide. A tap on the undimmed language button
 * goes through onTouchBegan to showLanguage, which swaps the scales, resizes the container and
 * schedules the same glide. The buttons' opacities decide which one accepts a tap, and an action
 * running on the frame holds off the next change.
 */
#include "story/StoryView.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "navigation/LevelScreen.h"
#include "shell/LookState.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"

namespace {

struct BookRow {
  StoryView::Language language;
  const char* pagePattern;
  float firstTop;     // x sx: the first page's top and the container's height, at the least
  bool shownAtStart;
};

constexpr BookRow kBooks[] = {
    {StoryView::Language::English, "english_story_%d.png", 9600.446f, true},
    {StoryView::Language::Hindi, "hindi_story_%d.png", 9000.446f, false},
};

constexpr float kPageStep = 1024.f;         // x sx between page tops
constexpr float kContainerWidth = 576.f;    // widened by the view to its own width
constexpr uint8_t kCurrentLanguage = 150;   // the dimmed button is the language shown

// The slot of a language in pages_ and bookHeights_. Both arrays have two slots, so a third
// language needs a new index here and larger arrays.
int index(StoryView::Language language) { return language == StoryView::Language::English ? 0 : 1; }

void playEffect(const char* name) { eng::Engine::get().audio().playEffect(name, false, 1.f, 0.f, 1.f); }

// The pause is drawn once per call, so it stays the same on every round and the two buttons need
// not pulse together. The last step ends at sx, the buttons' resting scale.
std::shared_ptr<eng::RepeatForever> languageIdle(float sx) {
  const float pause = static_cast<float>(eng::sharedRandom().range(2, 6));
  return eng::RepeatForever::create(eng::Sequence::create({
      eng::DelayTime::create(pause),
      eng::easeElasticOut(eng::ScaleTo::create(1.f, 1.1f * sx), 0.3f),
      eng::easeElasticIn(eng::ScaleTo::create(1.f, sx), 0.3f),
  }));
}

}  // namespace

eng::ScenePtr StoryView::createScene() { return flow::makeScene<StoryView>("StoryView"); }

// Needs reference_ placed and scaled first. The result is a world point used as a child position,
// which holds while this layer stands unmoved at the origin.
eng::Vec2 StoryView::ref(float x, float y) const { return reference_->convertToWorldSpace({x, y}); }

float StoryView::bookHeight(Language language) const { return bookHeights_[index(language)]; }

// Pages hang from the container's top: page 1 is at the full height, page 10 lies 9 x 1024 x sx =
// 9216 x sx lower. bookHeights_ must be filled before this is called.
float StoryView::pageTop(Language language, int n) const {
  return bookHeight(language) - static_cast<float>(n - 1) * kPageStep * sx_;
}

namespace {

std::string pageFile(const BookRow& book, int n) {
  char name[40];
  std::snprintf(name, sizeof name, book.pagePattern, n);
  return name;
}

// The book's height in design units: its own height, unless that would leave the end of a
// page below the container, where no scrolling reaches (the Hindi book's last page starts
// below its own 9000-high container). The first page stays at the container's top.
float bookHeightFor(const BookRow& book) {
  float needed = book.firstTop;
  for (int n = 1; n <= StoryView::kPages; ++n) {
    // The picture is loaded here just to be measured. For page 10 the offset alone is 9216,
    // already more than the Hindi row's 9000.446, so there the page's end sets the height.
    const float height = eng::Sprite::create(pageFile(book, n))->getContentSize().height;
    needed = std::max(needed, static_cast<float>(n - 1) * kPageStep + height);
  }
  return needed;
}

}  // namespace

eng::Button* StoryView::page(Language language, int n) const { return pages_[index(language)][n - 1].get(); }

void StoryView::init() {
  flow::reportScreen("StoryView");
  listener_ = flow::addTrackingTouchHandler(this, [this](const eng::Touch& t) { return onTouchBegan(t); }, lastTouch_);
  flow::setTouchEnabled(true);

  const LookState& state = look();
  sx_ = state.ScaleForX;
  sy_ = state.ScaleForY;
  const eng::Size win = eng::Engine::get().director().getWinSize();

  reference_ = eng::Sprite::create("Default~ipad.png");
  reference_->setPosition(win.width / 2.f, win.height / 2.f);
  reference_->setScale(sx_);
  reference_->setVisible(false);
  addChild(reference_, -2);

  card_ = createSprite(this, "story_card_1.png", ref(384, 512), -1, 0);
  card_->setScale(sx_ * 1.01f);
  card_->setReachesIntoBands(true);

  SettingsMenuConfig config = SettingsMenuConfig::forActivity(Activity::Story);
  // The hooks read scroll_ and the language buttons, which are created further down, so they must
  // not run until init is over.
  config.backToMap = [this](float e) { RedirectLevel(e); };
  config.showControls = [this](bool visible, SettingsMenuConfig::Reason) { showControls(visible); };
  // The whole container goes into the picture; the frame bounds the book.
  config.drawCapture = [this](eng::RenderTexture& target) {
    scroll_->setClippingEnabled(false);
    target.drawRunningScene();
    // Clipping must come back right after the drawing, or the pages would show outside the scroll
    // view on screen too.
    scroll_->setClippingEnabled(true);
  };
  settings_ = std::make_unique<SettingsMenu>(this, sx_, sy_, std::move(config));

  spark_ = AddParticle(this, "Bgspark.plist", {win.width / 2.f, 512.f * sy_}, false, false, 0);
  spark_->setScale(sy_);

  scroll_ = eng::ScrollView::create(eng::ScrollView::Direction::Vertical);
  scroll_->setContentSize({576.f * sx_, 688.f * sx_});
  scroll_->setIgnoreAnchorPointForPosition(false);
  scroll_->setAnchorPoint({0.5f, 0.5f});
  scroll_->setPosition(384.f * sx_, 456.5f * sy_);
  addChild(scroll_, 0);

  frame_ = createSprite(this, "story_bg_1.png", ref(384, 512), -1, 0);
  frame_->setScale(sx_);
  backdrop_ = createSprite(this, "btn_Language_back.png", ref(656, 981), -1, 0);
  backdrop_->setScale(sx_);
  english_ = createSprite(this, "btn_Language_english.png", ref(604.42f, 979.55f), -1, 0);
  english_->setScale(sx_);
  english_->setOpacity(kCurrentLanguage);
  hindi_ = createSprite(this, "btn_Language_hindi.png", ref(712.29f, 979.55f), -1, 0);
  hindi_->setScale(sx_);
  hindi_->setOpacity(255);

  // Both heights are stored, now scaled by sx, before the container size and pageTop below read
  // them.
  for (const BookRow& book : kBooks) bookHeights_[index(book.language)] = bookHeightFor(book) * sx_;
  scroll_->setInnerContainerSize({kContainerWidth, bookHeight(Language::English)});
  scroll_->scrollToBottom(0.1f, true);
  // The drop to the bottom takes 0.1 s, so at 0.3 s it is over and the glide starts from the last
  // page.
  scheduleOnce([this](float e) { StartScroll(e); }, 0.3f, "StartScroll");

  english_->runAction(languageIdle(sx_));
  hindi_->runAction(languageIdle(sx_));

  const float x = scroll_->getContentSize().width / 2.f;
  for (const BookRow& book : kBooks) {
    for (int n = 1; n <= kPages; ++n) {
      const std::string name = pageFile(book, n);
      auto page = eng::Button::create(name, name, name);
      page->setTouchEnabled(false);   // pages react to nothing but let the view scroll
      // With the anchor at the top centre, pageTop serves directly as y, whatever the height of
      // the picture.
      page->setAnchorPoint({0.5f, 1.f});
      page->setPosition(x, pageTop(book.language, n));
      page->setScale(book.shownAtStart ? sx_ : 0.f);
      scroll_->addToContainer(page, 100);
      pages_[index(book.language)][n - 1] = page;
    }
  }
}

void StoryView::StartScroll(float) { scroll_->scrollToTop(1.5f, true); }

bool StoryView::onTouchBegan(const eng::Touch& touch) {
  if (look().isPreviewOn) return false;
  if (frame_->getNumberOfRunningActions() > 0) return false;   // a language change is settling
  const eng::Vec2 p = convertToNodeSpace(touch.location);
  lastTouch_ = p;
  // The dimmed button has opacity 150 and fails the test against 200, so a tap on the language
  // already shown changes nothing.
  if (english_->getBoundingBox().containsPoint(p) && english_->getOpacity() > 200)
    showLanguage(Language::English);
  else if (hindi_->getBoundingBox().containsPoint(p) && hindi_->getOpacity() > 200)
    showLanguage(Language::Hindi);
  return true;
}

void StoryView::showLanguage(Language language) {
  playEffect("btn.mp3");
  playEffect("particle.mp3");
  // This empty action is what onTouchBegan looks for on the frame: for 1.5 s it refuses touches,
  // so a second change cannot cut into this one.
  frame_->runAction(busyFor(1.5f));
  const bool english = language == Language::English;
  hindi_->setOpacity(english ? 255 : kCurrentLanguage);
  english_->setOpacity(english ? kCurrentLanguage : 255);
  for (const BookRow& book : kBooks)
    for (auto& page : pages_[index(book.language)]) {
      const bool shown = book.language == language;
      page->setScale(shown ? sx_ : 0.f);
      // The other book's pages are three screens of pixels each: they wait in their files
      // until that book is shown again.
      if (!shown && page->getTexture()) page->getTexture()->unload();
    }
  // The books differ in height, so the container is resized before the jump; otherwise the jump
  // and the glide would use the other book's ends.
  scroll_->setInnerContainerSize({kContainerWidth, bookHeight(language)});
  scroll_->scrollToBottom(0.f, true);
  scheduleOnce([this](float e) { StartScroll(e); }, 0.1f, "StartScroll");
}

// Serves both the preview and the capture. Only the language controls are switched; the card, the
// frame and the pages stay in view.
void StoryView::showControls(bool visible) {
  backdrop_->setVisible(visible);
  english_->setVisible(visible);
  hindi_->setVisible(visible);
}

void StoryView::RedirectLevel(float) {
  // The purge comes before createScene, so it cannot drop pictures the next scene loads while it
  // is being built.
  flow::prepareSceneChange();
  flow::replaceScene(LevelScreen::createScene(), 0.5f);
}
