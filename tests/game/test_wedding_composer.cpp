// The character composer: both layer tables at the look state's start values and with chosen
// items, the painted features, the tints and when they apply, the callers' differences, and
// the blink and breathing timings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "game_fixture.h"
#include "shell/LookState.h"
#include "toolkit/HueManger.h"
#include "wedding/CharacterComposer.h"

namespace {

using gametest::GameTest;
using composer::BrideLayer;
using composer::GroomLayer;
using composer::ComposedCharacter;

// Body layers are drawn at sy() on both axes, Face layers at sy() * 0.3072; expectLayers() turns
// the tag into the number.
enum class S { Body, Face };

// One expected layer: its picture, its reference point (or the window centre), scale and depth.
struct Want {
  // Held as a plain int so that one row type serves both enums; expectLayers() uses it as the
  // index into ComposedCharacter::layers.
  int layer;
  const char* picture;
  // When true, x and y are ignored and the window centre is expected instead.
  bool atCentre;
  // Measured in the reference picture's own coordinates, not in window coordinates; ref() converts
  // them before the comparison.
  float x, y;
  S scale;
  // Several rows share a depth (the bride has a long run at 10), and among those the row order is
  // the expected drawing order.
  int z;
};

// A scoped enum doesn't convert to int by itself, so b() and g() let the bride's and the groom's
// rows fill the same Want field.
constexpr int b(BrideLayer l) { return static_cast<int>(l); }
constexpr int g(GroomLayer l) { return static_cast<int>(l); }

// Shared setup for the composer tests: SetUp() builds a scene with one host layer and a hidden
// reference sprite, wedding() and johar() give the options of the two callers, and expectLayers()
// compares a composed character with a table. The expected positions go through the same reference
// sprite that is handed to the composer, so they follow the window's scale.
class Composer : public GameTest {
 protected:
  // A bare scene with the composer's reference frame, as the wedding and johar scenes make it.
  void SetUp() override {
    GameTest::SetUp();
    auto scene = eng::Scene::create();
    host_ = eng::Layer::create();
    scene->addChild(host_);
    reference_ = eng::Sprite::create("Default~ipad.png");
    // Position and scale must be set before ref() or a compose call is used, because both depend
    // on this sprite's transform. It stays invisible, as only that transform matters.
    reference_->setPosition(gametest::kWindowWidth / 2.f, gametest::kWindowHeight / 2.f);
    reference_->setScale(sy());
    reference_->setVisible(false);
    // Depth -2 sorts it below the characters, so it is child 0 of the host and counts in the
    // host's child total.
    host_->addChild(reference_, -2);
    start(scene);
  }
  // The wedding caller draws at depth 0 with both flags on, which gives a breathing, tinted
  // character; only the offset differs between bride and groom.
  composer::ComposeOptions wedding(eng::Vec2 offset) const { return {host_.get(), 0, offset, true, true, reference_.get()}; }
  // The johar caller draws at depth 22 with both flags off: no action runs on the container and no
  // layer gets a tinter, whatever the look state holds.
  composer::ComposeOptions johar() const { return {host_.get(), 22, {0, 130}, false, false, reference_.get()}; }
  // Maps a point of the reference picture to world space. A layer's getPosition() is compared with
  // this directly, so the container's own offset and 0.8 scale play no part in the expected value.
  eng::Vec2 ref(float x, float y) const { return reference_->convertToWorldSpace({x, y}); }

  // Walks the container's children and the table side by side, so a missing layer, an extra one or
  // a swapped pair fails as well as a wrong picture, place, scale or depth.
  void expectLayers(const ComposedCharacter& c, const std::vector<Want>& wants) {
    const auto& children = c.container->getChildren();
    // Has to stop here on a mismatch, since the loop indexes children by the table's length.
    ASSERT_EQ(children.size(), wants.size());
    for (size_t i = 0; i < wants.size(); ++i) {
      const Want& w = wants[i];
      SCOPED_TRACE(w.picture);
      auto* sprite = static_cast<eng::Sprite*>(children[i].get());
      EXPECT_EQ(sprite, c.layers[static_cast<size_t>(w.layer)].get()) << "drawn in table order";
      EXPECT_EQ(sprite->getFileName(), w.picture);
      const eng::Vec2 at = w.atCentre ? eng::Vec2{gametest::kWindowWidth / 2.f, gametest::kWindowHeight / 2.f} : ref(w.x, w.y);
      EXPECT_NEAR(sprite->getPosition().x, at.x, 1e-3);
      EXPECT_NEAR(sprite->getPosition().y, at.y, 1e-3);
      // Both axes use sy(), so a picture keeps its proportions even where sx() and sy() differ.
      const float scale = w.scale == S::Face ? sy() * 0.3072f : sy();
      EXPECT_FLOAT_EQ(sprite->getScaleX(), scale);
      EXPECT_FLOAT_EQ(sprite->getScaleY(), scale);
      EXPECT_EQ(sprite->getLocalZOrder(), w.z);
    }
  }
  // Writes a window-sized PNG to stand for what the player painted. The ASSERT returns from this
  // helper only; a failed write is reported, but the calling test goes on.
  static void writePainted(const std::string& path) {
    eng::Image image;
    image.width = gametest::kWindowWidth;
    image.height = gametest::kWindowHeight;
    // Four bytes for each pixel, all zero, so the picture is fully transparent. The casts make the
    // product a size_t rather than an int.
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    ASSERT_TRUE(eng::saveImageFile(image, path, eng::ImageFormat::PNG));
  }

