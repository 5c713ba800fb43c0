// engine/scene/actions.cpp — the timed and instant actions and their combinations.
//
// A composite (Sequence, Spawn, Repeat, EaseAction) drives its parts through update(t) alone,
// starting each part when it becomes due and giving it update(1) and stop() exactly once when
// it ends, however large the step. A part's callback may stop the whole action (or remove
// the node, which stops it): every composite checks its target after calling out and returns
// at once when it has been stopped.
#include "engine/scene/actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/scene/easing.h"

namespace eng {

namespace {

// Float seconds summed over many steps land a hair short of a round duration; within this
// slack a timed action counts as finished (see the timers in node.cpp for the same rule).
constexpr double kSlack = 1e-6;

// The slack grows with the duration because rounding error does: 1e-6 s for anything up to a
// second, 6e-5 s for a 60 s action.
double slackFor(double duration) { return kSlack * std::max(1.0, duration); }

template <class T>
std::shared_ptr<T> timed(float duration) {
  // The factories of the timed actions go through here, so a refused duration comes back as null
  // and must be checked before any field is set.
  auto a = std::make_shared<T>();
  if (!a->initWithDuration(duration)) return nullptr;
  return a;
}

// clone() returns the base pointer. The cast gives null when the clone was refused or is not
// finite, and the create functions that receive it refuse null in turn.
FiniteActionPtr cloneFinite(const FiniteActionPtr& a) {
  return std::dynamic_pointer_cast<FiniteTimeAction>(a->clone());
}

float lerp(float a, float delta, float t) { return a + delta * t; }

}  // namespace

// --- bases -----------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
  // stop() clears target_ but leaves originalTarget_, so the node an action was started on is
  // still known after it stops.
  target_ = target;
  originalTarget_ = target;
}

// A null target_ is the one mark of a stopped action. The composites test it after calling a part,
// because the call may have led back here.
void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
  // Zero is allowed and means "finish on the first step". NaN and infinity are refused here since
  // they would spread into the totals of Sequence, Spawn and Repeat.
  if (!std::isfinite(duration) || duration < 0.f) {
    log("action: duration %f refused", double(duration));
    return false;
  }
  duration_ = duration;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0.f;
  // Time is summed in double and elapsed_ is only its float copy, so many small steps do not add
  // up float error.
  exact_ = 0.0;
  // Holds isDone() false until a step has run, so a zero-length action still gets its update(1)
  // before it counts as finished.
  firstTick_ = true;
}

// The first step counts in full: an action run before a step has moved by that step's dt
// after it, so a 0.5 s action driven by 1/60 s steps ends on step 30.
void ActionInterval::step(float dt) {
  if (!target_) return;
  firstTick_ = false;
  // A zero, negative or non-finite dt adds no time, yet the update below still runs with the
  // current progress.
  if (dt > 0.f && std::isfinite(dt)) exact_ += dt;
  elapsed_ = float(exact_);
  const bool done = exact_ + slackFor(duration_) >= duration_;
  // Once done, t is exactly 1 rather than 0.9999999, because the updates compare with 1 to land on
  // their end values. The duration test also keeps a zero length out of the division.
  const float t = (done || duration_ <= 0.f) ? 1.f : std::clamp(float(exact_ / duration_), 0.f, 1.f);
  update(t);
}

// exact_ moves only in step(). Parts driven by update() alone keep it at 0, so a composite must
// judge their end from its own time and not ask them.
bool ActionInterval::isDone() const { return !firstTick_ && exact_ + slackFor(duration_) >= duration_; }

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float dt) {
  if (!target_) return;
  // An instant action ignores dt and does its whole work in one update.
  update(1.f);
  done_ = true;
}

// --- timed actions ---------------------------------------------------------------------

