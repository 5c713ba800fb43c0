// engine/skeleton/skeleton_data.h — a skeleton as read from its JSON file: bones in
// parent-first order, slots in drawing order, the default skin's region attachments and the
// animations with their timelines. Reading is a pure function from text to a struct (no GL),
// so the fuzzer and the tests call it directly. FORMAT.md lists exactly what is read.
// A damaged file logs one line naming it and comes back with `valid` false.
// Depends on: base, nlohmann-json.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace eng {

struct BoneData {
  std::string name;
  int parent = -1;   // index of an earlier bone, -1 for a root
  float x = 0.f, y = 0.f, rotation = 0.f;   // rotation in degrees, counter-clockwise
  float scaleX = 1.f, scaleY = 1.f, length = 0.f;
};

struct SlotData {
  std::string name;
  int bone = 0;
  std::string attachment;   // shown in the setup pose; empty: none
  Color4F color;            // straight alpha
};

struct RegionAttachmentData {
  std::string name;   // the key under its slot
  std::string path;   // the atlas region (the name when the file gives none)
  float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f;
  float width = 0.f, height = 0.f;
};

// A curve between one key and the next.
enum class Curve { Linear, Stepped };

struct BoneKey {
  float time = 0.f;
  float a = 0.f, b = 0.f;   // rotate: angle in a; translate and scale: x in a, y in b
  Curve curve = Curve::Linear;
};

struct BoneTimeline {
  enum class Kind { Rotate, Translate, Scale };
  int bone = 0;
  Kind kind = Kind::Rotate;
  std::vector<BoneKey> keys;   // times ascending
};

struct AttachmentKey {
  float time = 0.f;
  std::string name;   // empty: the slot shows nothing
};

struct ColorKey {
  float time = 0.f;
  Color4F color;
  Curve curve = Curve::Linear;
};

struct SlotTimelines {
  int slot = 0;
  std::vector<AttachmentKey> attachment;
  std::vector<ColorKey> color;
};

struct AnimationData {
  std::string name;
  float duration = 0.f;   // the latest key time
  std::vector<BoneTimeline> bones;
  std::vector<SlotTimelines> slots;
};

struct SkeletonData {
  bool valid = false;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  // The default skin: for each slot (by index), its attachments.
  std::vector<std::vector<RegionAttachmentData>> skin;
  std::vector<AnimationData> animations;   // in file order

  int findBone(std::string_view name) const;        // -1 when absent
  int findSlot(std::string_view name) const;
  int findAnimation(std::string_view name) const;
  const RegionAttachmentData* findAttachment(int slot, std::string_view name) const;
};

// `scale` multiplies every length: bone positions and lengths, attachment offsets and sizes,
// and translate keys. Never throws.
SkeletonData parseSkeletonJson(std::string_view text, float scale, const std::string& nameForLog);

}  // namespace eng
