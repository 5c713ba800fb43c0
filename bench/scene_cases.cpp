/*
 * Fills the shared look state with chosen items and non-zero hues, then creates a game scene on
 * top of it. The state is written before createScene() in each function and is left changed
 * afterwards, so a caller that needs the start-up look has to reset it. The rose variant builds on
 * the tinted wedding and adds to the finished scene.
 */
#include "bench/scene_cases.h"

#include "dressup/DressupView.h"
#include "shell/LookState.h"
#include "wedding/WeddingDay.h"

namespace scenecases {

eng::ScenePtr tintedBride() {
  LookState& s = look();
  // Pointers to members let one loop set many separate fields; a new item field has to be added to
  // the list to take part.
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

eng::ScenePtr tintedWedding() {
  LookState& s = look();
  s.HairNo = s.CrownNo = s.EarringNo = s.NeckLaceNo = s.NoseRingNo = s.BindiNo = 2;
  s.DressNo = s.BraceletNo = s.HandsonNo = s.LipsNo = s.LensNo = s.EyeShadowNo = s.GlowNo = 2;
  s.WhichEyelash = s.EyelashNo = 2;
  s.IsEyeGlow = s.IsLipGlowApply = true;
  s.GroomHairNo = s.GroomDressNo = s.GroomEarringNo = s.GroomNeckLaceNo = s.GroomBraceletNo = s.GroomHandsonNo = 2;
  // The bride's hues and the groom's share one value, 25, in a single list.
  for (float LookState::*hue :
       {&LookState::Hairpercent, &LookState::CrownPercent, &LookState::EarringPercent, &LookState::NecklacePercent,
        &LookState::NoseRingPercent, &LookState::BindiPercent, &LookState::DressPercent, &LookState::BraceletPercent,
        &LookState::HandonPercent, &LookState::LipsPercent, &LookState::LensPercent, &LookState::EyebrowPercent,
        &LookState::EyeshadowPercent, &LookState::LashesPercent, &LookState::GlowPercent, &LookState::GroomHairpercent,
        &LookState::GroomDressPercent, &LookState::GroomEarringPercent, &LookState::GroomNecklacePercent,
        &LookState::GroomBraceletPercent, &LookState::GroomHandonPercent})
    s.*hue = 25.f;
  return WeddingDay::createScene();
}

eng::ScenePtr weddingUnderRoses() {
  eng::ScenePtr scene = tintedWedding();
  // The scene must have at least one child, and the wedding layer must be the first. If that child
  // has another type, the scene is returned without the shower.
  if (auto* wedding = dynamic_cast<WeddingDay*>(scene->getChildren().front().get()))
    wedding->ApplyIteam(WeddingDay::kFlowers, 1);
  return scene;
}

}  // namespace scenecases
