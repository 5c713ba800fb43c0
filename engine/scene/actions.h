// engine/scene/actions.h — actions that change a node over time, and easings.
// An action is run on one node (Node::runAction) and advanced by the director's step.
// Timed actions (ActionInterval) map elapsed time to t in [0, 1] and call update(t); game
// code derives its own from ActionInterval. Easings are pure functions of t (easing.h).
// Depends on: node.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/node.h"

namespace eng {

class Action {
 public:
  virtual ~Action() = default;
  virtual void startWithTarget(Node* target);
  virtual void stop();                 // target_ becomes null
  virtual void step(float dt) = 0;     // advance by dt seconds
  virtual void update(float t) {}      // t in [0, 1]
  virtual bool isDone() const = 0;
  virtual ActionPtr clone() const = 0;
  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }

 protected:
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = -1;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }

 protected:
  float duration_ = 0.f;
};

// A timed action. A duration of 0 completes on its first step with update(1).
class ActionInterval : public FiniteTimeAction {
 public:
  // Refuses (false) a negative or non-finite duration.
  bool initWithDuration(float duration);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  float getElapsed() const { return elapsed_; }
  double getElapsedExact() const { return exact_; }

 protected:
  float elapsed_ = 0.f;
  bool firstTick_ = true;
  double exact_ = 0.0;   // elapsed_ summed in double, so long runs of small steps stay exact
};

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
 public:
  void step(float dt) override;
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;

 protected:
  bool done_ = false;
};

using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;
using IntervalPtr = std::shared_ptr<ActionInterval>;

// --- timed actions (every create() returns null when the duration is refused) ------------
class MoveTo : public ActionInterval {
 public:
  static std::shared_ptr<MoveTo> create(float duration, Vec2 to);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
 protected:
  Vec2 start_, delta_, end_;
  bool relative_ = false;
};
class MoveBy : public MoveTo {
 public:
  static std::shared_ptr<MoveBy> create(float duration, Vec2 delta);
  void startWithTarget(Node* t) override;
  ActionPtr clone() const override;
};
class ScaleTo : public ActionInterval {
 public:
  static std::shared_ptr<ScaleTo> create(float duration, float s);
  static std::shared_ptr<ScaleTo> create(float duration, float sx, float sy);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
 protected:
  float startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0, deltaX_ = 0, deltaY_ = 0;
};
class ScaleBy : public ScaleTo {   // multiplies the scale at start
 public:
  static std::shared_ptr<ScaleBy> create(float duration, float s);
  static std::shared_ptr<ScaleBy> create(float duration, float sx, float sy);
  void startWithTarget(Node* t) override;
  ActionPtr clone() const override;
 private:
  float factorX_ = 1.f, factorY_ = 1.f;
};
class RotateTo : public ActionInterval {   // the shortest way, as angles modulo 360
 public:
  static std::shared_ptr<RotateTo> create(float duration, float degrees);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
 protected:
  float start_ = 0, delta_ = 0, end_ = 0;
};
class RotateBy : public ActionInterval {
 public:
  static std::shared_ptr<RotateBy> create(float duration, float degrees);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
 protected:
  float start_ = 0, delta_ = 0;
};
class SkewTo : public ActionInterval {
 public:
  static std::shared_ptr<SkewTo> create(float duration, float skewX, float skewY);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
 protected:
  float startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0, deltaX_ = 0, deltaY_ = 0;
};
class SkewBy : public SkewTo {
 public:
  static std::shared_ptr<SkewBy> create(float duration, float dx, float dy);
  void startWithTarget(Node* t) override;
  ActionPtr clone() const override;
};
class FadeTo : public ActionInterval {
 public:
  static std::shared_ptr<FadeTo> create(float duration, uint8_t opacity);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
 protected:
  uint8_t from_ = 0, to_ = 0;
};
class FadeIn : public FadeTo {   // to 255
 public:
  static std::shared_ptr<FadeIn> create(float duration);
  ActionPtr clone() const override;
};
class FadeOut : public FadeTo {  // to 0
 public:
  static std::shared_ptr<FadeOut> create(float duration);
  ActionPtr clone() const override;
};
class DelayTime : public ActionInterval {
 public:
  static std::shared_ptr<DelayTime> create(float duration);
  ActionPtr clone() const override;
};

