// The customer meal, watched and touched as a child does: time on the engine clock, taps and keys
// through the dispatcher, and what happened read from the scene, the sound log, the host's call
// log and the trace. Runs on the built asset tree (layout, pictures, figures), except where a
// test makes a broken layout of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/dish_table.h"
#include "core/game_data.h"
#include "engine/layout.h"
#include "front/level_layer.h"
#include "front/ui_custom_eat.h"
#include "screen_env.h"

namespace {

using Lines = std::vector<std::string>;

// Gives an empty string for a null node, a node that is no ImageView, or one without a texture, so
// a missing picture fails a comparison instead of crashing the test.
std::string pictureOf(const eng::Node* node) {
  const auto* view = dynamic_cast<const eng::ImageView*>(node);
  return view != nullptr && view->texture() ? view->texture()->name() : "";
}

// Collects the sprites directly under the food widget and skips children of other types. A meal
// without that widget gives an empty list, which the broken layouts below rely on.
std::vector<eng::Sprite*> piecesOf(const UICustomEat& meal) {
  std::vector<eng::Sprite*> pieces;
  if (meal.plateFood == nullptr) return pieces;
  for (eng::Node* child : meal.plateFood->children()) {
    if (auto* piece = dynamic_cast<eng::Sprite*>(child)) pieces.push_back(piece);
  }
  return pieces;
}

// Looks only at the layer's direct children, and recognises the fireworks by the figure's kind.
bool hasFireworks(const eng::Node* layer) {
  for (eng::Node* child : layer->children()) {
    if (auto* figure = dynamic_cast<ArmatureModel*>(child); figure != nullptr && figure->kind == ArmatLihua) return true;
  }
  return false;
}

class MealTest : public ScreenEnv {
 protected:
  UICustomEat* meal() const { return layer<UICustomEat>(); }
  // Runs until `seconds` after the opening (the opening frame counts as 0).
  void runTo(double seconds) {
    while (sinceOpen() < seconds - 1e-6) step();
  }
  Lines hostCalls() const { return host.callLog(); }
};

// ---- The clock -------------------------------------------------------------------------------

TEST_F(MealTest, TheMealRunsOnItsClockFromServingToTheNextCustomer) {
  standIn("LevelLayer");
  // Set before the scene is opened, because the guest is already there when open() returns.
  GameData::sharedGameData()->currentCustomer = 1;  // the bear: four talks
  open("UICustomEat", 3);
  UICustomEat* m = meal();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->guest, nullptr);
  ASSERT_NE(m->tinker, nullptr);
  ASSERT_NE(m->nextButton, nullptr);
  EXPECT_EQ(m->guest->movementName(), "walk");
  EXPECT_EQ(m->tinker->movementName(), "talk3");  // (clock 1797940800)
  // A negative x scale mirrors the figure. The sign flips once the plate is empty, which is
  // checked near 6.26 s below.
  EXPECT_EQ(m->guestNode->scaleX(), -0.95f);      // still facing the way it came
  EXPECT_EQ(m->guestNode->localZOrder(), 3);
  EXPECT_EQ(m->nextButton->scale(), 0.0f);

