// Scroll views: container sizing, timed scrolls and jumps, dragging with inertia and bounce,
// and buttons inside a view.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/menu.h"
#include "engine/ui/scroll_view.h"
#include "ui_fixture.h"

namespace {

using eng::Button;
using eng::ScrollView;
using eng::Size;
using eng::Vec2;

// Puts a scroll view into a running scene, moves it by direct calls or scripted fingers, advances
// the engine in fixed steps and reads the outcome from the inner container's position. With a
// container 1000 long, that position runs from -600 (top shown) to 0 (bottom shown) vertically,
// and from 0 (left) to -700 (right) horizontally. ScrollTest supplies the view; ButtonInView adds
// a button inside it and a counting listener on the scene. Presses and drags act at once, while
// timed scrolls, glides and the return from an overshoot need engine steps.
constexpr Vec2 kViewAt{100, 100};
constexpr Size kView{300, 400};
// Matches the default step of EngineFixture::steps. TimedScroll turns seconds into step counts
// with it, so the two values have to change together.
constexpr float kDt = 1.f / 60.f;

class ScrollTest : public uitest::EngineFixture {
 protected:
  std::shared_ptr<ScrollView> makeView(ScrollView::Direction d, Size inner) {
    auto v = ScrollView::create(d);
    v->setContentSize(kView);
    v->setPosition(kViewAt);
    v->setInnerContainerSize(inner);
    scene->addChild(v);
    return v;
  }
  // Reads the coordinate that the given direction scrolls along, so one check serves vertical and
  // horizontal views.
  static float axis(const ScrollView& v, ScrollView::Direction d) {
    const Vec2 p = v.getInnerContainer()->getPosition();
    return d == ScrollView::Direction::Vertical ? p.y : p.x;
  }
};

TEST_F(ScrollTest, TheContainerIsNeverSmallerThanTheView) {
  struct Row {
    // Each dimension is raised to the view's on its own: 200 x 1000 becomes 300 x 1000, and 500 x
    // 100 becomes 500 x 400.
    Size requested, expected;
  } const rows[] = {{{200, 1000}, {300, 1000}}, {{500, 100}, {500, 400}}, {{0, 0}, {300, 400}}, {{300, 400}, {300, 400}}};
  auto v = makeView(ScrollView::Direction::Vertical, {});
  for (const Row& r : rows) {
    v->setInnerContainerSize(r.requested);
    EXPECT_EQ(v->getInnerContainerSize(), r.expected);
  }
  // The width is raised to 300 here; the resize below then has to lift it to 350 and leave the
  // height at 1000.
  v->setInnerContainerSize({200, 1000});
  v->setContentSize({350, 400});   // a wider view widens the container again
  EXPECT_EQ(v->getInnerContainerSize(), (Size{350, 1000}));
}

TEST_F(ScrollTest, ANewContainerSizeShowsTheStartOfTheContent) {
  auto vertical = makeView(ScrollView::Direction::Vertical, {300, 1000});
  // 400 - 1000 = -600 puts the container's top edge level with the view's top edge. A horizontal
  // view starts at its left end instead, which is x = 0.
  EXPECT_EQ(vertical->getInnerContainer()->getPosition(), (Vec2{0, kView.height - 1000}));
  auto horizontal = makeView(ScrollView::Direction::Horizontal, {900, 400});
  EXPECT_EQ(horizontal->getInnerContainer()->getPosition(), (Vec2{0, 0}));
}

struct TimedCase {
  const char* name;
  ScrollView::Direction direction;
  // Puts the view at the end opposite to the target, so the scroll has the full 600 or 700 units
  // to cover.
  void (*jumpFirst)(ScrollView&);
  void (*scroll)(ScrollView&, float seconds, bool attenuated);
  float seconds;
  bool attenuated;
  float target;
};

constexpr auto V = ScrollView::Direction::Vertical;
constexpr auto H = ScrollView::Direction::Horizontal;

// The names become part of the test names, where GoogleTest takes letters, digits and underscores,
// hence 0_1s for 0.1 seconds.
const TimedCase kTimedCases[] = {
    {"bottom_eased_0_1s", V, [](ScrollView& v) { v.jumpToTop(); },
     [](ScrollView& v, float s, bool a) { v.scrollToBottom(s, a); }, 0.1f, true, 0.f},
    {"top_eased_1_5s", V, [](ScrollView& v) { v.jumpToBottom(); },
     [](ScrollView& v, float s, bool a) { v.scrollToTop(s, a); }, 1.5f, true, kView.height - 1000},
    {"top_linear_1s", V, [](ScrollView& v) { v.jumpToBottom(); },
     [](ScrollView& v, float s, bool a) { v.scrollToTop(s, a); }, 1.f, false, kView.height - 1000},
    {"left_eased_1s", H, [](ScrollView& v) { v.jumpToRight(); },
     [](ScrollView& v, float s, bool a) { v.scrollToLeft(s, a); }, 1.f, true, 0.f},
    {"right_eased_0_5s", H, [](ScrollView& v) { v.jumpToLeft(); },
     [](ScrollView& v, float s, bool a) { v.scrollToRight(s, a); }, 0.5f, true, kView.width - 1000},
};

class TimedScroll : public ScrollTest, public ::testing::WithParamInterface<TimedCase> {};

// Checks every step of the scroll: the distance from the start must grow each time, stay short of
// the target until the last step, and then match it exactly.
TEST_P(TimedScroll, StartsWhereItStandsMovesSteadilyAndEndsExactly) {
  const TimedCase& c = GetParam();
  // Across the scroll direction the container is just as large as the view, so there is no room to
  // move that way.
  auto v = makeView(c.direction, c.direction == V ? Size{300, 1000} : Size{1000, 400});
  c.jumpFirst(*v);
  const float from = axis(*v, c.direction);
  c.scroll(*v, c.seconds, c.attenuated);
  EXPECT_EQ(axis(*v, c.direction), from) << "nothing moves before the next step";
  EXPECT_TRUE(v->isScrolling());

  // Rounded, because the float quotient may fall just under a whole number and truncation would
  // then lose a step: 0.1 s gives 6 steps, 1.5 s gives 90.
  const int total = int(std::lround(c.seconds / kDt));
  float previous = from;
  // Runs total - 1 steps; the last one is taken after the loop, where the exact arrival is
  // checked.
  for (int i = 1; i < total; ++i) {
    steps(1);
    const float now = axis(*v, c.direction);
    // Absolute distances from the start let the same two checks serve scrolls towards larger and
    // towards smaller coordinates.
    EXPECT_GT(std::fabs(now - from), std::fabs(previous - from)) << "step " << i;
    EXPECT_LT(std::fabs(now - from), std::fabs(c.target - from)) << "step " << i;
    if (i == total / 2) {
      // Both differences have the same sign, so the fraction is positive either way. A linear
      // scroll from 0 to -600 stands near -300 at step 30 of 60, which gives 0.5.
      const float progress = (now - from) / (c.target - from);
      if (c.attenuated) {
        EXPECT_GT(progress, 0.6f) << "an eased scroll slows down towards its end";
      } else {
        EXPECT_NEAR(progress, 0.5f, 0.05f);
      }
    }
    previous = now;
  }
  steps(1);
  EXPECT_EQ(axis(*v, c.direction), c.target);
  EXPECT_FALSE(v->isScrolling());
  // A finished scroll must not creep on or start again.
  steps(10);
  EXPECT_EQ(axis(*v, c.direction), c.target);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimedScroll, ::testing::ValuesIn(kTimedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct JumpCase {
  const char* name;
  ScrollView::Direction direction;
  // Must act at once: the position is compared right after the call, with no engine step between.
  std::function<void(ScrollView&)> go;
  float target;
};

TEST_F(ScrollTest, JumpsAndZeroSecondScrollsArriveAtOnce) {
  const JumpCase cases[] = {
      {"jumpToTop", V, [](ScrollView& v) { v.jumpToTop(); }, kView.height - 1000},
      {"jumpToBottom", V, [](ScrollView& v) { v.jumpToBottom(); }, 0.f},
      {"scrollToBottom(0)", V, [](ScrollView& v) { v.scrollToBottom(0.f, true); }, 0.f},
      {"scrollToTop(0)", V, [](ScrollView& v) { v.scrollToTop(0.f, true); }, kView.height - 1000},
      {"jumpToRight", H, [](ScrollView& v) { v.jumpToRight(); }, kView.width - 1000},
      {"jumpToLeft", H, [](ScrollView& v) { v.jumpToLeft(); }, 0.f},
      {"scrollToRight(0)", H, [](ScrollView& v) { v.scrollToRight(0.f, false); }, kView.width - 1000},
  };
  auto vertical = makeView(V, {300, 1000});
  auto horizontal = makeView(H, {1000, 400});
  // The two views are shared by all rows, so each row starts from wherever the previous one left
  // its view.
  for (const JumpCase& c : cases) {
    ScrollView& v = c.direction == V ? *vertical : *horizontal;
    v.scrollToLeft(5.f);   // a running scroll is replaced
    v.scrollToBottom(5.f);
    c.go(v);
    EXPECT_EQ(axis(v, c.direction), c.target) << c.name;
    EXPECT_FALSE(v.isScrolling()) << c.name;
    // If the five-second scroll were still alive, these steps would pull the container off the
    // target, for example away from -600 in the jumpToTop row.
    steps(2);
    EXPECT_EQ(axis(v, c.direction), c.target) << c.name;
  }
}

TEST_F(ScrollTest, AScrollSetUpBeforeTheViewRunsStartsWhenItEnters) {
  // Built by hand because makeView would add the view to the scene right away.
  auto v = ScrollView::create(V);
  v->setContentSize(kView);
  v->setInnerContainerSize({300, 1000});
  v->scrollToBottom(0.1f, true);
  // Time passing outside the scene must not use up the scroll: the container still shows its top
  // afterwards.
  steps(3);
  EXPECT_EQ(axis(*v, V), kView.height - 1000);
  scene->addChild(v);
  // Six steps are the whole 0.1 s, counted from the moment the view enters.
  steps(6);
  EXPECT_EQ(axis(*v, V), 0.f);
}

// A vertical view showing its top (container at y = -600), a page button at the top of the
// container covering (150..350, 200..500) in the window, and a scene listener behind.
class ButtonInView : public ScrollTest {
 protected:
  // The base SetUp has to run first, since it creates the engine and the scene that makeView adds
  // to.
  void SetUp() override {
    ScrollTest::SetUp();
    view = makeView(V, {300, 1000});
    page = Button::create("page.png", "page.png", "page.png");
    page->setAnchorPoint({0.5f, 1.f});
    // The picture is 200 x 300 and hangs from its top centre, so it spans x 50..250 and y
    // 700..1000 in the container. Adding the container's -600 and the view's 100 gives the window
    // rectangle above.
    page->setPosition(150, 1000);
    page->setTapCallback([this](Button*) { ++taps; });
    view->addToContainer(page, 100);
    // Claims each finger it is asked about but does not ask to swallow it. Its counter shows
    // whether a finger got past the view and the button.
    auto behind = std::make_shared<eng::TouchListener>();
    behind->onBegan = [this](const eng::Touch&) {
      ++sceneAsked;
      return true;
    };
    touches().addListener(behind, scene.get());
  }
  std::shared_ptr<ScrollView> view;
  std::shared_ptr<Button> page;
  int taps = 0, sceneAsked = 0;
};

constexpr Vec2 kOnPage{250, 400};

struct GestureCase {
  const char* name;
  bool touchEnabled;
  Vec2 by;   // finger travel; zero is a still tap
  int taps;
  float moved;   // how far the container follows the finger
};

// {3, 4} is a travel of 5 and still counts as a tap, while 40 sideways is already a drag, though a
// vertical view does not follow it. A drag of 150 moves the content by the full 150, so the travel
// before the drag is recognised is not lost.
const GestureCase kGestureCases[] = {
    {"still_tap_taps", true, {0, 0}, 1, 0.f},
    {"small_wobble_still_taps", true, {3, 4}, 1, 0.f},
    {"drag_scrolls_and_does_not_tap", true, {0, 150}, 0, 150.f},
    {"sideways_drag_does_not_tap", true, {40, 0}, 0, 0.f},
    {"touch_disabled_tap_does_nothing", false, {0, 0}, 0, 0.f},
    {"touch_disabled_drag_still_scrolls", false, {0, 150}, 0, 150.f},
};

class Gestures : public ButtonInView, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, OnAPageButton) {
  const GestureCase& c = GetParam();
  page->setTouchEnabled(c.touchEnabled);
  // Leaves the finger's own travel as the only thing that moves the container.
  view->setInertiaEnabled(false);
  const float start = axis(*view, V);
  if (c.by == Vec2{0, 0}) tap(kOnPage);
  else drag(kOnPage, c.by, 10);
  EXPECT_EQ(taps, c.taps);
  EXPECT_FLOAT_EQ(axis(*view, V) - start, c.moved);
  EXPECT_EQ(sceneAsked, 1) << "the scene's listener still sees every finger";
  // Both states must be cleared however the gesture ended, also when a drag took the press away
  // from the button.
  EXPECT_FALSE(page->isPressed());
  EXPECT_FALSE(view->isDragging());
}

INSTANTIATE_TEST_SUITE_P(Cases, Gestures, ::testing::ValuesIn(kGestureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonInView, PressedWhileTheFingerIsDownAndNotWhenScrolledOutOfTheView) {
  touches().touchBegan(0, kOnPage);
  // The press shows as soon as the finger lands, without an engine step.
  EXPECT_TRUE(page->isPressed());
  touches().touchEnded(0, kOnPage);
  EXPECT_EQ(taps, 1);

  view->jumpToBottom();   // the page now lies above the view's rectangle
  // The box is in container coordinates. After jumpToBottom the container stands at 0, so adding
  // the view's origin is enough: 100 + 700 + 10 = 810, above the view's top edge at 500.
  const eng::Rect box = page->getBoundingBox();
  const Vec2 stillOnPage{250, kViewAt.y + box.minY() + 10};
  ASSERT_GT(stillOnPage.y, kViewAt.y + kView.height);
  tap(stillOnPage);
  EXPECT_EQ(taps, 1);

  // Back at the top the page lies under the finger again, so only its disabled state can refuse
  // this tap.
  page->setEnabled(false);
  view->jumpToTop();
  tap(kOnPage);
  EXPECT_EQ(taps, 1);
}

TEST_F(ButtonInView, AFlingGlidesOnAndStopsInsideTheEnds) {
  const float start = axis(*view, V);
  // Five moves of 20, one step apart, leave the finger with a speed to carry over on release.
  drag(kOnPage, {0, 100}, 5);
  const float released = axis(*view, V);
  EXPECT_FLOAT_EQ(released - start, 100.f);
  steps(1);
  EXPECT_GT(axis(*view, V), released) << "inertia carries the content on";
  EXPECT_TRUE(view->isScrolling());
  // Four seconds, by which time the glide must have come to rest, between -600 and 0.
  steps(240);
  EXPECT_FALSE(view->isScrolling());
  EXPECT_LE(axis(*view, V), 0.f);
  EXPECT_GE(axis(*view, V), kView.height - 1000);
  EXPECT_EQ(taps, 0);
}

TEST_F(ButtonInView, AFingerHeldStillBeforeLiftingDoesNotFling) {
  touches().touchBegan(0, kOnPage);
  // The finger moves fast at first and then rests. The release must go by the rest and not by the
  // earlier speed.
  touches().touchMoved(0, kOnPage + Vec2{0, 60});
  steps(1);
  touches().touchMoved(0, kOnPage + Vec2{0, 80});
  steps(30);   // held still for half a second
  const float held = axis(*view, V);
  touches().touchEnded(0, kOnPage + Vec2{0, 80});
  steps(30);
  EXPECT_NEAR(axis(*view, V), held, 1.f);
}

struct EndCase {
  const char* name;
  bool bounce;
  Vec2 by;          // dragging past an end
  float overshoot;  // how far past the end the content stands on release
  float settles;    // where it comes to rest
};

// The view already shows its top, so pulling down by 100 leaves the range. With bounce the content
// gives way by half, to -650, and returns to -600; without it the content stays at -600.
const EndCase kEndCases[] = {
    {"bounce_past_the_top_end", true, {0, -100}, -50.f, kView.height - 1000},
    {"clamped_without_bounce", false, {0, -100}, 0.f, kView.height - 1000},
};

class PastTheEnds : public ButtonInView, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PastTheEnds, ResistThenReturn) {
  const EndCase& c = GetParam();
  view->setBounceEnabled(c.bounce);
  view->setInertiaEnabled(false);
  drag(kOnPage, c.by, 10);
  EXPECT_NEAR(axis(*view, V) - (kView.height - 1000), c.overshoot, 1e-3f);
  // One second for the way back, after which the container must stand exactly on the end.
  steps(60);
  EXPECT_EQ(axis(*view, V), c.settles);
  EXPECT_FALSE(view->isScrolling());
}

INSTANTIATE_TEST_SUITE_P(Cases, PastTheEnds, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, AFingerStopsATimedScrollAndAHorizontalViewMovesOnlyAcross) {
  auto v = makeView(H, {1000, 400});
  v->setInertiaEnabled(false);
  v->scrollToRight(1.f);
  steps(10);
  const float stopped = axis(*v, H);
  // Putting the finger down is enough to stop the scroll; no movement is needed.
  touches().touchBegan(0, {200, 200});
  steps(30);
  EXPECT_EQ(axis(*v, H), stopped);
  // The finger goes 50 left and 60 up, and only the 50 may reach the container.
  touches().touchMoved(0, {150, 260});
  touches().touchEnded(0, {150, 260});
  EXPECT_FLOAT_EQ(axis(*v, H), stopped - 50.f);
  EXPECT_EQ(v->getInnerContainer()->getPosition().y, 0.f);
}

TEST_F(ScrollTest, FingersOutsideTheViewAreNotItsOwn) {
  auto v = makeView(V, {300, 1000});
  const float start = axis(*v, V);
  // The whole path at x = 50 is left of the view, which begins at x = 100.
  drag({50, 50}, {0, 200});
  EXPECT_EQ(axis(*v, V), start);
  // The next drag is inside the view's rectangle, so being hidden is the only reason to ignore it.
  v->setVisible(false);
  drag({200, 200}, {0, 200});
  EXPECT_EQ(axis(*v, V), start);
}

TEST_F(ButtonInView, AMenuItemOverTheViewSwallowsTheFingerSoTheViewStaysPut) {
  int items = 0;
  auto item = eng::MenuItemImage::create("normal.png", "normal.png", [&](eng::MenuItem*) { ++items; });
  item->setPosition(kOnPage);
  // The high z order puts the menu in front of the view, so it is asked about the finger first.
  scene->addChild(eng::Menu::create({item}), 110);
  const float start = axis(*view, V);
  drag(kOnPage, {0, 40}, 2);   // ends off the item: no activation, and no scrolling either
  tap(kOnPage);
  EXPECT_EQ(axis(*view, V), start);
  EXPECT_EQ(items, 1);
  EXPECT_EQ(taps, 0);
  // Unlike in the Gestures cases, the finger is swallowed before the scene's listener is even
  // asked.
  EXPECT_EQ(sceneAsked, 0);
}

struct LoneButtonCase {
  const char* name;
  // Must not be empty, since the test reads its first and last points.
  std::vector<Vec2> path;   // down, moves..., up
  int taps;
};

const LoneButtonCase kLoneButtonCases[] = {
    {"tap", {{300, 300}, {300, 300}}, 1},
    {"wander_inside", {{300, 300}, {340, 320}, {270, 290}}, 1},
    {"off_and_back_on", {{300, 300}, {600, 600}, {300, 300}}, 1},
    {"lifted_off", {{300, 300}, {600, 600}}, 0},
    {"began_off", {{600, 600}, {300, 300}}, 0},
};

class LoneButton : public ScrollTest, public ::testing::WithParamInterface<LoneButtonCase> {};

// Outside a scroll view a press may wander: only where the finger comes up counts.
TEST_P(LoneButton, TapsWhenLiftedOnIt) {
  const LoneButtonCase& c = GetParam();
  auto button = Button::create("page.png");
  button->setPosition(300, 300);
  int taps = 0;
  button->setTapCallback([&](Button*) { ++taps; });
  scene->addChild(button);
  touches().touchBegan(0, c.path.front());
  // Sends just the points between the first and the last. A two-point path sends no move, so in
  // lifted_off the button learns of the new place from the lift itself.
  for (size_t i = 1; i + 1 < c.path.size(); ++i) touches().touchMoved(0, c.path[i]);
  touches().touchEnded(0, c.path.back());
  EXPECT_EQ(taps, c.taps);
  EXPECT_FALSE(button->isPressed());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoneButton, ::testing::ValuesIn(kLoneButtonCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
