// The egg, played as a child plays it over a stand-in station: the egg dragged onto the bowl,
// the whisk worked in it, time on the engine clock, and what happened read from the scene, the
// sound log, the trace and the station's counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/layout.h"
#include "kitchen/prep/game_cut_egg.h"
#include "prep_station_stand_in.h"
#include "screen_env.h"

namespace {

constexpr float kTolerance = 1.0f / 120;  // half a frame

class EggTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    if (IsSkipped()) return;
    standIn("HomeLayer");
    eng::director().reset();
    eng::director().setFrameSize(960, 540);
    eng::clock::setStartSeconds(kClock);
    run(sceneOverStation<GameCutEgg>(7, &station, &game));
  }

  eng::Node* tagged(int tag) const { return game->panel->getChildByTag(tag); }
  eng::Node* egg() const { return tagged(20); }
  eng::Node* bowl() const { return tagged(111); }
  eng::Node* whisk() const { return tagged(0); }
  int opacityOf(int tag) const { return tagged(tag)->opacity(); }
  Vec2 bowlCentre() const { return onScreen(bowl()); }

  // The audio calls from `since` on, as "op path".
  std::vector<std::string> opsSince(double since) const {
    std::vector<std::string> ops;
    for (const auto& call : audio->calls()) {
      if (call.time + 1e-9 >= since) ops.push_back(call.path.empty() ? call.op : call.op + " " + call.path);
    }
    return ops;
  }
  double timeOf(const std::string& op, const std::string& path) const {
    for (const auto& call : audio->calls()) {
      if (call.op == op && call.path == path) return call.time;
    }
    return -1;
  }
  int played(const std::string& path) const {
    const Lines effects = effectsPlayed();
    return static_cast<int>(std::count(effects.begin(), effects.end(), path));
  }

  // The egg taken, carried onto the bowl and let go there; the crack comes with the lift.
  void crackEgg(Vec2 at = {}) {
    const Vec2 target = at == Vec2{} ? bowlCentre() : at;
    const Vec2 from = onScreen(egg());
    press(from);
    moveTo(from, target);
    lift(target);
  }
  // Cracked, and the egg in the bowl: beating may begin.
  void crackAndWait() {
    crackEgg();
    advance(0.55);
    ASSERT_EQ(game->step(), GameCutEgg::Step::Beat);
  }
  // The whisk moved `moves` times round in the bowl, one move a frame; the first call takes it.
  void beat(int moves) {
    if (!holding) press(onScreen(whisk()));
    holding = true;
    const Vec2 c = bowlCentre();
    for (int i = 0; i < moves; ++i, ++turn) {
      const float a = static_cast<float>(turn) * 0.7f;
      input().touchMoved(0, {c.x + 50 * std::cos(a), c.y + 50 * std::sin(a)});
      step();
    }
  }
  bool holding = false;
  int turn = 0;

  StationStandIn* station = nullptr;
  GameCutEgg* game = nullptr;
};

TEST_F(EggTest, StartsWithTheEggPulsingAndEverythingInTheBowlClear) {
  EXPECT_EQ(withoutTimes(traced({"layer"})), Lines{"layer GameCutEgg 7"});
  EXPECT_EQ(lastEffect(), "snd/egg/daegg.wav");
  for (int tag : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(opacityOf(tag), 0) << "tag " << tag;
  EXPECT_EQ(eng::findWidget(whisk(), 766)->opacity(), 0);
  const float before = egg()->scale();
  advance(0.45);
  EXPECT_GT(egg()->scale(), before * 1.04f) << "the egg pulses toward 1.1 times its size";
}

TEST_F(EggTest, EggDroppedOnTheBowlCracksAndFallsIn) {
  const Vec2 from = onScreen(egg());
  press(from);
  moveTo(from, bowlCentre());
  while (sinceOpen() < 1.5 - kTolerance) step();
  const double crackedAt = eng::clock::now();
  input().touchEnded(0, bowlCentre());  // let go on the bowl at 1.5 s
  step();
  EXPECT_NEAR(timeOf("effect", "snd/eft/egg_broken.mp3"), crackedAt, kTolerance);
  EXPECT_FALSE(egg()->isVisible());
  EXPECT_EQ(game->step(), GameCutEgg::Step::Crack) << "still falling";

  advance(0.5);
  EXPECT_EQ(game->step(), GameCutEgg::Step::Beat);
  const std::vector<std::string> after = opsSince(crackedAt + 0.5 - kTolerance);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[0], "effects-stop");
  EXPECT_EQ(after[1], "effect snd/egg/jiaoegg.wav");
  EXPECT_NEAR(timeOf("effect", "snd/egg/jiaoegg.wav"), crackedAt + 0.5, kTolerance);
  EXPECT_EQ(played("snd/eft/egg_broken.mp3"), 1);

  advance(1.0);
  EXPECT_EQ(opacityOf(11), 255);  // yolk
  EXPECT_EQ(opacityOf(9), 255);   // white
  EXPECT_EQ(opacityOf(8), 255);   // swirl
  EXPECT_EQ(opacityOf(0), 255);   // the whisk, half a second later
}

