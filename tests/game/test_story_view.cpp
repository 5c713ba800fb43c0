// The story book: its pages, the opening glide, the language switch with its busy time,
// preview, the way back and the capture that draws the pages without clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/particles/particle_system.h"
#include "engine/render/image.h"
#include "game_fixture.h"
#include "shell/LookState.h"
#include "story/StoryView.h"
#include "toolkit/SettingsMenu.h"

namespace {

using gametest::GameTest;
using Lang = StoryView::Language;
using Item = SettingsMenu::Item;

// Runs the story book in a real scene and checks what a player would see or hear: page places,
// scroll position, sounds, drawn pixels. A test calls open() first, which starts the scene and
// fills story_; the other helpers read through that pointer. From there a test taps nodes, steps
// the clock frame by frame and compares the view's state with values scaled by sx() and sy().
// Timing matters throughout, since the opening glide and the busy time after a language change
// decide which taps count and where the pages stand.
class Story : public GameTest {
 protected:
  void open() {
    start(StoryView::createScene());
    story_ = layer<StoryView>();
    ASSERT_TRUE(story_);
  }
  // Inner container y when the view shows its top (first page) and its bottom.
  float topY() const {
    // Zero or less whenever the book is at least as tall as the view. With a view 688 high and a
    // container of 20480, the first page shows at y = 688 - 20480 = -19792, and the last one at y
    // = 0.
    return story_->scrollView()->getContentSize().height - story_->scrollView()->getInnerContainerSize().height;
  }
  float containerY() const { return story_->scrollView()->getInnerContainer()->getPosition().y; }
  void tapItem(Item i) { tapNode(story_->settings()->item(i)); }
  // The wait lets the menu finish unfolding, so that an item tapped or measured next is in its
  // final place.
  void foldOut() {
    tapItem(Item::Settings);
    stepSeconds(0.7f);
  }
  // Both books stay in the container all the time; the hidden one is squeezed to an x scale of 0,
  // so every page of both has to be checked. The button of the shown language is the dimmed one,
  // and the container takes the height of the shown book.
  void expectLanguage(Lang shown) {
    const Lang hidden = shown == Lang::English ? Lang::Hindi : Lang::English;
    for (int n = 1; n <= StoryView::kPages; ++n) {
      EXPECT_EQ(story_->page(shown, n)->getScaleX(), sx()) << n;
      EXPECT_EQ(story_->page(hidden, n)->getScaleX(), 0.f) << n;
    }
    EXPECT_EQ(story_->englishButton()->getOpacity(), shown == Lang::English ? 150 : 255);
    EXPECT_EQ(story_->hindiButton()->getOpacity(), shown == Lang::Hindi ? 150 : 255);
    EXPECT_FLOAT_EQ(story_->scrollView()->getInnerContainerSize().height, story_->bookHeight(shown));
  }
  StoryView* story_ = nullptr;
};

TEST_F(Story, StacksTwentyPagesThatOnlyScroll) {
  open();
  eng::ScrollView* view = story_->scrollView();
  // The height is scaled by sx too, not by sy, so the view keeps its shape when the window's
  // proportions differ; only its y position follows sy.
  EXPECT_EQ(view->getContentSize(), (eng::Size{576 * sx(), 688 * sx()}));
  EXPECT_EQ(view->getPosition(), (eng::Vec2{384 * sx(), 456.5f * sy()}));
  EXPECT_EQ(view->getAnchorPoint(), (eng::Vec2{0.5f, 0.5f}));
  for (Lang lang : {Lang::English, Lang::Hindi}) {
    for (int n = 1; n <= StoryView::kPages; ++n) {
      eng::Button* page = story_->page(lang, n);
      EXPECT_EQ(page->getParent(), view->getInnerContainer());
      EXPECT_EQ(page->getAnchorPoint(), (eng::Vec2{0.5f, 1.f}));
      EXPECT_FLOAT_EQ(page->getPosition().x, 288 * sx());
      // The anchor is the middle of the top edge, so y is the page's top. Page 1 starts at the
      // book's full height and page 3 lies 2 * 1024 = 2048 design points below it.
      EXPECT_FLOAT_EQ(page->getPosition().y, story_->bookHeight(lang) - (n - 1) * 1024 * sx()) << n;
      EXPECT_EQ(page->getLocalZOrder(), 100);
      EXPECT_FALSE(page->isTouchEnabled());
    }
  }
  expectLanguage(Lang::English);
  EXPECT_EQ(story_->settings()->menu()->getLocalZOrder(), 110);
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name).at(0)[0]), "Velmora2 : StoryView");
}

