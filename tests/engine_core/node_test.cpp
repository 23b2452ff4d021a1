// Scene graph: draw order, lookup, geometry, opacity and ownership.
#include <gmock/gmock.h>

#include "engine/layer.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

class NodeTest : public EngineTest {};

std::vector<int> tagsOf(const Node& n) {
  std::vector<int> t;
  for (Node* c : n.children()) t.push_back(c->tag());
  return t;
}

void expectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST_F(NodeTest, ChildrenDrawByZThenArrivalAndAZChangeCountsAsArrival) {
  Node root;
  root.addChild(Node::create(), 5, 1);
  root.addChild(Node::create(), 0, 2);
  Node* three = root.addChild(Node::create(), 5, 3);
  root.addChild(Node::create(), -1, 4);
  EXPECT_THAT(tagsOf(root), ::testing::ElementsAre(4, 2, 1, 3));
  // Moving node 1 to z 5 again puts it after 3 (the customer who sits down comes to the front).
  root.getChildByTag(1)->setLocalZOrder(5);
  EXPECT_THAT(tagsOf(root), ::testing::ElementsAre(4, 2, 3, 1));
  three->setLocalZOrder(-2);
  EXPECT_THAT(tagsOf(root), ::testing::ElementsAre(3, 4, 2, 1));
}

TEST_F(NodeTest, TagLookupIsDirectOrRecursiveAndMissingGivesNull) {
  Node root;
  Node* panel = root.addChild(Node::create(), 0, 249);
  Node* deep = panel->addChild(Node::create(), 0, 7)->addChild(Node::create(), 0, 252);
  deep->setName("start");
  EXPECT_EQ(root.getChildByTag(249), panel);
  EXPECT_EQ(root.getChildByTag(252), nullptr);  // not a direct child
  EXPECT_EQ(root.findByTag(252), deep);
  EXPECT_EQ(root.findByName("start"), deep);
  EXPECT_EQ(root.findByTag(999), nullptr);
}

// The content rectangle 100 x 50 with anchor (0.5, 0.5) at (200, 100) in its parent.
struct GeometryCase {
  const char* name;
  float scaleX, scaleY, rotation;
  Rect box;             // in the parent's space
  Vec2 localTopRight;   // where the local corner (100, 50) lands in the world
};

class NodeGeometry : public NodeTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(NodeGeometry, BoundingBoxAndConversionsFollowScaleRotationAndMirroring) {
  const GeometryCase& c = GetParam();
  Node parent;
  parent.setPosition(10, 20);  // the world is shifted by the parent
  Node* n = parent.addChild(Node::create());
  n->setContentSize({100, 50});
  n->setAnchorPoint({0.5f, 0.5f});
  n->setPosition(200, 100);
  n->setScale(c.scaleX, c.scaleY);
  n->setRotation(c.rotation);

  const Rect box = n->boundingBox();
  EXPECT_NEAR(box.minX(), c.box.minX(), 1e-3f);
  EXPECT_NEAR(box.minY(), c.box.minY(), 1e-3f);
  EXPECT_NEAR(box.size.width, c.box.size.width, 1e-3f);
  EXPECT_NEAR(box.size.height, c.box.size.height, 1e-3f);

