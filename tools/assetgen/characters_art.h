// tools/assetgen/characters_art.h — what the character drawings share: the anchor points of
// the bride's face and body and of the groom, the frame of every layer picture, and a canvas
// that draws in the game's own design coordinates.
//
// Every drawing here works in "design space": the 768 x 1024 frame of the reference picture
// with its origin at the bottom-left corner and y growing upwards, the way the scenes place
// layers. A layer picture is a window of that space centred on the point where the scene
// puts the layer, so drawing a feature at its anchor lands it on the body by construction.
//
// The make-up close-up (face space F) and the dress-up body (body space B) show one face at
// two scales: B = (F - (384, 512)) x 0.3072 + (384, 816). The "makeup_" pictures are windows
// of face space; the dress-up scene draws them at 0.3072 on their B points.
#pragma once

#include <cairo.h>

#include <string>

#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"

namespace assetgen::chars {

struct Pt {
  double x = 0, y = 0;
};
constexpr Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
constexpr Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
constexpr Pt operator*(Pt a, double k) { return {a.x * k, a.y * k}; }

constexpr double kFaceToBody = 0.3072;
constexpr Pt kFaceOrigin{384, 512};
constexpr Pt kBodyHead{384, 816};
constexpr Pt faceToBody(Pt f) { return (f - kFaceOrigin) * kFaceToBody + kBodyHead; }

// The bride's face, in face space. Mirror pairs are listed left (viewer's left) first.
enum class F {
  Axis,        // x of the face's centre line; y unused
  HeadCentre,  // centre of the face oval
  HeadSize,    // half width, half height of the face oval
  EyeL, EyeR,  // eye centres
  EyeSize,     // half width, half height of an open eye
  BrowL, BrowR,
  NoseTip,
  Nostril,     // the left nostril (viewer's right), where the nose ring hangs
  Lips,
  LipSize,     // half width, half height
  EarL, EarR,  // ear centres
  LobeL, LobeR,
  CheekL, CheekR,
  Bindi,
  Parting,     // top of the hair parting
  Chin,
  NeckBase,    // half width of the neck in x, y where it meets the shoulders
  ShoulderL, ShoulderR,
  ArmL, ArmR,  // upper arms at the bottom of the close-up
};
struct FaceAnchor {
  F id;
  Pt at;
};
constexpr FaceAnchor kFaceAnchors[] = {
    {F::Axis, {372, 0}},          {F::HeadCentre, {372, 585}},  {F::HeadSize, {205, 262}},
    {F::EyeL, {276, 586}},        {F::EyeR, {468, 586}},        {F::EyeSize, {62, 38}},
    {F::BrowL, {272, 668}},       {F::BrowR, {472, 668}},       {F::NoseTip, {372, 512}},
    {F::Nostril, {392, 505}},     {F::Lips, {372, 446}},        {F::LipSize, {58, 27}},
    {F::EarL, {166, 566}},        {F::EarR, {578, 566}},        {F::LobeL, {170, 510}},
    {F::LobeR, {574, 510}},       {F::CheekL, {258, 500}},      {F::CheekR, {486, 500}},
    {F::Bindi, {372, 712}},       {F::Parting, {372, 858}},     {F::Chin, {372, 324}},
    {F::NeckBase, {64, 215}},     {F::ShoulderL, {96, 118}},    {F::ShoulderR, {648, 118}},
    {F::ArmL, {130, 20}},         {F::ArmR, {614, 20}},
};
constexpr Pt face(F id) {
  for (const FaceAnchor& a : kFaceAnchors) {
    if (a.id == id) return a.at;
  }
  return {};
}

// The bride's body below the head, in body space.
enum class B {
  Waist,       // centre of the waist
  WaistHalf,   // half width at the waist (x)
  Hem,         // centre of the skirt's hem, and its half width in x
  HandsL, HandsR,  // the wrists of the clasped hands
  ElbowL, ElbowR,
  ArmletL, ArmletR,
  FootL, FootR,
};
struct BodyAnchor {
  B id;
  Pt at;
};
constexpr BodyAnchor kBodyAnchors[] = {
    {B::Waist, {380, 565}},    {B::WaistHalf, {46, 0}},    {B::Hem, {380, 30}},
    {B::HandsL, {362, 543}},   {B::HandsR, {411, 543}},    {B::ElbowL, {300, 600}},
    {B::ElbowR, {461, 600}},   {B::ArmletL, {306, 667.5}}, {B::ArmletR, {454.5, 667.5}},
    {B::FootL, {356, 22}},     {B::FootR, {406, 22}},
};
constexpr Pt body(B id) {
  for (const BodyAnchor& a : kBodyAnchors) {
    if (a.id == id) return a.at;
  }
  return {};
}

// The groom, in the space of his own body picture.
enum class G {
  HeadCentre, HeadSize, Eyes, EyeGap, Mouth, EarL, EarR, NeckBase, ShoulderL, ShoulderR,
  HandL, HandR, Hip, Knee, FootL, FootR,
};
struct GroomAnchor {
  G id;
  Pt at;
};
constexpr GroomAnchor kGroomAnchors[] = {
    {G::HeadCentre, {384, 866}}, {G::HeadSize, {58, 74}},     {G::Eyes, {384.15, 876.68}},
    {G::EyeGap, {23, 0}},        {G::Mouth, {384, 822}},      {G::EarL, {323, 858}},
    {G::EarR, {445, 858}},       {G::NeckBase, {26, 772}},    {G::ShoulderL, {290, 748}},
    {G::ShoulderR, {478, 748}},  {G::HandL, {296, 470}},      {G::HandR, {470, 470}},
    {G::Hip, {384, 450}},        {G::Knee, {384, 280}},       {G::FootL, {356, 62}},
    {G::FootR, {414, 62}},
};
constexpr Pt groom(G id) {
  for (const GroomAnchor& a : kGroomAnchors) {
    if (a.id == id) return a.at;
  }
  return {};
}

// Where a layer picture sits: the point the scene centres it on and its pixel size.
struct Frame {
  Pt centre;
  int w, h;
};
// The windows of face space (make-up layers).
constexpr Frame kFrameFull{{384, 512}, 768, 1024};
constexpr Frame kFrameHair{{344, 229.5}, 700, 1540};
constexpr Frame kFrameEyes{{355.5, 580}, 460, 220};
constexpr Frame kFrameBrows{{363.5, 636}, 460, 160};
constexpr Frame kFrameCheeks{{355.5, 580}, 500, 330};
constexpr Frame kFrameBindi{{355.5, 580}, 240, 380};
constexpr Frame kFrameLips{{364, 490.5}, 200, 150};
constexpr Frame kFrameCrown{{368, 700}, 480, 580};
constexpr Frame kFrameNecklace{{361.5, 68.5}, 560, 600};
constexpr Frame kFrameEarrings{{362.5, 487.5}, 580, 320};
constexpr Frame kFrameNoseRing{{436, 541.5}, 170, 200};
// The windows of body space (bride's dress-up layers).
constexpr Frame kFrameDress{{384, 468}, 460, 920};
constexpr Frame kFrameBangles{{386.5, 543}, 150, 70};
constexpr Frame kFrameArmlet{{454.5, 667.5}, 380, 64};
// The windows of the groom's space.
constexpr Frame kFrameTurban{{391.5, 843}, 240, 420};
constexpr Frame kFrameGroomDress{{421.5, 455.5}, 400, 780};
constexpr Frame kFrameGroomEyesOpen{{384.15, 876.68}, 90, 34};
constexpr Frame kFrameGroomEyesClosed{{384.46, 871.91}, 90, 34};
constexpr Frame kFrameGroomNecklace{{388, 683}, 200, 220};
constexpr Frame kFrameGroomEarring{{386.5, 838}, 170, 70};
constexpr Frame kFrameShoes{{386, 75.5}, 200, 90};
constexpr Frame kFrameHandOn{{455, 465}, 240, 440};
// The main screen's bride and her eyes (design points of the screen).
constexpr Frame kFrameTitleBride{{384, 298}, 768, 768};
constexpr Frame kFrameTitleEyes{{373, 478.5}, 200, 70};
// The main screen shows the face at half the close-up's size, eyes at the picture's point.
constexpr double kTitleScale = 0.5;

// A picture that draws in design space: the window `frame` of it, y up. `scale` and
// `origin`/`target` map the space being drawn (say face space) into the picture's space:
// a point p lands at (p - origin) x scale + target.
class Layer {
 public:
  explicit Layer(const Frame& frame);
  cairo_t* cr() const { return canvas_.cr(); }
  cairo_surface_t* surface() const { return canvas_.surface(); }
  const Frame& frame() const { return frame_; }
  // Draw the following in a space mapped by (p - origin) x scale + target; undo with restore.
  void push(Pt origin, double scale, Pt target);
  void pop();

