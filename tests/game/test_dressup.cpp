// The bride's and the groom's dress-ups: what they wear when they are built, the thumbnail
// taps with their flights, sparkles and sounds, the busy time, the page arrows and the next
// button (one touch, one control), the touch lock, preview, the painted face, and the ways
// out with the bride's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dressup/DressupView.h"
#include "engine/files/file_utils.h"
#include "engine/particles/particle_system.h"
#include "engine/render/image.h"
#include "game_fixture.h"
#include "groom/GroomDressup.h"
#include "shell/LookState.h"
#include "toolkit/SettingsMenu.h"

namespace {

using gametest::GameTest;
using Item = SettingsMenu::Item;
using Kind = eng::AudioEvent::Kind;
using D = DressupView;
using G = GroomDressup;

enum class Who { Bride, Groom };

// Fixture for both scenes. open() builds one and fetches its panel again, so the tests that visit
// both scenes in a loop read every part, page and button through the new panel_ after each open().
class Dressup : public GameTest {
 protected:
  // The look must be filled in before this call, since the scene picks its pictures while it is
  // being built. ASSERT macros return from the function they stand in, so this helper and
  // tapThumb() have to return void.
  void open(Who who) {
    start(who == Who::Bride ? DressupView::createScene() : GroomDressup::createScene());
    panel_ = layer<ItemPanelView>();
    ASSERT_TRUE(panel_);
  }
  // Past the touch lock and the opening scroll of the thumbnails.
  void settle() { stepSeconds(1.9f); }

  // Scrolls the open list so the thumbnail stands in the middle of the view, then taps it.
  void tapThumb(int category, int index) {
    // Category and index name the thumbnail as the look stores it: index 7 of the dress category
    // ends up as DressNo 7, and index 0 takes a removable piece off.
    eng::Button* thumb = panel_->thumb(category, index);
    ASSERT_TRUE(thumb) << category << "/" << index;
    eng::ScrollView* view = panel_->thumbList();
    const float viewHeight = view->getContentSize().height;
    const float lowest = viewHeight - view->getInnerContainerSize().height;
    // The container's y runs from lowest (scrolled to the top of the list) to 0 (its bottom end).
    // With a view 600 high, a container of 1300 and a thumbnail at 800, y becomes 300 - 800 =
    // -500; a thumbnail at 65 would give 235 and is held at 0. std::clamp needs lowest to be no
    // greater than 0, so the container must be at least as tall as the view.
    const float y = std::clamp(viewHeight / 2.f - thumb->getPosition().y, lowest, 0.f);
    view->getInnerContainer()->setPosition(0.f, y);
    tapNode(thumb);
  }
  void openCategoryByButton(int category) { tapNode(panel_->categoryButton(category)); }
  void tapItem(Item i) { tapNode(panel_->settings()->item(i)); }

  // Emitters named after their particle file among a node's children.
  static std::vector<eng::ParticleSystem*> emitters(const eng::Node& parent, const std::string& file) {
    // Looks at direct children only and compares the whole name. The pointers are borrowed from
    // the parent's child list, so fetch them again after a step that may remove an emitter.
    std::vector<eng::ParticleSystem*> found;
    for (const auto& child : parent.getChildren())
      if (auto* e = dynamic_cast<eng::ParticleSystem*>(child.get()); e && e->getName() == file) found.push_back(e);
    return found;
  }
  // Sprites among the item panel's children other than its side panel: the flying copies.
  std::vector<eng::Sprite*> flyingCopies() const {
    // The side panel is itself a sprite in the same child list, so without the exclusion a resting
    // panel would count as one flying copy.
    std::vector<eng::Sprite*> found;
    for (const auto& child : panel_->itemPanel()->getChildren())
      if (auto* s = dynamic_cast<eng::Sprite*>(child.get()); s && s != panel_->sidePanel()) found.push_back(s);
    return found;
  }
  // Turns a point measured on the body picture into world space. The body reference is hidden in
  // both scenes but still carries the transform that the layers are placed by.
  eng::Vec2 bodyPoint(float x, float y) const { return panel_->bodyRef()->convertToWorldSpace({x, y}); }

