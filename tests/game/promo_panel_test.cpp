// The cross-promotion panel over the home screen, used as a child uses it: real touches through
// the engine's dispatcher, time on the engine clock, the app list and the icons from a web
// server on 127.0.0.1, and what happened read from the scene, the host's call log and the trace.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../net/test_server.h"
#include "engine/http.h"
#include "engine/layout.h"
#include "front/home_layer.h"
#include "promo/more_games_button.h"
#include "promo/promo_panel.h"
#include "screen_env.h"

namespace {

namespace fs = std::filesystem;
using testpics::Bytes;

// Each argument is pasted in as raw JSON, so a string has to come through quoted() first, while a
// bare 3 or 5 goes in as a number. An empty argument leaves its member out: record("9", "", "")
// gives {"posid": 9}. A size above 1 means something already follows the brace, which is when a
// comma is due.
std::string record(const std::string& posid, const std::string& package, const std::string& icon) {
  std::string r = "{";
  if (!posid.empty()) r += "\"posid\": " + posid;
  if (!package.empty()) r += std::string(r.size() > 1 ? ", " : "") + "\"packagename\": " + package;
  if (!icon.empty()) r += std::string(r.size() > 1 ? ", " : "") + "\"iconurl\": " + icon;
  return r + "}";
}

// Every test gets its own web server over the served folder in dataDir. The panel keeps its server
// address and fetched list in statics that outlive a panel, so a test must not leave them set for
// the next one.
class PanelTest : public ScreenEnv {
 protected:
  void SetUp() override {
    ScreenEnv::SetUp();
    // GTEST_SKIP only returns from the function it stands in, so a skip in the base SetUp has to
    // be checked for here.
    if (IsSkipped()) return;
    if (!fs::exists(fs::path(TK_TEST_ASSET_ROOT) / "gmore/dt1.json")) GTEST_SKIP() << "no panel layouts";
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::unsetenv(name);
    }
    served = dataDir / "served";
    // Each step adds 0x10 to the third colour byte, so icon 1 is 0x20C0B0FF. From icon 6 the sum
    // carries into the second byte (0x20C100FF), and the twelve colours stay different.
    for (int i = 0; i < 12; ++i) testpics::write(served / ("icon" + std::to_string(i) + ".png"), testpics::solid(64, 64, 0x20C0A0FFu + static_cast<std::uint32_t>(i) * 0x1000));
    server = std::make_unique<testnet::TestServer>(served);
    HomeLayer::moreGamesMode = 1;
    standIn("LevelLayer");
  }
  // The client stops before its server goes away. release() lets go of any reply still held back
  // by a test that ended early. The server pointer is null when SetUp skipped.
  void TearDown() override {
    eng::HttpClient::shared().shutdown();
    if (server) server->release();
    server.reset();
    HomeLayer::moreGamesMode = 0;
    UIDating::setRunAppListServer(std::nullopt);
    UIDating::resetProcessState();
    ScreenEnv::TearDown();
  }

