// The home screen's more-games button and privacy buttons, used as a child uses them: real
// touches through the engine's dispatcher, time on the engine clock, and what happened read from
// the scene, the host's call log and the trace. Runs on the built asset tree.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "front/home_layer.h"
#include "promo/more_games_button.h"
#include "promo/privacy_buttons.h"
#include "promo/promo_panel.h"
#include "screen_env.h"

namespace {

// Builds the home screen under a pretend host and checks which promo buttons appear, where they
// sit, and what a touch on them makes the host and the music do. The day, the package type and the
// host's opening day outlive a screen, so a case that needs them asked afresh calls freshProcess()
// first, then sets the host's answers, then opens the screen. Opening again without it shows what
// is kept between builds. Clearing the host log between steps limits each check to the calls made
// since.
int dateOf(long long seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 9 March 2024 gives (124 + 1900) * 10000 + (2 +
  // 1) * 100 + 9 = 20240309. Later days give larger numbers.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Seconds of the next local midnight after `seconds`.
long long nextMidnight(long long seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  // Hour 24 is out of range on purpose: mktime normalises it to 0:00 of the following day and
  // carries over month and year ends. A time exactly at midnight therefore gives the midnight
  // after it.
  local.tm_hour = 24;
  local.tm_min = 0;
  local.tm_sec = 0;
  return static_cast<long long>(std::mktime(&local));
}

// The lookups search the live screen at every call, because each openHome builds new nodes and an
// older button pointer must not be reused. They return null when the layer or the button is
// absent, which is how the tests see that something is not shown.
class PromoButtonsTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop by itself.
    if (IsSkipped()) return;
    // The music calls go into the trace too, in order with the host calls.
    auto recording = std::make_unique<eng::RecordingAudio>();
    // The raw pointer is taken before the move, which leaves `recording` empty. The recorder then
    // belongs to the installed audio, and `audio` only looks at it.
    audio = recording.get();
    eng::setAudio(trace::tracingAudio(std::move(recording)));
  }
  void TearDown() override {
    // The mode is static, so a test that sets 1 would otherwise pass it on to the next test in the
    // same process.
    HomeLayer::moreGamesMode = 0;
    ScreenEnv::TearDown();
  }

  void openHome(long long seconds = kClock, int frameWidth = 960) { open("HomeLayer", 0, seconds, frameWidth); }
  static eng::Button* moreGames() {
    UIDtBtn* dt = layer<UIDtBtn>();
    return dt == nullptr ? nullptr : dynamic_cast<eng::Button*>(dt->getChildByTag(UIDtBtn::kButtonTag));
  }
  static eng::Button* privacyButton(int tag) {
    UIPrivcy* priv = layer<UIPrivcy>();
    return priv == nullptr ? nullptr : dynamic_cast<eng::Button*>(priv->getChildByTag(tag));
  }
  // Counts lines equal to the whole text, brackets and arguments included: "getOpenday" without
  // "()" would match nothing.
  int asked(const std::string& call) const {
    int n = 0;
    for (const std::string& line : host.callLog()) n += line == call ? 1 : 0;
    return n;
  }
};

// ---- More-games button ----------------------------------------------------------------------

TEST_F(PromoButtonsTest, TheOpeningDayDecidesTheButtonAndANegativeAnswerIsAskedAgain) {
  const int today = dateOf(kClock);
  const int tomorrow = dateOf(kClock + 86400);
  struct Case {
    const char* what;
    bool missing;
    int openday;
    bool shown;
    // How often getOpenday is asked when the screen is built a second time in the same process.
    // Only the answer -1 leaves the question open.
    int askedOnSecondBuild;
  };
  const Case cases[] = {
      {"0: every day", false, 0, true, 0},
      {"missing: every day", true, 0, true, 0},
      {"today", false, today, true, 0},
      {"tomorrow", false, tomorrow, false, 0},
      {"-1: not decided, asked again", false, -1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before the answers are set and the screen is opened: the previous case's opening
    // day would otherwise still be held and getOpenday not asked.
    freshProcess();
    host.missing.clear();
    if (c.missing) host.missing.insert("getOpenday");
    host.answers["getOpenday"] = c.openday;
    host.clear();
    openHome();
    EXPECT_EQ(moreGames() != nullptr, c.shown);
    EXPECT_EQ(layer<UIDtBtn>() != nullptr, c.shown) << "no layer at all when the day has not come";
    EXPECT_EQ(asked("getOpenday()"), 1);
    EXPECT_EQ(asked("getPkgType()"), 1);
    EXPECT_EQ(UIDtBtn::today, today);
    host.clear();
    // No freshProcess() here, so this build works from what the first one kept.
    openHome(kClock + 60);
    EXPECT_EQ(asked("getOpenday()"), c.askedOnSecondBuild);
    EXPECT_EQ(asked("getPkgType()"), 0);
  }
}

TEST_F(PromoButtonsTest, ABuildPastMidnightAsksNothingNewAndComparesTheNewDay) {
  const long long midnight = nextMidnight(kClock);
  // The opening day is the day after kClock's, so ten seconds before midnight it is still to come
  // and ten seconds after it has arrived.
  host.answers["getOpenday"] = dateOf(midnight);
  openHome(midnight - 10);
  EXPECT_EQ(moreGames(), nullptr);
  host.clear();
  // The same process, twenty seconds later on the engine clock: the next day.
  openHome(midnight + 10);
  EXPECT_NE(moreGames(), nullptr);
  // The date is worked out again at each build while the host's answer is kept, which is why the
  // button can appear without a new question.
  EXPECT_EQ(UIDtBtn::today, dateOf(midnight));
  EXPECT_EQ(asked("getOpenday()"), 0);
  EXPECT_EQ(asked("getPkgType()"), 0);
}

TEST_F(PromoButtonsTest, ThePictureAndPlaceFollowTheModeAndPackageType) {
  struct Case {
    int mode, pkgType;
    const char* picture;
    bool wobbles;
  };
  // In mode 0 an unlisted type such as 7 falls back to the picture of type 0. In mode 1 the
  // package type makes no difference and the button stands still.
  const Case cases[] = {
      {0, 0, "gmore/dt/button5.vexth", true},   {0, 1, "gmore/dt/more.vexth", true},
      {0, 2, "gmore/dt/more_pine.vexth", true}, {0, 7, "gmore/dt/button5.vexth", true},
      {1, 0, "gmore/dt/morexuexi.png", false},  {1, 2, "gmore/dt/morexuexi.png", false},
  };
  for (int width : {960, 1260, 720}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", pkgType " << c.pkgType << ", width " << width);
      freshProcess();
      host.answers["getPkgType"] = c.pkgType;
      HomeLayer::moreGamesMode = c.mode;
      openHome(kClock, width);
      eng::Button* button = moreGames();
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->normalPath(), c.picture);
      EXPECT_EQ(UIDtBtn::dtType, c.mode);
      const Vec2 at = onScreen(button);
      // The place is measured from the right edge: in a frame 1260 wide the button is at x 1200 in
      // mode 0 and at 1190 in mode 1.
      const Vec2 expected = c.mode == 1 ? Vec2{static_cast<float>(width) - 70, 470} : Vec2{static_cast<float>(width) - 60, 270};
      EXPECT_FLOAT_EQ(at.x, expected.x);
      EXPECT_FLOAT_EQ(at.y, expected.y);
      EXPECT_EQ(button->localZOrder(), UIDtBtn::kButtonZ);
      EXPECT_EQ(layer<UIDtBtn>()->localZOrder(), UIDtBtn::kLayerZ);
      // The whole badge on screen, big enough for a finger.
      const eng::Rect box = button->boundingBox();
      EXPECT_GE(box.size.width, c.mode == 1 ? 72.0f : 90.0f);
      EXPECT_LE(box.origin.x + box.size.width, static_cast<float>(width));
      EXPECT_EQ(button->runningActionCount() > 0, c.wobbles);
    }
  }
}