  // The compose options carry raw pointers taken from these two members, so both must outlive each
  // compose call.
  std::shared_ptr<eng::Layer> host_;
  eng::SpritePtr reference_;
};

// The point shared by the bride's eye, cheek and bindi layers; lips, eyebrows and earrings have
// points of their own.
constexpr float kFx = 376, kFy = 837.5f;

// The bride at the start values, in drawing order: item 1 wherever an index is 0, and no lip
// glow at all.
const std::vector<Want> kBrideAtStart = {
    {b(BrideLayer::DressBack), "dress_1_back.png", false, 384, 468, S::Body, 2},
    {b(BrideLayer::HairBack), "makeup_hair_1_back.png", false, 372, 729, S::Face, 3},
    {b(BrideLayer::Body), "dressup_char.png", true, 0, 0, S::Body, 4},
    {b(BrideLayer::Dress), "dress_1.png", false, 384, 468, S::Body, 5},
    {b(BrideLayer::Armlet), "dressup_armlet_1.png", false, 454.5f, 667.5f, S::Body, 7},
    {b(BrideLayer::Necklace), "makeup_necklace_1.png", false, 377, 679.5f, S::Face, 8},
    {b(BrideLayer::Earring), "makeup_earring_1.png", false, 377.5f, 808.5f, S::Face, 9},
    {b(BrideLayer::EyeShadow), "makeup_eyeshadow_1.png", false, kFx, kFy, S::Face, 10},
    {b(BrideLayer::EyeShadowGlow), "makeup_eye_shadow_glow.png", false, kFx, kFy, S::Face, 10},
    {b(BrideLayer::CheekGlow), "makeup_cheekglow_1.png", false, kFx, kFy, S::Face, 10},
    {b(BrideLayer::EyeBack), "makeup_eye_back.png", false, kFx, kFy, S::Face, 10},
    {b(BrideLayer::EyeColour), "makeup_eye_color_1.png", false, kFx, kFy, S::Face, 10},
    {b(BrideLayer::OpenLashes), "makeup_eye_lashes_1_1_open.png", false, kFx, kFy, S::Face, 10},
    {b(BrideLayer::ClosedLashes), "makeup_eye_lashes_1_1_close.png", false, kFx, kFy, S::Face, 10},
    {b(BrideLayer::Lips), "makeup_lipstick_1.png", false, 377.5f, 809, S::Face, 10},
    {b(BrideLayer::Eyebrows), "makeup_eye_brow_1.png", false, 377.5f, 853.5f, S::Face, 10},
    {b(BrideLayer::Hair), "makeup_hair_1.png", false, 372, 728.5f, S::Face, 12},
    {b(BrideLayer::NoseRing), "makeup_nose_ring_1.png", false, 400, 824.5f, S::Face, 13},
    {b(BrideLayer::BodyFront), "dressup_char_front.png", true, 0, 0, S::Body, 14},
    {b(BrideLayer::Bangles), "dressup_bangles_1.png", false, 386.5f, 543, S::Body, 14},
    {b(BrideLayer::Crown), "makeup_crown_1.png", false, 379, 874, S::Face, 14},
    {b(BrideLayer::DressFront), "dress_1_front.png", false, 384, 468, S::Body, 15},
    {b(BrideLayer::Bindi), "makeup_bindi_1.png", false, kFx, kFy, S::Face, 22},
};

// The groom's rows are all at Body scale, his eyes included, unlike the bride's face layers. The
// turban comes in two pictures at one point: the back at depth 3 lies behind the body at 4, and
// the front at 20 covers it.
const std::vector<Want> kGroomAtStart = {
    {g(GroomLayer::TurbanBack), "turban_1_back.png", false, 391.5f, 843, S::Body, 3},
    {g(GroomLayer::Body), "char_arvan.png", true, 0, 0, S::Body, 4},
    {g(GroomLayer::OpenEyes), "eye_open.png", false, 384.15f, 876.68f, S::Body, 7},
    {g(GroomLayer::ClosedEyes), "eye_close.png", false, 384.46f, 871.91f, S::Body, 7},
    {g(GroomLayer::Dress), "boy_dress_1.png", false, 421.5f, 455.5f, S::Body, 12},
    {g(GroomLayer::Shoes), "shoe_1.png", false, 386, 75.5f, S::Body, 15},
    {g(GroomLayer::HandOrnament), "hand_on_1.png", false, 455, 465, S::Body, 16},
    {g(GroomLayer::Necklace), "necklace_1.png", false, 388, 683, S::Body, 18},
    {g(GroomLayer::Turban), "turban_1.png", false, 391.5f, 843, S::Body, 20},
    {g(GroomLayer::Earring), "earring_1.png", false, 386.5f, 838, S::Body, 21},
};

// Three ways of not showing a feature are kept apart here: the eye shadow and its glow exist with
// opacity 0, the closed eyes exist but are invisible, and the lip glow has no sprite at all.
TEST_F(Composer, StartValuesShowItemOneEverywhereButTheEyeShadowAndItsGlow) {
  // The bride has to be composed first: both containers have depth 0, so the order of the calls
  // decides who is in front.
  const ComposedCharacter bride = composer::composeBride(look(), wedding({150, 90}));
  const ComposedCharacter groom = composer::composeGroom(look(), wedding({-150, 90}));
  expectLayers(bride, kBrideAtStart);
  expectLayers(groom, kGroomAtStart);
  EXPECT_EQ(bride.layer(BrideLayer::LipGlow), nullptr) << "not made at all without gloss";
  for (const auto& child : bride.container->getChildren())
    EXPECT_NE(static_cast<eng::Sprite*>(child.get())->getFileName(), "makeup_lipstick_glow.png");
  // Its picture is still that of item 1, as the table expects, so only the opacity tells that no
  // eye shadow was chosen.
  EXPECT_EQ(bride.layer(BrideLayer::EyeShadow)->getOpacity(), 0);
  EXPECT_EQ(bride.layer(BrideLayer::EyeShadowGlow)->getOpacity(), 0);
  // The closed lashes are made together with the open ones, so that a blink only has to switch
  // visibility.
  EXPECT_FALSE(bride.layer(BrideLayer::ClosedLashes)->isVisible());
  EXPECT_FALSE(groom.layer(GroomLayer::ClosedEyes)->isVisible());
  for (BrideLayer l : {BrideLayer::Hair, BrideLayer::Crown, BrideLayer::Bindi, BrideLayer::OpenLashes}) {
    EXPECT_TRUE(bride.layer(l)->isVisible());
    EXPECT_EQ(bride.layer(l)->getOpacity(), 255);
  }
  // The groom's container comes after the bride's and draws over her.
  const auto& children = host_->getChildren();
  // The hidden reference sprite at depth -2 comes first, then the two containers.
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[1], bride.container);
  EXPECT_EQ(children[2], groom.container);
}

