// The home screen and the order counter, used as a child uses them: taps and keys through the
// engine's dispatcher, time on the engine clock, and what happened read from the scene, the sound
// log, the host's call log and the trace. Runs on the built asset tree (layouts and figures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "engine/layout.h"
#include "front/home_layer.h"
#include "front/level_layer.h"
#include "screen_env.h"

namespace {

using eng::Vec2;
using Lines = std::vector<std::string>;

class FrontTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    if (IsSkipped()) return;
    standIn("GameSelect", true);
  }
  const std::vector<int>& pickedLevels() { return standInLevels["GameSelect"]; }

  // Runs on until `seconds` of game time have passed since the screen was opened; every sound
  // and host call on the way goes into `timeline` as "<time> <op> <path>".
  void runTo(double seconds) {
    while (sinceOpen() < seconds) {
      const std::size_t sounds = audio->calls().size(), calls = host.calls.size();
      step();
      char at[16];
      std::snprintf(at, sizeof at, "%.3f", sinceOpen());
      const Lines ops = audioOps();
      for (std::size_t i = sounds; i < ops.size(); ++i) timeline.push_back(std::string(at) + " " + ops[i]);
      const Lines log = host.callLog();
      for (std::size_t i = calls; i < log.size(); ++i) timeline.push_back(std::string(at) + " host " + log[i]);
    }
  }

  Lines timeline;
};

// ---- Home screen ---------------------------------------------------------------------------

class HomeTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    if (IsSkipped()) return;
    standIn("LevelLayer");
  }
  eng::Button* startButton() const {
    HomeLayer* home = layer<HomeLayer>();
    return home == nullptr ? nullptr : eng::getChildWidget<eng::Button>(home->panel, HomeLayer::kStartTag);
  }
};

TEST_F(HomeTest, EveryBuildCallsTheAdStopsEffectsRestartsMusicAndGreetsWithOneVoice) {
  struct Case {
    bool music, effects;
  };
  bool firstBuild = true;
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(::testing::Message() << "music " << c.music << ", effects " << c.effects);
    GameData* data = GameData::sharedGameData();
    data->setBackGroundMusic(c.music);
    data->setSound(c.effects);
    for (int build = 0; build < 2; ++build) {  // shown again: all of it again
      host.clear();
      audio->clear();
      open("HomeLayer", 0, kClock + build);
      // The ad, then the promotion buttons' questions: the more-games button asks the opening
      // day and the package type once per process, the privacy buttons the agreement every time.
      EXPECT_EQ(host.callLog(), firstBuild ? (Lines{"info(1002)", "getOpenday()", "getPkgType()", "IsShowCommAgent()"})
                                           : (Lines{"info(1002)", "IsShowCommAgent()"}));
      firstBuild = false;
      const Lines ops = audioOps();
      ASSERT_FALSE(ops.empty());
      EXPECT_EQ(ops.front(), "effects-stop");
      int musicStarts = 0;
      for (const std::string& op : ops) musicStarts += op == "music snd/bg.mp3" ? 1 : 0;
      EXPECT_EQ(musicStarts, c.music ? 1 : 0);
      const Lines voices = effectsPlayed();
      if (c.effects) {
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_TRUE(voices[0] == "snd/wel/w0.wav" || voices[0] == "snd/wel/w1.wav") << voices[0];
      } else {
        EXPECT_TRUE(voices.empty());
      }
      // The start button pulses whatever the switches say: up to 1.1 in 0.9 s and back.
      ASSERT_NE(startButton(), nullptr);
      step(54);
      EXPECT_NEAR(startButton()->scale(), 1.1f, 0.01f);
      step(54);
      EXPECT_NEAR(startButton()->scale(), 1.0f, 0.01f);
    }
  }
}

