// Menus over a scene: which taps the menu takes, what an item shows, toggles and opacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/menu.h"
#include "ui_fixture.h"

namespace {

using eng::MenuItem;
using eng::MenuItemImage;
using eng::MenuItemToggle;
using eng::Vec2;

// Items are 100 x 50 and centred on these points, so they cover x 150 to 250, 350 to 450 and 550
// to 650 without overlapping. The last point lies clear of them all.
constexpr Vec2 kEnabledAt{200, 300}, kDisabledAt{400, 300}, kHiddenAt{600, 300}, kNowhere{700, 800};

// A scene layer whose listener refuses everything (as in preview), with a menu of three
// items in front of it at z 110: one enabled, one disabled, one invisible.
class MenuTest : public uitest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    layer = eng::Layer::create();
    scene->addChild(layer);
    auto refuse = std::make_shared<eng::TouchListener>();
    refuse->onBegan = [this](const eng::Touch&) {
      // Counts the touches that get past the menu. Returning false claims nothing, so the count
      // stays 0 when the menu took the tap.
      ++sceneAsked;
      return false;
    };
    touches().addListener(refuse, layer.get());

    auto make = [this](Vec2 at, const char* name) {
      auto item = MenuItemImage::create("normal.png", "selected.png", "disabled.png",
                                        [this, name](MenuItem*) { activated.push_back(name); });
      item->setPosition(at);
      return item;
    };
    enabled = make(kEnabledAt, "enabled");
    disabled = make(kDisabledAt, "disabled");
    disabled->setEnabled(false);
    hidden = make(kHiddenAt, "hidden");
    hidden->setVisible(false);
    menu = eng::Menu::create({enabled, disabled, hidden});
    layer->addChild(menu, 110);
  }

  std::shared_ptr<eng::Layer> layer;
  eng::MenuPtr menu;
  std::shared_ptr<MenuItemImage> enabled, disabled, hidden;
  std::vector<std::string> activated;
  int sceneAsked = 0;
};

// One tap and its outcome: the names activated, and how often the scene's listener was asked. A
// null `prepare` leaves the menu as SetUp built it.
struct TapCase {
  const char* name;
  Vec2 at;
  void (*prepare)(eng::Menu& menu);
  std::vector<std::string> activated;
  int sceneAsked;
};

// The edge cases follow from half an item's size, 50 x 25: an offset of (49, 24) is still inside,
// while 51 to the right is one past the edge at 50.
const TapCase kTapCases[] = {
    {"on_the_enabled_item", kEnabledAt, nullptr, {"enabled"}, 0},
    {"on_the_enabled_item_edge", kEnabledAt + Vec2{49, 24}, nullptr, {"enabled"}, 0},
    {"just_outside_the_item", kEnabledAt + Vec2{51, 0}, nullptr, {}, 1},
    {"elsewhere", kNowhere, nullptr, {}, 1},
    {"on_a_disabled_item", kDisabledAt, nullptr, {}, 1},
    {"on_an_invisible_item", kHiddenAt, nullptr, {}, 1},
    {"on_a_disabled_menu", kEnabledAt, [](eng::Menu& m) { m.setEnabled(false); }, {}, 1},
    {"on_an_invisible_menu", kEnabledAt, [](eng::Menu& m) { m.setVisible(false); }, {}, 1},
};

class MenuTaps : public MenuTest, public ::testing::WithParamInterface<TapCase> {};

// In each case either an item is activated or the scene is asked, so a tap the menu declines must
// still reach what lies behind it.
TEST_P(MenuTaps, TheMenuTakesOnlyTapsOnEnabledVisibleItems) {
  const TapCase& c = GetParam();
  if (c.prepare) c.prepare(*menu);
  tap(c.at);
  EXPECT_EQ(activated, c.activated);
  EXPECT_EQ(sceneAsked, c.sceneAsked);
}

// gtest takes only letters, digits and underscores in a parameter name, which is why the case
// names are written with underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MenuTaps, ::testing::ValuesIn(kTapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The corner is the position less half the size: (200 - 50, 300 - 25) gives (150, 275). At scale 2
// the halves are 100 and 50, so it moves to (100, 250) and the centre stays put.
TEST_F(MenuTest, AnItemIsTheSizeOfItsNormalPictureAndCentredOnItsPosition) {
  EXPECT_EQ(enabled->getContentSize(), (eng::Size{100, 50}));
  EXPECT_EQ(enabled->rect(), (eng::Rect{150, 275, 100, 50}));
  enabled->setScale(2.f);
  EXPECT_EQ(enabled->rect(), (eng::Rect{100, 250, 200, 100}));
}

// Which picture shows: widths 100 (normal), 101 (selected), 102 (disabled).
float shownWidth(const MenuItem& item) {
  for (const auto& c : item.getChildren()) {
    if (c->isVisible()) return c->getContentSize().width;
  }
  // No child is visible; -1 matches none of the pictures' widths, so a comparison fails.
  return -1.f;
}