TEST_F(EggTest, EggDroppedOffTheBowlStaysThereSilentAndPulsing) {
  const Vec2 away{760, 420};
  crackEgg(away);
  expectNear(onScreen(egg()), away);
  const std::size_t effects = effectsPlayed().size();
  const float scale = egg()->scale();
  advance(0.45);
  EXPECT_NE(egg()->scale(), scale) << "still pulsing";
  expectNear(onScreen(egg()), away);
  EXPECT_EQ(effectsPlayed().size(), effects);
  EXPECT_EQ(game->step(), GameCutEgg::Step::Crack);
  // It can be taken again from there.
  crackEgg();
  EXPECT_EQ(played("snd/eft/egg_broken.mp3"), 1);
}

TEST_F(EggTest, CarriedOutOfTheWindowItsCentreStaysOnScreen) {
  const Vec2 from = onScreen(egg());
  press(from);
  moveTo(from, {-300, 900});
  expectNear(onScreen(egg()), {0, 540});
  lift({-300, 900});
  expectNear(onScreen(egg()), {0, 540});
  EXPECT_EQ(game->step(), GameCutEgg::Step::Crack);
}

TEST_F(EggTest, TheEggCracksOnceOnly) {
  const Vec2 start = onScreen(egg());
  // A second finger cannot take the egg the first one holds.
  press(start, 0);
  press(start, 1);
  moveTo(start, bowlCentre(), 6, 1);
  lift(bowlCentre(), 1);
  EXPECT_EQ(played("snd/eft/egg_broken.mp3"), 0);
  moveTo(start, bowlCentre(), 6, 0);
  lift(bowlCentre(), 0);
  EXPECT_EQ(played("snd/eft/egg_broken.mp3"), 1);
  // During the fall the hidden egg and the falling one take no touch.
  for (Vec2 at : {bowlCentre(), start}) {
    press(at);
    moveTo(at, bowlCentre(), 3);
    lift(bowlCentre());
  }
  advance(1.0);
  EXPECT_EQ(played("snd/eft/egg_broken.mp3"), 1);
  EXPECT_EQ(played("snd/egg/jiaoegg.wav"), 1);
  EXPECT_EQ(station->touches, 0);
}

TEST_F(EggTest, ACancelledDragOverTheBowlTakesTheEggBack) {
  const Vec2 start = onScreen(egg());
  press(start);
  moveTo(start, bowlCentre());
  cancel(bowlCentre());
  advance(0.25);
  expectNear(onScreen(egg()), start);
  EXPECT_TRUE(egg()->isVisible());
  EXPECT_EQ(played("snd/eft/egg_broken.mp3"), 0);
  EXPECT_EQ(game->step(), GameCutEgg::Step::Crack);
  const float scale = egg()->scale();
  advance(0.3);
  EXPECT_NE(egg()->scale(), scale) << "pulsing again where it came from";
}

// Home or back while the cracked egg falls: the egg's scene is left, so its fall never ends in
// the beat prompt (which would stop the home screen's welcome and speak over it).
class EggLeavingTest : public EggTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EggLeavingTest, DuringTheFallSaysNothingMore) {
  crackEgg();
  advance(0.2);
  clearTrace();
  audio->clear();
  if (GetParam()) {
    tap({40, 500});  // the egg's home button
  } else {
    backKey();
  }
  advance(2.0);
  EXPECT_EQ(sceneLines(), (Lines{"scene HomeLayer transition=tile-fade"}));
  for (const std::string& op : opsSince(0)) {
    EXPECT_EQ(op.find("snd/egg/"), std::string::npos) << op;
    EXPECT_NE(op, "effects-stop");
  }
}