// Each book's container holds the whole of every page, so scrolling reaches each one; it is
// never shorter than the book's own height, with the first page at its top.
TEST_F(Story, EveryPageOfBothBooksLiesInsideItsContainer) {
  open();
  struct Book { Lang lang; float ownHeight; };
  constexpr Book kBooks[] = {{Lang::English, 9600.446f}, {Lang::Hindi, 9000.446f}};
  for (const Book& b : kBooks) {
    SCOPED_TRACE(b.lang == Lang::English ? "English" : "Hindi");
    const float height = story_->bookHeight(b.lang);
    EXPECT_GE(height, b.ownHeight * sx());
    EXPECT_FLOAT_EQ(story_->pageTop(b.lang, 1), height);
    for (int n = 1; n <= StoryView::kPages; ++n) {
      const eng::Button* page = story_->page(b.lang, n);
      const float top = story_->pageTop(b.lang, n);
      // The content size is unscaled, hence the factor sx. The last page decides how tall the
      // container must be: with 20 pages its top is 19 * 1024 = 19456 design points down, and its
      // own height comes on top of that.
      const float bottom = top - page->getContentSize().height * sx();
      EXPECT_LE(top, height + 1e-3f) << n;
      EXPECT_GE(bottom, -1e-3f) << n;
    }
  }
}

// Dragged to its end, the Hindi book shows its last page in the window.
TEST_F(Story, TheLastHindiPageCanBeScrolledIntoView) {
  open();
  // By 2 s the opening glide has ended, so it no longer moves the container or gets in the way of
  // the tap.
  stepSeconds(2.f);
  tapNode(story_->hindiButton());
  stepSeconds(2.f);
  eng::ScrollView* view = story_->scrollView();
  view->scrollToBottom(0.f, true);
  step();
  const eng::Rect window = gametest::worldBox(*view);
  const eng::Rect last = gametest::worldBox(*story_->page(Lang::Hindi, StoryView::kPages));
  // The overlap in y is the lower of the two tops minus the higher of the two bottoms, and is
  // negative when the boxes do not meet. For a window from 0 to 688 and a page from -300 to 650 it
  // is 650, above the 619.2 asked for.
  EXPECT_GT(std::min(window.maxY(), last.maxY()) - std::max(window.minY(), last.minY()), window.size.height * 0.9f);
}