// Most numbers differ from each other, so a layer that reads a neighbouring field shows up as a
// wrong picture. The rows also pin down the pairings that the field names don't make plain.
TEST_F(Composer, ChosenItemsPickTheirPictures) {
  LookState& s = look();
  s.HairNo = 3; s.CrownNo = 2; s.EarringNo = 4; s.NeckLaceNo = 5; s.NoseRingNo = 6; s.BindiNo = 7;
  // HandsonNo picks the armlet (10 gives dressup_armlet_10.png) and BraceletNo the bangles (8
  // gives dressup_bangles_8.png). LensNo picks the eye colour, and GlowNo the cheek glow, not the
  // glow on the eyes.
  s.DressNo = 9; s.BraceletNo = 8; s.HandsonNo = 10; s.LensNo = 5; s.EyeShadowNo = 4; s.GlowNo = 2;
  // The lashes need two numbers: 2 and 6 give makeup_eye_lashes_2_6_open.png and its closed
  // partner. The two flags choose no picture: one makes the eye glow opaque, the other makes the
  // lip gloss exist.
  s.WhichEyelash = 2; s.EyelashNo = 6; s.IsEyeGlow = true; s.IsLipGlowApply = true;
  // GroomHairNo drives both turban pictures: 2 gives turban_2.png and turban_2_back.png.
  s.GroomHairNo = 2; s.GroomDressNo = 11; s.GroomEarringNo = 3; s.GroomNeckLaceNo = 4;
  // GroomBraceletNo selects the shoes, so 5 gives shoe_5.png, while GroomHandsonNo selects the
  // hand ornament.
  s.GroomBraceletNo = 5; s.GroomHandsonNo = 4;
  const ComposedCharacter bride = composer::composeBride(s, wedding({150, 90}));
  const ComposedCharacter groom = composer::composeGroom(s, wedding({-150, 90}));
  struct Pick { BrideLayer layer; const char* picture; };
  constexpr Pick kBride[] = {
      {BrideLayer::DressBack, "dress_9_back.png"}, {BrideLayer::HairBack, "makeup_hair_3_back.png"},
      {BrideLayer::Dress, "dress_9.png"}, {BrideLayer::Armlet, "dressup_armlet_10.png"},
      {BrideLayer::Necklace, "makeup_necklace_5.png"}, {BrideLayer::Earring, "makeup_earring_4.png"},
      {BrideLayer::EyeShadow, "makeup_eyeshadow_4.png"}, {BrideLayer::CheekGlow, "makeup_cheekglow_2.png"},
      {BrideLayer::EyeColour, "makeup_eye_color_5.png"}, {BrideLayer::OpenLashes, "makeup_eye_lashes_2_6_open.png"},
      {BrideLayer::ClosedLashes, "makeup_eye_lashes_2_6_close.png"}, {BrideLayer::LipGlow, "makeup_lipstick_glow.png"},
      {BrideLayer::Hair, "makeup_hair_3.png"}, {BrideLayer::NoseRing, "makeup_nose_ring_6.png"},
      {BrideLayer::Bangles, "dressup_bangles_8.png"}, {BrideLayer::Crown, "makeup_crown_2.png"},
      {BrideLayer::DressFront, "dress_9_front.png"}, {BrideLayer::Bindi, "makeup_bindi_7.png"},
  };
  for (const Pick& p : kBride) {
    // A layer may be null, as the lip glow is without gloss, so this must stop the test before the
    // pointer is used.
    ASSERT_TRUE(bride.layer(p.layer)) << p.picture;
    EXPECT_EQ(bride.layer(p.layer)->getFileName(), p.picture);
  }
  struct GroomPick { GroomLayer layer; const char* picture; };
  constexpr GroomPick kGroom[] = {
      {GroomLayer::TurbanBack, "turban_2_back.png"}, {GroomLayer::Dress, "boy_dress_11.png"},
      {GroomLayer::Shoes, "shoe_5.png"}, {GroomLayer::HandOrnament, "hand_on_4.png"},
      {GroomLayer::Necklace, "necklace_4.png"}, {GroomLayer::Turban, "turban_2.png"},
      {GroomLayer::Earring, "earring_3.png"},
  };
  for (const GroomPick& p : kGroom) EXPECT_EQ(groom.layer(p.layer)->getFileName(), p.picture);

  EXPECT_EQ(bride.layer(BrideLayer::EyeShadow)->getOpacity(), 255);
  EXPECT_EQ(bride.layer(BrideLayer::EyeShadowGlow)->getOpacity(), 255);
  // The gloss sits over the lips and under the eyebrows, on the lips' point.
  eng::Sprite* gloss = bride.layer(BrideLayer::LipGlow);
  // Lips, gloss and eyebrows all have depth 10, so depth alone can't put the gloss between them;
  // the index checks further down test the order among equals.
  EXPECT_EQ(gloss->getLocalZOrder(), 10);
  EXPECT_NEAR(gloss->getPosition().x, ref(377.5f, 809).x, 1e-3);
  EXPECT_NEAR(gloss->getPosition().y, ref(377.5f, 809).y, 1e-3);
  EXPECT_FLOAT_EQ(gloss->getScaleX(), sy() * 0.3072f);
  const auto& children = bride.container->getChildren();
  // Finds a layer's place among the sorted children, or -1 when it isn't there. The result is
  // signed so that -1 and the +1 comparisons work.
  auto indexOf = [&](BrideLayer l) {
    for (size_t i = 0; i < children.size(); ++i)
      if (children[i].get() == bride.layer(l)) return long(i);
    return -1L;
  };
  // The start table has 23 rows, and the gloss makes 24.
  EXPECT_EQ(children.size(), kBrideAtStart.size() + 1);
  // In the start table the lips have index 14 and the eyebrows 15; with the gloss in between they
  // become 14, 15 and 16.
  EXPECT_EQ(indexOf(BrideLayer::LipGlow), indexOf(BrideLayer::Lips) + 1);
  EXPECT_EQ(indexOf(BrideLayer::Eyebrows), indexOf(BrideLayer::LipGlow) + 1);
}

