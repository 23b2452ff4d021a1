// Scene replacement and transitions.
#include <gmock/gmock.h>

#include <deque>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/layer.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// A screen that holds one of everything a screen may hold, and counts what of it still runs.
struct Screen : Layer {
  struct Counts {
    int timer = 0, action = 0, touch = 0, key = 0, destroyed = 0;
  };
  Counts* counts;
  explicit Screen(Counts* c, Color4B fill) : counts(c) {
    addChild(LayerColor::create(fill));
    schedule([this](float) { ++counts->timer; }, 0.1f, "tick");
    runAction(repeatForever(sequence(delay(0.1f), call([this] { ++counts->action; }))));
    TouchListener t;
    t.onBegan = [this](const Touch&) {
      ++counts->touch;
      return true;
    };
    Director::shared().dispatcher().addTouchListener(std::move(t), *this);
    KeyboardListener k;
    k.onKeyReleased = [this](int) { ++counts->key; };
    Director::shared().dispatcher().addKeyboardListener(std::move(k), *this);
  }
  ~Screen() override { ++counts->destroyed; }
  static std::unique_ptr<Scene> scene(Counts* c, Color4B fill = {0, 0, 0, 255}) {
    auto s = Scene::create();
    s->addChild(std::make_unique<Screen>(c, fill));
    return s;
  }
};

class DirectorTest : public EngineTest {
 protected:
  // Owned by the fixture: the screens write into them until the director's reset in TearDown.
  Screen::Counts& counts() { return counts_.emplace_back(); }

 private:
  std::deque<Screen::Counts> counts_;
};

TEST_F(DirectorTest, FixedHeightViewKeepsTheHeightAndWidensWithTheFrame) {
  struct Case {
    int w, h;
    float visibleWidth;
  };
  for (const Case c : {Case{960, 540, 960}, Case{2400, 1080, 1200}, Case{1024, 768, 720}}) {
    director().setFrameSize(c.w, c.h);
    EXPECT_FLOAT_EQ(director().visibleSize().width, c.visibleWidth);
    EXPECT_FLOAT_EQ(director().visibleSize().height, 540);
    EXPECT_EQ(director().visibleOrigin(), (Vec2{0, 0}));
    const Vec2 topRight = director().worldToScreen({c.visibleWidth, 540});
    EXPECT_NEAR(topRight.x, static_cast<float>(c.w), 1e-3f);
    EXPECT_NEAR(topRight.y, 0, 1e-3f);
    EXPECT_NEAR(director().screenToWorld({0, static_cast<float>(c.h)}).y, 0, 1e-3f);
  }
  director().setFrameSize(960, 540);
}

TEST_F(DirectorTest, AReplacedSceneStopsWhenItsReplacementIsAskedFor) {
  Screen::Counts& oldCounts = counts();
  Screen::Counts& newCounts = counts();
  director().runWithScene(Screen::scene(&oldCounts));
  advance(0.5);
  input().tap({10, 10});
  input().keyReleased(keys::Back);
  EXPECT_EQ(oldCounts.timer, 5);
  EXPECT_EQ(oldCounts.action, 5);
  EXPECT_EQ(oldCounts.touch, 1);
  EXPECT_EQ(oldCounts.key, 1);

  auto life = director().runningScene()->lifetime();
  director().replaceScene(Screen::scene(&newCounts), tileFade(0.8f));
  EXPECT_TRUE(life.expired());  // at once, before the change starts
  const Screen::Counts frozen = oldCounts;
  input().tap({10, 10});  // nothing of the old scene answers any more
  input().keyReleased(keys::Back);
  step();  // the transition begins
  EXPECT_TRUE(director().isInTransition());
  input().tap({10, 10});  // input goes to neither scene
  input().keyReleased(keys::Back);
  advance(0.5);
  EXPECT_EQ(oldCounts.timer, frozen.timer);
  EXPECT_EQ(oldCounts.action, frozen.action);
  EXPECT_GT(newCounts.timer, 0);  // the new scene runs during the transition
  EXPECT_EQ(oldCounts.touch + newCounts.touch + oldCounts.key + newCounts.key, 2);
  advance(0.3);
  EXPECT_FALSE(director().isInTransition());
  EXPECT_EQ(oldCounts.destroyed, 1);
  advance(1);
  input().tap({10, 10});
  input().keyReleased(keys::Back);
  EXPECT_EQ(oldCounts.timer, frozen.timer);
  EXPECT_EQ(oldCounts.action, frozen.action);
  EXPECT_EQ(newCounts.touch, 1);
  EXPECT_EQ(newCounts.key, 1);
  EXPECT_EQ(director().scheduler().timerCount(), 1u);
  EXPECT_EQ(director().scheduler().actionCount(), 1u);
  EXPECT_EQ(input().listenerCount(), 2u);
}

// A screen with work still to do: a one-shot timer, a move, and a sequence whose call step plays
// an effect.
struct Busy : Layer {
  int timerRuns = 0;
  Node* mover = nullptr;
  explicit Busy(std::string effect) {
    mover = addChild(Node::create());
    mover->runAction(moveTo(1.0f, {500, 0}));
    scheduleOnce([this](float) { ++timerRuns; }, 0.5f);
    runAction(sequence(delay(0.5f), call([effect] { audio().playEffect(effect); })));
  }
  static std::unique_ptr<Scene> scene(Busy** layer, std::string effect) {
    auto s = Scene::create();
    *layer = s->addChild(std::make_unique<Busy>(std::move(effect)));
    return s;
  }
};

