// The laver, played as a child plays it over a stand-in station: the spoon worked in the bowl,
// time on the engine clock, and what happened read from the water's pieces, the sound log, the
// trace and the station's counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/layout.h"
#include "engine/sprite.h"
#include "kitchen/prep/game_cut_laver.h"
#include "prep_station_stand_in.h"
#include "screen_env.h"

namespace {

class LaverTestBase : public ScreenEnv {
 protected:
  void openOverStation() {
    eng::director().reset();
    eng::director().setFrameSize(960, 540);
    eng::clock::setStartSeconds(kClock);
    run(sceneOverStation<GameCutLaver>(10, &station, &game));
  }

  eng::Node* tagged(int tag) const { return game->panel->getChildByTag(tag); }
  eng::Node* bowl() const { return tagged(2); }
  eng::Node* stirrer() const { return tagged(3); }
  eng::Node* water() const { return tagged(10); }
  eng::Node* tint() const { return tagged(11); }
  Vec2 bowlCentre() const { return onScreen(bowl()); }

  // The spoon moved `moves` times round in the bowl, one move a frame; the first call takes it.
  void stir(int moves) {
    if (!holding) press(onScreen(stirrer()));
    holding = true;
    const Vec2 c = bowlCentre();
    for (int i = 0; i < moves; ++i, ++turn) {
      const float a = static_cast<float>(turn) * 0.7f;
      input().touchMoved(0, {c.x + 60 * std::cos(a), c.y + 60 * std::sin(a)});
      step();
    }
  }
  int played(const std::string& path) const {
    const Lines effects = effectsPlayed();
    return static_cast<int>(std::count(effects.begin(), effects.end(), path));
  }
  // The pictures of the pieces of a stage, by name.
  std::vector<std::string> picturesOf(int stage) const {
    std::vector<std::string> names;
    for (int i = 0; i < GameCutLaver::kMaxPieces; ++i) {
      auto* piece = dynamic_cast<eng::Sprite*>(game->piece(stage, i));
      if (piece != nullptr) names.push_back(piece->texture() != nullptr ? piece->texture()->name() : "?");
    }
    return names;
  }

  bool holding = false;
  int turn = 0;
  StationStandIn* station = nullptr;
  GameCutLaver* game = nullptr;
};

class LaverTest : public LaverTestBase {
 protected:
  void SetUp() override {
    LaverTestBase::SetUp();
    if (IsSkipped()) return;
    standIn("HomeLayer");
    openOverStation();
  }
};

TEST_F(LaverTest, StartsWithTheWholeSheetInTheMiddleOfTheWater) {
  EXPECT_EQ(withoutTimes(traced({"layer"})), Lines{"layer GameCutLaver 10"});
  EXPECT_EQ(lastEffect(), "snd/soap/jiaoban.wav");
  EXPECT_EQ(picturesOf(0), std::vector<std::string>{"tinkerkitchen/bbts/cut/cut_laver0.png"});
  expectNear(game->piece(0, 0)->position(), {160, 160});
  EXPECT_EQ(stirrer()->opacity(), 255);
  EXPECT_EQ(tint()->opacity(), 0);
  EXPECT_EQ(water()->opacity(), 255);
  EXPECT_FALSE(tagged(1)->isVisible());
  EXPECT_EQ(eng::findWidget(stirrer(), 4)->opacity(), 0);
}

TEST_F(LaverTest, TheLaverBreaksUpInStagesAtTheCountedMoves) {
  struct Case {
    int moves;  // counted moves up to the stage change
    int stage;
    std::vector<std::string> pictures;
    int tint;
  };
  const std::string cut = "picTinker/cut/cut_laver";
  std::vector<std::string> stage3;
  for (int i = 0; i < 16; ++i) stage3.push_back(cut + "2" + std::to_string(i % 2) + ".vexth");
  const Case cases[] = {
      {11, 1, {cut + "00.vexth", cut + "01.vexth"}, 70},
      {111, 2, {cut + "10.vexth", cut + "11.vexth", cut + "12.vexth", cut + "10.vexth", cut + "11.vexth", cut + "12.vexth"}, 140},
      {251, 3, stage3, 210},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    stir(c.moves - 1 - game->stirCount());
    EXPECT_EQ(game->shownStage(), c.stage - 1);
    EXPECT_TRUE(picturesOf(c.stage).empty());
    const int effects = played("snd/eft/laver.mp3");
    stir(1);
    EXPECT_EQ(game->stirCount(), c.moves);
    EXPECT_EQ(game->shownStage(), c.stage);
    EXPECT_EQ(picturesOf(c.stage), c.pictures);
    EXPECT_EQ(tint()->opacity(), c.tint);
    // The stage's own stir, and at 251 the count's as well.
    EXPECT_EQ(played("snd/eft/laver.mp3") - effects, c.moves % 50 == 1 ? 2 : 1);
    for (int i = 0; i < static_cast<int>(c.pictures.size()); ++i) {
      const Vec2 at = game->piece(c.stage, i)->position();
      EXPECT_TRUE(at.x >= 80 && at.x < 240 && at.y >= 80 && at.y < 240) << at.x << "," << at.y;
    }
    advance(0.2 + kFrame);
    for (int i = 0; i < GameCutLaver::kMaxPieces; ++i) {
      if (eng::Node* old = game->piece(c.stage - 1, i)) {
        EXPECT_EQ(old->opacity(), 0) << "piece " << i;
      }
    }
  }
}

TEST_F(LaverTest, RandomDrawsComeInTheirOrder) {
  stir(11);
  advance(0.2);
  // The generator as the frame seeded it, drawn again in the laver's order: the sheet's turn and
  // size; the first stir (water, sheet); at the 11th move the stage's turn and size, each piece's
  // x and y, then that stage's stir (water, each piece).
  std::srand(static_cast<unsigned>(kClock));
  auto draw = [](int n) { return std::abs(std::rand()) % n; };
  for (int n : {60, 15, 30, 80}) draw(n);
  const float stageTurn = static_cast<float>(draw(60));
  const float size = static_cast<float>(80 + draw(15)) * 0.01f;
  Vec2 at[2];
  for (Vec2& p : at) {
    p.x = static_cast<float>(draw(160) + 80);
    p.y = static_cast<float>(draw(160) + 80);
  }
  draw(30);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("piece " + std::to_string(i));
    expectNear(game->piece(1, i)->position(), at[i]);
    EXPECT_FLOAT_EQ(game->piece(1, i)->scale(), size);
    EXPECT_NEAR(game->piece(1, i)->rotation(), stageTurn + static_cast<float>(draw(80)), 0.01);
  }
}

