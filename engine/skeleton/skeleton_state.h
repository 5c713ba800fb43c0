// engine/skeleton/skeleton_state.h — a playing skeleton without the scene graph or GL: the
// pose of its bones and slots, and the animation tracks that drive it.
//
// Each step the pose starts again from the setup pose and every track, in track order,
// applies its current animation on top: rotate keys add to the setup rotation, translate keys
// add to the setup position, scale keys multiply the setup scale, colour and attachment keys
// replace the slot's. So a later track wins where two animate the same thing, and what no
// animation keys stays in the setup pose.
//
// A track plays one entry at a time. setAnimation replaces the track's entry and forgets its
// queue; addAnimation queues an entry to start when the last queued one ends, plus the delay:
// a non-looping entry ends after its duration, a looping one at the end of the loop it is in
// when the next entry is queued (one duration when it has not started yet). Time left over
// at a change carries into the next entry. A non-looping entry that ends with nothing queued
// stays the track's entry and holds its last pose.
// Depends on: skeleton_data, base.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/skeleton/skeleton_data.h"

namespace eng {

class SkeletonState {
 public:
  static constexpr int kMaxTracks = 16;

  explicit SkeletonState(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  bool setAnimation(int track, std::string_view name, bool loop);
  bool addAnimation(int track, std::string_view name, bool loop, float delay);
  std::string currentAnimation(int track) const;
  // Advances every track and recomputes the pose.
  void update(float dt);

  // Bone space to skeleton space, one per bone.
  const std::vector<Affine>& boneWorld() const { return world_; }
  struct Slot {
    std::string attachment;   // empty: shows nothing
    Color4F color;
  };
  const std::vector<Slot>& slots() const { return slots_; }

 private:
  struct Entry {
    int animation = -1;
    bool loop = false;
    double after = 0.0;   // the previous entry's playing time (or idle time) at which this starts
  };
  struct Track {
    bool playing = false;
    Entry current;
    double time = 0.0;   // playing time of `current`, or idle time while not playing
    std::vector<Entry> queue;
  };
  void pose();
  float entryEnd(const Track& track) const;

  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
  struct Local {
    float x, y, rotation, scaleX, scaleY;
  };
  std::vector<Local> local_;
  std::vector<Affine> world_;
  std::vector<Slot> slots_;
};

}  // namespace eng
