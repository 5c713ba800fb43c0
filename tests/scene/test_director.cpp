// Timers, the order of a step, scene changes and the fade, the main-thread queue, and the
// stopped frame loop.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "scene_fixture.h"

using namespace eng;
using scenetest::DirectorTest;
using scenetest::JournalNode;
using scenetest::JournalScene;

namespace {

// Drives a director with hand-fed time steps and checks on which frame each effect lands. The
// fixture supplies the director, a running scene, a journal of strings and `steps`, which advances
// 1/60 s per step when given no other length. Callbacks note the frame count or append to the
// journal, so the tests can compare exact step numbers and exact order. Requests such as a scene
// change or queued work are made between steps and looked at both before and after the next one,
// since the step is what carries them out.
constexpr float k60 = 1.f / 60.f;

// Thirty steps of 1/60 s make 0.5 s, so the callback must see frame 30. The frame count has
// therefore already been raised when timers run. The other 60 steps show that a one-shot gives up
// its key after firing.
TEST_F(DirectorTest, HalfSecondOneShotFiresOnStepThirtyOfSixtiethSteps) {
  auto n = addNode();
  std::vector<int> firedAt;
  float elapsed = 0;
  n->scheduleOnce([&](float e) { firedAt.push_back(int(director.frameCount())); elapsed = e; }, 0.5f, "ApplyItem");
  steps(90);
  EXPECT_EQ(firedAt, (std::vector<int>{30}));
  EXPECT_NEAR(elapsed, 0.5f, 1e-5f);
  EXPECT_FALSE(n->isScheduled("ApplyItem"));
}

// One row of the repeating-timer table. Step numbers in `firesOnSteps` count from 1 within the
// row, and an empty list means that only the number of firings is checked.
struct RepeatCase {
  const char* name;
  float interval, dt;
  int stepsToRun;
  std::vector<int> firesOnSteps;
};

// In the third row 0.3f is about 0.300000012, while three times 0.1f is about 0.3000000045, so an
// exact comparison could fire a step late; step 3 is still expected. In the fourth row each 1 s
// step covers four intervals of 0.25 s, yet gives one call and not four.
const RepeatCase kRepeatCases[] = {
    {"half second at 1/60", 0.5f, k60, 90, {30, 60, 90}},
    {"every frame", 0.f, k60, 3, {1, 2, 3}},
    {"float interval above its decimal", 0.3f, 0.1f, 9, {3, 6, 9}},
    {"a step of several intervals fires once", 0.25f, 1.f, 3, {1, 2, 3}},
    {"no drift over many firings", 0.1f, k60, 600, {}},   // checked by count below
};

TEST_F(DirectorTest, RepeatingTimersFireOnTheirSteps) {
  for (const auto& c : kRepeatCases) {
    SCOPED_TRACE(c.name);
    auto n = addNode();
    std::vector<int> fired;
    // The director keeps counting from row to row, so step numbers are taken relative to the frame
    // count at the start of the row.
    const uint64_t base = director.frameCount();
    n->schedule([&](float) { fired.push_back(int(director.frameCount() - base)); }, c.interval, "t");
    steps(c.stepsToRun, c.dt);
    if (c.firesOnSteps.empty()) {
      EXPECT_EQ(fired.size(), 100u);   // 10 s of 0.1 s, none lost or gained
    } else {
      EXPECT_EQ(fired, c.firesOnSteps);
    }
    // The callback holds references to `fired` and `base`, which end with this pass of the loop.
    // The node has to leave the scene first, or its timer would run in the next row's steps.
    n->removeFromParent();
  }
}

TEST_F(DirectorTest, CallbackGetsTheTimeSinceItLastFired) {
  auto n = addNode();
  std::vector<float> got;
  n->schedule([&](float e) { got.push_back(e); }, 0.5f, "t");
  steps(5, 0.2f);   // fires at 0.6 (0.1 over), then at 1.0
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0], 0.6f, 1e-5f);
  EXPECT_NEAR(got[1], 0.4f, 1e-5f);
}

