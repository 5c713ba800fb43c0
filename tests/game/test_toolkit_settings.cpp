// The settings menu on a bare activity layer: layout, folding, switches, preview, the way
// back and the capture into my_image.jpg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/render_texture.h"
#include "engine/ui/menu.h"
#include "game_fixture.h"
#include "shell/LookState.h"
#include "support/test_support.h"
#include "toolkit/SettingsMenu.h"

namespace {

using Item = SettingsMenu::Item;

// An activity with one control of its own, and counters on every hook.
class ActivityLayer : public eng::Layer {
 public:
  // The hooks go into the config before it is moved into the menu. They capture this layer by raw
  // pointer, which holds because the layer owns the menu. The control is made first, so
  // showControls has a sprite to act on whenever the menu calls it.
  void build(float sx, float sy, SettingsMenuConfig config) {
    control = eng::Sprite::create("btn_home.png");
    control->setPosition(600 * sx, 100 * sy);
    addChild(control, 1);
    config.backToMap = [this](float) { ++backs; };
    config.ownSaveStep = [this] { ++saveSteps; };
    config.showControls = [this](bool visible, SettingsMenuConfig::Reason) { control->setVisible(visible); };
    menu = std::make_unique<SettingsMenu>(this, sx, sy, std::move(config));
  }
  eng::SpritePtr control;
  std::unique_ptr<SettingsMenu> menu;
  int backs = 0, saveSteps = 0;
};

class Settings : public gametest::GameTest {
 protected:
  // Each call builds a new scene and layer, so backs and saveSteps start at zero again in the
  // tests that loop over activities. Pointers taken from item() before the call belong to the
  // previous menu.
  void open(Activity activity = Activity::Story) {
    auto scene = eng::Scene::create();
    layer_ = eng::makeNode<ActivityLayer>();
    scene->addChild(layer_);
    layer_->build(sx(), sy(), SettingsMenuConfig::forActivity(activity));
    start(scene);
  }
  SettingsMenu& menu() { return *layer_->menu; }
  eng::MenuItem* item(Item i) { return menu().item(i); }
  void tapItem(Item i) { tapNode(item(i)); }
  // The items of kFoldOut start disabled and stacked on one spot, so a test has to unfold the menu
  // before it can tap them. The 0.7 s wait outlasts the 0.6 s fold.
  void foldOut() {
    tapItem(Item::Settings);
    stepSeconds(0.7f);
  }
  // Turns design coordinates into window ones for exact comparison, so the rounding matters. With
  // wideX the product is taken in double and rounded once; without it x becomes a float first and
  // is multiplied as a float, which may differ in the last bit. With sx 0.625 and sy 0.75, (52,
  // 966.931) gives (32.5, about 725.2).
  static eng::Vec2 design(double x, double y, bool wideX, float sx, float sy) {
    const float px = wideX ? float(x * double(sx)) : float(x) * sx;
    return {px, float(y * double(sy))};
  }
  std::shared_ptr<ActivityLayer> layer_;
};

// Settings is left out: its open position equals its closed one, and it stays enabled while the
// menu is folded.
constexpr Item kFoldOut[] = {Item::Back, Item::Save, Item::Music, Item::Effects, Item::Share, Item::Preview};

TEST_F(Settings, StartsFoldedWithTheSevenItemsInMenuOrder) {
  open();
  eng::Menu* m = menu().menu();
  EXPECT_EQ(m->getParent(), layer_.get());
  EXPECT_EQ(m->getLocalZOrder(), 110);
  EXPECT_EQ(m->getPosition(), (eng::Vec2{0, 0}));
  // The order of the menu's children, checked by pointer below. Settings comes last, after the six
  // items stacked on the same spot.
  constexpr Item kOrder[] = {Item::Back, Item::Save, Item::Music, Item::Effects, Item::Share, Item::Preview, Item::Settings};
  ASSERT_EQ(m->getChildren().size(), 7u);
  const eng::Vec2 closed = design(52, 966.931, false, sx(), sy());
  for (size_t i = 0; i < 7; ++i) {
    eng::MenuItem* it = item(kOrder[i]);
    EXPECT_EQ(m->getChildren()[i].get(), it) << i;
    EXPECT_EQ(it->getPosition(), closed) << i;
    EXPECT_EQ(it->getScaleX(), sx());
    // The height also uses sx, so buttons keep their proportions although the window scales the
    // two axes differently.
    EXPECT_EQ(it->getScaleY(), sx());
    const bool settings = kOrder[i] == Item::Settings;
    // While folded, all seven items share one position, so Settings must be the one that is
    // enabled and opaque.
    EXPECT_EQ(it->isEnabled(), settings) << i;
    EXPECT_EQ(it->getOpacity(), settings ? 255 : 0) << i;
    // Folded items are hidden by opacity 0 and not by the visible flag, which the preview switches
    // separately.
    EXPECT_TRUE(it->isVisible());
  }
  EXPECT_FALSE(menu().isOpen());
}

TEST_F(Settings, OpenPositionsAndDepthFollowTheActivity) {
  struct Case { Activity activity; double saveX; int z; };
  // Save's open x and the menu's depth are the values that vary between activities; the other
  // positions are checked as the same for all seven.
  constexpr Case kCases[] = {{Activity::Story, 518, 110},   {Activity::Johar, 518, 110},
                             {Activity::Wedding, 518, 110}, {Activity::Doli, 518, 110},
                             {Activity::MakeUp, 512.48f, 100}, {Activity::Dressup, 512.48f, 110},
                             {Activity::Groom, 512.48f, 110}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.activity));
    // This layer is put into no scene: positions and depth must be right as soon as the menu is
    // built, without a tap or a frame.
    auto layer = eng::makeNode<ActivityLayer>();
    layer->build(sx(), sy(), SettingsMenuConfig::forActivity(c.activity));
    const SettingsMenu& m = *layer->menu;
    EXPECT_EQ(m.menu()->getLocalZOrder(), c.z);
    EXPECT_EQ(m.openPosition(Item::Save), design(c.saveX, 966.931, false, sx(), sy()));
    // Back unfolds downwards, 93 design units below the closed spot, while the other moving items
    // go along the row.
    EXPECT_EQ(m.openPosition(Item::Back), design(52, 873.931, false, sx(), sy()));
    // From the closed x of 52, Music, Effects, Preview and Share follow at steps of about 93.37.
    // This row order differs from the child order, where Share comes before Preview.
    EXPECT_EQ(m.openPosition(Item::Music), design(145.372, 966.931, true, sx(), sy()));
    EXPECT_EQ(m.openPosition(Item::Effects), design(238.744, 966.931, true, sx(), sy()));
    EXPECT_EQ(m.openPosition(Item::Preview), design(332.115, 966.931, true, sx(), sy()));
    EXPECT_EQ(m.openPosition(Item::Share), design(425.487, 966.931, true, sx(), sy()));
    EXPECT_EQ(m.openPosition(Item::Settings), m.closedPosition());
  }
}

