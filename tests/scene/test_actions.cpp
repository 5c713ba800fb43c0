// Actions and easings: values at sample times, durations, the exactly-once rules of the
// composites, leftover time, refused durations, and the running-action count used as a guard.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <typeinfo>

#include "engine/scene/easing.h"
#include "scene_fixture.h"

using namespace eng;
using scenetest::DirectorTest;
using scenetest::LogCatcher;

namespace {

// Steps of 1/64 s are exact in binary, so sample times land exactly.
constexpr float kDt = 1.f / 64.f;

// One table row: make builds a fresh action, prepare puts the node into its starting state, and
// read picks the property to compare. The action comes from a function because running it ties it
// to a node, so no row shares an action object with another.
struct SampleCase {
  const char* name;
  std::function<ActionPtr()> make;
  std::function<void(Node&)> prepare;
  std::function<Vec2(const Node&)> read;
  // Times must rise within a row. The test only steps forward, so an earlier time after a later
  // one would be compared with the later state.
  std::vector<std::pair<float, Vec2>> samples;   // (seconds after start, value)
};

// The readers return a Vec2 so that one comparison serves every property. Single values such as
// rotation and opacity go in x with y fixed at 0, and their rows expect {value, 0}.
Vec2 pos(const Node& n) { return n.getPosition(); }
Vec2 scale(const Node& n) { return {n.getScaleX(), n.getScaleY()}; }
Vec2 rot(const Node& n) { return {n.getRotation(), 0}; }
Vec2 skew(const Node& n) { return {n.getSkewX(), n.getSkewY()}; }
Vec2 opacity(const Node& n) { return {float(n.getOpacity()), 0}; }
// Rows without a starting state still need something callable here, because the test calls prepare
// unconditionally and an empty std::function would throw.
auto none = [](Node&) {};

// Expected values interpolate from the prepared state. RotateTo 10 from 350 goes up 20 degrees, so
// it passes 360 and ends at 370 without wrapping; RotateTo 270 from 0 goes down 90 and ends at
// -90. Opacity is a rounded whole number: FadeIn at half time is 127.5, read as 128, and FadeOut
// at a quarter is 191.25, read as 191.
const std::vector<SampleCase>& sampleCases() {
  static const std::vector<SampleCase> cases = {
      {"MoveTo", [] { return MoveTo::create(1, {100, -40}); }, none, pos,
       {{0.25f, {25, -10}}, {0.5f, {50, -20}}, {1, {100, -40}}, {2, {100, -40}}}},
      {"MoveBy", [] { return MoveBy::create(2, {10, 20}); }, [](Node& n) { n.setPosition(5, 5); }, pos,
       {{1, {10, 15}}, {2, {15, 25}}}},
      {"ScaleTo", [] { return ScaleTo::create(1, 3); }, none, scale, {{0.5f, {2, 2}}, {1, {3, 3}}}},
      {"ScaleTo xy", [] { return ScaleTo::create(1, 2, 0); }, none, scale, {{0.25f, {1.25f, 0.75f}}, {1, {2, 0}}}},
      {"ScaleBy", [] { return ScaleBy::create(1, 2); }, [](Node& n) { n.setScale(1.5f); }, scale,
       {{0.5f, {2.25f, 2.25f}}, {1, {3, 3}}}},
      {"RotateTo the short way up", [] { return RotateTo::create(1, 10); }, [](Node& n) { n.setRotation(350); }, rot,
       {{0.5f, {360, 0}}, {1, {370, 0}}}},
      {"RotateTo the short way down", [] { return RotateTo::create(1, 270); }, none, rot, {{0.5f, {-45, 0}}, {1, {-90, 0}}}},
      {"RotateBy", [] { return RotateBy::create(1, 720); }, none, rot, {{0.5f, {360, 0}}, {1, {720, 0}}}},
      {"SkewTo", [] { return SkewTo::create(1, 20, -10); }, none, skew, {{0.5f, {10, -5}}, {1, {20, -10}}}},
      {"SkewBy", [] { return SkewBy::create(1, 4, 2); }, [](Node& n) { n.setSkewX(1); n.setSkewY(1); }, skew,
       {{0.5f, {3, 2}}, {1, {5, 3}}}},
      {"FadeTo", [] { return FadeTo::create(1, 55); }, none, opacity, {{0.5f, {155, 0}}, {1, {55, 0}}}},
      {"FadeIn", [] { return FadeIn::create(1); }, [](Node& n) { n.setOpacity(0); }, opacity,
       {{0.5f, {128, 0}}, {1, {255, 0}}}},
      {"FadeOut", [] { return FadeOut::create(1); }, none, opacity, {{0.25f, {191, 0}}, {1, {0, 0}}}},
      {"zero duration lands on the first step", [] { return MoveTo::create(0, {7, 8}); }, none, pos,
       {{kDt, {7, 8}}}},
      {"Sequence", [] { return Sequence::create({MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {0, 10})}); },
       none, pos, {{0.25f, {5, 0}}, {0.5f, {10, 0}}, {0.75f, {10, 5}}, {1, {10, 10}}}},
      {"Spawn", [] { return Spawn::create({MoveBy::create(1, {10, 0}), ScaleTo::create(0.5f, 2)}); }, none,
       [](const Node& n) { return Vec2{n.getPosition().x, n.getScale()}; }, {{0.25f, {2.5f, 1.5f}}, {0.75f, {7.5f, 2}}}},
      {"Repeat", [] { return Repeat::create(MoveBy::create(0.5f, {10, 0}), 3); }, none, pos,
       {{0.25f, {5, 0}}, {0.75f, {15, 0}}, {1.5f, {30, 0}}, {3, {30, 0}}}},
      {"RepeatForever", [] { return RepeatForever::create(MoveBy::create(1, {10, 0})); }, none, pos,
       {{0.5f, {5, 0}}, {2.5f, {25, 0}}}},
      {"DelayTime then Hide", [] { return Sequence::create({DelayTime::create(0.5f), Hide::create()}); }, none,
       [](const Node& n) { return Vec2{n.isVisible() ? 1.f : 0.f, 0}; }, {{0.25f, {1, 0}}, {0.5f, {0, 0}}}},
      {"Show", [] { return Show::create(); }, [](Node& n) { n.setVisible(false); },
       [](const Node& n) { return Vec2{n.isVisible() ? 1.f : 0.f, 0}; }, {{kDt, {1, 0}}}},
  };
  return cases;
}