  ItemPanelView* panel_ = nullptr;
};

// The tolerance holds for each axis on its own, not for the distance between the points.
void expectNear(eng::Vec2 got, eng::Vec2 want, float tolerance = 0.05f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

// --- what they wear when they are built -------------------------------------------------

TEST_F(Dressup, FreshBrideWearsHairDressCrownAndLashesOneAndNoJewellery) {
  open(Who::Bride);
  struct Case { int part; const char* file; uint8_t opacity; bool visible; };
  // A piece not worn is still visible but has opacity 0, so the opacity column tells worn from
  // unworn. The closed lashes are the reverse: full opacity but not visible, because the blink
  // switches visibility.
  constexpr Case kCases[] = {
      {D::HairBack, "makeup_hair_1_back.png", 255, true},  {D::HairFront, "makeup_hair_1.png", 255, true},
      {D::Dress, "dress_1.png", 255, true},                {D::DressFront, "dress_1_front.png", 255, true},
      {D::DressBack, "dress_1_back.png", 255, true},       {D::Crown, "makeup_crown_1.png", 255, true},
      {D::LashesOpen, "makeup_eye_lashes_1_1_open.png", 255, true},
      {D::LashesClosed, "makeup_eye_lashes_1_1_close.png", 255, false},
      {D::Bangles, "dressup_bangles_1.png", 0, true},      {D::Armlet, "dressup_armlet_1.png", 0, true},
      {D::Necklace, "makeup_necklace_1.png", 0, true},     {D::Earrings, "makeup_earring_1.png", 0, true},
      {D::NoseRing, "makeup_nose_ring_1.png", 0, true},    {D::Bindi, "makeup_bindi_1.png", 0, true},
      {D::CheekGlow, "makeup_cheekglow_1.png", 0, true},   {D::EyeShadow, "makeup_eyeshadow_1.png", 0, true},
      {D::EyeShadowGlow, "makeup_eye_shadow_glow.png", 0, true},
      {D::Eyebrows, "makeup_eye_brow_1.png", 255, true},   {D::Lips, "makeup_lipstick_1.png", 255, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    eng::Sprite* sprite = panel_->part(c.part);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getFileName(), c.file);
    EXPECT_EQ(sprite->getOpacity(), c.opacity);
    EXPECT_EQ(sprite->isVisible(), c.visible);
  }
  EXPECT_EQ(panel_->part(D::LipGloss), nullptr) << "no gloss was painted";
  EXPECT_FALSE(panel_->bodyRef()->isVisible());
}

TEST_F(Dressup, FreshGroomWearsTurbanDressAndShoesOneAndNothingRemovable) {
  open(Who::Groom);
  struct Case { int part; const char* file; uint8_t opacity; };
  // There is no visibility column here: what the groom does not wear is told by opacity 0 alone,
  // while the picture loaded is already number 1.
  constexpr Case kCases[] = {
      {G::TurbanBack, "turban_1_back.png", 255}, {G::Turban, "turban_1.png", 255},
      {G::Dress, "boy_dress_1.png", 255},        {G::Shoes, "shoe_1.png", 255},
      {G::Necklace, "necklace_1.png", 0},        {G::Earring, "earring_1.png", 0},
      {G::HandOrnament, "hand_on_1.png", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(panel_->part(c.part)->getFileName(), c.file);
    EXPECT_EQ(panel_->part(c.part)->getOpacity(), c.opacity);
  }
  // Hidden, as the bride's: the background scaled by the width would leave it showing.
  EXPECT_FALSE(panel_->bodyRef()->isVisible());
  EXPECT_FLOAT_EQ(panel_->background()->getScaleX(), sx());
  // The groom's layers sit under a parent scaled by 0.95, so a position inside this layer is not a
  // world position; the flight test converts for that reason.
  EXPECT_FLOAT_EQ(panel_->characterLayer()->getScaleX(), 0.95f);
}

TEST_F(Dressup, EachLayerStandsOnItsBodyPointAtItsDepth) {
  struct Case { Who who; int part; float x, y; float scale; int z; };
  // The face pictures are drawn at 0.3072 of the body's scale: with sy() at 1 the hair stands at
  // 0.3072 and the dress at 1.
  const float face = 0.3072f * sy();
  // x and y are points on the body picture, not window points; bodyPoint() converts them. z is the
  // local depth, so the bride's bindi at 22 is drawn over her eyebrows at 10 if both share a
  // parent.
  const Case kCases[] = {
      {Who::Bride, D::HairBack, 372, 729, face, 3},      {Who::Bride, D::Dress, 384, 468, sy(), 5},
      {Who::Bride, D::Bangles, 386.5f, 543, sy(), 14},   {Who::Bride, D::Necklace, 377, 679.5f, face, 8},
      {Who::Bride, D::Armlet, 454.5f, 667.5f, sy(), 7},  {Who::Bride, D::Bindi, 376, 837.5f, face, 22},
      {Who::Bride, D::Eyebrows, 377.5f, 853.5f, face, 10},
      {Who::Groom, G::Shoes, 386, 75.5f, sy(), 15},      {Who::Groom, G::Turban, 391.5f, 843, sy(), 20},
      {Who::Groom, G::HandOrnament, 455, 465, sy(), 16}, {Who::Groom, G::EyesClosed, 384.46f, 871.91f, sy(), 7},
  };
  for (Who who : {Who::Bride, Who::Groom}) {
    open(who);
    for (const Case& c : kCases) {
      // The scene is opened once per person, and the other person's rows are skipped because the
      // same part number may mean a different layer there.
      if (c.who != who) continue;
      SCOPED_TRACE(c.part);
      eng::Sprite* sprite = panel_->part(c.part);
      expectNear(sprite->getPosition(), bodyPoint(c.x, c.y), 1e-3f);
      EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scale);
      EXPECT_EQ(sprite->getLocalZOrder(), c.z);
    }
  }
}

TEST_F(Dressup, ASecondVisitShowsWhatWasChosenBefore) {
  // All four values are set before the first open(). The groom's hand ornament also has to outlast
  // the bride's scene, since it is checked only after the second open().
  look().DressNo = 7;
  look().BraceletNo = 3;
  look().HairNo = 2;
  look().GroomHandsonNo = 4;
  open(Who::Bride);
  EXPECT_EQ(panel_->part(D::Dress)->getFileName(), "dress_7.png");
  EXPECT_EQ(panel_->part(D::DressFront)->getFileName(), "dress_7_front.png");
  EXPECT_EQ(panel_->part(D::Bangles)->getFileName(), "dressup_bangles_3.png");
  // The bangles' opacity is 0 in a fresh look, so 255 shows that a stored number above 0 also
  // makes the piece appear, not just that its picture was swapped.
  EXPECT_EQ(panel_->part(D::Bangles)->getOpacity(), 255);
  EXPECT_EQ(panel_->part(D::HairBack)->getFileName(), "makeup_hair_2_back.png");
  EXPECT_EQ(panel_->currentCategory(), D::kDress);
  open(Who::Groom);
  EXPECT_EQ(panel_->part(G::HandOrnament)->getFileName(), "hand_on_4.png");
  EXPECT_EQ(panel_->part(G::HandOrnament)->getOpacity(), 255);
}

TEST_F(Dressup, StoredHuesTintTheirLayersByTheirRules) {
  // Nothing in play sets a hue; set here so the "only when positive" rules show.
  struct Case { Who who; int part; bool tinted; };
  // A layer counts as tinted when it has a program state of its own. This table is for a look with
  // no hue set: some layers get one regardless, the others stay without.
  const Case kFresh[] = {
      {Who::Bride, D::HairFront, true}, {Who::Bride, D::DressBack, true}, {Who::Bride, D::LashesClosed, true},
      {Who::Bride, D::EyeColour, false}, {Who::Bride, D::Bangles, false}, {Who::Bride, D::EyeShadow, false},
      {Who::Groom, G::Turban, true},    {Who::Groom, G::TurbanBack, false}, {Who::Groom, G::Shoes, false},
  };
  for (Who who : {Who::Bride, Who::Groom}) {
    open(who);
    EXPECT_NE(panel_->background()->getProgramState(), nullptr);
    for (const Case& c : kFresh)
      if (c.who == who) {
        EXPECT_EQ(panel_->part(c.part)->getProgramState() != nullptr, c.tinted) << c.part;
      }
  }
  // Lens, bangles and shoes get a positive percent here, and bangles and shoes a chosen number as
  // well. The eye shadow gets only a number, to show that it needs no percent.
  look().LensPercent = 10;
  look().BraceletNo = 2;
  look().BraceletPercent = 10;
  // The groom's bracelet fields drive his shoes: GroomBraceletNo is also what a tap on a shoe
  // thumbnail writes.
  look().GroomBraceletNo = 2;
  look().GroomBraceletPercent = 10;
  look().EyeShadowNo = 1;
  open(Who::Bride);
  EXPECT_NE(panel_->part(D::EyeColour)->getProgramState(), nullptr);
  EXPECT_NE(panel_->part(D::Bangles)->getProgramState(), nullptr);
  EXPECT_NE(panel_->part(D::EyeShadow)->getProgramState(), nullptr) << "chosen is enough";
  EXPECT_NE(look().huemanger1, nullptr);
  open(Who::Groom);
  EXPECT_NE(panel_->part(G::Shoes)->getProgramState(), nullptr);
  EXPECT_EQ(panel_->part(G::TurbanBack)->getProgramState(), nullptr) << "never tinted";
  EXPECT_NE(look().huemanger333, nullptr);
}

// --- the painted face -------------------------------------------------------------------

class PaintedFace : public Dressup {
 protected:
  // Must run before open(), because the scene decides between the saved file and the default
  // picture while it is built. The picture has the window's size, which the content size check
  // relies on.
  void writePainted(const std::string& name) {
    eng::Image image;
    image.width = gametest::kWindowWidth;
    image.height = gametest::kWindowHeight;
    // Everything starts as transparent black. The size_t cast makes the whole product be computed
    // in size_t rather than int.
    image.rgba.assign(size_t(image.width) * image.height * 4, 0);
    // 400 bytes are the first 100 pixels at four bytes each, so a short run of half-clear grey is
    // all the picture holds.
    for (size_t i = 0; i < 400; ++i) image.rgba[i] = 200;
    ASSERT_TRUE(eng::saveImageFile(image, writablePath() + "/" + name, eng::ImageFormat::PNG));
  }
};

TEST_F(PaintedFace, ShowsTheFilesTheMakeUpSavedAtOneScaleForEveryWindow) {
  writePainted("eyebrowmakeup.png");
  writePainted("lipsmakeup.png");
  open(Who::Bride);
  for (int p : {D::Eyebrows, D::Lips}) {
    SCOPED_TRACE(p);
    eng::Sprite* sprite = panel_->part(p);
    // The sprite's name may carry the folder in front, so the test searches for the file name
    // instead of comparing the whole string.
    EXPECT_NE(sprite->getFileName().find(p == D::Eyebrows ? "eyebrowmakeup.png" : "lipsmakeup.png"), std::string::npos);
    EXPECT_EQ(sprite->getContentSize(), (eng::Size{gametest::kWindowWidth, gametest::kWindowHeight}));
    // Both saved pictures are window-sized and share one point, (384, 816), while the default
    // eyebrows and lips each have a point of their own.
    expectNear(sprite->getPosition(), bodyPoint(384, 816), 1e-3f);
    // The file is in window pixels: 0.3072 alone, not times sy.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.3072f);
    EXPECT_EQ(sprite->getLocalZOrder(), 10);
  }
}

TEST_F(PaintedFace, AnUnreadableFileFallsBackToTheDefaultPicture) {
  // Thirteen bytes that are no PNG: the file exists but cannot be decoded. The eyebrows get a good
  // file, which shows that each layer falls back on its own.
  const std::string junk = "not a picture";
  ASSERT_TRUE(eng::FileUtils::writeFileAtomic(writablePath() + "/lipsmakeup.png", junk.data(), junk.size()));
  writePainted("eyebrowmakeup.png");
  open(Who::Bride);
  EXPECT_EQ(panel_->part(D::Lips)->getFileName(), "makeup_lipstick_1.png");
  // Falling back means the default's own point and its sy() factor as well. The default picture
  // with the saved file's placement would be the wrong size whenever sy() is not 1.
  expectNear(panel_->part(D::Lips)->getPosition(), bodyPoint(377.5f, 809), 1e-3f);
  EXPECT_FLOAT_EQ(panel_->part(D::Lips)->getScaleX(), 0.3072f * sy());
  EXPECT_NE(panel_->part(D::Eyebrows)->getFileName().find("eyebrowmakeup.png"), std::string::npos);
  settle();
  tapThumb(D::kDress, 3);
  EXPECT_EQ(look().DressNo, 3) << "the scene keeps working";
}

// --- thumbnail taps ---------------------------------------------------------------------

struct TapCase {
  // Becomes part of the test's name through the generator below, so it must be unique and made of
  // letters, digits or underscores.
  const char* name;
  Who who;
  int category;
  // The category's button is on the second page, so the arrow has to be tapped before it can be
  // reached.
  bool onPage2;
  int index;
  // A pointer to the member of the look that the tap must write; look().*field reads it, so one
  // test body serves every category.
  int32_t LookState::*field;
  int part;              // the layer the item lands on
  const char* picture;   // what that layer shows afterwards
  bool copy;             // a flying copy (else a flying sparkle)
  // Read only when copy is true; the rows with a flying sparkle leave it at 0.
  float copyScale;       // x sy
  const char* burst;
  // Earrings burst twice, the other pieces once.
  int bursts;
  // True in the groom's rows and false in the bride's: his taps stop the running effects, hers do
  // not.
  bool stopsEffects;
};

class ThumbnailTap : public Dressup, public testing::WithParamInterface<TapCase> {};

// Follows one tap through its stages: look, click and busy flag at once, the flight during half a
// second, then picture, sound and burst together in the landing frame.
TEST_P(ThumbnailTap, WritesTheLookAtOnceFliesAndDressesHalfASecondLater) {
  const TapCase& c = GetParam();
  open(c.who);
  settle();
  if (c.onPage2) {
    tapNode(panel_->nextArrow());
    step();
  }
  // Category 1, the dress, is already open in a new scene, so its button needs no tap.
  if (c.category != 1) openCategoryByButton(c.category);
  ASSERT_EQ(panel_->currentCategory(), c.category);
  // Gives the list just opened time to come to rest before tapThumb() sets its container by hand.
  // The events are then cleared so that the counts below belong to the thumbnail tap alone.
  stepSeconds(1.6f);
  audio().clearEvents();

  tapThumb(c.category, c.index);
  EXPECT_EQ(look().*c.field, c.index) << "written at the tap";
  EXPECT_EQ(effectsPlayed("object_tap.mp3"), 1u);
  EXPECT_EQ(findEvent(Kind::StopAllEffects) >= 0, c.stopsEffects);
  EXPECT_TRUE(panel_->applyBusy());
  // Works only because no row uses index 1: a fresh look already shows picture 1, so such a row
  // would fail here before anything had flown.
  EXPECT_NE(panel_->part(c.part)->getFileName(), c.picture) << "not yet";

  // The flier is a child of the item panel and the layer a child of the character layer. Going
  // through world space puts both in the panel's coordinates; for the groom this also takes in his
  // layer's 0.95 scale.
  const eng::Vec2 target = panel_->itemPanel()->convertToNodeSpace(
      panel_->characterLayer()->convertToWorldSpace(panel_->part(c.part)->getPosition()));
  eng::Node* flier = nullptr;
  if (c.copy) {
    auto copies = flyingCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->getFileName(), c.picture);
    // The copy starts at scale 0 and grows on its way; its size is checked just before it lands.
    EXPECT_EQ(copies[0]->getScaleX(), 0.f);
    EXPECT_NE(copies[0]->getProgramState(), nullptr) << "tinted as its category";
    flier = copies[0];
    EXPECT_TRUE(emitters(*panel_->itemPanel(), "MoveParticle.plist").empty());
  } else {
    auto sparks = emitters(*panel_->itemPanel(), "MoveParticle.plist");
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0]->getLocalZOrder(), 11);
    flier = sparks[0];
    EXPECT_TRUE(flyingCopies().empty());
  }
  const float startDistance = flier->getPosition().distance(target);
  // Stops one frame short of half a second, the last moment at which the flier still exists and
  // the item is not yet on.
  step(GameTest::framesFor(0.5f) - 1);
  // At most a tenth of the way plus one unit may be left: a flight of 400 must be within 41. The
  // extra unit keeps the limit usable for very short flights.
  EXPECT_LT(flier->getPosition().distance(target), startDistance * 0.1f + 1.f) << "lands on its layer";
  if (c.copy) {
    // For the bride's earrings this means more than 0.9 * 0.3072 = 0.276 times sy(), so the copy
    // has nearly reached the size of the layer it lands on.
    EXPECT_GT(flier->getScaleX(), 0.9f * c.copyScale * sy());
  }
  EXPECT_EQ(effectsPlayed("particle.mp3"), 0u);

  // The landing frame. The copy leaves the panel in this step, so from here on the children are
  // searched again and flier is not used.
  step();
  EXPECT_EQ(panel_->part(c.part)->getFileName(), c.picture);
  EXPECT_TRUE(panel_->part(c.part)->isVisible());
  EXPECT_EQ(panel_->part(c.part)->getOpacity(), 255);
  EXPECT_EQ(effectsPlayed("particle.mp3"), 1u);
  // The bursts hang on the panel layer itself, not on the item panel that carried the flying
  // sparkle.
  EXPECT_EQ(emitters(*panel_, c.burst).size(), size_t(c.bursts));
  EXPECT_FALSE(panel_->applyBusy());
  if (c.copy) {
    EXPECT_TRUE(flyingCopies().empty()) << "the copy is gone once it landed";
  }
}

