// Touch and key dispatch, through the director's dispatcher as the platform delivers them.
#include <gmock/gmock.h>

#include "engine/sprite.h"
#include "engine/widget.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

class InputTest : public EngineTest {
 protected:
  // A node covering a rectangle of the world, with a listener that logs what it receives.
  Node* area(Node* parent, Rect r, int z, const std::string& name, bool swallow, std::vector<std::string>& log,
             bool claim = true) {
    Node* n = parent->addChild(Node::create(), z);
    n->setPosition(r.origin);
    n->setContentSize(r.size);
    TouchListener l;
    l.swallowTouches = swallow;
    // The touch is tested in the node's own space, where the rectangle starts at (0, 0): for an
    // area at (100, 100), a touch at (150, 150) becomes (50, 50). The log is held by reference and
    // must outlive the listener; name and claim are copies. With claim false the area passes even
    // when hit.
    l.onBegan = [=, &log](const Touch& t) {
      const bool inside = Rect{{0, 0}, n->contentSize()}.contains(n->convertToNodeSpace(t.location()));
      log.push_back(name + (inside && claim ? " claims" : " passes"));
      return inside && claim;
    };
    l.onMoved = [=, &log](const Touch&) { log.push_back(name + " moved"); };
    l.onEnded = [=, &log](const Touch&) { log.push_back(name + " ended"); };
    l.onCancelled = [=, &log](const Touch&) { log.push_back(name + " cancelled"); };
    // Tying the listener to the node gives it the node's place in the draw order and its
    // visibility.
    input().addTouchListener(std::move(l), *n);
    return n;
  }
};

TEST_F(InputTest, TheNodeDrawnOnTopIsAskedFirstAndSwallowingStopsTheOthers) {
  std::vector<std::string> log;
  area(scene(), {0, 0, 400, 400}, 0, "panel", true, log);
  area(scene(), {100, 100, 100, 100}, 1, "cup", true, log);
  // Both areas contain this point, but the cup has the higher z and swallows, so the panel logs
  // nothing for the whole touch.
  input().touchBegan(0, {150, 150});
  input().touchMoved(0, {160, 150});
  input().touchEnded(0, {170, 150});
  EXPECT_THAT(log, ::testing::ElementsAre("cup claims", "cup moved", "cup ended"));

  log.clear();
  // A tap is a began and an ended without a move between, hence no "moved" line.
  input().tap({300, 300});  // outside the cup: it passes, the panel below claims
  EXPECT_THAT(log, ::testing::ElementsAre("cup passes", "panel claims", "panel ended"));
}

TEST_F(InputTest, AClaimWithoutSwallowLetsLowerListenersClaimTooAndFixedPrioritiesFrameTheGraph) {
  std::vector<std::string> log;
  area(scene(), {0, 0, 400, 400}, 0, "low", true, log);
  // This one is asked before "low" and claims without swallowing, so "low" is asked as well and
  // both then follow the touch.
  area(scene(), {0, 0, 400, 400}, 1, "high", false, log);
  TouchListener first;
  first.onBegan = [&](const Touch&) {
    log.push_back("fixed -1 asked");
    return false;
  };
  // A negative priority is asked before the listeners tied to nodes. It returns false, so the
  // later move does not reach it.
  input().addTouchListenerWithFixedPriority(std::move(first), -1);
  TouchListener last;
  last.onBegan = [&](const Touch&) {
    log.push_back("fixed 5 asked");
    return false;
  };
  // A positive priority comes after the nodes. "low" has swallowed the touch by then, so "fixed 5
  // asked" must not appear in the log.
  input().addTouchListenerWithFixedPriority(std::move(last), 5);
  input().touchBegan(0, {10, 10});
  input().touchMoved(0, {20, 20});
  EXPECT_THAT(log, ::testing::ElementsAre("fixed -1 asked", "high claims", "low claims", "high moved", "low moved"));
}