// Runs each row on its own node under the director, advancing to each sample time in turn and
// reading the property there. Samples past the end, such as MoveTo at 2 s, check that the final
// value holds.
TEST_F(DirectorTest, ActionsAtSampleTimes) {
  for (const auto& c : sampleCases()) {
    SCOPED_TRACE(c.name);
    auto n = addNode();
    c.prepare(*n);
    // A refused action comes back as null, so this stops the test before it samples a node on
    // which nothing runs.
    ASSERT_NE(n->runAction(c.make()), nullptr);
    float t = 0;
    for (const auto& [at, expected] : c.samples) {
      // The clock carries on from the previous sample. Reaching 0.25 takes 16 steps and 0.5 takes
      // 16 more; t matches each sample exactly because both are multiples of 1/64.
      while (t < at) {
        director.step(kDt);
        t += kDt;
      }
      const Vec2 v = c.read(*n);
      EXPECT_NEAR(v.x, expected.x, 1e-3f) << "at " << at;
      EXPECT_NEAR(v.y, expected.y, 1e-3f) << "at " << at;
    }
    // Takes the node out of the scene so that later rows do not keep stepping it; the
    // RepeatForever row would otherwise go on running.
    n->removeFromParent();
  }
}

// Independently worked values of the standard curves (period 0.3 makes the sines land on
// pi/6 and 5pi/6, hence the round numbers).
struct EaseCase {
  const char* name;
  // Curves with a second parameter are wrapped in lambdas that fix it, so that all rows share the
  // one-argument form.
  std::function<float(float)> f;
  float t, expected;
};