TEST_F(DirectorTest, ReschedulingAKeyChangesOnlyItsIntervalAndKeepsItsElapsedTime) {
  auto n = addNode();
  int fired = 0;
  auto cb = [&](float) { ++fired; };
  n->schedule(cb, 1.0f, "cloud");
  steps(6, 0.1f);                    // 0.6 s on the clock
  // Had this call restarted the clock, the two steps that follow would give only 0.2 s and no
  // firing. With 0.6 s kept, they reach 0.7 s and then 0.8 s.
  n->schedule(cb, 0.8f, "cloud");    // a new period, same timer
  steps(1, 0.1f);
  EXPECT_EQ(fired, 0);
  steps(1, 0.1f);                    // 0.8 s since it was first scheduled
  EXPECT_EQ(fired, 1);
  // A one-shot request on a key in use only changes the interval. The ten steps add 1 s of the new
  // 5 s, so the count stays at 1 and the key stays scheduled.
  n->scheduleOnce(cb, 5.f, "cloud");   // still the repeating timer, now every 5 s
  steps(10, 0.1f);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(n->isScheduled("cloud"));
}

// Time left over from a step carries into the next period, but time that became overdue through a
// shorter interval does not. Carrying the 4 s would put the second firing 16 s, or 960 steps,
// after the first; the test wants 1200.
TEST_F(DirectorTest, AnIntervalShortenedBelowTheTimeWaitedFiresNowThenWaitsAWholePeriod) {
  auto n = addNode();
  std::vector<int> firedAt;
  auto cb = [&](float) { firedAt.push_back(int(director.frameCount())); };
  n->schedule(cb, 25.f, "cloud");
  steps(24 * 60, k60);                 // 24 s waited toward a 25 s period
  n->schedule(cb, 20.f, "cloud");      // redrawn to 20 s: overdue by 4 s
  steps(1, k60);
  ASSERT_EQ(firedAt.size(), 1u);
  steps(20 * 60, k60);
  ASSERT_EQ(firedAt.size(), 2u);
  EXPECT_EQ(firedAt[1] - firedAt[0], 20 * 60);   // not 16 s: the overdue time is not carried
}

TEST_F(DirectorTest, OneShotMayArmItselfAgainFromItsCallback) {
  auto n = addNode();
  int fired = 0;
  // A named std::function is needed because the callback has to refer to itself. It is captured by
  // reference, so it must stay in scope for as long as steps can fire the timer.
  std::function<void(float)> again = [&](float) {
    if (++fired < 3) n->scheduleOnce(again, 0.1f, "again");
  };
  // It fires on steps 1, 2 and 3, then does not arm itself again, and the other seven steps pass
  // idle. The key must be free for a new one-shot while the callback runs, or the chain would end
  // after the first call.
  n->scheduleOnce(again, 0.1f, "again");
  steps(10, 0.1f);
  EXPECT_EQ(fired, 3);
}

TEST_F(DirectorTest, UnscheduleFromACallbackTakesEffectAtOnce) {
  auto n = addNode();
  int a = 0, b = 0;
  // The callback drops its own timer and then still uses its captures for the second call, so the
  // closure has to live until it returns. Timer "b" would come later in the same step, and its
  // count of 0 shows that removal also holds for the step under way.
  n->schedule([&](float) {
    ++a;
    n->unschedule("a");
    n->unschedule("b");
  }, 0, "a");
  n->schedule([&](float) { ++b; }, 0, "b");
  steps(3);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(director.frameCount(), 3u);
}

// The 60 steps before the node joins the scene add nothing to its timer. The wait of 30 steps
// begins when it is added, so 29 are not enough and the next one fires.
TEST_F(DirectorTest, TimersWaitWhileTheNodeIsNotRunning) {
  auto n = Node::create();
  int fired = 0;
  n->scheduleOnce([&](float) { ++fired; }, 0.5f, "t");
  steps(60);
  EXPECT_EQ(fired, 0);
  scene->addChild(n);
  steps(29);
  EXPECT_EQ(fired, 0);
  steps(1);
  EXPECT_EQ(fired, 1);
}

// Records which phase of the step touched it.
class PhaseProbe : public ActionInterval {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string who;
  void update(float) override { journal->push_back(who + " action"); }
  // The test runs the probe directly and never copies it, so there is nothing to return here.
  ActionPtr clone() const override { return nullptr; }
};

// Logs each per-frame update under the node's name. The journal is borrowed and must be set before
// the first step, since `update` uses it unchecked.
class UpdatingNode : public Node {
 public:
  std::vector<std::string>* journal = nullptr;
  void update(float dt) override { journal->push_back(getName() + " update"); }
};

