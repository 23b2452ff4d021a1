// Actions and timers, driven by the director's frames (1/60 s on the engine clock).
#include <gmock/gmock.h>

#include "engine/action.h"
#include "engine/clock.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Hangs actions and timers on nodes of the fixture's scene, moves the engine on with step (frames)
// or advance (seconds), and then checks what has changed. Expected moments are worked out as
// seconds times 60, so 0.5 s is frame 30, and frame() lets a callback record when it ran. The
// callbacks hold the test's local variables by reference, so the frames that run them must pass
// while the test body is still active. The timer tests use the same fixture under another name.
class ActionTest : public EngineTest {
 protected:
  // Game time of the current frame, in whole frames.
  long long frame() const { return eng::Director::shared().frameCount(); }
};

TEST_F(ActionTest, SequenceOfMoveCallFadeEndsOnTimeWithTheCallInItsFrame) {
  Node* n = scene()->addChild(Node::create());
  // No frame has this number, so it stands for "not called yet" in the check one frame before the
  // move ends.
  long long callFrame = -1;
  Vec2 atCall;
  n->runAction(sequence(moveTo(1.0f, {120, 60}), call([&] {
                          callFrame = frame();
                          atCall = n->position();
                        }),
                        fadeOut(0.5f)));
  step(30);
  EXPECT_NEAR(n->positionX(), 60, 0.01f);  // half way
  step(29);
  EXPECT_EQ(callFrame, -1);
  step(1);  // t = 1.0 s: the move ends and the call runs in the same frame
  EXPECT_EQ(callFrame, 60);
  EXPECT_EQ(atCall, (Vec2{120, 60}));
  EXPECT_EQ(n->opacity(), 255);
  step(15);
  // Frame 75 is half way through the fade: 255 / 2 = 127.5, and the tolerance accepts rounding
  // either way.
  EXPECT_NEAR(n->opacity(), 128, 1);
  step(14);
  // Frame 89 is 29/30 of the way through the fade, which leaves about 255 / 30 = 8.5, so the node
  // must not vanish a frame early.
  EXPECT_GT(n->opacity(), 0);
  // The sequence counts as one action, whichever of its steps is running.
  EXPECT_EQ(n->runningActionCount(), 1);
  step(1);  // t = 1.5 s
  EXPECT_EQ(n->opacity(), 0);
  EXPECT_EQ(n->runningActionCount(), 0);
}

TEST_F(ActionTest, SpawnEndsWithItsLongestPartAndRepeatForeverLoops) {
  Node* n = scene()->addChild(Node::create());
  int ends = 0;
  // The move is over at frame 30 but the scaling lasts until frame 60, so the call must wait for
  // the longer part. The negative y scale checks that scaling passes through zero to a mirrored
  // node.
  n->runAction(sequence(spawn(moveBy(0.5f, {50, 0}), scaleTo(1.0f, 2.0f, -2.0f)), call([&] { ++ends; })));
  step(30);
  EXPECT_EQ(n->position(), (Vec2{50, 0}));
  EXPECT_EQ(ends, 0);
  step(30);
  EXPECT_EQ(ends, 1);
  EXPECT_FLOAT_EQ(n->scaleX(), 2);
  EXPECT_FLOAT_EQ(n->scaleY(), -2);

  // The pulse of the start button: 1.1 and back, 0.9 s each way, endlessly.
  Node* b = scene()->addChild(Node::create());
  int cycles = 0;
  b->runAction(repeatForever(sequence(scaleTo(0.9f, 1.1f), scaleTo(0.9f, 1.0f), call([&] { ++cycles; }))));
  // 5.4 s is 324 frames, exactly three cycles of 108. A loop that lost or gained a frame at each
  // restart would miss the checks below.
  advance(1.8 * 3);
  EXPECT_EQ(cycles, 3);
  EXPECT_FLOAT_EQ(b->scale(), 1.0f);
  step(27);
  // 27 frames are 0.45 s, half of the 0.9 s growth from 1.0 to 1.1.
  EXPECT_NEAR(b->scale(), 1.05f, 1e-4f);
}

