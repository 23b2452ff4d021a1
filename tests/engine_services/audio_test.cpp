// Audio engines: the recording backend's log and state, and the SDL mixer backend on the dummy
// audio driver, including its silent fallback when no device opens.
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/clock.h"
#include "support.h"

using eng::AudioEngine;
using eng::RecordingAudio;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// A mono 16-bit PCM WAV file of the given length, a quiet square wave.
std::string wavFile(int milliseconds) {
  const std::uint32_t rate = 22050;
  // Multiplying before dividing keeps the integer result exact for the lengths used here: 200 ms
  // gives 22050 * 200 / 1000 = 4410 samples, and 3000 ms gives 66150.
  const std::uint32_t samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
  std::string out;
  // WAV numbers are little-endian. Shifting the lowest byte out first gives that order whatever
  // the byte order of the host.
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff)); };
  auto u16 = [&](std::uint16_t v) { out.push_back(static_cast<char>(v & 0xff)); out.push_back(static_cast<char>(v >> 8)); };
  out += "RIFF";
  // The RIFF size counts what follows this field: 36 more header bytes and two bytes per sample.
  // For 200 ms that is 36 + 8820 = 8856.
  u32(36 + samples * 2);
  out += "WAVEfmt ";
  // The format chunk is 16 bytes long: PCM, one channel, the sample rate, bytes per second, two
  // bytes per sample frame, 16 bits. This layout puts the channel count at offset 22, the sample
  // rate at 24 and the data size at 40, which the header test below relies on when it patches the
  // file.
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  out += "data";
  u32(samples * 2);
  // Fifty samples at -1024 (0xfc00 as a signed 16-bit value), then fifty at +1024, so one period
  // is 100 samples, or 220.5 Hz.
  for (std::uint32_t i = 0; i < samples; ++i) u16((i / 50) % 2 ? 0x0400 : 0xfc00);
  return out;
}

// The engine clock is moved by hand, so the logged times can be compared exactly: 0, then 0.5,
// then 0.5 + 0.25 = 0.75.
TEST(RecordingAudio, LogsEveryCallWithTheEngineTime) {
  eng::clock::reset();
  RecordingAudio audio;
  audio.playMusic("snd/bg.mp3", true);
  eng::clock::advance(0.5);
  // Effect ids count from 1, and the music started before does not use one up.
  EXPECT_EQ(audio.playEffect("snd/eft/walk.mp3", false, 1.0f, 0.0f, 0.5f), 1);
  EXPECT_EQ(audio.playEffect("snd/ci/1-2.mp3", true, 1.0f, 0.0f, 1.0f), 2);
  eng::clock::advance(0.25);
  audio.setMusicVolume(0.3f);
  audio.pauseMusic();
  audio.stopAllEffects();
  audio.preloadEffect("snd/x.wav");

  struct Expected {
    double time;
    const char* op;
    const char* path;
    bool loop;
    float value;
  };
  // The value column holds the last argument of an effect call, 0.5 and 1.0 here, or the volume
  // that was set. Operations without such a number log 0, and those without a file log an empty
  // path.
  const Expected expected[] = {
      {0.0, "music", "snd/bg.mp3", true, 0.0f},        {0.5, "effect", "snd/eft/walk.mp3", false, 0.5f},
      {0.5, "effect", "snd/ci/1-2.mp3", true, 1.0f},   {0.75, "music-volume", "", false, 0.3f},
      {0.75, "music-pause", "", false, 0.0f},          {0.75, "effects-stop", "", false, 0.0f},
      {0.75, "preload", "snd/x.wav", false, 0.0f},
  };
  std::vector<RecordingAudio::Call> calls = audio.calls();
  // A wrong count must stop the test here, because the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(calls.size(), std::size(expected));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_DOUBLE_EQ(calls[i].time, expected[i].time) << i;
    EXPECT_EQ(calls[i].op, expected[i].op) << i;
    EXPECT_EQ(calls[i].path, expected[i].path) << i;
    EXPECT_EQ(calls[i].loop, expected[i].loop) << i;
    EXPECT_FLOAT_EQ(calls[i].value, expected[i].value) << i;
  }
  audio.clear();
  EXPECT_TRUE(audio.calls().empty());
  // The clock is shared by the whole process, so it is put back for the tests that run after this
  // one.
  eng::clock::reset();
}

