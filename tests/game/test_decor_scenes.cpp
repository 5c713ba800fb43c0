// The decor template as the wedding hall and the doli use it: the layout at entry, the
// category buttons and the sliding thumbnail panel, the thumbnail taps and what they apply,
// the busy guard, the doli's two pages and its corner buttons, preview and the way back.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles/particle_system.h"
#include "game_fixture.h"
#include "shell/LookState.h"
#include "toolkit/SettingsMenu.h"
#include "doli/DoliDecor.h"
#include "wedding/WeddingDay.h"

namespace {

using gametest::GameTest;
using Item = SettingsMenu::Item;

// Tests set decor_ before they use the helpers, through open() or by hand, because press,
// tapThumb, bobs, emittersAtDepth and panelOpen all read it and it starts null.
class Decor : public GameTest {
 protected:
  // Scene must be a DecorScene, since its layer goes into decor_. A second call in one test starts
  // a new scene and points decor_ at it, so pointers taken from the earlier scene should be
  // dropped.
  template <class Scene>
  Scene* open() {
    start(Scene::createScene());
    auto* scene = layer<Scene>();
    decor_ = scene;
    stepSeconds(0.6f);   // the category menu has risen
    return scene;
  }
  void press(int tag) { tapNode(decor_->button(tag)); }
  // Pressed, slid in and swept from its right end to its left.
  void openCategory(int tag) {
    press(tag);
    // The wait has to outlast the slide as well as the sweep, because a button press is ignored
    // while the panel slides and the test's next press would be lost.
    stepSeconds(1.7f);
  }
  void tapThumb(int tag) { tapNode(decor_->thumbnail(tag)); }
  // The bob is inferred from the thumbnail having a running action, so a different action left on
  // a thumbnail would count as a bob too.
  bool bobs(int tag) const { return decor_->thumbnail(tag)->getNumberOfRunningActions() > 0; }
  // Counts direct children of the scene, so the tap effect inside the panel is left out. The
  // hall's standing sparkle is at depth 0 and is counted, which is why tests compare with a count
  // taken beforehand.
  size_t emittersAtDepth(int z) const {
    size_t n = 0;
    for (const auto& child : decor_->getChildren())
      if (dynamic_cast<eng::ParticleSystem*>(child.get()) && child->getLocalZOrder() == z) ++n;
    return n;
  }
  // Worked out from the bottom panel, so it serves both scenes. In the hall the bottom panel is at
  // (384, 77) in design units, which puts the open panel at (364, 147).
  eng::Vec2 panelOpen() const {
    const eng::Vec2 bottom = decor_->bottomPanel()->getPosition();
    return {bottom.x - 20 * sx(), bottom.y + 70 * sy()};
  }
  // Not owned by the fixture: it points at the layer of the scene opened last and is of no use
  // once that scene has gone.
  DecorScene* decor_ = nullptr;
};

TEST_F(Decor, TheHallOpensOnBackgroundOneUnderTheCoupleWithoutRoses) {
  // Started without open(), whose 0.6 s wait would skip the menu's rise that is watched further
  // down.
  start(WeddingDay::createScene());
  auto* w = layer<WeddingDay>();
  decor_ = w;
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name).at(0)[0]), "Velmora2 : WeddingDay");
  EXPECT_TRUE(director().getTouchDispatcher().isEnabled());

  eng::Sprite* hall = w->hallBackground();
  EXPECT_EQ(hall->getFileName(), "wedding_bg_1.png");
  // Layout numbers are design units with (384, 512) as the middle; sx() scales them across the
  // window and sy() up it.
  EXPECT_EQ(hall->getPosition(), (eng::Vec2{384 * sx(), 512 * sy()}));
  EXPECT_FLOAT_EQ(hall->getScaleX(), sx());
  // Both scales use the width factor, so the hall picture keeps its proportions, while the base
  // picture behind it is stretched to sx() by sy().
  EXPECT_FLOAT_EQ(hall->getScaleY(), sx());
  // At depth 0, in this order: base, hall, sparkle, bride, groom.
  std::vector<eng::Node*> depthZero;
  // Nodes of equal depth are drawn in child order, so the index in this list is also the drawing
  // order.
  for (const auto& child : w->getChildren())
    if (child->getLocalZOrder() == 0) depthZero.push_back(child.get());
  // This must stop the test on failure, since the checks below index five entries.
  ASSERT_EQ(depthZero.size(), 5u);
  EXPECT_EQ(static_cast<eng::Sprite*>(depthZero[0])->getFileName(), "bg_doli_decoration.jpg");
  EXPECT_FLOAT_EQ(depthZero[0]->getScaleX(), sx());
  EXPECT_FLOAT_EQ(depthZero[0]->getScaleY(), sy());
  EXPECT_EQ(depthZero[1], hall);
  auto* spark = dynamic_cast<eng::ParticleSystem*>(depthZero[2]);
  ASSERT_TRUE(spark);
  EXPECT_TRUE(spark->isActive());
  EXPECT_EQ(spark->getPosition(), (eng::Vec2{gametest::kWindowWidth / 2.f, 512 * sy()}));
  EXPECT_EQ(depthZero[3], w->bride().container.get());
  EXPECT_EQ(depthZero[4], w->groom().container.get());
  EXPECT_EQ(w->bride().container->getPosition(), (eng::Vec2{150 * sx(), 90 * sy()}));
  EXPECT_EQ(w->groom().container->getPosition(), (eng::Vec2{-150 * sx(), 90 * sy()}));
  EXPECT_GT(w->bride().tinterCount, 0) << "tinted in the hall";

  for (int n = 1; n <= WeddingDay::kRoseShowers; ++n) {
    SCOPED_TRACE(n);
    eng::ParticleSystem* roses = w->roses(n);
    EXPECT_FALSE(roses->isVisible());
    EXPECT_FALSE(roses->isActive());
    EXPECT_EQ(roses->getLocalZOrder(), 1);
    EXPECT_EQ(roses->getPosition(), (eng::Vec2{gametest::kWindowWidth / 2.f, float(gametest::kWindowHeight)}));
    EXPECT_FLOAT_EQ(roses->getScaleX(), sy());
  }
  // selected() is an index within a category and 0 means nothing is chosen. Backgrounds begin at 1
  // because the first hall is already on show.
  EXPECT_EQ(w->selected(WeddingDay::kBackgrounds), 1);
  EXPECT_EQ(w->selected(WeddingDay::kFlowers), 0);
  // Later this holds the tag of the last button that was accepted, such as 5 or 6; 1 is its value
  // before a press.
  EXPECT_EQ(w->currentCategory(), 1);
  EXPECT_EQ(w->settings()->menu()->getLocalZOrder(), 110);
  EXPECT_EQ(w->bottomPanel()->getLocalZOrder(), 10);
  EXPECT_EQ(w->bottomPanel()->getPosition(), (eng::Vec2{384 * sx(), 77 * sy()}));

  // The panel waits below the window, three cells wide, as high as the bottom panel and 50 more.
  eng::ScrollView* panel = w->thumbnailPanel();
  const float bottomHeight = w->bottomPanel()->getContentSize().height * sy();
  EXPECT_EQ(panel->getLocalZOrder(), 200);
  EXPECT_EQ(panel->getPosition(), (eng::Vec2{384 * sx(), -500 * sy()}));
  EXPECT_FLOAT_EQ(panel->getContentSize().width, 3 * 256 * sx());
  EXPECT_FLOAT_EQ(panel->getContentSize().height, bottomHeight + 50 * sy());
  // Eight cells is the width at entry. Opening a category gives the strip that category's own
  // width, 6.5 cells for the backgrounds.
  EXPECT_FLOAT_EQ(panel->getInnerContainerSize().width, 8 * 256 * sx());

  struct Row { int base, count; float dx, dy, step; };
  // A thumbnail's tag is its row's base plus n. For 402 the x is 768 / 5 - 30 + 185 = 308.6 design
  // units, with 768 being the three-cell panel.
  constexpr Row kRows[] = {{500, 10, 0, 0, 150}, {400, 4, -30, -20, 185}};
  const eng::Size view = panel->getContentSize();
  for (const Row& r : kRows) {
    for (int n = 1; n <= r.count; ++n) {
      SCOPED_TRACE(r.base + n);
      eng::Button* thumb = w->thumbnail(r.base + n);
      ASSERT_TRUE(thumb);
      EXPECT_EQ(thumb->getParent(), panel->getInnerContainer());
      EXPECT_EQ(thumb->getLocalZOrder(), 100);
      // Scale zero is how a thumbnail is hidden, so the tests read the scale to tell which
      // category the panel is showing.
      EXPECT_EQ(thumb->getScaleX(), 0.f);
      EXPECT_FLOAT_EQ(thumb->getPosition().x, view.width / 5 + r.dx * sx() + (n - 1) * r.step * sx());
      EXPECT_FLOAT_EQ(thumb->getPosition().y, view.height / 2 + r.dy * sy());
    }
  }
  eng::ParticleSystem* tap = w->tapEffect();
  EXPECT_EQ(tap->getParent(), panel->getInnerContainer());
  EXPECT_EQ(tap->getLocalZOrder(), 300);
  // Parked far outside the panel until a tap moves it to the x of the tapped thumbnail.
  EXPECT_EQ(tap->getPosition(), (eng::Vec2{500000, 500000}));
  EXPECT_FLOAT_EQ(tap->getScaleX(), sx() * 0.7f);
  EXPECT_FALSE(tap->isActive());

  // The category menu rises from 1000 below with a back-out bounce in 0.5 s.
  eng::Menu* menu = w->categoryMenu();
  EXPECT_EQ(menu->getLocalZOrder(), 201);
  EXPECT_LT(menu->getPosition().y, -800.f) << "one frame into its rise";
  float highest = -1000.f;
  // The peak has to be sampled frame by frame: the menu ends exactly at 0, so its resting place
  // alone would not show the bounce.
  for (int f = 0; f < GameTest::framesFor(0.5f); ++f) {
    step();
    highest = std::max(highest, menu->getPosition().y);
  }
  EXPECT_GT(highest, 1.f) << "overshoots before it settles";
  EXPECT_EQ(menu->getPosition(), (eng::Vec2{0, 0}));
  struct Button { int tag; const char* picture; float x, y; };
  // The close button waits 500 units below its working height, at 203 - 500 = -297, and rises into
  // view when a category opens.
  const Button kButtons[] = {
      {5, "btn_bg.png", 267, 136}, {4, "btn_flower.png", 513, 117}, {6, "btn_close.png", 708, 203 - 500}};
  for (const Button& b : kButtons) {
    SCOPED_TRACE(b.picture);
    eng::MenuItem* item = w->button(b.tag);
    ASSERT_TRUE(item);
    EXPECT_EQ(static_cast<eng::MenuItemImage*>(item)->normalImage()->getFileName(), b.picture);
    EXPECT_FLOAT_EQ(item->getPosition().x, b.x * sx());
    EXPECT_FLOAT_EQ(item->getPosition().y, b.y * sy());
    EXPECT_FLOAT_EQ(item->getScaleX(), sx());
  }
  // Jumped to its right end, then swept to its left over 1 s from 0.1 s after entry.
  stepSeconds(0.65f);
  // The rise took 0.5 s and this wait 0.65 s, so 1.15 s have passed and the sweep that ends at 1.1
  // s is over.
  EXPECT_NEAR(panel->getInnerContainer()->getPosition().x, 0.f, 0.5f);
}

