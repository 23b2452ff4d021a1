/*
 * Holds the one current audio engine, a silent and a recording backend for it, and a check that
 * looks for damage or odd values in a sound file's bytes. The current engine starts out silent and
 * is never null, so callers of audio() need no test. The recorder logs a command first, then
 * updates its own state where it has any, and last forwards to its inner engine if there is one.
 * The file check returns an empty string when it has nothing to report, otherwise a phrase that
 * continues a sentence begun with the file's name.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/clock.h"

namespace eng {
namespace {

class SilentAudio final : public AudioEngine {
 public:
  void playMusic(const std::string&, bool) override {}
  void stopMusic() override {}
  void pauseMusic() override {}
  void resumeMusic() override {}
  bool isMusicPlaying() const override { return false; }
  void setMusicVolume(float) override {}
  int playEffect(const std::string&, bool, float, float, float) override { return 0; }
  void stopAllEffects() override {}
  void pauseAllEffects() override {}
  void resumeAllEffects() override {}
  void preloadEffect(const std::string&) override {}
};

// Built on first use, so code that runs during static initialization can already ask for the
// engine.
std::unique_ptr<AudioEngine>& current() {
  static std::unique_ptr<AudioEngine> engine = makeSilentAudio();
  return engine;
}

// Each byte is widened before its shift, so a high top byte never lands in a signed int's sign
// bit. The bytes 44 AC 00 00 (hex) give 44100.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
unsigned le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// An MP3 file whose encoder's tag ("Xing" or "Info" in its first frame) gives the stream's length
// in bytes, and that holds fewer: it was cut short (a copy or download that stopped), and would
// play only its beginning. Empty otherwise, and for MP3 files without such a tag.
std::string mp3CutShort(std::span<const std::uint8_t> b) {
  std::size_t start = 0;
  if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0) {  // a tag before the first frame
    // The tag's size holds 7 bits in each byte and leaves out its own 10-byte header: size bytes
    // 0, 0, 2, 1 mean 257, so the first frame starts at 267.
    start = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
  }
  // A frame starts with eleven set bits. Anything else, a WAVE file included, leaves here with no
  // complaint.
  if (start + 4 > b.size() || b[start] != 0xFF || (b[start + 1] & 0xE0) != 0xE0) return {};
  const std::size_t end = std::min(b.size(), start + 200);
  // The tag's distance from the frame header varies with the stream's format, hence a search. The
  // 16 bytes cover the name, the flags, an optional frame count and the byte count.
  for (std::size_t at = start + 4; at + 16 <= end; ++at) {
    if (std::memcmp(&b[at], "Xing", 4) != 0 && std::memcmp(&b[at], "Info", 4) != 0) continue;
    // Numbers in this tag are big-endian, unlike those in RIFF, so le32 does not fit.
    const std::uint32_t flags = (std::uint32_t{b[at + 4]} << 24) | (b[at + 5] << 16) | (b[at + 6] << 8) | b[at + 7];
    if ((flags & 2u) == 0) return {};  // no byte count
    // Flag 1 puts a 4-byte frame count first: flags 3 place the byte count at at + 12, flags 2 at
    // at + 8.
    const std::size_t field = at + 8 + ((flags & 1u) != 0 ? 4 : 0);
    if (field + 4 > b.size()) return {};
    const std::uint32_t bytes = (std::uint32_t{b[field]} << 24) | (b[field + 1] << 16) | (b[field + 2] << 8) | b[field + 3];
    // Measured from the first frame, without the leading tag. With start 267, a 5000-byte file
    // holds 4733; extra bytes at the end are accepted.
    if (b.size() - start >= bytes) return {};
    return "is cut short: " + std::to_string(b.size() - start) + " of its " + std::to_string(bytes) + " bytes";
  }
  return {};
}

}  // namespace

std::string soundFileProblem(std::span<const std::uint8_t> b) {
  if (b.size() > kMaxSoundFileBytes) {
    return "is " + std::to_string(b.size()) + " bytes, over the limit of " + std::to_string(kMaxSoundFileBytes);
  }
  if (const std::string cut = mp3CutShort(b); !cut.empty()) return cut;
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return {};
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t length = le32(&b[at + 4]);
    // Cannot wrap, as the loop condition guarantees the 8 header bytes. Comparing the length with
    // what is left also avoids adding an unchecked length to at.
    const std::size_t left = b.size() - at - 8;
    if (length > left) {
      return "declares a \"" + std::string(reinterpret_cast<const char*>(&b[at]), 4) + "\" chunk of " +
             std::to_string(length) + " bytes, but only " + std::to_string(left) + " follow";
    }
    // The body starts at at + 8, and 16 bytes of it reach just past the bit depth, the last field
    // read.
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && length >= 16) {
      const unsigned channels = le16(&b[at + 10]);
      const std::uint32_t rate = le32(&b[at + 12]);
      const unsigned bits = le16(&b[at + 22]);
      if (rate < 4000 || rate > 192000) return "declares a sample rate of " + std::to_string(rate) + " Hz";
      if (channels < 1 || channels > 8) return "declares " + std::to_string(channels) + " channels";
      if (bits > 64) return "declares " + std::to_string(bits) + " bits a sample";
    }
    // Chunks are padded to an even size: a length of 5 advances by 14.
    at += 8 + length + (length & 1u);
  }
  return {};
}

AudioEngine& audio() { return *current(); }

// Destroys the previous engine, so a reference obtained from audio() must not be kept across this
// call.
void setAudio(std::unique_ptr<AudioEngine> engine) { current() = engine ? std::move(engine) : makeSilentAudio(); }

std::unique_ptr<AudioEngine> makeSilentAudio() { return std::make_unique<SilentAudio>(); }

// ---------------------------------------------------------------------------------------------
// Recording backend. Every call may come from the host's thread (pause and resume), so the log
// and the little state it keeps are behind one mutex; the inner engine is called outside it,
// since the inner engine has its own locking.

struct RecordingAudio::State {
  std::unique_ptr<AudioEngine> inner;
  mutable std::mutex mutex;
  std::vector<Call> calls;
  // Without an inner engine the recorder keeps the music state itself, so isMusicPlaying
  // answers as a real engine would.
  bool musicPlaying = false;
  // Set only by pausing music that was playing; never true together with musicPlaying.
  bool musicPaused = false;
  int nextEffectId = 1;

  void setMusic(bool playing, bool paused) {
    std::lock_guard lock(mutex);
    musicPlaying = playing;
    musicPaused = paused;
  }

  // Takes the mutex itself, as setMusic does, so a caller must not already hold it.
  void record(std::string op, std::string path = {}, bool loop = false, float value = 0.0f) {
    std::lock_guard lock(mutex);
    calls.push_back({clock::now(), std::move(op), std::move(path), loop, value});
  }
};

RecordingAudio::RecordingAudio(std::unique_ptr<AudioEngine> inner) : state_(std::make_unique<State>()) {
  state_->inner = std::move(inner);
}

// Defined here because destroying the unique_ptr needs the complete State.
RecordingAudio::~RecordingAudio() = default;

std::vector<RecordingAudio::Call> RecordingAudio::calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

void RecordingAudio::clear() {
  std::lock_guard lock(state_->mutex);
  state_->calls.clear();
}

void RecordingAudio::playMusic(const std::string& path, bool loop) {
  state_->record("music", path, loop);
  state_->setMusic(true, false);
  if (state_->inner) state_->inner->playMusic(path, loop);
}

void RecordingAudio::stopMusic() {
  state_->record("music-stop");
  state_->setMusic(false, false);
  if (state_->inner) state_->inner->stopMusic();
}

void RecordingAudio::pauseMusic() {
  state_->record("music-pause");
  {
    std::lock_guard lock(state_->mutex);
    // Must read musicPlaying before it is cleared. A second pause leaves musicPaused set, so play,
    // pause, pause, resume ends up playing.
    if (state_->musicPlaying) state_->musicPaused = true;
    state_->musicPlaying = false;
  }
  if (state_->inner) state_->inner->pauseMusic();
}

void RecordingAudio::resumeMusic() {
  state_->record("music-resume");
  {
    // Only a paused track goes on; a resume after a stop plays nothing, as with the mixer.
    std::lock_guard lock(state_->mutex);
    if (state_->musicPaused) state_->musicPlaying = true;
    state_->musicPaused = false;
  }
  if (state_->inner) state_->inner->resumeMusic();
}

bool RecordingAudio::isMusicPlaying() const {
  if (state_->inner) return state_->inner->isMusicPlaying();
  std::lock_guard lock(state_->mutex);
  return state_->musicPlaying;
}

void RecordingAudio::setMusicVolume(float volume) {
  state_->record("music-volume", {}, false, volume);
  if (state_->inner) state_->inner->setMusicVolume(volume);
}

int RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  // The entry's value is the gain; pitch and pan are not logged.
  state_->record("effect", path, loop, gain);
  if (state_->inner) return state_->inner->playEffect(path, loop, pitch, pan, gain);
  std::lock_guard lock(state_->mutex);
  return state_->nextEffectId++;
}

void RecordingAudio::stopAllEffects() {
  state_->record("effects-stop");
  if (state_->inner) state_->inner->stopAllEffects();
}

void RecordingAudio::pauseAllEffects() {
  state_->record("effects-pause");
  if (state_->inner) state_->inner->pauseAllEffects();
}

void RecordingAudio::resumeAllEffects() {
  state_->record("effects-resume");
  if (state_->inner) state_->inner->resumeAllEffects();
}

void RecordingAudio::preloadEffect(const std::string& path) {
  state_->record("preload", path);
  if (state_->inner) state_->inner->preloadEffect(path);
}

std::size_t RecordingAudio::decodedEffectBytes() const { return state_->inner ? state_->inner->decodedEffectBytes() : 0; }

}  // namespace eng
