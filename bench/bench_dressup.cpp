// bench/bench_dressup.cpp — the two dress-ups at 768 x 1024: each scene's build beside the
// raw decode of the pictures it shows (`ratio dressup/decode: X`, `ratio groom/decode: X`),
// and the bride's median frame with every layer of hers tinted beside an empty scene's.
// The shared session and measurements are in scene_bench.h.
#include "bench/scene_bench.h"
#include "dressup/DressupView.h"
#include "groom/GroomDressup.h"
#include "shell/LookState.h"

namespace {

// Every item chosen and every hue off zero, so each tint row of the bride applies and
// every layer draws through its own program state.
eng::ScenePtr tintedBride() {
  LookState& s = look();
  for (int32_t LookState::*n : {&LookState::CrownNo, &LookState::EarringNo, &LookState::NeckLaceNo,
                                &LookState::NoseRingNo, &LookState::BindiNo, &LookState::BraceletNo,
                                &LookState::HandsonNo, &LookState::LensNo, &LookState::EyeShadowNo,
                                &LookState::GlowNo})
    s.*n = 2;
  for (float LookState::*hue : {&LookState::Hairpercent, &LookState::CrownPercent, &LookState::EarringPercent,
                                &LookState::NecklacePercent, &LookState::NoseRingPercent, &LookState::BindiPercent,
                                &LookState::DressPercent, &LookState::BraceletPercent, &LookState::HandonPercent,
                                &LookState::LipsPercent, &LookState::LensPercent, &LookState::EyebrowPercent,
                                &LookState::EyeshadowPercent, &LookState::LashesPercent, &LookState::GlowPercent,
                                &LookState::BgPercent})
    s.*hue = 30.f;
  s.IsEyeGlow = true;
  s.IsLipGlowApply = true;
  return DressupView::createScene();
}

const bool registered = [] {
  scenebench::addBuildRatio("dressup", [] { return DressupView::createScene(); });
  scenebench::addBuildRatio("groom", [] { return GroomDressup::createScene(); });
  scenebench::addFrameTime("dressup tinted", tintedBride);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return scenebench::main(argc, argv); }
