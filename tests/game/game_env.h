// A fresh "process" for a game test: an empty writable directory and settings store, no
// GameData yet, a recording audio engine and a recording host that has every method.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "core/host_bridge.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "promo/more_games_button.h"
#include "promo/promo_panel.h"
#include "promo/remote_icon.h"

class GameEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir = std::filesystem::temp_directory_path() /
              ("tk-game-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
               std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    eng::files::setWritableDir(dataDir.string());
    freshProcess();
    auto recording = std::make_unique<eng::RecordingAudio>();
    audio = recording.get();
    eng::setAudio(std::move(recording));
    HostBridge::setHost(&host);
  }

  void TearDown() override {
    HostBridge::setHost(nullptr);
    eng::setAudio(nullptr);
    GameData::purge();
    eng::Settings::resetShared();
    std::filesystem::remove_all(dataDir);
  }

  // As if the game started again: the store is read from its file, GameData loads anew, the host
  // has not been asked anything yet.
  void freshProcess() {
    GameData::purge();
    UIDtBtn::resetProcessState();
    DtModel::resetProcessState();
    UIDating::resetProcessState();
    eng::Settings::resetShared();
  }

  // The audio calls as "op path" texts ("music snd/bg.mp3", "effects-stop").
  std::vector<std::string> audioOps() const {
    std::vector<std::string> ops;
    for (const eng::RecordingAudio::Call& call : audio->calls()) {
      ops.push_back(call.path.empty() ? call.op : call.op + " " + call.path);
    }
    return ops;
  }

  std::string dataDirText() { return dataDir.string(); }

  std::filesystem::path dataDir;
  eng::RecordingAudio* audio = nullptr;
  RecordingHost host;
};