  // Every change seen, with the time it was first seen.
  std::vector<std::pair<double, std::string>> seen;
  // These start from what the opening showed, so only later changes are noted: neither the guest's
  // walk nor the tinker's first talk3 appears in the expected list.
  std::string guestWas = "walk", tinkerWas = std::string(m->tinker->movementName());
  int bitesWere = 0;
  bool fireworksWere = false, topWas = true;
  // Sounds from the opening itself are entered at time 0. The count taken after them keeps the
  // loop from listing them twice.
  for (const std::string& e : effectsPlayed()) seen.emplace_back(0.0, "effect " + e);
  std::size_t effectsWere = effectsPlayed().size();
  while (sinceOpen() < 13.2 && meal() == m) {
    step();
    const double t = sinceOpen();
    const Lines effects = effectsPlayed();
    for (std::size_t i = effectsWere; i < effects.size(); ++i) seen.emplace_back(t, "effect " + effects[i]);
    effectsWere = effects.size();
    // The assignment inside the call stores the new name and prints it. Sampling once a frame
    // shows only the last movement set in that frame, so an idle followed at once by talk2 is seen
    // as talk2 alone.
    if (m->guest->movementName() != guestWas) seen.emplace_back(t, "guest " + (guestWas = m->guest->movementName()));
    if (m->tinker->movementName() != tinkerWas) seen.emplace_back(t, "tinker " + (tinkerWas = m->tinker->movementName()));
    if (m->bites != bitesWere) seen.emplace_back(t, "bite " + std::to_string(bitesWere = m->bites));
    if (!fireworksWere && hasFireworks(m)) {
      fireworksWere = true;
      seen.emplace_back(t, "fireworks");
    }
    if (topWas && !m->plateTop->isVisible()) {
      topWas = false;
      seen.emplace_back(t, "steam gone");
    }
    for (const std::string& line : sceneLines()) {
      if (line.starts_with("scene LevelLayer")) seen.emplace_back(t, line);
    }
    // The window is a little wider than one frame, so it catches a frame without relying on an
    // exact time: at 60 frames a second, frame 376 falls at 6.267 s.
    if (t > 6.25 && t < 6.27) {
      EXPECT_EQ(m->guestNode->scaleX(), 0.95f) << "turned to the tinker";
    }
    // The button starts to grow at 6.2 s and needs 0.5 s, so the frame at about 6.717 s is the
    // first one surely past the end.
    if (t > 6.71 && t < 6.73) {
      EXPECT_NEAR(m->nextButton->scale(), 1.0f, 1e-4f) << "popped out in 0.5 s";
      expectNear(m->nextButton->position(), m->nextButtonHome);
      EXPECT_EQ(m->nextButton->localZOrder(), 12234);
    }
    // The first scene line is the meal's own opening, so a second one means that the next screen
    // was asked for. Stopping here keeps that line from being noted again on the next frame, and
    // keeps m from being read after the transition has removed the meal.
    if (sceneLines().size() > 1) break;
  }
  // Within one frame: effects, then the customer's movement, the tinker's, the bites, the
  // fireworks, the steam and the scene (clock 1797940800 for the random choices).
  const std::vector<std::pair<double, std::string>> expected = {
      {0.0, "effect snd/eat/manyong.wav"},
      {2.0, "effect snd/dw/go1.wav"},
      {2.0, "guest talk2"},  // idle, then one of the bear's talk1..talk4
      {2.0, "tinker walk"},
      {3.8, "guest eat"},
      {4.6, "bite 1"},
      {5.4, "bite 2"},
      {6.2, "guest idle"},
      {6.2, "bite 3"},
      {6.2, "fireworks"},
      {6.2, "steam gone"},
      {6.3, "effect snd/dw/buy2.wav"},
      {6.3, "guest happy"},
      {9.6, "effect snd/eat/manzou.wav"},
      {9.6, "guest talk3"},  // idle, then talk3
      {9.6, "tinker talk3"},
      {11.6, "tinker walk"},  // when its goodbye is said
      {12.9, "scene LevelLayer transition=tile-fade"},
  };
  // Equal counts are required first, both to rule out extra events and to keep the loop below
  // inside the list.
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].second);
    EXPECT_EQ(seen[i].second, expected[i].second);
    // An event is noticed at the first frame after it happens, so its time may be off by one
    // frame; the small extra absorbs rounding.
    EXPECT_NEAR(seen[i].first, expected[i].first, kFrame + 1e-6);
  }
  EXPECT_EQ(hostCalls(), Lines{}) << "the meal leaves by itself without an ad call";
  // Effects are stopped before any other audio operation, so the stop cannot cut off the meal's
  // own first voice. The loop after it checks that the meal issues no music operation.
  EXPECT_EQ(audioOps().front(), "effects-stop");
  for (const std::string& op : audioOps()) EXPECT_FALSE(op.starts_with("music ")) << op;
}

// ---- The food --------------------------------------------------------------------------------