 private:
  Frame frame_;
  Canvas canvas_;
};

// Face space drawn into body space (the dress-up head) and into the title picture.
inline void pushFaceIntoBody(Layer& l) { l.push(kFaceOrigin, kFaceToBody, kBodyHead); }

// Colours shared by several pictures.
constexpr Rgba kSkin = hex(0xE8AE84);
constexpr Rgba kSkinShade = hex(0xCF8D62);
constexpr Rgba kSkinLight = hex(0xF6CDA6);
constexpr Rgba kGroomSkin = hex(0xD89B6F);
constexpr Rgba kGold = hex(0xE8B53C);
constexpr Rgba kGoldDark = hex(0xA8741A);
constexpr Rgba kGoldLight = hex(0xFFE79A);
constexpr Rgba kPearl = hex(0xFBF4E6);
constexpr Rgba kMehndi = hex(0xA1442A);

// Gem colours the jewellery picks from, a different one for every item.
constexpr Rgba kGems[] = {hex(0xD3173A), hex(0x1B8F4A), hex(0x1C5FC9), hex(0x8E2BB5), hex(0xF2F2FF),
                          hex(0xE8641B), hex(0x17A5A8), hex(0xE0408F), hex(0x3A2A8F), hex(0x9B1B1B),
                          hex(0x6CBF3C), hex(0xF5C518)};

// Shared small shapes (y-up design space).
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void gem(cairo_t* cr, double cx, double cy, double r, Rgba c);         // faceted stone in gold
void pearl(cairo_t* cr, double cx, double cy, double r);
void goldBead(cairo_t* cr, double cx, double cy, double r);
void fillWith(cairo_t* cr, Rgba c);          // fill and keep the path
void strokeWith(cairo_t* cr, Rgba c, double width);
// A vertical gradient fill of the current path (top colour at yTop).
void vFill(cairo_t* cr, double yTop, double yBottom, Rgba top, Rgba bottom);

// The pieces of the bride's face (face space), for the close-up, the dress-up body, the
// title picture and the thumbnails.
void drawHeadSkin(cairo_t* cr);                     // face, ears, neck, shoulders, arms
void drawEyeWhites(cairo_t* cr);
void drawIrises(cairo_t* cr, int colour);           // 1..5, clipped to the eyes
void drawLashes(cairo_t* cr, int set, int item, bool open);
void drawBrows(cairo_t* cr, int style);             // 1..4: her own brow, then the pencils' brows
Rgba browColour(int pencil);                        // pencil 1..3
void drawLips(cairo_t* cr, Rgba colour);
Rgba lipstickColour(int item);                      // 1..12
void drawHairBack(cairo_t* cr, int style);          // 1..4
void drawHairFront(cairo_t* cr, int style);
void drawCrown(cairo_t* cr, int item);              // 1..10
void drawEarrings(cairo_t* cr, int item);           // 1..10
void drawNecklace(cairo_t* cr, int item);           // 1..10
void drawNoseRing(cairo_t* cr, int item);           // 1..10
void drawBindi(cairo_t* cr, int item);              // 1..10
void drawEyeShadow(cairo_t* cr, int item);          // 1..10
Rgba eyeShadowColour(int item);
void drawCheekGlow(cairo_t* cr, int item);          // 1..5
Rgba cheekColour(int item);
// The bride's body below the head (body space) and her clothes.
void drawBrideBody(cairo_t* cr);                    // skin of the whole figure, head included
void drawBrideHands(cairo_t* cr);                   // forearms and clasped hands
void drawDressBack(cairo_t* cr, int item);          // 1..15
void drawDress(cairo_t* cr, int item);
void drawDressFront(cairo_t* cr, int item);
void drawBangles(cairo_t* cr, int item);            // 1..10
void drawArmlets(cairo_t* cr, int item);            // 1..10
// The groom (groom space).
void drawGroomBody(cairo_t* cr);
void drawGroomEyes(cairo_t* cr, bool open);
void drawTurbanBack(cairo_t* cr, int item);         // 1..10
void drawTurban(cairo_t* cr, int item);
void drawGroomDress(cairo_t* cr, int item);         // 1..15
void drawGroomNecklace(cairo_t* cr, int item);      // 1..10
void drawGroomEarrings(cairo_t* cr, int item);      // 1..10
void drawShoes(cairo_t* cr, int item);              // 1..10
void drawHandOn(cairo_t* cr, int item);             // 1..5, in his hand
void drawHandOnAlone(cairo_t* cr, int item);        // the same without the hand
// The bride as the scenes compose her with item 1 of everything (body space).
void drawBrideFigure(cairo_t* cr, bool eyes);

// The groups of pictures, each adding its files to the pack.
void addFacePictures(Pack& pack);       // make-up close-up, its layers, tools and regions
void addJewellery(Pack& pack);          // bride's jewellery, hair and crowns
void addBride(Pack& pack);              // dress-up body, dresses, bangles, armlets, title bride
void addGroom(Pack& pack);
void addThumbnails(Pack& pack);

std::string numbered(const char* pattern, int n);   // printf-style "%d"
std::string numbered(const char* pattern, int a, int b);

}  // namespace assetgen::chars