std::shared_ptr<MoveTo> MoveTo::create(float duration, Vec2 to) {
  auto a = timed<MoveTo>(duration);
  if (a) a->end_ = to;
  return a;
}
void MoveTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  // The start is read when the action starts, not when it is created, so a move inside a Sequence
  // begins where the part before it left the node.
  start_ = t->getPosition();
  delta_ = end_ - start_;
}
void MoveTo::update(float t) {
  if (!target_) return;
  // Land exactly at the end; eased times beyond 1 (back, elastic) overshoot as they should.
  if (t == 1.f && !relative_) target_->setPosition(end_);
  else target_->setPosition(Vec2{lerp(start_.x, delta_.x, t), lerp(start_.y, delta_.y, t)});
}
ActionPtr MoveTo::clone() const { return MoveTo::create(duration_, end_); }

std::shared_ptr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
  auto a = timed<MoveBy>(duration);
  if (a) {
    a->delta_ = delta;
    a->relative_ = true;
  }
  return a;
}
void MoveBy::startWithTarget(Node* t) {
  // Calls the ActionInterval version and not MoveTo's, which would overwrite the given delta_ with
  // end_ - start_.
  ActionInterval::startWithTarget(t);
  start_ = t->getPosition();
}
ActionPtr MoveBy::clone() const { return MoveBy::create(duration_, delta_); }

std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float s) { return create(duration, s, s); }
std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) {
  auto a = timed<ScaleTo>(duration);
  if (a) {
    a->endX_ = sx;
    a->endY_ = sy;
  }
  return a;
}
void ScaleTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  startX_ = t->getScaleX();
  startY_ = t->getScaleY();
  deltaX_ = endX_ - startX_;
  deltaY_ = endY_ - startY_;
}
void ScaleTo::update(float t) {
  if (!target_) return;
  // Lands on the exact end, since start + (end - start) can differ from it by a rounding error.
  if (t == 1.f) target_->setScale(endX_, endY_);
  else target_->setScale(lerp(startX_, deltaX_, t), lerp(startY_, deltaY_, t));
}
ActionPtr ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float s) { return create(duration, s, s); }
std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) {
  auto a = timed<ScaleBy>(duration);
  if (a) {
    a->factorX_ = sx;
    a->factorY_ = sy;
  }
  return a;
}
void ScaleBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  startX_ = t->getScaleX();
  startY_ = t->getScaleY();
  // The factors apply to the scale found at the start: from 2 with factor 1.5 the end is 3 and the
  // delta 1. Started again, the same action goes from 3 to 4.5.
  endX_ = startX_ * factorX_;
  endY_ = startY_ * factorY_;
  deltaX_ = endX_ - startX_;
  deltaY_ = endY_ - startY_;
}
ActionPtr ScaleBy::clone() const { return ScaleBy::create(duration_, factorX_, factorY_); }

std::shared_ptr<RotateTo> RotateTo::create(float duration, float degrees) {
  auto a = timed<RotateTo>(duration);
  if (a) a->end_ = degrees;
  return a;
}
// Both angles are taken modulo 360 and the turn is the shorter one, at most half a circle.
void RotateTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  // For a node at 350 and an end of 10, the difference is -340, which becomes +20, so the node
  // turns forward and finishes at 370, the same angle as 10. A node at 730 is first taken as 10.
  start_ = std::fmod(t->getRotation(), 360.f);
  float diff = std::fmod(end_ - start_, 360.f);
  // fmod leaves the difference strictly between -360 and 360, so one correction is enough. Exactly
  // 180 either way is kept with its sign.
  if (diff > 180.f) diff -= 360.f;
  if (diff < -180.f) diff += 360.f;
  delta_ = diff;
}
void RotateTo::update(float t) {
  if (target_) target_->setRotation(lerp(start_, delta_, t));
}
ActionPtr RotateTo::clone() const { return RotateTo::create(duration_, end_); }

