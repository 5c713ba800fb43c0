// The make-up scene's layout from the look state, its step arrows and their guards, the
// category buttons and the thumbnail pages, thumbnail taps with their busy time, removal and
// voice lines, and the two ways out, each writing both painted files first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/file_utils.h"
#include "engine/scene/actions.h"
#include "makeup/MakeUpView.h"
#include "makeup_fixture.h"
#include "shell/LookState.h"
#include "support/test_support.h"
#include "toolkit/SettingsMenu.h"

namespace {

using gametest::MakeUp;
using M = MakeUpView;
namespace fs = std::filesystem;

// A layer that is not worn yet still holds its first picture at opacity 0, so the table checks
// file and opacity separately.
TEST_F(MakeUp, ShowsTheStartLookWithTheOptionalLayersPresentButTransparent) {
  open();
  struct Case { M::Part part; const char* file; uint8_t opacity; };
  const Case kCases[] = {
      {M::HairBack, "makeup_hair_1_back.png", 255},   {M::HairFront, "makeup_hair_1.png", 255},
      {M::CrownLayer, "makeup_crown_1.png", 255},     {M::Lips, "makeup_lipstick_1.png", 255},
      {M::LashesOpen, "makeup_eye_lashes_1_1_open.png", 255},
      {M::EyeColourLayer, "makeup_eye_color_1.png", 255}, {M::Eyebrows, "makeup_eye_brow_1.png", 255},
      {M::EyeShadowLayer, "makeup_eyeshadow_1.png", 0}, {M::EyeGlowLayer, "makeup_eye_shadow_glow.png", 0},
      {M::LipGloss, "makeup_lipstick_glow.png", 0},     {M::CheekGlowLayer, "makeup_cheekglow_1.png", 0},
      {M::NecklaceLayer, "makeup_necklace_1.png", 0},   {M::NoseRingLayer, "makeup_nose_ring_1.png", 0},
      {M::BindiLayer, "makeup_bindi_1.png", 0},         {M::EarringsLayer, "makeup_earring_1.png", 0},
      {M::PlainLashes, "makeup_eye_lashes_1_1_open.png", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(view_->sprite(c.part)->getFileName(), c.file);
    EXPECT_EQ(view_->part(c.part)->getOpacity(), c.opacity);
  }
  // The shut lashes are hidden by the visible flag, not by opacity, so the table above could not
  // tell whether they show.
  EXPECT_FALSE(view_->part(M::LashesClosed)->isVisible());
  EXPECT_EQ(view_->currentStep, 1);
  EXPECT_EQ(view_->currentCategory, M::kHair);
  EXPECT_EQ(std::get<std::string>(host().calls(hostmethod::kAnalyticsScreen.name).at(0)[0]), "Velmora2 : MakeUpView");
}

// The fields must be set before open(), because the scene is expected to be built from them. A
// zero item number is a case of its own here: it falls back to a picture for crown and lashes.
TEST_F(MakeUp, RebuildsTheBrideFromTheLookState) {
  LookState& state = look();
  state.HairNo = 3;
  state.CrownNo = 0;          // crown 1 still shows
  state.EyelashNo = 0;        // set 1 item 1 whatever the set
  state.WhichEyelash = 2;
  state.EyeShadowNo = 4;
  state.IsEyeGlow = true;
  state.NeckLaceNo = 7;
  state.LipsNo = 9;
  open();
  struct Case { M::Part part; const char* file; uint8_t opacity; };
  const Case kCases[] = {
      {M::HairBack, "makeup_hair_3_back.png", 255},   {M::HairFront, "makeup_hair_3.png", 255},
      {M::CrownLayer, "makeup_crown_1.png", 255},     {M::LashesOpen, "makeup_eye_lashes_1_1_open.png", 255},
      {M::LashesClosed, "makeup_eye_lashes_1_1_close.png", 255},
      {M::EyeShadowLayer, "makeup_eyeshadow_4.png", 255}, {M::EyeGlowLayer, "makeup_eye_shadow_glow.png", 255},
      {M::NecklaceLayer, "makeup_necklace_7.png", 255}, {M::Lips, "makeup_lipstick_9.png", 255},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(view_->sprite(c.part)->getFileName(), c.file);
    EXPECT_EQ(view_->part(c.part)->getOpacity(), c.opacity);
  }
  // The lips canvas starts as a copy of the lips it covers.
  const eng::Image canvas = view_->canvas(M::LipsCanvas)->readImage();
  const eng::Image lips = drawAlone(*view_->sprite(M::Lips));
  // The sizes are compared first and stop the test if they differ, so a failure tells a wrong
  // canvas size from wrong pixels.
  ASSERT_EQ(canvas.rgba.size(), lips.rgba.size());
  EXPECT_TRUE(canvas.rgba == lips.rgba);
}

TEST_F(MakeUp, PlacesTheFeaturesOnPointsOfTheBodyPicture) {
  open();
  const eng::Size body = view_->sprite(M::Body)->getContentSize();
  // Turns a point measured from the body picture's lower left corner into a scene position. The
  // picture is centred on (384, 512) of the design and scaled by sy() on both axes, so x offsets
  // use sy() too; only the centre moves with sx(). For example x = body.width / 2 cancels the half
  // width and lands on 384 * sx().
  auto onBody = [&](float x, float y) {
    return eng::Vec2{384 * sx() - body.width * sy() / 2 + x * sy(), 512 * sy() - body.height * sy() / 2 + y * sy()};
  };
  struct Case { M::Part part; float x, y; };
  const Case kCases[] = {{M::HairBack, 344, 229.5f}, {M::Eyebrows, 363.5f, 636}, {M::Lips, 364, 490.5f},
                         {M::NecklaceLayer, 361.5f, 68.5f}, {M::NoseRingLayer, 436, 541.5f},
                         {M::CrownLayer, 368, 700}, {M::EarringsLayer, 362.5f, 487.5f}};
  for (const Case& c : kCases) {
    const eng::Vec2 want = onBody(c.x, c.y);
    // The expected position is a sum of several float products, so a thousandth is allowed instead
    // of an exact match.
    EXPECT_NEAR(view_->part(c.part)->getPosition().x, want.x, 1e-3) << c.part;
    EXPECT_NEAR(view_->part(c.part)->getPosition().y, want.y, 1e-3) << c.part;
    EXPECT_FLOAT_EQ(view_->part(c.part)->getScaleX(), sy()) << c.part;
  }
  // The background is stretched separately on each axis, while the features above keep their
  // proportions by using sy() for x as well.
  EXPECT_EQ(view_->part(M::Background)->getScaleX(), sx());
  EXPECT_EQ(view_->part(M::Background)->getScaleY(), sy());
  EXPECT_EQ(view_->canvas(M::BrowCanvas)->getContentSize(), (eng::Size{gametest::kWindowWidth, gametest::kWindowHeight}));
  EXPECT_EQ(view_->part(M::EyeRegion)->getLocalZOrder(), -1000);
}

// --- steps ------------------------------------------------------------------------------------

// Every eye shadow, as the scene lays it under the eyes: open, the whites hide all of it below
// the lash line and none of it reaches past the corners of the eyes, where no lash line
// borders the whites; shut, it covers the lid down to the lashes, no skin between.
TEST_F(MakeUp, EveryEyeShadowStaysOnTheLidWithTheEyesOpenAndShut) {
  // The shadow starts at opacity 0 and the shut lashes start hidden, so both are switched on by
  // hand before they are drawn alone and their pixels read.
  open();
  eng::Sprite* shadow = view_->sprite(M::EyeShadowLayer);
  shadow->setOpacity(255);
  eng::Sprite* shut = view_->sprite(M::LashesClosed);
  shut->setVisible(true);
  const eng::Image whites = drawAlone(*view_->sprite(M::EyeBack));
  const eng::Image lashes = drawAlone(*shut);
  // Each eye's columns: the runs of columns the whites cover, left eye first.
  std::vector<std::pair<int, int>> eyes;
  // A column counts as white when one of its pixels is at least half opaque. It opens a new run
  // unless the last run ended on the column just before. With white columns 10 to 20 and 40 to 50,
  // column 10 starts {10, 10}, which grows to {10, 20}; at 40 the last end is 20, not 39, so {40,
  // 40} starts the second eye.
  for (int x = 0; x < whites.width; ++x) {
    bool white = false;
    for (int y = 0; y < whites.height && !white; ++y) white = whites.rgba[(size_t(y) * whites.width + x) * 4 + 3] >= 128;
    if (white && (eyes.empty() || eyes.back().second != x - 1)) eyes.push_back({x, x});
    if (white) eyes.back().second = x;
  }
  // The checks below take each run for one whole eye, so a gap within an eye or a stray patch
  // beside it must stop the test here.
  ASSERT_EQ(eyes.size(), 2u);
  auto alpha = [](const eng::Image& image, int x, int y) { return image.rgba[(size_t(y) * image.width + x) * 4 + 3]; };
  for (int n = 1; n <= LookState::TotalEyeShadow; ++n) {
    SCOPED_TRACE(n);
    // The sprite stays where the scene put it and only the picture changes, so each shadow is
    // judged at its real place under the eyes.
    const eng::Image paint = drawAlone(*shadow, "makeup_eyeshadow_" + std::to_string(n) + ".png");
    int onLid = 0;
    for (auto [left, right] : eyes) {
      const int width = right - left + 1;
      // The scan reaches half an eye's width past each corner, cut off at the picture's edges. For
      // an eye from column 100 to 179 the width is 80: columns 60 to 218 are scanned, those below
      // 108 or above 171 count as near a corner, and 120 to 159 form the middle half.
      for (int x = std::max(0, left - width / 2); x < std::min(paint.width, right + width / 2); ++x) {
        const bool outside = x < left || x > right;
        const bool nearCorner = x < left + width / 10 || x > right - width / 10;
        int lashTop = -1, lowestSolid = -1;   // rows from the top
        for (int y = 0; y < paint.height; ++y) {
          const int a = alpha(paint, x, y);
          if (outside) {
            // Past the corners a faint fringe of up to 8 out of 255 is accepted. Near a corner,
            // inside the eye, paint may be up to just under half opaque where the whites do not
            // cover it.
            EXPECT_LE(a, 8) << "past the corner at column " << x;
          } else if (nearCorner && alpha(whites, x, y) < 128) {
            EXPECT_LT(a, 128) << "at the corner, column " << x;
          }
          // The lash row is found before the paint on the same row is judged, so paint on the
          // first lash row still counts and paint further down does not. Swapping the two lines
          // would not change that row, but lashTop must never move once set, or lower lashes would
          // hide a gap.
          if (lashTop < 0 && alpha(lashes, x, y) >= 128) lashTop = y;
          if (a >= 128 && (lashTop < 0 || y <= lashTop)) lowestSolid = y;
        }
        // In the middle half of the eye, the shut lid's lash line meets the colour above it.
        if (x < left + width / 4 || x > right - width / 4) continue;
        // This must come before the next check. With no lash found, lashTop - 2 is -3, and even a
        // column without paint, whose lowestSolid is -1, would pass.
        ASSERT_GE(lashTop, 0) << "column " << x;
        // Up to two rows may lie between colour and lashes. With the lashes starting at row 210,
        // paint that ends at row 208 passes and paint that ends at 207 fails.
        EXPECT_GE(lowestSolid, lashTop - 2) << "bare lid above the lashes at column " << x;
        ++onLid;
      }
    }
    // Shows that the lash line check really ran for this shadow, since the loops would also pass
    // quietly if they never reached a middle column.
    EXPECT_GT(onLid, 0);
  }
}

TEST_F(MakeUp, TheArrowsWalkTheStepsOneAtATimeAndStayWithinOneToEight) {
  open();
  eng::Sprite* next = view_->nextArrow();
  eng::Sprite* prev = view_->prevArrow();
  tapNode(next);
  EXPECT_EQ(view_->currentStep, 1) << "the arrows wait a second before they answer";
  advanceSeconds(1.f);
  EXPECT_EQ(prev->getOpacity(), 150);
  tapNode(prev);
  EXPECT_EQ(view_->currentStep, 1) << "no step before the first";

  // The side panel is opened first so that the step change has something to hide. A shown panel or
  // step stands at y = 0; hidden ones are parked far below the window.
  tapNode(view_->button(M::HairstyleButton));
  ASSERT_EQ(view_->sidePanel()->getPosition().y, 0.f);
  tapNode(next);
  EXPECT_EQ(view_->currentStep, 2);
  EXPECT_TRUE(view_->isStepShown(2));
  EXPECT_EQ(view_->stepLayer(1)->getPosition().y, -1500 * sy());
  EXPECT_EQ(view_->sidePanel()->getPosition().y, -8000 * sy()) << "a new step hides the side panel";
  tapNode(next);
  EXPECT_EQ(view_->currentStep, 2) << "busy for a second after a tap";
  // The arrows' look follows the step on a later frame, so a short advance comes before their
  // opacity is read. The same wait is used at the last step and on the way back.
  advanceSeconds(0.02f);
  EXPECT_EQ(prev->getOpacity(), 255);

  for (int to = 3; to <= 8; ++to) {
    // Slightly more than the busy second, so that each tap is answered; the assertion stops at the
    // first step that fails to follow.
    advanceSeconds(1.05f);
    tapNode(next);
    ASSERT_EQ(view_->currentStep, to);
  }
  advanceSeconds(0.02f);
  EXPECT_EQ(next->getOpacity(), 150);
  EXPECT_TRUE(next->isPaused());
  EXPECT_GT(next->getPosition().x, float(gametest::kWindowWidth));
  // Even an arrow put back within reach, idle, cannot pass the last step.
  view_->button(M::DoneButton)->setOpacity(254);   // the done button stands on the same spot
  // Old actions are removed first, since they could move the arrow away again. The endless delay
  // keeps one action running on it without changing its place, and resume() is needed because the
  // last step paused the node.
  next->stopAllActions();
  next->runAction(eng::RepeatForever::create(eng::DelayTime::create(1.f)));
  next->setPosition(716.838f * sx(), 134.328f * sy());
  next->setOpacity(255);
  next->resume();
  tapNode(next);
  EXPECT_EQ(view_->currentStep, 8);

  // The test advances just 0.02 s after reaching step 8, yet the back arrow must answer: the busy
  // second of the other arrow does not hold it.
  tapNode(prev);
  EXPECT_EQ(view_->currentStep, 7);
  advanceSeconds(0.02f);
  EXPECT_FALSE(next->isPaused());
  EXPECT_EQ(next->getPosition(), (eng::Vec2{716.838f * sx(), 134.328f * sy()}));
}

// --- categories and pages ---------------------------------------------------------------------

TEST_F(MakeUp, CategoryButtonsShowTheFirstPageAndTheArrowsPageThroughTheRest) {
  open();
  advanceSeconds(1.05f);   // step 1 slides in
  // Hair fits on one page.
  EXPECT_EQ(view_->thumb(M::HairThumbs, 4)->getScaleX(), sx());
  EXPECT_FALSE(view_->pageNext()->isEnabled());
  EXPECT_EQ(view_->pageNext()->getOpacity(), 100);

  tapNode(view_->button(M::EyeColourButton));
  EXPECT_EQ(view_->currentCategory, M::kEyeColour);
  EXPECT_EQ(view_->thumb(M::HairThumbs, 1)->getScaleX(), 0.f);
  EXPECT_EQ(view_->thumb(M::EyeColourThumbs, 4)->getScaleX(), sx());
  EXPECT_EQ(view_->thumb(M::EyeColourThumbs, 5)->getScaleX(), 0.f);
  ASSERT_TRUE(view_->pageNext()->isEnabled());
  tapNode(view_->pageNext());
  // Lets the new page grow to full size. Pages count from 0, so with five colours the first four
  // stand on page 0 and the fifth alone on page 1 of 2.
  advanceSeconds(0.3f);
  EXPECT_EQ(view_->thumbPage, 1);
  EXPECT_EQ(view_->thumbPageCount, 2);
  EXPECT_EQ(view_->thumb(M::EyeColourThumbs, 4)->getScaleX(), 0.f);
  EXPECT_FLOAT_EQ(view_->thumb(M::EyeColourThumbs, 5)->getScaleX(), sx());
  EXPECT_FLOAT_EQ(view_->thumb(M::EyeColourThumbs, 5)->getPosition().y, 607 * sy()) << "alone on its page";
  EXPECT_FALSE(view_->pageNext()->isEnabled());
  EXPECT_TRUE(view_->pageBack()->isEnabled());
  EXPECT_EQ(view_->pageBack()->getOpacity(), 255);
  // The page number is read with no wait after the tap: it changes at once, not when the
  // thumbnails have finished growing.
  tapNode(view_->pageBack());
  EXPECT_EQ(view_->thumbPage, 0);
}

// A full page has four slots 138 apart, from 811.993 down to 397.993. Earrings start at 0, so
// number 4 opens the second page at the top slot, and 8 to 10 form a last page of three, 191
// apart. Lists that start at 1 shift by one: lipstick 12 has (12 - 1) % 4 = 3, the lowest slot. A
// last page of two uses 684.273 and 546.273, a lone one 607.
TEST_F(MakeUp, ThumbnailsStandInFourSlotsAndShortLastPagesAtFixedHeights) {
  open();
  struct Case { M::ThumbList list; int index; float y; };
  const Case kCases[] = {
      {M::EarringThumbs, 0, 811.993f}, {M::EarringThumbs, 3, 397.993f}, {M::EarringThumbs, 4, 811.993f},
      {M::EarringThumbs, 8, 798},      {M::EarringThumbs, 9, 607},      {M::EarringThumbs, 10, 416},
      {M::LashSet2Thumbs, 5, 684.273f}, {M::LashSet2Thumbs, 6, 546.273f}, {M::CheekGlowThumbs, 5, 607},
      {M::LipstickThumbs, 12, 397.993f}, {M::CrownThumbs, 10, 546.273f},
  };
  for (const Case& c : kCases) {
    eng::Sprite* thumb = view_->thumb(c.list, c.index);
    ASSERT_TRUE(thumb);
    EXPECT_NEAR(thumb->getPosition().y, c.y * sy(), 1e-3) << c.list << " " << c.index;
    EXPECT_FLOAT_EQ(thumb->getPosition().x, 700.877f * sx());
  }
  // The tag is a base for the list plus the item number: 900 + 10 for the earrings, 1300 + 1 for
  // the second lash set.
  EXPECT_EQ(view_->thumb(M::EarringThumbs, 10)->getTag(), 910);
  EXPECT_EQ(view_->thumb(M::LashSet2Thumbs, 1)->getTag(), 1301);
  // Hair has no remove thumbnail, so slot 0 is empty and a caller must expect null there.
  EXPECT_EQ(view_->thumb(M::HairThumbs, 0), nullptr);
}

// --- item choices ------------------------------------------------------------------------------

class Choices : public MakeUp {
 protected:
  // The earrings button belongs to step 7, so that step has to be shown before the tap can reach
  // it.
  void openEarrings() {
    open();
    showStep(7);
    tapNode(view_->button(M::EarringsButton));
  }
  // Counts the voice lines played since the recording began, whichever of the twelve was chosen.
  // The sum is cumulative, so callers compare it with a running total.
  size_t praise() {
    static const std::set<std::string> kVoices = {
        "Awesome.mp3",       "beautiful.mp3",    "cool.mp3",         "i_love_it_1.mp3",
        "perfect.mp3",       "love_it_2.mp3",    "that_looks_great.mp3", "thats_perfect.mp3",
        "this_ones_great.mp3", "wonderful.mp3",  "great_look.mp3",   "that_is_faboulous.mp3"};
    size_t n = 0;
    for (const eng::AudioEvent& e : audio().events())
      if (e.kind == eng::AudioEvent::Kind::PlayEffect && kVoices.count(e.file)) ++n;
    return n;
  }
};

TEST_F(Choices, ATapWritesAtOnceAppliesHalfASecondLaterAndLocksTheOthersMeanwhile) {
  openEarrings();
  tapNode(view_->thumb(M::EarringThumbs, 2));
  EXPECT_EQ(look().EarringNo, 2);
  EXPECT_TRUE(view_->applyBusy);
  EXPECT_EQ(effectsPlayed("object_tap.mp3"), 1u);
  // No time passes between the two taps, so this one falls into the busy half second and must
  // change neither the state nor the picture that is waiting to be applied.
  tapNode(view_->thumb(M::EarringThumbs, 3));
  EXPECT_EQ(look().EarringNo, 2) << "busy";
  EXPECT_EQ(view_->part(M::EarringsLayer)->getOpacity(), 0);
  advanceSeconds(0.5f);
  EXPECT_FALSE(view_->applyBusy);
  EXPECT_EQ(view_->sprite(M::EarringsLayer)->getFileName(), "makeup_earring_2.png");
  EXPECT_EQ(view_->part(M::EarringsLayer)->getOpacity(), 255);
  EXPECT_EQ(effectsPlayed("particle.mp3"), 1u);
}

TEST_F(Choices, TheRemoveThumbnailHidesTheItemAndFliesNothing) {
  look().EarringNo = 5;
  openEarrings();
  // Taken before the tap: a flying picture would be an extra child of the side panel, so an equal
  // count afterwards shows that none was launched.
  const size_t children = view_->sidePanel()->getChildrenCount();
  tapNode(view_->thumb(M::EarringThumbs, 0));
  EXPECT_EQ(look().EarringNo, 0);
  EXPECT_FALSE(view_->part(M::EarringsLayer)->isVisible());
  EXPECT_EQ(view_->sidePanel()->getChildrenCount(), children);
  // Waits past the half second after which a chosen item would be applied, so that a late effect
  // or count would show up.
  advanceSeconds(0.6f);
  EXPECT_EQ(effectsPlayed("particle.mp3"), 0u) << "nothing is applied";
  EXPECT_EQ(view_->appreciationCount, 0);
}

TEST_F(Choices, EveryThirdAppliedItemPlaysAVoiceLine) {
  openEarrings();
  // The running total after item i + 1 is (i + 1) / 3 rounded down: the third and the sixth item
  // each add one line.
  const size_t kExpected[] = {0, 0, 1, 1, 1, 2};
  for (int i = 0; i < 6; ++i) {
    // Gives items 1, 2, 3, 1, 2, 3, so neighbouring taps differ and the remove thumbnail at 0 is
    // never hit. The wait below outlasts the busy time; a shorter one would lose the next tap.
    tapNode(view_->thumb(M::EarringThumbs, 1 + i % 3));
    advanceSeconds(0.55f);
    EXPECT_EQ(praise(), kExpected[i]) << "after item " << i + 1;
  }
  EXPECT_EQ(view_->appreciationCount, 6);
}

TEST_F(Choices, EyelashesOnlyApplyWhileTheirStepIsShown) {
  open();
  showStep(3);
  tapNode(view_->button(M::LashesButton2));
  EXPECT_EQ(view_->lashSet, 2);
  advanceSeconds(0.2f);   // the page grows in
  eng::Sprite* thumb = view_->thumb(M::LashSet2Thumbs, 3);
  tapNode(thumb);
  EXPECT_EQ(look().WhichEyelash, 2);
  EXPECT_EQ(look().EyelashNo, 3);
  advanceSeconds(0.5f);
  EXPECT_EQ(view_->sprite(M::LashesOpen)->getFileName(), "makeup_eye_lashes_2_3_open.png");
  EXPECT_EQ(view_->sprite(M::LashesClosed)->getFileName(), "makeup_eye_lashes_2_3_close.png");
  // The side panel still shows the lashes when the step is left behind by hand.
  view_->stepLayer(3)->setPosition(0.f, -1500.f * sy());
  // The panel is put back within reach, so the tap can land on the thumbnail and the refusal must
  // come from the step being away.
  view_->sidePanel()->setPosition(0.f, 0.f);
  tapNode(view_->thumb(M::LashSet2Thumbs, 4));
  EXPECT_EQ(look().EyelashNo, 3);
}

// --- leaving ------------------------------------------------------------------------------------

struct LeaveCase {
  const char* name;
  bool byMap;
  // True when the next scene comes in through a transition, false when it replaces this one
  // directly.
  bool fades;
  const char* next;   // the scene that follows
};

class Leaving : public MakeUp, public ::testing::WithParamInterface<LeaveCase> {
 protected:
  void leave(bool byMap) {
    if (byMap) {
      tapNode(view_->settings()->item(SettingsMenu::Settings));
      // The menu's items need time to come out before the way back can be tapped.
      advanceSeconds(0.7f);
      tapNode(view_->settings()->item(SettingsMenu::Back));
    } else {
      showStep(8);
      tapNode(view_->button(M::DoneButton));
    }
  }
};

TEST_P(Leaving, WritesBothPaintedFilesBeforeTheSceneChanges) {
  const LeaveCase& c = GetParam();
  // What an earlier visit left must not pass for this one's painting.
  for (const char* stale : {M::kLipsFile, M::kBrowFile}) std::ofstream(writablePath() + "/" + stale) << "stale";
  open();
  leave(c.byMap);
  EXPECT_FALSE(director().getTouchDispatcher().isEnabled()) << "input stops at the tap";
  // A single frame after the tap must be enough for both files. The stale text written earlier is
  // no picture, so reading a full window sized image proves it was replaced.
  step();
  for (const char* file : {M::kLipsFile, M::kBrowFile}) {
    const eng::Image image = savedFile(file);
    EXPECT_EQ(image.width, gametest::kWindowWidth) << file;
    EXPECT_EQ(image.height, gametest::kWindowHeight) << file;
  }
  // Brackets the change: 1.4 s after the save the scene still runs, and 0.15 s later it has given
  // way, by a fade or at once. The last 0.6 s let a fade finish before the new scene's name is
  // read.
  advanceSeconds(1.4f);
  EXPECT_EQ(runningSceneName(), "MakeUpView");
  advanceSeconds(0.15f);
  EXPECT_EQ(director().isInTransition(), c.fades);
  advanceSeconds(0.6f);
  EXPECT_EQ(runningSceneName(), c.next);
}

const LeaveCase kLeaving[] = {{"done button", false, false, "DressupView"}, {"level map", true, true, "LevelScreen"}};
INSTANTIATE_TEST_SUITE_P(Both, Leaving, ::testing::ValuesIn(kLeaving),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

// The capture's title in the top-left corner covers none of the crowns the bride can wear.
TEST_F(MakeUp, TheCapturesTitleLeavesEveryCrownClear) {
  open();
  // Placed by its upper left corner at the top of the window and added far in front, as the title
  // would lie over the scene in a capture.
  auto title = eng::Sprite::create("default_title.png");
  title->setAnchorPoint({0.f, 1.f});
  title->setPosition(0.f, 1024.f * sy());
  title->setScale(sx() * SettingsMenu::kCaptureTitleScale);
  view_->addChild(title, 5000);
  eng::Sprite* crown = view_->sprite(M::CrownLayer);
  ASSERT_TRUE(crown);
  for (int n = 1; n <= 10; ++n) {
    crown->setTexture("makeup_crown_" + std::to_string(n) + ".png");
    EXPECT_EQ(sharedVisiblePixels(*crown, *title), 0) << "crown " << n;
  }
}

TEST_F(MakeUp, ADoneTapSavesOnceAndLeavesOnce) {
  open();
  showStep(8);
  eng::Sprite* done = view_->button(M::DoneButton);
  tapNode(done);
  // Opacity 254 looks the same as 255 and marks the button as already used; the step test sets it
  // by hand for the same effect.
  EXPECT_EQ(done->getOpacity(), 254);
  tapNode(done);
  tapNode(view_->settings()->item(SettingsMenu::Settings));
  // One click sound for three taps: neither the second done tap nor the settings tap got through.
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u) << "nothing after the done tap reaches the scene";
}

TEST_F(MakeUp, AWritableDirectoryThatCannotBeWrittenStillLetsThePlayerLeave) {
  testsupport::LogCapture log;
  // A file where the directory should be: nothing can be written below it.
  const std::string blocked = writablePath() + "/blocked";
  std::ofstream(blocked) << "x";
  open();
  // Redirected after open(), so the scene is built normally and the save on leaving is what meets
  // the blocked path.
  engine().files().setWritablePath(blocked);
  showStep(8);
  tapNode(view_->button(M::DoneButton));
  step();
  advanceSeconds(2.f);
  EXPECT_EQ(runningSceneName(), "DressupView");
  EXPECT_FALSE(eng::FileUtils::isFileExist(blocked + "/" + M::kLipsFile));
  size_t mentions = 0;
  // The comparison adds 1 for each line that names the file. At least one is required, so the
  // failed save must be reported and not pass in silence.
  for (const std::string& line : log.lines) mentions += line.find(M::kLipsFile) != std::string::npos;
  EXPECT_GE(mentions, 1u);
}

TEST_F(MakeUp, AMissingOrBrokenPictureDrawsThePlaceholderAndTheSceneStillWorks) {
  testsupport::TempDir pack("velmora_makeup_pack");
  for (const auto& entry : fs::directory_iterator(VELMORA_ASSET_DIR)) {
    const std::string name = entry.path().filename().string();
    // Leaving the name out makes the picture missing; the next case writes text under a picture's
    // name to make it broken. That file is created new instead of linked, since writing through a
    // link would overwrite the real asset.
    if (name == "makeup_eye_brow_1.png") continue;
    if (name == "thumb_hair_2.png") {
      std::ofstream(pack.file(name)) << "not a picture";
      continue;
    }
    fs::create_symlink(entry.path(), pack.path() / name);
  }
  // The pack becomes the sole search path, so the absent picture cannot be found in the real asset
  // folder. It must be set before open() loads the pictures.
  engine().files().setSearchPaths({pack.str()});
  testsupport::LogCapture log;
  open();
  size_t missing = 0, broken = 0;
  for (const std::string& line : log.lines) {
    missing += line.find("makeup_eye_brow_1.png") != std::string::npos;
    broken += line.find("thumb_hair_2.png") != std::string::npos;
  }
  EXPECT_GE(missing, 1u);
  EXPECT_GE(broken, 1u);
  EXPECT_TRUE(view_->sprite(M::Eyebrows)->getTexture());
  // The arrows answer after their first second, which the step change at the end relies on.
  advanceSeconds(1.f);
  // The thumbnail with the broken picture must still have an area that can be tapped, and its
  // choice must reach the look state as usual.
  tapNode(view_->thumb(M::HairThumbs, 2));
  EXPECT_EQ(look().HairNo, 2);
  tapNode(view_->nextArrow());
  EXPECT_EQ(view_->currentStep, 2);
}

}  // namespace
