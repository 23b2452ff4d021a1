// Ingredient picking, played as a child plays it: drags through the engine's dispatcher, time on
// the engine clock, and what happened read from the scene, the sound log and the trace.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/dish_table.h"
#include "engine/sprite.h"
#include "kitchen/prep/game_select.h"
#include "screen_env.h"

namespace {

using eng::Vec2;
using Lines = std::vector<std::string>;

constexpr int kPanelTag = 249;

class PickingTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    if (IsSkipped()) return;
    standIn("HomeLayer");
  }

  // Opens the picking screen for a level, with the clock's seconds fixed (so the shelf repeats);
  // the trace starts after it.
  void open(int level, long long seconds = 1000, int frameWidth = 960) {
    ScreenEnv::open("GameSelect", level, seconds, frameWidth);
    wanted.assign(dishIngredients[level], dishIngredients[level] + dishIngredientCount[level]);
    clearTrace();
  }

  eng::Node* panel() const { return eng::director().runningScene()->findByTag(kPanelTag); }
  eng::ImageView* cell(int index) const { return dynamic_cast<eng::ImageView*>(panel()->getChildByTag(index + 1)); }
  eng::Node* slot(int index) const { return panel()->getChildByTag(21 + index); }
  eng::ImageView* slotPlate(int index) const { return dynamic_cast<eng::ImageView*>(slot(index)->getChildByTag(1)); }
  eng::ImageView* slotPicture(int index) const {
    return dynamic_cast<eng::ImageView*>(slotPlate(index)->getChildByTag(2));
  }

  // The ingredient an image view shows, from its picture's name ("" when it shows none).
  static std::string shown(const eng::ImageView* view) {
    if (view == nullptr || view->texture() == nullptr) return "";
    std::string name = view->texture()->name();
    const std::string prefix = "picTinker/choose/choice_", suffix = ".vexth";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return "?" + name;
    return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  }
  // The shelf cell that shows an ingredient, or -1.
  int cellShowing(int ingredient) const {
    for (int i = 0; i < GameSelect::kCellCount; ++i) {
      if (shown(cell(i)) == kIngredientNames[ingredient]) return i;
    }
    return -1;
  }
  // A cell showing none of the dish's ingredients.
  int decoyCell() const {
    for (int i = 0; i < GameSelect::kCellCount; ++i) {
      bool isWanted = false;
      for (int id : wanted) isWanted = isWanted || shown(cell(i)) == kIngredientNames[id];
      if (!isWanted) return i;
    }
    return -1;
  }

  Vec2 positionOf(int cellIndex) const { return cell(cellIndex)->position(); }

  std::vector<int> wanted;
};

TEST_F(PickingTest, EveryLevelShowsTwelveDifferentIngredientsWithEachWantedOnceAndItsGreySlots) {
  std::set<int> firstWantedCells;
  for (int level = 0; level < kDishCount; ++level) {
    for (long long seconds : {1000LL, 1001LL, 86399LL, 1766400000LL, 1766400007LL}) {
      SCOPED_TRACE("level " + std::to_string(level) + " seconds " + std::to_string(seconds));
      audio->clear();
      open(level, seconds);
      std::set<std::string> names;
      for (int i = 0; i < GameSelect::kCellCount; ++i) {
        EXPECT_FALSE(shown(cell(i)).empty()) << "cell " << i;
        names.insert(shown(cell(i)));
      }
      EXPECT_EQ(names.size(), 12u);
      for (int id : wanted) EXPECT_TRUE(names.contains(kIngredientNames[id])) << kIngredientNames[id];
      firstWantedCells.insert(cellShowing(wanted[0]));

      for (int k = 0; k < kMaxDishIngredients; ++k) {
        const bool used = k < dishIngredientCount[level];
        EXPECT_EQ(slot(k)->isVisible(), used) << "slot " << k;
        if (!used) continue;
        EXPECT_EQ(shown(slotPicture(k)), kIngredientNames[wanted[k]]) << "slot " << k;
        EXPECT_EQ(slotPicture(k)->color(), eng::colors::gray) << "slot " << k;
        EXPECT_EQ(slotPlate(k)->color(), eng::colors::gray) << "slot " << k;
      }
      EXPECT_EQ(lastEffect(), "snd/select/select.wav");
    }
  }
  // The wanted ingredients' cells are drawn, not fixed.
  EXPECT_GT(firstWantedCells.size(), 3u);
}