std::shared_ptr<RotateBy> RotateBy::create(float duration, float degrees) {
  auto a = timed<RotateBy>(duration);
  if (a) a->delta_ = degrees;
  return a;
}
void RotateBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  // No modulo here: a delta of 720 really makes two full turns.
  start_ = t->getRotation();
}
void RotateBy::update(float t) {
  if (target_) target_->setRotation(lerp(start_, delta_, t));
}
ActionPtr RotateBy::clone() const { return RotateBy::create(duration_, delta_); }

std::shared_ptr<SkewTo> SkewTo::create(float duration, float skewX, float skewY) {
  auto a = timed<SkewTo>(duration);
  if (a) {
    a->endX_ = skewX;
    a->endY_ = skewY;
  }
  return a;
}
void SkewTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  startX_ = t->getSkewX();
  startY_ = t->getSkewY();
  deltaX_ = endX_ - startX_;
  deltaY_ = endY_ - startY_;
}
void SkewTo::update(float t) {
  if (!target_) return;
  const bool end = t == 1.f;
  target_->setSkewX(end ? endX_ : lerp(startX_, deltaX_, t));
  target_->setSkewY(end ? endY_ : lerp(startY_, deltaY_, t));
}
ActionPtr SkewTo::clone() const { return SkewTo::create(duration_, endX_, endY_); }

std::shared_ptr<SkewBy> SkewBy::create(float duration, float dx, float dy) {
  auto a = timed<SkewBy>(duration);
  if (a) {
    a->deltaX_ = dx;
    a->deltaY_ = dy;
  }
  return a;
}
void SkewBy::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  startX_ = t->getSkewX();
  startY_ = t->getSkewY();
  // The end is worked out as well as the delta because SkewTo's update sets it directly at t = 1.
  endX_ = startX_ + deltaX_;
  endY_ = startY_ + deltaY_;
}
ActionPtr SkewBy::clone() const { return SkewBy::create(duration_, deltaX_, deltaY_); }

std::shared_ptr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
  auto a = timed<FadeTo>(duration);
  if (a) a->to_ = opacity;
  return a;
}
void FadeTo::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  from_ = t->getOpacity();
}
void FadeTo::update(float t) {
  if (!target_) return;
  // Eased times can leave 0..1, and an opacity beyond 255 would wrap in the uint8_t: 280 would
  // turn into 24. The clamp stops fades from overshooting as moves do.
  const float v = float(from_) + (float(to_) - float(from_)) * std::clamp(t, 0.f, 1.f);
  target_->setOpacity(uint8_t(std::lround(v)));
}
ActionPtr FadeTo::clone() const { return FadeTo::create(duration_, to_); }

std::shared_ptr<FadeIn> FadeIn::create(float duration) {
  auto a = timed<FadeIn>(duration);
  // Only the goal is fixed. The fade begins at the opacity the node has when the action starts,
  // which need not be 0.
  if (a) a->to_ = 255;
  return a;
}
ActionPtr FadeIn::clone() const { return FadeIn::create(duration_); }

std::shared_ptr<FadeOut> FadeOut::create(float duration) {
  auto a = timed<FadeOut>(duration);
  if (a) a->to_ = 0;
  return a;
}
ActionPtr FadeOut::clone() const { return FadeOut::create(duration_); }

std::shared_ptr<DelayTime> DelayTime::create(float duration) { return timed<DelayTime>(duration); }
ActionPtr DelayTime::clone() const { return DelayTime::create(duration_); }

// --- Sequence --------------------------------------------------------------------------

std::shared_ptr<Sequence> Sequence::create(std::initializer_list<FiniteActionPtr> actions) {
  return create(std::vector<FiniteActionPtr>(actions));
}

std::shared_ptr<Sequence> Sequence::create(const std::vector<FiniteActionPtr>& actions) {
  auto seq = std::make_shared<Sequence>();
  float total = 0.f;
  for (const auto& a : actions) {
    if (!a) {
      log("Sequence: a part is missing (refused duration?); the sequence is refused");
      return nullptr;
    }
    total += a->getDuration();
    // ends_ holds running totals, the time at which each part is over: parts of 1, 0 and 2 s give
    // 1, 1 and 3. update() finds a part's begin in the entry before its own.
    seq->ends_.push_back(total);
  }
  if (!seq->initWithDuration(total)) return nullptr;
  seq->actions_ = actions;
  return seq;
}