  const Vec2 world = n->convertToWorldSpace({100, 50});
  expectNear(world, c.localTopRight + Vec2{10, 20});
  expectNear(n->convertToNodeSpace(world), {100, 50});
  // The anchor point sits at the position whatever the transform.
  expectNear(n->convertToWorldSpace({50, 25}), {210, 120});
  expectNear(n->convertToNodeSpaceAR({210, 120}), {0, 0});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeGeometry,
    ::testing::Values(GeometryCase{"plain", 1, 1, 0, {150, 75, 100, 50}, {250, 125}},
                      GeometryCase{"scaled", 2, 0.5f, 0, {100, 87.5f, 200, 25}, {300, 112.5f}},
                      // 90 degrees clockwise: local +x points down, local +y points right.
                      GeometryCase{"rotated", 1, 1, 90, {175, 50, 50, 100}, {225, 50}},
                      GeometryCase{"mirrored", -1, 1, 0, {150, 75, 100, 50}, {150, 125}},
                      GeometryCase{"mirroredAndRotated", -1, 1, 90, {175, 50, 50, 100}, {225, 150}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(NodeTest, CachedTransformFollowsLaterChanges) {
  Node parent;
  Node* child = parent.addChild(Node::create());
  child->setPosition(5, 5);
  expectNear(child->convertToWorldSpace({0, 0}), {5, 5});
  parent.setPosition(100, 0);
  parent.setScale(2);
  expectNear(child->convertToWorldSpace({0, 0}), {110, 10});
  child->setPosition(0, 0);
  expectNear(child->convertToWorldSpace({1, 1}), {102, 2});
}

TEST_F(NodeTest, LayersArePlacedByTheirCornerAndTurnAboutTheirCentre) {
  // A mini-game layer spun away over the station: 180 degrees and half size about the screen centre.
  Layer* layer = scene()->addChild(Layer::create());
  expectNear(layer->convertToWorldSpace({0, 0}), {0, 0});
  layer->setPosition(10, 0);
  expectNear(layer->convertToWorldSpace({0, 0}), {10, 0});
  layer->setPosition(0, 0);
  layer->setRotation(180);
  layer->setScale(0.5f);
  expectNear(layer->convertToWorldSpace({480, 270}), {480, 270});
  expectNear(layer->convertToWorldSpace({960, 540}), {240, 135});
}

TEST_F(NodeTest, OpacityCascadesUnlessTheParentOptsOutAndSelfOpacityStaysWithTheNode) {
  Node plate;
  Node* piece = plate.addChild(Node::create());
  piece->setOpacity(128);
  plate.setOpacity(0);
  EXPECT_EQ(piece->displayedOpacity(), 0);  // the plate fading in carries its pieces
  plate.setOpacity(255);
  EXPECT_EQ(piece->displayedOpacity(), 128);
  plate.setOpacity(51);
  EXPECT_EQ(piece->displayedOpacity(), 26);
  plate.setCascadeOpacityEnabled(false);
  EXPECT_EQ(piece->displayedOpacity(), 128);

  // The pot: its own picture almost gone, the soup in it fully shown.
  Node pot;
  Node* soup = pot.addChild(Node::create());
  pot.setSelfOpacity(1);
  EXPECT_EQ(soup->displayedOpacity(), 255);
  EXPECT_EQ(pot.displayedOpacity(), 255);

  // Tint cascades only when asked.
  plate.setColor({128, 128, 128});
  EXPECT_EQ(piece->displayedColor(), colors::white);
  plate.setCascadeColorEnabled(true);
  EXPECT_EQ(piece->displayedColor(), (Color3B{128, 128, 128}));
}

TEST_F(NodeTest, ReleasedNodeExpiresAtOnceButIsDestroyedAtTheSafePoint) {
  Node* s = scene();
  struct Probe : Node {
    bool* destroyed;
    explicit Probe(bool* d) : destroyed(d) {}
    ~Probe() override { *destroyed = true; }
  };
  bool destroyed = false;
  Node* parent = s->addChild(Node::create());
  auto* probe = parent->addChild(std::make_unique<Probe>(&destroyed));
  auto life = probe->lifetime();
  parent->removeFromParent();
  EXPECT_TRUE(life.expired());
  EXPECT_EQ(s->childCount(), 0u);
  EXPECT_FALSE(destroyed);  // still safe to touch from the callback that removed it
  step();
  EXPECT_TRUE(destroyed);
}

TEST_F(NodeTest, DetachHandsTheNodeBackAlive) {
  Node a, b;
  Node* n = a.addChild(Node::create(), 0, 9);
  auto owned = n->detach();
  EXPECT_FALSE(n->isReleased());
  EXPECT_EQ(b.addChild(std::move(owned), 3), n);
  EXPECT_EQ(b.getChildByTag(9), n);
  EXPECT_EQ(n->parent(), &b);
}

using NodeDeathTest = NodeTest;

void removeTwice(Node& parent) {
  Node* n = parent.addChild(Node::create());
  n->removeFromParent();
  n->removeFromParent();
}

void addToSecondParent() {
  Node first;
  Node second;
  Node* n = first.addChild(Node::create());
  second.addChild(std::unique_ptr<Node>(n));  // a second owner
}

TEST_F(NodeDeathTest, RemovingTwiceOrAddingToTwoParentsAsserts) {
  EXPECT_DEATH(removeTwice(*scene()), "removed twice");
  EXPECT_DEATH(addToSecondParent(), "already has a parent");
}

}  // namespace