TEST_F(PromoButtonsTest, TheButtonWobblesThirtyDegreesEachWayForEver) {
  openHome();
  eng::Button* button = moreGames();
  ASSERT_NE(button, nullptr);
  const double start = eng::clock::now() - eng::director().animationInterval();
  auto runTo = [&](double seconds) {
    while (eng::clock::now() - start < seconds - 1e-6) step();
  };
  runTo(0.7);
  // The first swing goes from 0 to 30 degrees in 1.4 s, so it is at 15 halfway. The swing back to
  // -30 takes another 1.4 s, and the same angle at 5.6 s shows that the 2.8 s cycle repeats.
  EXPECT_NEAR(button->rotation(), 15.0f, 0.6f);
  runTo(1.4);
  EXPECT_NEAR(button->rotation(), 30.0f, 0.5f);
  runTo(2.8);
  EXPECT_NEAR(button->rotation(), -30.0f, 0.5f);
  runTo(2.8 * 2);  // and on
  EXPECT_NEAR(button->rotation(), -30.0f, 0.5f);
}

TEST_F(PromoButtonsTest, ATapStopsTheMusicAndAsksForTheMoreGamesPageOtherTouchesDoNothing) {
  for (bool showAppMissing : {false, true}) {
    SCOPED_TRACE(showAppMissing ? "showApp missing" : "showApp there");
    freshProcess();
    if (showAppMissing) host.missing.insert("showApp");
    openHome();
    eng::Button* button = moreGames();
    ASSERT_NE(button, nullptr);
    const Vec2 at = onScreen(button);

    // Down on the button, lifted elsewhere: cancelled, nothing happens. Down and moved: nothing.
    host.clear();
    audio->clear();
    press(at);
    moveTo(at, at + Vec2{3, 3}, 1);
    lift({300, 300});
    EXPECT_TRUE(host.callLog().empty());
    EXPECT_TRUE(audio->calls().empty());

    // The trace still holds the lines from opening the screen, so they are counted here and cut
    // off below, leaving only what the tap added.
    const std::size_t before = withoutTimes(traced({"host", "music", "music-stop", "store"})).size();
    tap(at);
    Lines after = withoutTimes(traced({"host", "music", "music-stop", "store"}));
    after.erase(after.begin(), after.begin() + static_cast<long>(before));
    // The comparison covers order as well as content: the exit dialog is disabled first, then the
    // music stops, then the page is asked for. A missing showApp changes only the last line, and
    // any store line would fail the check.
    EXPECT_EQ(after, (Lines{"host disableExitDialog(1)", "music-stop",
                            showAppMissing ? "host showApp(\"QNB_APP\") missing" : "host showApp(\"QNB_APP\")"}));
    EXPECT_TRUE(GameData::sharedGameData()->getBackGroundMusic()) << "the music switch stays on";
    EXPECT_NE(moreGames(), nullptr) << "the button stays";
  }
}