// Two rules: the eye glow follows its own flag even when no eye shadow item is chosen, and the
// lashes fall back to set 1, item 1 as soon as either of their two numbers is 0.
TEST_F(Composer, EyeShadowAbsentButGlowPaintedAndHalfChosenLashes) {
  struct Case { int which, item; const char* open; };
  // The fallback replaces the pair as a whole: 2 with 0 gives 1_1 and not 2_1, and 0 with 4 gives
  // 1_1 and not 1_4. The last row shows that a complete pair is used as it stands.
  constexpr Case kCases[] = {
      {2, 0, "makeup_eye_lashes_1_1_open.png"},   // the remover took the lashes
      {0, 4, "makeup_eye_lashes_1_1_open.png"},
      {1, 3, "makeup_eye_lashes_1_3_open.png"},
  };
  look().IsEyeGlow = true;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.open);
    look().WhichEyelash = c.which;
    look().EyelashNo = c.item;
    const ComposedCharacter bride = composer::composeBride(look(), wedding({150, 90}));
    EXPECT_EQ(bride.layer(BrideLayer::OpenLashes)->getFileName(), c.open);
    EXPECT_EQ(bride.layer(BrideLayer::EyeShadow)->getOpacity(), 0);
    EXPECT_EQ(bride.layer(BrideLayer::EyeShadowGlow)->getOpacity(), 255);
    // The host would otherwise keep this round's character as a child while the next one is
    // composed.
    bride.container->removeFromParent();
  }
}