TEST_F(InputTest, HiddenAndDetachedNodesAreSkippedAndAnUnclaimedTouchGetsNoMovesOrEnd) {
  std::vector<std::string> log;
  Node* top = area(scene(), {0, 0, 400, 400}, 2, "top", true, log);
  // It refuses although the touch is inside, which leaves the tap unclaimed: the single "passes"
  // line also shows that no end was delivered.
  area(scene(), {0, 0, 400, 400}, 1, "middle", true, log, /*claim=*/false);
  Node* holder = scene()->addChild(Node::create());
  area(holder, {0, 0, 400, 400}, 0, "child of hidden", true, log);
  // Only the holder is hidden; its child keeps its own visible flag and must be skipped because of
  // its parent.
  holder->setVisible(false);
  top->setVisible(false);
  input().tap({10, 10});
  EXPECT_THAT(log, ::testing::ElementsAre("middle passes"));

  // A node outside the running scene never hears anything.
  log.clear();
  Node offstage;
  area(&offstage, {0, 0, 400, 400}, 0, "offstage", true, log);
  input().tap({10, 10});
  EXPECT_THAT(log, ::testing::ElementsAre("middle passes"));
}

TEST_F(InputTest, KeyboardListenersAllReceiveEveryKey) {
  std::vector<std::string> log;
  for (const char* name : {"station", "mini-game"}) {
    Node* layer = scene()->addChild(Node::create());
    KeyboardListener k;
    // The name is captured by value because the loop variable is gone when the key arrives; the
    // literal it points to is not.
    k.onKeyReleased = [&log, name](int code) { log.push_back(std::string(name) + " " + std::to_string(code)); };
    input().addKeyboardListener(std::move(k), *layer);
  }
  // No listener has a pressed handler, so this adds nothing to the log. The release alone gives
  // one line per listener, in an order the test leaves open.
  input().keyPressed(keys::Back);
  input().keyReleased(keys::Back);
  EXPECT_THAT(log, ::testing::UnorderedElementsAre("station 6", "mini-game 6"));
}

TEST_F(InputTest, CallbacksMayRemoveTheirOwnNodeItsParentOrAddListeners) {
  std::vector<std::string> log;
  // With z 1 the parent's branch is asked before "below" at z 0, and its swallowing listener keeps
  // the first touch from it.
  Node* parent = scene()->addChild(Node::create(), 1);
  Node* n = parent->addChild(Node::create());
  n->setContentSize({100, 100});
  area(scene(), {0, 0, 100, 100}, 0, "below", /*swallow=*/false, log);
  TouchListener l;
  l.swallowTouches = true;
  l.onBegan = [&](const Touch&) {
    log.push_back("claims");
    // A new listener added here is not asked for this touch.
    TouchListener extra;
    extra.onBegan = [&](const Touch&) {
      log.push_back("extra asked");
      return false;
    };
    // Attached to the scene itself, which is asked after its children: in the last tap "below"
    // comes first and, as it does not swallow, "extra" gets its turn.
    input().addTouchListener(std::move(extra), *scene());
    return true;
  };
  l.onMoved = [&](const Touch&) {
    log.push_back("moved, removing parent");
    // The node leaves the graph here, but destruction waits, so this callback can still use n and
    // parent. The claim ends with it: the following touchEnded logs nothing.
    parent->removeFromParent();
    EXPECT_EQ(n->parent(), parent);  // both still whole until the event is over
  };
  l.onEnded = [&](const Touch&) { log.push_back("ended after removal"); };
  input().addTouchListener(std::move(l), *n);

  input().touchBegan(0, {50, 50});
  input().touchMoved(0, {60, 60});
  input().touchEnded(0, {60, 60});
  EXPECT_THAT(log, ::testing::ElementsAre("claims", "moved, removing parent"));
  log.clear();
  input().tap({50, 50});
  // The dead listener is gone; the one added inside the callback now takes part.
  EXPECT_THAT(log, ::testing::ElementsAre("below claims", "extra asked", "below ended"));
}

