// The wok and the pot, cooked as a child cooks: drags through the engine's dispatcher, time on
// the engine clock, and what happened read from the scene, the sound log and the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/armature_model.h"
#include "core/dish_table.h"
#include "engine/sprite.h"
#include "kitchen/cook/game_fry.h"
#include "kitchen/cook/game_soap.h"
#include "screen_env.h"

namespace {

// Tags of the layouts' widgets, by which the tests find them. The layout made up in BareCookTest
// below uses the same numbers, so the two must change together.
constexpr int kPanel = 249;
constexpr int kPan = 709;
constexpr int kTool = 713;
constexpr int kTip = 714;
constexpr int kTray = 674;
constexpr int kBottle = 30;
constexpr int kShaker = 31;
// The plates have consecutive tags: plate i is 11 + i, up to 13 for the third.
constexpr int kFirstPlate = 11;

// Where the layouts put the bottle and the tray.
constexpr eng::Vec2 kBottleHome{735, 236};
// Both homes are in the panel's space, the space of position(), and not in screen points.
constexpr eng::Vec2 kTrayHome{800, 120};

using Fry = GameFry::Step;
using Soup = GameSoap::Step;

class CookTest : public ScreenEnv {
 protected:
  // A skip inside the base SetUp() returns only from that function, so it has to be checked here
  // before anything else is prepared.
  void SetUp() override {
    ScreenEnv::SetUp();
    if (IsSkipped()) return;
    standIn("HomeLayer");
  }

  CookScreen* cook() const { return layer<CookScreen>(); }
  static GameFry::Step fryStep() { return layer<GameFry>()->currentStep(); }
  static GameSoap::Step soupStep() { return layer<GameSoap>()->currentStep(); }
  int stirs() const { return cook()->stirCount(); }
  // Looked up on each call and not kept, because opening a screen replaces the scene and would
  // leave an old pointer dangling. The helpers below all go through it for the same reason.
  static eng::Node* panel() { return running()->findByTag(kPanel); }
  static eng::Node* node(int tag) { return panel()->getChildByTag(tag); }
  static eng::Node* pan() { return node(kPan); }
  static eng::Node* plate(int i) { return node(kFirstPlate + i); }
  // Screen points, as the finger needs them. Comparisons with an object's home use position(),
  // which is in the panel's space.
  static Vec2 at(int tag) { return onScreen(node(tag)); }
  static Vec2 wok() { return onScreen(pan()); }
  // A point well away from the wok, on the counter.
  static Vec2 away() { return panel()->convertToWorldSpace({620, 330}); }

  // Counts over the whole sound log, which also holds earlier screens of the same test unless the
  // log was cleared.
  int count(const std::string& effect) const {
    const Lines played = effectsPlayed();
    return static_cast<int>(std::count(played.begin(), played.end(), effect));
  }
  int musicStarts(const std::string& path) const {
    int n = 0;
    for (const std::string& op : audioOps()) n += op == "music " + path ? 1 : 0;
    return n;
  }
  // The pictures under a node whose names start with `prefix`.
  static int picturesUnder(const eng::Node* parent, const std::string& prefix) {
    int n = 0;
    for (const eng::Node* child : parent->children()) {
      const auto* sprite = dynamic_cast<const eng::Sprite*>(child);
      // Sprites without a picture are passed over before their name is read. Only direct children
      // count, so pieces on a plate are not counted for the panel.
      if (sprite != nullptr && sprite->texture() != nullptr && sprite->texture()->name().starts_with(prefix)) ++n;
    }
    return n;
  }
  // In the wok and the pot the figures are the puffs of smoke.
  static int figuresUnder(const eng::Node* parent) {
    int n = 0;
    for (const eng::Node* child : parent->children()) n += dynamic_cast<const ArmatureModel*>(child) != nullptr ? 1 : 0;
    return n;
  }

  // A finger carries the object with `tag` onto the wok and lifts there.
  static void dropOnWok(int tag) { drag(at(tag), wok()); }
  // The dish decides how many plates there are to tip. The food is still on its way when this
  // returns, so callers let time pass before they expect the next step.
  void tipAllPlates() {
    for (int i = 0; i < dishIngredientCount[cook()->level]; ++i) drag(onScreen(plate(i)), wok());
  }
  // One finger on the stirrer moving to and fro by two points until the count reaches `target`
  // (or `moves` move events have been made); every move runs one frame.
  void stirTo(int target, int moves = 1000) {
    const Vec2 from = at(kTool);
    press(from);
    // The offsets are taken from the starting point and not added up, so the tool stays within two
    // points of it however many moves are made. The limit on moves ends the loop when the screen
    // refuses to count up to the target.
    for (int i = 0; i < moves && stirs() < target; ++i) {
      input().touchMoved(0, from + Vec2{i % 2 == 0 ? 2.0f : -2.0f, 0});
      step();
    }
    lift(from);
  }
  // Is the object with `tag` taken by a finger in this step? It follows a move if so; the finger
  // is then cancelled, and what it carried settles.
  bool takes(int tag) {
    eng::Node* object = node(tag);
    const Vec2 from = onScreen(object);
    const Vec2 to = from + Vec2{3, 2};
    const int stirBefore = stirs();
    press(from);
    input().touchMoved(0, to);
    step();
    // A carried object stands exactly at the finger, but its position is in its parent's space, so
    // the finger's point is converted before comparing. The move of (3, 2) keeps an object that
    // was not taken from matching.
    const Vec2 finger = object->parent()->convertToNodeSpace(to);
    const bool moved = std::abs(object->positionX() - finger.x) < 0.01f && std::abs(object->positionY() - finger.y) < 0.01f;
    // A cancel and not a lift, so that the probe cannot pour anything or move the step on. The
    // wait covers the 0.2 s way home.
    cancel(to);
    if (moved) advance(0.25);
    // The probe itself is a stirring move: it must add one to the count when the stirrer was
    // taken, and nothing for any other object.
    EXPECT_EQ(stirs(), stirBefore + (moved && tag == kTool ? 1 : 0));
    return moved;
  }

