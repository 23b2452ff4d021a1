// The desktop host as the game binary sets it up from its command line: the options leave methods
// out and set the answers, so every fallback of the host bridge can be seen from outside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/trace.h"
#include "core/game_data.h"
#include "core/host_bridge.h"
#include "desktop/desktop_host.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {

// Puts a headless DesktopHost behind HostBridge for one test and keeps the engine's log lines. The
// tests call HostBridge's static methods and judge by the answers, the log and the director's
// state.
class DesktopHostTest : public ::testing::Test {
 protected:
  // The director is shared by the tests of one process, so it is reset here: an end left over from
  // an earlier test would make hasEnded() true from the start.
  void SetUp() override {
    eng::setLogSink([this](eng::LogLevel, std::string_view line) { logs.emplace_back(line); });
    eng::director().reset();
    HostBridge::setHost(&host);
  }
  // The bridge and the log sink point into this fixture, so both are cleared before its members
  // are destroyed.
  void TearDown() override {
    HostBridge::setHost(nullptr);
    eng::director().reset();
    eng::setLogSink(nullptr);
  }
  // May be called again within a test to try other options. ASSERT_TRUE returns from this helper
  // alone; the test that called it goes on.
  void configure(const std::vector<std::string>& args) {
    std::string error;
    auto line = parseCommandLine(args, &error);
    ASSERT_TRUE(line) << error;
    host.configure(*line);
  }
  // Matches part of a line. Nothing clears the lines between steps, so a check that a text is
  // absent covers the whole test so far.
  bool logged(std::string_view text) const {
    for (const std::string& l : logs) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  DesktopHost host{false, {"privacy text", "agreement text"}};
  std::vector<std::string> logs;
};

TEST_F(DesktopHostTest, WithoutOptionsEveryMethodAnswersWithTheDefaults) {
  configure({});
  EXPECT_EQ(HostBridge::getOpenday(), 0);
  EXPECT_EQ(HostBridge::getPkgType(), 0);
  EXPECT_EQ(HostBridge::IsShowCommAgent(), 1);
  HostBridge::showPrivcyDlg(1);
  EXPECT_TRUE(logged("host: showPrivcyDlg(1)"));
  // Covers the four bridge calls above at once, since a missing method logs that it does not
  // exist.
  EXPECT_FALSE(logged("not exist"));
  EXPECT_FALSE(eng::director().hasEnded());
  HostBridge::backButtonClicked();
  EXPECT_TRUE(eng::director().hasEnded()) << "the desktop host's exit ends the game";
}

TEST_F(DesktopHostTest, OptionsSetTheAnswersAndLeaveMethodsOut) {
  // The values differ from the defaults 0, 0 and 1, so an option without effect would show.
  configure({"--host-openday", "20270101", "--host-pkg-type", "2", "--host-comm-agent", "0"});
  EXPECT_EQ(HostBridge::getOpenday(), 20270101);
  EXPECT_EQ(HostBridge::getPkgType(), 2);
  EXPECT_EQ(HostBridge::IsShowCommAgent(), 0);

  // Missing methods: the bridge falls back, whatever answer was set.
  configure({"--host-missing", "getOpenday,IsShowCommAgent,info", "--host-openday", "20270101",
             "--host-pkg-type", "2", "--host-comm-agent", "0"});
  EXPECT_EQ(HostBridge::getOpenday(), 0);
  EXPECT_TRUE(logged("jni-java: getShowTime method not exist!"));
  // getPkgType is not in the missing list, so it still gives the 2 that was set.
  EXPECT_EQ(HostBridge::getPkgType(), 2);
  EXPECT_EQ(HostBridge::IsShowCommAgent(), 1);
  EXPECT_TRUE(logged("jni-java: IsShowCommAgent method not exist!"));
  // Without info an ad exits through the host, whose exit ends the game.
  GameData::showAd(1002);
  EXPECT_TRUE(logged("jni-java: info method not exist!"));
  EXPECT_TRUE(eng::director().hasEnded());
}

// ---- The grown-up gate before showApp --------------------------------------------------------

// A grown-up at the gate: reads the question, presses the right answer, a wrong one or Cancel.
struct GateAnswerer {
  enum class Press { Right, Wrong, Cancel, NoBox } press = Press::Right;
  // The answerer outlives the hosts a test makes, so a test with several cases sets this back to 0
  // after each.
  int asked = 0;
  std::vector<std::string> lastButtons;
  // Returns the index of the button to press, or nullopt for none. The product is worked out from
  // the question's own text: "how much is 7 times 8?" gives "56", which is then looked for among
  // the labels. The checks are EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  std::optional<int> operator()(const std::string&, const std::string& text, const std::vector<std::string>& buttons) {
    ++asked;
    lastButtons = buttons;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, std::regex("how much is ([3-9]) times ([3-9])\\?"))) << text;
    const std::string right = m.empty() ? "" : std::to_string(std::stoi(m[1]) * std::stoi(m[2]));
    EXPECT_EQ(buttons.size(), 5u);
    EXPECT_EQ(buttons.back(), "Cancel");
    // Stops before the last button, so that Wrong picks a wrong number and not Cancel.
    for (int i = 0; i + 1 < static_cast<int>(buttons.size()); ++i) {
      const bool isRight = buttons[static_cast<std::size_t>(i)] == right;
      if ((press == Press::Right && isRight) || (press == Press::Wrong && !isRight)) return i;
    }
    if (press == Press::NoBox) return std::nullopt;
    return static_cast<int>(buttons.size()) - 1;
  }
};