TEST_F(Decor, ACategoryOpensItsPanelAndTheCloseButtonSlidesItAway) {
  auto* w = open<WeddingDay>();
  eng::ScrollView* panel = w->thumbnailPanel();
  // Resting places are noted before the first press, because the slide is measured from them and
  // closing must bring the buttons back to them.
  const eng::Vec2 bg = w->button(5)->getPosition(), flower = w->button(4)->getPosition();
  const eng::Vec2 close = w->button(6)->getPosition();
  audio().clearEvents();
  press(WeddingDay::kBackgrounds);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  EXPECT_EQ(w->currentCategory(), 5);
  EXPECT_TRUE(bobs(501)) << "the hall shown at entry is chosen";
  // Thumbnails appear at the press itself, before the panel has slid in, and those of the other
  // category stay at scale zero.
  for (int n = 1; n <= 10; ++n) EXPECT_FLOAT_EQ(w->thumbnail(500 + n)->getScaleX(), sx());
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(w->thumbnail(400 + n)->getScaleX(), 0.f);
  EXPECT_FLOAT_EQ(panel->getInnerContainerSize().width, 6.5f * 256 * sx());
  // The right end is the view width less the strip width: 768 - 1664 = -896 design units. The left
  // end is 0.
  EXPECT_NEAR(panel->getInnerContainer()->getPosition().x, panel->getContentSize().width - 6.5f * 256 * sx(), 0.5f)
      << "at its right end";

  // A press while the panel slides is ignored without a sound.
  stepSeconds(0.5f);
  audio().clearEvents();
  // Calls the handler directly, so its own guard is what gets tested. A tap could miss the moving
  // button and leave the same silence.
  w->ButtonClick(w->button(4));
  EXPECT_EQ(effectsPlayed("btn.mp3"), 0u);
  EXPECT_EQ(w->currentCategory(), 5);

  // Together with the half second above this makes 1.05 s, enough for the slide to finish.
  stepSeconds(0.55f);
  EXPECT_EQ(panel->getPosition(), panelOpen());
  // The category buttons drop by 500 units while the close button climbs by the same amount, so
  // the two sets change places.
  EXPECT_FLOAT_EQ(w->button(5)->getPosition().y, bg.y - 500 * sy());
  EXPECT_FLOAT_EQ(w->button(4)->getPosition().y, flower.y - 500 * sy());
  EXPECT_FLOAT_EQ(w->button(6)->getPosition().y, close.y + 500 * sy());
  stepSeconds(1.1f);
  EXPECT_NEAR(panel->getInnerContainer()->getPosition().x, 0.f, 0.5f) << "swept to its left end";

  press(WeddingDay::kClose);
  EXPECT_EQ(w->currentCategory(), 6);
  // Closing hides the thumbnails and stops the bob at the press, although the panel still has its
  // slide down to make.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(w->thumbnail(500 + n)->getScaleX(), 0.f);
  EXPECT_FALSE(bobs(501));
  stepSeconds(1.05f);
  // The parked x is the bottom panel's own, without the 20 units to the left that the open
  // position has.
  EXPECT_EQ(panel->getPosition(), (eng::Vec2{w->bottomPanel()->getPosition().x, -500 * sy()}));
  EXPECT_FLOAT_EQ(w->button(5)->getPosition().y, bg.y);
  EXPECT_FLOAT_EQ(w->button(6)->getPosition().y, close.y);

  // No rose effect chosen yet: no flower bobs.
  openCategory(WeddingDay::kFlowers);
  EXPECT_FLOAT_EQ(panel->getInnerContainerSize().width, panel->getContentSize().width) << "3 cells: the view's own";
  for (int n = 1; n <= 4; ++n) {
    EXPECT_FLOAT_EQ(w->thumbnail(400 + n)->getScaleX(), sx());
    EXPECT_FALSE(bobs(400 + n));
  }
}