TEST_F(Settings, SwitchesStartOnTheirCurrentState) {
  struct Case { bool music, effects; const char* musicShown; const char* effectsShown; };
  constexpr Case kCases[] = {
      {true, true, "btn_game_music_on.png", "btn_game_Effect_on.png"},
      {false, true, "btn_game_music_off.png", "btn_game_Effect_on.png"},
      {true, false, "btn_game_music_on.png", "btn_game_Effect_off.png"},
      {false, false, "btn_game_music_off.png", "btn_game_Effect_off.png"},
  };
  for (const Case& c : kCases) {
    // The flags are set before the menu is built, because the pictures are read straight after
    // construction.
    look().IsBgMusic = c.music;
    look().isEffectOn = c.effects;
    auto layer = eng::makeNode<ActivityLayer>();
    layer->build(sx(), sy(), SettingsMenuConfig::forActivity(Activity::Story));
    auto shown = [&](Item i) {
      auto* toggle = dynamic_cast<eng::MenuItemToggle*>(layer->menu->item(i));
      EXPECT_TRUE(toggle);
      // The index is 0 for either state, so the toggle's first entry has to be the picture of the
      // current state. With music off at the start, index 0 shows the off picture; an index of 1
      // therefore means "tapped once", not "off".
      EXPECT_EQ(toggle->getSelectedIndex(), 0);
      auto* image = dynamic_cast<eng::MenuItemImage*>(toggle->selectedItem());
      // An entry of another type gives an empty name, so the comparison fails instead of a null
      // pointer being followed.
      return image ? image->normalImage()->getFileName() : std::string();
    };
    EXPECT_EQ(shown(Item::Music), c.musicShown);
    EXPECT_EQ(shown(Item::Effects), c.effectsShown);
  }
}

