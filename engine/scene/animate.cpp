// engine/scene/animate.cpp — picture animation. Kept apart from the other actions because it
// is the one action that needs sprites and the texture cache.
#include "engine/base/log.h"
#include "engine/scene/actions.h"
#include "engine/scene/sprite.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::shared_ptr<Animate> Animate::create(std::vector<std::string> frameFiles, float delayPerFrame) {
  if (frameFiles.empty()) {
    log("Animate: no frames");
    return nullptr;
  }
  auto a = std::make_shared<Animate>();
  if (!std::isfinite(delayPerFrame) || delayPerFrame < 0.f ||
      !a->initWithDuration(delayPerFrame * float(frameFiles.size()))) {
    log("Animate: delay per frame %f refused", double(delayPerFrame));
    return nullptr;
  }
  a->frames_ = std::move(frameFiles);
  a->delay_ = delayPerFrame;
  return a;
}

void Animate::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  shown_ = -1;
  if (!dynamic_cast<Sprite*>(t)) log("Animate: the target is not a sprite; nothing will show");
}

// Frame i shows from i/n of the way on; the last frame shows from the end on and stays.
void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  if (!sprite) return;
  const int n = int(frames_.size());
  const int index = t >= 1.f ? n - 1 : std::clamp(int(std::floor(t * float(n))), 0, n - 1);
  if (index == shown_) return;
  shown_ = index;
  sprite->setTexture(frames_[size_t(index)]);
}

ActionPtr Animate::clone() const { return Animate::create(frames_, delay_); }

}  // namespace eng