void Sequence::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  // -1 means no part has started. The first one starts in the first update, not here.
  current_ = -1;
}

void Sequence::stop() {
  // The index is saved and moved past the end before calling out, so a stop() that comes back in
  // from the part finds nothing left to stop. After a normal finish it is already past the end,
  // and no part is stopped twice.
  const int running = current_;
  current_ = int(actions_.size());   // nothing more to start or stop
  ActionInterval::stop();
  if (running >= 0 && running < int(actions_.size())) actions_[size_t(running)]->stop();
}

void Sequence::update(float t) {
  const int n = int(actions_.size());
  // At the end the time is infinite, so all remaining parts finish whatever rounding has done to
  // the totals.
  const float time = t >= 1.f ? std::numeric_limits<float>::infinity() : t * duration_;
  const double slack = slackFor(duration_);
  // One update may finish several parts. With parts of 0.5, 0.25 and 1 s and a time of 0.6, the
  // first gets update(1) and stop(), then the second starts and gets (0.6 - 0.5) / 0.25 = 0.4.
  while (target_ && current_ < n) {
    if (current_ < 0) {
      current_ = 0;
      actions_[0]->startWithTarget(target_);
      continue;
    }
    const auto& part = actions_[size_t(current_)];
    const float begin = current_ == 0 ? 0.f : ends_[size_t(current_ - 1)];
    const float end = ends_[size_t(current_)];
    if (double(time) + slack >= double(end)) {
      part->update(1.f);
      if (!target_) return;   // the part stopped us (and itself)
      part->stop();
      ++current_;
      // The next part starts only after the last has reached its end and stopped, so it reads the
      // node's final state.
      if (current_ < n) actions_[size_t(current_)]->startWithTarget(target_);
      continue;
    }
    const float span = end - begin;
    // The clamp matters when an easing takes time back before this part's begin: the part waits at
    // 0, and parts already finished are not run again.
    part->update(span > 0.f ? std::clamp((time - begin) / span, 0.f, 1.f) : 1.f);
    return;
  }
}

ActionPtr Sequence::clone() const {
  std::vector<FiniteActionPtr> parts;
  // Parts hold their own progress and start values, so a copy needs its own parts and cannot share
  // these.
  for (const auto& a : actions_) parts.push_back(cloneFinite(a));
  return Sequence::create(parts);
}

// --- Spawn -----------------------------------------------------------------------------

std::shared_ptr<Spawn> Spawn::create(std::initializer_list<FiniteActionPtr> actions) {
  return create(std::vector<FiniteActionPtr>(actions));
}

std::shared_ptr<Spawn> Spawn::create(const std::vector<FiniteActionPtr>& actions) {
  auto spawn = std::make_shared<Spawn>();
  float longest = 0.f;
  for (const auto& a : actions) {
    if (!a) {
      log("Spawn: a part is missing (refused duration?); the spawn is refused");
      return nullptr;
    }
    longest = std::max(longest, a->getDuration());
  }
  if (!spawn->initWithDuration(longest)) return nullptr;
  spawn->actions_ = actions;
  return spawn;
}

void Spawn::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  finished_.assign(actions_.size(), 0);
  // All parts start together, before any is updated, so each reads the node as it was before the
  // spawn changed it.
  for (const auto& a : actions_) a->startWithTarget(t);
}

void Spawn::stop() {
  ActionInterval::stop();
  // finished_ is empty until the spawn is first started, so stopping an unstarted one touches no
  // part.
  for (size_t i = 0; i < actions_.size() && i < finished_.size(); ++i) {
    if (!finished_[i]) {
      // Marked before the call, so that a stop() arriving from within the part does not stop it
      // again.
      finished_[i] = 1;
      actions_[i]->stop();
    }
  }
}

