/*
 * Builds a character's sprites from constant layer tables in two passes. The first follows a
 * creation list, picks each picture from the look state's item numbers or takes a painted file
 * instead, and stores the sprite under its layer id. The second follows the table itself and sets
 * depth, blink and tint, so it must run once the sprites exist. Bride and groom share this one
 * template and differ only in the table and creation list passed in. Enum values serve as table
 * indexes, which the static_asserts enforce at compile time.
 */
#include "wedding/CharacterComposer.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "engine/scene/actions.h"
#include "engine/scene/engine.h"
#include "makeup/PaintedFeature.h"
#include "toolkit/HueManger.h"
#include "toolkit/NodeHelpers.h"

namespace composer {

namespace {

using Item = int32_t LookState::*;
using Percent = float LookState::*;

// Body: x sy. Face: the close-up's pictures on the body, x sy x 0.3072.
enum class Scale { Body, Face };

// When a layer is tinted (the item is `tintItem`, else the row's picture item).
enum class Tint { None, Always, WithPercent, WithItem, WithItemAndPercent };

// How a layer starts: opaque, opaque only with its item or flag, an eye layer of the blink,
// or made only when the lips are glossed.
enum class Show { Opaque, OpaqueWithItem, OpaqueWithEyeGlow, OpenEyes, ShutEyes, OnlyWithLipGloss };

// Layers of one tinted category share one tinter (each tinter draws with its last angle).
enum class Hue {
  // Rows that share a value here must also read the same percent field, because one tinter holds
  // one angle: the three dress layers all use DressPercent, both lash layers LashesPercent. None
  // belongs to rows with Tint::None and never reaches the tinter array, which kCount sizes.
  None, Dress, HairBack, Hair, Armlet, Necklace, Earring, EyeShadow, CheekGlow, EyeColour, Lashes,
  Lips, Eyebrows, NoseRing, Bangles, Crown, Bindi, Shoes, HandOrnament, Turban, kCount
};

// One layer as data. The member pointers may be null: a null item counts as 0 and a null percent
// as 0 when the tint is decided. A row whose tint is not None must name a percent, since compose
// reads it without a check when it sets the angle.
struct LayerRow {
  int id;
  const char* picture;   // "%d" from `item` (and the second from `item2`), item 1 below 1
  Item item, item2;
  bool atCentre;         // the window centre instead of (x, y)
  float x, y;            // a point of the reference frame
  Scale scale;
  int z;
  Tint tint;
  Percent percent;
  Item tintItem;
  Hue hue;
  Show show;
  const char* painted;   // the make-up's painted file that replaces the picture when present
};

// The two enums are cast to int so that one row type can hold the id of either character's layer.
constexpr int B(BrideLayer l) { return static_cast<int>(l); }
constexpr int G(GroomLayer l) { return static_cast<int>(l); }

// A row's place in its table is its layer's id.
template <size_t N>
constexpr bool inLayerOrder(const LayerRow (&rows)[N]) {
  // Evaluated at compile time. compose finds a row by using the layer id as an index, so a row out
  // of place would give a layer another layer's picture, position and depth.
  for (size_t i = 0; i < N; ++i)
    if (rows[i].id != static_cast<int>(i)) return false;
  return true;
}

using L = LookState;
// Shared place of the face pictures that use one common centre, such as eye shadow, cheek glow,
// lenses, lashes and bindi, in points of the reference frame.
constexpr float kFaceX = 376.f, kFaceY = 837.5f;

// The bride, in drawing order (equal z: a later row above an earlier one).
constexpr LayerRow kBride[] = {
    {B(BrideLayer::DressBack), "dress_%d_back.png", &L::DressNo, nullptr, false, 384, 468, Scale::Body, 2,
     Tint::Always, &L::DressPercent, nullptr, Hue::Dress, Show::Opaque, nullptr},
    {B(BrideLayer::HairBack), "makeup_hair_%d_back.png", &L::HairNo, nullptr, false, 372, 729, Scale::Face, 3,
     Tint::Always, &L::Hairpercent, nullptr, Hue::HairBack, Show::Opaque, nullptr},
    {B(BrideLayer::Body), "dressup_char.png", nullptr, nullptr, true, 384, 512, Scale::Body, 4,
     Tint::None, nullptr, nullptr, Hue::None, Show::Opaque, nullptr},
    {B(BrideLayer::Dress), "dress_%d.png", &L::DressNo, nullptr, false, 384, 468, Scale::Body, 5,
     Tint::Always, &L::DressPercent, nullptr, Hue::Dress, Show::Opaque, nullptr},
    {B(BrideLayer::Armlet), "dressup_armlet_%d.png", &L::HandsonNo, nullptr, false, 454.5f, 667.5f, Scale::Body, 7,
     Tint::WithItemAndPercent, &L::HandonPercent, nullptr, Hue::Armlet, Show::Opaque, nullptr},
    {B(BrideLayer::Necklace), "makeup_necklace_%d.png", &L::NeckLaceNo, nullptr, false, 377, 679.5f, Scale::Face, 8,
     Tint::WithItemAndPercent, &L::NecklacePercent, nullptr, Hue::Necklace, Show::Opaque, nullptr},
    {B(BrideLayer::Earring), "makeup_earring_%d.png", &L::EarringNo, nullptr, false, 377.5f, 808.5f, Scale::Face, 9,
     Tint::WithItemAndPercent, &L::EarringPercent, nullptr, Hue::Earring, Show::Opaque, nullptr},
    {B(BrideLayer::EyeShadow), "makeup_eyeshadow_%d.png", &L::EyeShadowNo, nullptr, false, kFaceX, kFaceY, Scale::Face, 10,
     Tint::WithItem, &L::EyeshadowPercent, nullptr, Hue::EyeShadow, Show::OpaqueWithItem, nullptr},
    {B(BrideLayer::EyeShadowGlow), "makeup_eye_shadow_glow.png", nullptr, nullptr, false, kFaceX, kFaceY, Scale::Face, 10,
     Tint::None, nullptr, nullptr, Hue::None, Show::OpaqueWithEyeGlow, nullptr},
    {B(BrideLayer::CheekGlow), "makeup_cheekglow_%d.png", &L::GlowNo, nullptr, false, kFaceX, kFaceY, Scale::Face, 10,
     Tint::WithItemAndPercent, &L::GlowPercent, nullptr, Hue::CheekGlow, Show::Opaque, nullptr},
    {B(BrideLayer::EyeBack), "makeup_eye_back.png", nullptr, nullptr, false, kFaceX, kFaceY, Scale::Face, 10,
     Tint::None, nullptr, nullptr, Hue::None, Show::OpenEyes, nullptr},
    {B(BrideLayer::EyeColour), "makeup_eye_color_%d.png", &L::LensNo, nullptr, false, kFaceX, kFaceY, Scale::Face, 10,
     Tint::WithPercent, &L::LensPercent, nullptr, Hue::EyeColour, Show::OpenEyes, nullptr},
    {B(BrideLayer::OpenLashes), "makeup_eye_lashes_%d_%d_open.png", &L::WhichEyelash, &L::EyelashNo, false, kFaceX, kFaceY,
     Scale::Face, 10, Tint::Always, &L::LashesPercent, nullptr, Hue::Lashes, Show::OpenEyes, nullptr},
    {B(BrideLayer::ClosedLashes), "makeup_eye_lashes_%d_%d_close.png", &L::WhichEyelash, &L::EyelashNo, false, kFaceX, kFaceY,
     Scale::Face, 10, Tint::Always, &L::LashesPercent, nullptr, Hue::Lashes, Show::ShutEyes, nullptr},
    {B(BrideLayer::Lips), "makeup_lipstick_1.png", nullptr, nullptr, false, 377.5f, 809, Scale::Face, 10,
     Tint::WithItemAndPercent, &L::LipsPercent, &L::LipsNo, Hue::Lips, Show::Opaque, kPaintedLips},
    {B(BrideLayer::LipGlow), "makeup_lipstick_glow.png", nullptr, nullptr, false, 377.5f, 809, Scale::Face, 10,
     Tint::None, nullptr, nullptr, Hue::None, Show::OnlyWithLipGloss, nullptr},
    {B(BrideLayer::Eyebrows), "makeup_eye_brow_1.png", nullptr, nullptr, false, 377.5f, 853.5f, Scale::Face, 10,
     Tint::WithPercent, &L::EyebrowPercent, nullptr, Hue::Eyebrows, Show::Opaque, kPaintedEyebrows},
    {B(BrideLayer::Hair), "makeup_hair_%d.png", &L::HairNo, nullptr, false, 372, 728.5f, Scale::Face, 12,
     Tint::Always, &L::Hairpercent, nullptr, Hue::Hair, Show::Opaque, nullptr},
    {B(BrideLayer::NoseRing), "makeup_nose_ring_%d.png", &L::NoseRingNo, nullptr, false, 400, 824.5f, Scale::Face, 13,
     Tint::WithItemAndPercent, &L::NoseRingPercent, nullptr, Hue::NoseRing, Show::Opaque, nullptr},
    {B(BrideLayer::BodyFront), "dressup_char_front.png", nullptr, nullptr, true, 384, 512, Scale::Body, 14,
     Tint::None, nullptr, nullptr, Hue::None, Show::Opaque, nullptr},
    {B(BrideLayer::Bangles), "dressup_bangles_%d.png", &L::BraceletNo, nullptr, false, 386.5f, 543, Scale::Body, 14,
     Tint::WithItemAndPercent, &L::BraceletPercent, nullptr, Hue::Bangles, Show::Opaque, nullptr},
    {B(BrideLayer::Crown), "makeup_crown_%d.png", &L::CrownNo, nullptr, false, 379, 874, Scale::Face, 14,
     Tint::WithItemAndPercent, &L::CrownPercent, nullptr, Hue::Crown, Show::Opaque, nullptr},
    {B(BrideLayer::DressFront), "dress_%d_front.png", &L::DressNo, nullptr, false, 384, 468, Scale::Body, 15,
     Tint::Always, &L::DressPercent, nullptr, Hue::Dress, Show::Opaque, nullptr},
    {B(BrideLayer::Bindi), "makeup_bindi_%d.png", &L::BindiNo, nullptr, false, kFaceX, kFaceY, Scale::Face, 22,
     Tint::WithItemAndPercent, &L::BindiPercent, nullptr, Hue::Bindi, Show::Opaque, nullptr},
};
// A layer added to the enum without a row, or a row without an enum value, stops the build here.
static_assert(std::size(kBride) == static_cast<size_t>(BrideLayer::kCount));
// Moving a row to change what covers what also means moving its enum value, because position in
// the table, id and drawing order are tied together.
static_assert(inLayerOrder(kBride));

using BL = BrideLayer;
// The order in which sprites are made, which differs from the drawing order. It does not decide
// what covers what: sprites start at depth 0 and compose sets the real depths afterwards in table
// order.
constexpr BrideLayer kBrideCreation[] = {
    BL::HairBack, BL::Body, BL::BodyFront, BL::Crown, BL::Bangles, BL::Dress, BL::EyeShadow,
    BL::EyeShadowGlow, BL::Eyebrows, BL::EyeBack, BL::EyeColour, BL::OpenLashes, BL::ClosedLashes,
    BL::Lips, BL::LipGlow, BL::CheekGlow, BL::Necklace, BL::NoseRing, BL::Bindi, BL::DressBack,
    BL::DressFront, BL::Hair, BL::Earring, BL::Armlet,
};
// Only the counts are compared, so the list itself must name each layer exactly once. A layer left
// out would stay null in the result.
static_assert(std::size(kBrideCreation) == std::size(kBride));

// The groom, in drawing order; every picture at x sy.
constexpr LayerRow kGroom[] = {
    {G(GroomLayer::TurbanBack), "turban_%d_back.png", &L::GroomHairNo, nullptr, false, 391.5f, 843, Scale::Body, 3,
     Tint::None, nullptr, nullptr, Hue::None, Show::Opaque, nullptr},
    {G(GroomLayer::Body), "char_arvan.png", nullptr, nullptr, true, 384, 512, Scale::Body, 4,
     Tint::None, nullptr, nullptr, Hue::None, Show::Opaque, nullptr},
    {G(GroomLayer::OpenEyes), "eye_open.png", nullptr, nullptr, false, 384.15f, 876.68f, Scale::Body, 7,
     Tint::None, nullptr, nullptr, Hue::None, Show::OpenEyes, nullptr},
    {G(GroomLayer::ClosedEyes), "eye_close.png", nullptr, nullptr, false, 384.46f, 871.91f, Scale::Body, 7,
     Tint::None, nullptr, nullptr, Hue::None, Show::ShutEyes, nullptr},
    {G(GroomLayer::Dress), "boy_dress_%d.png", &L::GroomDressNo, nullptr, false, 421.5f, 455.5f, Scale::Body, 12,
     Tint::Always, &L::GroomDressPercent, nullptr, Hue::Dress, Show::Opaque, nullptr},
    {G(GroomLayer::Shoes), "shoe_%d.png", &L::GroomBraceletNo, nullptr, false, 386, 75.5f, Scale::Body, 15,
     Tint::WithItemAndPercent, &L::GroomBraceletPercent, nullptr, Hue::Shoes, Show::Opaque, nullptr},
    {G(GroomLayer::HandOrnament), "hand_on_%d.png", &L::GroomHandsonNo, nullptr, false, 455, 465, Scale::Body, 16,
     Tint::WithItemAndPercent, &L::GroomHandonPercent, nullptr, Hue::HandOrnament, Show::Opaque, nullptr},
    {G(GroomLayer::Necklace), "necklace_%d.png", &L::GroomNeckLaceNo, nullptr, false, 388, 683, Scale::Body, 18,
     Tint::WithItemAndPercent, &L::GroomNecklacePercent, nullptr, Hue::Necklace, Show::Opaque, nullptr},
    {G(GroomLayer::Turban), "turban_%d.png", &L::GroomHairNo, nullptr, false, 391.5f, 843, Scale::Body, 20,
     Tint::Always, &L::GroomHairpercent, nullptr, Hue::Turban, Show::Opaque, nullptr},
    {G(GroomLayer::Earring), "earring_%d.png", &L::GroomEarringNo, nullptr, false, 386.5f, 838, Scale::Body, 21,
     Tint::WithItemAndPercent, &L::GroomEarringPercent, nullptr, Hue::Earring, Show::Opaque, nullptr},
};
// The groom has 10 layers and the result arrays have 24 places, sized for the bride, so the places
// from index 10 on stay null for him.
static_assert(std::size(kGroom) == static_cast<size_t>(GroomLayer::kCount));
static_assert(inLayerOrder(kGroom));

using GL = GroomLayer;
// The same rule as for the bride's list: each layer once, in any order that suits creation, with
// depth taken from the table later.
constexpr GroomLayer kGroomCreation[] = {
    GL::TurbanBack, GL::Body, GL::Shoes, GL::Dress, GL::OpenEyes, GL::ClosedEyes, GL::Necklace,
    GL::Turban, GL::Earring, GL::HandOrnament,
};
static_assert(std::size(kGroomCreation) == std::size(kGroom));

// Multiplied by the vertical screen scale for Scale::Face rows: with ScaleForY 1.5 a face picture
// gets 1.5 x 0.3072 = 0.4608, while a body picture gets 1.5.
constexpr float kFaceScale = 0.3072f;
// The painted files are captures at the window's own pixel size, so one fixed factor puts
// them on the body at every window size.
constexpr float kPaintedScale = 0.3072f;
// Both painted features, lips and eyebrows, stand at this one reference point. The x and y of
// their rows apply only to the default pictures.
constexpr float kPaintedX = 384.f, kPaintedY = 815.f;

// A null member pointer gives 0, the same as "nothing chosen", so callers need no check of their
// own for rows without an item.
int itemOf(const LookState& state, Item item) { return item ? state.*item : 0; }

// Fills the row's file name pattern with the chosen numbers. An item of 0 still gives a real file:
// DressNo 0 names dress_1.png, so the layer never lacks a picture.
std::string pictureFor(const LayerRow& row, const LookState& state) {
  int first = std::max(1, itemOf(state, row.item));
  // Clamping each number alone is not enough for a pair. With WhichEyelash 3 and EyelashNo 0 it
  // would give 3 and 1; the next check turns that into 1 and 1, while 2 and 4 stay as they are.
  int second = std::max(1, itemOf(state, row.item2));
  // The lash pictures come in sets: a half-chosen set shows set 1, picture 1.
  if (row.item2 && (itemOf(state, row.item) < 1 || itemOf(state, row.item2) < 1)) first = second = 1;
  char name[64];
  // Both numbers are passed to every pattern. snprintf ignores surplus arguments, so patterns with
  // one "%d" or none work with the same call.
  std::snprintf(name, sizeof name, row.picture, first, second);
  return name;
}

// Decides whether a layer is drawn through a tinter at all. An untinted layer keeps its plain
// picture and costs no tinter.
bool tinted(const LayerRow& row, const LookState& state) {
  const float percent = row.percent ? state.*row.percent : 0.f;
  // The lips need the separate tintItem: their default picture is a fixed file with no item, yet
  // the tint still depends on LipsNo.
  const int item = itemOf(state, row.tintItem ? row.tintItem : row.item);
  switch (row.tint) {
    case Tint::None: return false;
    // Holds at 0 percent too, so these layers go through a tinter at angle 0.
    case Tint::Always: return true;
    case Tint::WithPercent: return percent > 0.f;
    // The percent is not looked at, so a chosen item at 0 percent is still given a tinter.
    case Tint::WithItem: return item >= 1;
    case Tint::WithItemAndPercent: return item >= 1 && percent > 0.f;
  }
  return false;
}

// One breath takes 4 seconds: 2 to shrink the height from 0.8 to 0.795 and 2 to return. The width
// stays at 0.8. Both steps name absolute scales, so the loop cannot drift.
std::shared_ptr<eng::RepeatForever> breathing() {
  return eng::RepeatForever::create(eng::Sequence::create({
      eng::ScaleTo::create(kBreathHalfSeconds, kContainerScale, kBreathInScaleY),
      eng::ScaleTo::create(kBreathHalfSeconds, kContainerScale, kContainerScale),
  }));
}

// Id is the character's layer enum, and its values index rows directly. The caller must set
// options.parent and options.reference, which both default to null and are used here without a
// check.
template <class Id>
ComposedCharacter compose(std::span<const LayerRow> rows, std::span<const Id> creation, const LookState& state,
                          const ComposeOptions& options) {
  ComposedCharacter out;
  const float sx = state.ScaleForX, sy = state.ScaleForY;
  out.container = eng::Layer::create();
  options.parent->addChild(out.container, options.z);
  // With the anchor in the middle of the bottom edge, the breathing scale works from the feet
  // upwards.
  out.container->setAnchorPoint({0.5f, 0.f});
  out.container->setScale(kContainerScale);
  out.container->setPosition(options.offset.x * sx, options.offset.y * sy);
  if (options.breathing) out.container->runAction(breathing());

  // Window and reference points are used directly as positions inside the container, so the
  // container's own 0.8 scale and offset then act on the figure as a whole.
  const eng::Vec2 centre{state.winSizeForx.width / 2.f, state.winSizeForx.height / 2.f};
  for (Id id : creation) {
    const LayerRow& row = rows[static_cast<size_t>(id)];
    // Without gloss no sprite is made and the handle stays null; the second pass skips such
    // places.
    if (row.show == Show::OnlyWithLipGloss && !state.IsLipGlowApply) continue;
    // A painted file that cannot be used (damaged, not a file) gives the default picture.
    const PaintedPicture painted = row.painted ? readPainted(row.painted, "CharacterComposer") : PaintedPicture{};
    eng::SpritePtr sprite;
    if (painted.texture) {
      sprite = eng::Sprite::createWithTexture(painted.texture);
      sprite->setPosition(options.reference->convertToWorldSpace({kPaintedX, kPaintedY}));
      out.container->addChild(sprite, 0);
      sprite->setScale(kPaintedScale * painted.scale);
    } else {
      const eng::Vec2 at = row.atCentre ? centre : options.reference->convertToWorldSpace({row.x, row.y});
      sprite = createSprite(out.container.get(), pictureFor(row, state), at, -1, 0);
      sprite->setScale(row.scale == Scale::Face ? sy * kFaceScale : sy);
    }
    // Layers that should not show yet are made transparent or invisible instead of being left out,
    // so their handles exist. With no eye shadow chosen, picture 1 is loaded at opacity 0.
    switch (row.show) {
      case Show::OpaqueWithItem: sprite->setOpacity(itemOf(state, row.item) >= 1 ? 255 : 0); break;
      case Show::OpaqueWithEyeGlow: sprite->setOpacity(state.IsEyeGlow ? 255 : 0); break;
      case Show::ShutEyes: sprite->setVisible(false); break;
      default: break;
    }
    // Stored by layer id and not by creation order, so the second pass can walk the table.
    out.layers[static_cast<size_t>(row.id)] = sprite;
  }

  // Local to this call, so two compositions never share a tinter. The empty braces set each slot
  // to null, which the test for a first use relies on.
  std::array<HueManger*, static_cast<size_t>(Hue::kCount)> tinters{};
  for (const LayerRow& row : rows) {
    eng::Sprite* sprite = out.layers[static_cast<size_t>(row.id)].get();
    if (!sprite) continue;
    sprite->setLocalZOrder(row.z);   // in table order, which also orders equal depths
    if (row.show == Show::OpenEyes || row.show == Show::ShutEyes) sprite->runAction(eyeBlink(row.show == Show::ShutEyes));
    if (!options.tints || !tinted(row, state)) continue;
    // A reference to the slot, so a tinter made for the first layer of a category is found again
    // by the later ones.
    HueManger*& tinter = tinters[static_cast<size_t>(row.hue)];
    if (!tinter) {
      tinter = HueManger::create().get();   // lives for the process
      // Counts categories, not layers. A bride with items and percents all 0 still tints seven
      // layers (three dress, two hair, two lashes) through four tinters, as the front and back
      // hair have one each.
      ++out.tinterCount;
    }
    // Turns a percent into a hue angle in degrees: 25 gives 25 / 100 x 360 = 90.
    sprite->setProgramState(tinter->getHueGLProgramState(state.*row.percent / 100.f * 360.f));
    out.tinters[static_cast<size_t>(row.id)] = tinter;
  }
  return out;
}

}  // namespace

ComposedCharacter composeBride(const LookState& state, const ComposeOptions& options) {
  // The enum is named explicitly because a span parameter cannot be deduced from a plain array;
  // once Id is known, the arrays convert.
  return compose<BrideLayer>(kBride, kBrideCreation, state, options);
}

ComposedCharacter composeGroom(const LookState& state, const ComposeOptions& options) {
  return compose<GroomLayer>(kGroom, kGroomCreation, state, options);
}

}  // namespace composer