  // The list the server gives at `base` + "/hubgame_do.jsp".
  void serveList(const std::string& text) { testpics::write(served / "hubgame_do.jsp", Bytes(text.begin(), text.end())); }
  std::string icon(int i) const { return server->url("/icon" + std::to_string(i) + ".png"); }
  std::string quoted(const std::string& s) const { return "\"" + s + "\""; }
  // Counted from the client's trace and not at the server, so a request shows up as soon as it is
  // sent, even while its reply is held back. The count runs from the last clearTrace().
  int listRequests() const {
    int n = 0;
    for (const std::string& line : withoutTimes(traced({"http-get"}))) n += line.find("/hubgame_do.jsp?") != std::string::npos ? 1 : 0;
    return n;
  }
  int iconRequests() const {
    int n = 0;
    for (const std::string& line : withoutTimes(traced({"http-get"}))) n += line.find("/icon") != std::string::npos ? 1 : 0;
    return n;
  }
  // The home screen with the mode-1 badge; its tap opens the panel.
  UIDating* openPanel(int frameWidth = 960) {
    open("HomeLayer", 0, kClock, frameWidth);
    return tapMoreGames();
  }
  // Returns null when the badge is missing or the tap opened nothing. ASSERT_NE cannot be used
  // here because it needs a function returning void, hence the EXPECT_NE followed by a plain
  // check.
  UIDating* tapMoreGames() {
    UIDtBtn* dt = layer<UIDtBtn>();
    EXPECT_NE(dt, nullptr);
    if (dt == nullptr) return nullptr;
    tap(onScreen(dt->button()));
    return layer<UIDating>();
  }
  static eng::Button* button(UIDating* panel, int tag) { return eng::findWidget<eng::Button>(panel, tag); }
  // Waits in real time, running frames so that replies reach the scene. Icon downloads started by
  // a list reply are pending too and keep the loop going. After 30 seconds it gives up without a
  // failure of its own, and the checks that follow have to catch it.
  static void waitNet() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (eng::HttpClient::shared().pendingCount() > 0 && std::chrono::steady_clock::now() < until) {
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    step();
  }
  // A texture carries the path it was loaded from as its name, so comparing names tells the
  // downloaded file from the local picture.
  static bool showsIcon(const DtModel* m, const std::string& url) {
    return m != nullptr && m->shownTexture() != nullptr && m->shownTexture()->name() == DtModel::getImagePath(url);
  }
  static bool showsLocal(const DtModel* m) {
    return m != nullptr && m->shownTexture() != nullptr && m->shownTexture()->name() == m->placeholderPath;
  }
  // The calls logged after the first `from` ones: with 5 in the log and from = 3, the last two.
  // The min keeps the start iterator inside a log that is shorter than `from`.
  Lines hostSince(std::size_t from) const {
    Lines log = host.callLog();
    return Lines(log.begin() + static_cast<long>(std::min(from, log.size())), log.end());
  }

  fs::path served;
  std::unique_ptr<testnet::TestServer> server;
};

