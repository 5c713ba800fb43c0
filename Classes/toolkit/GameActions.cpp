/*
 * Implements two timed actions that share one pattern: create() makes the object and passes its
 * arguments to initWithFileName, which lets the engine's initWithDuration decide first, and a
 * refusal comes back as null. Both start overrides run the engine's own start before adding their
 * effect. SoundAction carries the id of the playing effect from start to stop.
 */
#include "toolkit/GameActions.h"

#include "engine/scene/engine.h"

std::shared_ptr<ImageChange> ImageChange::create(const std::string& fileName, float duration) {
  auto action = std::make_shared<ImageChange>();
  if (!action->initWithFileName(fileName, duration)) return nullptr;
  return action;
}

bool ImageChange::initWithFileName(const std::string& fileName, float duration) {
  // The duration is tested before anything is stored, so a refused action keeps its empty file
  // name.
  if (!initWithDuration(duration)) return false;
  fileName_ = fileName;
  return true;
}

bool ImageChange::initWithFileName(const std::string& fileName) { return initWithFileName(fileName, 0.f); }

void ImageChange::startWithTarget(eng::Node* target) {
  eng::ActionInterval::startWithTarget(target);
  if (!target) return;
  // A one-frame animation after the delay: the last frame stays, so the swap is permanent.
  target->runAction(eng::Sequence::create({
      eng::DelayTime::create(getDuration()),
      eng::Animate::create({fileName_}, 0.1f),
  }));
}

void ImageChange::stop() { eng::ActionInterval::stop(); }

eng::ActionPtr ImageChange::clone() const { return create(fileName_, getDuration()); }

std::shared_ptr<SoundAction> SoundAction::create(const std::string& fileName, float duration, int32_t loop) {
  auto action = std::make_shared<SoundAction>();
  if (!action->initWithFileName(fileName, duration, loop)) return nullptr;
  return action;
}

bool SoundAction::initWithFileName(const std::string& fileName, float duration, int32_t loop) {
  if (!initWithDuration(duration)) return false;
  fileName_ = fileName;
  loop_ = loop;
  return true;
}

void SoundAction::startWithTarget(eng::Node* target) {
  // Without an engine the action is still timed but silent, and soundId_ keeps its earlier value.
  eng::ActionInterval::startWithTarget(target);
  if (auto* engine = eng::Engine::tryGet())
    soundId_ = engine->audio().playEffect(fileName_, loop_ != 0, 1.f, 0.f, 1.f);
}

void SoundAction::stop() {
  // Stopping before any start stops id 0, which the player ignores.
  if (auto* engine = eng::Engine::tryGet()) engine->audio().stopEffect(soundId_);
  eng::ActionInterval::stop();
}

// The sound id is not passed on: a copy begins with id 0 and cannot stop the sound its original is
// playing.
eng::ActionPtr SoundAction::clone() const { return create(fileName_, getDuration(), loop_); }

// Playback has no backward form here, so this gives the same fresh action as clone().
eng::ActionPtr SoundAction::reverse() const { return create(fileName_, getDuration(), loop_); }