// A picture found in the writable folder takes the place of the default lips or eyebrows, and
// brings its own position and scale rule with it.
TEST_F(Composer, PaintedFeaturesReplaceTheDefaultsAtOneFixedScale) {
  // These two names are fixed: the composer is given no path and finds the files by name in the
  // writable folder.
  writePainted(writablePath() + "/eyebrowmakeup.png");
  writePainted(writablePath() + "/lipsmakeup.png");
  // The painted files are window-sized captures: the same factor at every window width,
  // including the width that once meant a double-density screen.
  constexpr float kWidths[] = {float(gametest::kWindowWidth), 1536.f};
  for (float width : kWidths) {
    SCOPED_TRACE(width);
    // Only the width stored in the look state changes; the real window and the reference sprite
    // stay as they are, so the expected values are the same in both rounds.
    look().winSizeForx.width = width;
    const ComposedCharacter bride = composer::composeBride(look(), wedding({150, 90}));
    struct Painted { BrideLayer layer; const char* file; };
    constexpr Painted kPainted[] = {{BrideLayer::Eyebrows, "eyebrowmakeup.png"}, {BrideLayer::Lips, "lipsmakeup.png"}};
    for (const Painted& p : kPainted) {
      eng::Sprite* layer = bride.layer(p.layer);
      // A painted layer reports its full path, where a default reports the bare picture name; that
      // is how the tests tell the two apart.
      EXPECT_EQ(layer->getFileName(), engine().files().writablePath() + p.file);
      // Both painted files use the one point (384, 815), not the points of the default lips
      // (377.5, 809) or eyebrows (377.5, 853.5).
      EXPECT_NEAR(layer->getPosition().x, ref(384, 815).x, 1e-3);
      EXPECT_NEAR(layer->getPosition().y, ref(384, 815).y, 1e-3);
      // No sy() here, unlike the default face layers: the painted picture already has the window's
      // size, so scaling by the window again would count it twice.
      EXPECT_FLOAT_EQ(layer->getScaleX(), 0.3072f);
      EXPECT_FLOAT_EQ(layer->getScaleY(), 0.3072f);
      EXPECT_EQ(layer->getLocalZOrder(), 10);
      // The size equals the file's pixels one to one, so no density factor is applied while
      // loading.
      EXPECT_EQ(layer->getContentSize(), (eng::Size{float(gametest::kWindowWidth), float(gametest::kWindowHeight)}));
    }
    bride.container->removeFromParent();
  }
}

// Each painted file is looked up separately; having one must not switch the other feature to the
// painted rules.
TEST_F(Composer, OnlyOnePaintedFeatureKeepsTheOtherDefault) {
  writePainted(writablePath() + "/lipsmakeup.png");
  const ComposedCharacter bride = composer::composeBride(look(), wedding({150, 90}));
  EXPECT_EQ(bride.layer(BrideLayer::Lips)->getFileName(), engine().files().writablePath() + "lipsmakeup.png");
  EXPECT_EQ(bride.layer(BrideLayer::Eyebrows)->getFileName(), "makeup_eye_brow_1.png");
}