// Runs the actions one after another; its duration is their sum.
class Sequence : public ActionInterval {
 public:
  static std::shared_ptr<Sequence> create(std::initializer_list<FiniteActionPtr> actions);
  static std::shared_ptr<Sequence> create(const std::vector<FiniteActionPtr>& actions);
  void startWithTarget(Node* t) override;
  void stop() override;
  void update(float t) override;
  ActionPtr clone() const override;
 private:
  std::vector<FiniteActionPtr> actions_;
  std::vector<float> ends_;   // cumulative end times
  int current_ = -1;
};
// Runs the actions together; its duration is the longest.
class Spawn : public ActionInterval {
 public:
  static std::shared_ptr<Spawn> create(std::initializer_list<FiniteActionPtr> actions);
  static std::shared_ptr<Spawn> create(const std::vector<FiniteActionPtr>& actions);
  void startWithTarget(Node* t) override;
  void stop() override;
  void update(float t) override;
  ActionPtr clone() const override;
 private:
  std::vector<FiniteActionPtr> actions_;
  std::vector<char> finished_;
};
class Repeat : public ActionInterval {
 public:
  static std::shared_ptr<Repeat> create(FiniteActionPtr action, unsigned times);
  void startWithTarget(Node* t) override;
  void stop() override;
  void update(float t) override;
  bool isDone() const override;
  ActionPtr clone() const override;
 private:
  FiniteActionPtr inner_;
  unsigned times_ = 1, total_ = 0;
};
// Never done; carries leftover time over from one round to the next.
class RepeatForever : public Action {
 public:
  static std::shared_ptr<RepeatForever> create(IntervalPtr action);
  void startWithTarget(Node* t) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  ActionPtr clone() const override;
 private:
  IntervalPtr inner_;
};

// --- instant actions --------------------------------------------------------------------
class Show : public ActionInstant {
 public:
  static std::shared_ptr<Show> create();
  void update(float t) override;
  ActionPtr clone() const override;
};
class Hide : public ActionInstant {
 public:
  static std::shared_ptr<Hide> create();
  void update(float t) override;
  ActionPtr clone() const override;
};
class RemoveSelf : public ActionInstant {   // removes the target from its parent, with cleanup
 public:
  static std::shared_ptr<RemoveSelf> create();
  void update(float t) override;
  ActionPtr clone() const override;
};
class CallFunc : public ActionInstant {
 public:
  static std::shared_ptr<CallFunc> create(std::function<void()> fn);
  void update(float t) override;
  ActionPtr clone() const override;
 private:
  std::function<void()> fn_;
};

// A picture animation: each frame is a picture file shown for `delayPerFrame` seconds.
// The last frame stays after the animation ends.
class Animate : public ActionInterval {
 public:
  static std::shared_ptr<Animate> create(std::vector<std::string> frameFiles, float delayPerFrame);
  void startWithTarget(Node* t) override;
  void update(float t) override;
  ActionPtr clone() const override;
 private:
  std::vector<std::string> frames_;
  float delay_ = 0.f;
  int shown_ = -1;
};

// --- easing wrappers --------------------------------------------------------------------
enum class Ease {
  In, Out, InOut,              // rate
  ElasticIn, ElasticOut,       // period
  BackIn, BackOut,
  BounceIn, BounceOut, BounceInOut,
};
class EaseAction : public ActionInterval {
 public:
  // `param` is the rate for In/Out/InOut and the period for the elastic easings.
  static std::shared_ptr<EaseAction> create(IntervalPtr inner, Ease ease, float param = 0.f);
  void startWithTarget(Node* t) override;
  void stop() override;
  void update(float t) override;
  ActionPtr clone() const override;
 private:
  IntervalPtr inner_;
  Ease ease_ = Ease::In;
  float param_ = 0.f;
};

// Shorthands, as the scenes read best.
inline std::shared_ptr<EaseAction> easeElasticIn(IntervalPtr a, float period = 0.3f) { return EaseAction::create(std::move(a), Ease::ElasticIn, period); }
inline std::shared_ptr<EaseAction> easeElasticOut(IntervalPtr a, float period = 0.3f) { return EaseAction::create(std::move(a), Ease::ElasticOut, period); }
inline std::shared_ptr<EaseAction> easeBackIn(IntervalPtr a) { return EaseAction::create(std::move(a), Ease::BackIn); }
inline std::shared_ptr<EaseAction> easeBackOut(IntervalPtr a) { return EaseAction::create(std::move(a), Ease::BackOut); }
inline std::shared_ptr<EaseAction> easeBounceOut(IntervalPtr a) { return EaseAction::create(std::move(a), Ease::BounceOut); }
inline std::shared_ptr<EaseAction> easeBounceIn(IntervalPtr a) { return EaseAction::create(std::move(a), Ease::BounceIn); }
inline std::shared_ptr<EaseAction> easeBounceInOut(IntervalPtr a) { return EaseAction::create(std::move(a), Ease::BounceInOut); }
inline std::shared_ptr<EaseAction> easeIn(IntervalPtr a, float rate) { return EaseAction::create(std::move(a), Ease::In, rate); }
inline std::shared_ptr<EaseAction> easeOut(IntervalPtr a, float rate) { return EaseAction::create(std::move(a), Ease::Out, rate); }
inline std::shared_ptr<EaseAction> easeInOut(IntervalPtr a, float rate) { return EaseAction::create(std::move(a), Ease::InOut, rate); }

}  // namespace eng