TEST_F(PanelTest, BothTabsAreBuiltFromTheirLayoutsAndNothingIsSentWithoutAServer) {
  UIDating* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(withoutTimes(traced({"layer"})).back(), "layer UIDating 0");
  EXPECT_EQ(panel->localZOrder(), UIDating::kPanelZ);
  // The first pass checks the panel as it was opened, the second the one that a tap on the second
  // tab puts in its place. The old pointer is dead after that tap, so panel is looked up again.
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    if (tab == 1) {
      const std::size_t before = host.callLog().size();
      tap(onScreen(button(panel, UIDating::kSecondTabTag)));
      EXPECT_EQ(hostSince(before), (Lines{"showOrHideAd(1001)"})) << "the new panel hides the ads again, no 1002";
      ASSERT_EQ(running()->childCount(), 4u) << "the old panel is gone";
      panel = layer<UIDating>();
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(withoutTimes(traced({"layer"})).back(), "layer UIDating 1");
    }
    EXPECT_EQ(panel->dtType, tab);
    ASSERT_NE(eng::findWidget<eng::ImageView>(panel, UIDating::kCardTag), nullptr);
    EXPECT_EQ(button(panel, UIDating::kCloseTag)->normalPath(), "gmore/dt/button3.vexth");
    EXPECT_EQ(button(panel, UIDating::kFirstTabTag)->normalPath(), tab == 0 ? "gmore/dt/button1_2.vexth" : "gmore/dt/button1_1.vexth");
    EXPECT_EQ(button(panel, UIDating::kSecondTabTag)->normalPath(), tab == 0 ? "gmore/dt/button2_1.vexth" : "gmore/dt/button2_2.vexth");
    for (int i = 0; i < UIDating::kSlotCount; ++i) {
      SCOPED_TRACE(i);
      // The slot buttons carry consecutive tags, so slot i is found at kFirstSlotTag + i.
      eng::Button* slot = button(panel, UIDating::kFirstSlotTag + i);
      ASSERT_NE(slot, nullptr);
      const std::string picture = std::string("gmore/dt/") + (tab == 0 ? UIDating::yx[i] : UIDating::xx[i]) + ".vxjpg";
      EXPECT_EQ(slot->normalPath(), picture);
      EXPECT_EQ(slot->opacity(), 1);
      EXPECT_EQ(slot->localZOrder(), 50 - i);
      DtModel* icon = panel->appIcons[i];
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(icon->placeholderPath, picture);
      EXPECT_TRUE(showsLocal(icon));
      // Icons stack above all the buttons and lower slots above higher ones: slot 9's icon at 91
      // still lies over slot 0's button at 50.
      EXPECT_EQ(icon->localZOrder(), 100 - i);
      expectNear(onScreen(icon), onScreen(slot));
      // Slots 6 and 7 are built and bound like the others but stay hidden.
      const bool shown = i != 6 && i != 7;
      EXPECT_EQ(slot->isVisible(), shown);
      EXPECT_EQ(icon->isVisible(), shown);
      // On a 4:3 screen too: every tap target on the screen.
      const Vec2 at = onScreen(slot) + Vec2{static_cast<float>(720 - 960) / 2, 0};
      // The narrow screen shifts everything left by (720 - 960) / 2 = -120. With 55 points kept
      // free on either side, a slot's centre has to lie between 175 and 785 on the 960 wide
      // screen.
      EXPECT_GE(at.x - 55, 0.0f);
      EXPECT_LE(at.x + 55, 720.0f);
    }
    // Slot 0 pulses to 1.05 in 0.9 s and back.
    advance(0.9);
    EXPECT_NEAR(panel->appIcons[0]->scale(), 1.05f, 0.005f);
    advance(0.9);
    EXPECT_NEAR(panel->appIcons[0]->scale(), 1.0f, 0.005f);
    EXPECT_NEAR(panel->appIcons[1]->scale(), 1.0f, 0.001f);
  }
  tap(onScreen(button(panel, UIDating::kSecondTabTag)));  // the tab already shown
  // The same pointer means the panel was not rebuilt, unlike a tap on the other tab.
  EXPECT_EQ(layer<UIDating>(), panel);
  EXPECT_EQ(eng::HttpClient::shared().pendingCount(), 0u);
  EXPECT_TRUE(traced({"http-get"}).empty()) << "no server: nothing is ever sent";
  EXPECT_EQ(server->totalRequests(), 0);
}