TEST_F(HomeTest, BackKeyAndExitButtonAskTheHostToExitOrEndTheLoopWithoutIt) {
  struct Case {
    const char* name;
    bool byKey;
    bool hostHasExit;
  };
  for (const Case c : {Case{"exit button", false, true}, Case{"back key", true, true},
                       Case{"exit button, no host method", false, false}, Case{"back key, no host method", true, false}}) {
    SCOPED_TRACE(c.name);
    host.missing.clear();
    if (!c.hostHasExit) host.missing.insert("backButtonClicked");
    open("HomeLayer");
    host.clear();
    if (c.byKey) {
      backKey();
    } else {
      tap({40, 40});  // the exit button, bottom-left
    }
    EXPECT_EQ(host.callLog(), (Lines{"backButtonClicked()"}));
    EXPECT_EQ(eng::director().hasEnded(), !c.hostHasExit);
    EXPECT_NE(layer<HomeLayer>(), nullptr) << "the home screen never leaves for another screen";
  }
}

TEST_F(HomeTest, StartOpensTheOrderCounterThroughTheWipeOnlyWhenTheFingerLifts) {
  open("HomeLayer");
  eng::Button* start = startButton();
  ASSERT_NE(start, nullptr);
  const Vec2 at = onScreen(start);
  eng::director().dispatcher().touchBegan(0, at);
  step(30);
  EXPECT_EQ(running()->name(), "") << "a finger that stays down starts nothing";
  eng::director().dispatcher().touchEnded(0, at);
  step();
  EXPECT_EQ(withoutTimes(traced({"scene"})), (Lines{"scene HomeLayer", "scene LevelLayer transition=wipe"}));
  step(50);  // the 0.8 s wipe
  EXPECT_EQ(running()->name(), "LevelLayer");
}

TEST_F(HomeTest, TheDesignStaysCentredAndTheFrameButtonsFortyPointsFromTheVisibleEdges) {
  for (const int width : {960, 1260, 720}) {
    SCOPED_TRACE(width);
    open("HomeLayer", 0, kClock, width);
    HomeLayer* home = layer<HomeLayer>();
    ASSERT_NE(home, nullptr);
    const float visibleWidth = eng::director().visibleSize().width;
    EXPECT_FLOAT_EQ(visibleWidth, static_cast<float>(width));
    EXPECT_FLOAT_EQ(onScreen(startButton()).x, visibleWidth / 2);
    EXPECT_EQ(onScreen(home->homeButton), (Vec2{40, 40}));
    EXPECT_EQ(onScreen(home->musicButton), (Vec2{visibleWidth - 40, 500}));
  }
}

// ---- Order counter -------------------------------------------------------------------------

class OrderTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    if (IsSkipped()) return;
    standIn("HomeLayer");
  }
  // A visit from its start, with the clock's seconds fixed.
  LevelLayer* visit(long long seconds = kClock) {
    open("LevelLayer", 0, seconds);
    return layer<LevelLayer>();
  }
  static std::string guestMovement(const LevelLayer* counter) {
    return counter->guest == nullptr ? "" : std::string(counter->guest->movementName());
  }
};