// The bounce rows hang together: bounceIn(0.2) is 1 - bounceOut(0.8) = 1 - 0.94 = 0.06, and
// bounceInOut(0.25) is half of bounceIn(0.5) = (1 - 0.765625) / 2 = 0.1171875. The four bounceOut
// times fall one in each arc, so a wrong arc boundary or offset shows up in its own row.
const EaseCase kEaseCases[] = {
    {"easeIn", [](float t) { return easing::easeIn(t, 2); }, 0.5f, 0.25f},
    {"easeOut", [](float t) { return easing::easeOut(t, 2); }, 0.25f, 0.5f},
    {"easeInOut low", [](float t) { return easing::easeInOut(t, 2); }, 0.25f, 0.125f},
    {"easeInOut high", [](float t) { return easing::easeInOut(t, 2); }, 0.75f, 0.875f},
    {"elasticIn", [](float t) { return easing::elasticIn(t, 0.3f); }, 0.5f, -0.015625f},
    {"elasticOut", [](float t) { return easing::elasticOut(t, 0.3f); }, 0.5f, 1.015625f},
    {"backIn", easing::backIn, 0.5f, -0.0876975f},
    {"backOut", easing::backOut, 0.5f, 1.0876975f},
    {"bounceOut first arc", easing::bounceOut, 0.2f, 0.3025f},
    {"bounceOut second arc", easing::bounceOut, 0.5f, 0.765625f},
    {"bounceOut third arc", easing::bounceOut, 0.8f, 0.94f},
    {"bounceOut last arc", easing::bounceOut, 0.95f, 0.98453125f},
    {"bounceIn", easing::bounceIn, 0.2f, 0.06f},
    {"bounceInOut low", easing::bounceInOut, 0.25f, 0.1171875f},
    {"bounceInOut high", easing::bounceInOut, 0.75f, 0.8828125f},
};

TEST(Easing, StandardCurvesAtSampleTimes) {
  for (const auto& c : kEaseCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.f(c.t), c.expected, 1e-5f);
  }
}

// Compares without a tolerance, over the same table. An end value slightly off 1 would leave an
// eased action short of its target, and the wiring test below expects exactly 100 after the last
// step.
TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (const auto& c : kEaseCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.f(0.f), 0.f);
    EXPECT_EQ(c.f(1.f), 1.f);
  }
}

TEST(Easing, ElasticOutOscillatesAboutOne) {
  // With period 0.3 the curve overshoots 1 and undershoots it before settling.
  float lo = 2, hi = -1;
  for (int i = 1; i < 100; ++i) {
    const float v = easing::elasticOut(i / 100.f, 0.3f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GT(hi, 1.f);
  EXPECT_LT(lo, 1.f);
}

// EaseAction hands the eased time to its inner action.
struct EaseWiring {
  // Pairs an Ease value with the free function it should select. The curve is a plain function
  // pointer taking (time, parameter); curves without a parameter are adapted by captureless
  // lambdas that ignore the second argument, and their param is 0.
  Ease ease;
  float param;
  float (*curve)(float, float);
};

// Moving from 0 to 100 turns x into 100 times the eased time, so the position reads the curve
// directly. With Ease::In and parameter 3, x at 0.375 is 100 * 0.375^3, about 5.27.
TEST_F(DirectorTest, EaseActionDrivesTheInnerActionThroughItsCurve) {
  const EaseWiring kWiring[] = {
      {Ease::In, 3, easing::easeIn},
      {Ease::Out, 3, easing::easeOut},
      {Ease::InOut, 3, easing::easeInOut},
      {Ease::ElasticIn, 0.3f, easing::elasticIn},
      {Ease::ElasticOut, 0.45f, easing::elasticOut},
      {Ease::BackIn, 0, [](float t, float) { return easing::backIn(t); }},
      {Ease::BackOut, 0, [](float t, float) { return easing::backOut(t); }},
      {Ease::BounceIn, 0, [](float t, float) { return easing::bounceIn(t); }},
      {Ease::BounceOut, 0, [](float t, float) { return easing::bounceOut(t); }},
      {Ease::BounceInOut, 0, [](float t, float) { return easing::bounceInOut(t); }},
  };
  for (const auto& w : kWiring) {
    SCOPED_TRACE(int(w.ease));
    auto n = addNode();
    auto eased = EaseAction::create(MoveTo::create(1, {100, 0}), w.ease, w.param);
    ASSERT_NE(eased, nullptr);
    EXPECT_EQ(eased->getDuration(), 1.f);
    n->runAction(eased);
    for (int i = 0; i < 24; ++i) director.step(kDt);   // t = 0.375
    EXPECT_NEAR(n->getPosition().x, 100 * w.curve(0.375f, w.param), 1e-3f);
    // 24 + 40 = 64 steps of 1/64 s make exactly the one second of the move, so the action must
    // have landed on its target and left the node by now.
    for (int i = 0; i < 40; ++i) director.step(kDt);
    EXPECT_EQ(n->getPosition().x, 100);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    n->removeFromParent();
  }
}

// The parts are chosen so that each case comes to 0.75 s. Show adds nothing to the sequence: 0.5 +
// 0.25 + 0. The nested case is max(0.25, 0.5) + 2 * 0.125, and the animation is 3 frames * 0.25.
TEST(Actions, CompositeDurations) {
  const std::pair<const char*, FiniteActionPtr> kCases[] = {
      {"sequence sums", Sequence::create({DelayTime::create(0.5f), MoveBy::create(0.25f, {}), Show::create()})},
      {"spawn takes the longest", Spawn::create({DelayTime::create(0.5f), DelayTime::create(0.75f)})},
      {"repeat multiplies", Repeat::create(DelayTime::create(0.25f), 3)},
      {"nested", Sequence::create({Spawn::create({DelayTime::create(0.25f), DelayTime::create(0.5f)}),
                                   Repeat::create(DelayTime::create(0.125f), 2)})},
      {"ease keeps the inner duration", easeBounceOut(DelayTime::create(0.75f))},
      {"animate is frames times delay", Animate::create({"a.png", "b.png", "c.png"}, 0.25f)},
  };
  // Matched to kCases by index, and the loop runs over the size of kCases. A new case needs its
  // value added here too, or the loop reads past the end of this array.
  const float kExpected[] = {0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f};
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].first);
    ASSERT_NE(kCases[i].second, nullptr);
    EXPECT_FLOAT_EQ(kCases[i].second->getDuration(), kExpected[i]);
  }
}