// The touch stays with the menu after the finger slides off: coming back selects the item again,
// and lifting there activates it once.
TEST_F(MenuTest, TheItemShowsSelectedOnlyWhileTheFingerIsOnIt) {
  touches().touchBegan(0, kEnabledAt);
  EXPECT_TRUE(enabled->isSelected());
  EXPECT_EQ(shownWidth(*enabled), 101.f);
  touches().touchMoved(0, kNowhere);
  EXPECT_FALSE(enabled->isSelected());
  EXPECT_EQ(shownWidth(*enabled), 100.f);
  touches().touchMoved(0, kEnabledAt + Vec2{5, 5});
  EXPECT_TRUE(enabled->isSelected());
  touches().touchEnded(0, kEnabledAt + Vec2{5, 5});
  EXPECT_FALSE(enabled->isSelected());
  EXPECT_EQ(activated, (std::vector<std::string>{"enabled"}));
  EXPECT_EQ(shownWidth(*disabled), 102.f);
}

// Covers the two ways a press can end without a choice, each starting on the enabled item so that
// it would count if lifted there.
TEST_F(MenuTest, LiftingOffTheItemOrACancelActivatesNothing) {
  touches().touchBegan(0, kEnabledAt);
  touches().touchEnded(0, kNowhere);
  touches().touchBegan(1, kEnabledAt);
  touches().touchCancelled(1, kEnabledAt);
  EXPECT_TRUE(activated.empty());
  EXPECT_FALSE(enabled->isSelected());
}

// The selected name is empty and no disabled one is given, so both states must show the picture
// 100 wide. The item still has to report itself disabled.
TEST_F(MenuTest, PicturesFallBackToNormal) {
  auto plain = MenuItemImage::create("normal.png", "");
  plain->selected();
  EXPECT_EQ(shownWidth(*plain), 100.f);
  plain->unselected();
  plain->setEnabled(false);
  EXPECT_EQ(shownWidth(*plain), 100.f);
  EXPECT_FALSE(plain->isEnabled());
}

// The callback detaches the menu and drops the fixture's pointer while the menu is still handling
// the touch, so that handling must survive it. The first tap is the menu's; the second finds no
// menu and reaches the scene, hence one activation and one asking.
TEST_F(MenuTest, AnItemDisabledByItsOwnCallbackStaysDisabledAndTheMenuCanBeRemoved) {
  enabled->setCallback([this](MenuItem* sender) {
    sender->setEnabled(false);
    menu->removeFromParent();
    menu.reset();
    activated.push_back("removed");
  });
  tap(kEnabledAt);
  tap(kEnabledAt);
  EXPECT_EQ(activated, (std::vector<std::string>{"removed"}));
  EXPECT_EQ(sceneAsked, 1);
  // The one left is the scene layer's own listener.
  EXPECT_EQ(touches().listenerCount(), 1u);
}

// The pictures are 100, 101 and 102 wide, so the size tells which item is current. From index 0
// four taps give 1, 2, 0 and 1, and the callback already reads the new index.
TEST_F(MenuTest, TheToggleAdvancesBeforeItsCallbackAndWraps) {
  auto toggle = MenuItemToggle::create({MenuItemImage::create("normal.png", "normal.png"),
                                        MenuItemImage::create("selected.png", "selected.png"),
                                        MenuItemImage::create("disabled.png", "disabled.png")});
  std::vector<int> seen;
  toggle->setCallback([&](MenuItem* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); });
  toggle->setPosition(kNowhere);
  menu->addItem(toggle);
  constexpr float kWidthAfterTap[] = {101, 102, 100, 101};
  for (float width : kWidthAfterTap) {
    tap(kNowhere);
    EXPECT_EQ(toggle->getContentSize().width, width);
    EXPECT_TRUE(toggle->selectedItem()->isVisible());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(sceneAsked, 0);

  // An index out of range is ignored, so the 1 left by the fourth tap stays.
  toggle->setSelectedIndex(7);   // not one of its items
  EXPECT_EQ(toggle->getSelectedIndex(), 1);
  toggle->setEnabled(false);
  tap(kNowhere);
  // Still the four earlier calls: the tap on the disabled toggle added none. Disabling also
  // reaches the item inside it.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_FALSE(toggle->selectedItem()->isEnabled());
}

// The plain item passes its opacity straight to its picture; the toggle's has to go through its
// selected item first, two levels down.
TEST_F(MenuTest, OpacityCascadesToTheItemsPictures) {
  auto toggle = MenuItemToggle::create({MenuItemImage::create("normal.png", "normal.png")});
  menu->addItem(toggle);
  struct Row {
    uint8_t itemOpacity;
    uint8_t pictureShows;
  } const rows[] = {{0, 0}, {128, 128}, {255, 255}};
  for (const Row& r : rows) {
    enabled->setOpacity(r.itemOpacity);
    toggle->setOpacity(r.itemOpacity);
    EXPECT_EQ(enabled->getChildren().front()->getDisplayedOpacity(), r.pictureShows);
    const auto* inner = static_cast<const MenuItem*>(toggle->selectedItem());
    EXPECT_EQ(inner->getChildren().front()->getDisplayedOpacity(), r.pictureShows);
  }
  EXPECT_TRUE(enabled->isCascadeOpacityEnabled());
}

// The fixture's pointer keeps the menu alive while it is detached, so the same menu can be added
// again. The first tap must go to the scene and the second to the item.
TEST_F(MenuTest, AMenuLeavingTheSceneStopsListening) {
  menu->removeFromParent(false);
  tap(kEnabledAt);
  EXPECT_TRUE(activated.empty());
  EXPECT_EQ(sceneAsked, 1);
  layer->addChild(menu, 110);   // back in: listening again
  tap(kEnabledAt);
  EXPECT_EQ(activated, (std::vector<std::string>{"enabled"}));
}

}  // namespace