// On a 960-point screen and on a wide one, where the layout is shifted to stay centred.
TEST_F(PickingTest, ARightIngredientOnItsSlotIsAcceptedAndTravelsWhileNewTouchesAreIgnored) {
  for (int width : {960, 1280}) {
    SCOPED_TRACE("frame width " + std::to_string(width));
    open(5, 1000, width);
    const int first = cellShowing(wanted[0]);
    const int second = cellShowing(wanted[1]);
    const Vec2 target = slot(0)->position();
    // Dropped a little beside the slot's centre, still on it: the cell travels the rest.
    const Vec2 dropAt = onScreen(slot(0)) + Vec2{40, 30};
    audio->clear();
    press(onScreen(cell(first)));
    EXPECT_EQ(audioOps().front(), "effects-stop");
    moveTo(onScreen(cell(first)), dropAt);
    expectNear(positionOf(first), panel()->convertToNodeSpace(dropAt));
    lift(dropAt);
    const long long travelStart = eng::director().frameCount();  // its first frame of travel
    EXPECT_EQ(lastEffect(), "snd/right.mp3");
    EXPECT_EQ(slotPicture(0)->color(), eng::colors::white);
    EXPECT_EQ(slotPlate(0)->color(), eng::colors::white);

    // While it travels, another wanted cell cannot be picked up.
    const Vec2 secondHome = positionOf(second);
    press(onScreen(cell(second)));
    moveTo(onScreen(cell(second)), onScreen(slot(1)));
    lift(onScreen(slot(1)));
    expectNear(positionOf(second), secondHome);
    const Vec2 halfway = positionOf(first);
    EXPECT_GT(halfway.distance(target), 1.0f);

    stepUntil(travelStart + 46);  // one frame short of 0.8 s
    EXPECT_GT(positionOf(first).distance(target), 0.1f);
    step();
    expectNear(positionOf(first), target);

    // Now the next one can be picked up; the used one no longer can.
    drag(onScreen(cell(first)), onScreen(cell(first)) + Vec2{0, 150});
    expectNear(positionOf(first), target);
    drag(onScreen(cell(second)), onScreen(slot(1)));
    EXPECT_EQ(lastEffect(), "snd/right.mp3");
    advance(0.8);
    expectNear(positionOf(second), slot(1)->position());
    EXPECT_EQ(slotPicture(2)->color(), eng::colors::gray);  // the third is still waiting
  }
}

TEST_F(PickingTest, ARejectedDropPlaysTheWrongSoundAndSlidesHomeInNineTenthsOfASecond) {
  enum class Pick { FirstWanted, Decoy, Bean };
  struct Case {
    const char* what;
    int level;
    Pick pick;
    int onSlot;  // -1: dropped on the empty counter
  };
  // Id 0 (bean) is what an unused third entry of the dish table holds: a bean is still a decoy
  // on a two-ingredient dish, even on the spot where a third slot would stand.
  for (const Case c : {Case{"right one on another slot", 5, Pick::FirstWanted, 1},
                       Case{"wrong one on a slot", 5, Pick::Decoy, 0},
                       Case{"wrong one on the counter", 5, Pick::Decoy, -1},
                       Case{"bean where a two-ingredient dish has no third slot", 3, Pick::Bean, 2}}) {
    SCOPED_TRACE(c.what);
    open(c.level);
    for (long long seconds = 1; c.pick == Pick::Bean && cellShowing(0) < 0; ++seconds) open(c.level, seconds);
    const int moved = c.pick == Pick::FirstWanted ? cellShowing(wanted[0]) : c.pick == Pick::Decoy ? decoyCell() : cellShowing(0);
    ASSERT_GE(moved, 0);
    const Vec2 home = positionOf(moved);
    const Vec2 dropAt = c.onSlot >= 0 ? onScreen(slot(c.onSlot)) : Vec2{880, 60};
    drag(onScreen(cell(moved)), dropAt);
    EXPECT_EQ(lastEffect(), "snd/wrong.mp3");
    for (int k = 0; k < dishIngredientCount[c.level]; ++k) {
      EXPECT_EQ(slotPicture(k)->color(), eng::colors::gray) << "slot " << k;
    }

    const Vec2 dropped = panel()->convertToNodeSpace(dropAt);
    advance(0.45 - kFrame);
    expectNear(positionOf(moved), (dropped + home) * 0.5f, 3.0f);
    advance(0.45);
    expectNear(positionOf(moved), home);
  }
}

