// The character composer: rebuilds the bride or the groom, as the earlier activities styled
// them, from the look state and the painted-feature files alone. Each character is a stack of
// picture layers in one container layer, built from one table per character; what differs
// between the scenes that show them (parent, depth, offset, breathing, tints) is a
// ComposeOptions; the screen metrics come from the look state. The composer only reads the look state and keeps nothing once it returns:
// the caller owns the container through its parent and may keep the layer handles.
#pragma once

#include <array>
#include <memory>

#include "engine/scene/sprite.h"
#include "shell/LookState.h"

class HueManger;

namespace composer {

// The bride's layers, in their drawing order.
enum class BrideLayer {
  DressBack, HairBack, Body, Dress, Armlet, Necklace, Earring, EyeShadow, EyeShadowGlow,
  CheekGlow, EyeBack, EyeColour, OpenLashes, ClosedLashes, Lips, LipGlow, Eyebrows, Hair,
  NoseRing, BodyFront, Bangles, Crown, DressFront, Bindi, kCount
};

// The groom's layers, in their drawing order.
enum class GroomLayer {
  TurbanBack, Body, OpenEyes, ClosedEyes, Dress, Shoes, HandOrnament, Necklace, Turban,
  Earring, kCount
};

constexpr int kMaxLayers = static_cast<int>(BrideLayer::kCount);

struct ComposeOptions {
  eng::Node* parent = nullptr;
  int z = 0;
  eng::Vec2 offset;   // design points; the container stands at offset x (sx, sy)
  bool breathing = true;
  bool tints = true;
  // The caller's hidden "Default~ipad.png" frame: layer places are its own points.
  const eng::Node* reference = nullptr;
};

struct ComposedCharacter {
  std::shared_ptr<eng::Layer> container;
  // By layer; null where the look state makes no layer (the lip glow without gloss).
  std::array<eng::SpritePtr, kMaxLayers> layers{};
  // By layer; the tinter the layer draws through, null where it is not tinted.
  std::array<HueManger*, kMaxLayers> tinters{};
  // How many tinters this composition made (one per tinted category).
  int tinterCount = 0;

  eng::Sprite* layer(BrideLayer id) const { return layers[static_cast<size_t>(id)].get(); }
  eng::Sprite* layer(GroomLayer id) const { return layers[static_cast<size_t>(id)].get(); }
  HueManger* tinter(BrideLayer id) const { return tinters[static_cast<size_t>(id)]; }
  HueManger* tinter(GroomLayer id) const { return tinters[static_cast<size_t>(id)]; }
};

// The painted features the make-up leaves in the writable directory.
constexpr const char* kPaintedEyebrows = "eyebrowmakeup.png";
constexpr const char* kPaintedLips = "lipsmakeup.png";

ComposedCharacter composeBride(const LookState& state, const ComposeOptions& options);
ComposedCharacter composeGroom(const LookState& state, const ComposeOptions& options);

// The breathing's timing (the blink is the toolkit's eyeBlink).
constexpr float kBreathHalfSeconds = 2.f;
constexpr float kContainerScale = 0.8f;
constexpr float kBreathInScaleY = 0.795f;

}  // namespace composer