void Spawn::update(float t) {
  const float time = t >= 1.f ? std::numeric_limits<float>::infinity() : t * duration_;
  for (size_t i = 0; i < actions_.size() && target_; ++i) {
    if (finished_[i]) continue;
    const float d = actions_[i]->getDuration();
    // Each part ends by its own duration. With parts of 1 and 3 s at t = 0.5 the time is 1.5: the
    // first gets update(1) and stop(), the second 0.5. A zero-length part ends on the first
    // update, which also avoids dividing by zero.
    const bool ends = d <= 0.f || double(time) + slackFor(d) >= double(d);
    actions_[i]->update(ends ? 1.f : time / d);
    if (!target_) return;
    if (ends) {
      finished_[i] = 1;
      actions_[i]->stop();
    }
  }
}

ActionPtr Spawn::clone() const {
  std::vector<FiniteActionPtr> parts;
  for (const auto& a : actions_) parts.push_back(cloneFinite(a));
  return Spawn::create(parts);
}

// --- Repeat ----------------------------------------------------------------------------

std::shared_ptr<Repeat> Repeat::create(FiniteActionPtr action, unsigned times) {
  if (!action) {
    log("Repeat: no action to repeat");
    return nullptr;
  }
  // Zero times, or an action of zero length, gives a duration of 0, and all rounds then run in a
  // single update.
  auto r = timed<Repeat>(action->getDuration() * float(times));
  if (!r) return nullptr;
  r->inner_ = std::move(action);
  r->times_ = times;
  return r;
}

void Repeat::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  total_ = 0;
  if (times_ > 0) inner_->startWithTarget(t);
}

void Repeat::stop() {
  // Must be read before target_ and total_ change below. It is false once the last round has
  // ended, because update() has already stopped the inner action.
  const bool innerRunning = target_ && total_ < times_;
  total_ = times_;
  ActionInterval::stop();
  if (innerRunning) inner_->stop();
}

void Repeat::update(float t) {
  // Progress counted in rounds: 4 times at t = 0.6 is 2.4, so two rounds are finished and the
  // third stands at 0.4.
  const double rounds = t >= 1.f ? double(times_) : double(t) * times_;
  while (target_ && total_ < times_) {
    if (rounds + kSlack >= double(total_ + 1)) {
      inner_->update(1.f);
      if (!target_) return;
      inner_->stop();
      ++total_;
      // Starting afresh makes the inner action read the node again, so repeated MoveBy rounds add
      // up.
      if (total_ < times_) inner_->startWithTarget(target_);
      continue;
    }
    inner_->update(std::clamp(float(rounds - total_), 0.f, 1.f));
    return;
  }
}

bool Repeat::isDone() const { return ActionInterval::isDone(); }

ActionPtr Repeat::clone() const { return Repeat::create(cloneFinite(inner_), times_); }

// --- RepeatForever ---------------------------------------------------------------------

std::shared_ptr<RepeatForever> RepeatForever::create(IntervalPtr action) {
  if (!action) {
    log("RepeatForever: no action to repeat");
    return nullptr;
  }
  auto r = std::make_shared<RepeatForever>();
  r->inner_ = std::move(action);
  return r;
}

void RepeatForever::startWithTarget(Node* t) {
  Action::startWithTarget(t);
  inner_->startWithTarget(t);
}

void RepeatForever::stop() {
  Action::stop();
  inner_->stop();
}