// A file that exists but can't be decoded has to count as absent: the default picture returns
// together with the default's point and scale, not just its name.
TEST_F(Composer, ADamagedPaintedFileGivesTheDefaultPicture) {
  // Not a picture at all, and a picture cut short after its header.
  writePainted(writablePath() + "/lipsmakeup.png");
  std::string png;
  {
    // Read inside its own block so that the input stream is closed before the same file is
    // truncated and rewritten.
    std::ifstream in(writablePath() + "/lipsmakeup.png", std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A PNG's signature and header chunk take 33 bytes, so the first 60 keep a readable size but
  // lose picture data; a check of the header alone would accept this file. The temporary stream
  // closes at the end of the statement, so the bytes are on disk before the composer looks.
  std::ofstream(writablePath() + "/lipsmakeup.png", std::ios::binary | std::ios::trunc) << png.substr(0, 60);
  std::ofstream(writablePath() + "/eyebrowmakeup.png") << "not a picture";
  const ComposedCharacter bride = composer::composeBride(look(), wedding({150, 90}));
  struct Case { BrideLayer layer; const char* picture; float x, y; };
  constexpr Case kCases[] = {{BrideLayer::Lips, "makeup_lipstick_1.png", 377.5f, 809},
                             {BrideLayer::Eyebrows, "makeup_eye_brow_1.png", 377.5f, 853.5f}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.picture);
    eng::Sprite* layer = bride.layer(c.layer);
    EXPECT_EQ(layer->getFileName(), c.picture);
    EXPECT_NEAR(layer->getPosition().x, ref(c.x, c.y).x, 1e-3);
    // With sy() again, so the painted picture's fixed scale has not leaked into the fallback.
    EXPECT_FLOAT_EQ(layer->getScaleX(), sy() * 0.3072f);
    // The right file name isn't enough, because a sprite could carry it and still show the
    // placeholder texture.
    EXPECT_FALSE(layer->getTexture()->isPlaceholder());
  }
  // The player's files stay as they were.
  EXPECT_TRUE(eng::FileUtils::isFileExist(writablePath() + "/lipsmakeup.png"));
  EXPECT_TRUE(eng::FileUtils::isFileExist(writablePath() + "/eyebrowmakeup.png"));
}

// The matrix a tinter must hold for a hue position.
void expectAngle(const HueManger* tinter, float percent) {
  // The tinter is read below, so a null one must end the helper here; the test that called it
  // carries on.
  ASSERT_TRUE(tinter);
  float m[9];
  // A percent is a share of the full hue circle: 10 becomes 36 degrees and 50 becomes 180, then
  // radians for the matrix.
  HueManger::hueMatrix(m, HueManger::radiansFor(percent / 100.f * 360.f));
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(tinter->getMatrix()[i], m[i]) << "element " << i;
}

// Each case changes a fresh look state, composes the bride and checks every existing layer in both
// directions: the listed ones must have a tinter and a program state, the others neither.
TEST_F(Composer, TintsApplyOnlyWhereTheirConditionsHold) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the setters capture nothing.
    void (*set)(LookState&);
    std::vector<BrideLayer> bride;   // the tinted layers
    // Counts tinters, not layers. The seven always-tinted layers need only four: one for the three
    // dress layers, one for both lashes, one for the hair and one for its back.
    int brideTinters;
  };
  using BL = BrideLayer;
  const std::vector<BL> kAlways = {BL::DressBack, BL::HairBack, BL::Dress, BL::OpenLashes, BL::ClosedLashes,
                                   BL::Hair, BL::DressFront};
  // Works on a copy, so kAlways stays the same for the later cases.
  auto with = [&](std::vector<BL> more) {
    std::vector<BL> all = kAlways;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Most categories need both an item and a percent above 0. The exceptions have their own rows:
  // eye shadow goes by its item alone, eye colour and eyebrows by their percent alone.
  const Case kCases[] = {
      {"start values: the always-tinted categories at angle 0", [](LookState&) {}, kAlways, 4},
      {"a percent without its item", [](LookState& s) { s.NecklacePercent = 40; s.CrownPercent = 10; }, kAlways, 4},
      {"an item without its percent", [](LookState& s) { s.NeckLaceNo = 3; s.BindiNo = 2; }, kAlways, 4},
      {"item and percent", [](LookState& s) { s.NeckLaceNo = 3; s.NecklacePercent = 40; }, with({BL::Necklace}), 5},
      {"eye shadow needs only its item", [](LookState& s) { s.EyeShadowNo = 2; }, with({BL::EyeShadow}), 5},
      {"eye colour and eyebrows need only a percent",
       [](LookState& s) { s.LensPercent = 30; s.EyebrowPercent = 20; }, with({BL::EyeColour, BL::Eyebrows}), 6},
      {"lips go by the lipstick number", [](LookState& s) { s.LipsNo = 0; s.LipsPercent = 50; }, kAlways, 4},
      {"lips with a lipstick", [](LookState& s) { s.LipsNo = 3; s.LipsPercent = 50; }, with({BL::Lips}), 5},
      {"everything",
       [](LookState& s) {
         // LipsNo is not set here although the lips are expected to be tinted, so this case relies
         // on its start value counting as a chosen lipstick. The twelve extra layers have one
         // tinter each: 4 + 12 = 16.
         s.CrownNo = s.EarringNo = s.NeckLaceNo = s.NoseRingNo = s.BindiNo = s.BraceletNo = s.HandsonNo = 2;
         s.LensNo = s.EyeShadowNo = s.GlowNo = 2;
         s.Hairpercent = s.CrownPercent = s.EarringPercent = s.NecklacePercent = s.NoseRingPercent = 10;
         s.BindiPercent = s.DressPercent = s.BraceletPercent = s.HandonPercent = s.LipsPercent = 20;
         s.LensPercent = s.EyebrowPercent = s.EyeshadowPercent = s.LashesPercent = s.GlowPercent = 30;
       },
       with({BL::Armlet, BL::Necklace, BL::Earring, BL::EyeShadow, BL::CheekGlow, BL::EyeColour, BL::Lips,
             BL::Eyebrows, BL::NoseRing, BL::Bangles, BL::Crown, BL::Bindi}),
       16},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without the reset, one case's items and percents would carry into the next. The hair number,
    // window size and scales are then set again, before the case's own setter runs.
    resetLookState();
    LookState& s = look();
    s.HairNo = 1;
    s.winSizeForx = {float(gametest::kWindowWidth), float(gametest::kWindowHeight)};
    s.ScaleForX = sx();
    s.ScaleForY = sy();
    c.set(s);
    const ComposedCharacter bride = composer::composeBride(s, wedding({150, 90}));
    EXPECT_EQ(bride.tinterCount, c.brideTinters);
    for (int i = 0; i < static_cast<int>(BL::kCount); ++i) {
      const auto l = static_cast<BL>(i);
      eng::Sprite* layer = bride.layer(l);
      // The lip gloss is not made in these cases, since none of them sets its flag.
      if (!layer) continue;
      const bool want = std::find(c.bride.begin(), c.bride.end(), l) != c.bride.end();
      EXPECT_EQ(layer->getProgramState() != nullptr, want) << "layer " << i;
      EXPECT_EQ(bride.tinter(l) != nullptr, want) << "layer " << i;
    }
    // One tinter per category: the dress layers share one, the lashes one; hair and its back
    // have one each.
    EXPECT_EQ(bride.tinter(BL::Dress), bride.tinter(BL::DressBack));
    EXPECT_EQ(bride.tinter(BL::Dress), bride.tinter(BL::DressFront));
    EXPECT_EQ(bride.tinter(BL::OpenLashes), bride.tinter(BL::ClosedLashes));
    EXPECT_NE(bride.tinter(BL::Hair), bride.tinter(BL::HairBack));
    expectAngle(bride.tinter(BL::Hair), s.Hairpercent);
    expectAngle(bride.tinter(BL::Dress), s.DressPercent);
    // The eye colour has a tinter only in cases that set LensPercent; with 30, for instance, the
    // expected turn is 108 degrees.
    if (bride.tinter(BL::EyeColour)) expectAngle(bride.tinter(BL::EyeColour), s.LensPercent);
    bride.container->removeFromParent();
  }
}