// A thumbnail tap, scene by scene: what it records at once and what it applies 0.2 s later.
enum class Where { Hall, Doli };

// One row of the tap test. The target function must suit the scene named by `where`, because it
// casts the scene without checking.
struct TapCase {
  const char* name;
  Where where;
  int page;   // the category's page of buttons
  int category;
  int thumb;
  // The thumbnail's tag without its hundreds, so 503 gives 3. It is expected from both selected()
  // and chosenIndex().
  int index;
  eng::Node* (*target)(DecorScene* scene);   // what the choice changes
  // True for the hall background, which is on show from the start and only changes its picture.
  // The other targets are hidden until chosen.
  bool shownBefore;
  const char* before;   // its picture before and after (null for an emitter)
  const char* after;
};

eng::Node* hall(DecorScene* s) { return static_cast<WeddingDay*>(s)->hallBackground(); }
eng::Node* secondRoses(DecorScene* s) { return static_cast<WeddingDay*>(s)->roses(2); }
// Taking the part as a template argument gives a plain function for each part, which fits the
// table's function pointer; a capturing lambda would not.
template <DoliDecor::Part P>
eng::Node* doliPart(DecorScene* s) { return static_cast<DoliDecor*>(s)->part(P); }

// The doli parts carry picture (1) while still hidden, so that name in the `before` column does
// not mean item 1 was chosen.
const TapCase kTaps[] = {
    {"hall 3", Where::Hall, 1, WeddingDay::kBackgrounds, 503, 3, hall, true, "wedding_bg_1.png", "wedding_bg_3.png"},
    {"roses 2", Where::Hall, 1, WeddingDay::kFlowers, 402, 2, secondRoses, false, nullptr, nullptr},
    {"cushion 3", Where::Doli, 1, DoliDecor::kCushion, 503, 3, doliPart<DoliDecor::Cushion>, false,
     "doli_cushion_ (1).png", "doli_cushion_ (3).png"},
    {"curtain 4", Where::Doli, 1, DoliDecor::kCurtain, 404, 4, doliPart<DoliDecor::Curtain>, false,
     "doli_curtain_ (1).png", "doli_curtain_ (4).png"},
    {"garland 2", Where::Doli, 2, DoliDecor::kFlower, 702, 2, doliPart<DoliDecor::Flower>, false,
     "doli_flower_ (1).png", "doli_flower_ (2).png"},
    {"top 4", Where::Doli, 2, DoliDecor::kTop, 804, 4, doliPart<DoliDecor::Top>, false,
     "doli_top_option_ (1).png", "doli_top_option_ (4).png"},
};

