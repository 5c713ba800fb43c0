// The make-up scene's tables: one row per row of its layout, its step buttons, thumbnail
// lists, categories and tints. Positions are design points of the 768 x 1024 frame (x sx,
// y sy) or points of the body picture's own pixels (face points), as each row says.
// Included by the scene's own sources only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "makeup/MakeUpView.h"
#include "shell/LookState.h"

namespace makeup {

using M = MakeUpView;

enum class Kind { Sprite, Particles, Canvas };
enum class At { Design, Face };
enum class Scale { SY, SXSY, SX, SY091, None };   // SY091: 0.91 x sy; None: unscaled
// What the look state changes at creation.
enum class Look {
  None,
  Swap,          // the picture of `item` when it is >= 1
  ShowOrClear,   // the picture of `item` and opaque when it is >= 1, else transparent
  Flag,          // opaque when `flag` is set, else transparent
  Lashes,        // the lash picture of (WhichEyelash, EyelashNo) when EyelashNo >= 1
};
enum class Blink { None, Open, Closed };

struct BrideRow {
  M::Part id;
  int z;
  Kind kind;
  const char* file;          // a picture pattern with 1, a particle file, or null (canvas)
  const char* lookPattern;   // the pattern the look rule fills; null: `file`
  At at;
  float x, y;
  Scale scale;
  Look look;
  int32_t LookState::*item;
  bool LookState::*flag;
  bool hidden;         // invisible at creation
  bool transparent;    // opacity 0 at creation
  Blink blink;
  M::Part copies;      // Canvas: the feature it starts as a copy of
};

constexpr int32_t LookState::*kNoItem = nullptr;
constexpr bool LookState::*kNoFlag = nullptr;

// In creation order; equal depths draw in this order.
constexpr BrideRow kBride[] = {
    {M::Background, -2, Kind::Sprite, "bg_default.png", nullptr, At::Design, 384, 512, Scale::SXSY, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::BackgroundSparkles, -2, Kind::Particles, "Bgspark.plist", nullptr, At::Design, 384, 512, Scale::SY, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::ClothBack, -2, Kind::Sprite, "makeup_default_cloth_back.png", nullptr, At::Design, 384, 512, Scale::SY, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::HairBack, 1, Kind::Sprite, "makeup_hair_%d_back.png", nullptr, At::Face, 344, 229.5f, Scale::SY, Look::Swap, &LookState::HairNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::Body, 2, Kind::Sprite, "makeup_char.png", nullptr, At::Design, 384, 512, Scale::SY, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::Cloth, 3, Kind::Sprite, "makeup_default_cloth.png", nullptr, At::Design, 384, 512, Scale::SY, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::EyeShadowLayer, 4, Kind::Sprite, "makeup_eyeshadow_%d.png", nullptr, At::Face, 355.5f, 580, Scale::SY, Look::ShowOrClear, &LookState::EyeShadowNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::EyeGlowLayer, 5, Kind::Sprite, "makeup_eye_shadow_glow.png", nullptr, At::Face, 355.5f, 580, Scale::SY, Look::Flag, kNoItem, &LookState::IsEyeGlow, false, false, Blink::None, M::kPartCount},
    {M::Eyebrows, 7, Kind::Sprite, "makeup_eye_brow_%d.png", nullptr, At::Face, 363.5f, 636, Scale::SY, Look::Swap, &LookState::WhicheyeBrow, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::BrowCanvas, 7, Kind::Canvas, nullptr, nullptr, At::Design, 384, 512, Scale::None, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::Eyebrows},
    {M::EyeBack, 8, Kind::Sprite, "makeup_eye_back.png", nullptr, At::Face, 355.5f, 580, Scale::SY, Look::None, kNoItem, kNoFlag, false, false, Blink::Open, M::kPartCount},
    {M::EyeColourLayer, 10, Kind::Sprite, "makeup_eye_color_%d.png", nullptr, At::Face, 355.5f, 580, Scale::SY, Look::Swap, &LookState::LensNo, kNoFlag, false, false, Blink::Open, M::kPartCount},
    {M::PlainLashes, 10, Kind::Sprite, "makeup_eye_lashes_1_%d_open.png", nullptr, At::Face, 355.5f, 580, Scale::SY, Look::None, kNoItem, kNoFlag, false, true, Blink::Open, M::kPartCount},
    {M::LashesOpen, 10, Kind::Sprite, "makeup_eye_lashes_1_%d_open.png", "makeup_eye_lashes_%d_%d_open.png", At::Face, 355.5f, 580, Scale::SY, Look::Lashes, kNoItem, kNoFlag, false, false, Blink::Open, M::kPartCount},
    {M::LashesClosed, 10, Kind::Sprite, "makeup_eye_lashes_1_%d_close.png", "makeup_eye_lashes_%d_%d_close.png", At::Face, 355.5f, 580, Scale::SY, Look::Lashes, kNoItem, kNoFlag, true, false, Blink::Closed, M::kPartCount},
    {M::Lips, 11, Kind::Sprite, "makeup_lipstick_%d.png", nullptr, At::Face, 364, 490.5f, Scale::SY, Look::Swap, &LookState::LipsNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::LipsCanvas, 12, Kind::Canvas, nullptr, nullptr, At::Design, 384, 512, Scale::None, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::Lips},
    {M::LipGloss, 13, Kind::Sprite, "makeup_lipstick_glow.png", nullptr, At::Face, 364, 490.5f, Scale::SY, Look::Flag, kNoItem, &LookState::IsLipGlowApply, false, false, Blink::None, M::kPartCount},
    {M::CheekGlowLayer, 7, Kind::Sprite, "makeup_cheekglow_%d.png", nullptr, At::Face, 355.5f, 580, Scale::SY, Look::ShowOrClear, &LookState::GlowNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::NecklaceLayer, 13, Kind::Sprite, "makeup_necklace_%d.png", nullptr, At::Face, 361.5f, 68.5f, Scale::SY, Look::ShowOrClear, &LookState::NeckLaceNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::NoseRingLayer, 16, Kind::Sprite, "makeup_nose_ring_%d.png", nullptr, At::Face, 436, 541.5f, Scale::SY, Look::ShowOrClear, &LookState::NoseRingNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::BindiLayer, 13, Kind::Sprite, "makeup_bindi_%d.png", nullptr, At::Face, 355.5f, 580, Scale::SY, Look::ShowOrClear, &LookState::BindiNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::EyeRegion, -1000, Kind::Sprite, "dummyGlow.png", nullptr, At::Design, 414, 632, Scale::SY, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::CheekRegion, -100, Kind::Sprite, "dummyCheekGlow.png", nullptr, At::Design, 384, 512, Scale::SY, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::HairFront, 14, Kind::Sprite, "makeup_hair_%d.png", nullptr, At::Face, 344, 229.5f, Scale::SY, Look::Swap, &LookState::HairNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::EarringsLayer, 15, Kind::Sprite, "makeup_earring_%d.png", nullptr, At::Face, 362.5f, 487.5f, Scale::SY, Look::ShowOrClear, &LookState::EarringNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::CrownLayer, 15, Kind::Sprite, "makeup_crown_%d.png", nullptr, At::Face, 368, 700, Scale::SY, Look::Swap, &LookState::CrownNo, kNoFlag, false, false, Blink::None, M::kPartCount},
    {M::ClothFront, 16, Kind::Sprite, "makeup_default_cloth_front.png", nullptr, At::Design, 384, 512, Scale::SY, Look::None, kNoItem, kNoFlag, false, false, Blink::None, M::kPartCount},
};
static_assert(std::size(kBride) == M::kPartCount);

// The buttons of the step layers.
struct ButtonRow {
  M::ButtonId id;
  int step;
  const char* image;
  float x, y;
  Scale scale;
};

constexpr ButtonRow kButtons[] = {
    {M::HairstyleButton, 1, "btn_makeup_hairstyle.png", 275.05f, 122.257f, Scale::SY},
    {M::EyeColourButton, 1, "btn_makeup_eyecolor.png", 495.324f, 129.519f, Scale::SY},
    {M::RemoverButton2, 2, "btn_makeup_remover.png", 192, 155.957f, Scale::SY},
    {M::PencilButton1, 2, "btn_makeup_eyebrow_pencil_1.png", 341.99f, 158.268f, Scale::SY},
    {M::PencilButton2, 2, "btn_makeup_eyebrow_pencil_2.png", 442.284f, 158.268f, Scale::SY},
    {M::PencilButton3, 2, "btn_makeup_eyebrow_pencil_3.png", 542.577f, 158.268f, Scale::SY},
    {M::RemoverButton3, 3, "btn_makeup_remover.png", 192, 155.957f, Scale::SY},
    {M::LashesButton1, 3, "btn_makeup_eyelashes_1.png", 373.133f, 156.109f, Scale::SX},
    {M::LashesButton2, 3, "btn_makeup_eyelashes_2.png", 523.701f, 156.109f, Scale::SX},
    {M::RemoverButton4, 4, "btn_makeup_remover.png", 192, 155.957f, Scale::SY091},
    {M::EyeShadowButton, 4, "btn_makeup_eyeshadow.png", 375.936f, 149.532f, Scale::SY091},
    {M::GlowBrushButton, 4, "btn_makeup_eyeshadow_glow.png", 565.102f, 150.056f, Scale::SY091},
    {M::RemoverButton5, 5, "btn_makeup_remover.png", 192, 155.957f, Scale::SY},
    {M::CheekGlowButton, 5, "btn_makeup_cheekglow.png", 482.315f, 159.054f, Scale::SY},
    {M::RemoverButton6, 6, "btn_makeup_remover.png", 192, 155.957f, Scale::SY},
    {M::LipstickButton, 6, "btn_makeup_lipstick.png", 400.027f, 162.334f, Scale::SY091},
    {M::LipGlossButton, 6, "btn_makeup_lipglow.png", 547.999f, 166.792f, Scale::SY091},
    {M::EarringsButton, 7, "btn_dressup_earring.png", 368.511f, 150.966f, Scale::SY091},
    {M::CrownButton, 7, "btn_dressup_crown.png", 552.5f, 168.547f, Scale::SY091},
    {M::NecklaceButton, 7, "btn_dressup_necklace.png", 207.423f, 170.883f, Scale::SY091},
    {M::BindiButton, 8, "btn_makeup_bindi.png", 487.441f, 129.46f, Scale::SY},
    {M::NoseRingButton, 8, "btn_makeup_nosering.png", 279.667f, 130.55f, Scale::SY},
    {M::DoneButton, 8, "btn_next.png", 716.838f, 134.328f, Scale::SY},
};
static_assert(std::size(kButtons) == M::kButtonCount);

constexpr M::ButtonId kRemovers[] = {M::RemoverButton2, M::RemoverButton3, M::RemoverButton4, M::RemoverButton5,
                                     M::RemoverButton6};
constexpr M::ButtonId kPencils[] = {M::PencilButton1, M::PencilButton2, M::PencilButton3};
// The eyebrow picture each pencil opens the canvas onto ("makeup_eye_brow_%d.png"). Picture 1
// is the bride's own brow, the one the canvas starts as and the remover brings back, so
// pencil 1 has a picture of its own: opening a canvas onto the brow it shows would change
// nothing a player could see.
struct PencilRow {
  M::ButtonId button;
  int brow;
};
constexpr PencilRow kPencilBrows[] = {{M::PencilButton1, 4}, {M::PencilButton2, 2}, {M::PencilButton3, 3}};
static_assert(std::size(kPencilBrows) == std::size(kPencils));

// The drag sprites, parked until a tool is taken.
struct DragRow {
  M::DragSprite id;
  const char* image;   // null: none until a tool sets one
  int z;
  float x, y;
  bool unscaled;       // the parking point is in window pixels
  Scale scale;
  float anchorY;       // anchor (0.5, anchorY)
  float rotation;
  bool hidden;
  // Where a drawing tool paints: design points from the finger, x by sx and y by sy. Its
  // picture is drawn with the tip there for the anchor above at the design frame's shape.
  float tipX = 0, tipY = 0;
};

constexpr DragRow kDrags[] = {
    {M::ToolHint, nullptr, 5000, 88.9865f, 715.6646f, false, Scale::SY, 0.5f, 0, true},
    {M::PencilDrag, "btn_makeup_eyebrow_pencil_1_move.png", 5000, 20000, 20000, true, Scale::SY, 0.f, -40, false, -90, 27},
    {M::LipstickDrag, "thumb_lipstick_1_move.png", 5000, 5000, 5000, true, Scale::SY, 0.f, 0, false, -20, 100},
    {M::GlowBrushDrag, "btn_makeup_eyeshadow_glow_brush.png", 55, 384, 50000, false, Scale::SX, 0.5f, 0, false},
    {M::RemoverDrag, "btn_makeup_remover_move.png", 55, 384, 50000, false, Scale::SX, 0.5f, 0, false},
    {M::GlossDrag, "btn_makeup_lipglow_move.png", 55, 384, 50000, false, Scale::SX, 0.5f, -40, false},
};
static_assert(std::size(kDrags) == M::kDragCount);
constexpr float kLipstickScale = 0.9f;   // x sy

// The thumbnail lists of the side panel: tag = base + index.
struct ThumbRow {
  M::ThumbList id;
  M::Category category;
  int lashSet;   // the eyelash set a list belongs to (0: not eyelashes)
  int tagBase;
  const char* image;
  int first, last;
};

constexpr ThumbRow kThumbs[] = {
    {M::HairThumbs, M::kHair, 0, 100, "thumb_hair_%d.png", 1, LookState::TotalHair},
    {M::EyeColourThumbs, M::kEyeColour, 0, 200, "thumb_eye_color_%d.png", 1, LookState::TotalEyeColor},
    {M::LashSet1Thumbs, M::kEyelashes, 1, 400, "thumb_eye_lashes_1_%d.png", 1, 6},
    {M::LashSet2Thumbs, M::kEyelashes, 2, 1300, "thumb_eye_lashes_2_%d.png", 1, 6},
    {M::EyeShadowThumbs, M::kEyeShadow, 0, 500, "thumb_eyeshadow_%d.png", 1, LookState::TotalEyeShadow},
    {M::CheekGlowThumbs, M::kCheekGlow, 0, 600, "thumb_cheekglow_%d.png", 1, 5},
    {M::LipstickThumbs, M::kLipstick, 0, 700, "thumb_lipstick_%d.png", 1, 12},
    {M::EarringThumbs, M::kEarrings, 0, 900, "thumb_earring_%d.png", 0, LookState::TotalEarring},
    {M::CrownThumbs, M::kCrown, 0, 2700, "thumb_crown_%d.png", 1, 10},
    {M::NecklaceThumbs, M::kNecklace, 0, 1000, "thumb_necklace_%d.png", 0, LookState::TotalNeckLack},
    {M::BindiThumbs, M::kBindi, 0, 2500, "thumb_bindi_%d.png", 0, LookState::TotalBindi},
    {M::NoseRingThumbs, M::kNoseRing, 0, 2600, "thumb_nosering_%d.png", 0, LookState::TotalNosering},
};
static_assert(std::size(kThumbs) == M::kThumbListCount);

constexpr float kThumbX = 700.877f;
constexpr float kThumbTop = 212.007f;   // the running offset from the top at each page start
constexpr float kThumbStep = 138.f;
constexpr int kPerPage = 4;

// A last page that is not full puts its thumbnails at fixed heights.
struct ShortPageRow {
  int holds;
  float y[3];
};
constexpr ShortPageRow kShortPages[] = {
    {1, {607, 0, 0}},
    {2, {684.273f, 546.273f, 0}},
    {3, {798, 607, 416}},
};

// The category buttons and the first page each shows.
struct CategoryButtonRow {
  M::ButtonId button;
  M::Category category;
  int lashSet;          // 0: leaves `lashSet` alone
  bool setsLipstick;    // `lipstickSet` = 1
  bool growing;         // the page grows in over 0.2 s instead of showing at once
  bool singlePage;      // the paging arrow "btn_next.png" stays off
};
constexpr CategoryButtonRow kCategoryButtons[] = {
    {M::HairstyleButton, M::kHair, 0, false, false, true},
    {M::EyeColourButton, M::kEyeColour, 0, false, false, false},
    {M::LashesButton1, M::kEyelashes, 1, false, true, false},
    {M::LashesButton2, M::kEyelashes, 2, false, true, false},
    {M::EyeShadowButton, M::kEyeShadow, 0, false, false, false},
    {M::CheekGlowButton, M::kCheekGlow, 0, false, false, false},
    {M::LipstickButton, M::kLipstick, 0, true, false, false},
    {M::EarringsButton, M::kEarrings, 0, false, false, false},
    {M::CrownButton, M::kCrown, 0, false, false, false},
    {M::NecklaceButton, M::kNecklace, 0, false, false, false},
    {M::BindiButton, M::kBindi, 0, false, false, false},
    {M::NoseRingButton, M::kNoseRing, 0, false, false, false},
};

// What a thumbnail tap writes into the look state.
struct ChoiceRow {
  M::Category category;
  int32_t LookState::*writes;
  bool needsStep3;   // eyelashes: only while step 3 is shown (and the set is written too)
};
constexpr ChoiceRow kChoices[] = {
    {M::kHair, &LookState::HairNo, false},
    {M::kEyeColour, &LookState::LensNo, false},
    {M::kEyelashes, &LookState::EyelashNo, true},
    {M::kEyeShadow, &LookState::EyeShadowNo, false},
    {M::kCheekGlow, &LookState::GlowNo, false},
    {M::kLipstick, &LookState::LipsNo, false},
    {M::kEarrings, &LookState::EarringNo, false},
    {M::kNecklace, &LookState::NeckLaceNo, false},
    {M::kBindi, &LookState::BindiNo, false},
    {M::kNoseRing, &LookState::NoseRingNo, false},
    {M::kCrown, &LookState::CrownNo, false},
};

// How a chosen item reaches the bride: a particle or a copy of the item flies to the
// target, and the apply burst lands on one or two face points.
enum class Flight { Particle, Item, None };
struct PointsRow {
  M::Category category;
  Flight flight;
  const char* itemImage;   // Item: the picture that flies
  float toX, toY;          // face point
  int bursts;
  float burstX[2], burstY[2];
  M::Part layer;           // the layer that shows the item
  float LookState::*hue;   // the item's hue position (Item flights)
};
constexpr PointsRow kPoints[] = {
    {M::kHair, Flight::Particle, nullptr, 402, 697, 1, {402, 0}, {797, 0}, M::HairFront, &LookState::Hairpercent},
    {M::kEyeColour, Flight::Particle, nullptr, 371, 609, 1, {424, 0}, {616, 0}, M::EyeColourLayer, &LookState::LensPercent},
    {M::kEyelashes, Flight::Particle, nullptr, 310, 579, 1, {383, 0}, {616, 0}, M::LashesOpen, &LookState::LashesPercent},
    {M::kEyeShadow, Flight::Particle, nullptr, 310, 579, 1, {424, 0}, {616, 0}, M::EyeShadowLayer, &LookState::EyeshadowPercent},
    {M::kCheekGlow, Flight::Particle, nullptr, 311, 515, 1, {395, 0}, {545, 0}, M::CheekGlowLayer, &LookState::GlowPercent},
    {M::kCrown, Flight::Particle, nullptr, 310, 769, 1, {402, 0}, {797, 0}, M::CrownLayer, &LookState::CrownPercent},
    {M::kEarrings, Flight::Item, "makeup_earring_%d.png", 362.5f, 487.5f, 2, {291, 537}, {571, 571}, M::EarringsLayer, &LookState::EarringPercent},
    {M::kNecklace, Flight::Item, "makeup_necklace_%d.png", 361.5f, 68.5f, 1, {343, 0}, {356, 0}, M::NecklaceLayer, &LookState::NecklacePercent},
    {M::kBindi, Flight::Item, "makeup_bindi_%d.png", 355.5f, 580, 1, {418, 0}, {639, 0}, M::BindiLayer, &LookState::BindiPercent},
    {M::kNoseRing, Flight::Item, "makeup_nose_ring_%d.png", 436, 541.5f, 1, {425, 0}, {555, 0}, M::NoseRingLayer, &LookState::NoseRingPercent},
};

// The voice praise of every third item, by a uniform r in 1..12.
constexpr const char* kPraise[] = {
    "Awesome.mp3",        "beautiful.mp3",      "cool.mp3",           "i_love_it_1.mp3",
    "perfect.mp3",        "love_it_2.mp3",      "that_looks_great.mp3", "thats_perfect.mp3",
    "this_ones_great.mp3", "wonderful.mp3",     "great_look.mp3",     "that_is_faboulous.mp3",
};

// Tints at creation. `always`: tinted whatever the position; else only when the position is
// above 0 and (where there is one) the item number is at least 1. Two parts share a tinter.
struct TintRow {
  M::Part first, second;   // second: kPartCount when alone
  float LookState::*percent;
  int32_t LookState::*item;
  bool always;
};
constexpr TintRow kTints[] = {
    {M::HairBack, M::kPartCount, &LookState::Hairpercent, kNoItem, true},
    {M::LashesOpen, M::kPartCount, &LookState::LashesPercent, kNoItem, true},
    {M::LashesClosed, M::kPartCount, &LookState::LashesPercent, kNoItem, true},
    {M::EyeColourLayer, M::kPartCount, &LookState::LensPercent, kNoItem, false},
    {M::Eyebrows, M::kPartCount, &LookState::EyebrowPercent, kNoItem, false},
    {M::HairFront, M::HairBack, &LookState::Hairpercent, kNoItem, false},
    {M::Lips, M::kPartCount, &LookState::LipsPercent, &LookState::LipsNo, false},
    {M::NecklaceLayer, M::kPartCount, &LookState::NecklacePercent, &LookState::NeckLaceNo, false},
    {M::NoseRingLayer, M::kPartCount, &LookState::NoseRingPercent, &LookState::NoseRingNo, false},
    {M::BindiLayer, M::kPartCount, &LookState::BindiPercent, &LookState::BindiNo, false},
    {M::EyeShadowLayer, M::kPartCount, &LookState::EyeshadowPercent, &LookState::EyeShadowNo, false},
    {M::EarringsLayer, M::kPartCount, &LookState::EarringPercent, &LookState::EarringNo, false},
    {M::CrownLayer, M::kPartCount, &LookState::CrownPercent, &LookState::CrownNo, false},
    {M::CheekGlowLayer, M::kPartCount, &LookState::GlowPercent, &LookState::GlowNo, false},
};

// The eye layers that blink; the tools pause them while over the eyes.
constexpr M::Part kOpenEyes[] = {M::EyeBack, M::EyeColourLayer, M::PlainLashes, M::LashesOpen};

// A picture name from a pattern with one or two numbers.
inline std::string numbered(const char* pattern, int a) {
  char name[96];
  std::snprintf(name, sizeof name, pattern, a);
  return name;
}
inline std::string numbered(const char* pattern, int a, int b) {
  char name[96];
  std::snprintf(name, sizeof name, pattern, a, b);
  return name;
}

inline const ThumbRow* listFor(int category, int set) {
  for (const ThumbRow& row : kThumbs)
    if (row.category == category && (row.lashSet == 0 || row.lashSet == set)) return &row;
  return nullptr;
}
inline const PointsRow* pointsFor(int category) {
  for (const PointsRow& row : kPoints)
    if (row.category == category) return &row;
  return nullptr;
}
inline int thumbCount(const ThumbRow& row) { return row.last - row.first + 1; }

}  // namespace makeup
