/*
 * Reads skeleton JSON into SkeletonData, replacing names of bones and slots by indexes as it goes.
 * parseSkeletonJson checks the scale and the nesting, parses the text, then runs the readers in a
 * fixed order: bones, slots, skin, animations, because each looks up names stored by those before
 * it. The readers share one SkeletonData and report trouble by throwing Fault, which ends the load
 * with one log line and an empty result. Lengths are multiplied by the scale here, so users of the
 * data need not know it.
 */
#include "engine/skeleton/skeleton_data.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace eng {
namespace {

// Keys in file order, so animations() lists them as written.
using Json = nlohmann::ordered_json;

constexpr int kMaxDepth = 64;   // the subset never nests deeper than 7

// Reading stops at the first fault with its reason; parseSkeletonJson turns it into the log line.
struct Fault {
  std::string why;
};

// The deepest nesting of arrays and objects, found before parsing so that a hostile file
// cannot make the parser or the destructor recurse deeply.
int nestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inString) {
      // Steps over the escaped character, so that \" does not end the string and brackets after it
      // are not counted.
      if (ch == '\\') ++i;
      else if (ch == '"') inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return deepest;
}

// A missing key and a null both give the fallback, while a value of another type is a fault.
// Callers pass the neutral value as fallback: 0 for positions and angles, 1 for scales.
float number(const Json& object, const char* key, float fallback, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  if (!it->is_number()) throw Fault{where + ": " + key + " is not a number"};
  const float v = float(it->get<double>());
  // Tested after narrowing to float, because a number such as 1e39 is finite as a double but too
  // big for a float.
  if (!std::isfinite(v)) throw Fault{where + ": " + key + " is not finite"};
  return v;
}

// An absent optional text comes back empty, and the callers take empty to mean not given. The
// required flag rejects a missing or null value, not an empty string.
std::string text(const Json& object, const char* key, const std::string& where, bool required) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    if (required) throw Fault{where + ": no " + key};
    return {};
  }
  if (!it->is_string()) throw Fault{where + ": " + key + " is not a string"};
  return it->get<std::string>();
}

// Finds a key and checks its kind through the given member function. Null means absent, which
// callers treat as nothing to read. The pointer leads into the parsed document and is good only
// while that document lives.
const Json* member(const Json& object, const char* key, bool (Json::*isKind)() const noexcept,
                   const char* kind, const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  if (!((*it).*isKind)()) throw Fault{where + ": " + key + " is not " + kind};
  return &*it;
}
const Json* array(const Json& o, const char* key, const std::string& where) {
  return member(o, key, &Json::is_array, "an array", where);
}
const Json* object(const Json& o, const char* key, const std::string& where) {
  return member(o, key, &Json::is_object, "an object", where);
}

// Needed before looking up keys: find on a value that is not an object reports the key as absent,
// so a stray number in the bones list would look like a bone without a name, and a stray number
// among keys like a key full of defaults.
void requireObject(const Json& j, const std::string& where) {
  if (!j.is_object()) throw Fault{where + " is not an object"};
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "RRGGBBAA" (or "RRGGBB", opaque).
Color4F color(const std::string& hex, const std::string& where) {
  if (hex.size() != 8 && hex.size() != 6) throw Fault{where + ": colour " + hex + " is not RRGGBBAA"};
  // Alpha starts at 1 and six digits leave it so. "FF8000" gives 1, 128/255 (about 0.502), 0 and
  // alpha 1.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) throw Fault{where + ": colour " + hex + " is not RRGGBBAA"};
    c[i / 2] = float(hi * 16 + lo) / 255.f;
  }
  return {c[0], c[1], c[2], c[3]};
}

Curve curve(const Json& key) {
  const auto it = key.find("curve");
  // Whatever is not the text "stepped" is read as linear, including curves given as arrays of
  // numbers.
  return it != key.end() && it->is_string() && *it == "stepped" ? Curve::Stepped : Curve::Linear;
}