// A duration must be finite and not negative; zero is accepted, as the zero-duration row of the
// sample table shows. The log catcher is set up before the first refusal so that the messages land
// in it.
TEST(Actions, RefusedDurationsGiveNoAction) {
  LogCatcher log;
  for (const float d : {-0.1f, std::nanf(""), INFINITY}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(MoveTo::create(d, {}), nullptr);
    EXPECT_EQ(MoveBy::create(d, {}), nullptr);
    EXPECT_EQ(ScaleTo::create(d, 1), nullptr);
    EXPECT_EQ(RotateBy::create(d, 1), nullptr);
    EXPECT_EQ(SkewTo::create(d, 1, 1), nullptr);
    EXPECT_EQ(FadeIn::create(d), nullptr);
    EXPECT_EQ(DelayTime::create(d), nullptr);
    EXPECT_EQ(Animate::create({"a.png"}, d), nullptr);
  }
  // Asks for at least one logged line over the whole loop, not for one per refused call.
  EXPECT_FALSE(log.lines.empty());
  // A composite with a refused part is refused, and so is running nothing.
  EXPECT_EQ(Sequence::create({DelayTime::create(1), DelayTime::create(-1)}), nullptr);
  // Missing parts are refused in the same way as bad durations: a null inner action, an empty
  // frame list, and a null passed to runAction all give null back.
  EXPECT_EQ(Spawn::create({nullptr}), nullptr);
  EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
  EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
  EXPECT_EQ(EaseAction::create(nullptr, Ease::BackIn), nullptr);
  EXPECT_EQ(Animate::create({}, 0.1f), nullptr);
  EXPECT_EQ(Node::create()->runAction(nullptr), nullptr);
}

// Counts the life of one part inside a composite.
class Probe : public ActionInterval {
 public:
  // The tally belongs to the test, not to the probe, so it can still be read after the composite
  // has dropped its parts. It must outlive any probe or clone that points to it.
  struct Counts {
    int starts = 0, ends = 0, stops = 0, updates = 0;
  };
  // Sets the counter pointer before handing the probe out. The overrides below use it without a
  // check, so a probe must not be run with a null Counts.
  static std::shared_ptr<Probe> create(float d, Counts* c) {
    auto p = std::make_shared<Probe>();
    p->initWithDuration(d);
    p->counts_ = c;
    return p;
  }
  void startWithTarget(Node* t) override {
    ActionInterval::startWithTarget(t);
    ++counts_->starts;
  }
  // Receives progress from 0 to 1 and counts each call that reaches 1 as an end. A composite that
  // delivered the final update twice would therefore show ends == 2.
  void update(float t) override {
    ++counts_->updates;
    if (t >= 1.f) ++counts_->ends;
  }
  void stop() override {
    ++counts_->stops;
    ActionInterval::stop();
  }
  // The copy writes to the same Counts, so a composite that runs a clone of a part still reports
  // into the tally the test reads.
  ActionPtr clone() const override { return create(duration_, counts_); }