// Each case runs as a process of its own: open the panel, let the reply bind, compare every slot
// with the built-in state, tap the changed slot, then close and reopen to see whether the list is
// asked for again.
TEST_F(PanelTest, TheRepliesThatCountAndWhatEachSlotThenShowsAndSends) {
  const std::string good = "[" + record("3", quoted("com.example.three"), quoted(icon(3))) + "]";
  struct Case {
    const char* what;
    std::string base;  // the server address under the test server
    std::string list;
    int slot;                 // the first tab's slot that changes, or -1
    std::string package;      // its package then (empty: the built-in one)
    int iconShown;            // the icon it then shows, or -1 for the local picture
    bool askedAgain;          // the next panel sends another request
  };
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "[";
  for (int i = 0; i < 100; ++i) deep += "]";
  // A well-formed list whose first record would bind slot 3. The padding records only add bytes,
  // so size is the one thing that can get it refused.
  std::string huge = "[" + record("3", quoted("com.example.three"), quoted(icon(3)));
  while (huge.size() < 300 * 1024) huge += ", " + record("9", "", "");
  huge += "]";
  // The last column follows the list, not the slots. A reply that is refused or holds no records
  // leaves the list empty and is asked for again. One with records counts as received even if
  // nothing binds, as with posid 10. Positions are cut to whole numbers (3.7 lands in slot 3), and
  // posid 23 is slot 3 of the second tab.
  const Case cases[] = {
      {"2xx", "", good, 3, "com.example.three", 3, false},
      {"500 with a good list", "/bad/status/500", good, -1, "", -1, true},
      {"[]", "", "[]", -1, "", -1, true},
      {"{}", "", "{}", -1, "", -1, true},
      {"x", "", "x", -1, "", -1, true},
      {"300 KiB", "", huge, -1, "", -1, true},
      {"100 deep", "", deep, -1, "", -1, true},
      {"posid -3", "", "[" + record("-3", quoted("com.example.m3"), quoted(icon(1))) + "]", -1, "", -1, false},
      {"posid 10", "", "[" + record("10", quoted("com.example.p10"), quoted(icon(1))) + "]", -1, "", -1, false},
      {"posid 15", "", "[" + record("15", quoted("com.example.p15"), quoted(icon(1))) + "]", -1, "", -1, false},
      {"posid 23: the second tab", "", "[" + record("23", quoted("com.example.p23"), quoted(icon(1))) + "]", -1, "", -1, false},
      {"posid 3.7", "", "[" + record("3.7", quoted("com.example.p37"), quoted(icon(4))) + "]", 3, "com.example.p37", 4, false},
      {"posid 1e300", "", "[" + record("1e300", quoted("com.example.big"), quoted(icon(1))) + "]", -1, "", -1, false},
      {"posid \"3\"", "", "[" + record(quoted("3"), quoted("com.example.s3"), quoted(icon(1))) + "]", -1, "", -1, false},
      {"no members: slot 0 keeps all", "", "[{}, 7, \"x\", null]", 0, "", -1, false},
      {"wrong types", "", "[" + record("2", "5", "[\"" + icon(1) + "\"]") + "]", 2, "", -1, false},
      {"package a b/../c", "", "[" + record("4", quoted("a b/../c"), quoted(icon(5))) + "]", 4, "", 5, false},
      {"icon not http", "", "[" + record("1", quoted("com.example.one"), quoted("file:///etc/passwd")) + "]", 1,
       "com.example.one", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshProcess();
    eng::HttpClient::shared().shutdown();
    // Several cases use the same icon addresses. Without clearing both the textures and the files,
    // an icon fetched for an earlier case would be shown here without a download.
    eng::TextureCache::shared().clear();
    std::error_code ec;
    fs::remove_all(dataDir / "icons", ec);
    UIDating::resetProcessState();
    UIDating::setRunAppListServer(server->url(c.base));
    serveList(c.list);
    // Sets the request counts back to zero, so the 1 and 2 expected below belong to this case
    // alone.
    clearTrace();
    UIDating* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // The request goes out while the panel opens, before any reply has been waited for.
    EXPECT_EQ(listRequests(), 1);
    waitNet();
    panel = layer<UIDating>();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < UIDating::kSlotCount; ++i) {
      SCOPED_TRACE(i);
      const bool changed = i == c.slot;
      // An empty package in a changed slot means the record's package was turned down. For "wrong
      // types" that is slot 2, sent the number 5, which keeps its built-in name.
      const std::string package = changed && !c.package.empty() ? c.package : UIDating::builtInPackagesA[i];
      EXPECT_EQ(panel->packagesA[i], package);
      if (changed && c.iconShown >= 0) {
        EXPECT_TRUE(showsIcon(panel->appIcons[i], icon(c.iconShown)));
      } else {
        EXPECT_TRUE(showsLocal(panel->appIcons[i]));
      }
    }
    // There is nothing to tap for -1, and slots 6 and 7 are hidden.
    if (c.slot >= 0 && c.slot != 6 && c.slot != 7) {
      const std::size_t before = host.callLog().size();
      tap(onScreen(button(panel, UIDating::kFirstSlotTag + c.slot)));
      // The tap has to present the package bound now, whether it came from the list or is built
      // in.
      EXPECT_EQ(hostSince(before), (Lines{"showApp(\"" + panel->packagesA[c.slot] + "\")"}));
    }
    // Closed and opened again: a request only while the list is empty.
    tap(onScreen(button(panel, UIDating::kCloseTag)));
    ASSERT_NE(tapMoreGames(), nullptr);
    // The count includes the first request, so "[]" gives 1 + 1 = 2, while a list with records
    // stays at 1.
    EXPECT_EQ(listRequests(), c.askedAgain ? 2 : 1);
    waitNet();
  }
}

