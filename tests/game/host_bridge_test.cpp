// Host calls: class paths and signatures, the answers read, and every fallback when the host
// lacks a method.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "game_env.h"

namespace {

using Lines = std::vector<std::string>;

// Fixture that keeps a copy of what the engine logs while a test runs, so that a fallback can be
// recognised by its message as well as by its result.
class HostBridgeTest : public GameEnv {
 protected:
  void SetUp() override {
    GameEnv::SetUp();
    // The sink is handed a view, so the text is copied into a string that outlasts the call.
    eng::setLogSink([this](eng::LogLevel, std::string_view line) { logLines.emplace_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture. It has to go before the fixture does, or the next
    // log line would be written into a destroyed vector.
    eng::setLogSink(nullptr);
    GameEnv::TearDown();
  }
  // Looks for the text anywhere in a line, so a prefix or suffix added by the logger does not
  // matter.
  bool logged(std::string_view text) const {
    for (const std::string& line : logLines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  Lines logLines;
};

TEST_F(HostBridgeTest, CallsGoToTheRightClassWithTheirSignatures) {
  host.answers["getOpenday"] = 20270101;
  host.answers["getPkgType"] = 2;
  host.answers["IsShowCommAgent"] = 0;
  EXPECT_EQ(HostBridge::getOpenday(), 20270101);
  EXPECT_EQ(HostBridge::getPkgType(), 2);
  EXPECT_EQ(HostBridge::IsShowCommAgent(), 0);
  HostBridge::showApp("QNB_APP");
  // The method's signature is (I)V, which returns nothing, so this true cannot be an answer from
  // the host: it says that the method was found.
  EXPECT_TRUE(HostBridge::info(1002));

  ASSERT_EQ(host.calls.size(), 5u);
  EXPECT_EQ(host.calls[0].classPath, "com/qh/sdk/HarborUtil");
  EXPECT_EQ(host.calls[0].signature, "()I");
  EXPECT_EQ(host.calls[3].signature, "(Ljava/lang/String;)V");
  EXPECT_EQ(host.calls[4].classPath, "com/quenby/kcDiner/TinkerActivity");
  EXPECT_EQ(host.calls[4].signature, "(I)V");
  EXPECT_EQ(host.callLog(),
            (Lines{"getOpenday()", "getPkgType()", "IsShowCommAgent()", "showApp(\"QNB_APP\")", "info(1002)"}));
}

TEST_F(HostBridgeTest, EveryMissingMethodFallsBackWithItsLogLine) {
  struct Case {
    const char* method;
    // Void methods are wrapped to return 0, so that they fit the same table as those that answer.
    std::function<int()> call;  // the result the caller goes on with
    int fallback;
    const char* logLine;
  };
  const Case cases[] = {
      {"getOpenday", [] { return HostBridge::getOpenday(); }, 0, "jni-java: getShowTime method not exist!"},
      {"getPkgType", [] { return HostBridge::getPkgType(); }, 0, "jni-java: getPkgType method not exist!"},
      {"IsShowCommAgent", [] { return HostBridge::IsShowCommAgent(); }, 1,
       "jni-java: IsShowCommAgent method not exist!"},
      {"disableExitDialog", [] { HostBridge::disableExitDialog(1); return 0; }, 0,
       "jni-java: disableExitDialog method not exist!"},
      {"showApp", [] { HostBridge::showApp("QNB_APP"); return 0; }, 0, "jni-java: showApp method not exist!"},
      {"showOrHideAd", [] { HostBridge::showOrHideAd(1001); return 0; }, 0,
       "jni-java: showOrHideAd method not exist!"},
      {"showPrivcyDlg", [] { HostBridge::showPrivcyDlg(1); return 0; }, 0,
       "jni-java: showPrivcyDlg method not exist!"},
      {"showCommAgent", [] { HostBridge::showCommAgent(0); return 0; }, 0,
       "jni-java: showCommAgent method not exist!"},
  };
  // Answers that differ from every fallback, so a fallback cannot pass by accident.
  host.answers = {{"getOpenday", 7}, {"getPkgType", 7}, {"IsShowCommAgent", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The assignment replaces the whole set, so exactly one method is lacking in each round and
    // the others still answer.
    host.missing = {c.method};
    logLines.clear();
    host.clear();
    EXPECT_EQ(c.call(), c.fallback);
    EXPECT_TRUE(logged(c.logLine)) << c.logLine;
    // A call to a missing method is recorded too, which is how a second attempt would show up
    // here.
    ASSERT_EQ(host.calls.size(), 1u) << "one lookup, no retry";
    EXPECT_EQ(host.calls[0].method, c.method);
  }
}

TEST_F(HostBridgeTest, AdWithoutInfoMethodExitsTheGame) {
  host.missing = {"info"};
  GameData::showAd(1002);
  // The failed ad call stays in the log ahead of the exit it leads to, so the list checks the
  // order as well.
  EXPECT_EQ(host.callLog(), (Lines{"info(1002)", "backButtonClicked()"}));
  EXPECT_TRUE(logged("jni-java: info method not exist!"));

  host.clear();
  host.missing = {};
  GameData::showAd(1);
  EXPECT_EQ(host.callLog(), (Lines{"info(1)"})) << "a host with the method does not exit";
}

TEST_F(HostBridgeTest, ExitWithoutTheHostsExitMethodEndsTheMainLoop) {
  // The director is shared between tests, so an end left over from an earlier one is wiped before
  // hasEnded() is read.
  eng::director().reset();
  GameData::ExitGame();
  EXPECT_FALSE(eng::director().hasEnded()) << "the host runs its own exit procedure";

  host.missing = {"backButtonClicked"};
  GameData::ExitGame();
  EXPECT_TRUE(eng::director().hasEnded());
  EXPECT_TRUE(logged("jni-java: backButtonClicked method not exist!"));

  // An ad without either method: the ad falls back to the exit, the exit to the loop's end.
  eng::director().reset();
  host.clear();
  host.missing = {"info", "backButtonClicked"};
  GameData::showAd(1001);
  EXPECT_EQ(host.callLog(), (Lines{"info(1001)", "backButtonClicked()"}));
  EXPECT_TRUE(eng::director().hasEnded());
  eng::director().reset();
}

// The description has three forms: a call without an answer stands alone, an integer answer
// follows an arrow, and a missing method is marked as such.
TEST_F(HostBridgeTest, TraceDescribesCallsAnswersAndMissingMethods) {
  Lines traced;
  HostBridge::setCallObserver(
      [&](const HostCall& call, std::optional<int> answer) { traced.push_back(HostBridge::describe(call, answer)); });
  host.missing = {"getPkgType"};
  host.answers["getOpenday"] = 20270101;
  HostBridge::info(1002);
  HostBridge::getOpenday();
  HostBridge::getPkgType();
  HostBridge::showApp("com.example.app");
  // The observer refers to the local list, so it is removed before that list goes out of scope.
  HostBridge::setCallObserver(nullptr);
  EXPECT_EQ(traced, (Lines{"info(1002)", "getOpenday() -> 20270101", "getPkgType() missing",
                           "showApp(\"com.example.app\")"}));
}

}  // namespace
