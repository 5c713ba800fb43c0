// Feeds arbitrary text to the skeleton JSON reader, then plays every animation it accepted
// for a few steps, so the pose and the tracks see whatever the reader let through.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/skeleton/skeleton_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    eng::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  auto d = std::make_shared<eng::SkeletonData>(
      eng::parseSkeletonJson(std::string_view(reinterpret_cast<const char*>(data), size), 1.f, "fuzz.json"));
  if (!d->valid) return 0;
  for (const eng::BoneData& b : d->bones) {
    if (b.parent >= 0 && &d->bones[size_t(b.parent)] >= &b) __builtin_trap();   // parents come first
  }
  for (const eng::SlotData& s : d->slots) {
    if (s.bone < 0 || size_t(s.bone) >= d->bones.size()) __builtin_trap();
  }
  if (d->skin.size() != d->slots.size()) __builtin_trap();
  eng::SkeletonState state(d);
  const size_t animations = d->animations.size() < 8 ? d->animations.size() : 8;
  for (size_t i = 0; i < animations; ++i) {
    const std::string& name = d->animations[i].name;
    if (!std::isfinite(d->animations[i].duration) || d->animations[i].duration < 0.f) __builtin_trap();
    state.setAnimation(0, name, i % 2 == 0);
    state.addAnimation(0, name, true, 0.1f);
    for (int k = 0; k < 4; ++k) state.update(0.3f);
    state.currentAnimation(0);
  }
  volatile float sum = 0.f;
  for (const eng::Affine& w : state.boneWorld()) sum = sum + w.tx + w.ty;
  for (const auto& s : state.slots()) sum = sum + s.color.a + float(s.attachment.size());
  return 0;
}
