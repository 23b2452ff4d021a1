/*
 * Passes sound requests on to the engine's audio. Starting or resuming sound first asks GameData's
 * switches, while stopping and pausing go straight through, so sound can be silenced whatever the
 * switches say.
 */
#include "core/sound_manager.h"

#include <cstring>

#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/log.h"

SoundManager* SoundManager::sharedSoundManager() {
  static SoundManager instance;  // thread-safe first use; lives to the end of the process
  return &instance;
}

void SoundManager::playBackgroundMusic(const char* path) { playBackgroundMusic(path, true); }

void SoundManager::playBackgroundMusic(const char* path, bool loop) {
  // The switch is read only when a track is started; with it off, a track already playing is left
  // as it is.
  if (!GameData::sharedGameData()->getBackGroundMusic()) return;
  eng::audio().playMusic(path, loop);
}

void SoundManager::stopBackgroundMusic() { eng::audio().stopMusic(); }

void SoundManager::pauseBackgroundMusic() {
  eng::audio().pauseMusic();
  eng::audio().stopAllEffects();
}

void SoundManager::resumeBackgroundMusic() {
  // The host's thread may get here: peek, never create the store's object.
  GameData* data = GameData::peek();
  if (data == nullptr || !data->getBackGroundMusic()) return;
  eng::audio().resumeAllEffects();
  eng::audio().resumeMusic();
}

void SoundManager::setBackgroundMusicVolume(float volume) { eng::audio().setMusicVolume(volume); }

bool SoundManager::isBackGroundPlaying() const { return eng::audio().isMusicPlaying(); }

void SoundManager::playEffectSound(const char* path) {
  if (!GameData::sharedGameData()->getSound()) return;
  // Exactly 99 characters still play, 100 do not. The path must not be null, as strlen reads it.
  if (std::strlen(path) > 99) {
    eng::logWarn("effect path longer than 99 characters, not played: %.40s...", path);
    return;
  }
  eng::audio().playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void SoundManager::stopAllEffectSound() { eng::audio().stopAllEffects(); }
