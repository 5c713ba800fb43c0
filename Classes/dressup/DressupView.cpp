/*
 * What sets the bride's scene apart is mostly data: tables for her layers, tints, buttons,
 * thumbnails, items and sparkles, gathered in kBride and carried out by ItemPanelView. init passes
 * that spec to build, along with a maker for the groom's scene and getGirl as the save step. The
 * tables refer to each other by category number and layer id, and they point at LookState members,
 * so choices are read from and written to the shared look state. getGirl works on the built
 * character and draws it into a picture file.
 */
#include "dressup/DressupView.h"

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/render_texture.h"
#include "groom/GroomDressup.h"
#include "toolkit/SceneFlow.h"

using namespace itempanel;

namespace {

using L = LookState;
using D = DressupView;
constexpr Place B = Place::Body;
constexpr Scale Face = Scale::Face, Sy = Scale::Sy;

// The bride, one row per layer in the order of creation: picture, place, scale, depth, and
// the look rule applied as she is built.
constexpr LayerRow kLayers[] = {
    {D::HairBack, "makeup_hair_%d_back.png", B, 372, 729, Face, 3, Rule::PickShow, &L::HairNo},
    {D::Body, "dressup_char.png", Place::Design, 384, 512, Sy, 4},
    {D::BodyFront, "dressup_char_front.png", Place::Design, 384, 512, Sy, 14},
    {D::Crown, "makeup_crown_%d.png", B, 379, 874, Face, 14, Rule::PickShow, &L::CrownNo},
    {D::Bangles, "dressup_bangles_%d.png", B, 386.5f, 543, Sy, 14, Rule::PickOrClear, &L::BraceletNo},
    {D::Dress, "dress_%d.png", B, 384, 468, Sy, 5, Rule::Pick, &L::DressNo},
    {D::EyeShadow, "makeup_eyeshadow_%d.png", B, 376, 837.5f, Face, 10, Rule::PickOrClear, &L::EyeShadowNo},
    {D::EyeShadowGlow, "makeup_eye_shadow_glow.png", B, 376, 837.5f, Face, 10, Rule::Flag, nullptr, nullptr,
     Blink::None, &L::IsEyeGlow},
    {D::Eyebrows, "makeup_eye_brow_1.png", Place::Painted, 377.5f, 853.5f, Face, 10, Rule::None, nullptr, nullptr,
     Blink::None, nullptr, "eyebrowmakeup.png", 384, 816},
    {D::EyeBack, "makeup_eye_back.png", B, 376, 837.5f, Face, 10, Rule::None, nullptr, nullptr, Blink::Open},
    {D::EyeColour, "makeup_eye_color_%d.png", B, 376, 837.5f, Face, 10, Rule::Pick, &L::LensNo, nullptr, Blink::Open},
    {D::LashesOpen, "makeup_eye_lashes_%d_%d_open.png", B, 376, 837.5f, Face, 10, Rule::PickBoth, &L::EyelashNo,
     &L::WhichEyelash, Blink::Open},
    {D::LashesClosed, "makeup_eye_lashes_%d_%d_close.png", B, 376, 837.5f, Face, 10, Rule::Pick, &L::EyelashNo,
     &L::WhichEyelash, Blink::Closed},
    {D::Lips, "makeup_lipstick_1.png", Place::Painted, 377.5f, 809, Face, 10, Rule::None, nullptr, nullptr,
     Blink::None, nullptr, "lipsmakeup.png", 384, 816},
    {D::LipGloss, "makeup_lipstick_glow.png", B, 377.5f, 809, Face, 10, Rule::OnlyIf, nullptr, nullptr, Blink::None,
     &L::IsLipGlowApply},
    {D::CheekGlow, "makeup_cheekglow_%d.png", B, 376, 837.5f, Face, 10, Rule::PickOrClear, &L::GlowNo},
    {D::Necklace, "makeup_necklace_%d.png", B, 377, 679.5f, Face, 8, Rule::PickOrClear, &L::NeckLaceNo},
    {D::NoseRing, "makeup_nose_ring_%d.png", B, 400, 824.5f, Face, 13, Rule::PickOrClear, &L::NoseRingNo},
    {D::Bindi, "makeup_bindi_%d.png", B, 376, 837.5f, Face, 22, Rule::PickOrClear, &L::BindiNo},
    {D::DressBack, "dress_%d_back.png", B, 384, 468, Sy, 2, Rule::PickOrHide, &L::DressNo},
    {D::DressFront, "dress_%d_front.png", B, 384, 468, Sy, 15, Rule::PickOrHide, &L::DressNo},
    {D::HairFront, "makeup_hair_%d.png", B, 372, 728.5f, Face, 12, Rule::Pick, &L::HairNo},
    {D::Earrings, "makeup_earring_%d.png", B, 377.5f, 808.5f, Face, 9, Rule::PickOrClear, &L::EarringNo},
    {D::Armlet, "dressup_armlet_%d.png", B, 454.5f, 667.5f, Sy, 7, Rule::PickOrClear, &L::HandsonNo},
};

// Fills the unused places in a row of three parts. part() finds no sprite under this id, so the
// loops pass over it.
constexpr int N = kNoPart;
// Each row turns one stored percentage into a hue for up to three layers. The three dress pieces
// share a row and so one tinter. Rows that also name an item number leave the layer alone while
// nothing is chosen, even if a percentage is stored; the eye shadow is tinted at 0 percent too,
// once chosen.
constexpr TintRow kTints[] = {
    {{D::HairFront, N, N}, &L::Hairpercent, TintWhen::Always},
    {{D::HairBack, N, N}, &L::Hairpercent, TintWhen::Always},
    {{D::Dress, D::DressFront, D::DressBack}, &L::DressPercent, TintWhen::Always},
    {{D::EyeColour, N, N}, &L::LensPercent, TintWhen::Positive},
    {{D::Eyebrows, N, N}, &L::EyebrowPercent, TintWhen::Positive},
    {{D::LashesOpen, D::LashesClosed, N}, &L::LashesPercent, TintWhen::Always},
    {{kBackground, N, N}, &L::BgPercent, TintWhen::Always},
    {{D::Lips, N, N}, &L::LipsPercent, TintWhen::ChosenAndPositive, &L::LipsNo},
    {{D::Bangles, N, N}, &L::BraceletPercent, TintWhen::ChosenAndPositive, &L::BraceletNo},
    {{D::Armlet, N, N}, &L::HandonPercent, TintWhen::ChosenAndPositive, &L::HandsonNo},
    {{D::Crown, N, N}, &L::CrownPercent, TintWhen::ChosenAndPositive, &L::CrownNo},
    {{D::Necklace, N, N}, &L::NecklacePercent, TintWhen::ChosenAndPositive, &L::NeckLaceNo},
    {{D::NoseRing, N, N}, &L::NoseRingPercent, TintWhen::ChosenAndPositive, &L::NoseRingNo},
    {{D::Bindi, N, N}, &L::BindiPercent, TintWhen::ChosenAndPositive, &L::BindiNo},
    {{D::EyeShadow, N, N}, &L::EyeshadowPercent, TintWhen::Chosen, &L::EyeShadowNo},
    {{D::Earrings, N, N}, &L::EarringPercent, TintWhen::ChosenAndPositive, &L::EarringNo},
    {{D::CheekGlow, N, N}, &L::GlowPercent, TintWhen::ChosenAndPositive, &L::GlowNo},
};

// The second column is the page that holds the button, and a button answers touches only while
// that page is shown. Positions are points of the 768 by 1024 design frame.
constexpr CategoryButton kButtons[] = {
    {D::kDress, L::ToolsLayerDress, "btn_dressup_dress.png", 174.679f, 168.966f},
    {D::kNecklace, L::ToolsLayerNeckLack, "btn_dressup_necklace.png", 307.107f, 170.883f},
    {D::kEarrings, L::ToolsLayerEarring, "btn_dressup_earring.png", 450.004f, 150.966f},
    {D::kBangles, L::ToolsLayerBracelet, "btn_dressup_bangle.png", 575.112f, 168.966f},
    {D::kArmlet, L::ToolsLayerHandOn, "btn_dressup_armlet.png", 197.333f, 140.104f},
    {D::kHair, L::ToolsLayerHair, "btn_makeup_hairstyle.png", 377.1f, 129.425f},
    {D::kCrown, L::ToolsLayerCrown, "btn_dressup_crown.png", 552.5f, 161.06f},
};

// A thumbnail's tag is the base plus its index, and it must fall in the tag range of the same
// category in kItems. Dress 1 gets 100 + 1 = 101, the lowest tag of its range. Lists that start at
// index 0 belong to items that can be taken off: tag 300 means no bangles.
constexpr ThumbList kThumbs[] = {
    {D::kDress, 100, "thumb_dress_ (%d).png", 1, L::TotalDress, 128, 0},
    {D::kBangles, 300, "thumb_bangle_%d.png", 0, L::TotalBracelet, 125, 0},
    {D::kHair, 500, "thumb_hair_%d.png", 1, L::TotalHair, 123, -15},
    {D::kCrown, 600, "thumb_crown_%d.png", 1, L::TotalCrown, 125, 0},
    {D::kEarrings, 700, "thumb_earring_%d.png", 0, L::TotalEarring, 125, 0},
    {D::kArmlet, 800, "thumb_armlet_%d.png", 0, L::TotalHandOn, 125, 0},
    {D::kNecklace, 900, "thumb_necklace_%d.png", 0, L::TotalNeckLack, 125, 0},
};

// The null picture is not formatted, because ApplyItem looks up the sprite first and finds none
// for this id.
constexpr ItemLayer kNone{N, nullptr};
// The numbers are the lowest and highest thumbnail tag and the base to subtract, so hair tag 512
// means hair 12. Bangles, earrings, armlet and necklace can be taken off, and a tinted copy of
// them flies to the bride, which is why they name a percentage. The other rows send a sparkle and
// leave it null. The dress alone has both closing flags set: it is accepted on any page and resets
// the groom's outfit.
constexpr ItemRow kItems[] = {
    {D::kDress, 101, 150, 100, &L::DressNo,
     {{{D::Dress, "dress_%d.png"}, {D::DressFront, "dress_%d_front.png"}, {D::DressBack, "dress_%d_back.png"}}},
     false, Flight::Sparkle, D::Dress, Sy, nullptr, true, true},
    {D::kBangles, 300, 320, 300, &L::BraceletNo, {{{D::Bangles, "dressup_bangles_%d.png"}, kNone, kNone}},
     true, Flight::Copy, D::Bangles, Sy, &L::BraceletPercent, false},
    {D::kHair, 501, 529, 500, &L::HairNo,
     {{{D::HairBack, "makeup_hair_%d_back.png"}, {D::HairFront, "makeup_hair_%d.png"}, kNone}},
     false, Flight::Sparkle, D::HairFront, Sy, nullptr, false},
    {D::kCrown, 600, 617, 600, &L::CrownNo, {{{D::Crown, "makeup_crown_%d.png"}, kNone, kNone}},
     false, Flight::Sparkle, D::Crown, Sy, nullptr, false},
    {D::kEarrings, 700, 722, 700, &L::EarringNo, {{{D::Earrings, "makeup_earring_%d.png"}, kNone, kNone}},
     true, Flight::Copy, D::Earrings, Face, &L::EarringPercent, false},
    {D::kArmlet, 800, 817, 800, &L::HandsonNo, {{{D::Armlet, "dressup_armlet_%d.png"}, kNone, kNone}},
     true, Flight::Copy, D::Armlet, Sy, &L::HandonPercent, false},
    {D::kNecklace, 900, 922, 900, &L::NeckLaceNo, {{{D::Necklace, "makeup_necklace_%d.png"}, kNone, kNone}},
     true, Flight::Copy, D::Necklace, Face, &L::NecklacePercent, false},
};

// Rows that name a layer burst where that layer stands and ignore their 0, 0. Rows with N burst at
// the design point given. The earrings have two rows, so one choice bursts at both x 355.5 and x
// 449.
constexpr SparkleRow kSparkles[] = {
    {D::kDress, "SparklingDress.plist", D::Dress, 0, 0, 999},
    {D::kBangles, "Sparkling.plist", D::Bangles, 0, 0, 999},
    {D::kHair, "Sparkling.plist", D::HairFront, 0, 0, 999},
    {D::kCrown, "Sparkling.plist", D::Crown, 0, 0, 999},
    {D::kEarrings, "Sparkling.plist", N, 355.5f, 785.5f, 999},
    {D::kEarrings, "Sparkling.plist", N, 449, 785.5f, 0},
    {D::kArmlet, "Sparkling.plist", D::Armlet, 0, 0, 999},
    {D::kNecklace, "Sparkling.plist", N, 401.5f, 711, 999},
};

// build keeps a pointer to this spec, so it must outlive the scene, as this constant does. With
// nextDelay at 0 the next button replaces the scene at once instead of scheduling the change.
constexpr ItemPanelSpec kBride{
    .className = "DressupView",
    .activity = Activity::Dressup,
    .bodyImage = "dressup_char.png",
    .backgroundByWidth = false,
    .backgroundSparkles = true,
    .characterScale = 1.f,
    .breathY = 0.995f,
    .layers = kLayers,
    .tints = kTints,
    .tinterHolder = &L::huemanger1,
    .buttons = kButtons,
    .thumbs = kThumbs,
    .items = kItems,
    .sparkles = kSparkles,
    .pulse = {50, 1.f, 1.f, 0.1f, 0.91f, 0.1f},
    .slideIn = true,
    .bottomPanelBySy = false,
    .arrowY = 124.f,
    .nextArrowX = 723.f,
    .prevArrowX = 45.f,
    .arrowsAppearLate = true,
    .pauseParkedArrow = false,
    .previewParkX = 88000.f,
    .tapStopsEffects = false,
    .nextDelay = 0.f,
};

}  // namespace