 private:
  Counts* counts_ = nullptr;
};

// The sequence lasts 0.2 + 0 + 0 + 0.4 + 3 * 0.1 + 0.3 = 1.2 s. A step of 10 s covers it in one
// go, 1/60 s visits each timed part over several steps, and 0.3 s crosses part boundaries in the
// middle of a step.
TEST_F(DirectorTest, CompositePartsStartAndFinishExactlyOnceWhateverTheStep) {
  for (const float dt : {10.f, 1.f / 60.f, 0.3f}) {
    SCOPED_TRACE(dt);
    Probe::Counts a, zero, b, s1, s2, r;
    int calls = 0;
    auto n = addNode();
    n->runAction(Sequence::create({
        Probe::create(0.2f, &a),
        Probe::create(0.f, &zero),
        CallFunc::create([&] { ++calls; }),
        Spawn::create({Probe::create(0.1f, &s1), Probe::create(0.4f, &s2)}),
        Repeat::create(Probe::create(0.1f, &r), 3),
        Probe::create(0.3f, &b),
    }));
    // The bound keeps a composite that does not finish from hanging the test. At the smallest
    // step, 200 steps are about 3.3 s, well beyond the 1.2 s needed.
    for (int i = 0; i < 200 && n->getNumberOfRunningActions() > 0; ++i) director.step(dt);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    for (const Probe::Counts* c : {&a, &zero, &b, &s1, &s2}) {
      EXPECT_EQ(c->starts, 1);
      EXPECT_EQ(c->ends, 1);
      EXPECT_EQ(c->stops, 1);
    }
    // Repeat starts, ends and stops its inner action once per round, so three rounds give three of
    // each.
    EXPECT_EQ(r.starts, 3);
    EXPECT_EQ(r.ends, 3);
    EXPECT_EQ(r.stops, 3);
    EXPECT_EQ(calls, 1);
    n->removeFromParent();
  }
}

TEST_F(DirectorTest, OneBigStepFinishesTheWholeSequenceInThatStep) {
  auto n = addNode();
  n->runAction(Sequence::create({MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {0, 10}), Hide::create()}));
  // 5 s is far more than the 1 s the sequence lasts. Both moves must reach their full distance,
  // and the instant Hide behind them must run in this same step.
  director.step(5.f);
  EXPECT_EQ(n->getPosition(), (Vec2{10, 10}));
  EXPECT_FALSE(n->isVisible());
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(DirectorTest, StoppingMidWayStopsTheRunningPartOnly) {
  Probe::Counts first, second;
  auto n = addNode();
  auto seq = n->runAction(Sequence::create({Probe::create(0.5f, &first), Probe::create(0.5f, &second)}));
  // Ten steps of 1/60 s are about 0.17 s, well inside the first probe's 0.5 s. Stopping here must
  // stop that probe without a final update, and must not touch the second one, which has not
  // started.
  steps(10);
  n->stopAction(seq);
  EXPECT_EQ(first.starts, 1);
  EXPECT_EQ(first.stops, 1);
  EXPECT_EQ(first.ends, 0);
  EXPECT_EQ(second.starts, 0);
  EXPECT_EQ(second.stops, 0);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// After 1.5 s the expected x is 15. If the time left over from round one were dropped, the second
// step would end at 10.
TEST_F(DirectorTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRound) {
  auto n = addNode();
  n->runAction(RepeatForever::create(MoveBy::create(1, {10, 0})));
  director.step(0.75f);
  EXPECT_NEAR(n->getPosition().x, 7.5f, 1e-4f);
  director.step(0.75f);   // round one ends at 10, round two gets the other 0.5 s
  EXPECT_NEAR(n->getPosition().x, 15.f, 1e-4f);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(DirectorTest, RepeatForeverKeepsItsPhaseAcrossAStepOfSeveralRounds) {
  auto n = addNode();
  // A there-and-back cycle of 1 s: x is a triangle wave.
  n->runAction(RepeatForever::create(Sequence::create({MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0})})));
  director.step(0.125f);
  director.step(2.125f);   // 2.25 s in: a quarter into a round
  EXPECT_NEAR(n->getPosition().x, 5.f, 1e-3f);
}