TEST_F(Settings, FoldsOutInSixTenthsAndTwoQuickTapsEndClosed) {
  open();
  tapItem(Item::Settings);
  EXPECT_TRUE(menu().isOpen());
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  stepSeconds(0.6f);
  // One frame more than the 0.6 s, so the end state is read after the moves have had their last
  // update.
  step();
  for (Item i : kFoldOut) {
    EXPECT_TRUE(item(i)->isEnabled()) << i;
    EXPECT_EQ(item(i)->getOpacity(), 255) << i;
    EXPECT_NEAR(item(i)->getPosition().x, menu().openPosition(i).x, 0.01f) << i;
    EXPECT_NEAR(item(i)->getPosition().y, menu().openPosition(i).y, 0.01f) << i;
  }

  // Starting open, three taps three frames apart go closed, open, closed. Each one lands while the
  // fold begun by the tap before it is still running.
  tapItem(Item::Settings);   // fold in, then at once out and in again
  step(3);
  tapItem(Item::Settings);
  step(3);
  tapItem(Item::Settings);
  EXPECT_FALSE(menu().isOpen());
  stepSeconds(0.7f);
  for (Item i : kFoldOut) {
    EXPECT_FALSE(item(i)->isEnabled()) << i;
    EXPECT_EQ(item(i)->getOpacity(), 0) << i;
    EXPECT_NEAR(item(i)->getPosition().x, menu().closedPosition().x, 0.01f) << i;
    EXPECT_NEAR(item(i)->getPosition().y, menu().closedPosition().y, 0.01f) << i;
    // No action may be left over from the interrupted folds, or it could still move or fade an
    // item after the menu has settled.
    EXPECT_EQ(item(i)->getNumberOfRunningActions(), 0u) << i;
  }
}

TEST_F(Settings, MusicSwitchOnlyChangesTheVolume) {
  // Music is started before the menu opens, so the test can tell muting from stopping. This call
  // is also the single PlayMusic event counted at the end.
  audio().playBackgroundMusic("bg.mp3", true);
  open();
  foldOut();
  tapItem(Item::Music);
  EXPECT_FALSE(look().IsBgMusic);
  EXPECT_EQ(audio().backgroundMusicVolume(), 0.f);
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(dynamic_cast<eng::MenuItemToggle*>(item(Item::Music))->getSelectedIndex(), 1);
  tapItem(Item::Music);
  EXPECT_TRUE(look().IsBgMusic);
  EXPECT_EQ(audio().backgroundMusicVolume(), 1.f);
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::PlayMusic), 1u) << "never restarted";
}

TEST_F(Settings, EffectsSwitchGoesNearSilentAfterItsOwnClick) {
  open();
  foldOut();
  // Drops the click that foldOut() caused by tapping Settings; otherwise the search for btn.mp3
  // below would find that one.
  audio().clearEvents();
  tapItem(Item::Effects);
  EXPECT_FALSE(look().isEffectOn);
  // FLT_MIN is the smallest positive normal float, about 1.18e-38, so the volume is inaudible but
  // not zero.
  EXPECT_EQ(audio().effectsVolume(), FLT_MIN);
  const long click = findEvent(eng::AudioEvent::Kind::PlayEffect, "btn.mp3");
  const long volume = findEvent(eng::AudioEvent::Kind::EffectsVolume);
  // Without this check a click that was not found, with an index below zero, would pass the order
  // comparison that follows.
  ASSERT_GE(click, 0);
  // The click has to be played before the volume drops, or the player would not hear the switch
  // being turned off.
  EXPECT_LT(click, volume);
  tapItem(Item::Effects);
  EXPECT_TRUE(look().isEffectOn);
  EXPECT_EQ(audio().effectsVolume(), 1.f);
}