TEST_F(Story, PlacesCardFrameAndLanguageButtonsOnTheReferencePicture) {
  open();
  const eng::Vec2 centre{gametest::kWindowWidth / 2.f, gametest::kWindowHeight / 2.f};
  const eng::Size ref = eng::Sprite::create("Default~ipad.png")->getContentSize();
  auto onRef = [&](float x, float y) {
    // Offsets are taken from the window's centre and scaled by sx on both axes, so the layout
    // grows evenly around the middle. On a picture 768 wide, x = 656 lands (656 - 384) * sx = 272
    // * sx right of the centre.
    return eng::Vec2{centre.x + (x - ref.width / 2) * sx(), centre.y + (y - ref.height / 2) * sx()};
  };
  struct Case { const char* file; float x, y, scale; uint8_t opacity; };
  const Case kCases[] = {
      {"story_card_1.png", 384, 512, sx() * 1.01f, 255},
      {"story_bg_1.png", 384, 512, sx(), 255},
      {"btn_Language_back.png", 656, 981, sx(), 255},
      {"btn_Language_english.png", 604.42f, 979.55f, sx(), 150},
      {"btn_Language_hindi.png", 712.29f, 979.55f, sx(), 255},
  };
  // Index among the layer's children: the drawing order of nodes of one depth.
  auto indexOf = [&](const eng::Node* node) {
    const auto& children = story_->getChildren();
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i].get() == node) return long(i);
    return -1L;
  };
  std::map<std::string, eng::Sprite*> byFile;
  // Keyed by picture, so of two sprites with the same file only the later child would be kept.
  for (const auto& child : story_->getChildren())
    if (auto* sprite = dynamic_cast<eng::Sprite*>(child.get())) byFile[sprite->getFileName()] = sprite;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    // Has to stop the test here: the lookup on the next line would otherwise insert a null sprite
    // for a missing file and then use it.
    ASSERT_TRUE(byFile.count(c.file));
    eng::Sprite* sprite = byFile[c.file];
    const eng::Vec2 want = onRef(c.x, c.y);
    EXPECT_NEAR(sprite->getPosition().x, want.x, 1e-3);
    EXPECT_NEAR(sprite->getPosition().y, want.y, 1e-3);
    EXPECT_EQ(sprite->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scale);
    EXPECT_EQ(sprite->getOpacity(), c.opacity);
  }
  // The card lies under the pages and the frame over them.
  EXPECT_LT(indexOf(byFile["story_card_1.png"]), indexOf(story_->scrollView()));
  EXPECT_GT(indexOf(story_->frame()), indexOf(story_->scrollView()));
  // The card, the frame and the view share depth 0, which is why their child index settles what
  // covers what in the two checks above.
  EXPECT_EQ(story_->scrollView()->getLocalZOrder(), 0);
  int sparks = 0;
  for (const auto& child : story_->getChildren())
    if (dynamic_cast<eng::ParticleSystem*>(child.get())) {
      ++sparks;
      // Unlike the sprites, the sparks are placed and scaled by sy.
      EXPECT_EQ(child->getPosition(), (eng::Vec2{gametest::kWindowWidth / 2.f, 512 * sy()}));
      EXPECT_FLOAT_EQ(child->getScaleX(), sy());
      EXPECT_FLOAT_EQ(child->getScaleY(), sy());
    }
  EXPECT_EQ(sparks, 1);
}

TEST_F(Story, LanguageButtonsBounceAfterAPauseOfTwoToSixSeconds) {
  open();
  eng::Sprite* const kButtons[] = {story_->englishButton(), story_->hindiButton()};
  float widest[2] = {0, 0};
  // -1 stands for a button that has not grown yet, so only the first crossing is recorded.
  float firstGrowth[2] = {-1, -1};
  float now = 0;
  // 7.5 s covers the longest pause of 6 s and leaves time to reach the full size after it.
  for (int frame = 0; frame < GameTest::framesFor(7.5f); ++frame) {
    step();
    now += gametest::kFrame;
    for (int b = 0; b < 2; ++b) {
      const float scale = kButtons[b]->getScaleX();
      widest[b] = std::max(widest[b], scale);
      // The margin of 0.1 % keeps float rounding at rest from counting as growth. It also makes
      // the recorded time slightly late, which the limits below allow for.
      if (firstGrowth[b] < 0 && scale > sx() * 1.001f) firstGrowth[b] = now;
    }
  }
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(b);
    EXPECT_GE(firstGrowth[b], 2.f - 0.05f) << "a pause of at least 2 s";
    EXPECT_LE(firstGrowth[b], 6.f + 0.1f) << "and at most 6 s";
    EXPECT_GT(widest[b], sx() * 1.09f) << "grows to 1.1 x sx";
  }
}

TEST_F(Story, OpensByGlidingFromTheLastPageToTheFirst) {
  open();
  stepSeconds(0.2f);
  EXPECT_NEAR(containerY(), 0.f, 0.5f) << "at the bottom after 0.1 s";
  stepSeconds(0.2f);   // StartScroll at 0.3 s
  // The container moves from 0 down to the negative topY(), so a glide under way lies strictly
  // between the two.
  EXPECT_GT(containerY(), topY() + 1.f) << "still on its way";
  EXPECT_LT(containerY(), 0.f);
  stepSeconds(1.6f);
  EXPECT_NEAR(containerY(), topY(), 0.5f);
}