// The recorder has no inner engine here, so the answer must come from its own record of the calls:
// resume works only on a track that is paused, not on one that was stopped or not started.
TEST(RecordingAudio, KnowsWhetherMusicPlaysAsARealEngineWould) {
  struct Case {
    std::vector<std::string> ops;
    bool playing;
  };
  const Case cases[] = {
      {{}, false},
      {{"music"}, true},
      {{"music", "pause"}, false},
      {{"music", "pause", "resume"}, true},
      {{"music", "stop"}, false},
      {{"music", "stop", "resume"}, false},  // a stopped track is not resumed
      {{"music", "pause", "stop", "resume"}, false},
      {{"resume"}, false},
      {{"music", "stop", "music"}, true},
      {{"music", "pause", "pause", "resume"}, true},
  };
  for (const Case& c : cases) {
    // A fresh engine per row keeps the state of one sequence out of the next.
    RecordingAudio audio;
    std::string name;
    for (const std::string& op : c.ops) {
      // Collects the steps for the failure message, such as "music pause resume ".
      name += op + " ";
      if (op == "music") audio.playMusic("snd/bg.mp3", true);
      if (op == "pause") audio.pauseMusic();
      if (op == "resume") audio.resumeMusic();
      if (op == "stop") audio.stopMusic();
    }
    EXPECT_EQ(audio.isMusicPlaying(), c.playing) << name;
  }
}

TEST(RecordingAudio, ForwardsToItsInnerEngineAndTakesCallsFromOtherThreads) {
  auto innerOwned = std::make_unique<RecordingAudio>();
  // The raw pointer is taken before ownership moves into the outer engine, and is good for as long
  // as that engine lives.
  RecordingAudio* inner = innerOwned.get();
  RecordingAudio audio(std::move(innerOwned));
  audio.playMusic("snd/bg.mp3", false);
  // The host's sound switch pauses and resumes from its own thread while the game plays.
  std::thread host([&] {
    for (int i = 0; i < 200; ++i) {
      audio.pauseMusic();
      audio.pauseAllEffects();
      audio.resumeAllEffects();
      // Ending the round with a resume matters: whatever the order in which the two threads
      // interleave, the last music call is a resume, so the track must be playing after the join.
      audio.resumeMusic();
    }
  });
  // Plays effects and reads the log while the other thread is adding to it.
  for (int i = 0; i < 200; ++i) {
    audio.playEffect("snd/a.wav", false, 1.0f, 0.0f, 1.0f);
    (void)audio.calls();
  }
  host.join();
  // One music call, 200 rounds of four calls from the host thread, and 200 effects. A lost update
  // between the threads would make the sum smaller than 1001.
  EXPECT_EQ(audio.calls().size(), 1u + 800u + 200u);
  EXPECT_EQ(inner->calls().size(), audio.calls().size());
  EXPECT_TRUE(audio.isMusicPlaying());  // answered by the inner engine
}

