// The desktop host as the game binary sets it up from its command line: the options leave methods
// out and set the answers, so every fallback of the host bridge can be seen from outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/game_data.h"
#include "core/host_bridge.h"
#include "desktop/desktop_host.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {

class DesktopHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::setLogSink([this](eng::LogLevel, std::string_view line) { logs.emplace_back(line); });
    eng::director().reset();
    HostBridge::setHost(&host);
  }
  void TearDown() override {
    HostBridge::setHost(nullptr);
    eng::director().reset();
    eng::setLogSink(nullptr);
  }
  void configure(const std::vector<std::string>& args) {
    std::string error;
    auto line = parseCommandLine(args, &error);
    ASSERT_TRUE(line) << error;
    host.configure(*line);
  }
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
  EXPECT_FALSE(logged("not exist"));
  EXPECT_FALSE(eng::director().hasEnded());
  HostBridge::backButtonClicked();
  EXPECT_TRUE(eng::director().hasEnded()) << "the desktop host's exit ends the game";
}

TEST_F(DesktopHostTest, OptionsSetTheAnswersAndLeaveMethodsOut) {
  configure({"--host-openday", "20270101", "--host-pkg-type", "2", "--host-comm-agent", "0"});
  EXPECT_EQ(HostBridge::getOpenday(), 20270101);
  EXPECT_EQ(HostBridge::getPkgType(), 2);
  EXPECT_EQ(HostBridge::IsShowCommAgent(), 0);

  // Missing methods: the bridge falls back, whatever answer was set.
  configure({"--host-missing", "getOpenday,IsShowCommAgent,info", "--host-openday", "20270101",
             "--host-pkg-type", "2", "--host-comm-agent", "0"});
  EXPECT_EQ(HostBridge::getOpenday(), 0);
  EXPECT_TRUE(logged("jni-java: getShowTime method not exist!"));
  EXPECT_EQ(HostBridge::getPkgType(), 2);
  EXPECT_EQ(HostBridge::IsShowCommAgent(), 1);
  EXPECT_TRUE(logged("jni-java: IsShowCommAgent method not exist!"));
  // Without info an ad exits through the host, whose exit ends the game.
  GameData::showAd(1002);
  EXPECT_TRUE(logged("jni-java: info method not exist!"));
  EXPECT_TRUE(eng::director().hasEnded());
}

}  // namespace