TEST_F(Settings, PreviewHidesEverythingButItsOwnButton) {
  open();
  foldOut();
  tapItem(Item::Preview);
  EXPECT_TRUE(look().isPreviewOn);
  // Settings is hidden as well, which leaves the Preview button as the one way out of the preview.
  for (int i = 0; i < SettingsMenu::kItemCount; ++i)
    EXPECT_EQ(item(Item(i))->isVisible(), i == Item::Preview) << i;
  // The activity's own control is hidden through the showControls hook, since the menu does not
  // own that sprite.
  EXPECT_FALSE(layer_->control->isVisible());
  tapItem(Item::Preview);
  EXPECT_FALSE(look().isPreviewOn);
  for (int i = 0; i < SettingsMenu::kItemCount; ++i) EXPECT_TRUE(item(Item(i))->isVisible()) << i;
  EXPECT_TRUE(layer_->control->isVisible());
}

TEST_F(Settings, BackToTheMapWaitsAndSwitchesInputOff) {
  struct Case { Activity activity; float delay; const char* key; };
  constexpr Case kCases[] = {{Activity::Story, 0.5f, "RedirectLevel"}, {Activity::MakeUp, 1.5f, "1"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    // The case before this one ends with touch input switched off, so it is switched on again
    // before the next taps.
    director().getTouchDispatcher().setEnabled(true);
    open(c.activity);
    foldOut();
    audio().clearEvents();
    tapItem(Item::Back);
    // With the item disabled and the dispatcher off, a second tap cannot start another way back
    // during the delay.
    EXPECT_FALSE(item(Item::Back)->isEnabled());
    EXPECT_FALSE(director().getTouchDispatcher().isEnabled());
    EXPECT_EQ(layer_->saveSteps, 1);
    EXPECT_TRUE(layer_->isScheduled(c.key));
    const long stopAll = findEvent(eng::AudioEvent::Kind::StopAllEffects);
    ASSERT_GE(stopAll, 0);
    // The effects are stopped first and the click played after, or the stop would cut the click
    // off as well.
    EXPECT_GT(findEvent(eng::AudioEvent::Kind::PlayEffect, "btn.mp3"), stopAll);
    // The call must come within a few frames of the delay: not yet two frames before it, and done
    // by two frames after it.
    step(gametest::GameTest::framesFor(c.delay) - 2);
    EXPECT_EQ(layer_->backs, 0);
    step(4);
    EXPECT_EQ(layer_->backs, 1);
    // Two more seconds are longer than either delay, so a call that repeated would show as a
    // second count.
    stepSeconds(2.f);
    EXPECT_EQ(layer_->backs, 1);
  }
}

using gametest::meanDifference;

class Capture : public Settings {
 protected:
  // What the capture must look like on this empty activity: the title and the banner alone.
  eng::Image decorationsAlone(eng::Node* alsoDraw = nullptr) {
    // Title and banner are drawn into a window-sized target over opaque black. The title hangs
    // from its top-left corner at the window's top and is scaled by the width ratio on both axes;
    // the banner stands on the bottom edge, centred at 384 * sx, and is stretched on each axis.
    // alsoDraw goes on top of both.
    auto holder = eng::Node::create();
    auto title = eng::Sprite::create("default_title.png");
    title->setAnchorPoint({0, 1});
    title->setPosition(0, 1024 * sy());
    title->setScale(sx() * SettingsMenu::kCaptureTitleScale);
    auto banner = eng::Sprite::create("share_bg_bottom.png");
    banner->setAnchorPoint({0.5f, 0});
    banner->setPosition(384 * sx(), 0);
    banner->setScale(sx(), sy());
    holder->addChild(title);
    holder->addChild(banner);
    auto target = eng::RenderTexture::create(gametest::kWindowWidth, gametest::kWindowHeight);
    target->beginWithClear(0, 0, 0, 1);
    target->drawNode(*holder);
    if (alsoDraw) target->drawNode(*alsoDraw);
    target->end();
    return target->readImage();
  }
  std::string capturePath() const { return writablePath() + "/" + SettingsMenu::kCaptureFile; }
};

TEST_F(Capture, SavedPictureHasTitleAndBannerAndNoMenu) {
  open();   // its own control must be hidden in the picture too
  foldOut();
  bool fileWasThere = false;
  // The handler is set before the tap, so it can look for the file at the very moment the host is
  // asked. It captures a local by reference, and the call comes during step(2), while that local
  // still exists.
  host().onCall(hostmethod::kSaveImageToLibrary.name, [&](const std::vector<HostValue>&) {
    fileWasThere = eng::FileUtils::isFileExist(capturePath());
    return HostValue{};
  });
  tapItem(Item::Save);
  EXPECT_EQ(host().count(hostmethod::kSaveImageToLibrary.name), 0u) << "only once the file is written";
  // Everything is shown again at once.
  for (int i = 0; i < SettingsMenu::kItemCount; ++i) EXPECT_TRUE(item(Item(i))->isVisible());
  EXPECT_EQ(layer_->getChildByTag(0), nullptr) << "decorations removed";
  step(2);
  ASSERT_EQ(host().count(hostmethod::kSaveImageToLibrary.name), 1u);
  EXPECT_TRUE(fileWasThere);
  EXPECT_EQ(host().count(hostmethod::kOpenShare.name), 0u);

  const eng::Image saved = eng::loadImageFile(capturePath());
  ASSERT_EQ(saved.width, gametest::kWindowWidth);
  ASSERT_EQ(saved.height, gametest::kWindowHeight);
  const eng::Image expected = decorationsAlone();
  const eng::Rect whole{0, 0, float(saved.width), float(saved.height)};
  // An exact match is not possible after JPEG compression, so a small mean difference is allowed.
  EXPECT_LT(meanDifference(saved, expected, whole), 4.0);
  // Where the menu items stand, the picture is the decorations alone, not them with the menu.
  const eng::Image withMenu = decorationsAlone(menu().menu());
  // Judged item by item, because a few small buttons would hardly change the mean over the whole
  // frame. It needs the menu unfolded and visible again, so that each item has its own box and is
  // drawn into withMenu.
  for (int i = 0; i < SettingsMenu::kItemCount; ++i) {
    const eng::Rect box = item(Item(i))->getBoundingBox();
    EXPECT_LT(meanDifference(saved, expected, box), meanDifference(saved, withMenu, box)) << i;
  }
  // And the decorations are really there: the title's corner differs from an empty frame.
  eng::Image black = expected;
  for (size_t i = 0; i < black.rgba.size(); i += 4) black.rgba[i] = black.rgba[i + 1] = black.rgba[i + 2] = 0;
  // Rectangles count y from the bottom, so height - 40 is the top strip of the picture.
  EXPECT_GT(meanDifference(saved, black, {0, saved.height - 40.f, 40, 40}), 8.0) << "title at the top-left";
  EXPECT_GT(meanDifference(saved, black, {float(saved.width / 2 - 20), 0, 40, 20}), 8.0) << "banner at the bottom";
}

// Where the decorations land, from their pictures' own pixels and this window's numbers
// (480 x 768: 0.625 of the design's width, 0.75 of its height), not from the menu's own
// anchors and scales: the title's top-left corner at the picture's top-left corner, drawn at
// 0.35 of the width's ratio (0.21875); the banner's bottom edge centred at x 240, stretched
// 0.625 across and 0.75 up. Only points inside even patches of a picture are compared, so
// the filtering and the JPEG's blocks do not count; the rest of the frame is the empty
// activity's black.
TEST_F(Capture, TheDecorationsLieWhereTheirPicturesSay) {
  open();
  foldOut();
  tapItem(Item::Save);
  step(2);
  const eng::Image saved = eng::loadImageFile(capturePath());
  // The scales in kPlaced hold for this window size alone, so another size stops the test here.
  ASSERT_EQ(saved.width, 480);
  ASSERT_EQ(saved.height, 768);
  struct Placed {
    const char* what;
    const char* file;
    float left, top;   // the picture's top-left corner in the saved picture, rows from the top
    float scaleX, scaleY;
  };
  const eng::Image title = eng::loadImageFile(testsupport::assetDir() + "/default_title.png");
  const eng::Image banner = eng::loadImageFile(testsupport::assetDir() + "/share_bg_bottom.png");
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(banner.empty());
  const Placed kPlaced[] = {
      {"title", "default_title.png", 0.f, 0.f, 0.21875f, 0.21875f},
      {"banner", "share_bg_bottom.png", 240.f - banner.width * 0.625f / 2, 768.f - banner.height * 0.75f, 0.625f, 0.75f},
  };
  // Four bytes per pixel, rows from the top. The size_t cast keeps the index from being computed
  // as an int.
  auto at = [](const eng::Image& img, int x, int y) { return &img.rgba[(size_t(y) * img.width + x) * 4]; };
  // The picture's colour, averaged over the pixels a saved pixel covers (and one more on each
  // side), where those pixels are alike enough that filtering cannot matter and are either
  // clear (the black behind shows) or nearly opaque (the colour shows, as the capture keeps it
  // with the target's alpha).
  auto evenColour = [&](const eng::Image& img, float u0, float v0, float u1, float v1, int out[3], bool& opaque) {
    // For the title at x 30, the saved pixel covers 30 / 0.21875 = 137.1 to 141.7 in the picture,
    // so columns 136 to 142 are read. The range is at least three wide on each axis, so n is not
    // zero.
    const int x0 = int(std::floor(u0)) - 1, y0 = int(std::floor(v0)) - 1, x1 = int(std::ceil(u1)) + 1, y1 = int(std::ceil(v1)) + 1;
    if (x0 < 0 || y0 < 0 || x1 > img.width || y1 > img.height) return false;
    int low[3] = {255, 255, 255}, high[3] = {0, 0, 0}, sum[3] = {0, 0, 0}, n = 0, clear = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) {
        const uint8_t* c = at(img, x, y);
        // A half-transparent pixel would show a blend with the black behind, so the whole patch is
        // skipped.
        if (c[3] != 0 && c[3] < 200) return false;
        clear += c[3] == 0;
        for (int k = 0; k < 3; ++k) {
          // A clear pixel counts as black whatever its colour bytes hold.
          const int v = c[3] == 0 ? 0 : c[k];
          low[k] = std::min(low[k], v);
          high[k] = std::max(high[k], v);
          sum[k] += v;
        }
      }
    // A patch with both clear and opaque pixels lies on an outline, where filtering would mix the
    // two.
    if (clear != 0 && clear != n) return false;
    opaque = clear == 0;
    for (int k = 0; k < 3; ++k) {
      if (high[k] - low[k] > 24) return false;
      out[k] = sum[k] / n;
    }
    return true;
  };
  for (const Placed& p : kPlaced) {
    SCOPED_TRACE(p.what);
    // Comparing with a std::string compares the text; two char pointers would compare addresses.
    const eng::Image& img = p.file == std::string("default_title.png") ? title : banner;
    int compared = 0, opaque = 0, off = 0;
    for (int y = 0; y < saved.height; y += 3) {
      for (int x = 0; x < saved.width; x += 3) {
        int want[3];
        bool solid = false;
        // Maps the saved pixel's square back into the picture by undoing the placement: subtract
        // the corner, then divide by the scale.
        if (!evenColour(img, (x - p.left) / p.scaleX, (y - p.top) / p.scaleY, (x + 1 - p.left) / p.scaleX,
                        (y + 1 - p.top) / p.scaleY, want, solid))
          continue;
        ++compared;
        opaque += solid;
        const uint8_t* got = at(saved, x, y);
        int worst = 0;
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(got[k]) - want[k]));
        off += worst > 32;
      }
    }
    // Clear patches match any black frame, so enough opaque ones are required before the result
    // means something.
    EXPECT_GT(opaque, 20) << "points of the picture itself compared";
    // Two percent may be off, rounded down: 1000 points allow 20, and fewer than 50 allow none.
    EXPECT_LE(off, compared / 50) << off << " of " << compared << " points differ";
  }
  // Between them, the frame is black: nothing else in the picture.
  for (int y = 300; y < 460; y += 7)
    for (int x = 0; x < 480; x += 7) EXPECT_LT(int(at(saved, x, y)[0]) + at(saved, x, y)[1] + at(saved, x, y)[2], 40) << x << "," << y;
}