// Sound files are bounded before the decoder sizes its buffers from what they declare.
TEST(SoundFiles, WhatAWaveHeaderDeclaresIsCheckedBeforeLoading) {
  const std::string good = wavFile(200);
  // Overwrites a little-endian header field in a copy of the good file, leaving the rest intact,
  // so that a refusal can only come from that one field.
  auto with = [&](std::size_t at, std::uint32_t value, int bytes) {
    std::string s = good;
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
  };
  // An empty answer means the file may be loaded; otherwise the text says what is wrong.
  auto problem = [](const std::string& s) {
    return eng::soundFileProblem({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
  };
  EXPECT_EQ(problem(good), "");
  // Bytes that do not start as a WAVE file have no such header to check and pass on to the
  // decoder.
  EXPECT_EQ(problem("ID3 an mp3 file"), "");
  const std::pair<std::string, const char*> bad[] = {
      {with(40, 0xFFFFFFF0u, 4), "\"data\" chunk of 4294967280 bytes"},  // 4 GB of samples
      {with(24, 1, 4), "sample rate of 1 Hz"},
      {with(22, 0, 2), "0 channels"},
      {std::string(eng::kMaxSoundFileBytes + 1, '\0'), "over the limit"},
  };
  for (const auto& [bytes, said] : bad) EXPECT_NE(problem(bytes).find(said), std::string::npos) << problem(bytes);
}

class MixerAudio : public ::testing::Test {
 protected:
  MixerAudio() {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // The optional keeps a variable that was not set apart from one set to an empty string, so the
    // destructor can restore either state.
    savedDriver_ = old ? std::optional<std::string>(old) : std::nullopt;
    dir.write("snd/beep.wav", wavFile(200));
    dir.write("snd/long.wav", wavFile(3000));
    dir.write("snd/broken.wav", "RIFF, but nothing after it");
    eng::files::setAssetRoot(dir.path());
  }
  ~MixerAudio() override {
    if (savedDriver_) ::setenv("SDL_AUDIODRIVER", savedDriver_->c_str(), 1); else ::unsetenv("SDL_AUDIODRIVER");
  }

  // Declared before the folder, so it is built before the constructor body changes the asset root
  // and destroyed after the folder is.
  testing_support::FileStateGuard guard;
  TempDir dir;
  std::optional<std::string> savedDriver_;
};

TEST_F(MixerAudio, PlaysFilesFromTheSearchPathsAndSkipsBadOnesWithOneLineEach) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Capturing starts before the engine is made, because a device that fails to open is reported
  // during creation.
  LogCapture log;
  std::unique_ptr<AudioEngine> audio = eng::makeMixerAudio();
  ASSERT_EQ(log.count("silent"), 0) << "the dummy driver should open";

  int first = audio->playEffect("snd/beep.wav", false, 1.0f, -1.0f, 0.5f);
  int second = audio->playEffect("snd/beep.wav", true, 2.0f, 0.7f, 1.0f);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  // Looping effects do not end by themselves, so these keep their channels occupied until the stop
  // below. Their results are left unchecked, since some find no channel.
  for (int i = 0; i < 70; ++i) audio->playEffect("snd/beep.wav", true, 1.0f, 0.0f, 1.0f);  // more than the channels
  for (const char* bad : {"snd/missing.wav", "snd/broken.wav"}) {
    EXPECT_EQ(audio->playEffect(bad, false, 1.0f, 0.0f, 1.0f), 0) << bad;
    EXPECT_EQ(audio->playEffect(bad, false, 1.0f, 0.0f, 1.0f), 0) << bad;
    audio->preloadEffect(bad);
    // Two plays and a preload of the same bad file give a single line, so a sound asked for again
    // and again cannot flood the log.
    EXPECT_EQ(log.count(bad), 1) << bad;
  }
  audio->pauseAllEffects();
  audio->resumeAllEffects();
  audio->stopAllEffects();
  EXPECT_GT(audio->playEffect("snd/beep.wav", false, 1.0f, 0.0f, 1.0f), 0);  // channels are free again
}

// Decoded effects stay within their budget, the one played longest ago going first, and never one
// that is still playing; a sound that went is read and decoded again when next played.
TEST_F(MixerAudio, DecodedEffectsStayWithinTheBudgetButNeverCutOneThatPlays) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Four files of equal length decode to equal sizes, so the budget can be reckoned in units of
  // one sound.
  for (int i = 0; i < 4; ++i) dir.write("snd/s" + std::to_string(i) + ".wav", wavFile(1000));
  std::size_t one = 0, longBytes = 0;
  {
    // A separate engine measures the decoded sizes, which depend on the output format of the
    // device and not just on the file. It is gone before the engine under test is made.
    std::unique_ptr<AudioEngine> probe = eng::makeMixerAudio();
    probe->preloadEffect("snd/s0.wav");
    one = probe->decodedEffectBytes();
    probe->preloadEffect("snd/long.wav");
    longBytes = probe->decodedEffectBytes() - one;
  }
  ASSERT_GT(one, 0u);
  // The long sound lasts three seconds against one, so by itself it already exceeds the budget of
  // two and a half units set below.
  ASSERT_GT(longBytes, 2 * one);
  LogCapture log;
  std::unique_ptr<AudioEngine> audio = eng::makeMixerAudio(one * 5 / 2);  // room for two
  ASSERT_GT(audio->playEffect("snd/long.wav", true, 1.0f, 0.0f, 1.0f), 0);
  audio->preloadEffect("snd/s0.wav");
  audio->preloadEffect("snd/s1.wav");
  // Loading s1 exceeds the budget and something must go. The long sound is older but still
  // playing, so s0 is dropped.
  EXPECT_EQ(audio->decodedEffectBytes(), longBytes + one) << "the playing loop stays, over the budget; s0 went for s1";
  audio->stopAllEffects();
  audio->preloadEffect("snd/s2.wav");
  // Once stopped, the long sound is the one used longest ago; dropping it leaves s1 and s2, two
  // units within a budget of two and a half.
  EXPECT_EQ(audio->decodedEffectBytes(), 2 * one) << "the stopped loop went";
  audio->preloadEffect("snd/s1.wav");  // played again: now s2 is the oldest
  audio->preloadEffect("snd/s3.wav");
  // Making room for s3 drops s2, since the preload just before renewed s1.
  EXPECT_EQ(audio->decodedEffectBytes(), 2 * one);

  // Which stayed: with their files gone, only a sound still decoded plays.
  for (const char* gone : {"snd/s1.wav", "snd/s2.wav"}) std::filesystem::remove(dir.file(gone));
  EXPECT_GT(audio->playEffect("snd/s1.wav", false, 1.0f, 0.0f, 1.0f), 0);
  EXPECT_EQ(audio->playEffect("snd/s2.wav", false, 1.0f, 0.0f, 1.0f), 0);
  EXPECT_EQ(log.count("snd/s2.wav"), 1);
  EXPECT_GT(audio->playEffect("snd/s0.wav", false, 1.0f, 0.0f, 1.0f), 0) << "decoded again from its file";
  // The one line is the failed read of s2; dropping sounds and decoding them again log nothing.
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MixerAudio, MusicPlaysPausesFromAnotherThreadResumesAndStaysLoadedAfterStop) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  LogCapture log;
  std::unique_ptr<AudioEngine> audio = eng::makeMixerAudio();
  EXPECT_FALSE(audio->isMusicPlaying());
  audio->playMusic("snd/long.wav", true);
  EXPECT_TRUE(audio->isMusicPlaying());
  audio->setMusicVolume(0.25f);

  // Joining at once makes the pause complete before the state is checked, so the test covers calls
  // from another thread without depending on timing.
  std::thread host([&] { audio->pauseMusic(); });
  host.join();
  EXPECT_FALSE(audio->isMusicPlaying());
  host = std::thread([&] { audio->resumeMusic(); });
  host.join();
  EXPECT_TRUE(audio->isMusicPlaying());

  audio->stopMusic();
  EXPECT_FALSE(audio->isMusicPlaying());
  // Resume after a stop must not bring the track back; only a new playMusic does.
  audio->resumeMusic();
  EXPECT_FALSE(audio->isMusicPlaying());
  audio->playMusic("snd/long.wav", false);
  EXPECT_TRUE(audio->isMusicPlaying());

  audio->playMusic("snd/missing.mp3", true);  // replaces the track with nothing
  EXPECT_FALSE(audio->isMusicPlaying());
  audio->playMusic("snd/missing.mp3", true);
  EXPECT_EQ(log.count("snd/missing.mp3"), 1);
}