// Each phase covers both nodes before the next begins. Stepping node by node would give "A
// action", "A update", "A timer" and only then B.
TEST_F(DirectorTest, EachStepRunsActionsThenUpdatesThenTimersAcrossAllNodes) {
  for (const char* name : {"A", "B"}) {
    auto n = std::make_shared<UpdatingNode>();
    n->setName(name);
    n->journal = &journal;
    auto probe = std::make_shared<PhaseProbe>();
    // Ten seconds keeps the action far from its end, so the single step logs one update for each
    // probe.
    probe->initWithDuration(10);
    probe->journal = &journal;
    probe->who = name;
    n->runAction(probe);
    n->scheduleUpdate();
    n->schedule([this, name](float) { journal.push_back(std::string(name) + " timer"); }, 0, "t");
    scene->addChild(n);
  }
  steps(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"A action", "B action", "A update", "B update", "A timer", "B timer"}));
}

// In step 1 the action phase gives `other` a timer before the timer phase has begun, and the
// zero-delay one-shot gives it another during that phase. Neither may fire in step 1 although its
// interval is 0, so both lists start at 2.
TEST_F(DirectorTest, WorkStartedDuringAStepFirstAdvancesInTheNextStep) {
  auto starter = addNode();
  auto other = addNode();
  std::vector<int> fromAction, fromTimer;
  starter->runAction(CallFunc::create([&] {
    other->schedule([&](float) { fromAction.push_back(int(director.frameCount())); }, 0, "a");
  }));
  starter->scheduleOnce([&](float) {
    other->schedule([&](float) { fromTimer.push_back(int(director.frameCount())); }, 0, "b");
  }, 0, "start");
  steps(3);
  EXPECT_EQ(fromAction, (std::vector<int>{2, 3}));
  EXPECT_EQ(fromTimer, (std::vector<int>{2, 3}));
}

TEST_F(DirectorTest, UpdateRunsEveryFrameUntilUnscheduled) {
  auto n = std::make_shared<UpdatingNode>();
  n->setName("u");
  n->journal = &journal;
  scene->addChild(n);
  n->scheduleUpdate();
  steps(3);
  n->unscheduleUpdate();
  steps(3);
  EXPECT_EQ(journal.size(), 3u);
}