TEST_F(PanelTest, TheLaterOfTwoRecordsForASlotWinsWithOneDownload) {
  UIDating::setRunAppListServer(server->url(""));
  serveList("[" + record("2", quoted("com.example.early"), quoted(icon(1))) + ", " +
            record("22", quoted("com.example.other"), quoted(icon(8))) + ", " +
            record("2", quoted("com.example.late"), quoted(icon(2))) + "]");
  UIDating* panel = openPanel();
  waitNet();
  panel = layer<UIDating>();
  EXPECT_EQ(panel->packagesA[2], "com.example.late");
  EXPECT_TRUE(showsIcon(panel->appIcons[2], icon(2)));
  // The overtaken record's icon is never asked for, so downloads start only once all the records
  // have been gone through.
  EXPECT_EQ(server->requests("/icon1.png"), 0);
  EXPECT_EQ(server->requests("/icon8.png"), 0) << "the second tab's record waits for its tab";
  EXPECT_EQ(iconRequests(), 1);
  // The second tab binds from the list it has: no list request, its own icon.
  tap(onScreen(button(panel, UIDating::kSecondTabTag)));
  waitNet();
  panel = layer<UIDating>();
  // Record 22 belongs to the second tab's slot 2: positions from 20 on count from that tab's first
  // slot.
  EXPECT_EQ(panel->packagesB[2], "com.example.other");
  EXPECT_TRUE(showsIcon(panel->appIcons[2], icon(8)));
  EXPECT_EQ(listRequests(), 1);
}

// The /slow address holds the list back until release(), which leaves time to switch tabs while
// the request is under way.
TEST_F(PanelTest, OneListRequestAtATimeItsReplyBindsWhicheverPanelIsOpen) {
  UIDating::setRunAppListServer(server->url("/slow"));
  serveList("[" + record("21", quoted("com.example.second"), quoted(icon(6))) + "]");
  UIDating* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  tap(onScreen(button(panel, UIDating::kSecondTabTag)));  // while the list is on its way
  EXPECT_EQ(listRequests(), 1);
  server->release();
  waitNet();
  panel = layer<UIDating>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->dtType, 1);
  // Record 21 is the second tab's slot 1. The panel that sent the request is gone by now, so the
  // reply has to find the open one.
  EXPECT_EQ(panel->packagesB[1], "com.example.second");
  EXPECT_TRUE(showsIcon(panel->appIcons[1], icon(6)));
  EXPECT_EQ(listRequests(), 1);
}

TEST_F(PanelTest, APanelClosedBeforeTheReplyLeavesTheListForTheNext) {
  UIDating::setRunAppListServer(server->url("/slow"));
  serveList("[" + record("5", quoted("com.example.five"), quoted(icon(5))) + "]");
  UIDating* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  const std::size_t before = host.callLog().size();
  tap(onScreen(button(panel, UIDating::kCloseTag)));
  EXPECT_EQ(hostSince(before), (Lines{"showOrHideAd(1002)"}));
  EXPECT_EQ(layer<UIDating>(), nullptr);
  server->release();
  waitNet();
  // The reply was stored although no panel was open to take it. The list belongs to the class, not
  // to a panel.
  EXPECT_EQ(UIDating::netAppList.size(), 1u);
  panel = tapMoreGames();
  ASSERT_NE(panel, nullptr);
  waitNet();
  EXPECT_EQ(panel->packagesA[5], "com.example.five");
  EXPECT_TRUE(showsIcon(panel->appIcons[5], icon(5)));
  EXPECT_EQ(listRequests(), 1);
}