TEST_F(Capture, ShareCallsTheShareSheetWithScoreZero) {
  open();
  foldOut();
  tapItem(Item::Share);
  step(2);
  ASSERT_EQ(host().count(hostmethod::kOpenShare.name), 1u);
  const auto& args = host().calls(hostmethod::kOpenShare.name)[0];
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(args[0]), 0);
  EXPECT_EQ(host().count(hostmethod::kSaveImageToLibrary.name), 0u);
  EXPECT_TRUE(eng::FileUtils::isFileExist(capturePath()));
}

TEST_F(Capture, SaveWaitsForTheFoldShareDoesNot) {
  open();
  tapItem(Item::Settings);
  // Halfway through the 0.6 s fold.
  stepSeconds(0.3f);   // items are moving; they may overlap, so call the handlers
  menu().menuShareCallbackAndroid(item(Item::Save));
  step(2);
  EXPECT_EQ(host().count(hostmethod::kSaveImageToLibrary.name), 0u);
  // The refused save must not even write the file. This has to be checked before the share below,
  // which does capture.
  EXPECT_FALSE(eng::FileUtils::isFileExist(capturePath()));
  menu().menuShareCallback(item(Item::Share));
  step(2);
  EXPECT_EQ(host().count(hostmethod::kOpenShare.name), 1u);
  // Covers what is left of the fold, so the same call that was refused is now accepted.
  stepSeconds(1.f);
  menu().menuShareCallbackAndroid(item(Item::Save));
  step(2);
  EXPECT_EQ(host().count(hostmethod::kSaveImageToLibrary.name), 1u) << "accepted once the fold is over";
}