TEST_F(DirectorTest, ANodeMayRemoveItselfAndASiblingFromItsOwnTimer) {
  auto self = addNode();
  auto sibling = addNode();
  int siblingFired = 0, selfFired = 0;
  std::weak_ptr<Node> watch = self;
  // The closure takes a raw pointer because `self` is reset before the first step, and a shared
  // pointer held by the node's own timer would keep the node alive forever.
  self->schedule([&, raw = self.get()](float) {
    ++selfFired;
    sibling->removeFromParent();
    raw->removeFromParent();
    raw->setPosition(1, 1);   // still alive until the step lets go of it
  }, 0, "self");
  self->schedule([&](float) { ++selfFired; }, 0, "second");
  sibling->schedule([&](float) { ++siblingFired; }, 0, "s");   // walked after `self`
  // Dropping this reference leaves the scene as the owner, so the node's removal decides its
  // lifetime and `watch` can show that it was freed.
  self.reset();
  steps(3);
  EXPECT_EQ(selfFired, 1);
  EXPECT_EQ(siblingFired, 0);   // removed before its turn in the timer phase
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// While stopped, steps change neither frames, time, timers, actions, the queue nor the scene. Ten
// steps of a 60-unit, one-second move give x = 10, and the 100 stopped steps leave it there. What
// was requested meanwhile is kept and carried out in the first step after the restart.
TEST_F(DirectorTest, StoppedFrameLoopFreezesEverything) {
  auto n = addNode();
  int fired = 0, queued = 0;
  n->schedule([&](float) { ++fired; }, 0, "t");
  n->runAction(MoveBy::create(1, {60, 0}));
  steps(10);
  director.stopAnimation();
  EXPECT_FALSE(director.isAnimating());
  director.runOnMainThread([&] { ++queued; });
  director.replaceScene(Scene::create());
  auto* before = director.getRunningScene();
  steps(100);
  EXPECT_EQ(director.frameCount(), 10u);
  EXPECT_NEAR(director.totalTime(), 10 * double(k60), 1e-9);
  EXPECT_EQ(fired, 10);
  EXPECT_EQ(queued, 0);
  EXPECT_NEAR(n->getPosition().x, 10, 1e-3f);
  EXPECT_EQ(director.getRunningScene(), before);
  director.startAnimation();
  steps(1);
  EXPECT_EQ(queued, 1);
  EXPECT_NE(director.getRunningScene(), before);
}

TEST_F(DirectorTest, ReplaceSceneTakesEffectAtTheNextStepOldExitsThenNewEnters) {
  auto first = std::make_shared<JournalScene>(&journal, "first");
  first->addChild(std::make_shared<JournalNode>(&journal, "first.child"));
  director.replaceScene(first);
  steps(1);
  auto second = std::make_shared<JournalScene>(&journal, "second");
  second->addChild(std::make_shared<JournalNode>(&journal, "second.child"));
  journal.clear();
  director.replaceScene(second);
  // The request alone changes nothing: the first scene stays current and nobody has entered or
  // left until the step.
  EXPECT_EQ(director.getRunningScene(), first.get());
  EXPECT_TRUE(journal.empty());
  steps(1);
  EXPECT_EQ(director.getRunningScene(), second.get());
  EXPECT_EQ(journal, (std::vector<std::string>{"exit first.child", "exit first", "enter second", "enter second.child"}));
  EXPECT_FALSE(first->isRunning());
}

TEST_F(DirectorTest, ReplacedSceneIsReleasedAndItsNodesCleanedUp) {
  auto n = addNode();
  // An endless action cannot finish by itself, so a count of zero at the end can only come from
  // the cleanup. The local `n` outlives the scene to let the test ask.
  n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  std::weak_ptr<Scene> old = scene;
  director.replaceScene(Scene::create());
  scene.reset();
  steps(1);
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(n->isRunning());
}

TEST_F(DirectorTest, FadeShowsTheTransitionThenTheNewSceneWithTouchesOffMeanwhile) {
  auto a = std::make_shared<JournalScene>(&journal, "A");
  director.replaceScene(a);
  steps(1);
  auto b = std::make_shared<JournalScene>(&journal, "B");
  int bTicks = 0;
  // The timer is set before the scene runs, so it has to wait until the scene enters at the middle
  // of the fade.
  b->schedule([&](float) { ++bTicks; }, 0, "tick");
  journal.clear();

  ASSERT_TRUE(director.getTouchDispatcher().isEnabled());
  director.replaceSceneWithFade(b, 0.5f);
  for (int step = 1; step <= 30; ++step) {
    steps(1);
    SCOPED_TRACE(step);
    // Half a second is 30 steps, with the swap at 15. Step 30 already ends the fade and makes the
    // new scene current, so it is left out of these checks.
    if (step < 30) {
      ASSERT_NE(director.getRunningScene(), nullptr);
      EXPECT_EQ(director.getRunningScene()->getName(), "TransitionFade");
      EXPECT_TRUE(director.isInTransition());
      EXPECT_FALSE(director.getTouchDispatcher().isEnabled());
    }
    // The swap happens half way: old out, new in, in that order.
    if (step == 14) {
      EXPECT_TRUE(journal.empty());
    }
    if (step == 15) {
      EXPECT_EQ(journal, (std::vector<std::string>{"exit A", "enter B"}));
    }
  }
  EXPECT_EQ(director.getRunningScene(), b.get());
  EXPECT_FALSE(director.isInTransition());
  EXPECT_TRUE(director.getTouchDispatcher().isEnabled());
  EXPECT_TRUE(b->isRunning());
  EXPECT_FALSE(a->isRunning());
  EXPECT_EQ(journal.size(), 2u);   // nothing entered or left twice
  EXPECT_GT(bTicks, 0);            // the new scene ran during the second half
}

TEST_F(DirectorTest, FadeRestoresTouchesAsTheyWereBefore) {
  // Touches start switched off, so a fade that simply switched them on at its end would fail. The
  // state from before has to come back.
  director.getTouchDispatcher().setEnabled(false);
  director.replaceSceneWithFade(Scene::create(), 0.5f);
  steps(31);
  EXPECT_FALSE(director.isInTransition());
  EXPECT_FALSE(director.getTouchDispatcher().isEnabled());
}

// The outgoing scene runs until the swap at the next step. A finger landing on it in
// between must not switch input off for a departure the scene will never make: the new
// scene, made before the request, has switched input on.
TEST_F(DirectorTest, NoFingerReachesTheOutgoingSceneBetweenTheRequestAndTheSwap) {
  struct Case { const char* name; float fade; int stepsToSettle; };
  constexpr Case kCases[] = {{"at once", 0.f, 1}, {"through a fade", 0.5f, 31}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto owner = addNode();
    int reached = 0;
    auto listener = std::make_shared<TouchListener>();
    listener->onBegan = [&](const Touch&) {
      ++reached;
      director.getTouchDispatcher().setEnabled(false);   // "I am leaving"
      return true;
    };
    director.getTouchDispatcher().addListener(listener, owner.get());
    auto next = Scene::create();
    // The order matters: input is on when the change is requested, and the touch comes after the
    // request but before any step. If the listener were reached, its call would leave input off in
    // the new scene.
    director.getTouchDispatcher().setEnabled(true);   // as the new scene's creation does
    if (c.fade > 0.f)
      director.replaceSceneWithFade(next, c.fade);
    else
      director.replaceScene(next);
    director.getTouchDispatcher().touchBegan(7, {10, 10});
    director.getTouchDispatcher().touchEnded(7, {10, 10});
    EXPECT_EQ(reached, 0);
    steps(c.stepsToSettle);
    EXPECT_EQ(director.getRunningScene(), next.get());
    EXPECT_TRUE(director.getTouchDispatcher().isEnabled());
    // The next pass adds its node through the fixture's scene, which therefore has to be the one
    // now running.
    scene = next;
  }
}

TEST_F(DirectorTest, ReplacingDuringAFadeDropsTheFade) {
  auto b = Scene::create();
  auto c = Scene::create();
  director.replaceSceneWithFade(b, 0.5f);
  // Step 20 lies past the swap at step 15, so `b` has entered and must be taken out again.
  // Touches, which the fade had switched off, must come back on although it never reached its end.
  steps(20);   // past half: b shows
  director.replaceScene(c);
  steps(1);
  EXPECT_EQ(director.getRunningScene(), c.get());
  EXPECT_FALSE(director.isInTransition());
  EXPECT_FALSE(b->isRunning());
  EXPECT_TRUE(director.getTouchDispatcher().isEnabled());
}

TEST_F(DirectorTest, QueuedWorkFromAnotherThreadRunsOnTheMainThreadAtTheNextStep) {
  const auto mainId = std::this_thread::get_id();
  int ran = 0;
  std::atomic<bool> wrongThread{false};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      director.runOnMainThread([&] {
        if (std::this_thread::get_id() != mainId) wrongThread = true;
        ++ran;
      });
    }
  });
  // Joining first means that all 100 tasks are queued before the step. A count still at 0 shows
  // that none ran on the worker, so `ran` needs no atomic.
  worker.join();
  EXPECT_EQ(ran, 0);
  steps(1);
  EXPECT_EQ(ran, 100);
  EXPECT_FALSE(wrongThread);
}

