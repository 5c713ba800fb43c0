// Transforms, bounding boxes, opacity, z-order, the child list and the life cycle of nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "scene_fixture.h"
#include "support/test_support.h"

using namespace eng;
using scenetest::DirectorTest;
using scenetest::JournalNode;
using scenetest::LogCatcher;

namespace {

// Places nodes by value and checks where their points, boxes and children end up. The geometry
// tests fill a pose, apply it to a fresh node and compare with numbers worked out by hand, within
// a small tolerance where rotation or skew brings rounding. The tests for opacity, z-order and the
// child list need no director, as they only read state back. The life-cycle tests put nodes into
// the fixture's running scene, because entering, leaving and timers depend on it.
struct Pose {
  Vec2 position;
  Vec2 anchor;
  Size size;
  // Angles are in degrees, and a positive rotation turns clockwise. The defaults change nothing,
  // so a table row names only what it needs.
  float scaleX = 1, scaleY = 1, rotation = 0, skewX = 0, skewY = 0;
  // When set, the position places the node's lower-left corner instead of its anchor, while scale
  // and rotation still turn about the anchor.
  bool ignoreAnchor = false;
};

// Writes every field, defaults included, so the node's pose depends on the struct alone.
void apply(Node& n, const Pose& p) {
  n.setPosition(p.position);
  n.setAnchorPoint(p.anchor);
  n.setContentSize(p.size);
  n.setScaleX(p.scaleX);
  n.setScaleY(p.scaleY);
  n.setRotation(p.rotation);
  n.setSkewX(p.skewX);
  n.setSkewY(p.skewY);
  n.setIgnoreAnchorPointForPosition(p.ignoreAnchor);
}

// `local` is a point in the node's own space and `inParent` is where the pose must put it in the
// parent's space.
struct TransformCase {
  const char* name;
  Pose pose;
  Vec2 local;
  Vec2 inParent;
};

// With the anchor in the middle of a 40 by 20 node at (100, 100), the corner lies at 100 - 20 = 80
// and 100 - 10 = 90; scaled by 2 it moves to (60, 80). With the anchor ignored and scale 0.5 on a
// 100 by 100 node, the pivot is (50, 50), so the corner lands at 50 - 25 = 25. With a top-edge
// pivot the bottom rises to 1024 - 512 = 512.
const TransformCase kTransformCases[] = {
    {"position only", {{10, 20}, {0, 0}, {100, 50}}, {0, 0}, {10, 20}},
    {"anchor in the middle", {{100, 100}, {0.5f, 0.5f}, {40, 20}}, {0, 0}, {80, 90}},
    {"scale about the anchor", {{100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 2}, {0, 0}, {60, 80}},
    {"scale x and y apart", {{0, 0}, {0, 0}, {10, 10}, 3, 0.5f}, {10, 10}, {30, 5}},
    {"rotation is clockwise (x axis)", {{0, 0}, {0, 0}, {10, 10}, 1, 1, 90}, {1, 0}, {0, -1}},
    {"rotation is clockwise (y axis)", {{0, 0}, {0, 0}, {10, 10}, 1, 1, 90}, {0, 1}, {1, 0}},
    {"half turn about the centre", {{50, 50}, {0.5f, 0.5f}, {20, 20}, 1, 1, 180}, {0, 0}, {60, 60}},
    {"skew x leans the top right", {{0, 0}, {0, 0}, {10, 10}, 1, 1, 0, 45}, {0, 10}, {10, 10}},
    {"skew y lifts the right side", {{0, 0}, {0, 0}, {10, 10}, 1, 1, 0, 0, 45}, {10, 0}, {10, 10}},
    {"ignored anchor keeps the origin", {{7, 9}, {0.5f, 0.5f}, {100, 100}, 1, 1, 0, 0, 0, true}, {0, 0}, {7, 9}},
    {"ignored anchor still pivots scale", {{0, 0}, {0.5f, 0.5f}, {100, 100}, 0.5f, 0.5f, 0, 0, 0, true}, {0, 0}, {25, 25}},
    // A scene scaled in y about the middle of its top edge keeps that edge where it was.
    {"top-edge pivot keeps the top", {{0, 0}, {0.5f, 1}, {768, 1024}, 1, 0.5f, 0, 0, 0, true}, {0, 1024}, {0, 1024}},
    {"top-edge pivot lifts the bottom", {{0, 0}, {0.5f, 1}, {768, 1024}, 1, 0.5f, 0, 0, 0, true}, {0, 0}, {0, 512}},
};

class TransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformTest, MapsLocalPointIntoParent) {
  const auto& c = GetParam();
  auto n = Node::create();
  apply(*n, c.pose);
  const Vec2 p = n->nodeToParentTransform().apply(c.local);
  EXPECT_NEAR(p.x, c.inParent.x, 1e-3f);
  EXPECT_NEAR(p.y, c.inParent.y, 1e-3f);
}

// Each row becomes a test of its own, named after the row, so a failure points at its pose.
INSTANTIATE_TEST_SUITE_P(Poses, TransformTest, ::testing::ValuesIn(kTransformCases),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

// Reads the transform after every setter, so a cached matrix that some setter fails to refresh
// would show. Anchor (1, 1) moves the corner to 5 - 10 = -5 and 6 - 10 = -4; scale 2 doubles the
// distance, giving 5 - 20 = -15 and 6 - 20 = -14.
TEST(Node, TransformFollowsEveryChange) {
  auto n = Node::create();
  n->setContentSize({10, 10});
  EXPECT_EQ(n->nodeToParentTransform().apply(Vec2{0, 0}), (Vec2{0, 0}));
  n->setPosition(5, 6);
  EXPECT_EQ(n->nodeToParentTransform().apply(Vec2{0, 0}), (Vec2{5, 6}));
  n->setAnchorPoint({1, 1});
  EXPECT_EQ(n->nodeToParentTransform().apply(Vec2{0, 0}), (Vec2{-5, -4}));
  n->setScale(2);
  EXPECT_EQ(n->nodeToParentTransform().apply(Vec2{0, 0}), (Vec2{-15, -14}));
}

struct BoxCase {
  const char* name;
  Pose pose;
  Rect box;
};

// The quarter turn swaps the sides: 40 by 20 about (100, 100) becomes 20 by 40, from (90, 80) to
// (110, 120). Mirroring moves the left edge to -10 and keeps the width positive.
const BoxCase kBoxCases[] = {
    {"plain", {{10, 20}, {0, 0}, {30, 40}}, {10, 20, 30, 40}},
    {"scaled about the centre", {{100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 2}, {60, 80, 80, 40}},
    {"quarter turn", {{100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90}, {90, 80, 20, 40}},
    {"mirrored", {{0, 0}, {0, 0}, {10, 10}, -1, 1}, {-10, 0, 10, 10}},
};

TEST(Node, BoundingBoxInParentSpace) {
  for (const auto& c : kBoxCases) {
    SCOPED_TRACE(c.name);
    auto n = Node::create();
    apply(*n, c.pose);
    const Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.minX(), c.box.minX(), 1e-3f);
    EXPECT_NEAR(r.minY(), c.box.minY(), 1e-3f);
    EXPECT_NEAR(r.size.width, c.box.size.width, 1e-3f);
    EXPECT_NEAR(r.size.height, c.box.size.height, 1e-3f);
  }
}

TEST(Node, InvisibleNodeKeepsItsBox) {
  auto n = Node::create();
  apply(*n, {{10, 20}, {0, 0}, {30, 40}});
  n->setVisible(false);
  EXPECT_EQ(n->getBoundingBox(), (Rect{10, 20, 30, 40}));
}

// The 45 degree turn is the point here. A 40 by 40 node flattened on one axis is a slanted line,
// whose upright bounds would still be about 28 by 28 around (100, 100) and would contain that
// point. The box must be empty all the same.
TEST(Node, ZeroScaleOnEitherAxisGivesAnEmptyBoxThatContainsNothing) {
  for (const Vec2 scale : {Vec2{0, 1}, Vec2{1, 0}, Vec2{0, 0}}) {
    auto n = Node::create();
    apply(*n, {{100, 100}, {0.5f, 0.5f}, {40, 40}, scale.x, scale.y, 45});
    const Rect r = n->getBoundingBox();
    EXPECT_TRUE(r.isEmpty());
    EXPECT_FALSE(r.containsPoint(Vec2{100, 100}));
  }
}

TEST(Node, NestedConversionsRoundTrip) {
  auto parent = Node::create();
  // Uneven scales, rotation and skew on both nodes keep the two transforms from commuting, so
  // multiplying them in the wrong order would show.
  apply(*parent, {{100, 200}, {0.5f, 0.5f}, {50, 60}, 2, 1.5f, 30, 5, 0});
  auto child = Node::create();
  apply(*child, {{10, 5}, {0.2f, 0.7f}, {20, 30}, 0.5f, 0.75f, -20, 0, 10});
  parent->addChild(child);

  const Vec2 local{3, 4};
  // The child's transform comes first, then the parent's. The parent has no parent, so its outer
  // space is the world.
  const Vec2 viaParent = parent->nodeToParentTransform().apply(child->nodeToParentTransform().apply(local));
  const Vec2 world = child->convertToWorldSpace(local);
  EXPECT_NEAR(world.x, viaParent.x, 1e-3f);
  EXPECT_NEAR(world.y, viaParent.y, 1e-3f);

  // Two of the points lie outside the child's 20 by 30 area, since conversions apply to the whole
  // plane and do not clip.
  for (const Vec2 p : {Vec2{0, 0}, Vec2{-12.5f, 40}, Vec2{300, -7}}) {
    const Vec2 back = child->convertToNodeSpace(child->convertToWorldSpace(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
    const Vec2 backAR = child->convertToNodeSpaceAR(child->convertToWorldSpaceAR(p));
    EXPECT_NEAR(backAR.x, p.x, 1e-3f);
    EXPECT_NEAR(backAR.y, p.y, 1e-3f);
  }
}

TEST(Node, AnchorRelativeConversionsAreCentredOnTheAnchor) {
  auto root = Node::create();
  auto n = Node::create();
  // The anchor is the local point (10, 5) and sits at (40, 50), so the corner is at (30, 45).
  // Measured from the corner, (40, 50) is (10, 5); measured from the anchor, it is (0, 0).
  apply(*n, {{40, 50}, {0.5f, 0.5f}, {20, 10}});
  root->addChild(n);
  EXPECT_EQ(n->convertToWorldSpaceAR(Vec2{0, 0}), (Vec2{40, 50}));
  EXPECT_EQ(n->convertToNodeSpaceAR(Vec2{40, 50}), (Vec2{0, 0}));
  EXPECT_EQ(n->convertToNodeSpace(Vec2{40, 50}), (Vec2{10, 5}));
}

TEST(Node, OpacityCascadesOnlyWhenEnabled) {
  auto parent = Node::create();
  auto child = Node::create();
  auto grandchild = Node::create();
  parent->addChild(child);
  child->addChild(grandchild);
  parent->setOpacity(128);
  EXPECT_EQ(child->getDisplayedOpacity(), 255);

  parent->setCascadeOpacityEnabled(true);
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);   // child does not cascade

  child->setCascadeOpacityEnabled(true);
  child->setOpacity(128);
  EXPECT_EQ(child->getOpacity(), 128);
  // 128 * 128 / 255 is about 64.3 and is shown as 64, while the child's own opacity stays 128. The
  // grandchild, itself at 255, takes the 64 unchanged.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

  parent->setOpacity(0);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);
  // Switching the cascade off has to refresh everything below: both descendants return from 0 to
  // the child's own 128.
  parent->setCascadeOpacityEnabled(false);
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
}

// Joins the children's names in list order, so one string comparison checks the whole order.
std::string order(const Node& parent) {
  std::string s;
  for (const auto& c : parent.getChildren()) s += c->getName();
  return s;
}

// A child whose z changes goes behind those already at its new z. A moved to 1 lands after D. D
// moved to 0 lands after B and E, still before A, so the string stays the same. C moved to 0 lands
// after B, E and D.
TEST(Node, EqualZKeepsArrivalOrderAndReorderingGoesAfterNewEquals) {
  auto parent = Node::create();
  const std::pair<const char*, int> kids[] = {{"A", 0}, {"B", 0}, {"C", -1}, {"D", 1}, {"E", 0}};
  for (const auto& [name, z] : kids) parent->addChild(Node::create(), z, name);
  EXPECT_EQ(order(*parent), "CABED");

  parent->getChildByName("A")->setLocalZOrder(0);   // unchanged z: stays put
  EXPECT_EQ(order(*parent), "CABED");
  parent->getChildByName("A")->setLocalZOrder(1);
  EXPECT_EQ(order(*parent), "CBEDA");
  parent->getChildByName("D")->setLocalZOrder(0);
  EXPECT_EQ(order(*parent), "CBEDA");
  parent->getChildByName("C")->setLocalZOrder(0);
  EXPECT_EQ(order(*parent), "BEDCA");
  EXPECT_EQ(parent->getChildByName("C")->getLocalZOrder(), 0);
}

TEST(Node, ChildLookupAndRemoval) {
  auto parent = Node::create();
  // The type of the third argument decides what it means: a number is a tag, a string is a name.
  parent->addChild(Node::create(), 0, 7);
  parent->addChild(Node::create(), 0, "named");
  ASSERT_NE(parent->getChildByTag(7), nullptr);
  EXPECT_EQ(parent->getChildByTag(7)->getTag(), 7);
  EXPECT_EQ(parent->getChildByTag(8), nullptr);
  ASSERT_NE(parent->getChildByName("named"), nullptr);
  EXPECT_EQ(parent->getChildByName("named")->getParent(), parent.get());

  parent->removeChildByTag(7);
  EXPECT_EQ(parent->getChildrenCount(), 1u);
  parent->getChildByName("named")->removeFromParent();
  EXPECT_EQ(parent->getChildrenCount(), 0u);

  // Holding the child from outside shows that removing all children also clears its link to the
  // parent.
  auto kept = Node::create();
  parent->addChild(kept);
  parent->removeAllChildren();
  EXPECT_EQ(kept->getParent(), nullptr);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// Each refused call logs one line and leaves both nodes as they were, so `a` still has `b` as its
// one child. A cycle would leave the tree without a root, and parent and child would own each
// other.
TEST(Node, RefusesBadChildrenWithOneLogLineEach) {
  LogCatcher log;
  auto a = Node::create();
  auto b = Node::create();
  a->addChild(b);
  a->addChild(nullptr);
  a->addChild(b);             // already has a parent
  b->addChild(a);             // would make a cycle
  a->addChild(a);             // itself
  EXPECT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(a->getChildrenCount(), 1u);
  EXPECT_EQ(b->getChildrenCount(), 0u);
  EXPECT_EQ(a->getParent(), nullptr);
}

// The child is held from outside, so it survives the inner block. Its parent link must be cleared
// when the parent dies, or it would point at freed memory.
TEST(Node, ChildrenOutliveTheirParentSafely) {
  NodePtr child = Node::create();
  {
    auto parent = Node::create();
    parent->addChild(child);
  }
  EXPECT_EQ(child->getParent(), nullptr);
}

TEST_F(DirectorTest, EnterParentFirstExitChildFirst) {
  auto a = std::make_shared<JournalNode>(&journal, "a");
  a->addChild(std::make_shared<JournalNode>(&journal, "a1"));
  a->addChild(std::make_shared<JournalNode>(&journal, "a2"));
  auto b = std::make_shared<JournalNode>(&journal, "b");
  auto holder = std::make_shared<JournalNode>(&journal, "h");
  holder->addChild(a);
  holder->addChild(b);
  EXPECT_TRUE(journal.empty());   // nothing runs outside the running scene

  // Adding the holder to the running scene enters the whole branch at once: each parent before its
  // children, and one sibling's branch finished before the next begins.
  scene->addChild(holder);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter h", "enter a", "enter a1", "enter a2", "enter b"}));
  EXPECT_TRUE(a->isRunning());
  EXPECT_EQ(a->getChildren()[0]->getDirector(), &director);

  journal.clear();
  holder->removeFromParent();
  // Leaving also walks siblings in list order, but each node logs after its children, so the
  // holder comes last.
  EXPECT_EQ(journal, (std::vector<std::string>{"exit a1", "exit a2", "exit a", "exit b", "exit h"}));
  EXPECT_FALSE(a->isRunning());
  EXPECT_EQ(a->getDirector(), nullptr);
}

// A node that adds a child from its own onEnter: the child enters once.
class Grower : public Node {
 public:
  // The list of children grows while this node is still entering. The new child could be entered
  // by `addChild` and again by the walk over the children, which would log it twice.
  void onEnter() override {
    auto kid = std::make_shared<JournalNode>(&journal, "kid");
    addChild(kid);
  }
  std::vector<std::string> journal;
};

TEST_F(DirectorTest, ChildAddedDuringOnEnterEntersOnce) {
  auto g = std::make_shared<Grower>();
  scene->addChild(g);
  EXPECT_EQ(g->journal, (std::vector<std::string>{"enter kid"}));
}

TEST_F(DirectorTest, RemovalWithCleanupEndsActionsAndTimersButNotWithout) {
  auto keep = addNode();
  auto drop = addNode();
  for (auto& n : {keep, drop}) {
    n->runAction(MoveBy::create(1.f, {10, 0}));
    n->schedule([](float) {}, 0.1f, "t");
  }
  // Without cleanup the action and the timer stay with the node but stand still until it runs
  // again.
  keep->removeFromParent(false);
  drop->removeFromParent(true);
  EXPECT_EQ(keep->getNumberOfRunningActions(), 1u);
  EXPECT_TRUE(keep->isScheduled("t"));
  EXPECT_EQ(drop->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(drop->isScheduled("t"));

  // Kept ones pick up where they were when the node runs again.
  scene->addChild(keep);
  // No step ran before the removal, so the move starts from zero: 30 steps are half of its second
  // and give 5 of the 10 units.
  steps(30);
  EXPECT_NEAR(keep->getPosition().x, 5.f, 1e-3f);
}

}  // namespace
