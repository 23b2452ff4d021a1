// The preparation station, played as a child plays it: taps on its boards and on the mini-games
// laid over it, through the engine's dispatcher, on the engine's clock; what happened is read from
// the scene, the sound log, the trace and the host. Every mini-game here is the stand-in (the
// station's own seam), which reports its ingredient when it is tapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/dish_table.h"
#include "core/game_data.h"
#include "engine/sprite.h"
#include "front/home_layer.h"
#include "kitchen/prep/game_show_cailiao.h"
#include "kitchen/prep/mini_game_stand_in.h"
#include "screen_env.h"

namespace {

constexpr int kContainerTag = 641;
const eng::Vec2 kCoverTap{480, 90};  // on a stand-in, away from its frame buttons
const eng::Vec2 kHomeButton{40, 500};

class StationTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    if (IsSkipped()) return;
    standIn("GameFry", true);
    standIn("GameSoap", true);
    useStandIns();
  }
  void TearDown() override {
    GameShowCailiao::setMiniGameFactory(nullptr);
    ScreenEnv::TearDown();
  }

  // Every mini-game is the stand-in; `reportAs` may make it report another id than its own.
  static void useStandIns(int (*reportAs)(int id) = nullptr) {
    GameShowCailiao::setMiniGameFactory([reportAs](std::string_view className, int argument) {
      return MiniGameStandIn::create(className, reportAs != nullptr ? reportAs(argument) : argument);
    });
  }

  // The station for a level, reached as through the order counter (the dish is the level).
  void openStation(int level, long long seconds = kClock) {
    GameData::sharedGameData()->currentDish = level;
    open("GameShowCailiao", level, seconds);
    clearTrace();
  }

  static GameShowCailiao* station() { return layer<GameShowCailiao>(); }
  // Board k as the layout gives it (tag k + 1 in the container).
  static eng::ImageView* board(int k) {
    return dynamic_cast<eng::ImageView*>(station()->findByTag(kContainerTag)->getChildByTag(k + 1));
  }
  // The mini-game lying over the station, or null.
  static MiniGame* cover() { return layer<MiniGame>(); }

  static std::string pictureOf(const eng::Sprite* sprite) {
    return sprite->texture() != nullptr ? sprite->texture()->name() : "";
  }
  // The pieces scattered on board k: its sprites other than its ingredient picture.
  static std::vector<eng::Sprite*> piecesOn(int k) {
    std::vector<eng::Sprite*> pieces;
    for (eng::Node* child : board(k)->children()) {
      auto* sprite = dynamic_cast<eng::Sprite*>(child);
      if (sprite != nullptr && sprite != station()->slotSprites[k]) pieces.push_back(sprite);
    }
    return pieces;
  }

  void tapBoard(int k) { tap(onScreen(board(k))); }
  // Taps board k and then the mini-game it opened, which reports; returns its layer line.
  std::string prepare(int k) {
    const std::size_t before = traced({"layer"}).size();
    tapBoard(k);
    const Lines layers = withoutTimes(traced({"layer"}));
    if (layers.size() != before + 1) return "(nothing opened)";
    tap(kCoverTap);
    return layers.back();
  }

  // The clock time of the last traced line of a kind ("ready", "scene", ...), or -1.
  double lastTimeOf(std::string_view kind) const {
    const Lines lines = traced({kind});
    return lines.empty() ? -1 : std::stod(lines.back());
  }
  static double now() { return eng::clock::now(); }
};