TEST_F(Story, SwitchesLanguageAndRefusesTapsWhileSettling) {
  open();
  stepSeconds(2.f);
  audio().clearEvents();
  tapNode(story_->hindiButton());
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  EXPECT_EQ(effectsPlayed("particle.mp3"), 1u);
  expectLanguage(Lang::Hindi);
  step();
  EXPECT_NEAR(containerY(), 0.f, 0.5f) << "jumped to the bottom";
  stepSeconds(1.f);
  // The tap comes about 1 s after the change, inside the busy time. It must leave the book, the
  // sound count and the running glide as they were.
  tapNode(story_->englishButton());   // within 1.5 s of the change
  expectLanguage(Lang::Hindi);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  stepSeconds(0.7f);
  EXPECT_NEAR(containerY(), topY(), 0.5f) << "glided to the first page";

  // By now some 1.7 s have passed, so the busy time is over and the tap is ignored only because
  // Hindi is already shown. The English tap right after it must work, which proves that an ignored
  // tap starts no busy time of its own.
  tapNode(story_->hindiButton());   // the current language: nothing
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  tapNode(story_->englishButton());
  expectLanguage(Lang::English);
  stepSeconds(1.7f);
  EXPECT_NEAR(containerY(), topY(), 0.5f);
}

// A book's pages hold three screens of pixels each: only the book shown keeps them decoded.
TEST_F(Story, TheHiddenBookGivesItsPagesPixelsBack) {
  open();
  stepSeconds(2.f);
  // Page 1 stands for its book because the glide ends on it, so it is sure to have been drawn
  // after each 2 s wait.
  const auto decoded = [this](Lang lang) { return story_->page(lang, 1)->getTexture()->isLoaded(); };
  ASSERT_TRUE(decoded(Lang::English)) << "the first English page was drawn";
  tapNode(story_->hindiButton());
  stepSeconds(2.f);
  EXPECT_FALSE(decoded(Lang::English));
  EXPECT_TRUE(decoded(Lang::Hindi));
  tapNode(story_->englishButton());
  stepSeconds(2.f);
  EXPECT_TRUE(decoded(Lang::English)) << "decoded again when shown";
  EXPECT_FALSE(decoded(Lang::Hindi));
}

TEST_F(Story, PreviewHidesTheLanguageNodesAndRefusesTheScene) {
  open();
  stepSeconds(2.f);
  foldOut();
  tapItem(Item::Preview);
  ASSERT_TRUE(look().isPreviewOn);
  for (eng::Node* n : {static_cast<eng::Node*>(story_->languageBackdrop()), static_cast<eng::Node*>(story_->englishButton()),
                       static_cast<eng::Node*>(story_->hindiButton())})
    EXPECT_FALSE(n->isVisible());
  // Made visible by hand, the Hindi button still must not react.
  story_->hindiButton()->setVisible(true);
  tapNode(story_->hindiButton());
  expectLanguage(Lang::English);
  // Hidden again by hand, so that the last check proves that leaving the preview is what brings
  // the button back.
  story_->hindiButton()->setVisible(false);
  tapItem(Item::Preview);   // the menu still works
  EXPECT_FALSE(look().isPreviewOn);
  EXPECT_TRUE(story_->languageBackdrop()->isVisible());
  EXPECT_TRUE(story_->englishButton()->isVisible());
  EXPECT_TRUE(story_->hindiButton()->isVisible());
}

TEST_F(Story, BackToTheMapFadesAfterHalfASecond) {
  open();
  foldOut();
  tapItem(Item::Back);
  EXPECT_FALSE(director().getTouchDispatcher().isEnabled());
  // Stops three frames short of the half second; the five frames that follow end two past it.
  // Together they pin the start of the fade to within a few frames.
  step(GameTest::framesFor(0.5f) - 3);
  EXPECT_FALSE(director().isInTransition());
  step(5);
  EXPECT_TRUE(director().isInTransition());
  stepSeconds(0.6f);
  EXPECT_EQ(runningSceneName(), "LevelScreen");
}

// Counts pixels of a window rectangle (bottom-left origin) that are not near black.
int litPixels(const eng::Image& image, eng::Rect r) {
  int lit = 0;
  for (int y = int(r.minY()); y < int(r.maxY()); ++y)
    for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
      // Image rows run from the top while y counts from the bottom, so y = 0 of a picture 100 high
      // reads row 99. The rectangle must lie inside the image.
      const size_t i = (size_t(image.height - 1 - y) * image.width + x) * 4;
      if (image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2] > 60) ++lit;
    }
  return lit;
}