// Rows follow the order of TapCase's fields. Dresses, hair, crown and turban send a sparkle, the
// other pieces a copy of themselves. Where a piece has front or back pictures the row names one of
// those, so a tap that changed only the main layer would fail.
constexpr TapCase kTaps[] = {
    {"BrideDress", Who::Bride, D::kDress, false, 7, &LookState::DressNo, D::DressFront, "dress_7_front.png", false, 0,
     "SparklingDress.plist", 1, false},
    {"BrideBangles", Who::Bride, D::kBangles, false, 3, &LookState::BraceletNo, D::Bangles, "dressup_bangles_3.png",
     true, 1.f, "Sparkling.plist", 1, false},
    {"BrideEarrings", Who::Bride, D::kEarrings, false, 4, &LookState::EarringNo, D::Earrings, "makeup_earring_4.png",
     true, 0.3072f, "Sparkling.plist", 2, false},
    {"BrideNecklace", Who::Bride, D::kNecklace, false, 4, &LookState::NeckLaceNo, D::Necklace, "makeup_necklace_4.png",
     true, 0.3072f, "Sparkling.plist", 1, false},
    {"BrideArmlet", Who::Bride, D::kArmlet, true, 2, &LookState::HandsonNo, D::Armlet, "dressup_armlet_2.png", true,
     1.f, "Sparkling.plist", 1, false},
    {"BrideHair", Who::Bride, D::kHair, true, 3, &LookState::HairNo, D::HairBack, "makeup_hair_3_back.png", false, 0,
     "Sparkling.plist", 1, false},
    {"BrideCrown", Who::Bride, D::kCrown, true, 5, &LookState::CrownNo, D::Crown, "makeup_crown_5.png", false, 0,
     "Sparkling.plist", 1, false},
    {"GroomDress", Who::Groom, G::kDress, false, 9, &LookState::GroomDressNo, G::Dress, "boy_dress_9.png", false, 0,
     "SparklingDress.plist", 1, true},
    {"GroomShoes", Who::Groom, G::kShoes, false, 6, &LookState::GroomBraceletNo, G::Shoes, "shoe_6.png", true, 1.f,
     "Sparkling.plist", 1, true},
    {"GroomTurban", Who::Groom, G::kTurban, false, 4, &LookState::GroomHairNo, G::TurbanBack, "turban_4_back.png",
     false, 0, "Sparkling.plist", 1, true},
    {"GroomEarring", Who::Groom, G::kEarring, true, 3, &LookState::GroomEarringNo, G::Earring, "earring_3.png", true,
     1.f, "Sparkling.plist", 2, true},
    {"GroomHandOrnament", Who::Groom, G::kHandOrnament, true, 5, &LookState::GroomHandsonNo, G::HandOrnament,
     "hand_on_5.png", true, 1.f, "Sparkling.plist", 1, true},
    {"GroomNecklace", Who::Groom, G::kNecklace, true, 2, &LookState::GroomNeckLaceNo, G::Necklace, "necklace_2.png",
     true, 1.f, "Sparkling.plist", 1, true},
};