// Checks the state on either side of the delay: with `yes` false the target must still be as it
// was before the tap.
void expectApplied(const TapCase& c, DecorScene* scene, bool yes) {
  eng::Node* target = c.target(scene);
  EXPECT_EQ(target->isVisible(), yes || c.shownBefore);
  // The casts choose the check by node type. A sprite is compared by picture and an emitter by
  // whether it runs, so the null names in the roses row are not read.
  if (auto* sprite = dynamic_cast<eng::Sprite*>(target)) {
    EXPECT_EQ(sprite->getFileName(), yes ? c.after : c.before);
  }
  if (auto* emitter = dynamic_cast<eng::ParticleSystem*>(target)) {
    EXPECT_EQ(emitter->isActive(), yes);
  }
}

TEST_F(Decor, AThumbnailTapRecordsAtOnceAndAppliesAFifthOfASecondLater) {
  // Every row opens a fresh scene, so choices, busy state and bursts from the row before do not
  // carry over.
  for (const TapCase& c : kTaps) {
    SCOPED_TRACE(c.name);
    if (c.where == Where::Hall)
      open<WeddingDay>();
    else
      open<DoliDecor>();
    // The garland and top buttons start 500 units below the window, so page two has to be in place
    // before they can be tapped.
    if (c.page == 2) {
      press(DoliDecor::kNext);
      stepSeconds(1.05f);
    }
    openCategory(c.category);
    audio().clearEvents();
    // The hall's sparkle bursts at depth 0, the doli's stars at 500.
    const int burstDepth = c.where == Where::Hall ? 0 : 500;
    const size_t bursts = emittersAtDepth(burstDepth);
    tapThumb(c.thumb);
    EXPECT_EQ(decor_->lastThumbnail(), decor_->thumbnail(c.thumb));
    EXPECT_TRUE(bobs(c.thumb));
    EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
    EXPECT_EQ(decor_->selected(c.category), c.index);
    EXPECT_EQ(decor_->chosenIndex(), c.index);
    EXPECT_TRUE(decor_->isBusy());
    EXPECT_EQ(decor_->tapEffect()->getPosition().x, decor_->thumbnail(c.thumb)->getPosition().x);
    EXPECT_TRUE(decor_->tapEffect()->isActive());
    // Stops two frames short of 0.2 s, and the 0.05 s step after the checks passes it. The pair of
    // checks holds the delay to a few frames.
    step(GameTest::framesFor(0.2f) - 2);
    expectApplied(c, decor_, false);
    EXPECT_EQ(effectsPlayed("particle.mp3"), 0u);
    stepSeconds(0.05f);
    expectApplied(c, decor_, true);
    EXPECT_EQ(effectsPlayed("particle.mp3"), 1u);
    // Roses switch on an emitter that already exists at depth 1, so that choice adds nothing at
    // the burst depth.
    const bool burst = !(c.where == Where::Hall && c.category == WeddingDay::kFlowers);
    EXPECT_EQ(emittersAtDepth(burstDepth), bursts + (burst ? 1u : 0u)) << "a sparkle or star burst";
    EXPECT_TRUE(decor_->isBusy());
    // This brings the time since the tap to a little over half a second, which is when the busy
    // state ends.
    stepSeconds(0.3f);
    EXPECT_FALSE(decor_->isBusy());
    EXPECT_TRUE(bobs(c.thumb)) << "bobs on while chosen";
  }
}