TEST_F(StationTest, EveryLevelShowsItsBoardsOpensEachMiniGameAndCooksItsDishFiveSecondsAfterTheLast) {
  struct Case {
    int level;
    Lines opened;  // the layer line of each waiting board, in board order
    const char* cooking;
  };
  const Case cases[] = {
      {0, {"layer GameCut1 8", "layer GameCut1 0"}, "GameFry"},
      {1, {"layer GameCut1 20", "layer GameCut1 5"}, "GameSoap"},  // spareribs are ready at once
      {2, {"layer GameCutXHS 25", "layer GameCutEgg 7"}, "GameFry"},
      {3, {"layer GameCut1 18", "layer GameCut1 17"}, "GameFry"},
      {4, {"layer GameCutXHS 3"}, "GameFry"},  // peanuts are ready at once
      {5, {"layer GameCut1 6", "layer GameCut1 18", "layer GameCut1 20"}, "GameFry"},
      {6, {"layer GameCutEgg 7", "layer GameCutLaver 10"}, "GameSoap"},
      {7, {"layer GameCutBC 13", "layer GameCut1 24"}, "GameSoap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    audio->clear();
    openStation(c.level);
    EXPECT_EQ(effectsPlayed(), (Lines{"snd/select/selectok.wav"}));
    const int count = dishIngredientCount[c.level];
    for (int k = 0; k < kMaxDishIngredients; ++k) {
      const bool shown = k < count;
      EXPECT_EQ(board(k)->isVisible(), shown) << "board " << k + 1;
      if (!shown) continue;
      const int id = dishIngredients[c.level][k];
      EXPECT_EQ(pictureOf(station()->slotSprites[k]), "picTinker/choose/choice_" + std::string(kIngredientNames[id]) + ".vexth");
      expectNear(station()->slotSprites[k]->position(), {board(k)->contentSize().width / 2, board(k)->contentSize().height / 2});
      const bool readyAtOnce = id == 14 || id == 22;
      EXPECT_EQ(board(k)->runningActionCount() > 0, !readyAtOnce) << "a waiting board pulses, a ready one does not";
      if (readyAtOnce) {
        EXPECT_FLOAT_EQ(board(k)->scale(), 1.0f);
      }
    }

    Lines opened;
    for (int k = 0; k < count; ++k) {
      const int id = dishIngredients[c.level][k];
      if (id == 14 || id == 22) {
        tapBoard(k);  // a ready board opens nothing
        continue;
      }
      opened.push_back(prepare(k));
      advance(2.3);  // spun away and removed
      EXPECT_EQ(cover(), nullptr);
    }
    EXPECT_EQ(opened, c.opened);
    const double lastReady = lastTimeOf("ready");
    EXPECT_EQ(lastEffect(), "snd/cut/allok.wav");
    stepUntil(eng::director().frameCount() + static_cast<long long>((lastReady + 5.1 - now()) * 60));
    EXPECT_EQ(sceneLines(), (Lines{"scene " + std::string(c.cooking) + " level=" + std::to_string(c.level) +
                                   " transition=tile-fade"}));
    EXPECT_NEAR(lastTimeOf("scene") - lastReady, 5.0, 1.5 * kFrame);
  }
  EXPECT_EQ(standInLevels["GameFry"], (std::vector<int>{0, 2, 3, 4, 5}));
  EXPECT_EQ(standInLevels["GameSoap"], (std::vector<int>{1, 6, 7}));
}

TEST_F(StationTest, AfterAReportTheVoiceComesAtOneAndAHalfSecondsAndTheMiniGameSpinsAwayByTwoPointTwo) {
  openStation(0);
  ASSERT_EQ(prepare(0), "layer GameCut1 8");
  const double ready = lastTimeOf("ready");
  MiniGame* game = cover();
  ASSERT_NE(game, nullptr);
  // Frame by frame: when the voice comes, how far the spin is half-way, when the layer goes.
  double voiceAt = -1, goneAt = -1;
  float halfTurn = 0, halfSize = 0;
  while (goneAt < 0 && now() - ready < 3) {
    step();
    if (voiceAt < 0 && lastEffect() == "snd/cut/qieok.wav") voiceAt = now() - ready;
    if (voiceAt > 0 && halfTurn == 0 && now() - ready >= 1.5 + 0.35) {
      halfTurn = game->rotation();
      halfSize = game->scale();
    }
    if (cover() == nullptr) goneAt = now() - ready;
  }
  EXPECT_NEAR(voiceAt, 1.5, 2 * kFrame) << "another board still waits: the voice says well done";
  EXPECT_NEAR(halfTurn, 180, 40);
  EXPECT_NEAR(halfSize, 0.5f, 0.12f);
  EXPECT_NEAR(goneAt, 2.2, 2 * kFrame);
  EXPECT_TRUE(sceneLines().empty());

  // The last board: the voice says all is ready, and only then the way to the wok.
  ASSERT_EQ(prepare(1), "layer GameCut1 0");
  advance(1.6);
  EXPECT_EQ(lastEffect(), "snd/cut/allok.wav");
  advance(3.3);
  EXPECT_TRUE(sceneLines().empty());
  advance(0.2);
  EXPECT_EQ(sceneLines(), (Lines{"scene GameFry level=0 transition=tile-fade"}));
  EXPECT_NEAR(lastTimeOf("scene") - lastTimeOf("ready"), 5.0, 2 * kFrame);
}

TEST_F(StationTest, AReadyHiddenOrCoveredBoardOpensNothing) {
  openStation(4);  // chicken, peanut: the third board is not part of the dish
  tapBoard(1);
  tap(onScreen(board(2)));
  press(onScreen(board(0)));
  cancel(onScreen(board(0)));  // a touch taken away is no tap
  EXPECT_TRUE(traced({"layer"}).empty());
  EXPECT_EQ(cover(), nullptr);

  openStation(0);
  tapBoard(0);
  MiniGame* first = cover();
  ASSERT_NE(first, nullptr);
  // A mini-game that claims nothing: the taps reach the boards below, and still nothing opens.
  input().removeListenersOf(*first);
  tapBoard(1);
  tapBoard(0);
  EXPECT_EQ(withoutTimes(traced({"layer"})), (Lines{"layer GameCut1 8"}));
  first->reportReady();
  advance(1.8);  // spinning away
  tapBoard(1);
  advance(0.5);  // gone
  EXPECT_EQ(cover(), nullptr);
  EXPECT_EQ(withoutTimes(traced({"layer"})), (Lines{"layer GameCut1 8"}));
  tapBoard(0);  // ready now
  EXPECT_EQ(cover(), nullptr);
  tapBoard(1);
  EXPECT_EQ(withoutTimes(traced({"layer"})), (Lines{"layer GameCut1 8", "layer GameCut1 0"}));
}

TEST_F(StationTest, AReportForAReadyBoardAddsNothingAndTakesItsMiniGameAway) {
  // The chicken's mini-game reports the peanut, whose board is ready from the start.
  useStandIns([](int id) { return id == 3 ? 14 : id; });
  openStation(4);
  prepare(0);
  advance(2.3);
  EXPECT_EQ(cover(), nullptr) << "the reporting mini-game is taken away";
  EXPECT_TRUE(piecesOn(1).empty());
  EXPECT_EQ(lastEffect(), "snd/cut/qieok.wav") << "the chicken still waits";

  // The chicken for real; a late second report after it adds no pieces and no second way out.
  useStandIns();
  prepare(0);
  const double ready = now();
  advance(1.0);
  station()->processCutReady(3);
  EXPECT_EQ(piecesOn(0).size(), 18u);
  advance(5.0 - 1.0 + 2 * kFrame);
  EXPECT_EQ(sceneLines(), (Lines{"scene GameFry level=4 transition=tile-fade"}));
  EXPECT_NEAR(lastTimeOf("scene") - ready, 5.0, 2 * kFrame);
  advance(0.7);  // inside the transition the old station asks for nothing more
  EXPECT_EQ(sceneLines().size(), 1u);
}

TEST_F(StationTest, PiecesAreTheDishsOwnAndScatteredByTheDrawsInOrder) {
  struct Case {
    int level, board;
    const char* pictures;  // "" for the potato of dish 3: one of b1 to b3
  };
  const Case cases[] = {
      {1, 0, "picTinker/cut/cut_redradish_soap.vexth"}, {1, 1, "picTinker/cut/cut_cornx1.vexth"},
      {3, 0, ""},                                        {3, 1, "picTinker/cut/cut_porkx1.vexth"},
      {5, 1, "picTinker/cut/cut_potatox1.vexth"},        {5, 2, "picTinker/cut/cut_redradishx1.vexth"},
  };
  std::set<std::string> potatoPictures;
  for (const Case& c : cases) {
    for (long long seconds : {kClock, kClock + 1, kClock + 2, kClock + 3}) {
      SCOPED_TRACE("level " + std::to_string(c.level) + " board " + std::to_string(c.board + 1) + " at " +
                   std::to_string(seconds));
      openStation(c.level, seconds);
      // The mini-game's frame reseeds the generator from the clock; the report draws from there.
      const unsigned seed = static_cast<unsigned>(eng::clock::currentTimeSeconds());
      prepare(c.board);
      const std::vector<eng::Sprite*> pieces = piecesOn(c.board);
      ASSERT_EQ(pieces.size(), 18u);
      EXPECT_FALSE(station()->slotSprites[c.board]->isVisible());

      std::srand(seed);
      const auto draw = [](int n) { return std::abs(std::rand()) % n; };
      std::string expected = c.pictures;
      if (expected.empty()) {
        expected = "picTinker/cut/cut_potatob" + std::to_string(draw(3) + 1) + ".vexth";
        potatoPictures.insert(expected);
      }
      // Each piece's draws, in order: x, y, rotation, the two scales, the z-order. The pieces are
      // compared as a set, since their z-orders reorder them among the board's children.
      const eng::Size size = board(c.board)->contentSize();
      std::multiset<std::vector<float>> drawn, shown;
      for (const eng::Sprite* piece : pieces) {
        EXPECT_EQ(pictureOf(piece), expected);
        EXPECT_EQ(piece->opacity(), 255);
        std::vector<float> d;
        d.push_back(static_cast<float>(draw(static_cast<int>(size.width - 120)) + 80));
        d.push_back(static_cast<float>(draw(static_cast<int>(size.height - 80)) + 40));
        d.push_back(static_cast<float>(draw(360)));
        d.push_back(std::round(static_cast<float>(draw(3) + 4)));
        d.push_back(std::round(static_cast<float>(draw(4) + 3)));
        d.push_back(static_cast<float>(draw(10)));
        drawn.insert(d);
        shown.insert({piece->position().x, piece->position().y, piece->rotation(), std::round(piece->scaleX() * 10),
                      std::round(piece->scaleY() * 10), static_cast<float>(piece->localZOrder())});
      }
      EXPECT_EQ(shown, drawn);
    }
  }
  EXPECT_GE(potatoPictures.size(), 2u) << "the potato's variant is drawn, not fixed";
}

TEST_F(StationTest, TheEggBecomesItsBowlAndAnUnknownIdMarksTheFirstBoard) {
  openStation(6);  // egg, laver
  prepare(0);
  EXPECT_EQ(board(0)->texture()->name(), "picTinker/cut/cut_eggpot_OK.vexth");
  EXPECT_FLOAT_EQ(board(0)->scale(), 0.4f);
  EXPECT_EQ(board(0)->runningActionCount(), 0);
  EXPECT_TRUE(piecesOn(0).empty());
  EXPECT_FALSE(station()->slotSprites[0]->isVisible());
  advance(2.3);
  shot("station_egg_ready.png");

  // The bean's mini-game reports an id that is no ingredient: the first board is marked (with
  // its own pieces, as there are none of that id), the bean still waits.
  useStandIns([](int id) { return id == 0 ? 99 : id; });
  openStation(0);
  prepare(1);
  EXPECT_EQ(piecesOn(0).size(), 18u);
  EXPECT_EQ(pictureOf(piecesOn(0).front()), "picTinker/cut/cut_eggplantx1.vexth");
  EXPECT_TRUE(piecesOn(1).empty());
  advance(2.3);
  useStandIns();
  EXPECT_EQ(prepare(1), "layer GameCut1 0");
}

TEST_F(StationTest, HomeOrBackLeaveOnceAndNothingOfTheStationFollows) {
  // Home 4.5 s after the last report, half a second before the way to the wok.
  openStation(4);
  prepare(0);
  advance(4.5);
  tap(kHomeButton);
  advance(2.0);
  EXPECT_EQ(sceneLines(), (Lines{"scene HomeLayer transition=tile-fade"}));
  EXPECT_TRUE(standInLevels["GameFry"].empty());
  EXPECT_NE(layer<HomeLayer>(), nullptr);

  // The back key over a mini-game: both frames have a back key, one home screen is built.
  host.clear();
  openStation(0);
  tapBoard(0);
  ASSERT_NE(cover(), nullptr);
  backKey();
  advance(2.0);
  EXPECT_EQ(sceneLines(), (Lines{"scene HomeLayer transition=tile-fade"}));
  const Lines calls = host.callLog();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "info(1002)"), 1) << "one home screen was built";
}

TEST_F(StationTest, WithoutItsLayoutTheStationOpensAndLeavesWithoutACrash) {
  eng::files::setAssetRoot(dataDir.string());
  openStation(2);
  EXPECT_NE(station(), nullptr);
  EXPECT_EQ(station()->findByTag(kContainerTag), nullptr);
  station()->processCutReady(25);  // as if a mini-game had reported
  advance(5.2);
  EXPECT_TRUE(sceneLines().empty()) << "no mini-game was over it: nothing to take away, no way out";
  backKey();
  EXPECT_EQ(sceneLines(), (Lines{"scene HomeLayer transition=tile-fade"}));
}

}  // namespace