TEST_F(MealTest, EveryDishLaysEighteenPiecesPerIngredientInItsOwnContainer) {
  for (int dish = 0; dish < kDishCount; ++dish) {
    SCOPED_TRACE(::testing::Message() << "dish " << dish);
    open("UICustomEat", dish);
    UICustomEat* m = meal();
    ASSERT_NE(m, nullptr);
    // Both containers are in the layout, and the kind of dish decides which one is shown and
    // filled: widget 200 for a fried dish, widget 201 for the others.
    const bool fried = dishIsFried(dish);
    eng::Widget* plate = eng::findWidget(m->root, 200);
    eng::Widget* bowl = eng::findWidget(m->root, 201);
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(bowl, nullptr);
    EXPECT_EQ(m->plate, fried ? plate : bowl);
    EXPECT_EQ(plate->isVisible(), fried);
    EXPECT_EQ(bowl->isVisible(), !fried);
    EXPECT_EQ(m->plateFood, eng::getChildWidget(m->plate, 5));
    EXPECT_EQ(m->plateTop, eng::getChildWidget(m->plate, 6));
    if (fried) {
      EXPECT_EQ(pictureOf(m->plate), "picTinker/eat/eat_pan0.vexth");
      EXPECT_EQ(pictureOf(m->plateFood), "picTinker/eat/eat_pan1.vexth");
      EXPECT_EQ(pictureOf(m->plateTop), "picTinker/eat/eat_pan2.vexth");
    } else {
      EXPECT_EQ(pictureOf(m->plate), "picTinker/eat/eat_bowl.vexth");
      EXPECT_EQ(pictureOf(m->plateTop), "picTinker/eat/eat_soup2.vexth");
    }
    // The food lies around child 5's middle: twice its position is its size.
    const eng::Vec2 at = m->plateFood->position();
    EXPECT_EQ(m->plateFood->contentSize().width, 2 * at.x);
    EXPECT_EQ(m->plateFood->contentSize().height, 2 * at.y);

    const std::vector<eng::Sprite*> pieces = piecesOf(*m);
    ASSERT_EQ(pieces.size(), static_cast<std::size_t>(18 * dishIngredientCount[dish]));
    // The size of a piece is this base times 0.3, 0.4 or 0.5. With a base of 0.9 that gives 0.27,
    // 0.36 or 0.45; dish 7 is reduced by a further 0.6.
    const float base = (fried ? 0.9f : 0.7f) * (dish == 7 ? 0.6f : 1.0f);
    std::map<std::string, int> pictures;
    for (eng::Sprite* piece : pieces) {
      ++pictures[piece->texture() ? piece->texture()->name() : "(none)"];
      EXPECT_TRUE(piece->isVisible());
      EXPECT_EQ(piece->opacity(), 255);
      EXPECT_GE(piece->localZOrder(), 0);
      EXPECT_LE(piece->localZOrder(), 9);
      // The scatter is not centred: x runs from 35 below the middle to 34 above it, 70 whole
      // values, and y from 5 to 19 above it, 15 values.
      EXPECT_GE(piece->positionX(), at.x - 35);
      EXPECT_LE(piece->positionX(), at.x + 34);
      EXPECT_GE(piece->positionY(), at.y + 5);
      EXPECT_LE(piece->positionY(), at.y + 19);
      for (float s : {piece->scaleX(), piece->scaleY()}) {
        // Dividing by the base leaves the drawn factor. For a fried piece scaled 0.36, 0.36 / 0.9
        // * 10 is 4, a whole number between 3 and 5.
        const float tenths = s / base * 10;
        EXPECT_NEAR(tenths, std::round(tenths), 1e-3f) << s;
        EXPECT_GE(std::round(tenths), 3);
        EXPECT_LE(std::round(tenths), 5);
      }
    }
    // Each ingredient's cooked pieces, 18 of each: potato with pork shows its potato in chunks,
    // sticks and wedges.
    std::map<std::string, int> wanted;
    for (int i = 0; i < dishIngredientCount[dish]; ++i) {
      const std::string name = kIngredientNames[dishIngredients[dish][i]];
      // This potato is spread over three pictures whose shares vary, so it has no fixed count to
      // put in the table and is checked separately below.
      if (dish == 3 && name == "potato") continue;
      wanted["picTinker/cut/cut_" + name + (fried ? "x2" : "_soap1") + ".vexth"] = 18;
    }
    if (dish == 3) {
      int potatoes = 0;
      for (int b = 1; b <= 3; ++b) {
        const std::string path = "picTinker/cut/cut_potatob" + std::to_string(b) + ".vexth";
        // Reading a path that is absent adds it with a count of 0, which fails this check. The
        // erase below then removes the three potato entries, so that the map can be compared with
        // the wanted one.
        EXPECT_GT(pictures[path], 0) << path;
        potatoes += pictures[path];
        pictures.erase(path);
      }
      EXPECT_EQ(potatoes, 18);
    }
    // The maps are compared whole, so a piece with an unexpected picture, or with none, fails here
    // too.
    EXPECT_EQ(pictures, wanted);
  }
}