TEST_F(MixerAudio, WithoutADeviceTheGameRunsSilentAfterOneLine) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  std::unique_ptr<AudioEngine> audio = eng::makeMixerAudio();
  // The factory returns a usable engine even when no device opens, so callers need no null check.
  ASSERT_TRUE(audio);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.count("silent"), 1);
  EXPECT_EQ(audio->playEffect("snd/beep.wav", false, 1.0f, 0.0f, 1.0f), 0);
  audio->playMusic("snd/long.wav", true);
  EXPECT_FALSE(audio->isMusicPlaying());
  // There is nothing to compare here: these calls only have to return normally on an engine
  // without a device.
  audio->pauseMusic();
  audio->resumeAllEffects();
}

TEST(AudioSingleton, IsSilentUntilSetAndSilentAgainWhenCleared) {
  // With no engine installed, audio() still gives an object that can be called, and it answers 0
  // for not played.
  EXPECT_EQ(eng::audio().playEffect("snd/a.wav", false, 1.0f, 0.0f, 1.0f), 0);
  auto recording = std::make_unique<RecordingAudio>();
  RecordingAudio* seen = recording.get();
  eng::setAudio(std::move(recording));
  eng::audio().playEffect("snd/a.wav");
  // The count is one because the call made before setAudio went to the silent engine.
  EXPECT_EQ(seen->calls().size(), 1u);
  eng::setAudio(nullptr);
  EXPECT_EQ(eng::audio().playEffect("snd/a.wav"), 0);
}

}  // namespace