// Key times: present or 0, never negative, never going back.
float keyTime(const Json& key, float previous, const std::string& where) {
  requireObject(key, where);
  const float t = number(key, "time", 0.f, where);
  if (t < 0.f) throw Fault{where + ": negative time"};
  // Equal times pass: 0, 0.5, 0.5 is accepted. A key without a time counts as 0, so after a key at
  // 0.5 it is a fault.
  if (t < previous) throw Fault{where + ": time goes back"};
  return t;
}

// Stores bones so that a parent's index is lower than its child's. The parent is looked up before
// the bone itself is added, so a bone cannot name itself or a later one, and no cycle can form.
// Code that walks the list from the front therefore meets parents first.
void readBones(const Json& root, float scale, SkeletonData& d) {
  const Json* bones = array(root, "bones", "skeleton");
  if (!bones || bones->empty()) throw Fault{"no bones"};
  for (size_t i = 0; i < bones->size(); ++i) {
    const Json& b = (*bones)[i];
    const std::string where = "bone " + std::to_string(i);
    requireObject(b, where);
    BoneData bone;
    bone.name = text(b, "name", where, true);
    if (d.findBone(bone.name) >= 0) throw Fault{where + ": name " + bone.name + " used twice"};
    const std::string parent = text(b, "parent", where, false);
    if (!parent.empty()) {
      bone.parent = d.findBone(parent);
      if (bone.parent < 0) throw Fault{"bone " + bone.name + ": parent " + parent + " is not an earlier bone"};
    }
    // The scale applies to lengths alone; rotation and scaleX/scaleY are free of units and stay as
    // written.
    bone.x = number(b, "x", 0.f, where) * scale;
    bone.y = number(b, "y", 0.f, where) * scale;
    bone.rotation = number(b, "rotation", 0.f, where);
    bone.scaleX = number(b, "scaleX", 1.f, where);
    bone.scaleY = number(b, "scaleY", 1.f, where);
    bone.length = number(b, "length", 0.f, where) * scale;
    d.bones.push_back(std::move(bone));
  }
}

void readSlots(const Json& root, SkeletonData& d) {
  const Json* slots = array(root, "slots", "skeleton");
  if (!slots) return;
  for (size_t i = 0; i < slots->size(); ++i) {
    const Json& s = (*slots)[i];
    const std::string where = "slot " + std::to_string(i);
    requireObject(s, where);
    SlotData slot;
    slot.name = text(s, "name", where, true);
    if (d.findSlot(slot.name) >= 0) throw Fault{where + ": name " + slot.name + " used twice"};
    const std::string bone = text(s, "bone", where, true);
    slot.bone = d.findBone(bone);
    if (slot.bone < 0) throw Fault{"slot " + slot.name + ": no bone " + bone};
    slot.attachment = text(s, "attachment", where, false);
    const std::string c = text(s, "color", where, false);
    // Without a colour in the file the slot keeps the default of SlotData.
    if (!c.empty()) slot.color = color(c, "slot " + slot.name);
    d.slots.push_back(std::move(slot));
  }
}

void readSkin(const Json& root, float scale, SkeletonData& d) {
  // Gives one list per slot, even when the file has no skins, so the skin can be indexed by slot.
  // This is why the slots must be read first.
  d.skin.assign(d.slots.size(), {});
  const Json* skins = object(root, "skins", "skeleton");
  if (!skins) return;
  const Json* skin = object(*skins, "default", "skins");
  if (!skin) return;
  for (const auto& [slotName, attachments] : skin->items()) {
    const int slot = d.findSlot(slotName);
    if (slot < 0) throw Fault{"skin: no slot " + slotName};
    requireObject(attachments, "skin slot " + slotName);
    for (const auto& [name, a] : attachments.items()) {
      const std::string where = "attachment " + slotName + "/" + name;
      requireObject(a, where);
      const std::string type = text(a, "type", where, false);
      // Leaving these out means findAttachment returns null for their names, and the drawing code
      // passes over such slots.
      if (!type.empty() && type != "region") continue;   // meshes and others are not drawn
      RegionAttachmentData att;
      att.name = name;
      att.path = text(a, "path", where, false);
      // The region name is taken from path, then name, then the attachment's own key. With key
      // "arm" and name "arm_l" but no path, the region sought is "arm_l".
      if (att.path.empty()) att.path = text(a, "name", where, false);
      if (att.path.empty()) att.path = name;
      att.x = number(a, "x", 0.f, where) * scale;
      att.y = number(a, "y", 0.f, where) * scale;
      att.rotation = number(a, "rotation", 0.f, where);
      att.scaleX = number(a, "scaleX", 1.f, where);
      att.scaleY = number(a, "scaleY", 1.f, where);
      att.width = number(a, "width", 0.f, where) * scale;
      att.height = number(a, "height", 0.f, where) * scale;
      if (att.width < 0.f || att.height < 0.f) throw Fault{where + ": negative size"};
      d.skin[size_t(slot)].push_back(std::move(att));
    }
  }
}