TEST_F(DirectorTest, WorkQueuedByQueuedWorkWaitsForTheFollowingStep) {
  int second = 0;
  // A step runs only the work that was queued before it began draining. Otherwise a task that
  // queues itself again could keep one step from ever ending.
  director.runOnMainThread([&] { director.runOnMainThread([&] { ++second; }); });
  steps(1);
  EXPECT_EQ(second, 0);
  steps(1);
  EXPECT_EQ(second, 1);
}

TEST_F(DirectorTest, CountsFramesAndTime) {
  steps(120);
  EXPECT_EQ(director.frameCount(), 120u);
  EXPECT_NEAR(director.totalTime(), 2.0, 1e-5);
}

// Uses its own director in an inner block, so that its destructor runs while `s` is still held and
// can be asked. The journal is declared before the scene and so outlives it.
TEST(Director, EndingTheDirectorTakesTheSceneOutOfTheTree) {
  std::vector<std::string> journal;
  auto s = std::make_shared<JournalScene>(&journal, "S");
  {
    Director d(nullptr, {100, 100});
    d.runWithScene(s);
    EXPECT_TRUE(s->isRunning());
    EXPECT_EQ(s->getDirector(), &d);
  }
  EXPECT_FALSE(s->isRunning());
  EXPECT_EQ(journal, (std::vector<std::string>{"enter S", "exit S"}));
}

}  // namespace
