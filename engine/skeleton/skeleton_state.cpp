/*
 * Drives a skeleton's pose from numbered animation tracks. Setting, queueing and advancing change
 * only the track list; pose() then rebuilds everything readers see, going from setup values
 * through the playing tracks to the final bone matrices. The key lookup and sampling helpers feed
 * it, and need each key list sorted by time.
 */
#include "engine/skeleton/skeleton_state.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// The index of the last key at or before t, or -1 when t is before the first key.
template <class Key>
int keyAt(const std::vector<Key>& keys, float t) {
  // Finds the first key later than t and steps back one, so of several keys at one time the last
  // wins: times 0, 1, 1, 2 at t = 1 give index 2.
  const auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  return int(it - keys.begin()) - 1;
}

// How far between key i and key i + 1 the time lies (0 for a stepped key).
template <class Key>
float between(const std::vector<Key>& keys, int i, float t) {
  if (keys[size_t(i)].curve == Curve::Stepped) return 0.f;
  const float span = keys[size_t(i) + 1].time - keys[size_t(i)].time;
  return span > 0.f ? (t - keys[size_t(i)].time) / span : 1.f;
}

void sample(const std::vector<BoneKey>& keys, float t, float& a, float& b) {
  int i = keyAt(keys, t);
  if (i < 0) i = 0;   // before the first key: its value
  const BoneKey& k = keys[size_t(i)];
  // The last key has no successor to blend with, so its value holds from there on.
  if (size_t(i) + 1 == keys.size()) {
    a = k.a;
    b = k.b;
    return;
  }
  const BoneKey& n = keys[size_t(i) + 1];
  const float f = between(keys, i, t);
  a = k.a + (n.a - k.a) * f;
  b = k.b + (n.b - k.b) * f;
}

Color4F sample(const std::vector<ColorKey>& keys, float t) {
  int i = std::max(0, keyAt(keys, t));
  const Color4F& c = keys[size_t(i)].color;
  if (size_t(i) + 1 == keys.size()) return c;
  const Color4F& n = keys[size_t(i) + 1].color;
  const float f = between(keys, i, t);
  return {c.r + (n.r - c.r) * f, c.g + (n.g - c.g) * f, c.b + (n.b - c.b) * f, c.a + (n.a - c.a) * f};
}

}  // namespace

// Null data becomes an empty skeleton, so data_ can be dereferenced everywhere; posing here fills
// the outputs before the first update.
SkeletonState::SkeletonState(std::shared_ptr<const SkeletonData> data)
    : data_(data ? std::move(data) : std::make_shared<const SkeletonData>()) {
  pose();
}

bool SkeletonState::setAnimation(int track, std::string_view name, bool loop) {
  const int animation = data_->findAnimation(name);
  if (track < 0 || track >= kMaxTracks || animation < 0) return false;
  if (size_t(track) >= tracks_.size()) tracks_.resize(size_t(track) + 1);
  Track& t = tracks_[size_t(track)];
  t.playing = true;
  t.current = Entry{animation, loop, 0.0};
  t.time = 0.0;
  // Queued start times were measured against the replaced entry's clock, so they mean nothing now.
  t.queue.clear();
  pose();
  return true;
}

// Gives the end on the clock of the entry that the next one will follow; a queued entry counts one
// duration, since its clock restarts at 0. A looping 2 s entry at 5 s ends at 2 * ceil(2.5) = 6; a
// finished non-looping one ends now. The track must be playing or have a queue.
float SkeletonState::entryEnd(const Track& t) const {
  if (!t.queue.empty()) return data_->animations[size_t(t.queue.back().animation)].duration;
  const float d = data_->animations[size_t(t.current.animation)].duration;
  if (!t.current.loop) return std::max(d, float(t.time));
  if (d <= 0.f) return float(t.time);
  return d * std::max(1.f, std::ceil(float(t.time) / d));
}