  // The wok played up to the start of a step.
  void fryTo(int level, Fry target) {
    open("GameFry", level);
    // The steps compare in the order they are played, so each block below plays one step and then
    // waits for its effects. For the target Salt only this block runs; the 1.4 s cover the third
    // oil drop at 1.3 s.
    if (target > Fry::Oil) {
      dropOnWok(kBottle);
      advance(1.4);
    }
    if (target > Fry::Salt) {
      dropOnWok(kShaker);
      advance(0.5);
    }
    if (target > Fry::Ingredients) {
      tipAllPlates();
      advance(0.9);
    }
    if (target > Fry::FirstStirring) {
      stirTo(CookScreen::kStirHalfway);
      // The bottle has to be back on the stage before it can be taken for the soy sauce.
      advance(1.1);
    }
    if (target > Fry::SoySauce) {
      dropOnWok(kBottle);
      advance(2.0);
    }
    // The wok is done as soon as the count is reached, so there is nothing to wait for.
    if (target > Fry::SecondStirring) stirTo(CookScreen::kStirDone);
    // A failed assertion leaves only this helper; the calling test goes on with the screen in
    // whatever step it reached.
    ASSERT_EQ(fryStep(), target);
  }
  // The pot played up to the start of a step.
  void soupTo(int level, Soup target) {
    open("GameSoap", level);
    advance(1.5);  // the plates fade in
    // The pot has another order than the wok: the food and the first stirring come first, and oil
    // and salt follow at the halfway count.
    if (target > Soup::Ingredients) {
      tipAllPlates();
      advance(0.9);
    }
    if (target > Soup::FirstStirring) {
      stirTo(CookScreen::kStirHalfway);
      advance(0.6);
    }
    if (target > Soup::Oil) {
      dropOnWok(kBottle);
      advance(1.4);
    }
    if (target > Soup::Salt) {
      dropOnWok(kShaker);
      // The salt flies for 0.6 s, and the step changes only when it lands.
      advance(0.8);
    }
    if (target > Soup::SecondStirring) stirTo(CookScreen::kStirDone);
    // The pot is not done at the last stir: the step Finished still takes one pour of soy sauce,
    // and Done follows from that.
    if (target > Soup::Finished) {
      dropOnWok(kBottle);
      advance(2.0);
    }
    ASSERT_EQ(soupStep(), target);
  }
};

using FryTest = CookTest;
using SoupTest = CookTest;

// ---- The wok -------------------------------------------------------------------------------

TEST_F(FryTest, EachStepLetsAFingerTakeOnlyItsObject) {
  struct Row {
    Fry step;
    bool bottle, shaker, plate, spatula;
  };
  // One object at most is open in each step, and none at the end.
  const Row rows[] = {
      {Fry::Oil, true, false, false, false},           {Fry::Salt, false, true, false, false},
      {Fry::Ingredients, false, false, true, false},   {Fry::FirstStirring, false, false, false, true},
      {Fry::SoySauce, true, false, false, false},      {Fry::SecondStirring, false, false, false, true},
      {Fry::Done, false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("step " + std::to_string(static_cast<int>(row.step)));
    fryTo(2, row.step);
    // The four probes can share one step because takes() cancels its touch and lets the object
    // settle. The spatula comes last, as its probe changes the stir count.
    EXPECT_EQ(takes(kBottle), row.bottle);
    EXPECT_EQ(takes(kShaker), row.shaker);
    EXPECT_EQ(takes(kFirstPlate), row.plate);
    EXPECT_EQ(takes(kTool), row.spatula);
  }
}

TEST_F(FryTest, OilDropsLandHalfASecondApartAndTheThirdCallsForSalt) {
  open("GameFry", 2);
  EXPECT_EQ(lastEffect(), "snd/fry/oil.wav");
  EXPECT_FALSE(pan()->isVisible());
  const Vec2 bottleHome = node(kBottle)->position();
  press(at(kBottle));
  EXPECT_FLOAT_EQ(node(kBottle)->rotation(), -45);
  moveTo(at(kBottle), wok());
  lift(wok());  // the pour starts in this frame
  EXPECT_EQ(lastEffect(), "snd/eft/pull_water.mp3");
  EXPECT_TRUE(pan()->isVisible());
  EXPECT_FLOAT_EQ(pan()->scale(), 0);
  // Landings at +0.3, +0.8 and +1.3 s: the inside grows, a puff of smoke rises from each drop.
  const struct {
    // Frames counted from the pour at 60 a second: 18 is 0.3 s, 48 is 0.8 s and 78 is 1.3 s.
    int frames;
    float scale;
  } landings[] = {{18, 0.3f}, {48, 0.6f}, {78, 1.0f}};
  // The lift above has already run the first frame of the pour.
  int frame = 1;
  for (const auto& landing : landings) {
    // Stops one frame before the landing, and the two frames after that end one past it. For the
    // first drop that is 18 - 1 - 1 = 16 steps to frame 17, then frame 19; for the second, 48 - 1
    // - 19 = 28 steps to frame 47.
    step(landing.frames - 1 - frame);
    EXPECT_LT(pan()->scale(), landing.scale) << "before " << landing.frames;
    EXPECT_EQ(fryStep(), Fry::Oil);
    step(2);
    frame = landing.frames + 1;
    EXPECT_FLOAT_EQ(pan()->scale(), landing.scale) << "after " << landing.frames;
  }
  EXPECT_EQ(fryStep(), Fry::Salt);
  // One puff for each of the three drops.
  EXPECT_EQ(figuresUnder(pan()), 3);
  EXPECT_EQ(musicStarts("snd/eft/oil.mp3"), 1);  // the sizzle, from the first drop on
  EXPECT_EQ(lastEffect(), "snd/fry/salt.wav");
  advance(0.2);
  expectNear(node(kBottle)->position(), bottleHome);
  EXPECT_FLOAT_EQ(node(kBottle)->rotation(), 0);
}

TEST_F(FryTest, ASecondOilSaltOrSoyPourIsIgnored) {
  open("GameFry", 2);
  dropOnWok(kBottle);
  advance(0.3);
  dropOnWok(kBottle);  // the bottle sits over the wok while its drops fall
  advance(1.5);
  EXPECT_EQ(count("snd/eft/pull_water.mp3"), 1);
  EXPECT_EQ(musicStarts("snd/eft/oil.mp3"), 1);
  EXPECT_FLOAT_EQ(pan()->scale(), 1.0f);
  EXPECT_EQ(figuresUnder(pan()), 3);

  dropOnWok(kShaker);
  // Follows at once, while the salt of the first shake is still on its way.
  dropOnWok(kShaker);
  advance(1.6);
  EXPECT_EQ(count("snd/eft/sa.mp3"), 1);
  EXPECT_EQ(count("snd/fry/daocai.wav"), 1);
  EXPECT_EQ(fryStep(), Fry::Ingredients);
  EXPECT_EQ(picturesUnder(plate(0), "picTinker/cut/cut_tomatox1"), CookScreen::kPiecesPerPlate);

  tipAllPlates();
  advance(0.9);
  stirTo(CookScreen::kStirHalfway);
  advance(1.1);
  dropOnWok(kBottle);
  advance(0.2);
  dropOnWok(kBottle);  // during the pour
  advance(1.3);
  dropOnWok(kBottle);  // home again, before the spatula is back
  advance(1.0);
  // One pour for the oil and one for the soy sauce, out of five tries with the bottle.
  EXPECT_EQ(count("snd/eft/pull_water.mp3"), 2);
  EXPECT_EQ(picturesUnder(pan(), "picTinker/fry/jy_bg"), 1);
  // The soy sauce itself moves the count from 200 to 201, and that opens the second stirring; a
  // second pour let through would show here as 202.
  EXPECT_EQ(stirs(), CookScreen::kStirHalfway + 1);
  EXPECT_EQ(fryStep(), Fry::SecondStirring);
}

// 18 pieces a plate; the potato of the potato and pork dish in its three shapes; the egg in its bowl.
TEST_F(FryTest, ThePlatesShowEachDishsFood) {
  struct Row {
    int level;
    int plate;
    const char* pieces;  // the pictures' common start, or the bowl's picture
  };
  // An entry that ends in .vexth is a whole file name and stands for the bowl; the others are the
  // common start of the pieces' names.
  const Row rows[] = {{0, 0, "picTinker/cut/cut_eggplantx1"}, {0, 1, "picTinker/cut/cut_beanx1"},
                      {3, 0, "picTinker/cut/cut_potatob"},    {3, 1, "picTinker/cut/cut_porkx1"},
                      {5, 1, "picTinker/cut/cut_potatox1"},   {5, 2, "picTinker/cut/cut_redradishx1"},
                      {2, 1, "picTinker/cut/cut_eggpot_OK.vexth"}};
  for (const Row& row : rows) {
    SCOPED_TRACE("dish " + std::to_string(row.level) + " plate " + std::to_string(row.plate));
    GameData::sharedGameData()->currentDish = row.level;  // as the order counter left it
    fryTo(row.level, Fry::Ingredients);
    auto* view = dynamic_cast<eng::ImageView*>(plate(row.plate));
    ASSERT_NE(view, nullptr);
    if (std::string(row.pieces).ends_with(".vexth")) {
      // The bowl is the picture of the plate's own view, scaled down, so there are no pieces under
      // it.
      EXPECT_EQ(view->texture()->name(), row.pieces);
      EXPECT_FLOAT_EQ(view->scale(), 0.4f);
      EXPECT_EQ(view->childCount(), 0u);
      continue;
    }
    EXPECT_EQ(picturesUnder(view, row.pieces), CookScreen::kPiecesPerPlate);
    // Together with the line above this says that the plate holds the expected pieces and nothing
    // else.
    EXPECT_EQ(view->childCount(), static_cast<std::size_t>(CookScreen::kPiecesPerPlate));
  }
  // Looks at the screen left open by the last row, so that row has to stay a dish with two
  // ingredients.
  EXPECT_FALSE(plate(2)->isVisible());  // a two-ingredient dish leaves the third plate away
}

TEST_F(FryTest, ObjectsReleasedAwayFromTheWokGoHomeUprightAndTheStepStays) {
  fryTo(2, Fry::Oil);
  const Vec2 home = node(kBottle)->position();
  press(at(kBottle));
  moveTo(at(kBottle), away());
  EXPECT_FLOAT_EQ(node(kBottle)->rotation(), -45);
  lift(away());
  advance(0.2);
  expectNear(node(kBottle)->position(), home);
  EXPECT_FLOAT_EQ(node(kBottle)->rotation(), 0);
  EXPECT_EQ(fryStep(), Fry::Oil);
  dropOnWok(kBottle);
  advance(1.4);
  const Vec2 shakerHome = node(kShaker)->position();
  drag(at(kShaker), away());
  advance(0.2);
  expectNear(node(kShaker)->position(), shakerHome);
  EXPECT_FLOAT_EQ(node(kShaker)->rotation(), 0);
  EXPECT_EQ(fryStep(), Fry::Salt);
  dropOnWok(kShaker);
  // The plates have to be in place before one of them can be dragged.
  advance(1.6);
  const Vec2 plateHome = plate(0)->position();
  drag(onScreen(plate(0)), away());
  advance(0.2);
  expectNear(plate(0)->position(), plateHome);
  // A plate that was not tipped must stay fully visible, ready to be taken again.
  EXPECT_EQ(plate(0)->opacity(), 255);
  EXPECT_EQ(fryStep(), Fry::Ingredients);
}

TEST_F(FryTest, ACancelledTouchSendsTheBottleOrPlateHomeWithoutPouringAndLeavesTheSpatula) {
  fryTo(2, Fry::Oil);
  const Vec2 home = node(kBottle)->position();
  press(at(kBottle));
  moveTo(at(kBottle), wok());
  // Over the wok, where a lift would have poured.
  cancel(wok());
  advance(0.3);
  expectNear(node(kBottle)->position(), home);
  EXPECT_EQ(count("snd/eft/pull_water.mp3"), 0);
  EXPECT_EQ(fryStep(), Fry::Oil);

  fryTo(2, Fry::Ingredients);
  const Vec2 plateHome = plate(1)->position();
  press(onScreen(plate(1)));
  moveTo(onScreen(plate(1)), wok());
  cancel(wok());
  advance(0.3);
  expectNear(plate(1)->position(), plateHome);
  EXPECT_EQ(count("snd/eft/pull_cai.mp3"), 0);

  fryTo(2, Fry::FirstStirring);
  const Vec2 from = at(kTool);
  press(from);
  // Four move events make four counts, and the cancel neither adds one nor takes any back.
  moveTo(from, from + Vec2{-20, 10}, 4);
  const Vec2 left = node(kTool)->position();
  cancel(from + Vec2{-20, 10});
  advance(0.3);
  // Compared exactly, since a tool must not even begin a way home.
  EXPECT_EQ(node(kTool)->position(), left);
  EXPECT_EQ(stirs(), 4);
}

// Counting moves, not distance, with the spatula's tip kept inside the wok; on a 960-point screen
// and on a wide one, where the layout is shifted to stay centred.
TEST_F(FryTest, StirringCountsMovesWhileTheTipStaysInTheWok) {
  for (int width : {960, 1260}) {
    SCOPED_TRACE("frame width " + std::to_string(width));
    // The sound counts at the end are for one pass; without this the second width would find those
    // of the first as well.
    audio->clear();
    open("GameFry", 0, kClock, width);
    dropOnWok(kBottle);
    advance(1.4);
    dropOnWok(kShaker);
    advance(0.5);
    tipAllPlates();
    advance(0.9);
    ASSERT_EQ(fryStep(), Fry::FirstStirring);

    // Where the finger must be for the tip to stand at a point of the panel.
    eng::Node* tool = node(kTool);
    // The tip is a child of the spatula, so its position goes from the spatula's space to the
    // screen and from there to the panel.
    const Vec2 tipNow = panel()->convertToNodeSpace(tool->convertToWorldSpace(tool->getChildByTag(kTip)->position()));
    // The spatula's position follows the finger, so the finger belongs at the wanted tip plus this
    // offset. With the spatula at (500, 300) and its tip at (420, 250) the grip is (80, 50), and a
    // tip at (310, 240) needs the finger at (390, 290).
    const Vec2 grip = tool->position() - tipNow;
    const auto fingerFor = [&](Vec2 tip) { return panel()->convertToWorldSpace(tip + grip); };
    // The box as it is now: a toss turns the wok, and its box grows.
    const auto box = [] { return pan()->boundingBox(); };

    press(at(kTool));
    input().touchMoved(0, fingerFor({box().maxX() - 4, box().midY()}));
    step();
    EXPECT_EQ(stirs(), 1);
    const Vec2 inside = tool->position();
    // Four points past the edge the move is refused whole: no count, and the spatula stays where
    // the last good move left it.
    input().touchMoved(0, fingerFor({box().maxX() + 4, box().midY()}));
    step();
    EXPECT_EQ(stirs(), 1);
    EXPECT_EQ(tool->position(), inside);
    // A jump across nearly the whole wok still counts as one move, and the touch is still good
    // after the refused one.
    input().touchMoved(0, fingerFor({box().minX() + 4, box().midY()}));
    step();
    EXPECT_EQ(stirs(), 2);
    lift(at(kTool));

    // The target of 250 cannot be reached, so all 280 moves are made: 198 of them take the count
    // from 2 to 200 and the rest must do nothing.
    stirTo(CookScreen::kStirHalfway + 50, 280);  // tiny moves; the spatula stops at 200
    EXPECT_EQ(stirs(), CookScreen::kStirHalfway);
    EXPECT_EQ(count("snd/eft/disk.mp3"), 2);  // the plates, and now the soy sauce
    EXPECT_EQ(count("snd/fry/tiaoliao.wav"), 1);
    EXPECT_EQ(fryStep(), Fry::SoySauce);
    dropOnWok(kBottle);
    advance(2.0);
    stirTo(CookScreen::kStirDone);
    EXPECT_EQ(stirs(), CookScreen::kStirDone);
    EXPECT_EQ(fryStep(), Fry::Done);
  }
}

TEST_F(FryTest, TheWokIsTossedAtTheSevenCounts) {
  fryTo(0, Fry::FirstStirring);
  std::vector<int> tossedAt;
  const Vec2 from = at(kTool);
  press(from);
  for (int i = 0; stirs() < CookScreen::kStirDone && i < 1000; ++i) {
    // At 200 the spatula rests until the soy sauce is in. The pour takes the count to 201, so this
    // branch is not entered again.
    if (fryStep() == Fry::SoySauce || stirs() == CookScreen::kStirHalfway) {
      lift(from);
      advance(1.1);
      dropOnWok(kBottle);
      advance(2.0);
      press(from);
    }
    // The toss has its own sound; one more of it after a single move means that this count tossed
    // the wok.
    const int before = count("snd/eft/chao.mp3");
    input().touchMoved(0, from + Vec2{i % 2 == 0 ? 1.0f : -1.0f, 0});
    step();
    if (count("snd/eft/chao.mp3") > before) tossedAt.push_back(stirs());
  }
  lift(from);
  // Every 60 counts from the first one on. The 201 made by the soy sauce is not among them.
  EXPECT_EQ(tossedAt, (std::vector<int>{1, 61, 121, 181, 241, 301, 361}));
}

// The toss counter belongs to the screen: the second egg dish of a run browns as the first did.
TEST_F(FryTest, TheEggBrownsAtTheFirstTwoTossesOfEveryStirFry) {
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE("stir-fry " + std::to_string(visit + 1));
    fryTo(2, Fry::FirstStirring);
    EXPECT_EQ(picturesUnder(pan(), "picTinker/cut/cut_eggcookb"), 0);
    stirTo(1);
    // The first toss browns half of the egg, 9 of 18 pieces, and the second at count 61 the rest.
    EXPECT_EQ(picturesUnder(pan(), "picTinker/cut/cut_eggcookb"), CookScreen::kPiecesPerPlate / 2);
    stirTo(61);
    EXPECT_EQ(picturesUnder(pan(), "picTinker/cut/cut_eggcookb"), CookScreen::kPiecesPerPlate);
  }
}

TEST_F(FryTest, TheMealOfTheSameDishOpens1point8SecondsAfter400) {
  standIn("UICustomEat", true);
  fryTo(4, Fry::SecondStirring);
  clearTrace();
  stirTo(CookScreen::kStirDone);
  EXPECT_EQ(fryStep(), Fry::Done);
  EXPECT_FALSE(takes(kBottle));
  // The two waits stand on either side of 1.8 s: nothing has opened after 1.7 s, and the meal is
  // there 0.2 s later.
  advance(1.7);
  EXPECT_TRUE(sceneLines().empty());
  advance(0.2);
  EXPECT_EQ(sceneLines(), (Lines{"scene UICustomEat level=4 transition=tile-fade"}));
}

TEST_F(FryTest, ASpatulaTouchHeldThroughTheSoyPromptNeverCarriesTheBottle) {
  fryTo(2, Fry::FirstStirring);
  const Vec2 from = at(kTool);
  press(from);
  // The finger is kept down past the halfway count on purpose, so the same touch is still alive
  // when the bottle becomes the object to take.
  for (int i = 0; stirs() < CookScreen::kStirHalfway; ++i) {
    input().touchMoved(0, from + Vec2{i % 2 == 0 ? 1.0f : -1.0f, 0});
    step();
  }
  advance(1.2);
  ASSERT_EQ(fryStep(), Fry::SoySauce);
  const Vec2 bottleHome = node(kBottle)->position();
  // Ends over the wok, where the lift would pour if the old touch had taken hold of the bottle.
  moveTo(from, wok());
  lift(wok());
  advance(1.5);
  EXPECT_EQ(node(kBottle)->position(), bottleHome);
  EXPECT_EQ(count("snd/eft/pull_water.mp3"), 1);  // the oil's only
  EXPECT_EQ(fryStep(), Fry::SoySauce);
}

TEST_F(FryTest, LeavingStopsTheWok) {
  open("GameFry", 2);
  dropOnWok(kBottle);
  // Leaves before the first drop lands at 0.3 s, so the sizzle must not start on the next screen.
  advance(0.1);
  tap(onScreen(running()->findByTag(kTagHomeButton)));
  advance(2.0);
  EXPECT_EQ(sceneLines(), (Lines{"scene GameFry level=2", "scene HomeLayer transition=tile-fade"}));
  EXPECT_EQ(musicStarts("snd/eft/oil.mp3"), 0);

  standIn("UICustomEat", true);
  // At Done the meal is already due in 1.8 s. Going home first has to call that off, and the 3 s
  // below are long enough for it to show.
  fryTo(2, Fry::Done);
  clearTrace();
  tap(onScreen(running()->findByTag(kTagHomeButton)));
  advance(3.0);
  EXPECT_EQ(sceneLines(), (Lines{"scene HomeLayer transition=tile-fade"}));
}

// ---- The pot -------------------------------------------------------------------------------

TEST_F(SoupTest, OpensWithThePlatesFadingInSlicksSmokeAndTheCondimentsLeaving) {
  open("GameSoap", 7);
  EXPECT_EQ(soupStep(), Soup::Ingredients);
  EXPECT_TRUE(pan()->isVisible());
  EXPECT_EQ(picturesUnder(pan(), "picTinker/soap/soup_oilslick"), 3);
  EXPECT_EQ(figuresUnder(pan()), 2);
  EXPECT_EQ(effectsPlayed(), (Lines{"snd/soap/soapbegin.wav", "snd/eft/disk.mp3"}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(plate(i)->isVisible());
    // Opacity runs to 255, so this close to the opening the plates have only begun to fade in.
    EXPECT_LT(plate(i)->opacity(), 40);
    EXPECT_EQ(picturesUnder(plate(i), "picTinker/cut/cut_"), CookScreen::kPiecesPerPlate);
  }
  EXPECT_EQ(picturesUnder(plate(0), "picTinker/cut/cut_pakchoi_soap"), CookScreen::kPiecesPerPlate);
  EXPECT_FALSE(plate(2)->isVisible());
  advance(1.6);
  EXPECT_EQ(plate(0)->opacity(), 255);
  expectNear(node(kBottle)->position(), kBottleHome + Vec2{800, 0});  // 800 points to the right
  expectNear(node(kTray)->position(), kTrayHome + Vec2{800, 0});
  EXPECT_EQ(node(kBottle)->localZOrder(), 12345);
  EXPECT_EQ(node(kShaker)->localZOrder(), 12345);
}

TEST_F(SoupTest, EachStepLetsAFingerTakeOnlyItsObject) {
  struct Row {
    Soup step;
    bool bottle, shaker, plate, ladle;
  };
  const Row rows[] = {
      {Soup::Ingredients, false, false, true, false}, {Soup::FirstStirring, false, false, false, true},
      {Soup::Oil, true, false, false, false},         {Soup::Salt, false, true, false, false},
      {Soup::SecondStirring, false, false, false, true}, {Soup::Finished, true, false, false, false},
      {Soup::Done, false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("step " + std::to_string(static_cast<int>(row.step)));
    // Each row opens the pot again and plays it up to its step, so nothing a probe did in one row
    // reaches the next.
    soupTo(6, row.step);
    EXPECT_EQ(takes(kBottle), row.bottle);
    EXPECT_EQ(takes(kShaker), row.shaker);
    EXPECT_EQ(takes(kFirstPlate), row.plate);
    EXPECT_EQ(takes(kTool), row.ladle);
  }
}

TEST_F(SoupTest, TheLadleRestsFrom200UntilTheSaltLands) {
  soupTo(1, Soup::FirstStirring);
  // 220 is out of reach, so stirTo() makes its full thousand moves and the count still stands at
  // 200.
  stirTo(CookScreen::kStirHalfway + 20);
  EXPECT_EQ(stirs(), CookScreen::kStirHalfway);
  EXPECT_EQ(soupStep(), Soup::Oil);
  const Vec2 ladle = node(kTool)->position();
  // Twenty more moves with a new touch: the ladle must neither count nor follow the finger.
  stirTo(CookScreen::kStirHalfway + 1, 20);
  EXPECT_EQ(node(kTool)->position(), ladle);
  advance(1.6);
  EXPECT_EQ(lastEffect(), "snd/soap/oil.wav");
  dropOnWok(kBottle);
  advance(1.4);
  EXPECT_EQ(soupStep(), Soup::Salt);
  EXPECT_EQ(lastEffect(), "snd/fry/salt.wav");
  EXPECT_EQ(stirs(), CookScreen::kStirHalfway);
  press(at(kShaker));
  moveTo(at(kShaker), wok());
  lift(wok());
  // The flight is 36 frames long: these 34 end short of the landing, and the four after them go
  // past it.
  step(34);  // a 0.6 s flight
  EXPECT_EQ(stirs(), CookScreen::kStirHalfway);
  step(4);
  // The salt's landing adds the one count that opens the second stirring, as the soy sauce does in
  // the wok.
  EXPECT_EQ(stirs(), CookScreen::kStirHalfway + 1);
  EXPECT_EQ(soupStep(), Soup::SecondStirring);
  EXPECT_EQ(lastEffect(), "snd/soap/jiaoban.wav");
  stirTo(CookScreen::kStirHalfway + 5);
  EXPECT_EQ(stirs(), CookScreen::kStirHalfway + 5);
}

TEST_F(SoupTest, ABottleHeldWhenTheOilPromptComesStaysAsItWasLeftUntilTakenAgain) {
  soupTo(6, Soup::FirstStirring);
  stirTo(CookScreen::kStirHalfway);
  advance(0.6);  // back on stage
  const Vec2 from = at(kBottle);
  const Vec2 over = panel()->convertToWorldSpace({600, 420});
  press(from);
  moveTo(from, over, 10);
  EXPECT_FLOAT_EQ(node(kBottle)->rotation(), -45);
  // The bottle can be taken before the prompt is spoken, but the prompt drops the hold on it, so
  // the rest of this touch moves nothing.
  advance(1.0);  // the oil prompt: the grip is gone
  ASSERT_EQ(lastEffect(), "snd/soap/oil.wav");
  const Vec2 left = node(kBottle)->position();
  moveTo(over, wok(), 6);
  lift(wok());
  advance(1.5);
  EXPECT_EQ(node(kBottle)->position(), left);
  // It keeps its tilt and its place, as no lift or cancel reached it to send it home.
  EXPECT_FLOAT_EQ(node(kBottle)->rotation(), -45);
  EXPECT_EQ(count("snd/eft/pull_water.mp3"), 0);
  EXPECT_EQ(soupStep(), Soup::Oil);
  drag(onScreen(node(kBottle)), wok());  // taken again, it pours
  EXPECT_EQ(count("snd/eft/pull_water.mp3"), 1);
  advance(1.4);
  EXPECT_EQ(soupStep(), Soup::Salt);
}

TEST_F(SoupTest, ASecondOilSaltOrSoyPourIsIgnored) {
  soupTo(6, Soup::Oil);
  // Waits until the oil prompt is over, since the prompt would take the bottle out of the finger.
  advance(1.0);
  dropOnWok(kBottle);
  advance(0.4);
  dropOnWok(kBottle);
  advance(1.4);
  EXPECT_EQ(count("snd/eft/pull_water.mp3"), 1);
  EXPECT_EQ(count("snd/fry/salt.wav"), 1);
  EXPECT_EQ(soupStep(), Soup::Salt);
  dropOnWok(kShaker);
  advance(0.2);
  dropOnWok(kShaker);
  advance(1.0);
  EXPECT_EQ(count("snd/eft/sa.mp3"), 1);
  EXPECT_EQ(stirs(), CookScreen::kStirHalfway + 1);
  stirTo(CookScreen::kStirDone);
  ASSERT_EQ(soupStep(), Soup::Finished);
  dropOnWok(kBottle);
  advance(0.4);
  dropOnWok(kBottle);
  advance(1.0);
  // A third try after the drops have fallen, when the step has already moved on to Done.
  dropOnWok(kBottle);
  advance(0.3);
  EXPECT_EQ(count("snd/eft/pull_water.mp3"), 2);
  EXPECT_EQ(picturesUnder(pan(), "picTinker/fry/jy_bg"), 2);  // the broth, and the one sauce layer
  EXPECT_EQ(soupStep(), Soup::Done);
}

TEST_F(SoupTest, TheBrothDarkensAtTheTossesOfTheSecondStirring) {
  soupTo(1, Soup::SecondStirring);
  EXPECT_EQ(picturesUnder(pan(), "picTinker/fry/jy_bg"), 0);
  EXPECT_EQ(pan()->selfOpacity(), 255);
  const struct {
    int count;
    int opacity;
  } tosses[] = {{241, 10}, {301, 40}, {361, 70}};
  // Each toss is 60 counts after the last and adds 30 to the layer's opacity.
  for (const auto& toss : tosses) {
    // Stops one short so that the next call makes exactly one move, the one that tosses; the
    // opacity is then read right after it.
    stirTo(toss.count - 1);
    stirTo(toss.count);
    SCOPED_TRACE("count " + std::to_string(toss.count));
    // The same layer is made darker each time; a new one for every toss would be counted here.
    ASSERT_EQ(picturesUnder(pan(), "picTinker/fry/jy_bg"), 1);
    for (eng::Node* child : pan()->children()) {
      const auto* sprite = dynamic_cast<const eng::Sprite*>(child);
      if (sprite == nullptr || sprite->texture() == nullptr || sprite->texture()->name() != "picTinker/fry/jy_bg.vexth") continue;
      EXPECT_EQ(sprite->opacity(), toss.opacity);
      EXPECT_EQ(sprite->localZOrder(), 11);
    }
    EXPECT_EQ(pan()->selfOpacity(), 1);  // the water gives way, the food stays drawn
    EXPECT_EQ(pan()->displayedOpacity(), 255);
  }
}

// Counted per screen, and apart from the wok's: a stir-fry tossed just before changes nothing.
TEST_F(SoupTest, TheEggBrownsAtTheFirstTwoTossesOfEveryEggSoup) {
  // Gives the wok both of its browning tosses, at 1 and 61. If the pot shared that counter, its
  // egg would stay pale below.
  fryTo(2, Fry::FirstStirring);
  stirTo(61);
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE("soup " + std::to_string(visit + 1));
    soupTo(6, Soup::FirstStirring);
    EXPECT_EQ(picturesUnder(pan(), "picTinker/cut/cut_eggcookb"), 0);
    stirTo(1);
    EXPECT_EQ(picturesUnder(pan(), "picTinker/cut/cut_eggcookb"), CookScreen::kPiecesPerPlate / 2);
    stirTo(61);
    EXPECT_EQ(picturesUnder(pan(), "picTinker/cut/cut_eggcookb"), CookScreen::kPiecesPerPlate);
  }
}

TEST_F(SoupTest, TheMealOpens2point8SecondsAfter400EvenDuringASoyPour) {
  standIn("UICustomEat", true);
  soupTo(7, Soup::SecondStirring);
  clearTrace();
  stirTo(CookScreen::kStirDone);
  EXPECT_EQ(soupStep(), Soup::Finished);
  EXPECT_EQ(lastEffect(), "snd/soap/smellgood.wav");
  advance(2.2);
  dropOnWok(kBottle);  // its drops are still falling at 2.8 s
  // 2.2 s and 0.4 s make 2.6 s, and with the frames of the drag it is still short of 2.8 s; the
  // next 0.2 s go past it. The pour must not delay the meal.
  advance(0.4);
  EXPECT_TRUE(sceneLines().empty());
  advance(0.2);
  EXPECT_EQ(sceneLines(), (Lines{"scene UICustomEat level=7 transition=tile-fade"}));
}

// ---- A pot without its pictures ------------------------------------------------------------

// Without the inside's picture its width is 0: the slicks and the smoke sit at its corner.
class BareCookTest : public CookTest {
 protected:
  // The test brings its own layout, so it runs where the asset tree has not been built.
  bool needsBuiltAssets() const override { return false; }
};

TEST_F(BareCookTest, AnInsideWithoutItsPictureHoldsSlicksAndSmokeAtItsCorner) {
  useMadeUpAssets({&GameSoap::kFrame});
  // The widgets have the usual tags but no pictures. The pot stands away from the origin, so a
  // child at (0, 0) is at the pot's corner and not the panel's.
  const std::string widgets =
      R"({"kind": "image", "tag": 709, "position": [310, 240]},
         {"kind": "image", "tag": 713, "children": [{"kind": "widget", "tag": 714}]},
         {"kind": "image", "tag": 674}, {"kind": "image", "tag": 30}, {"kind": "image", "tag": 31},
         {"kind": "image", "tag": 11}, {"kind": "image", "tag": 12}, {"kind": "image", "tag": 13})";
  const std::string json = R"({"root": {"kind": "panel", "size": [960, 540], "children": [)"
                           R"({"kind": "panel", "tag": 249, "size": [960, 540], "children": [)" +
                           widgets + "]}]}}";
  // Written where the screen looks for its layout under the asset root of this test.
  testpics::write(dataDir / "assets" / GameSoap::kFrame.layoutFile, testpics::Bytes(json.begin(), json.end()));
  // The smoke figure's files, where the built tree has them.
  const std::filesystem::path smoke = std::filesystem::path(TK_TEST_ASSET_ROOT) / "picTinker/ani/smoke";
  // The smoke figure is drawn from real files; without them the screen opens with no puffs, and
  // the numbers expected below drop by two.
  const bool withSmoke = std::filesystem::exists(smoke);
  if (withSmoke) {
    std::filesystem::create_directories(dataDir / "assets/picTinker/ani");
    std::filesystem::copy(smoke, dataDir / "assets/picTinker/ani/smoke");
  }
  open("GameSoap", 6);
  ASSERT_EQ(soupStep(), Soup::Ingredients);
  int atCorner = 0;
  for (const eng::Node* child : pan()->children()) atCorner += child->position() == Vec2{0, 0} ? 1 : 0;
  EXPECT_EQ(atCorner, withSmoke ? 5 : 3);  // three slicks, two puffs
  EXPECT_EQ(figuresUnder(pan()), withSmoke ? 2 : 0);
}

// A layout without the wok's or the pot's widgets: the screen opens and runs with them unseen.
TEST_F(BareCookTest, ALayoutWithoutItsWidgetsStillOpensAndRuns) {
  useMadeUpAssets({&GameFry::kFrame, &GameSoap::kFrame});
  for (const char* screen : {"GameFry", "GameSoap"}) {
    SCOPED_TRACE(screen);
    open(screen, 2);
    // There are no widgets to ask for their places, so the points are written out: the bottle's
    // home and a point where the wok would be.
    drag({735, 236}, {310, 240});
    advance(2.0);
    EXPECT_EQ(layer<CookScreen>()->stirCount(), 0);
    // The drag must neither end the screen nor open another one.
    EXPECT_EQ(sceneLines().back(), std::string("scene ") + screen + " level=2");
  }
}

}  // namespace
