/*
 * Builds nodes that are already placed and attached when they are returned, and small animations
 * that the caller runs on a node of its choice.
 */
#include "toolkit/NodeHelpers.h"

#include <utility>

#include "engine/base/random.h"

eng::SpritePtr createSprite(eng::Node* parent, const std::string& fileName, eng::Vec2 position,
                            int tag, int zOrder) {
  auto sprite = eng::Sprite::create(fileName);
  sprite->setPosition(position);
  parent->addChild(sprite, zOrder);
  sprite->setTag(tag);
  return sprite;
}

eng::ParticleSystemPtr AddParticle(eng::Node* parent, const std::string& fileName, eng::Vec2 position,
                                   bool stopAtOnce, bool removeWhenDone, int zOrder) {
  auto emitter = eng::ParticleSystem::create(fileName);
  emitter->setPosition(position);
  parent->addChild(emitter, zOrder);
  // Set before the stop below, so an emitter told to stop at once already knows whether it must
  // leave the tree.
  emitter->setAutoRemoveOnFinish(removeWhenDone);
  if (stopAtOnce) emitter->stopSystem();
  return emitter;
}

// The two skews are relative and cancel out, while the scales are absolute, so repeats cannot
// drift. With baseScale 0.8 the pulse goes to 0.84 and back to 0.8; a round lasts 0.6 s plus the
// pause.
std::shared_ptr<eng::RepeatForever> idleAnimation(float baseScale, float pauseSeconds) {
  return eng::RepeatForever::create(eng::Sequence::create({
      eng::SkewBy::create(0.2f, 0.f, 2.f),
      eng::SkewBy::create(0.2f, 0.f, -2.f),
      eng::DelayTime::create(pauseSeconds),
      eng::ScaleTo::create(0.1f, baseScale * 1.05f),
      eng::ScaleTo::create(0.1f, baseScale),
  }));
}

// Both steps are absolute: with baseScale 0.8 the node goes to 0.72 and ends at 0.8, even if an
// interrupted press left it smaller.
std::shared_ptr<eng::Sequence> pressAnimation(float baseScale, float half) {
  return eng::Sequence::create({
      eng::ScaleTo::create(half, baseScale * 0.9f),
      eng::ScaleTo::create(half, baseScale),
  });
}

std::shared_ptr<eng::RepeatForever> eyeBlink(bool shutEyes) {
  eng::FiniteActionPtr close = eng::Hide::create(), open = eng::Show::create();
  // Swapping the two actions keeps the timing identical, so open-eye and shut-eye layers started
  // together stay in step.
  if (shutEyes) std::swap(close, open);
  return eng::RepeatForever::create(
      eng::Sequence::create({eng::DelayTime::create(3.f), close, eng::DelayTime::create(0.2f), open}));
}

std::shared_ptr<eng::MoveBy> busyFor(float seconds) {
  return eng::MoveBy::create(seconds, eng::Vec2{0.f, 0.f});
}

float randomUnit() { return eng::sharedRandom().unit(); }