eng::ScenePtr DressupView::createScene() { return flow::makeScene<DressupView>("DressupView"); }

void DressupView::init() {
  // The groom's scene is made only when the bride's is left, since build stores the callback
  // without running it. The save step goes on to the settings menu.
  build(kBride, [] { return GroomDressup::createScene(); }, [this] { getGirl(); });
}

void DressupView::getGirl() {
  const eng::Size win = look().winSizeForx;
  // The picture is 400 pixels wider than the window and just as high: a 768 by 1024 window gives
  // 1168 by 1024. Fractions of a pixel are dropped.
  auto target = eng::RenderTexture::create(static_cast<int>(win.width) + 400, static_cast<int>(win.height));
  if (!target) {
    eng::log("DressupView: no render target for the bride's picture; nothing saved");
    return;
  }
  target->setPosition(win.width / 2.f, win.height / 2.f);
  // The blink may have closed the eyes at this moment. It is not paused here, so the drawing has
  // to follow directly.
  showEyesOpen();
  target->begin();
  // Only the character layer is drawn, which leaves out the background, the panels and the
  // sparkles, all of them children of other nodes.
  target->drawNode(*characterLayer());
  target->end();
  // Written under a temporary name and renamed, so a failed write leaves no half picture.
  target->saveToFile(kGirlFile, eng::ImageFormat::PNG, true);
}