TEST_F(InputTest, ButtonEndsOnlyWhenLiftedInsideAndShowsPressedWhileDown) {
  const std::string normal = enginetest::writePng("btn1.png", 80, 80, {255, 0, 0, 255});
  const std::string pressed = enginetest::writePng("btn2.png", 80, 80, {0, 255, 0, 255});
  Button* b = scene()->addChild(Button::create(normal, pressed), 110, 103);
  b->setPosition(100, 100);  // 40 x 40 points around (100, 100)
  // The scaled button spans 86 to 114 on both axes. So (116, 100) misses, though it would hit the
  // unscaled 80 to 120, and (112, 88) is inside again.
  b->setScale(0.7f);         // 28 x 28 points
  std::vector<TouchEventType> events;
  b->addTouchEventListener([&](Widget* sender, TouchEventType t) {
    EXPECT_EQ(sender->tag(), 103);
    events.push_back(t);
  });
  using T = TouchEventType;
  struct Case {
    const char* name;
    Vec2 down, move, up;
    std::vector<T> expected;
  };
  // Moves are reported even outside the button; the place of the lift alone decides between Ended
  // and Cancelled. A touch that begins outside gives no events at all.
  const std::vector<Case> cases = {
      {"tap inside", {100, 100}, {105, 100}, {105, 100}, {T::Began, T::Moved, T::Ended}},
      {"slide off and lift", {100, 100}, {200, 100}, {200, 100}, {T::Began, T::Moved, T::Cancelled}},
      {"scaled away: just outside", {116, 100}, {116, 100}, {116, 100}, {}},
      {"slide back in", {100, 100}, {300, 300}, {112, 88}, {T::Began, T::Moved, T::Ended}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    input().touchBegan(0, c.down);
    // The case that starts outside leaves the list empty, and there the button must not be
    // expected to light up.
    if (!events.empty()) {
      EXPECT_TRUE(b->isHighlighted());
    }
    input().touchMoved(0, c.move);
    input().touchEnded(0, c.up);
    EXPECT_EQ(events, c.expected);
    EXPECT_FALSE(b->isHighlighted());
  }

  // Drawn: pressed picture while the finger is down inside.
  step();
  // Frame rows count from the top while world y counts from the bottom, so y 100 in a frame 540
  // high is row 440. A step has to come before each reading, as it draws the changed state.
  EXPECT_EQ(headless().pixel(100, 540 - 100).r, 255);
  input().touchBegan(0, {100, 100});
  step();
  EXPECT_EQ(headless().pixel(100, 540 - 100).g, 255);
  EXPECT_EQ(headless().pixel(100, 540 - 100).r, 0);
  input().touchEnded(0, {100, 100});
}

TEST_F(InputTest, WidgetsTakePartInTheSameDispatchAsListeners) {
  std::vector<std::string> log;
  // Covers the whole screen below the widget, so a tap the widget does not take shows up in the
  // log.
  area(scene(), {0, 0, 960, 540}, 0, "panel listener", true, log);
  auto* w = scene()->addChild(Widget::create(), 5);
  w->setContentSize({50, 50});
  w->setPosition(100, 100);
  // Turned by 45 degrees, the square reaches about 35.4 from its centre along the axes but 25
  // along the diagonals. (100, 130) is 30 away on an axis and hits; (120, 120) is about 28.3 away
  // on a diagonal and misses.
  w->setRotation(45);  // hit-tested in its own space
  w->setTouchEnabled(true);
  w->addTouchEventListener([&](Widget*, TouchEventType t) {
    // Only the start is logged, so a tap on the widget gives one line where a tap on the panel
    // gives two.
    if (t == TouchEventType::Began) log.push_back("widget began");
  });
  input().tap({100, 130});  // inside the turned square (its corner points up)
  input().tap({120, 120});  // inside its box but outside the turned square
  EXPECT_THAT(log, ::testing::ElementsAre("widget began", "panel listener claims", "panel listener ended"));
  // The tap that follows is at the widget's centre, so only the disabled touch can explain its
  // reaching the panel.
  w->setTouchEnabled(false);
  log.clear();
  input().tap({100, 100});
  EXPECT_THAT(log, ::testing::ElementsAre("panel listener claims", "panel listener ended"));
}

}  // namespace
