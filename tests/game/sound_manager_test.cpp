// The sound manager under the two switches, and the host's sound switch.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/sound_manager.h"
#include "engine/widget.h"
#include "game_env.h"

namespace {

using Ops = std::vector<std::string>;

class SoundTest : public GameEnv {
 protected:
  void SetUp() override {
    GameEnv::SetUp();
    data = GameData::sharedGameData();  // first start: music and sound on
    sound = SoundManager::sharedSoundManager();
  }
  GameData* data = nullptr;
  SoundManager* sound = nullptr;
};

// Calls the JNI entry point directly, with null for the environment and the class, so these tests
// need it to work from the flag alone: 0 pauses, 1 resumes.
void controlSound(int flag) { Java_com_quenby_kcDiner_TinkerActivity_ControlSound(nullptr, nullptr, flag); }

TEST_F(SoundTest, EffectSwitchOffSilencesEveryEffectButNotTheMusic) {
  data->setSound(false);
  sound->playEffectSound("snd/wel/w0.wav");
  sound->playEffectSound("snd/eft/walk.mp3");
  sound->playBackgroundMusic("snd/bg.mp3");
  EXPECT_EQ(audioOps(), (Ops{"music snd/bg.mp3"}));
  // The music call is the sole entry in the log, since both effects before it left none, so
  // front() is that call; it loops although no loop argument was passed.
  EXPECT_TRUE(audio->calls().front().loop);

  data->setSound(true);
  sound->playEffectSound("snd/wel/w1.wav");
  EXPECT_EQ(audioOps().back(), "effect snd/wel/w1.wav");
  EXPECT_FALSE(audio->calls().back().loop);
}

TEST_F(SoundTest, MusicSwitchOffBlocksPlayAndHostResume) {
  sound->playBackgroundMusic("snd/bg.mp3");
  data->setBackGroundMusic(false);
  // Clearing after the switch is turned off leaves only what the two play calls and the host's
  // pause and resume add.
  audio->clear();
  sound->playBackgroundMusic("snd/bg.mp3");
  sound->playBackgroundMusic("snd/bg.mp3", false);
  controlSound(0);
  controlSound(1);
  // Both entries come from controlSound(0). The two play calls add nothing, and neither does
  // controlSound(1), which with music on would log effects-resume and music-resume.
  EXPECT_EQ(audioOps(), (Ops{"music-pause", "effects-stop"}));
  EXPECT_FALSE(sound->isBackGroundPlaying());
}

TEST_F(SoundTest, HostPauseStopsEffectsAndResumeBringsBackOnlyTheMusic) {
  sound->playBackgroundMusic("snd/bg.mp3");
  sound->playEffectSound("snd/order/o0.wav");
  audio->clear();
  // The host calls its switch from a thread of its own.
  std::thread([] { controlSound(0); }).join();
  EXPECT_FALSE(sound->isBackGroundPlaying());
  // Joining before the log is read means the host's call has returned by then, so the order
  // checked below does not depend on thread timing.
  std::thread([] { controlSound(1); }).join();
  EXPECT_EQ(audioOps(), (Ops{"music-pause", "effects-stop", "effects-resume", "music-resume"}));
  EXPECT_TRUE(sound->isBackGroundPlaying());
}

TEST_F(SoundTest, HostResumeBeforeTheStoreIsLoadedPlaysNothing) {
  GameData::purge();
  controlSound(1);
  EXPECT_TRUE(audioOps().empty());
}

TEST_F(SoundTest, EffectPathsUpToNinetyNineCharacters) {
  std::string longest = "snd/" + std::string(91, 'a') + ".wav";  // 99 characters
  ASSERT_EQ(longest.size(), 99u);
  sound->playEffectSound(longest.c_str());
  // One character over the limit, 100 in all, drops the effect whole: the log holds the
  // 99-character path alone, with no shortened second entry.
  sound->playEffectSound((longest + "x").c_str());
  EXPECT_EQ(audioOps(), (Ops{"effect " + longest}));
}

TEST_F(SoundTest, MusicRefreshWithToggleFlipsWritesShowsAndPlays) {
  auto button = eng::Button::create("comm/musicOn.vexth");
  data->refreshMusicSts(true, button.get(), "snd/bg.mp3");
  EXPECT_FALSE(data->getBackGroundMusic());
  EXPECT_EQ(button->normalPath(), "comm/musicOff.vexth");
  data->refreshMusicSts(false, button.get(), "snd/bg.mp3");  // no toggle: only shows
  data->refreshMusicSts(true, button.get(), "snd/bg.mp3");
  EXPECT_TRUE(data->getBackGroundMusic());
  EXPECT_EQ(button->normalPath(), "comm/musicOn.vexth");
  // One entry per refresh: the toggle to off stops the music, the refresh without a toggle finds
  // it still off and stops it again, and the toggle back to on plays it.
  EXPECT_EQ(audioOps(), (Ops{"music-stop", "music-stop", "music snd/bg.mp3"}));
  freshProcess();
  EXPECT_TRUE(GameData::sharedGameData()->getBackGroundMusic()) << "each toggle reached the store";
}

}  // namespace