bool SkeletonState::addAnimation(int track, std::string_view name, bool loop, float delay) {
  const int animation = data_->findAnimation(name);
  if (track < 0 || track >= kMaxTracks || animation < 0 || !std::isfinite(delay)) return false;
  if (size_t(track) >= tracks_.size()) tracks_.resize(size_t(track) + 1);
  Track& t = tracks_[size_t(track)];
  delay = std::max(0.f, delay);
  if (!t.playing && t.queue.empty()) {
    t.time = 0.0;   // an idle track starts counting now
    t.queue.push_back(Entry{animation, loop, delay});
  } else {
    t.queue.push_back(Entry{animation, loop, double(entryEnd(t)) + delay});
  }
  // An undelayed entry on an idle track starts at once; the zero step moves no clock forward. On a
  // playing track, a due entry waits for the next update.
  if (!t.playing && t.queue.front().after <= 0.0) update(0.f);
  return true;
}

std::string SkeletonState::currentAnimation(int track) const {
  if (track < 0 || size_t(track) >= tracks_.size() || !tracks_[size_t(track)].playing) return {};
  return data_->animations[size_t(tracks_[size_t(track)].current.animation)].name;
}

void SkeletonState::update(float dt) {
  // The negated comparison also catches NaN.
  if (!(dt >= 0.f) || !std::isfinite(dt)) dt = 0.f;
  for (Track& t : tracks_) {
    if (!t.playing && t.queue.empty()) continue;
    t.time += dt;
    // One long step can pass several entries: starts at 1 and 0.5 with 2 s elapsed leave 0.5 s in
    // the second.
    while (!t.queue.empty() && t.time >= t.queue.front().after) {
      t.time -= t.queue.front().after;
      t.current = t.queue.front();
      t.playing = true;
      t.queue.erase(t.queue.begin());
    }
  }
  pose();
}

void SkeletonState::pose() {
  const SkeletonData& d = *data_;
  local_.resize(d.bones.size());
  for (size_t i = 0; i < d.bones.size(); ++i) {
    const BoneData& b = d.bones[i];
    local_[i] = Local{b.x, b.y, b.rotation, b.scaleX, b.scaleY};
  }
  slots_.resize(d.slots.size());
  for (size_t i = 0; i < d.slots.size(); ++i) {
    slots_[i].attachment.assign(d.slots[i].attachment);   // reuses the string's storage
    slots_[i].color = d.slots[i].color;
  }

  for (const Track& track : tracks_) {
    if (!track.playing) continue;
    const AnimationData& a = d.animations[size_t(track.current.animation)];
    float t = float(track.time);
    // At 5 s, a 2 s animation samples at 1 when looping and at 2 otherwise. Zero duration avoids
    // fmod, which would give NaN.
    t = track.current.loop && a.duration > 0.f ? std::fmod(t, a.duration) : std::min(t, a.duration);
    for (const BoneTimeline& tl : a.bones) {
      float x, y;
      sample(tl.keys, t, x, y);
      const BoneData& setup = d.bones[size_t(tl.bone)];
      Local& bone = local_[size_t(tl.bone)];
      switch (tl.kind) {
        // Offsets apply to the setup value, not to the running one, so tracks don't add up: setup
        // 10 with keys 20, then 5, ends at 15.
        case BoneTimeline::Kind::Rotate: bone.rotation = setup.rotation + x; break;
        case BoneTimeline::Kind::Translate: bone.x = setup.x + x; bone.y = setup.y + y; break;
        case BoneTimeline::Kind::Scale: bone.scaleX = setup.scaleX * x; bone.scaleY = setup.scaleY * y; break;
      }
    }
    for (const SlotTimelines& tl : a.slots) {
      Slot& slot = slots_[size_t(tl.slot)];
      if (!tl.attachment.empty()) {
        const int i = keyAt(tl.attachment, t);
        // Before the first key, the slot keeps what the setup pose or an earlier track gave it.
        if (i >= 0) slot.attachment.assign(tl.attachment[size_t(i)].name);
      }
      if (!tl.color.empty()) slot.color = sample(tl.color, t);
    }
  }

  world_.resize(local_.size());
  for (size_t i = 0; i < local_.size(); ++i) {
    const Local& b = local_[i];
    const float r = degToRad(b.rotation);
    const float cs = std::cos(r), sn = std::sin(r);
    const Affine local{cs * b.scaleX, sn * b.scaleX, -sn * b.scaleY, cs * b.scaleY, b.x, b.y};
    const int parent = d.bones[i].parent;
    // Parents precede their children, so the parent's matrix is already this pose's.
    world_[i] = parent >= 0 ? world_[size_t(parent)] * local : local;
  }
}

}  // namespace eng
