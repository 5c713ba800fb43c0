// bench/bench_wedding.cpp — the wedding day at 768 x 1024: its build, two composed characters
// with every tint in force (sixteen and six hue programs), beside the decode of the pictures
// it shows (`ratio wedding/decode: X`); and its frame with both characters, their tints and a
// falling rose shower beside an empty scene's. The session and measurements: scene_bench.h.
#include "bench/scene_bench.h"
#include "shell/LookState.h"
#include "wedding/WeddingDay.h"

namespace {

// Every item chosen and every hue off 0, so each tinted category has its tinter.
void chooseEverything() {
  LookState& s = look();
  s.HairNo = s.CrownNo = s.EarringNo = s.NeckLaceNo = s.NoseRingNo = s.BindiNo = 2;
  s.DressNo = s.BraceletNo = s.HandsonNo = s.LipsNo = s.LensNo = s.EyeShadowNo = s.GlowNo = 2;
  s.WhichEyelash = s.EyelashNo = 2;
  s.IsEyeGlow = s.IsLipGlowApply = true;
  s.GroomHairNo = s.GroomDressNo = s.GroomEarringNo = s.GroomNeckLaceNo = s.GroomBraceletNo = s.GroomHandsonNo = 2;
  for (float LookState::*hue :
       {&LookState::Hairpercent, &LookState::CrownPercent, &LookState::EarringPercent, &LookState::NecklacePercent,
        &LookState::NoseRingPercent, &LookState::BindiPercent, &LookState::DressPercent, &LookState::BraceletPercent,
        &LookState::HandonPercent, &LookState::LipsPercent, &LookState::LensPercent, &LookState::EyebrowPercent,
        &LookState::EyeshadowPercent, &LookState::LashesPercent, &LookState::GlowPercent, &LookState::GroomHairpercent,
        &LookState::GroomDressPercent, &LookState::GroomEarringPercent, &LookState::GroomNecklacePercent,
        &LookState::GroomBraceletPercent, &LookState::GroomHandonPercent})
    s.*hue = 25.f;
}

eng::ScenePtr tintedWedding() {
  chooseEverything();
  return WeddingDay::createScene();
}

eng::ScenePtr weddingUnderRoses() {
  eng::ScenePtr scene = tintedWedding();
  if (auto* wedding = dynamic_cast<WeddingDay*>(scene->getChildren().front().get()))
    wedding->ApplyIteam(WeddingDay::kFlowers, 1);
  return scene;
}

const bool registered = [] {
  scenebench::addBuildRatio("wedding", tintedWedding);
  scenebench::addFrameTime("wedding", weddingUnderRoses);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return scenebench::main(argc, argv); }