// One whole visit, step by step: the scene at each stage, and the effect and host lines on time.
TEST_F(OrderTest, AWholeVisitWalksInSitsOrdersAndLeavesForTheKitchen) {
  GameData::sharedGameData()->setBackGroundMusic(true);
  LevelLayer* counter = visit();
  ASSERT_NE(counter, nullptr);
  ASSERT_NE(counter->guest, nullptr);
  ASSERT_NE(counter->doorLeft, nullptr);
  const Vec2 leftHome = counter->doorLeftHome, rightHome = counter->doorRightHome;
  const float leafWidth = counter->doorLeft->contentSize().width;

  // Outside, small and mirrored, walking to the door.
  EXPECT_FLOAT_EQ(counter->guestNode->scaleX(), -0.425f);
  EXPECT_FLOAT_EQ(counter->guestNode->scaleY(), 0.425f);
  EXPECT_EQ(counter->guestNode->localZOrder(), 0);
  EXPECT_EQ(guestMovement(counter), "walk");
  runTo(2.2);  // at the door, between the two leaves
  EXPECT_NEAR(counter->guestNode->positionX(), (leftHome.x + rightHome.x) / 2, 0.01);
  EXPECT_NEAR(counter->guestNode->positionY(), leftHome.y, 0.01);
  runTo(2.35);  // the door has slid open by one leaf's width each way
  EXPECT_NEAR(counter->doorLeft->positionX(), leftHome.x - leafWidth, 0.01);
  EXPECT_NEAR(counter->doorRight->positionX(), rightHome.x + leafWidth, 0.01);
  runTo(3.4);  // coming in, growing
  EXPECT_EQ(counter->guestNode->localZOrder(), 2);
  EXPECT_LT(counter->guestNode->scaleX(), -0.5f);
  EXPECT_GT(counter->guestNode->scaleX(), -0.8f);
  runTo(5.0);  // seated: turned round, twice the size, between the stool and the counter's front
  EXPECT_FLOAT_EQ(counter->guestNode->scaleX(), 0.85f);
  EXPECT_FLOAT_EQ(counter->guestNode->scaleY(), 0.85f);
  EXPECT_EQ(counter->guestNode->localZOrder(), 4);
  EXPECT_EQ(counter->guestNode->position(), (counter->seat->position() + Vec2{40, 0}));
  EXPECT_EQ(guestMovement(counter), "idle");
  EXPECT_EQ(counter->doorLeft->position(), leftHome);
  EXPECT_EQ(counter->doorRight->position(), rightHome);
  EXPECT_FALSE(counter->talkBox->isVisible());
  runTo(9.0);  // the order in the bubble
  EXPECT_TRUE(counter->talkBox->isVisible());
  const int dish = GameData::sharedGameData()->currentDish;
  EXPECT_EQ(counter->dish, dish);
  ASSERT_NE(counter->dishPicture->texture(), nullptr);
  EXPECT_EQ(counter->dishPicture->texture()->name(), "picTinker/caipu/" + std::to_string(dish) + ".vexth");
  runTo(13.90);
  EXPECT_TRUE(pickedLevels().empty());
  runTo(14.0);
  ASSERT_EQ(pickedLevels(), (std::vector<int>{dish}));

  // Every sound and host call of the visit, on time (the voices' numbers are random); no music.
  // The opening's calls came before the clock ran.
  const std::string d = std::to_string(dish);
  const std::vector<std::string> expected = {
      "1.800 effect snd/eft/opendoor.mp3",
      "2.300 effect snd/eft/walk.mp3",
      "4.500 effect snd/eft/opendoor.mp3",
      "4.500 effects-stop",
      "4.500 effect snd/order/want[01].wav",
      "6.800 effect snd/dw/want[12].wav",
      "8.600 effect snd/caipu/" + d + ".wav",
      "11.100 effect snd/order/go[01].wav",
      "13.93[34] host info\\(1001\\)",
  };
  ASSERT_EQ(timeline.size(), expected.size()) << ::testing::PrintToString(timeline);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(std::regex_match(timeline[i], std::regex(expected[i]))) << timeline[i] << " is not " << expected[i];
  }
  EXPECT_EQ(withoutTimes(traced({"scene"})), (Lines{"scene LevelLayer", "scene GameSelect level=" + d + " transition=tile-fade"}));
}

TEST_F(OrderTest, TheOpeningCallsTheAdGreetsAndStartsTheFootstepsWithoutMusic) {
  GameData::sharedGameData()->setBackGroundMusic(true);
  LevelLayer* counter = visit();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(host.callLog(), (Lines{"info(1002)"}));
  const Lines ops = audioOps();
  ASSERT_EQ(ops.size(), 5u) << ::testing::PrintToString(ops);
  EXPECT_EQ(ops[0], "effects-stop");
  EXPECT_EQ(ops[1], "music-stop");
  EXPECT_EQ(ops[2], "effect snd/eft/walk.mp3");
  EXPECT_EQ(ops[3], "effects-stop");
  EXPECT_TRUE(std::regex_match(ops[4], std::regex("effect snd/order/o[01].wav"))) << ops[4];
  EXPECT_EQ(counter->musicButton->normalPath(), "comm/musicOn.vexth");
  EXPECT_EQ(counter->tinker != nullptr ? std::string(counter->tinker->movementName()).substr(0, 4) : "", "talk");
  runTo(2.05);  // two seconds on, the tinker walks again
  EXPECT_EQ(std::string(counter->tinker->movementName()), "walk");
}