// The running count serves as a busy flag, so a move by nothing must still last its full time.
// 1/60 has no exact binary form, yet the action must be running after step 29 and gone after step
// 30, with no extra step from rounding.
TEST_F(DirectorTest, AZeroLengthMoveWithADurationMarksTheNodeBusyThatLong) {
  auto n = addNode();
  n->setPosition(3, 4);
  n->runAction(MoveBy::create(0.5f, {0, 0}));
  for (int step = 1; step <= 30; ++step) {
    director.step(1.f / 60.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), step < 30 ? 1u : 0u) << "step " << step;
  }
  EXPECT_EQ(n->getPosition(), (Vec2{3, 4}));
}

TEST_F(DirectorTest, ActionsByTagAndStopAll) {
  auto n = addNode();
  auto a = MoveBy::create(1, {10, 0});
  a->setTag(5);
  n->runAction(a);
  auto b = n->runAction(RotateBy::create(1, 90));
  EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
  EXPECT_EQ(n->getActionByTag(5), a.get());
  EXPECT_EQ(n->getActionByTag(6), nullptr);
  n->stopActionByTag(5);
  EXPECT_EQ(n->getActionByTag(5), nullptr);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  // A stopped action lets go of its node, even though the test still holds the action itself.
  EXPECT_EQ(a->getTarget(), nullptr);
  n->stopAllActions();
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(b->getTarget(), nullptr);
  // Runs for the full second both actions would have lasted, so one that was still alive would
  // show up as movement or rotation.
  steps(60);
  EXPECT_EQ(n->getPosition(), (Vec2{0, 0}));
  EXPECT_EQ(n->getRotation(), 0);
}

// An action holds the state of a single target, so it cannot serve two nodes at once. runAction
// returns what really runs: the same object for the first node, a copy for the second. To stop the
// second move, a caller needs that returned pointer.
TEST_F(DirectorTest, AnActionAlreadyRunningIsCopiedForASecondNode) {
  auto first = addNode();
  auto second = addNode();
  second->setPosition(100, 0);
  auto move = MoveBy::create(1, {10, 0});
  EXPECT_EQ(first->runAction(move), move);
  steps(30);
  auto copy = second->runAction(move);
  EXPECT_NE(copy, move);
  steps(30);
  // The first move has had its full 60 steps. The copy began at x = 100 and has had 30, half of
  // its 10 units, hence 105.
  EXPECT_NEAR(first->getPosition().x, 10, 1e-3f);
  EXPECT_NEAR(second->getPosition().x, 105, 1e-3f);
}

TEST_F(DirectorTest, PauseFreezesOnlyThatNode) {
  auto parent = addNode();
  auto child = Node::create();
  parent->addChild(child);
  parent->runAction(MoveBy::create(1, {60, 0}));
  child->runAction(MoveBy::create(1, {60, 0}));
  int fired = 0;
  // An interval of 0 fires once per step, so the count equals the number of steps the parent was
  // not paused.
  parent->schedule([&](float) { ++fired; }, 0, "tick");
  steps(10);
  parent->pause();
  EXPECT_TRUE(parent->isPaused());
  steps(10);
  EXPECT_NEAR(parent->getPosition().x, 10, 1e-3f);
  // The child's position is relative to its parent, so it shows the child's own 20 steps, one unit
  // each, while the parent stands at 10.
  EXPECT_NEAR(child->getPosition().x, 20, 1e-3f);
  EXPECT_EQ(fired, 10);
  parent->resume();
  // Resuming goes on from where the pause began: ten more steps give 20, with no catching up for
  // the ten that were missed.
  steps(10);
  EXPECT_NEAR(parent->getPosition().x, 20, 1e-3f);
  EXPECT_EQ(fired, 20);
}

