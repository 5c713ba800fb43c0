// engine/skeleton/skeleton_animation.h — the skeletal runtime the game needs: skeletons in
// JSON (bones, slots, a default skin of region attachments, animations with bone rotate/
// translate/scale timelines, linear and stepped, and slot attachment and colour timelines)
// with texture atlases in the common text atlas format, and animation tracks with set and
// queue. The JSON subset is written down in skeleton/FORMAT.md.
// A damaged file logs one line and gives an empty skeleton that draws nothing.
// Depends on: skeleton_data, atlas, skeleton_state (the readers and the pose), scene, render.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/node.h"

namespace eng {

class SkeletonAnimation : public Node {
 public:
  // Never null. `scale` multiplies every length of the skeleton at load.
  static std::shared_ptr<SkeletonAnimation> create(const std::string& jsonFile, const std::string& atlasFile,
                                                   float scale = 1.f);
  SkeletonAnimation();
  ~SkeletonAnimation() override;

  bool isValid() const;
  const char* getKindName() const override { return "skeleton"; }
  std::string getSourceFile() const override;   // the JSON file as named at create()
  // Starts `name` on the track now, replacing what it played. False when there is no such animation.
  bool setAnimation(int track, const std::string& name, bool loop);
  // Plays `name` after the track's last queued animation ends (plus `delay` seconds).
  bool addAnimation(int track, const std::string& name, bool loop, float delay);
  std::string currentAnimation(int track) const;   // empty when the track is idle
  // Every animation of the skeleton with its duration in seconds, in file order.
  std::vector<std::pair<std::string, float>> animations() const;

  // The world pose of a bone (in the node's space), for tests. Rotation in degrees,
  // counter-clockwise as in the skeleton file. False when there is no such bone.
  struct BonePose { float x, y, rotation, scaleX, scaleY; };
  bool bonePose(const std::string& bone, BonePose& out) const;

  // The slot whose picture is the scene's backdrop, carried on into the bands of a letterboxed
  // window (see Renderer::drawIntoBands); empty: none.
  void setBandSlot(std::string slot) { bandSlot_ = std::move(slot); }

  void onEnter() override;
  void update(float dt) override;
  void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string bandSlot_;
};

}  // namespace eng
