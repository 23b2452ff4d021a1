// The robot child plays through the screens' own hints with real touches on the engine clock:
// from the home screen, a whole visit to the next customer; and its choices repeat with its seed.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/robot_child.h"
#include "engine/director.h"
#include "screen_env.h"

namespace {

class RobotChildTest : public ScreenEnv {
 protected:
  // Plays `seconds` of game time from the home screen; the scene lines it led to.
  Lines play(double seconds, RobotChild::Options options) {
    open("HomeLayer");
    RobotChild robot(options);
    const int hook = eng::director().addFrameHook([&] { robot.update(); });
    advance(seconds);
    eng::director().removeFrameHook(hook);
    counts = robot.counts();
    return sceneLines();
  }
  RobotChild::Counts counts;
};

TEST_F(RobotChildTest, PlaysAWholeVisitFromTheHomeScreenToTheNextCustomer) {
  // A careful child: no wrong moves, so the road is the game's own.
  const Lines scenes = play(120, {.seed = 7, .mistakeChance = 0, .besideChance = 0, .backChance = 0});
  const std::vector<std::string> road = {"HomeLayer", "LevelLayer", "GameSelect", "GameShowCailiao", "UICustomEat",
                                         "LevelLayer"};
  std::size_t at = 0;
  for (const std::string& line : scenes) {
    if (at < road.size() && line.find("scene " + road[at]) != std::string::npos) ++at;
  }
  EXPECT_EQ(at, road.size()) << ::testing::PrintToString(scenes);
  EXPECT_TRUE(std::any_of(scenes.begin(), scenes.end(), [](const std::string& l) {
    return l.find("scene GameFry") != std::string::npos || l.find("scene GameSoap") != std::string::npos;
  }));
  EXPECT_GT(counts.moves, 3);
}

TEST_F(RobotChildTest, TheSameSeedPlaysTheSameGame) {
  const RobotChild::Options clumsy{.seed = 3, .mistakeChance = 0.3f, .besideChance = 0.2f, .backChance = 0.02f};
  const Lines first = play(90, clumsy);
  const RobotChild::Counts firstCounts = counts;
  TearDown();
  SetUp();
  EXPECT_EQ(play(90, clumsy), first);
  EXPECT_EQ(counts.moves, firstCounts.moves);
  EXPECT_GT(firstCounts.mistakes + firstCounts.besides + firstCounts.backPresses, 0) << "a clumsy child errs";
}

}  // namespace