TEST_F(DirectorTest, RemoveSelfInASequenceStopsWhatFollows) {
  auto n = addNode();
  bool after = false;
  n->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
  std::weak_ptr<Node> watch = n;
  // Without this the local pointer would keep the node alive, and the expiry check below could not
  // succeed.
  n.reset();   // the scene is the only owner now
  // One second covers the 0.1 s delay and everything behind it, so the callback would run in this
  // step if removing the node did not end the sequence. The node is also destroyed while its own
  // action is being stepped.
  director.step(1.f);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(after);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The callback changes the node's list of actions while that list is being stepped. The stopped
// sequence must not go on to its next part, and the newly added move must survive the step.
TEST_F(DirectorTest, ACallbackMayStopItsOwnActionAndRunNewOnes) {
  auto n = addNode();
  n->runAction(Sequence::create({CallFunc::create([&] {
                                   n->stopAllActions();
                                   n->runAction(MoveBy::create(0.5f, {10, 0}));
                                 }),
                                 Hide::create()}));
  director.step(1.f / 60.f);
  EXPECT_TRUE(n->isVisible());   // the Hide after the stop never ran
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  // 30 steps make up the full 0.5 s by themselves, so the result does not depend on whether the
  // new move already advanced in the step that created it.
  steps(30);
  EXPECT_NEAR(n->getPosition().x, 10, 1e-3f);
}

TEST_F(DirectorTest, ActionsSetUpBeforeRunningStartWhenTheNodeEnters) {
  auto n = Node::create();
  n->runAction(MoveBy::create(0.5f, {10, 0}));
  // The node is not in the scene yet, so the director's steps do not reach it and its action must
  // not advance.
  steps(10);
  EXPECT_EQ(n->getPosition().x, 0);
  scene->addChild(n);
  steps(30);
  EXPECT_NEAR(n->getPosition().x, 10, 1e-3f);
}

TEST(Actions, ClonesAreIndependentAndEqual) {
  const std::vector<FiniteActionPtr> kActions = {
      MoveTo::create(1, {3, 4}), MoveBy::create(1, {3, 4}), ScaleTo::create(1, 2, 3), ScaleBy::create(1, 2),
      RotateTo::create(1, 45), RotateBy::create(1, 45), SkewTo::create(1, 5, 6), SkewBy::create(1, 5, 6),
      FadeTo::create(1, 9), FadeIn::create(1), FadeOut::create(1), DelayTime::create(1),
      Sequence::create({MoveBy::create(0.5f, {1, 0}), Show::create()}),
      Spawn::create({MoveBy::create(0.5f, {1, 0}), FadeOut::create(1)}), Repeat::create(MoveBy::create(0.5f, {1, 0}), 2),
      easeElasticOut(MoveBy::create(1, {1, 0})), Hide::create(), RemoveSelf::create(), CallFunc::create([] {}),
  };
  for (const auto& a : kActions) {
    ASSERT_NE(a, nullptr);
    auto n1 = Node::create();
    auto n2 = Node::create();
    // Copied before either action runs. clone() returns the general action type, so the cast
    // recovers the finite one that has a duration to compare.
    auto c = std::dynamic_pointer_cast<FiniteTimeAction>(a->clone());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->getDuration(), a->getDuration());
    const FiniteTimeAction& copy = *c;
    const FiniteTimeAction& original = *a;
    // typeid on a reference to a polymorphic object gives its dynamic type. This catches a derived
    // action whose clone() produces a different class.
    EXPECT_EQ(typeid(copy), typeid(original));
    n1->runAction(a);
    n2->runAction(c);
    // These nodes belong to no scene, so they are stepped by hand. 70 steps of 1/64 s are about
    // 1.09 s, longer than the longest action in the list.
    for (int i = 0; i < 70; ++i) {
      n1->stepActionsAndTimers(1.f / 64.f);
      n2->stepActionsAndTimers(1.f / 64.f);
    }
    // Compared exactly: equal actions given the same steps do the same arithmetic, so even a
    // rounding difference would mean that the copy differs.
    EXPECT_EQ(n1->getPosition(), n2->getPosition());
    EXPECT_EQ(n1->getScaleX(), n2->getScaleX());
    EXPECT_EQ(n1->getRotation(), n2->getRotation());
    EXPECT_EQ(n1->getOpacity(), n2->getOpacity());
  }
}

}  // namespace