// The turban's back stays untinted even when its front is tinted, unlike the bride's back hair,
// which has a tinter of its own.
TEST_F(Composer, TheGroomTintsSixCategoriesAndNeverTheTurbanBack) {
  LookState& s = look();
  s.GroomHairNo = s.GroomDressNo = s.GroomEarringNo = s.GroomNeckLaceNo = s.GroomBraceletNo = s.GroomHandsonNo = 2;
  s.GroomHairpercent = 10;
  s.GroomDressPercent = s.GroomEarringPercent = s.GroomNecklacePercent = 20;
  // The bracelet's percent tints the shoes, just as its number picks them, so the shoes are
  // expected at 50.
  s.GroomBraceletPercent = s.GroomHandonPercent = 50;
  const ComposedCharacter groom = composer::composeGroom(s, wedding({-150, 90}));
  // Ten layers less the four untinted ones leave six, with no tinter shared between layers as the
  // bride's dress does.
  EXPECT_EQ(groom.tinterCount, 6);
  using GL = GroomLayer;
  for (GL l : {GL::TurbanBack, GL::Body, GL::OpenEyes, GL::ClosedEyes}) EXPECT_EQ(groom.tinter(l), nullptr);
  expectAngle(groom.tinter(GL::Turban), 10);
  expectAngle(groom.tinter(GL::Shoes), 50);
  expectAngle(groom.tinter(GL::Earring), 20);

  // At the start values only the dress and the turban are tinted.
  resetLookState();
  look().ScaleForX = sx();
  look().ScaleForY = sy();
  look().winSizeForx = {float(gametest::kWindowWidth), float(gametest::kWindowHeight)};
  // The first groom is still in the host; the count belongs to each composed character, so it
  // doesn't add to this one.
  const ComposedCharacter plain = composer::composeGroom(look(), wedding({-150, 90}));
  EXPECT_EQ(plain.tinterCount, 2);
  EXPECT_TRUE(plain.tinter(GL::Dress));
  EXPECT_TRUE(plain.tinter(GL::Turban));
  EXPECT_FALSE(plain.tinter(GL::Necklace));
}

