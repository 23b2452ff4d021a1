// The audio engine on SDL2_mixer.
//
// Decoded effects are cached by path, least recently played first out: beyond the budget of
// decoded samples, the sounds played longest ago go (never one that is playing; a paused one
// counts as playing), and come back decoded again when next played.
//
// Threads: the game calls everything on the main thread; the host may call the pause and resume
// operations from a thread of its own. Our own state (the loaded track, the chunk cache) sits
// behind `mutex_`, and every mixer call is made while holding it. The mixer's functions take the
// mixer's audio lock themselves, and no mixer callback of ours takes `mutex_`, so the lock order
// is always ours, then the mixer's.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/log.h"

namespace eng {
namespace {

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;

int mixVolume(float value) {
  if (!(value > 0.0f)) return 0;  // also NaN
  return static_cast<int>(std::lround(std::min(value, 1.0f) * MIX_MAX_VOLUME));
}

class MixerAudio final : public AudioEngine {
 public:
  MixerAudio(int channels, std::size_t budget) : channels_(channels), budget_(budget) {}
  ~MixerAudio() override {
    std::lock_guard lock(mutex_);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_ != nullptr) Mix_FreeMusic(music_);
    for (auto& [path, cached] : chunks_) Mix_FreeChunk(cached.chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void playMusic(const std::string& path, bool loop) override {
    std::lock_guard lock(mutex_);
    if (music_ == nullptr || musicPath_ != path) {
      Mix_HaltMusic();
      if (music_ != nullptr) Mix_FreeMusic(music_);
      music_ = nullptr;
      musicPath_ = path;
      // The mixer streams from the bytes while the track plays, so they live beside it.
      if (!readSound(path, musicBytes_)) return;
      SDL_RWops* source = SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size()));
      music_ = Mix_LoadMUS_RW(source, 1);
      if (music_ == nullptr) {
        warnOnce(path, Mix_GetError());
        return;
      }
    }
    if (music_ != nullptr && Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
      logWarn("audio: could not play %s: %s", path.c_str(), Mix_GetError());
    }
  }

  void stopMusic() override {
    std::lock_guard lock(mutex_);
    Mix_HaltMusic();  // the track stays loaded
  }

  void pauseMusic() override {
    std::lock_guard lock(mutex_);
    Mix_PauseMusic();
  }

  void resumeMusic() override {
    std::lock_guard lock(mutex_);
    Mix_ResumeMusic();
  }

  bool isMusicPlaying() const override {
    std::lock_guard lock(mutex_);
    return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
  }

  void setMusicVolume(float volume) override {
    std::lock_guard lock(mutex_);
    Mix_VolumeMusic(mixVolume(volume));
  }

  int playEffect(const std::string& path, bool loop, float /*pitch: not supported by the mixer*/, float pan,
                 float gain) override {
    std::lock_guard lock(mutex_);
    Mix_Chunk* chunk = chunkFor(path);
    if (chunk == nullptr) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && channels_ < kMaxChannels) {
      channels_ = Mix_AllocateChannels(std::min(channels_ * 2, kMaxChannels));
      channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
      logDebug("audio: no free channel for %s", path.c_str());
      return 0;
    }
    Mix_Volume(channel, mixVolume(gain));
    // pan -1 is all left, +1 all right; 255/255 removes the panning effect from the channel.
    float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    return nextId_++;
  }

  void stopAllEffects() override {
    std::lock_guard lock(mutex_);
    Mix_HaltChannel(-1);
  }

  void pauseAllEffects() override {
    std::lock_guard lock(mutex_);
    Mix_Pause(-1);
  }

  void resumeAllEffects() override {
    std::lock_guard lock(mutex_);
    Mix_Resume(-1);
  }

  void preloadEffect(const std::string& path) override {
    std::lock_guard lock(mutex_);
    chunkFor(path);
  }