TEST_F(Decor, ATapWhileBusyOnlyBobs) {
  auto* w = open<WeddingDay>();
  openCategory(WeddingDay::kBackgrounds);
  audio().clearEvents();
  tapThumb(503);
  stepSeconds(0.3f);
  // Comes after the first choice was applied but before the busy state ends. The bob and
  // lastThumbnail() move to 504, while the selection stays at 3 and no second click is heard.
  tapThumb(504);
  EXPECT_TRUE(bobs(504));
  EXPECT_FALSE(bobs(503));
  EXPECT_EQ(w->lastThumbnail(), w->thumbnail(504));
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  EXPECT_EQ(w->selected(WeddingDay::kBackgrounds), 3);
  // Free again half a second after the first tap, not after the second.
  stepSeconds(0.15f);
  // About 0.45 s after the first tap it is still busy, and at about 0.55 s it is free. Counted
  // from the second tap, it would have stayed busy until about 0.8 s.
  EXPECT_TRUE(w->isBusy());
  stepSeconds(0.1f);
  EXPECT_FALSE(w->isBusy());
  // Long enough for a change from the second tap to show if one had been queued; the picture is
  // still hall 3 and the burst sounded once.
  stepSeconds(0.5f);
  EXPECT_EQ(w->hallBackground()->getFileName(), "wedding_bg_3.png");
  EXPECT_EQ(effectsPlayed("particle.mp3"), 1u);
}

TEST_F(Decor, EachHallAddsABurstThatRemovesItself) {
  auto* w = open<WeddingDay>();
  const size_t before = emittersAtDepth(0);
  // Applying directly goes past the tap's delay and busy guard, so two choices can land in the
  // same frame and their bursts overlap.
  w->ApplyIteam(WeddingDay::kBackgrounds, 7);
  w->ApplyIteam(WeddingDay::kBackgrounds, 2);
  EXPECT_EQ(w->hallBackground()->getFileName(), "wedding_bg_2.png");
  EXPECT_EQ(emittersAtDepth(0), before + 2);
  // The last particle is gone by 0.6 + 1.3 = 1.9 s at the latest, which leaves 0.3 s for the
  // emitters to be removed.
  stepSeconds(2.2f);   // 0.6 s of emission and particles of at most 1.3 s
  EXPECT_EQ(emittersAtDepth(0), before);
}

TEST_F(Decor, ALaterRoseShowerReplacesTheFirstAndTheSameOneRestarts) {
  auto* w = open<WeddingDay>();
  w->ApplyIteam(WeddingDay::kFlowers, 1);
  stepSeconds(1.f);
  EXPECT_GT(w->roses(1)->getParticleCount(), 0u);
  w->ApplyIteam(WeddingDay::kFlowers, 3);
  EXPECT_FALSE(w->roses(1)->isVisible());
  EXPECT_FALSE(w->roses(1)->isActive());
  EXPECT_TRUE(w->roses(3)->isVisible());
  EXPECT_TRUE(w->roses(3)->isActive());
  stepSeconds(1.f);
  const size_t falling = w->roses(3)->getParticleCount();
  EXPECT_GT(falling, 0u);
  // No frame runs between this call and the count, so a lower number can only come from the
  // restart clearing the shower.
  w->ApplyIteam(WeddingDay::kFlowers, 3);
  EXPECT_LT(w->roses(3)->getParticleCount(), falling) << "from the beginning again";
  EXPECT_TRUE(w->roses(3)->isActive());
}