// Makes a separate timeline for each of the three kinds a bone has keys for, and raises the
// animation's duration to cover them. An unknown bone fails the whole load.
void readBoneTimelines(const Json& bones, float scale, const std::string& anim, SkeletonData& d, AnimationData& a) {
  for (const auto& [boneName, timelines] : bones.items()) {
    const int bone = d.findBone(boneName);
    if (bone < 0) throw Fault{"animation " + anim + ": no bone " + boneName};
    requireObject(timelines, "animation " + anim + " bone " + boneName);
    const struct { const char* key; BoneTimeline::Kind kind; } kinds[] = {
        {"rotate", BoneTimeline::Kind::Rotate},
        {"translate", BoneTimeline::Kind::Translate},
        {"scale", BoneTimeline::Kind::Scale},
    };
    for (const auto& k : kinds) {
      const std::string where = "animation " + anim + " bone " + boneName + " " + k.key;
      const Json* keys = array(timelines, k.key, where);
      // Skipping empty lists here means a stored bone timeline has at least one key.
      if (!keys || keys->empty()) continue;
      BoneTimeline t;
      t.bone = bone;
      t.kind = k.kind;
      float previous = 0.f;
      for (const Json& key : *keys) {
        BoneKey bk;
        // The new time is also kept as previous, which is what the next key is checked against.
        bk.time = previous = keyTime(key, previous, where);
        bk.curve = curve(key);
        switch (k.kind) {
          case BoneTimeline::Kind::Rotate:
            // The rotation may be stored under either key name; angle is preferred when both are
            // present, and 0 is used when neither is.
            bk.a = key.contains("angle") ? number(key, "angle", 0.f, where) : number(key, "value", 0.f, where);
            break;
          case BoneTimeline::Kind::Translate:
            // Offsets are lengths and take the skeleton's scale. The factors of a scale key below
            // do not, and they default to 1 so that a key naming one axis leaves the other alone.
            bk.a = number(key, "x", 0.f, where) * scale;
            bk.b = number(key, "y", 0.f, where) * scale;
            break;
          case BoneTimeline::Kind::Scale:
            bk.a = number(key, "x", 1.f, where);
            bk.b = number(key, "y", 1.f, where);
            break;
        }
        // The duration ends up as the latest key time of the bone and slot timelines: with a last
        // rotation key at 0.8 and a last colour key at 1.2 it is 1.2.
        a.duration = std::max(a.duration, bk.time);
        t.keys.push_back(bk);
      }
      a.bones.push_back(std::move(t));
    }
  }
}