TEST_F(MealTest, ThreeBitesEatTheHighPiecesFirstAndLeaveAnEmptyPlate) {
  standIn("LevelLayer");
  open("UICustomEat", 5);  // three ingredients: 54 pieces
  UICustomEat* m = meal();
  ASSERT_NE(m, nullptr);
  const std::vector<eng::Sprite*> pieces = piecesOf(*m);
  ASSERT_EQ(pieces.size(), 54u);
  std::set<int> zs;
  // The bites go by z-order, so the test means little unless the pieces cover nearly all of the
  // ten values.
  for (eng::Sprite* piece : pieces) zs.insert(piece->localZOrder());
  EXPECT_GE(zs.size(), 8u) << "z-orders spread over 0..9";
  struct Moment {
    // Pieces with a z-order up to this value are still visible. The first bite takes 7 to 9, the
    // second 3 to 6 and the third 0 to 2.
    double at;
    int highestLeft;  // -1: none left
  };
  // The moments lie 0.05 s before and after the bites at 4.6, 5.4 and 6.2 s, three frames to
  // either side. The one at 12 s shows that nothing comes back before the meal ends.
  for (const Moment moment : {Moment{4.55, 9}, Moment{4.65, 6}, Moment{5.35, 6}, Moment{5.45, 2}, Moment{6.15, 2},
                              Moment{6.25, -1}, Moment{12.0, -1}}) {
    SCOPED_TRACE(::testing::Message() << moment.at << " s");
    runTo(moment.at);
    for (eng::Sprite* piece : pieces) {
      // For example, a piece with z-order 7 is visible at 4.55 s, where the limit is 9, and hidden
      // at 4.65 s, where it is 6.
      EXPECT_EQ(piece->isVisible(), piece->localZOrder() <= moment.highestLeft) << "z " << piece->localZOrder();
    }
  }
  EXPECT_EQ(m->bites, 3);
}

// ---- Leaving ---------------------------------------------------------------------------------

TEST_F(MealTest, TheNextButtonTakesATapOnlyOnceItPopsOutAndLeadsOnWithTheWipe) {
  standIn("LevelLayer");
  open("UICustomEat", 6);
  UICustomEat* m = meal();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->nextButton, nullptr);
  // Before the plate is empty, a tap where the button will be does nothing.
  runTo(6.1);
  tap(onScreen(m->nextButton));
  EXPECT_EQ(sceneLines(), Lines{"scene UICustomEat level=6"});
  // Popping out: a tap on it leads on.
  runTo(6.45);
  // A quarter of a second into its growth the button is not yet at full size, and it must take the
  // tap already.
  EXPECT_GT(m->nextButton->scale(), 0.2f);
  tap(onScreen(m->nextButton));
  // The transition tells the two ways out apart: the button leads on with the wipe, the meal's own
  // timer with the tile fade.
  EXPECT_EQ(sceneLines(), (Lines{"scene UICustomEat level=6", "scene LevelLayer transition=wipe"}));
  // From 6.45 s this runs to 14.45 s, well past the 12.9 s at which the meal would have left by
  // itself.
  advance(8);
  EXPECT_EQ(standInLevels["LevelLayer"].size(), 1u) << "one order counter, and no second from the timer";
  EXPECT_EQ(hostCalls(), Lines{}) << "no ad call on the way";
}

TEST_F(MealTest, HomeAndBackCallTheAdAndOpenTheOrderCounterOnceWithNothingOfTheMealAfter) {
  struct Case {
    double at;
    bool backKey;
  };
  // The times fall in different stretches of the meal: 1.5 s before the customer talks, 6.0 s
  // before the last bite, 9.0 s between the happy customer and the goodbye, and 12.5 s during the
  // goodbye, 0.4 s before the meal leaves by itself.
  for (const Case c : {Case{12.5, false}, Case{12.5, true}, Case{9.0, false}, Case{6.0, true}, Case{1.5, false}}) {
    SCOPED_TRACE(::testing::Message() << (c.backKey ? "back key" : "home button") << " at " << c.at << " s");
    host.clear();
    audio->clear();
    open("UICustomEat", 3);  // the real order counter comes next
    clearTrace();
    UICustomEat* m = meal();
    ASSERT_NE(m, nullptr);
    runTo(c.at);
    // Sounds up to this point belong to the meal by right. Those added later are searched for its
    // voices.
    const Lines before = effectsPlayed();
    if (c.backKey) {
      backKey();
    } else {
      tap(onScreen(m->homeButton));
    }
    // From 9.0 and 12.5 s this passes the meal's own exit at 12.9 s. From 6.0 s it passes the
    // goodbye at 9.6 s, and from 1.5 s the first talk at 2.0 s, so a timer left running would be
    // heard or traced.
    advance(4.5);  // through the transition, past the meal's own way out
    EXPECT_EQ(sceneLines(), Lines{"scene LevelLayer transition=tile-fade"});
    // The full list is compared, so calls repeated by a second exit would fail here. The timed
    // exit and the next button make none of these calls.
    EXPECT_EQ(hostCalls(), (Lines{"info(1)", "info(1002)"}));
    ASSERT_NE(layer<LevelLayer>(), nullptr);
    const Lines effects = effectsPlayed();
    for (std::size_t i = before.size(); i < effects.size(); ++i) {
      // The prefixes for snd/dw/ are narrow, so other sounds from that folder may still play on
      // the next screen.
      for (const char* mealVoice : {"snd/eat/", "snd/dw/go", "snd/dw/buy"}) {
        EXPECT_FALSE(effects[i].starts_with(mealVoice)) << effects[i] << " over the next screen";
      }
    }
  }
}