INSTANTIATE_TEST_SUITE_P(HomeOrBack, EggLeavingTest, ::testing::Bool());

TEST_F(EggTest, TouchesTheEggGameLeavesReachNothingBelow) {
  for (Vec2 at : {Vec2{100, 100}, Vec2{480, 500}, bowlCentre(), onScreen(whisk())}) tap(at);
  crackAndWait();
  for (Vec2 at : {Vec2{100, 100}, onScreen(egg())}) tap(at);
  beat(GameCutEgg::kBeatsToDone);
  lift(bowlCentre());
  for (Vec2 at : {Vec2{100, 100}, onScreen(whisk()), bowlCentre()}) tap(at);
  // While the station spins it away.
  game->runAction(eng::spawn(eng::sequence(eng::rotateBy(0.35f, 180), eng::rotateBy(0.35f, 180)), eng::scaleTo(0.7f, 0)));
  advance(0.3);
  for (Vec2 at : {Vec2{100, 100}, Vec2{480, 270}, Vec2{900, 60}}) tap(at);
  EXPECT_EQ(station->touches, 0);
}

TEST_F(EggTest, WhiskMovesOffTheBowlAreUndoneAndNotCounted) {
  crackAndWait();
  beat(3);
  EXPECT_EQ(game->beatCount(), 3);
  const Vec2 inside = whisk()->position();
  for (Vec2 away : {Vec2{100, 480}, Vec2{900, 60}, Vec2{480, 520}}) {
    input().touchMoved(0, away);
    step();
    expectNear(whisk()->position(), inside);
  }
  EXPECT_EQ(game->beatCount(), 3);
  input().touchMoved(0, bowlCentre());
  step();
  EXPECT_EQ(game->beatCount(), 4);
  lift(bowlCentre());
  expectNear(onScreen(whisk()), bowlCentre());
}

TEST_F(EggTest, TheFirstBeatStopsTheRawEggsFadeInsButNotTheWhisks) {
  crackEgg();
  advance(0.5);
  ASSERT_EQ(game->step(), GameCutEgg::Step::Beat);
  beat(1);  // the whisk taken while it is still clear
  EXPECT_EQ(game->beatCount(), 1);
  advance(1.0);
  EXPECT_EQ(opacityOf(9), 0);   // white: 1 / 2
  EXPECT_EQ(opacityOf(8), 0);   // swirl
  EXPECT_EQ(opacityOf(11), 100);  // yolk: 100 - 0
  EXPECT_EQ(opacityOf(0), 255);   // the whisk faded in all the same
}

TEST_F(EggTest, FiveHundredTwelveBeatsFinishTheEggOnce) {
  crackAndWait();
  audio->clear();
  beat(199);
  EXPECT_EQ(opacityOf(11), 1);
  beat(1);
  EXPECT_EQ(game->beatCount(), 200);
  EXPECT_EQ(opacityOf(11), 0) << "the yolk is gone at the 200th move";
  beat(311);
  EXPECT_EQ(opacityOf(11), 0);
  EXPECT_TRUE(station->reports.empty());
  beat(1);
  EXPECT_EQ(game->beatCount(), GameCutEgg::kBeatsToDone);
  EXPECT_EQ(game->step(), GameCutEgg::Step::Done);
  EXPECT_EQ(station->reports, std::vector<int>{7});
  EXPECT_EQ(withoutTimes(traced({"ready"})), Lines{"ready 7"});
  bool fireworks = false;
  for (eng::Node* child : game->children()) fireworks = fireworks || child->localZOrder() == 1111;
  EXPECT_TRUE(fireworks);
  EXPECT_EQ(played("snd/eft/egg_jiao.mp3"), 18);
  for (int tag = 1; tag <= 7; ++tag) EXPECT_EQ(opacityOf(tag), 254) << "layer " << tag;
  EXPECT_EQ(opacityOf(8), 254);
  EXPECT_EQ(opacityOf(9), 254);
  EXPECT_EQ(opacityOf(10), 63);
  EXPECT_EQ(opacityOf(11), 0);
  EXPECT_EQ(opacityOf(0), 0) << "the whisk is put away";
  // Beating on does nothing more.
  beat(40);
  EXPECT_EQ(game->beatCount(), GameCutEgg::kBeatsToDone);
  EXPECT_EQ(station->reports.size(), 1u);
  EXPECT_EQ(played("snd/eft/egg_jiao.mp3"), 18);
}

}  // namespace