INSTANTIATE_TEST_SUITE_P(Items, ThumbnailTap, testing::ValuesIn(kTaps),
                         [](const testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

TEST_F(Dressup, ADressClearsTheGroomsTopAndBottomOnlyInTheBridesScene) {
  for (Who who : {Who::Bride, Who::Groom}) {
    // Set again for each scene, because the bride's run leaves both at 0.
    look().TopNo = 1;
    look().BottomNo = 1;
    open(who);
    settle();
    tapThumb(1, 2);
    // Runs past the half-second landing, so the groom's values are seen to survive the whole
    // dressing and not just the tap.
    stepSeconds(0.6f);
    EXPECT_EQ(look().TopNo, who == Who::Bride ? 0 : 1);
    EXPECT_EQ(look().BottomNo, who == Who::Bride ? 0 : 1);
  }
}

TEST_F(Dressup, IndexZeroRemovesAtOnceWithoutFlightOrSparkle) {
  struct Case { Who who; int category; bool page2; int part; int32_t LookState::*field; };
  const Case kCases[] = {
      {Who::Bride, D::kBangles, false, D::Bangles, &LookState::BraceletNo},
      {Who::Bride, D::kArmlet, true, D::Armlet, &LookState::HandsonNo},
      {Who::Groom, G::kHandOrnament, true, G::HandOrnament, &LookState::GroomHandsonNo},
      {Who::Groom, G::kNecklace, true, G::Necklace, &LookState::GroomNeckLaceNo},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.part);
    // The piece must be worn when the scene opens; otherwise the opacity 0 checked later would be
    // there from the start.
    look().*c.field = 3;
    open(c.who);
    settle();
    if (c.page2) tapNode(panel_->nextArrow());
    step();
    openCategoryByButton(c.category);
    stepSeconds(1.6f);
    ASSERT_EQ(panel_->part(c.part)->getOpacity(), 255);
    audio().clearEvents();
    tapThumb(c.category, 0);
    EXPECT_EQ(look().*c.field, 0);
    // Removal sets opacity 0 and also hides the sprite, unlike a piece never worn, which stays
    // visible at opacity 0. Putting one on therefore has to restore both.
    EXPECT_EQ(panel_->part(c.part)->getOpacity(), 0);
    EXPECT_FALSE(panel_->part(c.part)->isVisible());
    EXPECT_TRUE(flyingCopies().empty());
    EXPECT_FALSE(panel_->isScheduled("ApplyItem"));
    // Longer than a flight, so a landing started by mistake would have played its sound by now.
    stepSeconds(0.6f);
    EXPECT_EQ(effectsPlayed("particle.mp3"), 0u);
    EXPECT_EQ(effectsPlayed("object_tap.mp3"), 1u);
  }
  // And it stays removed on the next visit.
  open(Who::Groom);
  // The hand ornament was removed in the third case and its field not touched since, so the stored
  // 0 has to keep it off when the scene is built anew.
  EXPECT_EQ(panel_->part(G::HandOrnament)->getOpacity(), 0);
}

TEST_F(Dressup, TapsWithinHalfASecondOnlyClick) {
  open(Who::Bride);
  settle();
  tapThumb(D::kDress, 4);
  stepSeconds(0.3f);
  // Clearing here makes the click counted below belong to the refused tap: it still sounds but
  // writes nothing.
  audio().clearEvents();
  tapThumb(D::kDress, 9);
  EXPECT_EQ(look().DressNo, 4);
  EXPECT_EQ(effectsPlayed("object_tap.mp3"), 1u);
  // A category button is turned away too while the item is on its way.
  openCategoryByButton(D::kNecklace);
  EXPECT_EQ(panel_->currentCategory(), D::kDress);
  EXPECT_EQ(effectsPlayed("btn.mp3"), 0u);
  // The refused tap does not lengthen the busy time.
  stepSeconds(0.25f);
  // About 0.55 s after the first tap and 0.25 s after the refused one. Had the second tap
  // restarted the half second, the panel would still be busy.
  EXPECT_FALSE(panel_->applyBusy());
  EXPECT_EQ(panel_->part(D::Dress)->getFileName(), "dress_4.png");
  tapThumb(D::kDress, 9);
  EXPECT_EQ(look().DressNo, 9);
}

TEST_F(Dressup, AThumbnailOfNoCategoryOnlyClicks) {
  open(Who::Bride);
  settle();
  const int32_t before = look().DressNo;
  // Tags that belong to no category. The handler is called directly with a button outside the
  // scene, since none of the panel's own thumbnails carries such a tag.
  for (int tag : {100, 42, 2000}) {
    auto stray = eng::Button::create("thumb_hair_1.png");
    stray->setTag(tag);
    audio().clearEvents();
    panel_->onOptionButtonCallback(stray.get());
    EXPECT_EQ(effectsPlayed("object_tap.mp3"), 1u);
    EXPECT_EQ(look().DressNo, before);
    EXPECT_FALSE(panel_->isScheduled("ApplyItem"));
    // Lets any busy time run out before the next tag, so each pass is turned away for its tag and
    // not for the one before it.
    stepSeconds(0.6f);
  }
  tapThumb(D::kDress, 5);
  EXPECT_EQ(look().DressNo, 5);
}

TEST_F(Dressup, EveryTouchWaitsForTheFirstSecondsThumbnailsToo) {
  for (Who who : {Who::Bride, Who::Groom}) {
    open(who);
    stepSeconds(1.6f);
    // The lock is still on at 1.6 s and off at 1.85 s, which is why settle() waits 1.9 s.
    ASSERT_TRUE(panel_->touchLocked());
    audio().clearEvents();
    tapThumb(1, 3);
    openCategoryByButton(who == Who::Bride ? int(D::kNecklace) : int(G::kShoes));
    tapNode(panel_->nextArrow());
    // Not even a click is heard, unlike a tap refused for being busy, which still plays
    // object_tap.mp3.
    EXPECT_EQ(audio().events().size(), 0u);
    // A reference into the look, so the same name shows the old number now and the new one after
    // the last tap.
    int32_t& dress = who == Who::Bride ? look().DressNo : look().GroomDressNo;
    EXPECT_NE(dress, 3);
    EXPECT_EQ(panel_->currentCategory(), 1);
    EXPECT_EQ(panel_->currentPage(), 1);
    stepSeconds(0.25f);
    EXPECT_FALSE(panel_->touchLocked());
    tapThumb(1, 3);
    EXPECT_EQ(dress, 3);
  }
}

// --- pages, arrows, the next button ------------------------------------------------------

class Pages : public Dressup, public testing::WithParamInterface<Who> {};

TEST_P(Pages, OneTapOnTheArrowTurnsThePageAndNothingElse) {
  open(GetParam());
  settle();
  EXPECT_EQ(panel_->prevArrow()->getOpacity(), 150) << "dimmed on the first page";
  tapNode(panel_->prevArrow());
  EXPECT_EQ(panel_->currentPage(), 1);

  // Taken before the tap, because the arrow is moved far away on the frame after it and its box
  // would no longer tell where the finger was.
  const eng::Vec2 arrowAt = gametest::middle(gametest::worldBox(*panel_->nextArrow()));
  audio().clearEvents();
  tapWindow(arrowAt);
  EXPECT_EQ(panel_->currentPage(), 2);
  EXPECT_EQ(panel_->page(2)->getPosition(), (eng::Vec2{0.f, 0.f}));
  // The page not shown waits 1200 * sx() to the side; turning back returns it to the origin.
  EXPECT_EQ(panel_->page(1)->getPosition(), (eng::Vec2{1200.f * sx(), 0.f}));
  // Turning the page closes the item panel until a category of the new page is opened.
  EXPECT_FALSE(panel_->itemPanel()->isVisible());
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  // The next button stands where the arrow was; the same tap did not press it.
  EXPECT_EQ(panel_->nextButton()->getOpacity(), 255);
  // Pressing the next button switches touches off, so touches still being on shows that it was not
  // pressed.
  EXPECT_TRUE(director().getTouchDispatcher().isEnabled());
  // The arrow is parked and dimmed on the frame after the tap, not inside it, so these checks need
  // one step.
  step();
  EXPECT_EQ(panel_->nextArrow()->getPosition().x, 50000.f * sx()) << "parked";
  EXPECT_EQ(panel_->nextArrow()->getOpacity(), 150);
  // Only the groom's arrow is paused while parked; turning back must leave it running in both
  // scenes.
  EXPECT_EQ(panel_->nextArrow()->isPaused(), GetParam() == Who::Groom);
  EXPECT_EQ(panel_->prevArrow()->getOpacity(), 255);
  expectNear(gametest::middle(gametest::worldBox(*panel_->nextButton())), arrowAt, 1.f);
  // Longer than either scene needs to leave (0.6 s for the bride, 2.1 s for the groom), so a press
  // passed through to the next button would show as another scene.
  stepSeconds(2.5f);
  EXPECT_EQ(runningSceneName(), GetParam() == Who::Bride ? "DressupView" : "GroomDressup");

  tapNode(panel_->prevArrow());
  EXPECT_EQ(panel_->currentPage(), 1);
  EXPECT_EQ(panel_->page(1)->getPosition(), (eng::Vec2{0.f, 0.f}));
  step();
  EXPECT_EQ(panel_->nextArrow()->getOpacity(), 255);
  EXPECT_FALSE(panel_->nextArrow()->isPaused());
}

TEST_P(Pages, ACategoryOfTheOtherPageOpensOnlyOnItsPage) {
  open(GetParam());
  settle();
  const int secondPage = GetParam() == Who::Bride ? int(D::kHair) : int(G::kEarring);
  // The button belongs to page 2, so on page 1 the tap must leave category 1 open.
  openCategoryByButton(secondPage);
  EXPECT_EQ(panel_->currentCategory(), 1);
  tapNode(panel_->nextArrow());
  step();
  audio().clearEvents();
  openCategoryByButton(secondPage);
  EXPECT_EQ(panel_->currentCategory(), secondPage);
  EXPECT_TRUE(panel_->itemPanel()->isVisible());
  EXPECT_EQ(effectsPlayed("btn.mp3"), 1u);
  EXPECT_EQ(panel_->thumb(secondPage, 1)->getScaleX(), 0.9f * sx());
  // The thumbnails of a closed category are not removed but shrunk to scale 0, so thumb() still
  // returns them.
  EXPECT_EQ(panel_->thumb(1, 1)->getScaleX(), 0.f);
  const size_t count = GetParam() == Who::Bride ? 4 : 11;
  // The list is sized to the open category at 130 * sy() per thumbnail: with sy() at 1 that is 520
  // for the bride's 4 and 1430 for the groom's 11.
  EXPECT_FLOAT_EQ(panel_->thumbList()->getInnerContainerSize().height, 130.f * sy() * count);
}

TEST_P(Pages, TheNextButtonLeavesOnceAndTheMapWayToo) {
  const bool bride = GetParam() == Who::Bride;
  open(GetParam());
  settle();
  tapNode(panel_->nextArrow());
  step();
  audio().clearEvents();
  tapNode(panel_->nextButton());
  // Opacity 254 instead of 255 is the mark that the button has been used.
  EXPECT_EQ(panel_->nextButton()->getOpacity(), 254);
  const long stop = findEvent(Kind::StopAllEffects);
  ASSERT_GE(stop, 0);
  // The click must come after the stop, or it would be silenced with the rest. The search starts
  // at the stop's index, and the assertion before it keeps a negative index from being cast to
  // size_t.
  EXPECT_GT(findEvent(Kind::PlayEffect, "btn.mp3", size_t(stop)), stop);
  // Input stays off until the next scene is on screen (the bride's is made at once, the
  // groom's after 1.5 s).
  EXPECT_FALSE(director().getTouchDispatcher().isEnabled());
  // Touches are forced on so that the second tap reaches the button and is turned away by the
  // button itself. Switching them off again matters: otherwise the last check would pass without
  // the next scene enabling them.
  director().getTouchDispatcher().setEnabled(true);
  tapNode(panel_->nextButton());   // ignored: it was used
  director().getTouchDispatcher().setEnabled(false);
  stepSeconds(bride ? 0.6f : 2.1f);
  EXPECT_EQ(runningSceneName(), bride ? "GroomDressup" : "WeddingDay");
  EXPECT_TRUE(director().getTouchDispatcher().isEnabled()) << "the next scene takes touches";
}

INSTANTIATE_TEST_SUITE_P(BothScenes, Pages, testing::Values(Who::Bride, Who::Groom),
                         [](const testing::TestParamInfo<Who>& info) {
                           return std::string(info.param == Who::Bride ? "Bride" : "Groom");
                         });

// --- preview, and the way back to the map -------------------------------------------------

TEST_F(Dressup, PreviewParksThePanelHidesTheControlsAndRefusesTouches) {
  struct Case { Who who; float park; };
  // The parking distances differ per scene and, unlike the parked arrow's, are not multiplied by
  // sx().
  for (const Case& c : {Case{Who::Bride, 88000.f}, Case{Who::Groom, 80000.f}}) {
    open(c.who);
    settle();
    tapItem(Item::Settings);
    // Gives the settings menu time to open before one of its items is tapped.
    stepSeconds(0.7f);
    tapItem(Item::Preview);
    ASSERT_TRUE(look().isPreviewOn);
    EXPECT_EQ(panel_->itemPanel()->getPosition().x, c.park);
    for (eng::Node* n : {static_cast<eng::Node*>(panel_->bottomPanel()), static_cast<eng::Node*>(panel_->sidePanel()),
                         static_cast<eng::Node*>(panel_->nextArrow()), static_cast<eng::Node*>(panel_->prevArrow()),
                         panel_->page(1), panel_->page(2)})
      EXPECT_FALSE(n->isVisible());
    panel_->page(1)->setVisible(true);   // even so, the scene takes no touch
    tapNode(panel_->categoryButton(3));
    EXPECT_EQ(panel_->currentCategory(), 1);
    panel_->page(1)->setVisible(false);
    // The same item switches the preview off, so it has to stay within reach while the other
    // controls are hidden.
    tapItem(Item::Preview);
    EXPECT_FALSE(look().isPreviewOn);
    EXPECT_EQ(panel_->itemPanel()->getPosition(), (eng::Vec2{0.f, 0.f}));
    EXPECT_TRUE(panel_->bottomPanel()->isVisible());
    EXPECT_TRUE(panel_->page(1)->isVisible());
  }
}

TEST_F(Dressup, TheBrideLeavesForTheMapWithHerPicture) {
  open(Who::Bride);
  settle();
  tapItem(Item::Settings);
  stepSeconds(0.7f);
  tapItem(Item::Back);
  EXPECT_FALSE(director().getTouchDispatcher().isEnabled());
  // The picture is still pending under the key 1, so its file can be expected only after the step
  // below.
  EXPECT_TRUE(panel_->isScheduled("1"));
  step();   // the picture is written after the next drawing pass
  const std::string file = writablePath() + "/DressupGirl.png";
  ASSERT_TRUE(eng::FileUtils::isFileExist(file));
  const auto bytes = eng::FileUtils::readFile(file);
  ASSERT_TRUE(bytes);
  const eng::Image image = eng::decodeImage(bytes->data(), bytes->size(), file);
  // The picture is 400 pixels wider than the window and exactly as high. It is decoded rather than
  // just found, so an empty or broken file fails too.
  EXPECT_EQ(image.width, gametest::kWindowWidth + 400);
  EXPECT_EQ(image.height, gametest::kWindowHeight);
  // No temporary file may stay behind beside the finished picture.
  for (const auto& entry : std::filesystem::directory_iterator(writablePath()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  stepSeconds(2.1f);
  EXPECT_EQ(runningSceneName(), "LevelScreen");
}

TEST_F(Dressup, TheGroomLeavesForTheMapWithoutAPicture) {
  open(Who::Groom);
  settle();
  tapItem(Item::Settings);
  stepSeconds(0.7f);
  tapItem(Item::Back);
  stepSeconds(2.1f);
  EXPECT_EQ(runningSceneName(), "LevelScreen");
  // Checked after the map is on screen, so a picture written late would be noticed as well.
  EXPECT_FALSE(eng::FileUtils::isFileExist(writablePath() + "/DressupGirl.png"));
}

// The side frame (the make-up's taller column) is fitted to the list it frames: it holds the
// scroll area with only its rim to spare, so no thumbnail is cut off beside empty frame.
TEST_P(Pages, TheSideFrameHoldsItsListWithOnlyItsRimToSpare) {
  open(GetParam());
  settle();
  const eng::Rect frame = gametest::worldBox(*panel_->sidePanel());
  const eng::Rect list = gametest::worldBox(*panel_->thumbList());
  EXPECT_NEAR(frame.size.width, list.size.width, 0.5f);
  EXPECT_LE(frame.minY(), list.minY());
  EXPECT_GE(frame.maxY(), list.maxY());
  // The limit is for both rims together: with sy() at 1 a list 600 high allows a frame of up to
  // 620. The equal middles below mean the rim is split evenly, about 10 on each side.
  EXPECT_LE(frame.size.height - list.size.height, 20.f * sy()) << "a rim of a few points above and below";
  EXPECT_NEAR(frame.midY(), list.midY(), 0.5f);
}

// A capture draws the background and the character; a sparkle burst that happens to be
// running is not in the picture.
TEST_F(Dressup, ACaptureDuringASparkleBurstLeavesTheBurstOut) {
  open(Who::Bride);
  settle();
  tapThumb(D::kDress, 3);
  // About 2.6 s after opening, before the eyes shut. With shut eyes the frames drawn by hand could
  // differ from the capture for a reason unrelated to the sparkles.
  stepSeconds(0.7f);   // the dress is on and its sparkles are flying; the eyes are still open
  const auto bursts = emitters(*panel_, "SparklingDress.plist");
  ASSERT_EQ(bursts.size(), 1u);
  ASSERT_GT(bursts[0]->getParticleCount(), 0u);
  // Called directly instead of tapped, so that no frames pass in opening the menu and the burst is
  // still running.
  panel_->settings()->menuShareCallback(panel_->settings()->item(Item::Share));

  // The same frame drawn by hand, with and without the burst.
  auto render = [&](bool withBurst) {
    // Must run before the next step: the burst and the character then stand as they did at the
    // capture, and the two pictures differ by the burst alone.
    auto target = eng::RenderTexture::create(gametest::kWindowWidth, gametest::kWindowHeight);
    target->beginWithClear(0, 0, 0, 1);
    target->drawNode(*panel_->background());
    target->drawNode(*panel_->characterLayer());
    if (withBurst) target->drawNode(*bursts[0]);
    target->end();
    return target->readImage();
  };
  const eng::Image without = render(false), with = render(true);
  // The capture's file is read only after two more frames; the comparison pictures are already in
  // memory and unaffected.
  step(2);
  const eng::Image saved = eng::loadImageFile(writablePath() + "/" + SettingsMenu::kCaptureFile);
  ASSERT_EQ(saved.width, gametest::kWindowWidth);
  ASSERT_EQ(saved.height, gametest::kWindowHeight);
  // Over the pixels the burst changes (between the title and the banner), the picture is the
  // one without it.
  double toWithout = 0, toWith = 0;
  long burstPixels = 0;
  for (int y = int(130 * sy()); y < int(900 * sy()); ++y) {
    for (int x = 0; x < saved.width; ++x) {
      // y counts from the bottom, while the image's rows are stored from the top. In a picture
      // 1024 high, y = 130 is row 893. Each pixel takes four bytes.
      const size_t i = (size_t(saved.height - 1 - y) * saved.width + x) * 4;
      int change = 0;
      for (int k = 0; k < 3; ++k) change += std::abs(int(with.rgba[i + k]) - int(without.rgba[i + k]));
      // The change is summed over red, green and blue, so 60 is an average of 20 per channel;
      // fainter pixels would say little about whether the burst is in the picture.
      if (change < 60) continue;
      ++burstPixels;
      for (int k = 0; k < 3; ++k) {
        toWithout += std::abs(int(saved.rgba[i + k]) - int(without.rgba[i + k]));
        toWith += std::abs(int(saved.rgba[i + k]) - int(with.rgba[i + k]));
      }
    }
  }
  // Proves that the burst is visible in this band at all, and keeps the divisions below from
  // dividing by zero.
  ASSERT_GT(burstPixels, 50) << "the burst shows where it is drawn";
  // Three channels were added per pixel, so this gives the mean difference per channel on a scale
  // of 0 to 255.
  toWithout /= 3.0 * burstPixels;
  toWith /= 3.0 * burstPixels;
  EXPECT_LT(toWithout, 8.0);
  // The fixed limit of 8 allows small differences; this one also demands that the capture be at
  // least twice as close to the frame without the burst.
  EXPECT_LT(toWithout, toWith / 2);
}

TEST_F(Dressup, ACaptureShowsTheEyesOpenAndPutsTheBlinkBack) {
  open(Who::Bride);
  settle();
  stepSeconds(1.2f);   // 3.1 s: the eyes are shut
  // The hidden eye layer is the sign of shut eyes. Without this condition the test could pass
  // without ever meeting a blink.
  ASSERT_FALSE(panel_->part(D::EyeBack)->isVisible());
  tapItem(Item::Settings);
  stepSeconds(0.05f);
  panel_->settings()->menuShareCallback(panel_->settings()->item(Item::Share));
  EXPECT_FALSE(panel_->part(D::EyeBack)->isVisible()) << "as before the capture";
  // The blink must go on by itself: a layer left paused would keep the eyes shut for good, which
  // the check 0.3 s later would catch.
  EXPECT_FALSE(panel_->part(D::EyeBack)->isPaused());
  EXPECT_TRUE(panel_->bottomPanel()->isVisible());
  EXPECT_EQ(panel_->itemPanel()->getPosition(), (eng::Vec2{0.f, 0.f}));
  stepSeconds(0.3f);
  EXPECT_TRUE(panel_->part(D::EyeBack)->isVisible());
  EXPECT_TRUE(eng::FileUtils::isFileExist(writablePath() + "/my_image.jpg"));
}

}  // namespace
