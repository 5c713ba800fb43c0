// Touch dispatch: who is asked, in which order, and who hears the rest of a finger.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "engine/scene/touch.h"
#include "support/test_support.h"

namespace {

using eng::Node;
using eng::NodePtr;
using eng::Touch;
using eng::TouchDispatcher;
using eng::TouchListener;
using eng::TouchListenerPtr;
using eng::Vec2;

// A listener that writes "<name> <phase>" into a shared journal.
TouchListenerPtr recorder(std::vector<std::string>& journal, const std::string& name, bool claims,
                          bool swallows = false) {
  // The journal is captured by reference and must still exist whenever a handler runs; the name
  // and the claim flag are copied into the handlers.
  auto l = std::make_shared<TouchListener>();
  l->swallowTouches = swallows;
  // The returned value is the claim: a listener that answers false hears nothing more of that
  // finger.
  l->onBegan = [&journal, name, claims](const Touch&) {
    journal.push_back(name + " began");
    return claims;
  };
  l->onMoved = [&journal, name](const Touch&) { journal.push_back(name + " moved"); };
  l->onEnded = [&journal, name](const Touch&) { journal.push_back(name + " ended"); };
  l->onCancelled = [&journal, name](const Touch&) { journal.push_back(name + " cancelled"); };
  return l;
}

// Runs one scene on a bare Director and feeds touches straight to its dispatcher. Handlers run
// inside the touch calls, so the journal can be compared right after them without stepping the
// engine.
class TouchTest : public ::testing::Test {
 protected:
  TouchTest() : director(nullptr, eng::Size{768, 1024}) {
    scene = eng::Scene::create();
    // Owners have to be running to be asked, so the scene is started before a test adds nodes and
    // listeners.
    director.runWithScene(scene);
  }
  TouchDispatcher& touches() { return director.getTouchDispatcher(); }
  // The parent keeps the new node alive as well, so a caller may drop the returned pointer and
  // still use the node as an owner.
  NodePtr add(Node& parent, int z = 0) {
    auto n = Node::create();
    parent.addChild(n, z);
    return n;
  }
  // One complete gesture with a small move in it, so a listener that claims it writes three
  // entries: began, moved, ended.
  void tap(Vec2 p = {10, 10}, int id = 0) {
    touches().touchBegan(id, p);
    touches().touchMoved(id, p + Vec2{1, 1});
    touches().touchEnded(id, p + Vec2{1, 1});
  }