TEST_F(OrderTest, TheFirstOrderIsRandomAndTheNextOnesGoInTurn) {
  std::set<int> firsts;
  for (long long seconds = kClock; seconds < kClock + 6; ++seconds) {
    freshProcess();  // a new start: no order yet
    visit(seconds);
    runTo(7.0);
    const int first = GameData::sharedGameData()->currentDish;
    ASSERT_GE(first, 0);
    ASSERT_LT(first, 8);
    firsts.insert(first);
  }
  EXPECT_GT(firsts.size(), 1u) << "the first order does not depend on the clock";

  // Then in turn, whatever the customer: ..., 6, 7, 0, 1.
  GameData::sharedGameData()->currentDish = 5;
  for (const int next : {6, 7, 0, 1}) {
    LevelLayer* counter = visit(kClock + next);
    runTo(7.0);
    EXPECT_EQ(GameData::sharedGameData()->currentDish, next);
    EXPECT_EQ(counter->dish, next);
  }
}

TEST_F(OrderTest, LeavingByHomeOrBackGoesHomeWithABackwardPageTurnAndKeepsTheRotation) {
  struct Case {
    const char* name;
    bool byKey;
    double at;     // seconds into the visit; the order comes at 6.8 s, the way out at 13.93 s
    bool ordered;  // the order was taken before leaving
  };
  // At 6.5 s, 6.7 s and 13.5 s the 0.8 s page turn still runs when the order or the way to the
  // kitchen would come: the old scene draws on, but its visit has stopped.
  for (const Case c : {Case{"home button, seated", false, 5.5, false}, Case{"back key, seated", true, 5.5, false},
                       Case{"home button, just before the order", false, 6.5, false},
                       Case{"back key, just before the order", true, 6.7, false},
                       Case{"home button, just before the kitchen", false, 13.5, true}}) {
    SCOPED_TRACE(c.name);
    GameData::sharedGameData()->currentDish = 3;
    LevelLayer* counter = visit();
    runTo(c.at);
    host.clear();
    audio->clear();
    clearTrace();
    if (c.byKey) {
      backKey();
    } else {
      tap(onScreen(counter->homeButton));
    }
    EXPECT_EQ(host.callLog(), (Lines{"info(1)"}));
    EXPECT_EQ(withoutTimes(traced({"scene"})), (Lines{"scene HomeLayer transition=page-turn-backward"}));
    step(60);
    EXPECT_EQ(running()->name(), "HomeLayer");
    EXPECT_EQ(GameData::sharedGameData()->currentDish, c.ordered ? 4 : 3);
    for (const std::string& effect : effectsPlayed()) {
      EXPECT_FALSE(effect.starts_with("snd/dw/") || effect.starts_with("snd/caipu/")) << effect << " after leaving";
    }
    EXPECT_EQ(host.callLog(), (Lines{"info(1)"})) << "no ad for the kitchen after leaving";
    EXPECT_TRUE(pickedLevels().empty());
  }
  // The next visit goes on from there.
  visit();
  runTo(7.0);
  EXPECT_EQ(GameData::sharedGameData()->currentDish, 5);
}

TEST_F(OrderTest, TheBearOrdersWithAnyOfItsFourTalksAndEveryOtherCustomerWithTalkOne) {
  std::set<std::string> talks[LevelLayer::kCustomerCount];
  for (long long seconds = kClock; seconds < kClock + 40; ++seconds) {
    LevelLayer* counter = visit(seconds);
    ASSERT_EQ(GameData::sharedGameData()->currentCustomer, counter->customer);
    runTo(6.85);
    talks[counter->customer].insert(guestMovement(counter));
  }
  for (int i = 0; i < LevelLayer::kCustomerCount; ++i) {
    SCOPED_TRACE(kArmatKinds[LevelLayer::kCustomers[i].kind].name);
    ASSERT_FALSE(talks[i].empty()) << "this customer never came in 40 visits";
    if (i == 1) {
      for (const std::string& talk : talks[i]) {
        EXPECT_TRUE(talk == "talk1" || talk == "talk2" || talk == "talk3" || talk == "talk4") << talk;
      }
      EXPECT_GT(talks[i].size(), 1u) << "the bear always orders the same way";
    } else {
      EXPECT_EQ(talks[i], (std::set<std::string>{"talk1"}));
    }
  }
}