TEST_F(Story, CaptureDrawsEveryPageThenClipsAgain) {
  open();
  stepSeconds(2.f);
  foldOut();
  // Only the pages may light the picture outside the view: hide everything else.
  for (const auto& child : story_->getChildren())
    if (child.get() != story_->scrollView() && child.get() != story_->settings()->menu()) child->setVisible(false);

  // Park the second page across the top edge of the view, and take a band of it above the
  // view (and below the capture's title where they share columns).
  eng::ScrollView* view = story_->scrollView();
  const eng::Rect viewBox = view->getBoundingBox();
  const float pageTop = story_->pageTop(Lang::English, 2);
  // A page's top in the window is the view's bottom plus the container's y plus pageTop. Solved
  // for a top 100 above the view: with the view from 100 to 788 and pageTop 10000, y is 788 + 100
  // - 100 - 10000 = -9212, and the page's top comes to 888.
  view->getInnerContainer()->setPositionY(viewBox.maxY() + 100 - viewBox.minY() - pageTop);
  step();
  const eng::Rect page = gametest::worldBox(*story_->page(Lang::English, 2));
  const float left = std::max(page.minX(), 0.f), right = std::min(page.maxX(), float(gametest::kWindowWidth));
  // Takes the middle 40 % of the visible width, away from the page's sides, and starts 2 above the
  // view's edge so that no pixel of the view itself is counted.
  eng::Rect band{left + (right - left) * 0.3f, viewBox.maxY() + 2, (right - left) * 0.4f, 0};
  float top = std::min(page.maxY(), float(gametest::kWindowHeight)) - 2;
  const eng::Size title = eng::Sprite::create("default_title.png")->getContentSize();
  const float titleScale = sx() * SettingsMenu::kCaptureTitleScale;
  // The title takes the top left corner of the capture, so the band is lowered only if it starts
  // within the title's width.
  if (band.minX() < title.width * titleScale) top = std::min(top, gametest::kWindowHeight - title.height * titleScale - 2);
  band.size.height = top - band.minY();
  ASSERT_GT(band.size.height, 4.f) << "no part of the second page outside the view";

  tapItem(Item::Save);
  EXPECT_TRUE(view->isClippingEnabled()) << "clipping is back on right after the drawing";
  step(2);
  const eng::Image saved = eng::loadImageFile(writablePath() + "/" + SettingsMenu::kCaptureFile);
  ASSERT_FALSE(saved.empty());
  EXPECT_GT(litPixels(saved, band), int(band.size.width * band.size.height / 2)) << "pages outside the view";
  EXPECT_EQ(host().count(hostmethod::kSaveImageToLibrary.name), 1u);
  // An ordinary frame still clips: the same band stays dark on screen.
  story_->settings()->menu()->setVisible(false);
  step();
  const std::vector<uint8_t> screen = engine().renderer()->readPixels(int(band.minX()), int(band.minY()),
                                                                      int(band.size.width), int(band.size.height));
  int lit = 0;
  // Uses the same threshold as litPixels. The rows need no flipping, as the whole block read back
  // is the band.
  for (size_t i = 0; i + 3 < screen.size(); i += 4) lit += screen[i] + screen[i + 1] + screen[i + 2] > 60;
  EXPECT_EQ(lit, 0);
}

}  // namespace

namespace {

// With the settings menu folded out, the save button stands clear of the language controls
// (a tap on a language never saves), and the controls stay inside the window.
TEST_F(Story, TheLanguageControlsClearTheFoldedOutSaveButtonAndTheWindowEdge) {
  open();
  // The boxes are measured after unfolding, when the save button has moved to the place where it
  // could meet the language controls.
  foldOut();
  const eng::Rect save = gametest::worldBox(*story_->settings()->item(Item::Save));
  for (const eng::Sprite* control : {story_->languageBackdrop(), story_->englishButton(), story_->hindiButton()}) {
    SCOPED_TRACE(control->getFileName());
    const eng::Rect box = gametest::worldBox(*control);
    EXPECT_GT(box.minX(), save.maxX());
    EXPECT_LE(box.maxX(), float(gametest::kWindowWidth));
  }
}

}  // namespace