// A drag the system takes away (focus lost, minimised) is no drop, even when the cell is right over
// its slot: it slides home in 0.9 s without a sound, and can be carried again.
TEST_F(PickingTest, ACancelledDragSlidesHomeSilentlyAndIsNotAccepted) {
  for (const bool allAtOnce : {false, true}) {
    SCOPED_TRACE(allAtOnce ? "every touch cancelled" : "the one touch cancelled");
    open(5);
    const int first = cellShowing(wanted[0]);
    const Vec2 home = positionOf(first);
    press(onScreen(cell(first)));
    moveTo(onScreen(cell(first)), onScreen(slot(0)));
    audio->clear();
    if (allAtOnce) {
      input().cancelAllTouches();
      step();
    } else {
      cancel(onScreen(slot(0)));
    }
    EXPECT_TRUE(effectsPlayed().empty()) << lastEffect();
    EXPECT_EQ(slotPicture(0)->color(), eng::colors::gray);
    const Vec2 dropped = slot(0)->position();
    advance(0.45 - kFrame);
    expectNear(positionOf(first), (dropped + home) * 0.5f, 3.0f);
    advance(0.45);
    expectNear(positionOf(first), home);
    EXPECT_TRUE(effectsPlayed().empty()) << lastEffect();

    // The shelf still works: the same cell is accepted when it is really dropped.
    drag(onScreen(cell(first)), onScreen(slot(0)));
    EXPECT_EQ(lastEffect(), "snd/right.mp3");
  }
}

TEST_F(PickingTest, GrabbingACellSlidingHomeCatchesItAndARejectionSlidesItFromThere) {
  open(2);
  const int decoy = decoyCell();
  const Vec2 home = positionOf(decoy);
  drag(onScreen(cell(decoy)), onScreen(slot(0)));
  advance(0.3);
  const Vec2 caught = positionOf(decoy);
  ASSERT_GT(caught.distance(home), 20.0f);
  press(panel()->convertToWorldSpace(caught));
  step(10);
  expectNear(positionOf(decoy), caught);  // no longer sliding

  audio->clear();
  lift(panel()->convertToWorldSpace(caught));
  EXPECT_EQ(lastEffect(), "snd/wrong.mp3");
  advance(0.45 - kFrame);
  expectNear(positionOf(decoy), (caught + home) * 0.5f, 3.0f);
  advance(0.45);
  expectNear(positionOf(decoy), home);
}

TEST_F(PickingTest, TheStationOpensOnePointEightSecondsAfterTheLastSlotIsFilled) {
  standIn("GameShowCailiao", true);
  open(3);
  for (int k = 0; k < 2; ++k) {
    drag(onScreen(cell(cellShowing(wanted[k]))), onScreen(slot(k)));
    EXPECT_EQ(lastEffect(), "snd/right.mp3");
    advance(0.8);
  }
  // The celebration: fireworks over everything, and applause.
  eng::Node* layer = eng::director().runningScene()->children().front();
  bool fireworks = false;
  for (eng::Node* child : layer->children()) fireworks = fireworks || child->localZOrder() == 1111;
  EXPECT_TRUE(fireworks);
  const std::string applause = lastEffect();
  EXPECT_TRUE(applause == "snd/applause1.mp3" || applause == "snd/applause2.mp3" ||
              applause == "snd/applause3.mp3" || applause == "snd/applause4.mp3")
      << applause;

  // Nothing can be picked up any more.
  const int decoy = decoyCell();
  const Vec2 home = positionOf(decoy);
  drag(onScreen(cell(decoy)), onScreen(cell(decoy)) + Vec2{0, -100});
  expectNear(positionOf(decoy), home);

  EXPECT_TRUE(sceneLines().empty());
  advance(1.8 - 8 * kFrame - 2 * kFrame);  // the drag above took 8 frames
  EXPECT_TRUE(sceneLines().empty());
  advance(2 * kFrame);
  EXPECT_EQ(sceneLines(), (Lines{"scene GameShowCailiao level=3 transition=tile-fade"}));
  advance(0.8 + kFrame);
  EXPECT_EQ(eng::director().runningScene()->name(), "GameShowCailiao");
  EXPECT_EQ(standInLevels["GameShowCailiao"], (std::vector<int>{3}));
}