TEST_F(Decor, PreviewHidesThePanelsAndTheSceneTakesNoTouch) {
  const eng::Touch touch{1, {100, 100}, {100, 100}, {100, 100}};
  for (Where where : {Where::Hall, Where::Doli}) {
    SCOPED_TRACE(where == Where::Hall ? "hall" : "doli");
    // The cast gives both arms of the conditional the same pointer type; without it the two scene
    // types would have no common one to settle on.
    DecorScene* w = where == Where::Hall ? static_cast<DecorScene*>(open<WeddingDay>()) : open<DoliDecor>();
    tapNode(w->settings()->item(Item::Settings));
    stepSeconds(0.7f);
    // The same item turns preview on and then off, so the second pass also checks that the panels
    // and the touch handling come back.
    for (bool previewing : {true, false}) {
      tapNode(w->settings()->item(Item::Preview));
      ASSERT_EQ(look().isPreviewOn, previewing);
      for (eng::Node* control : {static_cast<eng::Node*>(w->bottomPanel()), static_cast<eng::Node*>(w->thumbnailPanel()),
                                 static_cast<eng::Node*>(w->categoryMenu())})
        EXPECT_EQ(control->isVisible(), !previewing);
      EXPECT_EQ(w->onTouchBegan(touch), !previewing);
    }
  }
}

TEST_F(Decor, TheMapButtonLeadsBackThroughAFade) {
  auto* w = open<WeddingDay>();
  tapNode(w->settings()->item(Item::Settings));
  stepSeconds(0.7f);
  audio().clearEvents();
  tapNode(w->settings()->item(Item::Back));
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopAllEffects), 1u);
  // Touches are switched off at the tap, well before the fade, so a second tap cannot start
  // another way out.
  EXPECT_FALSE(director().getTouchDispatcher().isEnabled());
  EXPECT_TRUE(w->isScheduled("RedirectLevel"));
  // The fade is under way 0.55 s after the tap, and by 1.15 s the level screen is the running
  // scene.
  stepSeconds(0.55f);
  EXPECT_TRUE(director().isInTransition());
  stepSeconds(0.6f);
  EXPECT_EQ(runningSceneName(), "LevelScreen");
}

TEST_F(Decor, TheDoliOpensBareWithItsFirstPageOfButtons) {
  auto* d = open<DoliDecor>();
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name).at(0)[0]), "Velmora2 : DoliDecor");
  EXPECT_FLOAT_EQ(d->reference()->getScaleX(), sx()) << "the doli's frame goes by the width";
  const eng::Vec2 centre{gametest::kWindowWidth / 2.f, gametest::kWindowHeight / 2.f};
  // Offsets from the window's middle are scaled by sx() on both axes, so the doli keeps its shape.
  // The back at (384.5, 343) lies 0.5 * sx() right of the middle and 169 * sx() below it.
  auto onFrame = [&](float x, float y) { return eng::Vec2{centre.x + (x - 384) * sx(), centre.y + (y - 512) * sx()}; };
  struct Part { DoliDecor::Part part; const char* picture; float x, y; bool shown; };
  // The order matters: it is compared with the child order at depth 5, which puts the cushion and
  // curtain between the doli's back and front.
  constexpr Part kParts[] = {
      {DoliDecor::Back, "doli_back.png", 384.5f, 343, true},
      {DoliDecor::Cushion, "doli_cushion_ (1).png", 387.5f, 269, false},
      {DoliDecor::Curtain, "doli_curtain_ (1).png", 385.5f, 348.5f, false},
      {DoliDecor::Front, "doli_front.png", 384, 345, true},
      {DoliDecor::Top, "doli_top_option_ (1).png", 387.5f, 594, false},
      {DoliDecor::Flower, "doli_flower_ (1).png", 389.5f, 373.5f, false},
  };
  std::vector<eng::Node*> atFive;
  for (const auto& child : d->getChildren())
    if (child->getLocalZOrder() == 5) atFive.push_back(child.get());
  ASSERT_EQ(atFive.size(), std::size(kParts));
  for (size_t i = 0; i < std::size(kParts); ++i) {
    const Part& p = kParts[i];
    SCOPED_TRACE(p.picture);
    eng::Sprite* part = d->part(p.part);
    EXPECT_EQ(atFive[i], part) << "drawn in table order";
    EXPECT_EQ(part->getFileName(), p.picture);
    EXPECT_EQ(part->isVisible(), p.shown);
    // Compared with a tolerance because onFrame() may round differently from the scene's own sums.
    EXPECT_NEAR(part->getPosition().x, onFrame(p.x, p.y).x, 1e-3);
    EXPECT_NEAR(part->getPosition().y, onFrame(p.x, p.y).y, 1e-3);
    EXPECT_FLOAT_EQ(part->getScaleX(), sx());
  }
  EXPECT_EQ(d->categoryMenu()->getLocalZOrder(), 11);
  EXPECT_FLOAT_EQ(d->thumbnailPanel()->getContentSize().width, 2.4f * 256 * sx());
  struct Button { int tag; float x, y; uint8_t opacity; bool enabled; };
  // The second pair waits 500 units below the first. The back button is dimmed to 150 yet enabled,
  // a state it does not return to after a page switch.
  constexpr Button kButtons[] = {
      {DoliDecor::kCushion, 267, 149, 255, true}, {DoliDecor::kCurtain, 513, 149, 255, true},
      {DoliDecor::kFlower, 267, 149 - 500, 255, true}, {DoliDecor::kTop, 513, 149 - 500, 255, true},
      {DoliDecor::kNext, 696, 147.5f, 255, true}, {DoliDecor::kBack, 68, 147.5f, 150, true},
      {DoliDecor::kClose, 708, 203 - 500, 255, true}, {DoliDecor::kBall, 0, 0, 255, true},
      {DoliDecor::kLeaf, 0, 0, 255, true}, {DoliDecor::kSocks, 0, 0, 255, true},
  };
  for (const Button& b : kButtons) {
    SCOPED_TRACE(b.tag);
    eng::MenuItem* item = d->button(b.tag);
    ASSERT_TRUE(item);
    EXPECT_FLOAT_EQ(item->getPosition().x, b.x * sx());
    EXPECT_FLOAT_EQ(item->getPosition().y, b.y * sy());
    EXPECT_EQ(item->getOpacity(), b.opacity);
    EXPECT_EQ(item->isEnabled(), b.enabled);
  }
  EXPECT_EQ(d->page(), 1);
  // No item is chosen yet, so no thumbnail bobs when a panel first opens.
  openCategory(DoliDecor::kCushion);
  for (int n = 1; n <= 5; ++n) {
    EXPECT_FLOAT_EQ(d->thumbnail(500 + n)->getScaleX(), sx());
    EXPECT_FALSE(bobs(500 + n));
    // The panel is 2.4 cells wide, 614.4 design units, so the first thumbnail is at 122.88 and the
    // third at 422.88.
    EXPECT_FLOAT_EQ(d->thumbnail(500 + n)->getPosition().x,
                    d->thumbnailPanel()->getContentSize().width / 5 + (n - 1) * 150 * sx());
  }
  EXPECT_FLOAT_EQ(d->thumbnailPanel()->getInnerContainerSize().width, 3.5f * 256 * sx());
}