TEST_F(MealTest, LeavingJustBeforeTheLastBiteStartsNoFireworks) {
  open("UICustomEat", 0);
  UICustomEat* m = meal();
  ASSERT_NE(m, nullptr);
  runTo(6.0);
  tap(onScreen(m->homeButton));
  // The wait has to reach past 6.2 s, when the third bite was due, and still end while the meal
  // exists, because m is read below.
  advance(0.4);  // past the last bite's time, the meal's picture still fading out
  EXPECT_EQ(m->bites, 2);
  EXPECT_FALSE(hasFireworks(m));
  EXPECT_TRUE(m->plateTop->isVisible());
}

// ---- Broken input ----------------------------------------------------------------------------

TEST_F(MealTest, ALevelOutsideTheDishesIsTakenAsDishZero) {
  // These are a negative level, the first number past the last dish, 7, and one far outside the
  // range.
  for (int level : {-1, 8, 100}) {
    SCOPED_TRACE(level);
    run(UICustomEat::createScene(level));
    UICustomEat* m = meal();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->dish, 0);
    EXPECT_EQ(m->plate, eng::findWidget(m->root, 200));
    // Dish 0 has two ingredients with 18 pieces each.
    EXPECT_EQ(piecesOf(*m).size(), 36u);
  }
}

class BrokenMealTest : public MealTest {
 protected:
  bool needsBuiltAssets() const override { return false; }
  void SetUp() override {
    MealTest::SetUp();
    useMadeUpAssets({&UICustomEat::kFrame});
    standIn("LevelLayer");
  }
  // Takes the root's children as JSON objects separated by commas, wraps them in a 960 by 540
  // panel and replaces the frame's layout file. It has to run before the scene is opened, since
  // that is when the layout is read.
  void writeLayout(const std::string& rootChildren) {
    const std::string json = R"({"root": {"kind": "panel", "size": [960, 540], "children": [)" + rootChildren + "]}}";
    testpics::write(dataDir / "assets" / UICustomEat::kFrame.layoutFile, testpics::Bytes(json.begin(), json.end()));
  }
};

TEST_F(BrokenMealTest, AMissingPartIsLeftOutAndTheClockRunsOnToTheNextCustomer) {
  // Used as the root's first child in several cases, with further children appended after a comma.
  const std::string panel = R"({"kind": "panel", "tag": 249, "size": [960, 540], "children": [)"
                            R"({"kind": "button", "tag": 3, "position": [850, 290]}]})";
  struct Case {
    const char* what;
    std::string layout;  // the root's children; "-" for no layout file at all
    int pieces;
  };
  const Case cases[] = {
      {"no layout file", "-", 0},
      {"no panel, no containers", R"({"kind": "widget", "tag": 7})", 0},
      {"no containers", panel, 0},
      {"a plate without its food or steam", panel + R"(, {"kind": "image", "tag": 200})", 0},
      {"a plate with its food only", panel + R"(, {"kind": "image", "tag": 200, "children": [)"
                                             R"({"kind": "image", "tag": 5, "position": [80, 32]}]})",
       36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the first case removes the file; the later ones write it anew.
    if (c.layout == "-") {
      std::filesystem::remove(dataDir / "assets" / UICustomEat::kFrame.layoutFile);
    } else {
      writeLayout(c.layout);
    }
    standInLevels.clear();
    open("UICustomEat", 0);
    // Drops the meal's own opening line, so that the check below finds nothing but the way out.
    clearTrace();
    UICustomEat* m = meal();
    ASSERT_NE(m, nullptr);
    // Only a container that has child 5 can hold food. The last case provides it, and dish 0 then
    // lays its 2 * 18 = 36 pieces.
    EXPECT_EQ(piecesOf(*m).size(), static_cast<std::size_t>(c.pieces));
    runTo(13.0);
    // The bites are counted by the clock and not by what was eaten, so they reach three even with
    // no pieces and no plate. At 13.0 s the exit due at 12.9 s has just been taken.
    EXPECT_EQ(m->bites, 3);
    EXPECT_EQ(sceneLines(), Lines{"scene LevelLayer transition=tile-fade"});
  }
}

}  // namespace