TEST_F(PromoButtonsTest, InModeOneATapOpensThePanelNotAPageAndStopsNoMusic) {
  HomeLayer::moreGamesMode = 1;
  openHome();
  ASSERT_NE(moreGames(), nullptr);
  host.clear();
  audio->clear();
  tap(onScreen(moreGames()));
  // The whole log is compared, so a showApp call here would fail the test.
  EXPECT_EQ(host.callLog(), (Lines{"disableExitDialog(1)", "showOrHideAd(1001)"}));
  EXPECT_TRUE(audio->calls().empty());
  ASSERT_NE(layer<UIDating>(), nullptr);
  // The panel has a dtType of its own, 0 here although the home screen's mode is 1.
  EXPECT_EQ(layer<UIDating>()->dtType, 0);
}

// ---- Privacy buttons ------------------------------------------------------------------------

TEST_F(PromoButtonsTest, TheAgreementButtonShowsWhenTheHostSaysOneOrLacksTheMethod) {
  struct Case {
    const char* what;
    bool missing;
    int answer;
    bool agreement;
  };
  // Only 1 counts as yes: 2 hides the button just as 0 does, while a host without the method shows
  // it.
  const Case cases[] = {{"missing", true, 0, true}, {"0", false, 0, false}, {"1", false, 1, true}, {"2", false, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshProcess();
    host.missing.clear();
    if (c.missing) host.missing.insert("IsShowCommAgent");
    host.answers["IsShowCommAgent"] = c.answer;
    openHome();
    ASSERT_NE(privacyButton(UIPrivcy::kPrivacyTag), nullptr);
    EXPECT_EQ(privacyButton(UIPrivcy::kAgreementTag) != nullptr, c.agreement);
    EXPECT_EQ(layer<UIPrivcy>()->localZOrder(), UIPrivcy::kLayerZ);
    host.clear();
    // A second build in the same process: unlike the opening day, this answer is not kept.
    openHome();
    EXPECT_EQ(asked("IsShowCommAgent()"), 1) << "asked on every build";
  }
}

TEST_F(PromoButtonsTest, TheAgreementPictureFollowsThePackageTypeAlsoBeforeItIsKnown) {
  struct Case {
    int pkgType;
    bool popFirst;  // the more-games button asks first, as on the home screen
    const char* picture;
  };
  // The last case has type 1 but nobody has asked for it yet, so the agreement button uses the
  // picture for the other types.
  for (const Case& c : {Case{1, true, "gmore/agent1.png"}, Case{0, true, "gmore/agent0.png"},
                        Case{2, true, "gmore/agent0.png"}, Case{1, false, "gmore/agent0.png"}}) {
    SCOPED_TRACE(::testing::Message() << "pkgType " << c.pkgType << (c.popFirst ? "" : ", not asked yet"));
    freshProcess();
    host.answers["getPkgType"] = c.pkgType;
    eng::director().reset();
    // The scene is put together by hand because the home screen would have the more-games button
    // ask first. It is never run, so the layer is looked for among its children.
    auto scene = eng::Scene::create();
    if (c.popFirst) UIDtBtn::PopDating(*scene, 0);
    UIPrivcy::PopPriv(*scene, 0);
    UIPrivcy* priv = nullptr;
    for (eng::Node* child : scene->children()) {
      if (auto* found = dynamic_cast<UIPrivcy*>(child)) priv = found;
    }
    ASSERT_NE(priv, nullptr);
    auto* agreement = dynamic_cast<eng::Button*>(priv->getChildByTag(UIPrivcy::kAgreementTag));
    ASSERT_NE(agreement, nullptr);
    EXPECT_EQ(agreement->normalPath(), c.picture);
    if (!c.popFirst) {
      // Still -1 shows that the privacy layer does not ask for the package type itself.
      EXPECT_EQ(UIDtBtn::pkgType, -1);
    }
  }
}

TEST_F(PromoButtonsTest, BothButtonsTakeTheirTapsWholeOnScreen) {
  for (int width : {960, 1260, 720}) {
    SCOPED_TRACE(width);
    freshProcess();
    openHome(kClock, width);
    eng::Button* privacy = privacyButton(UIPrivcy::kPrivacyTag);
    eng::Button* agreement = privacyButton(UIPrivcy::kAgreementTag);
    ASSERT_NE(privacy, nullptr);
    ASSERT_NE(agreement, nullptr);
    EXPECT_EQ(privacy->normalPath(), "gmore/pr0.png");
    // Centred on the right edge at y 30; the badge is the left half of the picture.
    const eng::Rect box = privacy->boundingBox();
    EXPECT_FLOAT_EQ(box.origin.x + box.size.width / 2, static_cast<float>(width));
    EXPECT_FLOAT_EQ(box.origin.y + box.size.height / 2, 30.0f);
    // With its centre at y 30, a picture at most 60 high does not reach below the bottom of the
    // screen.
    EXPECT_LE(box.size.height, 60.0f);
    EXPECT_GE(box.size.width / 2, 72.0f);
    EXPECT_FLOAT_EQ(onScreen(agreement).x, static_cast<float>(width) - 60);
    EXPECT_FLOAT_EQ(onScreen(agreement).y, 100.0f);

    host.clear();
    // Half the picture lies beyond the right edge, so a quarter of its width in from the edge is
    // the middle of the visible half: a picture 160 wide in a 960 frame is tapped at x 920.
    tap({static_cast<float>(width) - box.size.width / 4, 30});  // the middle of the badge
    EXPECT_EQ(host.callLog(), (Lines{"showPrivcyDlg(1)"}));
    host.clear();
    tap(onScreen(agreement));
    EXPECT_EQ(host.callLog(), (Lines{"showCommAgent(0)"}));
    EXPECT_NE(privacyButton(UIPrivcy::kPrivacyTag), nullptr) << "the buttons stay";
  }
}

TEST_F(PromoButtonsTest, AnotherPictureNumberMakesItsOwnName) {
  eng::director().reset();
  auto priv = UIPrivcy::create(3);
  auto* button = dynamic_cast<eng::Button*>(priv->getChildByTag(UIPrivcy::kPrivacyTag));
  ASSERT_NE(button, nullptr);
  // The number given to create goes into the file name, as 0 gives pr0.png on the home screen.
  EXPECT_EQ(button->normalPath(), "gmore/pr3.png");
}

TEST_F(PromoButtonsTest, ThePopUpsTakeNoKeysTheBackKeyStillExits) {
  openHome();
  host.clear();
  backKey();
  // Exactly one call is expected: the key gets past both promo layers and reaches the host once.
  EXPECT_EQ(host.callLog(), (Lines{"backButtonClicked()"}));
}

}  // namespace