TEST_F(Capture, SomeActivitiesAlsoWaitForTheShareItem) {
  struct Case { Activity activity; bool saves; };
  constexpr Case kCases[] = {{Activity::Story, true}, {Activity::Dressup, false}, {Activity::Groom, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.activity));
    // The host's count runs on through the loop, so each case is judged by its increase.
    const size_t before = host().count(hostmethod::kSaveImageToLibrary.name);
    open(c.activity);
    tapItem(Item::Settings);
    stepSeconds(0.2f);
    // With Back stopped, Story sees no fold and saves, while Dressup and Groom still refuse
    // because Share has about 0.4 s to go.
    item(Item::Back)->stopAllActions();   // the back item at rest, the share item still moving
    menu().menuShareCallbackAndroid(item(Item::Save));
    step(2);
    EXPECT_EQ(host().count(hostmethod::kSaveImageToLibrary.name) - before, c.saves ? 1u : 0u);
  }
}

// A capture that cannot be written (here a folder stands at its name, which no writer
// replaces) asks the host for nothing and tells the player as a failed gallery copy does.
TEST_F(Capture, ACaptureThatCannotBeWrittenTellsThePlayer) {
  // A folder at the capture's own path makes the write fail for both items.
  ASSERT_TRUE(eng::FileUtils::createDirectories(capturePath()));
  for (const Item tapped : {Item::Save, Item::Share}) {
    SCOPED_TRACE(int(tapped));
    const size_t before = host().count(hostmethod::kMessageBox.name);
    open();
    foldOut();
    tapItem(tapped);
    step(2);
    EXPECT_EQ(host().count(hostmethod::kSaveImageToLibrary.name), 0u);
    EXPECT_EQ(host().count(hostmethod::kOpenShare.name), 0u);
    ASSERT_EQ(host().count(hostmethod::kMessageBox.name), before + 1);
    // The latest call, since the message from the first pass is still in the list.
    const auto& args = host().calls(hostmethod::kMessageBox.name).back();
    EXPECT_EQ(std::get<std::string>(args[0]),
              "There is some problem in downloading the Image. Please try after some time.");
    EXPECT_EQ(std::get<std::string>(args[1]), "");
  }
}

}  // namespace