  std::size_t decodedEffectBytes() const override {
    std::lock_guard lock(mutex_);
    return decodedBytes_;
  }


 private:
  // Called with mutex_ held.
  Mix_Chunk* chunkFor(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) {
      it->second.lastUse = ++uses_;
      return it->second.chunk;
    }
    if (failed_.count(path) != 0) return nullptr;
    files::Bytes bytes;
    if (!readSound(path, bytes)) return nullptr;
    // The chunk holds decoded samples, so the file's bytes can go once it is made.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (chunk == nullptr) {
      warnOnce(path, Mix_GetError());
      return nullptr;
    }
    // The decoder leaves its samples in a buffer sized for the conversion (about three times what
    // they take): the rest goes back.
    if (chunk->allocated != 0 && chunk->alen > 0) {
      if (void* fitted = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(fitted);
    }
    evictBeyond(budget_ > chunk->alen ? budget_ - chunk->alen : 0);
    chunks_.emplace(path, Cached{chunk, ++uses_});
    decodedBytes_ += chunk->alen;
    return chunk;
  }

  // Frees the sounds played longest ago, none playing, until at most `bytes` stay decoded (or only
  // playing ones do). Called with mutex_ held.
  void evictBeyond(std::size_t bytes) {
    while (decodedBytes_ > bytes) {
      auto oldest = chunks_.end();
      for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
        if ((oldest == chunks_.end() || it->second.lastUse < oldest->second.lastUse) && !isPlaying(it->second.chunk))
          oldest = it;
      }
      if (oldest == chunks_.end()) return;
      decodedBytes_ -= oldest->second.chunk->alen;
      Mix_FreeChunk(oldest->second.chunk);
      chunks_.erase(oldest);
    }
  }

  bool isPlaying(const Mix_Chunk* chunk) const {
    for (int channel = 0; channel < channels_; ++channel) {
      if (Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk) return true;
    }
    return false;
  }

  // Reads a sound file whose size and header are within bounds; false (logged once) otherwise.
  bool readSound(const std::string& path, files::Bytes& bytes) {
    bytes.clear();
    if (const std::uintmax_t size = files::fileSize(path); size > kMaxSoundFileBytes) {
      warnOnce(path, ("the file is " + std::to_string(size) + " bytes, over the limit of " +
                      std::to_string(kMaxSoundFileBytes)).c_str());
      return false;
    }
    bytes = files::readFile(path);
    if (bytes.empty()) {
      warnOnce(path, "could not read");
      return false;
    }
    if (const std::string problem = soundFileProblem(bytes); !problem.empty()) {
      warnOnce(path, ("the file " + problem).c_str());
      bytes.clear();
      return false;
    }
    return true;
  }

  void warnOnce(const std::string& path, const char* why) {
    if (failed_.insert(path).second) logWarn("audio: no sound from %s: %s", path.c_str(), why);
  }

  mutable std::mutex mutex_;
  Mix_Music* music_ = nullptr;
  std::string musicPath_;
  files::Bytes musicBytes_;
  struct Cached {
    Mix_Chunk* chunk;
    std::uint64_t lastUse;  // the count of plays when it last played
  };
  std::map<std::string, Cached> chunks_;
  std::set<std::string> failed_;
  int channels_;
  std::size_t budget_;
  std::size_t decodedBytes_ = 0;
  std::uint64_t uses_ = 0;
  int nextId_ = 1;
};

}  // namespace

std::unique_ptr<AudioEngine> makeMixerAudio(std::size_t decodedBudget) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarn("audio: no audio device (%s); the game runs silent", SDL_GetError());
    return makeSilentAudio();
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // decoders missing here only fail their files
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    logWarn("audio: could not open the audio device (%s); the game runs silent", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return makeSilentAudio();
  }
  return std::make_unique<MixerAudio>(Mix_AllocateChannels(kFirstChannels), decodedBudget);
}

}  // namespace eng
