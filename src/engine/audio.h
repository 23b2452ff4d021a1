// The simple audio engine: one background track and one-shot or looping effects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  // Background track (one at a time; playing another replaces it). Stop keeps it loaded.
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;   // safe from any thread
  virtual void resumeMusic() = 0;  // safe from any thread
  virtual bool isMusicPlaying() const = 0;
  virtual void setMusicVolume(float volume) = 0;  // 0..1

  // Effects on channels; returns an id (0 when nothing plays).
  virtual int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                         float gain = 1.0f) = 0;
  virtual void stopAllEffects() = 0;
  virtual void pauseAllEffects() = 0;   // safe from any thread
  virtual void resumeAllEffects() = 0;  // safe from any thread
  virtual void preloadEffect(const std::string& path) = 0;

  // The bytes of decoded effects held in memory (0 where nothing is decoded).
  virtual std::size_t decodedEffectBytes() const { return 0; }
};

// The largest sound file the engine loads: an effect is decoded whole, so its file is bounded
// before it is read.
inline constexpr std::size_t kMaxSoundFileBytes = 16 * 1024 * 1024;

// Why the bytes of a sound file are not loaded ("declares a sample rate of 1 Hz"), or empty when
// they may be. Checks the size and, for a WAV file, what its header declares: a sample rate,
// channel count and sample size within reason, and no chunk longer than the file holds, since
// the decoder sizes its buffers from those.
std::string soundFileProblem(std::span<const std::uint8_t> bytes);

// The process's audio engine (a silent one until set). Set it at start-up, before any other
// thread may call pause or resume.
AudioEngine& audio();
void setAudio(std::unique_ptr<AudioEngine> engine);

// SDL2_mixer backend. When the audio device cannot be opened it logs one line and returns a
// silent engine, so the game runs without sound. Files are read through files::readFile (search
// paths and the read hook apply); effects are decoded when played or preloaded and cached by
// path, up to `decodedBudget` bytes of samples: beyond it the effects played longest ago are
// freed (never one still playing or paused) and decoded again when next played. A file that
// cannot be read or decoded logs once and plays nothing. Pitch is not supported by the mixer and
// is ignored. Pause and resume take the mixer's audio lock and may be called from any thread.
inline constexpr std::size_t kDecodedEffectBudget = 4 * 1024 * 1024;
std::unique_ptr<AudioEngine> makeMixerAudio(std::size_t decodedBudget = kDecodedEffectBudget);
std::unique_ptr<AudioEngine> makeSilentAudio();

// Records every call, with the engine clock's time, and forwards it to an inner engine (or
// none). Tests read what was played and when; the game's --trace writes it out.
class RecordingAudio : public AudioEngine {
 public:
  struct Call {
    double time;
    // "music", "music-stop", "music-pause", "music-resume", "music-volume", "effect",
    // "effects-stop", "effects-pause", "effects-resume", "preload"
    std::string op;
    std::string path;  // the file, where the call has one
    bool loop = false;
    float value = 0.0f;  // the volume of "music-volume", the gain of "effect"
  };
  explicit RecordingAudio(std::unique_ptr<AudioEngine> inner = nullptr);
  ~RecordingAudio() override;

  std::vector<Call> calls() const;  // a copy, safe from any thread
  void clear();

  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  bool isMusicPlaying() const override;
  void setMusicVolume(float volume) override;
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void preloadEffect(const std::string& path) override;
  std::size_t decodedEffectBytes() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace eng