TEST_F(LaverTest, FourHundredMovesFinishTheLaverOnce) {
  stir(399);
  EXPECT_TRUE(station->reports.empty());
  stir(1);
  EXPECT_EQ(station->reports, std::vector<int>{10});
  EXPECT_EQ(withoutTimes(traced({"ready"})), Lines{"ready 10"});
  bool fireworks = false;
  for (eng::Node* child : game->children()) fireworks = fireworks || child->localZOrder() == 1111;
  EXPECT_TRUE(fireworks);
  EXPECT_EQ(stirrer()->opacity(), 0);
  // Counts 1, 51 ... 351 and the three stage changes.
  EXPECT_EQ(played("snd/eft/laver.mp3"), 11);
  stir(30);
  EXPECT_EQ(game->stirCount(), GameCutLaver::kStirsToDone);
  EXPECT_EQ(station->reports.size(), 1u);
  EXPECT_EQ(played("snd/eft/laver.mp3"), 11);
}

TEST_F(LaverTest, MovesOffTheBowlAreUndoneAndNotCounted) {
  stir(5);
  const Vec2 inside = stirrer()->position();
  for (Vec2 away : {Vec2{40, 40}, Vec2{940, 270}, Vec2{150, 500}}) {
    input().touchMoved(0, away);
    step();
    expectNear(stirrer()->position(), inside);
  }
  EXPECT_EQ(game->stirCount(), 5);
}

TEST_F(LaverTest, OnlyTheFingerOnTheSpoonStirs) {
  const Vec2 home = stirrer()->position();
  // A touch that starts outside the spoon changes nothing and reaches nothing below.
  press(bowlCentre());
  moveTo(bowlCentre(), bowlCentre() + Vec2{40, 40}, 10);
  lift(bowlCentre());
  tap({100, 100});
  EXPECT_EQ(game->stirCount(), 0);
  expectNear(stirrer()->position(), home);
  // A second finger on the spoon the first holds counts nothing.
  stir(3);
  input().touchBegan(1, onScreen(stirrer()));
  moveTo(bowlCentre(), bowlCentre() + Vec2{30, 0}, 5, 1);
  input().touchEnded(1, bowlCentre());
  EXPECT_EQ(game->stirCount(), 3);
  // Lifting leaves the spoon where it was.
  const Vec2 left = stirrer()->position();
  lift(onScreen(stirrer()));
  advance(0.5);
  expectNear(stirrer()->position(), left);
  EXPECT_EQ(station->touches, 0);
}

// A layout whose water is a plain widget too small to hold the pieces' range (or is missing).
class LaverWaterTest : public LaverTestBase, public ::testing::WithParamInterface<const char*> {
 protected:
  bool needsBuiltAssets() const override { return false; }
};

TEST_P(LaverWaterTest, PlaysToTheEnd) {
  useMadeUpAssets({&GameCutLaver::kFrame});
  const std::string json = std::string(R"({"root": {"kind": "panel", "size": [960, 540], "children": [
      {"kind": "panel", "tag": 249, "size": [960, 540], "children": [
        {"kind": "widget", "tag": 2, "position": [480, 255], "size": [400, 400], "anchor": [0.5, 0.5]},
        {"kind": "widget", "tag": 1},
        {"kind": "widget", "tag": 3, "position": [800, 262], "size": [80, 160], "anchor": [0.5, 0.7]},
        {"kind": "widget", "tag": 11, "position": [480, 255]})") +
                           GetParam() + "]}]}}";
  testpics::write(dataDir / "assets" / GameCutLaver::kFrame.layoutFile, testpics::Bytes(json.begin(), json.end()));
  openOverStation();
  stir(GameCutLaver::kStirsToDone);
  EXPECT_EQ(game->stirCount(), GameCutLaver::kStirsToDone);
  EXPECT_EQ(station->reports, std::vector<int>{10});
  for (int i = 0; i < 16; ++i) {
    eng::Node* piece = game->piece(3, i);
    EXPECT_EQ(piece != nullptr, water() != nullptr);
    if (piece != nullptr) expectNear(piece->position(), {80, 80});
  }
}

INSTANTIATE_TEST_SUITE_P(Water, LaverWaterTest,
                         ::testing::Values(R"(, {"kind": "widget", "tag": 10, "position": [480, 255]})",
                                           R"(, {"kind": "widget", "tag": 10, "position": [480, 255], "size": [1, 1]})",
                                           ""));

}  // namespace