TEST_F(Decor, NextAndBackSwapThePairsAndBlockPressesWhileTheySlide) {
  auto* d = open<DoliDecor>();
  const float y = 149 * sy(), below = (149 - 500) * sy();
  // Adds the heights of two buttons, so a pair resting at y gives 2 * y. The hidden height is 149
  // - 500 = -351 design units.
  auto pairAt = [&](int a, int b) { return d->button(a)->getPosition().y + d->button(b)->getPosition().y; };
  // The back button starts dimmed but takes a press: only the common steps, no switch.
  audio().clearEvents();
  press(DoliDecor::kBack);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  EXPECT_EQ(d->page(), 1);
  EXPECT_EQ(d->currentCategory(), DoliDecor::kBack);
  // A tenth of a second is enough here because going back on page one starts no slide, so the next
  // press is not blocked.
  stepSeconds(0.1f);

  press(DoliDecor::kNext);
  // The page number and the two page buttons change at the press; only the pairs take time to
  // slide.
  EXPECT_EQ(d->page(), 2);
  EXPECT_EQ(d->button(DoliDecor::kNext)->getOpacity(), 150);
  EXPECT_FALSE(d->button(DoliDecor::kNext)->isEnabled());
  EXPECT_EQ(d->button(DoliDecor::kBack)->getOpacity(), 255);
  EXPECT_TRUE(d->button(DoliDecor::kBack)->isEnabled());
  stepSeconds(0.5f);
  audio().clearEvents();
  d->ButtonClick(d->button(DoliDecor::kFlower));   // within the second of the switch
  EXPECT_EQ(effectsPlayed("btn.mp3"), 0u);
  EXPECT_EQ(d->currentCategory(), DoliDecor::kNext);
  stepSeconds(0.55f);
  EXPECT_FLOAT_EQ(pairAt(DoliDecor::kFlower, DoliDecor::kTop), 2 * y);
  EXPECT_FLOAT_EQ(pairAt(DoliDecor::kCushion, DoliDecor::kCurtain), 2 * below);

  press(DoliDecor::kBack);
  EXPECT_EQ(d->page(), 1);
  EXPECT_EQ(d->button(DoliDecor::kBack)->getOpacity(), 150);
  EXPECT_FALSE(d->button(DoliDecor::kBack)->isEnabled()) << "dimmed after a switch, and resting";
  EXPECT_EQ(d->button(DoliDecor::kNext)->getOpacity(), 255);
  EXPECT_TRUE(d->button(DoliDecor::kNext)->isEnabled());
  stepSeconds(1.05f);
  EXPECT_FLOAT_EQ(pairAt(DoliDecor::kCushion, DoliDecor::kCurtain), 2 * y);
  EXPECT_FLOAT_EQ(pairAt(DoliDecor::kFlower, DoliDecor::kTop), 2 * below);
}

