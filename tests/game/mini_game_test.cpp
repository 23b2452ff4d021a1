// The mini-game base over a stand-in station: laid over it with the station pointer, one report
// whatever the game does, and no touch through to the station while the game lies over it, also
// while the station spins it away. Touches go through the engine's dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/layout.h"
#include "kitchen/prep/mini_game.h"
#include "screen_env.h"

namespace {

using Lines = std::vector<std::string>;

constexpr FrameSpec kStationFrame{.className = "StandInStation", .layoutFile = "tinkerkitchen/standin_station.json",
                                  .panelTag = 641};

// A station with one tappable slot filling the screen; it counts the taps and the reports.
class StandInStation : public ScreenLayer, public PrepStation {
 public:
  static std::unique_ptr<StandInStation> create() {
    auto station = std::make_unique<StandInStation>();
    station->initFrame(kStationFrame, 2);
    auto slot = eng::Widget::create();
    slot->setContentSize({960, 540});
    slot->setPosition(480, 270);
    slot->setTouchEnabled(true);
    slot->addTouchEventListener([s = station.get()](eng::Widget*, eng::TouchEventType type) {
      if (type == eng::TouchEventType::Ended) ++s->slotTaps;
    });
    station->addChild(std::move(slot));
    return station;
  }
  void processCutReady(int id) override { reports.push_back(id); }
  std::vector<int> reports;
  int slotTaps = 0;
};

// A mini-game whose own listener claims touches in the left half of the screen; every lift
// there reports the ingredient ready.
class TestGame : public MiniGame {
 public:
  static constexpr FrameSpec kFrame{.className = "TestGame", .layoutFile = "tinkerkitchen/standin_game.json",
                                    .touch = TouchInput::Registered};
  static std::unique_ptr<TestGame> create(int id) {
    auto game = std::make_unique<TestGame>();
    game->initMiniGame(kFrame, id);
    return game;
  }
  static std::unique_ptr<eng::Scene> createScene(int id) { return sceneOf<TestGame>(id); }
  bool onTouchBegan(const eng::Touch& touch) override { return touch.location().x < 480; }
  void onTouchEnded(const eng::Touch&) override {
    ++lifts;
    reportReady();
  }
  int lifts = 0;
};

class MiniGameTest : public ScreenEnv {
 protected:
  bool needsBuiltAssets() const override { return false; }
  void SetUp() override {
    ScreenEnv::SetUp();
    useMadeUpAssets({&kStationFrame, &TestGame::kFrame});
    standIn("HomeLayer");
    run(sceneOf<StandInStation>());
    station = layer<StandInStation>();
    game = static_cast<TestGame*>(layMiniGameOver(*station, *running(), TestGame::create(7)));
    step();
  }
  StandInStation* station = nullptr;
  TestGame* game = nullptr;
};

TEST_F(MiniGameTest, LaidOverTheStationItHoldsItsPointerAndReportsOnceWhateverItDoes) {
  EXPECT_EQ(game->station, station);
  EXPECT_EQ(game->parent(), running());
  EXPECT_GT(game->localZOrder(), station->localZOrder());
  EXPECT_EQ(withoutTimes(traced({"layer"})), (Lines{"layer TestGame 7"}));

  tap({100, 270});  // the game's own touch: its lift reports
  EXPECT_EQ(game->lifts, 1);
  game->reportReady();  // a second report, from anywhere, is nothing
  tap({100, 270});      // and the game's listener is gone: nothing more is cut
  EXPECT_EQ(game->lifts, 1);
  EXPECT_EQ(station->reports, (std::vector<int>{7}));
  EXPECT_EQ(withoutTimes(traced({"ready"})), (Lines{"ready 7"}));
  EXPECT_TRUE(game->hasReported());
}

TEST_F(MiniGameTest, NoTouchReachesTheStationWhileTheGameLiesOverItEvenWhileItSpinsAway) {
  tap({700, 270});  // outside the game's own claim: the guard takes it
  tap({100, 270});  // the game's: it reports
  EXPECT_EQ(station->slotTaps, 0);

  // The station spins it away (two half turns in 0.7 s, shrinking to nothing) and removes it.
  game->runAction(eng::spawn(eng::sequence(eng::rotateBy(0.35f, 180), eng::rotateBy(0.35f, 180)), eng::scaleTo(0.7f, 0)));
  for (int i = 0; i < 6; ++i) {
    advance(0.1);
    tap({700, 270});
    tap({100, 100});
  }
  EXPECT_EQ(station->slotTaps, 0);
  EXPECT_EQ(station->reports.size(), 1u);

  game->removeFromParent();
  step();
  tap({700, 270});
  EXPECT_EQ(station->slotTaps, 1) << "with the game gone, the station answers again";
}

// A mini-game opened as a screen of its own (as `--start TestGame:8`) has no station: its report
// goes to the trace only.
TEST_F(MiniGameTest, OnItsOwnItReportsToTheTraceOnly) {
  addScreen(screenOf<TestGame>());
  open("TestGame", 8);
  auto* alone = layer<TestGame>();
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->station, nullptr);
  tap({100, 270});
  EXPECT_EQ(withoutTimes(traced({"scene", "ready"})), (Lines{"scene TestGame level=8", "ready 8"}));
  removeScreen("TestGame");
}

}  // namespace
