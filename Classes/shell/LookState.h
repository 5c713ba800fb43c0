// The look state: every choice the player has made this run, plus the item counts, panel
// layers, sound switches, preview flag, screen metrics and the host hand-offs. One shared
// record for the whole process; nothing of it is ever saved. Scenes read it when they are
// created and write a field at the moment the player chooses.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/math.h"

class HueManger;

struct LookState {
  // Bride item numbers (0 = none).
  int32_t HairNo = 0;   // start-up sets 1
  int32_t CrownNo = 0;
  int32_t EarringNo = 0;
  int32_t NeckLaceNo = 0;
  int32_t NoseRingNo = 0;
  int32_t BindiNo = 0;
  int32_t DressNo = 1;
  int32_t BraceletNo = 0;
  int32_t HandsonNo = 0;
  int32_t LipsNo = 1;
  int32_t LensNo = 0;
  int32_t EyeShadowNo = 0;
  int32_t GlowNo = 0;
  int32_t WhichEyelash = 1;
  int32_t EyelashNo = 1;
  int32_t WhicheyeBrow = 0;
  int32_t WhichLiner = 0;

  // Bride hue positions, 0..100.
  float Hairpercent = 0, CrownPercent = 0, EarringPercent = 0, NecklacePercent = 0,
        NoseRingPercent = 0, BindiPercent = 0, DressPercent = 0, BraceletPercent = 0,
        HandonPercent = 0, LipsPercent = 0, LensPercent = 0, EyebrowPercent = 0,
        EyeshadowPercent = 0, LashesPercent = 0, GlowPercent = 0, LinerPercent = 0;

  // Bride painting flags.
  bool IsEyeGlow = false;
  bool IsLipGlowApply = false;
  bool IsCheekGlowApply = false;

  // Groom item numbers.
  int32_t GroomHairNo = 0, GroomDressNo = 0, GroomEarringNo = 0, GroomNeckLaceNo = 0,
          GroomBraceletNo = 0, GroomHandsonNo = 0, TopNo = 0, BottomNo = 0;

  // Groom hue positions.
  float GroomHairpercent = 0, GroomDressPercent = 0, GroomEarringPercent = 0,
        GroomNecklacePercent = 0, GroomBraceletPercent = 0, GroomHandonPercent = 0, BgPercent = 0;

  // Item counts and panel layers (constants).
  static constexpr int32_t TotalHair = 4, TotalEarring = 10, TotalNeckLack = 10, TotalNosering = 10,
                           TotalBindi = 10, TotalEyeColor = 5, TotalEyeBrow = 3, TotalEyeShadow = 10,
                           TotalCrown = 10, TotalDress = 15, TotalBracelet = 10, TotalHandOn = 10;
  static constexpr int32_t TotalToolsLayer = 2, ToolsLayerDress = 1, ToolsLayerBracelet = 1,
                           ToolsLayerEarring = 1, ToolsLayerNeckLack = 1, ToolsLayerHair = 2,
                           ToolsLayerCrown = 2, ToolsLayerHandOn = 2;

  // Sound switches and preview.
  bool IsBgMusic = true;
  bool isEffectOn = true;
  bool isPreviewOn = false;

  // Screen metrics, set once at start.
  eng::Size winSizeForx;
  float ScaleForX = 0;
  float ScaleForY = 0;
  bool isIphone = false;

  // The last tinter each dressing scene created (they live for the whole process).
  HueManger* huemanger = nullptr;
  HueManger* huemanger1 = nullptr;
  HueManger* huemanger333 = nullptr;

  // Host hand-offs. zipFlag is written by the host's unpack callback, possibly on another
  // thread, and read and cleared by the splash on the main thread.
  std::atomic<int32_t> zipFlag{0};
  float scaleRatio = 0;
};

// The one shared record.
LookState& look();
// Back to the initial values (a fresh process), for tests.
void resetLookState();
// Every variable as (name, value text), in the order above, for the headless player's dump.
std::vector<std::pair<std::string, std::string>> describeLookState();