TEST_F(ActionTest, RotateTintAndFadeReachTheirTargets) {
  struct Case {
    const char* name;
    std::function<ActionPtr()> make;
    std::function<void(Node&)> check;
  };
  const std::vector<Case> cases = {
      {"rotateBy", [] { return rotateBy(0.2f, -90); }, [](Node& n) { EXPECT_FLOAT_EQ(n.rotation(), 30 - 90); }},
      {"rotateTo the short way", [] { return rotateTo(0.2f, 0); }, [](Node& n) { EXPECT_NEAR(n.rotation(), 0, 1e-4); }},
      {"fadeTo", [] { return fadeTo(0.5f, 63); }, [](Node& n) { EXPECT_EQ(n.opacity(), 63); }},
      {"tintTo", [] { return tintTo(0.3f, colors::gray); }, [](Node& n) { EXPECT_EQ(n.color(), colors::gray); }},
      {"moveBy", [] { return moveBy(0.1f, {0, -50}); }, [](Node& n) { EXPECT_EQ(n.position(), (Vec2{7, -43})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = scene()->addChild(Node::create());
    // The start values are not zero, so relative and absolute actions give different results:
    // rotateBy ends at 30 - 90 = -60, and moveBy at 7 - 50 = -43 in y.
    n->setRotation(30);
    n->setPosition(7, 7);
    n->runAction(c.make());
    // As long as the slowest case, the 0.5 s fade, so every action has reached its end when it is
    // checked.
    advance(0.5);
    c.check(*n);
  }
}

TEST_F(ActionTest, FrameAnimationShowsEachFrameInTurnAndReturnsToTheFirst) {
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i)
    files.push_back(enginetest::writePng("slick" + std::to_string(i) + ".png", 8 + 2 * i, 8, {255, 0, 0, 255}));
  auto* s = scene()->addChild(Sprite::create(files[0]));
  const Texture* first = s->texture().get();
  Animation a = Animation::fromFiles(files, 0.05f, true);
  ASSERT_EQ(a.frames.size(), 4u);
  s->runAction(repeatForever(animate(a)));
  std::vector<int> widths;
  // The width is read after each step, so frame 0 is not sampled: the first picture shows up only
  // for frames 1 and 2, the second starts at frame 3, and frame 12 closes the 0.2 s cycle.
  for (int i = 0; i < 12; ++i) {
    step();
    widths.push_back(s->texture()->pixelWidth());
  }
  // 3 frames per picture at 0.05 s; at the end of each cycle the first picture is back.
  EXPECT_THAT(widths, ::testing::ElementsAre(8, 8, 10, 10, 10, 12, 12, 12, 14, 14, 14, 8));
  s->stopAllActions();
  EXPECT_EQ(s->texture().get(), first);
}

TEST_F(ActionTest, ActionsNeverRunAgainstAReleasedNode) {
  Node* parent = scene()->addChild(Node::create());
  Node* child = parent->addChild(Node::create());
  int calls = 0;
  child->runAction(repeatForever(sequence(delay(0.1f), call([&] { ++calls; }))));
  // A call step that releases its own node's parent: the rest of the sequence does not run.
  parent->runAction(sequence(delay(0.2f), call([&] { parent->removeFromParent(); }), call([&] { calls += 100; })));
  advance(0.2);
  // The child's second call and the parent's removal both fall in frame 12. The count is 2 because
  // the child's sequence, started first, runs before the removal; a step run after the removal
  // would have added 100.
  EXPECT_EQ(calls, 2);
  advance(1.0);
  EXPECT_EQ(calls, 2);
  // The actions of released nodes are dropped from the scheduler, not merely skipped each frame.
  EXPECT_EQ(director().scheduler().actionCount(), 0u);
}

TEST_F(ActionTest, StopAllActionsCatchesTheNodeWhereItIs) {
  Node* n = scene()->addChild(Node::create());
  bool called = false;
  n->runAction(sequence(moveTo(1, {100, 0}), call([&] { called = true; })));
  n->runAction(rotateBy(1, 90), 5);
  step(30);
  // Only the rotation carries tag 5, so the move goes on until stopAllActions.
  n->stopActionsByTag(5);
  EXPECT_EQ(n->runningActionCount(), 1);
  n->stopAllActions();
  const float x = n->positionX();
  advance(2);
  EXPECT_FLOAT_EQ(n->positionX(), x);
  // Stopping leaves the node half way, at 50, without jumping to the target or running the
  // sequence's closing call.
  EXPECT_NEAR(x, 50, 0.01f);
  EXPECT_FALSE(called);
}

// --- Timers ----------------------------------------------------------------------------------

using TimerTest = ActionTest;

TEST_F(TimerTest, OneShotsFireOnTimeAndZeroMeansTheNextFrame) {
  Node* n = scene()->addChild(Node::create());
  std::vector<std::pair<std::string, long long>> fired;
  n->scheduleOnce([&](float) { fired.emplace_back("two", frame()); }, 2.0f);
  n->scheduleOnce([&](float) { fired.emplace_back("zero", frame()); }, 0.0f);
  n->scheduleOnce([&](float) { fired.emplace_back("1.8", frame()); }, 1.8f);
  advance(3);
  // They fire by due time and not in the order they were scheduled: frame 1, then 1.8 * 60 = 108,
  // then 2 * 60 = 120.
  EXPECT_THAT(fired, ::testing::ElementsAre(std::pair<std::string, long long>{"zero", 1},
                                            std::pair<std::string, long long>{"1.8", 108},
                                            std::pair<std::string, long long>{"two", 120}));
}

TEST_F(TimerTest, RepeatingTimersKeepTheirRhythmAndStopWhenUnscheduledFromInside) {
  Node* n = scene()->addChild(Node::create());
  std::vector<long long> eats;
  n->schedule(
      [&](float) {
        eats.push_back(frame());
        // The timer removes itself while its own callback is running, so the scheduler must cope
        // with its list changing at that point. The next run would have been at frame 192, within
        // the 5 s played.
        if (eats.size() == 3) n->unschedule("EatOver");
      },
      0.8f, "EatOver");
  int updates = 0;
  n->scheduleUpdate([&](float dt) {
    ++updates;
    EXPECT_FLOAT_EQ(dt, 1.0f / 60);
  });
  advance(5);
  EXPECT_THAT(eats, ::testing::ElementsAre(48, 96, 144));
  EXPECT_EQ(updates, 300);
  EXPECT_FALSE(n->isScheduled("EatOver"));
  // scheduleUpdate registers its callback under the key "update", and unscheduling another key
  // leaves it running.
  EXPECT_TRUE(n->isScheduled("update"));
}

TEST_F(TimerTest, TimersRunInTheOrderScheduledAndRescheduleReplaces) {
  Node* a = scene()->addChild(Node::create());
  Node* b = scene()->addChild(Node::create());
  std::vector<std::string> order;
  // b schedules first although a was created first, so the expected order shows that scheduling
  // decides, not the order of the nodes.
  b->scheduleOnce([&](float) { order.push_back("b"); }, 0.5f);
  a->scheduleOnce([&](float) { order.push_back("a"); }, 0.5f);
  a->scheduleOnce([&](float) { order.push_back("old"); }, 0.5f, "k");
  // The same key on the same node replaces the waiting timer, so "old" never fires. The two timers
  // without a key are independent of it.
  a->scheduleOnce([&](float) { order.push_back("new"); }, 0.5f, "k");
  // A timer scheduled from a timer starts counting in the next frame.
  b->scheduleOnce([&](float) { b->scheduleOnce([&](float) { order.push_back("chained"); }, 0); }, 0.5f);
  advance(0.5);
  EXPECT_THAT(order, ::testing::ElementsAre("b", "a", "new"));
  step();
  EXPECT_THAT(order, ::testing::ElementsAre("b", "a", "new", "chained"));
}

TEST_F(TimerTest, TimersOfAReleasedNodeNeverRunAndCapturingThatNodeIsSafe) {
  struct Counter : Node {
    int* runs;
    // The count lives in the test and not in the node, so it can still be read after the node has
    // been destroyed.
    explicit Counter(int* r) : runs(r) {
      schedule([this](float) { ++*runs; }, 0.1f);  // captures this: safe, bound to this node
    }
  };
  int runs = 0;
  Node* c = scene()->addChild(std::make_unique<Counter>(&runs));
  advance(0.3);
  EXPECT_EQ(runs, 3);
  // The scene owned the node through the unique_ptr given to addChild, so c must not be used from
  // here on.
  c->removeFromParent();
  advance(1);
  EXPECT_EQ(runs, 3);
}

TEST_F(TimerTest, ATimerMayReleaseItsOwnNodeAndTheNodesOtherTimersStopAtOnce) {
  Node* parent = scene()->addChild(Node::create());
  Node* n = parent->addChild(Node::create());
  // n dangles once its parent is released; this handle can still be asked whether the node is
  // gone.
  auto life = n->lifetime();
  std::vector<std::string> ran;
  n->scheduleOnce([&](float) {
    ran.push_back("removes its parent");
    parent->removeFromParent();
    n->setPosition(1, 1);  // still whole while its timer runs
  }, 0.5f);
  // This timer and the action below are due in the same frame as the removal, so their silence
  // shows that being due is not enough once the node has been released.
  n->scheduleOnce([&](float) { ran.push_back("second"); }, 0.5f);
  n->runAction(sequence(delay(0.5f), call([&] { ran.push_back("action"); })));
  advance(1);
  EXPECT_THAT(ran, ::testing::ElementsAre("removes its parent"));
  EXPECT_TRUE(life.expired());
  EXPECT_EQ(director().scheduler().timerCount(), 0u);
}

TEST_F(TimerTest, GameTimeAndTheSeedClockComeFromTheEngineClock) {
  clock::setStartSeconds(1'700'000'000);
  director().reset();
  EXPECT_EQ(clock::currentTimeSeconds(), 1'700'000'000);
  advance(14);  // 14 game seconds in a few milliseconds
  EXPECT_NEAR(clock::now(), 14.0, 1e-9);
  // The seed clock is the start value plus the game seconds passed, so it depends on the frames
  // run and not on the time of day.
  EXPECT_EQ(clock::currentTimeSeconds(), 1'700'000'014);
  // The background stops the frame loop: no time passes.
  director().stopAnimation();
  step(60);
  EXPECT_NEAR(clock::now(), 14.0, 1e-9);
  director().startAnimation();
  step(60);
  // Only the second run of 60 frames counts: 14 + 1 = 15. The frames stepped while stopped are not
  // made up for afterwards.
  EXPECT_NEAR(clock::now(), 15.0, 1e-9);
}

}  // namespace