TEST_F(PanelTest, ASlotTapPresentsItsAppWithOneQuickPulse) {
  UIDating* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  // The slow pulse is still growing at this point, so the tap on slot 0 has to replace a running
  // pulse. Slots 3 and 9 start at rest.
  advance(0.5);  // slot 0 in the middle of its pulse
  for (int slot : {0, 3, 9}) {
    SCOPED_TRACE(slot);
    DtModel* icon = panel->appIcons[slot];
    const std::size_t before = host.callLog().size();
    tap(onScreen(button(panel, UIDating::kFirstSlotTag + slot)));
    EXPECT_EQ(hostSince(before), (Lines{"showApp(\"" + std::string(UIDating::builtInPackagesA[slot]) + "\")"}));
    // The clock is read after the tap, so one frame is taken off to count the pulse from the frame
    // before.
    const double start = eng::clock::now() - kFrame;
    // Runs to a time measured from start, so the waits do not add up their rounding. The 1e-6
    // keeps a clock reading a hair under t from costing an extra frame.
    auto runTo = [&](double t) {
      while (eng::clock::now() - start < t - 1e-6) step();
    };
    runTo(0.2);
    EXPECT_NEAR(icon->scale(), 1.1f, 0.01f);
    runTo(0.4);
    EXPECT_NEAR(icon->scale(), 1.0f, 0.01f);
    // If slot 0's slow pulse had resumed at 0.4 s, it would have peaked at 1.3 s and still be near
    // 1.04 here, far outside the 0.001 allowed.
    runTo(1.5);
    EXPECT_NEAR(icon->scale(), 1.0f, 0.001f) << "no pulse after it";
  }
}

TEST_F(PanelTest, CloseAndBackCloseThePanelOnlyAndItTakesEveryTouch) {
  UIDating* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  // The card covers the start button: its tap stays on the panel.
  tap({480, 72});
  // Gives a level time to open, had the tap reached the start button below.
  advance(1.0);
  EXPECT_EQ(layer<UIDating>(), panel);
  EXPECT_TRUE(standInLevels["LevelLayer"].empty());
  tap({130, 40});  // between the card's tiles, over the pastel: nothing either
  EXPECT_EQ(layer<UIDating>(), panel);

  std::size_t before = host.callLog().size();
  backKey();
  EXPECT_EQ(hostSince(before), (Lines{"showOrHideAd(1002)"})) << "the back key closes the panel, no exit";
  EXPECT_EQ(layer<UIDating>(), nullptr);
  // Opening it again shows that the badge still works after the back key, and gives the close
  // button a panel of its own to close.
  ASSERT_NE(tapMoreGames(), nullptr);
  before = host.callLog().size();
  tap(onScreen(button(layer<UIDating>(), UIDating::kCloseTag)));
  EXPECT_EQ(hostSince(before), (Lines{"showOrHideAd(1002)"}));
  EXPECT_EQ(layer<UIDating>(), nullptr);
  before = host.callLog().size();
  backKey();
  EXPECT_EQ(hostSince(before), (Lines{"backButtonClicked()"})) << "without the panel the back key exits";
}

// The address check is a static function of its text, so no scene or server is needed. An empty
// result means that no request is made.
TEST(PanelServer, OnlyAPlainWebServerIsAskedForTheList) {
  const std::string path = "/hubgame_do.jsp?Action=getMore&ArgLen=2&Arg2=0&Arg1=0";
  struct Case {
    std::string server, address;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8000", "http://127.0.0.1:8000" + path},
      {"https://apps.example.com/promo", "https://apps.example.com/promo" + path},
      {"https://apps.example.com/", "https://apps.example.com" + path},
      {"ftp://apps.example.com", ""},
      {"http://", ""},
      {"http://:80", ""},
      {"http://a.example:99999", ""},
      {"http://a.example:8x", ""},
      {"http://user@a.example", ""},
      {"http://a.example/?x=1", ""},
      {"http://a.example/#top", ""},
      {"http://a.example/a b", ""},
      {"http://a.example/\n", ""},
      {"HTTP://a.example", ""},
      {"http://a.example/" + std::string(399 - 17 - path.size(), 'p'), "http://a.example/" + std::string(399 - 17 - path.size(), 'p') + path},
      {"http://a.example/" + std::string(400 - 17 - path.size(), 'p'), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UIDating::appListAddress(c.server), c.address) << c.server;
  // Index 14 is the 399 character case by its position in the table. A case added above it moves
  // the index.
  EXPECT_EQ(UIDating::appListAddress(cases[14].server).size(), 399u);
}

}  // namespace