// The front room as a child sees it, for every customer, with the order in the bubble: the whole
// counter inside a 4:3 screen (design x 120 to 840), the stool wholly behind the counter's front
// (it is drawn above the customer walking in, so nowhere else may it show), the customer's feet
// behind the counter and its head above it, the tinker (drawn above everything) overlapping
// nothing that would have to cover it, the two facing each other, and a bubble the dish reads in.
TEST_F(OrderTest, TheFrontRoomShowsEveryoneWholeAtFourByThree) {
  // A node's box in the layout root's points.
  auto box = [](const LevelLayer* counter, const eng::Node* node) {
    const eng::Size size = node->contentSize();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{size.width, 0}, Vec2{0, size.height}, Vec2{size.width, size.height}}) {
      const Vec2 p = counter->root->convertToNodeSpace(node->convertToWorldSpace(corner));
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
  };
  auto inside = [](const eng::Rect& inner, const eng::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
  };
  const eng::Rect fourByThree(120, 0, 720, 540);
  std::set<int> seen;
  for (long long seconds = kClock; seconds < kClock + 40 && seen.size() < LevelLayer::kCustomerCount; ++seconds) {
    LevelLayer* counter = visit(seconds);
    ASSERT_NE(counter->guest, nullptr);
    ASSERT_NE(counter->tinker, nullptr);
    if (!seen.insert(counter->customer).second) continue;
    SCOPED_TRACE(kArmatKinds[LevelLayer::kCustomers[counter->customer].kind].name);
    runTo(9.0);
    const eng::Rect front = box(counter, counter->counterFront), stool = box(counter, counter->seat);
    const eng::Rect tinker = box(counter, counter->tinker), guest = box(counter, counter->guestNode);
    const eng::Rect bubble = box(counter, counter->talkBox);
    EXPECT_TRUE(inside(front, fourByThree)) << "the counter is cut at 4:3";
    EXPECT_TRUE(inside(stool, front)) << "the stool shows over the customer walking in";
    EXPECT_LT(counter->guestNode->positionY(), front.maxY()) << "the customer's feet show";
    EXPECT_GT(guest.maxY(), front.maxY() + 80) << "the customer hides behind the counter";
    EXPECT_TRUE(inside(bubble, fourByThree)) << "the bubble is cut at 4:3";
    EXPECT_GE(bubble.size.width, 160) << "the dish does not read at a glance";
    EXPECT_TRUE(inside(tinker, fourByThree));
    const std::vector<const eng::Node*> others = {counter->counterFront, counter->seat, counter->talkBox,
                                                  counter->doorLeft, counter->doorRight};
    for (const eng::Node* other : others) {
      EXPECT_FALSE(tinker.intersects(box(counter, other))) << "the tinker stands over the layout piece " << other->tag();
    }
    EXPECT_LT(tinker.maxX(), guest.minX()) << "the tinker is not on the customer's left";
    EXPECT_GT(counter->guestNode->scaleX(), 0) << "the customer does not face the tinker";
  }
  EXPECT_EQ(seen.size(), std::size_t(LevelLayer::kCustomerCount));
}

TEST_F(OrderTest, TappingTheDoorLeavesDoesNothing) {
  LevelLayer* counter = visit();
  runTo(0.5);
  const std::size_t sounds = audio->calls().size();
  host.clear();
  for (eng::Widget* leaf : {counter->doorLeft, counter->doorRight}) {
    ASSERT_NE(leaf, nullptr);
    tap(leaf->convertToWorldSpace({leaf->contentSize().width / 2, leaf->contentSize().height / 2}));
  }
  EXPECT_EQ(audio->calls().size(), sounds);
  EXPECT_TRUE(host.callLog().empty());
  EXPECT_EQ(layer<LevelLayer>(), counter);
  // The visit goes on as before.
  runTo(2.3);
  EXPECT_NEAR(counter->doorLeft->positionX(), counter->doorLeftHome.x - counter->doorLeft->contentSize().width, 0.01);
}

}  // namespace