// Adds what a gate test watches: the scripted grown-up, the URLs opened, the notices shown and a
// real trace file. The base class's host stays behind the bridge until makeHost puts its own
// there.
class GateTest : public DesktopHostTest {
 protected:
  void SetUp() override {
    DesktopHostTest::SetUp();
    // The process id keeps test processes that run at the same time off each other's file.
    tracePath = std::filesystem::temp_directory_path() / ("tk-gate-trace-" + std::to_string(::getpid()) + ".txt");
    trace::open(tracePath.string());
  }
  void TearDown() override {
    trace::close();
    std::filesystem::remove(tracePath);
    DesktopHostTest::TearDown();
  }
  // A window's host (or a headless one) with the grown-up, the browser and the box recorded.
  void makeHost(bool interactive, const std::vector<std::string>& args) {
    // Destroys the host of an earlier call, which the bridge points to until setHost below, so
    // nothing in between may go through HostBridge.
    windowHost = std::make_unique<DesktopHost>(interactive, DesktopHostTexts{"p", "a"});
    // Calls grownUp through this instead of handing over a copy, so that a test can change press
    // and read asked after the host is made.
    windowHost->setChooser([this](const std::string& title, const std::string& text, const std::vector<std::string>& b) {
      return grownUp(title, text, b);
    });
    windowHost->setOpener([this](const std::string& url) { opened.push_back(url); });
    windowHost->setNotice([this](const std::string&, const std::string& text) { notices.push_back(text); });
    std::string error;
    auto line = parseCommandLine(args, &error);
    ASSERT_TRUE(line) << error;
    windowHost->configure(*line);
    HostBridge::setHost(windowHost.get());
  }
  // Cuts off the first word of a line and keeps the gate and open lines: "12 gate showApp passed"
  // gives "gate showApp passed". The file grows through the whole test, across all its hosts.
  std::vector<std::string> tracedLines() const {
    std::ifstream in(tracePath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      const std::string rest = line.substr(line.find(' ') + 1);
      if (rest.starts_with("gate ") || rest.starts_with("open ")) lines.push_back(rest);
    }
    return lines;
  }

  std::filesystem::path tracePath;
  std::unique_ptr<DesktopHost> windowHost;
  GateAnswerer grownUp;
  std::vector<std::string> opened, notices;
};

TEST_F(GateTest, OnlyAGrownUpsRightAnswerOpensThePageWithTheNameEncoded) {
  struct Case {
    GateAnswerer::Press press;
    bool opens;
  };
  const Case cases[] = {{GateAnswerer::Press::Right, true},
                        {GateAnswerer::Press::Wrong, false},
                        {GateAnswerer::Press::Cancel, false},
                        {GateAnswerer::Press::NoBox, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.press));
    // The %2F shows that the name goes into %s while other percent signs stay as they are.
    makeHost(true, {"--host-store-page", "https://store.example/apps?id=%s&x=%2F"});
    grownUp.press = c.press;
    opened.clear();
    HostBridge::showApp("com.example.tinker.blocks");
    EXPECT_EQ(grownUp.asked, 1);
    grownUp.asked = 0;
    if (c.opens) {
      EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/apps?id=com.example.tinker.blocks&x=%2F"}));
    } else {
      EXPECT_TRUE(opened.empty());
    }
    EXPECT_TRUE(notices.empty());
  }
  // One trace holds the four cases in order: the passed gate is followed by its open line, a
  // refused one by no such line.
  EXPECT_EQ(tracedLines(), (std::vector<std::string>{"gate showApp passed",
                                                     "open https://store.example/apps?id=com.example.tinker.blocks&x=%2F",
                                                     "gate showApp refused", "gate showApp refused", "gate showApp refused"}));
  // The four answers differ from each other.
  std::vector<std::string> answers(grownUp.lastButtons.begin(), grownUp.lastButtons.end() - 1);
  // std::unique finds equal neighbours only, hence the sort; it returns the end when no answer
  // appears twice.
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(std::unique(answers.begin(), answers.end()), answers.end());
}