// The necklace has both an item and a percent, so the johar case proves that the caller's choice
// overrides a condition that would otherwise give a tint.
TEST_F(Composer, CallersChooseDepthOffsetBreathingAndTints) {
  look().NeckLaceNo = 2;
  look().NecklacePercent = 50;
  struct Case { const char* name; composer::ComposeOptions options; size_t actions; bool tinted; };
  const Case kCases[] = {
      {"wedding", wedding({150, 90}), 1, true},
      {"johar", johar(), 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ComposedCharacter bride = composer::composeBride(look(), c.options);
    eng::Layer* box = bride.container.get();
    EXPECT_EQ(box->getParent(), host_.get());
    EXPECT_EQ(box->getLocalZOrder(), c.options.z);
    // Anchored at the middle of the lower edge, so scaling works upwards from the character's
    // foot.
    EXPECT_EQ(box->getAnchorPoint(), (eng::Vec2{0.5f, 0.f}));
    // The offset is scaled for each axis on its own, by sx() and sy(), while the pictures use sy()
    // for both.
    EXPECT_EQ(box->getPosition(), (eng::Vec2{c.options.offset.x * sx(), c.options.offset.y * sy()}));
    EXPECT_FLOAT_EQ(box->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(box->getScaleY(), 0.8f);
    EXPECT_EQ(box->getNumberOfRunningActions(), c.actions);
    // Some categories are tinted at any look state, so a count of 0 can only come from the
    // caller's option.
    EXPECT_EQ(bride.tinterCount > 0, c.tinted);
    for (const auto& layer : bride.layers) {
      if (layer && !c.tinted) {
        EXPECT_EQ(layer->getProgramState(), nullptr);
      }
    }
    // Composition reads the look state and writes nothing.
    EXPECT_EQ(look().NeckLaceNo, 2);
    EXPECT_EQ(look().HairNo, 1);
  }
}

// Steps through 6.6 seconds frame by frame and notes when the eyes change and when the container
// is lowest, then compares those times with the expected schedule. Bride and groom must agree in
// every frame.
TEST_F(Composer, BothBlinkTogetherForAFifthOfASecondEveryThreePointTwoAndBreatheOverFour) {
  const ComposedCharacter bride = composer::composeBride(look(), wedding({150, 90}));
  const ComposedCharacter groom = composer::composeGroom(look(), wedding({-150, 90}));
  step();   // the actions start when the nodes run
  eng::Sprite* const open[] = {bride.layer(BrideLayer::EyeBack), bride.layer(BrideLayer::EyeColour),
                               bride.layer(BrideLayer::OpenLashes), groom.layer(GroomLayer::OpenEyes)};
  eng::Sprite* const shut[] = {bride.layer(BrideLayer::ClosedLashes), groom.layer(GroomLayer::ClosedEyes)};
  std::vector<float> changes;
  bool wasOpen = true;
  // Starts above the resting scale of 0.8, so the first frame already replaces it.
  float lowest = 1.f, lowestAt = 0.f;
  float now = 0.f;
  // The last expected change is at 6.4 seconds, so 6.6 leaves room for it but ends well before
  // another blink.
  for (int frame = 0; frame < GameTest::framesFor(6.6f); ++frame) {
    step();
    now += gametest::kFrame;
    // The bride's eye back is the yardstick: all open parts must match it and all closed parts
    // must be its opposite, so one list of change times covers both characters.
    const bool isOpen = open[0]->isVisible();
    for (eng::Sprite* s : open) ASSERT_EQ(s->isVisible(), isOpen) << now;
    for (eng::Sprite* s : shut) ASSERT_EQ(s->isVisible(), !isOpen) << now;
    if (isOpen != wasOpen) changes.push_back(now);
    wasOpen = isOpen;
    for (const ComposedCharacter* c : {&bride, &groom}) {
      ASSERT_FLOAT_EQ(c->container->getScaleX(), 0.8f) << "breathing is vertical only";
      ASSERT_FLOAT_EQ(c->container->getScaleY(), bride.container->getScaleY()) << "in step";
    }
    // The strict comparison keeps the first frame that reaches the minimum, not a later one of
    // equal height.
    if (bride.container->getScaleY() < lowest) {
      lowest = bride.container->getScaleY();
      lowestAt = now;
    }
    // Picks the frame closest to 4 seconds, where one breath ends and the scale must be back at
    // rest.
    if (std::fabs(now - 4.f) < gametest::kFrame / 2) {
      EXPECT_NEAR(bride.container->getScaleY(), 0.8f, 1e-4);
    }
  }
  // The eyes shut at 3.0 and open at 3.2, and the same repeats 3.2 seconds later at 6.2 and 6.4.
  const float kWant[] = {3.f, 3.2f, 6.2f, 6.4f};
  ASSERT_EQ(changes.size(), std::size(kWant));
  // A change is only seen at the end of a frame, so the times can't match exactly; one and a half
  // frames are allowed.
  for (size_t i = 0; i < changes.size(); ++i) EXPECT_NEAR(changes[i], kWant[i], 1.5f * gametest::kFrame) << i;
  // The breath takes 0.005 off the resting 0.8, and the low point falls halfway through the four
  // seconds.
  EXPECT_NEAR(lowest, 0.795f, 1e-4);
  EXPECT_NEAR(lowestAt, 2.f, 1.5f * gametest::kFrame);
}

}  // namespace