// A round that ends inside a step hands the rest of that step to the next round, so the
// repetition keeps time with the clock instead of losing a little each round.
void RepeatForever::step(float dt) {
  if (!target_) return;
  // Unlike the other composites this one has no length to scale by, so it steps the inner action
  // and lets that keep the time.
  inner_->step(dt);
  if (!target_ || !inner_->isDone()) return;
  const double d = inner_->getDuration();
  // Read before the restart, which sets the elapsed time back to 0. With a 0.5 s round at 0.4 and
  // a step of 0.25, the next round begins with 0.15. The slack can make it slightly negative, and
  // then nothing is passed on.
  double leftover = inner_->getElapsedExact() - d;
  inner_->stop();
  inner_->startWithTarget(target_);
  if (d <= 0.0) return;   // a zero-length round: once per step, never a busy loop
  // Whole rounds inside the leftover are skipped, not played: 1.2 s left over with 0.5 s rounds
  // passes on 0.2.
  if (leftover >= d) leftover = std::fmod(leftover, d);
  if (leftover > 0.0) inner_->step(float(leftover));
}

ActionPtr RepeatForever::clone() const {
  return RepeatForever::create(std::dynamic_pointer_cast<ActionInterval>(inner_->clone()));
}

// --- instant actions -------------------------------------------------------------------

std::shared_ptr<Show> Show::create() { return std::make_shared<Show>(); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}
ActionPtr Show::clone() const { return Show::create(); }

std::shared_ptr<Hide> Hide::create() { return std::make_shared<Hide>(); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}
ActionPtr Hide::clone() const { return Hide::create(); }

std::shared_ptr<RemoveSelf> RemoveSelf::create() { return std::make_shared<RemoveSelf>(); }
void RemoveSelf::update(float) {
  if (target_) target_->removeFromParent(true);
}
ActionPtr RemoveSelf::clone() const { return RemoveSelf::create(); }

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
  auto a = std::make_shared<CallFunc>();
  a->fn_ = std::move(fn);
  return a;
}
void CallFunc::update(float) {
  // An empty function is accepted and does nothing.
  if (!target_ || !fn_) return;
  const auto fn = fn_;   // the call may release this action
  fn();
}
ActionPtr CallFunc::clone() const { return CallFunc::create(fn_); }

// --- easing ----------------------------------------------------------------------------

std::shared_ptr<EaseAction> EaseAction::create(IntervalPtr inner, Ease ease, float param) {
  if (!inner) {
    log("EaseAction: no action to ease");
    return nullptr;
  }
  // Easing keeps the inner action's duration and only bends the progress within it.
  auto e = timed<EaseAction>(inner->getDuration());
  if (!e) return nullptr;
  e->inner_ = std::move(inner);
  e->ease_ = ease;
  e->param_ = param;
  return e;
}

void EaseAction::startWithTarget(Node* t) {
  ActionInterval::startWithTarget(t);
  inner_->startWithTarget(t);
}

void EaseAction::stop() {
  ActionInterval::stop();
  inner_->stop();
}

void EaseAction::update(float t) {
  float e = t;
  switch (ease_) {
    case Ease::In: e = easing::easeIn(t, param_); break;
    case Ease::Out: e = easing::easeOut(t, param_); break;
    case Ease::InOut: e = easing::easeInOut(t, param_); break;
    case Ease::ElasticIn: e = easing::elasticIn(t, param_); break;
    case Ease::ElasticOut: e = easing::elasticOut(t, param_); break;
    // The back and bounce curves have a fixed shape, so param_ has no effect on them.
    case Ease::BackIn: e = easing::backIn(t); break;
    case Ease::BackOut: e = easing::backOut(t); break;
    case Ease::BounceIn: e = easing::bounceIn(t); break;
    case Ease::BounceOut: e = easing::bounceOut(t); break;
    case Ease::BounceInOut: e = easing::bounceInOut(t); break;
  }
  // e may lie outside 0..1. Moves, scales and turns carry on past their ends, while FadeTo and the
  // parts of a Sequence clamp it.
  inner_->update(e);
}

ActionPtr EaseAction::clone() const {
  return EaseAction::create(std::dynamic_pointer_cast<ActionInterval>(inner_->clone()), ease_, param_);
}

}  // namespace eng
