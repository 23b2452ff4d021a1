// Carry, one object under one finger, driven through the engine's dispatcher: a layer routes its
// touch listener to the Carry as a screen does.
#include <gtest/gtest.h>

#include "app/carry.h"
#include "engine/layer.h"
#include "screen_env.h"

namespace {

// A 100 x 100 object at (300, 200), turned by 30 degrees, in a panel shifted by (50, 0): points
// in the panel's space differ from the screen's.
class CarryLayer : public eng::Layer {
 public:
  static std::unique_ptr<CarryLayer> create(Carry::Options options) {
    auto layer = std::make_unique<CarryLayer>();
    eng::Node* panel = layer->addChild(eng::Node::create());
    panel->setPosition(50, 0);
    auto object = eng::Node::create();
    object->setContentSize({100, 100});
    object->setAnchorPoint({0.5f, 0.5f});
    object->setPosition(300, 200);
    object->setRotation(30);
    layer->object = panel->addChild(std::move(object));
    layer->carry = Carry(layer->object, options);
    eng::TouchListener listener;
    listener.onBegan = [l = layer.get()](const eng::Touch& t) { return l->carry.claim(t); };
    listener.onMoved = [l = layer.get()](const eng::Touch& t) { l->carry.follow(t); };
    listener.onEnded = [l = layer.get()](const eng::Touch& t) { l->lifted += l->carry.lift(t) ? 1 : 0; };
    listener.onCancelled = [l = layer.get()](const eng::Touch& t) { l->carry.cancel(t); };
    listener.swallowTouches = true;
    eng::director().dispatcher().addTouchListener(std::move(listener), *layer);
    return layer;
  }
  eng::Node* object = nullptr;
  Carry carry;
  int lifted = 0;
};

class CarryTest : public ScreenEnv {
 protected:
  bool needsBuiltAssets() const override { return false; }
  CarryLayer* start(Carry::Options options) {
    eng::director().reset();
    run(sceneOf<CarryLayer>(options));
    return layer<CarryLayer>();
  }
};

TEST_F(CarryTest, ClaimsOnlyInsideTheBoxFollowsTheFingerExactlyAndGoesHomeUpright) {
  CarryLayer* l = start({.homeSeconds = 0.2f, .upright = true});
  const eng::Vec2 home{300, 200};
  press({350 + 80, 200});  // beside the (turned) box; the panel is 50 points right of the screen
  EXPECT_FALSE(l->carry.carrying());
  lift({350 + 80, 200});
  EXPECT_EQ(l->lifted, 0);

  press({350 + 40, 200 + 40});
  ASSERT_TRUE(l->carry.carrying());
  moveTo({390, 240}, {700, 400});
  EXPECT_EQ(l->object->position(), (eng::Vec2{650, 400}));  // the touch point itself
  press({390, 240}, 1);  // a second finger on the object's old place: not taken
  lift({390, 240}, 1);
  EXPECT_EQ(l->lifted, 0);
  lift({700, 400});
  EXPECT_EQ(l->lifted, 1);
  EXPECT_EQ(l->object->position(), (eng::Vec2{650, 400}));  // a lift alone sends nothing home

  l->carry.sendHome();
  advance(0.1);
  expectNear(l->object->position(), (eng::Vec2{650, 400} + home) * 0.5f, 4.0f);
  EXPECT_NEAR(l->object->rotation(), 15, 1.5);
  advance(0.1 + kFrame);
  expectNear(l->object->position(), home);
  EXPECT_FLOAT_EQ(l->object->rotation(), 0);
}

TEST_F(CarryTest, ACancelSendsAnActingObjectHomeAndLeavesAToolWhereItIs) {
  struct Case {
    Carry::Cancel onCancel;
    bool goesHome;
  };
  for (const Case c : {Case{Carry::Cancel::GoHome, true}, Case{Carry::Cancel::Stay, false}}) {
    SCOPED_TRACE(c.goesHome ? "goes home" : "stays");
    CarryLayer* l = start({.homeSeconds = 0.5f, .upright = false, .onCancel = c.onCancel});
    press({350, 200});
    moveTo({350, 200}, {550, 300});
    cancel({550, 300});
    EXPECT_EQ(l->lifted, 0) << "a cancel is never a lift";
    EXPECT_FALSE(l->carry.carrying());
    advance(0.5 + kFrame);
    expectNear(l->object->position(), c.goesHome ? eng::Vec2{300, 200} : eng::Vec2{500, 300});
    EXPECT_FLOAT_EQ(l->object->rotation(), 30);  // not upright: the turn stays
  }
}

TEST_F(CarryTest, ACatchStopsTheWayHomeAndStepBackUndoesOneMove) {
  CarryLayer* l = start({.homeSeconds = 1.0f});
  press({350, 200});
  moveTo({350, 200}, {650, 200});
  lift({650, 200});
  l->carry.sendHome();
  advance(0.5);
  const eng::Vec2 caught = l->object->position();
  press(caught + eng::Vec2{50, 0});
  advance(0.3);
  EXPECT_EQ(l->object->position(), caught);

  input().touchMoved(0, caught + eng::Vec2{60, 10});
  step();
  l->carry.stepBack();  // e.g. the move left the bowl
  EXPECT_EQ(l->object->position(), caught);
}

}  // namespace