  eng::Director director;
  eng::ScenePtr scene;
  std::vector<std::string> journal;
};

struct TwoListenerCase {
  const char* name;
  // Swallowing takes effect only together with a claim, which is why the two are set apart.
  bool frontClaims, frontSwallows, backClaims;
  std::vector<std::string> expected;
};

// With a claim and no swallowing both listeners follow the finger, front first in each phase. A
// front listener that declines lets the finger through even when it is set to swallow.
const TwoListenerCase kTwoListenerCases[] = {
    {"front claims and swallows", true, true, true,
     {"front began", "front moved", "front ended"}},
    {"front claims without swallowing", true, false, true,
     {"front began", "back began", "front moved", "back moved", "front ended", "back ended"}},
    {"front declines though it swallows", false, true, true,
     {"front began", "back began", "back moved", "back ended"}},
    {"nobody claims", false, false, false, {"front began", "back began"}},
};

class TwoListeners : public TouchTest, public ::testing::WithParamInterface<TwoListenerCase> {};

TEST_P(TwoListeners, ClaimsDeclinesAndSwallowing) {
  const auto& c = GetParam();
  auto back = add(*scene, 0);
  auto front = add(*scene, 1);
  // The back listener is registered first, so being asked second must come from the z order and
  // not from the order of registration.
  touches().addListener(recorder(journal, "back", c.backClaims), back.get());
  touches().addListener(recorder(journal, "front", c.frontClaims, c.frontSwallows), front.get());
  tap();
  EXPECT_EQ(journal, c.expected);
}

// These names contain spaces, which GoogleTest does not take in test names, so they pass through
// caseName.
INSTANTIATE_TEST_SUITE_P(Cases, TwoListeners, ::testing::ValuesIn(kTwoListenerCases),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

// The reverse of drawing order: children with z < 0 behind their parent, the rest in front,
// higher z and later siblings in front; fixed priorities before all of them.
TEST_F(TouchTest, AsksFrontToBackInReverseDrawingOrder) {
  // Drawing goes behind, layer, sibling, nested, laterEqual, menu. Read backwards, that is the
  // expected order: nested comes before its parent sibling, but after laterEqual, which is drawn
  // over that whole branch.
  auto layer = add(*scene, 0);
  auto behind = add(*layer, -1);
  auto menu = add(*layer, 110);
  auto sibling = add(*layer, 5);
  auto laterEqual = add(*layer, 5);
  auto nested = add(*sibling, 0);
  struct Row {
    Node* owner;
    const char* name;
  } const rows[] = {{layer.get(), "layer"}, {behind.get(), "behind"}, {menu.get(), "menu"},
                    {sibling.get(), "sibling"}, {laterEqual.get(), "laterEqual"}, {nested.get(), "nested"}};
  std::vector<std::pair<TouchListener*, std::string>> names;
  for (const Row& r : rows) {
    // Every listener declines, so the touch travels through the full order and none hides those
    // after it.
    auto l = recorder(journal, r.name, false);
    names.emplace_back(l.get(), r.name);
    touches().addListener(l, r.owner);
  }
  // Added after the node listeners, and 5 before -3, so their place at the front comes from the
  // fixed priority, where the lower number goes first.
  auto late = recorder(journal, "fixed5", false);
  auto early = recorder(journal, "fixed-3", false);
  touches().addListenerWithFixedPriority(late, 5);
  touches().addListenerWithFixedPriority(early, -3);

  touches().touchBegan(0, {1, 1});
  const std::vector<std::string> want = {"fixed-3 began", "fixed5 began", "menu began", "laterEqual began",
                                         "nested began",  "sibling began", "layer began", "behind began"};
  EXPECT_EQ(journal, want);
}

struct SkipCase {
  const char* name;
  // Runs after both listeners are registered and just before the touch.
  void (*prepare)(Node& owner, Node& parent, TouchListener& listener);
};

// The last case removes the owner without cleanup while the test still holds it. The listener
// stays registered and its owner exists, so only the owner not running keeps it from being asked.
const SkipCase kSkipCases[] = {
    {"owner hidden", [](Node& o, Node&, TouchListener&) { o.setVisible(false); }},
    {"ancestor hidden", [](Node&, Node& p, TouchListener&) { p.setVisible(false); }},
    {"listener disabled", [](Node&, Node&, TouchListener& l) { l.enabled = false; }},
    {"owner not running", [](Node& o, Node&, TouchListener&) { o.removeFromParent(false); }},
};

class SkippedOwners : public TouchTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkippedOwners, AreNeverAskedAndTheTouchGoesBehind) {
  auto parent = add(*scene, 0);
  auto owner = add(*parent, 1);
  auto back = recorder(journal, "back", true);
  touches().addListener(back, scene.get());
  // This listener would claim and swallow the finger, so "back began" alone in the journal proves
  // that it was passed over.
  auto front = recorder(journal, "front", true, true);
  touches().addListener(front, owner.get());
  // The state changes only after registration, so it has to be looked up when the finger lands.
  GetParam().prepare(*owner, *parent, *front);
  touches().touchBegan(0, {5, 5});
  EXPECT_EQ(journal, (std::vector<std::string>{"back began"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SkippedOwners, ::testing::ValuesIn(kSkipCases),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST_F(TouchTest, OwnersOutsideTheShownSceneAreNotAsked) {
  // Never run by the director, but held until the end of the test, so its listener is not left out
  // because the owner is gone.
  auto other = eng::Scene::create();
  auto l = recorder(journal, "other", true);
  touches().addListener(l, other.get());
  touches().addListener(recorder(journal, "shown", true), scene.get());
  touches().touchBegan(0, {1, 1});
  EXPECT_EQ(journal, (std::vector<std::string>{"shown began"}));
}

TEST_F(TouchTest, GlobalSwitchDropsNewFingersButFinishesClaimedOnes) {
  touches().addListener(recorder(journal, "scene", true), scene.get());
  touches().setEnabled(false);
  // A finger that lands while input is off has no claimants, so its later move and lift reach
  // nobody either.
  tap();
  EXPECT_TRUE(journal.empty());

  touches().setEnabled(true);
  touches().touchBegan(0, {1, 1});
  touches().setEnabled(false);   // a handler switching input off mid-gesture
  touches().touchMoved(0, {2, 2});
  touches().touchEnded(0, {2, 2});
  // A second finger is refused while the first, claimed before the switch, is carried through to
  // its end.
  touches().touchBegan(1, {3, 3});
  EXPECT_EQ(journal, (std::vector<std::string>{"scene began", "scene moved", "scene ended"}));
  EXPECT_FALSE(touches().isEnabled());
}

TEST_F(TouchTest, FingersAreTrackedApartWithTheirOwnLocations) {
  std::vector<Touch> seen;
  auto l = std::make_shared<TouchListener>();
  l->onBegan = [&](const Touch& t) { return t.location.x < 100; };   // claims the left finger only
  l->onMoved = [&](const Touch& t) { seen.push_back(t); };
  l->onEnded = [&](const Touch& t) { seen.push_back(t); };
  touches().addListener(l, scene.get());
  touches().touchBegan(1, {10, 20});
  // Declined because 500 is not below 100, so neither the move nor the lift of finger 2 may show
  // up in the list.
  touches().touchBegan(2, {500, 20});
  touches().touchMoved(2, {510, 30});
  touches().touchMoved(1, {15, 25});
  touches().touchEnded(1, {18, 30});
  touches().touchEnded(2, {520, 40});
  // An assertion, because the checks below index into the list.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].id, 1);
  EXPECT_EQ(seen[0].location, (Vec2{15, 25}));
  // The previous location is the one last reported for the same finger, so finger 2's move in
  // between leaves it alone. It goes from (10, 20) to (15, 25), while the start location stays
  // (10, 20).
  EXPECT_EQ(seen[0].previousLocation, (Vec2{10, 20}));
  EXPECT_EQ(seen[1].location, (Vec2{18, 30}));
  EXPECT_EQ(seen[1].previousLocation, (Vec2{15, 25}));
  EXPECT_EQ(seen[1].startLocation, (Vec2{10, 20}));
}

TEST_F(TouchTest, CancelReachesClaimantsAndABeganTwiceCancelsTheOldGesture) {
  touches().addListener(recorder(journal, "scene", true), scene.get());
  touches().touchBegan(0, {1, 1});
  // The same id again closes the old gesture first: its cancel is written before the new began, so
  // claimants see each press come to an end.
  touches().touchBegan(0, {2, 2});   // the end of the first press was lost
  touches().touchCancelled(0, {2, 2});
  // The cancel has already released the finger, so this lift adds no entry.
  touches().touchEnded(0, {2, 2});   // nothing left to end
  EXPECT_EQ(journal, (std::vector<std::string>{"scene began", "scene cancelled", "scene began", "scene cancelled"}));
}

TEST_F(TouchTest, RemovingListenersDuringDispatchIsSafe) {
  auto front = add(*scene, 1);
  auto back = recorder(journal, "back", true);
  auto l = std::make_shared<TouchListener>();
  l->onBegan = [&](const Touch&) {
    journal.push_back("front began");
    // The back listener was registered when the finger landed, but it is removed before its turn
    // and must not be asked.
    touches().removeListener(back.get());
    return true;
  };
  // The handler refers to the local pointer instead of holding a copy, so the listener does not
  // keep itself alive.
  l->onEnded = [&](const Touch&) {
    journal.push_back("front ended");
    touches().removeListener(l.get());   // itself, from its own handler
  };
  touches().addListener(back, scene.get());
  touches().addListener(l, front.get());
  tap();
  // Nothing is registered any more, so the second tap leaves the journal as it was. In the first
  // one, the move finds no onMoved handler and passes without effect.
  tap();
  EXPECT_EQ(journal, (std::vector<std::string>{"front began", "front ended"}));
  EXPECT_EQ(touches().listenerCount(), 0u);
}

TEST_F(TouchTest, AListenerAddedDuringDispatchWaitsForTheNextFinger) {
  auto added = recorder(journal, "added", true);
  auto l = std::make_shared<TouchListener>();
  l->onBegan = [&](const Touch&) {
    journal.push_back("first began");
    // Runs again for the second finger. Adding a listener that is already registered does not
    // enter it twice.
    touches().addListener(added, scene.get());
    return false;
  };
  touches().addListener(l, add(*scene, 1).get());
  touches().touchBegan(0, {1, 1});
  EXPECT_EQ(journal, (std::vector<std::string>{"first began"}));
  touches().touchEnded(0, {1, 1});
  touches().touchBegan(1, {1, 1});
  // The second finger asks the front node's listener first and the added one after it, so the
  // added one writes the last entry.
  EXPECT_EQ(journal.back(), "added began");
}

TEST_F(TouchTest, ListenersOfDestroyedOrCleanedUpNodesAreDropped) {
  auto kept = add(*scene);
  touches().addListener(recorder(journal, "kept", true), kept.get());
  {
    // The inner block drops the last pointer to this node, so it is destroyed before the listeners
    // are counted.
    auto gone = add(*scene);
    touches().addListener(recorder(journal, "gone", true), gone.get());
    gone->removeFromParent(false);   // no cleanup: only its destruction can tell
  }
  auto cleaned = add(*scene);
  touches().addListener(recorder(journal, "cleaned", true), cleaned.get());
  // The test still holds this node, so its listener is dropped by the cleanup and not by
  // destruction.
  cleaned->removeFromParent(true);
  // Counted before any touch, so the two listeners are gone without a dispatch to sweep them out.
  EXPECT_EQ(touches().listenerCount(), 1u);
  touches().touchBegan(0, {1, 1});
  EXPECT_EQ(journal, (std::vector<std::string>{"kept began"}));
}

TEST_F(TouchTest, AnOwnerDestroyedMidGestureHearsNothingMore) {
  auto owner = add(*scene, 1);
  touches().addListener(recorder(journal, "owner", true), owner.get());
  touches().addListener(recorder(journal, "scene", true), scene.get());
  touches().touchBegan(0, {1, 1});
  owner->removeFromParent(false);
  // Frees the last reference while the finger is still down and claimed by this owner's listener.
  owner.reset();
  touches().touchEnded(0, {1, 1});
  // The scene's listener still gets its end; losing one claimant does not break the gesture for
  // the others.
  EXPECT_EQ(journal, (std::vector<std::string>{"owner began", "scene began", "scene ended"}));
}

TEST_F(TouchTest, NullListenersAndOwnersAreRefused) {
  touches().addListener(nullptr, scene.get());
  // A listener without an owner has no place in the drawing order and is not taken.
  touches().addListener(recorder(journal, "x", true), nullptr);
  touches().addListenerWithFixedPriority(nullptr, 0);
  EXPECT_EQ(touches().listenerCount(), 0u);
  auto l = recorder(journal, "twice", true);
  touches().addListener(l, scene.get());
  // Adding the same listener twice counts once, so it would not hear each touch double.
  touches().addListener(l, scene.get());
  EXPECT_EQ(touches().listenerCount(), 1u);
}

}  // namespace