void readSlotTimelines(const Json& slots, const std::string& anim, SkeletonData& d, AnimationData& a) {
  for (const auto& [slotName, timelines] : slots.items()) {
    const int slot = d.findSlot(slotName);
    if (slot < 0) throw Fault{"animation " + anim + ": no slot " + slotName};
    const std::string where = "animation " + anim + " slot " + slotName;
    requireObject(timelines, where);
    SlotTimelines t;
    t.slot = slot;
    if (const Json* keys = array(timelines, "attachment", where)) {
      float previous = 0.f;
      for (const Json& key : *keys) {
        AttachmentKey ak;
        ak.time = previous = keyTime(key, previous, where + " attachment");
        // A missing or null name becomes an empty one, and a slot with an empty attachment is not
        // drawn.
        ak.name = text(key, "name", where + " attachment", false);
        a.duration = std::max(a.duration, ak.time);
        t.attachment.push_back(std::move(ak));
      }
    }
    for (const char* kind : {"color", "rgba"}) {
      const Json* keys = array(timelines, kind, where);
      if (!keys) continue;
      float previous = 0.f;
      for (const Json& key : *keys) {
        ColorKey ck;
        ck.time = previous = keyTime(key, previous, where + " " + kind);
        ck.color = color(text(key, "color", where + " " + kind, true), where);
        ck.curve = curve(key);
        a.duration = std::max(a.duration, ck.time);
        t.color.push_back(ck);
      }
    }
    // A slot entry is kept if it has at least one kind of key, so either list alone may be empty.
    if (!t.attachment.empty() || !t.color.empty()) a.slots.push_back(std::move(t));
  }
}

void readAnimations(const Json& root, float scale, SkeletonData& d) {
  const Json* animations = object(root, "animations", "skeleton");
  if (!animations) return;
  for (const auto& [name, body] : animations->items()) {
    requireObject(body, "animation " + name);
    AnimationData a;
    a.name = name;
    if (const Json* bones = object(body, "bones", "animation " + name)) readBoneTimelines(*bones, scale, name, d, a);
    if (const Json* slots = object(body, "slots", "animation " + name)) readSlotTimelines(*slots, name, d, a);
    // An animation without timelines is still stored, so it can be found by name and listed.
    d.animations.push_back(std::move(a));
  }
}

}  // namespace

// Searches from the front and gives -1 when absent. While the bones are being read it sees just
// those stored so far, which is what readBones relies on for its duplicate and parent checks.
int SkeletonData::findBone(std::string_view name) const {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (bones[i].name == name) return int(i);
  }
  return -1;
}

int SkeletonData::findSlot(std::string_view name) const {
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].name == name) return int(i);
  }
  return -1;
}

int SkeletonData::findAnimation(std::string_view name) const {
  for (size_t i = 0; i < animations.size(); ++i) {
    if (animations[i].name == name) return int(i);
  }
  return -1;
}

const RegionAttachmentData* SkeletonData::findAttachment(int slot, std::string_view name) const {
  // Covers an index of -1 as well as data without a skin. A pointer returned below leads into the
  // skin list and lasts as long as that list is unchanged.
  if (slot < 0 || size_t(slot) >= skin.size()) return nullptr;
  for (const RegionAttachmentData& a : skin[size_t(slot)]) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

SkeletonData parseSkeletonJson(std::string_view source, float scale, const std::string& nameForLog) {
  auto damaged = [&](const std::string& why) {
    log("skeleton: %s: %s; the skeleton is empty", nameForLog.c_str(), why.c_str());
    return SkeletonData{};
  };
  // The finite test is needed beside the comparison, since NaN <= 0 is false and would pass. A
  // positive scale also keeps the sign of sizes, which readSkin tests after scaling.
  if (!std::isfinite(scale) || scale <= 0.f) return damaged("scale " + std::to_string(scale) + " is not positive");
  // Has to come before the parse, which is the step that would recurse.
  if (nestingDepth(source) > kMaxDepth) return damaged("nested too deeply");
  try {
    // The last argument turns off exceptions for syntax errors; the result is then marked as
    // discarded, which the next line tests.
    const Json root = Json::parse(source.begin(), source.end(), nullptr, false);
    if (root.is_discarded()) return damaged("not JSON");
    if (!root.is_object()) return damaged("the top level is not an object");
    SkeletonData d;
    readBones(root, scale, d);
    readSlots(root, d);
    readSkin(root, scale, d);
    readAnimations(root, scale, d);
    // Set after the readers have finished, so data that stopped halfway is not marked valid.
    d.valid = true;
    return d;
  } catch (const Fault& f) {
    // Fault does not derive from std::exception, so it needs this handler of its own; the one
    // below takes what the libraries throw.
    return damaged(f.why);
  } catch (const std::exception& e) {
    return damaged(e.what());
  }
}

}  // namespace eng