TEST_F(DirectorTest, ASceneLeftWithWorkToDoDoesNoneOfItAndTheNewSceneDoesAll) {
  struct Case {
    const char* name;
    Transition arrival;  // how the busy scene came
    double leaveAt;      // seconds after it came
  };
  for (const Case c : {Case{"left while running", {}, 0.2},
                       Case{"left inside its own incoming transition", tileFade(0.8f), 0.3}}) {
    SCOPED_TRACE(c.name);
    director().reset();
    auto recording = std::make_unique<RecordingAudio>();
    RecordingAudio* sound = recording.get();
    setAudio(std::move(recording));
    Screen::Counts& first = counts();
    director().runWithScene(Screen::scene(&first));
    step();
    Busy* left = nullptr;
    Busy* next = nullptr;
    director().replaceScene(Busy::scene(&left, "old.wav"), c.arrival);
    advance(c.leaveAt);
    EXPECT_EQ(director().isInTransition(), c.arrival.duration > 0);
    const Vec2 frozenAt = left->mover->position();
    EXPECT_GT(frozenAt.x, 0);
    director().replaceScene(Busy::scene(&next, "new.wav"), tileFade(0.8f));
    advance(0.6);  // past the left scene's 0.5 s marks, inside the new transition
    EXPECT_EQ(left->timerRuns, 0);
    EXPECT_EQ(left->mover->position(), frozenAt);  // its picture stays as it was
    EXPECT_EQ(next->timerRuns, 1);
    advance(1.5);
    EXPECT_EQ(next->mover->position(), (Vec2{500, 0}));
    std::vector<std::string> effects;
    for (const RecordingAudio::Call& call : sound->calls())
      if (call.op == "effect") effects.push_back(call.path);
    EXPECT_EQ(effects, std::vector<std::string>{"new.wav"});
    EXPECT_FALSE(director().isInTransition());
    director().reset();
    setAudio(makeSilentAudio());
  }
}

TEST_F(DirectorTest, TheFirstOfTwoRequestsWinsAndARequestDuringATransitionWaitsForItsEnd) {
  // The back key reaching both the station and the mini-game over it: two home screens asked for.
  Screen::Counts& first = counts();
  Screen::Counts& a = counts();
  Screen::Counts& b = counts();
  Screen::Counts& c = counts();
  director().runWithScene(Screen::scene(&first));
  step();
  director().replaceScene(Screen::scene(&a), tileFade(0.8f));
  director().replaceScene(Screen::scene(&b), tileFade(0.8f));
  EXPECT_TRUE(director().hasPendingScene());
  advance(0.5);
  EXPECT_EQ(b.destroyed, 1);  // never shown, never ran
  EXPECT_EQ(b.timer, 0);
  EXPECT_GT(a.timer, 0);

  // Asked for half way through: the transition under way runs to its end, then the next begins.
  director().replaceScene(Screen::scene(&c), tileFade(0.8f));
  advance(0.2);
  EXPECT_TRUE(director().isInTransition());
  EXPECT_EQ(first.destroyed, 0);
  advance(0.15);
  EXPECT_EQ(first.destroyed, 1);
  EXPECT_TRUE(director().isInTransition());  // now from a to c
  EXPECT_FALSE(director().hasPendingScene());
  advance(0.9);
  EXPECT_EQ(a.destroyed, 1);
  EXPECT_EQ(c.destroyed, 0);
  EXPECT_GT(c.timer, 0);
}

TEST_F(DirectorTest, DuringATransitionBothScenesDraw) {
  Screen::Counts& oc = counts();
  Screen::Counts& nc = counts();
  director().runWithScene(Screen::scene(&oc, {255, 0, 0, 255}));
  step();
  director().replaceScene(Screen::scene(&nc, {0, 0, 255, 255}), horizontalWipe(1.0f));
  step(31);  // half way: the new scene uncovered on the left
  const Color4B left = headless().pixel(100, 270), right = headless().pixel(860, 270);
  EXPECT_EQ(left.b, 255);
  EXPECT_EQ(left.r, 0);
  EXPECT_EQ(right.r, 255);
  EXPECT_EQ(right.b, 0);
  headless().saveScreenshot("engine-wipe.png");
  advance(1);
  EXPECT_EQ(headless().pixel(860, 270).b, 255);
}

TEST_F(DirectorTest, TileFadeStartsAtTheTopRightAndPageTurnUncoversFromTheRight) {
  struct Case {
    const char* name;
    const char* file;
    Transition t;
    Vec2 newFirst, oldLast;  // pixels that show the new scene, and the old one, at 40 %
  };
  for (const Case& c : {Case{"tiles", "tiles", tileFade(1.0f), {900, 20}, {40, 520}},
                        Case{"page forward", "page-forward", pageTurn(1.0f, false), {940, 270}, {20, 270}},
                        Case{"page backward", "page-backward", pageTurn(1.0f, true), {20, 270}, {940, 270}}}) {
    SCOPED_TRACE(c.name);
    Screen::Counts& oc = counts();
  Screen::Counts& nc = counts();
    director().reset();
    director().runWithScene(Screen::scene(&oc, {255, 0, 0, 255}));
    step();
    director().replaceScene(Screen::scene(&nc, {0, 0, 255, 255}), c.t);
    step(25);
    headless().saveScreenshot(std::string("engine-") + c.file + ".png");  // to look at
    const Color4B n = headless().pixel(static_cast<int>(c.newFirst.x), static_cast<int>(c.newFirst.y));
    const Color4B o = headless().pixel(static_cast<int>(c.oldLast.x), static_cast<int>(c.oldLast.y));
    EXPECT_GT(n.b, 200);
    EXPECT_LT(n.r, 50);
    EXPECT_GT(o.r, 200);
    EXPECT_LT(o.b, 50);
    advance(1);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(oc.destroyed, 1);
  }
}

}  // namespace