TEST_F(PickingTest, TheHintHandShowsTheWayThreeTimesAndTheShelfWorksMeanwhile) {
  open(4);
  eng::Sprite* hand = nullptr;
  for (eng::Node* child : panel()->children()) {
    if (child->localZOrder() == 11) hand = dynamic_cast<eng::Sprite*>(child);
  }
  ASSERT_NE(hand, nullptr);
  ASSERT_NE(hand->texture(), nullptr);
  EXPECT_EQ(hand->texture()->name(), "picTinker/hand.vexth");
  EXPECT_FLOAT_EQ(hand->scale(), 0.6f);
  const Vec2 from = positionOf(cellShowing(wanted[0]));
  const Vec2 to = slot(0)->position();
  struct Mark {
    double at;
    Vec2 where;
  };
  double now = kFrame;  // open() ran the first frame
  for (const Mark m : {Mark{0.8, to}, Mark{1.0, from}, Mark{1.8, to}, Mark{2.0, from}, Mark{2.8, to}}) {
    advance(m.at - now);
    now = m.at;
    SCOPED_TRACE(m.at);
    expectNear(hand->position(), m.where);
    EXPECT_EQ(hand->opacity(), 255);
  }
  advance(0.5);
  EXPECT_EQ(hand->opacity(), 0);
  EXPECT_EQ(hand->parent(), panel());

  // The hint does not hold the child back.
  open(4);
  drag(onScreen(cell(cellShowing(wanted[0]))), onScreen(slot(0)));
  EXPECT_EQ(lastEffect(), "snd/right.mp3");
}

// Everything a child handles stays whole on a 4:3 tablet, a 16:9 phone and a 21:9 phone, clear of
// the frame's two buttons, and well above finger size (72 points).
TEST_F(PickingTest, CellsAndPlatesFitEveryScreenShapeAndAreFingerSized) {
  auto worldBox = [](const eng::Node* node) {
    const eng::Rect box = node->boundingBox();
    return eng::Rect(node->parent()->convertToWorldSpace(box.origin), box.size);
  };
  for (int width : {720, 960, 1280}) {
    SCOPED_TRACE("visible width " + std::to_string(width));
    open(1, 1000, width);
    const eng::Rect screen(0, 0, eng::director().visibleSize().width, eng::director().visibleSize().height);
    std::vector<eng::Rect> buttons;
    for (int tag : {102, 103}) buttons.push_back(worldBox(eng::director().runningScene()->findByTag(tag)));
    std::vector<const eng::Node*> handled;
    for (int i = 0; i < GameSelect::kCellCount; ++i) handled.push_back(cell(i));
    for (int k = 0; k < 3; ++k) handled.push_back(slot(k));
    for (const eng::Node* node : handled) {
      SCOPED_TRACE("tag " + std::to_string(node->tag()));
      const eng::Rect box = worldBox(node);
      EXPECT_GE(box.size.width, 100.0f);
      EXPECT_GE(box.size.height, 100.0f);
      EXPECT_TRUE(screen.contains(box.origin) && screen.contains({box.maxX(), box.maxY()}));
      for (const eng::Rect& button : buttons) EXPECT_FALSE(box.intersects(button));
    }
  }
}

TEST_F(PickingTest, ASecondFingerWhileOneDragsIsIgnored) {
  open(5);
  const int carried = cellShowing(wanted[0]);
  const int other = cellShowing(wanted[1]);
  const Vec2 otherHome = positionOf(other);
  eng::EventDispatcher& input = eng::director().dispatcher();
  input.touchBegan(0, onScreen(cell(carried)));
  input.touchMoved(0, {600, 200});
  step();
  audio->clear();
  input.touchBegan(1, onScreen(cell(other)));
  input.touchMoved(1, {100, 100});
  input.touchMoved(0, onScreen(slot(0)));
  input.touchEnded(1, {100, 100});
  step();
  expectNear(positionOf(other), otherHome);
  expectNear(positionOf(carried), slot(0)->position());
  EXPECT_TRUE(audioOps().empty());
  input.touchEnded(0, onScreen(slot(0)));
  step();
  EXPECT_EQ(lastEffect(), "snd/right.mp3");
}

// A broken install: no layout, no pictures. The screen still opens, touches do nothing, and the
// back key still leads home.
TEST_F(PickingTest, WithoutItsAssetsTheScreenOpensAndTheBackKeyStillLeadsHome) {
  eng::files::setAssetRoot(dataDir.string());
  open(5);
  drag({190, 389}, {330, 96});
  drag({480, 270}, {480, 96});
  advance(4);
  EXPECT_TRUE(sceneLines().empty());
  eng::director().dispatcher().keyPressed(eng::keys::Back);
  eng::director().dispatcher().keyReleased(eng::keys::Back);
  step();
  EXPECT_EQ(sceneLines(), (Lines{"scene HomeLayer transition=tile-fade"}));
}

}  // namespace