TEST_F(Decor, ClosingAPageTwoPanelBringsBackPageTwo) {
  auto* d = open<DoliDecor>();
  press(DoliDecor::kNext);
  stepSeconds(1.05f);
  const float y = 149 * sy(), pageButtons = 147.5f * sy();
  openCategory(DoliDecor::kFlower);
  // The page buttons drop out of the way together with the pair, unlike a page switch, where they
  // stay in place.
  EXPECT_FLOAT_EQ(d->button(DoliDecor::kFlower)->getPosition().y, y - 500 * sy());
  EXPECT_FLOAT_EQ(d->button(DoliDecor::kNext)->getPosition().y, pageButtons - 500 * sy());
  EXPECT_FLOAT_EQ(d->button(DoliDecor::kBack)->getPosition().y, pageButtons - 500 * sy());
  EXPECT_FLOAT_EQ(d->thumbnailPanel()->getInnerContainerSize().width, 4.7f * 256 * sx());
  for (int n = 1; n <= 7; ++n) EXPECT_FLOAT_EQ(d->thumbnail(700 + n)->getScaleX(), sx());
  press(DoliDecor::kClose);
  stepSeconds(1.05f);
  EXPECT_FLOAT_EQ(d->button(DoliDecor::kFlower)->getPosition().y, y);
  EXPECT_FLOAT_EQ(d->button(DoliDecor::kTop)->getPosition().y, y);
  // The first pair must stay down: closing brings back the pair of the current page, not the one
  // shown at entry.
  EXPECT_FLOAT_EQ(d->button(DoliDecor::kCushion)->getPosition().y, y - 500 * sy());
  EXPECT_FLOAT_EQ(d->button(DoliDecor::kNext)->getPosition().y, pageButtons);
  EXPECT_FLOAT_EQ(d->button(DoliDecor::kClose)->getPosition().y, (203 - 500) * sy());
  EXPECT_EQ(d->thumbnailPanel()->getPosition(), (eng::Vec2{d->bottomPanel()->getPosition().x, -500 * sy()}));
}

TEST_F(Decor, TheLastCushionStaysAndEveryChoiceBurstsWithStars) {
  auto* d = open<DoliDecor>();
  // Two direct calls in a row, with no delay or busy guard between them, so the second picture
  // replaces the first while both bursts run.
  d->ApplyIteam(DoliDecor::kCushion, 3);
  d->ApplyIteam(DoliDecor::kCushion, 5);
  EXPECT_EQ(d->part(DoliDecor::Cushion)->getFileName(), "doli_cushion_ (5).png");
  EXPECT_TRUE(d->part(DoliDecor::Cushion)->isVisible());
  // The events were not cleared in this test, so the count also shows that opening the scene makes
  // no burst sound.
  EXPECT_EQ(effectsPlayed("particle.mp3"), 2u);
  size_t stars = 0;
  for (const auto& child : d->getChildren()) {
    if (child->getLocalZOrder() != 500) continue;
    ++stars;
    EXPECT_EQ(child->getPosition(), (eng::Vec2{384 * sx(), 350 * sy()}));
    EXPECT_FLOAT_EQ(child->getScaleX(), sx());
    EXPECT_FLOAT_EQ(child->getScaleY(), sy());
  }
  EXPECT_EQ(stars, 2u);
  // The stars are gone by 0.3 + 0.9 = 1.2 s at the latest, so 1.5 s leaves time for the emitters
  // to be removed.
  stepSeconds(1.5f);   // 0.3 s of emission and particles of at most 0.9 s
  EXPECT_EQ(emittersAtDepth(500), 0u) << "the bursts remove themselves";
}

TEST_F(Decor, ACornerButtonEmptiesAnOpenPanelUntilItIsReopened) {
  auto* d = open<DoliDecor>();
  openCategory(DoliDecor::kCurtain);
  tapThumb(402);
  stepSeconds(0.6f);
  // The panel stays open through all three passes. It is already empty after the first, so from
  // then on the click and the category show that the press was accepted.
  for (int tag : {DoliDecor::kBall, DoliDecor::kLeaf, DoliDecor::kSocks}) {
    SCOPED_TRACE(tag);
    audio().clearEvents();
    d->ButtonClick(d->button(tag));   // they sit on the window's corner, half outside
    EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
    EXPECT_EQ(d->currentCategory(), tag);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(d->thumbnail(400 + n)->getScaleX(), 0.f);
    EXPECT_FALSE(bobs(402));
    // Gives a slide time to show itself if the press had started one.
    stepSeconds(0.2f);
    EXPECT_EQ(d->thumbnailPanel()->getPosition(), panelOpen()) << "still open";
  }
  // Closing must work although the current category is now a corner button, which has no
  // thumbnails of its own.
  press(DoliDecor::kClose);
  stepSeconds(1.05f);
  openCategory(DoliDecor::kCurtain);
  for (int n = 1; n <= 5; ++n) EXPECT_FLOAT_EQ(d->thumbnail(400 + n)->getScaleX(), sx());
  EXPECT_TRUE(bobs(402)) << "the chosen curtain";
}

}  // namespace
