// SoundManager: the game's front for all sound, one looping background track and short voice
// and effect clips on the engine's audio engine, under GameData's music and sound switches.
#pragma once

class SoundManager {
 public:
  // The instance, created on first use (from any thread).
  static SoundManager* sharedSoundManager();

  // Plays path looping (or as told) when the music switch is on; otherwise nothing.
  void playBackgroundMusic(const char* path);
  void playBackgroundMusic(const char* path, bool loop);
  // Stops the music; the track stays loaded.
  void stopBackgroundMusic();
  // Pauses the music, then stops every effect. From any thread (the host's sound switch).
  void pauseBackgroundMusic();
  // With the music switch on: resumes the effects, then the music. From any thread; before the
  // state store is loaded the switch counts as off.
  void resumeBackgroundMusic();
  void setBackgroundMusicVolume(float volume);
  bool isBackGroundPlaying() const;

  // Plays path once when the sound-effect switch is on. Paths hold at most 99 characters;
  // a longer one is logged and not played.
  void playEffectSound(const char* path);
  void stopAllEffectSound();

  // The manager's own flags; what plays is decided by GameData's switches, not by these.
  void setEffectSound(bool on) { effectSound = on; }
  void setBackGroundMusic(bool on) { backGroundMusic = on; }

  bool backGroundMusic = true;
  bool effectSound = true;
};
