/*
 * Describes the groom's dress-up as constant tables and hands them to the shared item panel, which
 * builds the scene and handles the taps. Two keys join the tables: the Part number links layers,
 * tints, items and sparkles, and the Category number links buttons, thumbnails, items and
 * sparkles. Choices live in LookState and are reached through member pointers, so the field a
 * thumbnail tap writes is the one that picks the layer's picture on the next build. A new category
 * therefore needs matching rows in several tables.
 */
#include "groom/GroomDressup.h"

#include "toolkit/SceneFlow.h"
#include "wedding/WeddingDay.h"

using namespace itempanel;

namespace {

using L = LookState;
using G = GroomDressup;
// These points are measured on the spec's bodyImage, so replacing char_arvan.png with a picture of
// another size or framing shifts the nine layers placed this way.
constexpr Place B = Place::Body;
constexpr Scale Sy = Scale::Sy;

// The groom, one row per layer in the order of creation. Every one of his pictures is
// scaled by sy.
constexpr LayerRow kLayers[] = {
    {G::TurbanBack, "turban_%d_back.png", B, 391.5f, 843, Sy, 3, Rule::PickShow, &L::GroomHairNo},
    {G::Body, "char_arvan.png", Place::Design, 384, 512, Sy, 4},
    {G::Shoes, "shoe_%d.png", B, 386, 75.5f, Sy, 15, Rule::Pick, &L::GroomBraceletNo},
    {G::Dress, "boy_dress_%d.png", B, 421.5f, 455.5f, Sy, 12, Rule::Pick, &L::GroomDressNo},
    {G::EyesOpen, "eye_open.png", B, 384.15f, 876.68f, Sy, 7, Rule::None, nullptr, nullptr, Blink::Open},
    {G::EyesClosed, "eye_close.png", B, 384.46f, 871.91f, Sy, 7, Rule::None, nullptr, nullptr, Blink::Closed},
    {G::Necklace, "necklace_%d.png", B, 388, 683, Sy, 18, Rule::PickOrClear, &L::GroomNeckLaceNo},
    {G::Turban, "turban_%d.png", B, 391.5f, 843, Sy, 20, Rule::Pick, &L::GroomHairNo},
    {G::Earring, "earring_%d.png", B, 386.5f, 838, Sy, 21, Rule::PickOrClear, &L::GroomEarringNo},
    // Removable like the necklace and the earring, so 0 hides it here too (a removed
    // ornament stays removed on the next visit).
    {G::HandOrnament, "hand_on_%d.png", B, 455, 465, Sy, 16, Rule::PickOrClear, &L::GroomHandsonNo},
};

// Here N is the empty-slot mark -2, not the item number the Rule comments call N. It must differ
// from kBackground (-1) and from the real parts, which start at 0.
constexpr int N = kNoPart;
// The ChosenAndPositive rows name a number field because their rule also depends on an item being
// chosen; Always rows leave it null.
constexpr TintRow kTints[] = {
    {{G::Turban, N, N}, &L::GroomHairpercent, TintWhen::Always},
    {{G::Dress, N, N}, &L::GroomDressPercent, TintWhen::Always},
    {{kBackground, N, N}, &L::BgPercent, TintWhen::Always},
    {{G::Shoes, N, N}, &L::GroomBraceletPercent, TintWhen::ChosenAndPositive, &L::GroomBraceletNo},
    {{G::HandOrnament, N, N}, &L::GroomHandonPercent, TintWhen::ChosenAndPositive, &L::GroomHandsonNo},
    {{G::Necklace, N, N}, &L::GroomNecklacePercent, TintWhen::ChosenAndPositive, &L::GroomNeckLaceNo},
    {{G::Earring, N, N}, &L::GroomEarringPercent, TintWhen::ChosenAndPositive, &L::GroomEarringNo},
};

constexpr CategoryButton kButtons[] = {
    {G::kDress, L::ToolsLayerDress, "btn_r_dressup_dress.png", 190.36f, 164.718f},
    {G::kShoes, 1, "btn_r_dressup_shoes.png", 362.28f, 141.717f},
    {G::kTurban, 1, "btn_r_dressup_turban.png", 546.447f, 141.717f},
    {G::kNecklace, 2, "btn_r_dressup_necklace.png", 190.36f, 141.717f},
    {G::kEarring, 2, "btn_r_dressup_earring.png", 362.28f, 141.717f},
    {G::kHandOrnament, 2, "btn_r_dressup_handon.png", 546.447f, 114.212f},
};

// A tag is base + index and must fall inside the item row's accepted range: earring 10 gives 710,
// within 700 to 722. Lists that start at index 0 belong to the removable items, where 0 takes the
// ornament off.
constexpr ThumbList kThumbs[] = {
    {G::kDress, 100, "thumb_r_dress_%d.png", 1, 15, 125, 0},
    {G::kShoes, 300, "thumb_r_shoes_%d.png", 1, 10, 125, 0},
    {G::kTurban, 500, "thumb_turban_%d.png", 1, 10, 125, 0},
    {G::kEarring, 700, "thumb_r_earring_%d.png", 0, 10, 125, 0},
    {G::kHandOrnament, 800, "thumb_hand_on_%d.png", 0, 5, 122, 0},
    {G::kNecklace, 900, "thumb_r_necklace_%d.png", 0, 10, 125, 0},
};

constexpr ItemLayer kNone{N, nullptr};
// The item number is the tag less the base: 507 - 500 = 7 puts turban_7_back.png behind the body
// (depth 3) and turban_7.png in front (depth 20). Copy flights name a hue field for the flying
// picture; Sparkle flights have none.
constexpr ItemRow kItems[] = {
    {G::kDress, 101, 150, 100, &L::GroomDressNo, {{{G::Dress, "boy_dress_%d.png"}, kNone, kNone}},
     false, Flight::Sparkle, G::Dress, Sy, nullptr, true},
    {G::kShoes, 300, 320, 300, &L::GroomBraceletNo, {{{G::Shoes, "shoe_%d.png"}, kNone, kNone}},
     false, Flight::Copy, G::Shoes, Sy, &L::GroomBraceletPercent, false},
    {G::kTurban, 501, 529, 500, &L::GroomHairNo,
     {{{G::TurbanBack, "turban_%d_back.png"}, {G::Turban, "turban_%d.png"}, kNone}},
     false, Flight::Sparkle, G::Turban, Sy, nullptr, false},
    {G::kEarring, 700, 722, 700, &L::GroomEarringNo, {{{G::Earring, "earring_%d.png"}, kNone, kNone}},
     true, Flight::Copy, G::Earring, Sy, &L::GroomEarringPercent, false},
    {G::kHandOrnament, 800, 817, 800, &L::GroomHandsonNo, {{{G::HandOrnament, "hand_on_%d.png"}, kNone, kNone}},
     true, Flight::Copy, G::HandOrnament, Sy, &L::GroomHandonPercent, false},
    {G::kNecklace, 900, 922, 900, &L::GroomNeckLaceNo, {{{G::Necklace, "necklace_%d.png"}, kNone, kNone}},
     true, Flight::Copy, G::Necklace, Sy, &L::GroomNecklacePercent, false},
};

// A category may have several rows: the earring bursts at two design points, so a lookup must not
// stop at the first match.
constexpr SparkleRow kSparkles[] = {
    {G::kDress, "SparklingDress.plist", G::Dress, 0, 0, 999},
    {G::kShoes, "Sparkling.plist", G::Shoes, 0, 0, 999},
    {G::kTurban, "Sparkling.plist", G::Turban, 0, 0, 999},
    {G::kEarring, "Sparkling.plist", N, 355.5f, 785.5f, 999},
    {G::kEarring, "Sparkling.plist", N, 449, 785.5f, 0},
    {G::kHandOrnament, "Sparkling.plist", G::HandOrnament, 0, 0, 999},
    {G::kNecklace, "Sparkling.plist", N, 401.5f, 711, 999},
};

// The spec holds only spans and pointers into the tables above, and the panel keeps a pointer to
// the spec, so all of them need static lifetime. The pulse starts without a wait, shrinks the
// button to 0.91 in half a second and returns it to 1 in another half.
constexpr ItemPanelSpec kGroom{
    .className = "GroomDressup",
    .activity = Activity::Groom,
    .bodyImage = "char_arvan.png",
    .backgroundByWidth = true,
    .backgroundSparkles = false,
    .characterScale = 0.95f,
    .breathY = 0.945f,
    .layers = kLayers,
    .tints = kTints,
    .tinterHolder = &L::huemanger333,
    .buttons = kButtons,
    .thumbs = kThumbs,
    .items = kItems,
    .sparkles = kSparkles,
    .pulse = {0, 0.f, 0.91f, 0.5f, 1.f, 0.5f},
    .slideIn = false,
    .bottomPanelBySy = true,
    .arrowY = 141.717f,
    .nextArrowX = 719.397f,
    .prevArrowX = 47.5f,
    .arrowsAppearLate = false,
    .pauseParkedArrow = true,
    .previewParkX = 80000.f,
    .tapStopsEffects = true,
    .nextDelay = 1.5f,
};

}  // namespace

eng::ScenePtr GroomDressup::createScene() { return flow::makeScene<GroomDressup>("GroomDressup"); }

// The wedding day is wrapped in a lambda so that it is created only when the next button needs it.
void GroomDressup::init() {
  build(kGroom, [] { return WeddingDay::createScene(); });
}