TEST_F(GateTest, WithoutAStorePageAPassedGateNamesThePageAPhoneWouldShow) {
  makeHost(true, {});
  HostBridge::showApp("QNB_APP");
  EXPECT_TRUE(opened.empty());
  // ASSERT, since notices[0] below needs an element.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("more-games page"), std::string::npos) << notices[0];
}

TEST_F(GateTest, ABadNameNeverReachesTheGate) {
  // The gate is set to pass, so the name check alone can keep the page shut.
  makeHost(true, {"--host-gate", "pass", "--host-store-page", "https://store.example/%s"});
  // The length 3 keeps the NUL inside the string; without it the name would be a plain "a". The
  // 256 letters are one more than the longest name allowed.
  const std::string bad[] = {"", "a b", "../etc", "com.example/x", "x?y=1", "qnb_app\n", std::string(256, 'a'),
                             std::string("a\0b", 3), "\xC3\xA9t\xC3\xA9"};
  for (const std::string& name : bad) HostBridge::showApp(name);
  EXPECT_EQ(grownUp.asked, 0);
  EXPECT_TRUE(opened.empty());
  // asked would be 0 anyway with a gate that passes unasked. The missing gate line is what shows
  // that the names were stopped before it.
  EXPECT_TRUE(tracedLines().empty());
  EXPECT_TRUE(logged("showApp refused: not a package name"));
  HostBridge::showApp(std::string(255, 'a'));  // the longest name
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(GateTest, TheGateOptionAndHeadlessRuns) {
  struct Case {
    bool interactive;
    std::vector<std::string> args;
    int asked;
    bool passed;
    std::size_t opened;
  };
  const Case cases[] = {
      {true, {}, 1, true, 1},                        // a window asks
      {true, {"--host-gate", "pass"}, 0, true, 1},   // passes unasked
      {true, {"--host-gate", "refuse"}, 0, false, 0},
      {false, {}, 0, false, 0},                      // headless refuses
      {false, {"--host-gate", "pass"}, 0, true, 0},  // headless passes, traces, never opens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.interactive << " " << (c.args.empty() ? "" : c.args[1]));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--host-store-page", "http://127.0.0.1/%s"});
    makeHost(c.interactive, args);
    opened.clear();
    // The trace still holds the earlier cases' lines, so they are counted here and dropped before
    // the comparison.
    const std::size_t before = tracedLines().size();
    HostBridge::showApp("QNB_APP");
    EXPECT_EQ(grownUp.asked, c.asked);
    grownUp.asked = 0;
    EXPECT_EQ(opened.size(), c.opened);
    std::vector<std::string> lines = tracedLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    EXPECT_EQ(lines, c.passed ? (std::vector<std::string>{"gate showApp passed", "open http://127.0.0.1/QNB_APP"})
                              : (std::vector<std::string>{"gate showApp refused"}));
  }
}

TEST_F(GateTest, TheGateDrawsNothingFromTheGamesGenerator) {
  auto draws = [] {
    std::vector<int> v;
    for (int i = 0; i < 5; ++i) v.push_back(std::rand());
    return v;
  };
  makeHost(true, {});
  // The same seed gives the same five numbers, so a std::rand() call in the gate would shift the
  // second draw and show. asked must be 1, or the comparison would prove nothing.
  std::srand(42);
  const std::vector<int> without = draws();
  std::srand(42);
  HostBridge::showApp("QNB_APP");
  EXPECT_EQ(grownUp.asked, 1);
  EXPECT_EQ(draws(), without);
}

TEST(StorePageOption, OneSlotAndAWebAddress) {
  for (const char* good : {"https://x.example/%s", "http://127.0.0.1:8000/app/%s?ref=tk%20a"}) {
    std::string error;
    EXPECT_TRUE(parseCommandLine({"--host-store-page", good}, &error)) << good;
  }
  // In turn: no slot, two slots, not a web address, then three with a percent sign that is neither
  // the slot nor an escape such as %20.
  for (const char* bad : {"https://x.example/", "https://x.example/%s/%s", "file:///%s", "https://x.example/%d%s",
                          "https://x.example/%s %n", "https://x.example/%"}) {
    std::string error;
    EXPECT_FALSE(parseCommandLine({"--host-store-page", bad}, &error)) << bad;
  }
  std::string error;
  EXPECT_FALSE(parseCommandLine({"--host-gate", "maybe"}, &error));
  EXPECT_FALSE(parseCommandLine({"--more-games-mode", "2"}, &error));
}

}  // namespace
