// The tracks the game plays over and over, decoded by the game's own decoder (SDL_mixer, which
// reads MP3 through mpg123 for music and effects alike): exactly as long as the tune, so the
// encoder's padding never reaches the loop, and sounding on both sides of the loop point, so the
// music never stops for a moment when it starts again.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

class DecodedLoop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_Quit();
  }

  // The whole track as the mixer would play it, mono 16-bit at 44.1 kHz.
  static std::vector<int16_t> decode(const std::string& asset) {
    const std::string path = std::string(TK_TEST_ASSET_ROOT) + "/" + asset;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
      ADD_FAILURE() << asset << ": " << Mix_GetError();
      return {};
    }
    const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
    std::vector<int16_t> out(samples, samples + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    return out;
  }

  // RMS level in dBFS of samples [from, from + count).
  static double rmsDb(const std::vector<int16_t>& s, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
    const double rms = std::sqrt(sum / double(count)) / 32768.0;
    return rms > 0 ? 20 * std::log10(rms) : -200;
  }
};

struct LoopCase {
  const char* asset;
  double minSeconds;  // long enough not to tire a listener who hears it again and again
};

TEST_F(DecodedLoop, RunsOnThroughTheLoopPointWithoutAGap) {
  const LoopCase cases[] = {{"snd/bg.mp3", 90}, {"snd/eft/oil.mp3", 5}};
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.asset);
    const std::vector<int16_t> s = decode(c.asset);
    if (s.empty()) continue;
    const double seconds = double(s.size()) / kRate;
    // The tracks are made a whole number of half seconds long (a beat at 120 a minute); the encoder's
    // delay and padding (over a thousand samples) would show as extra samples at one end.
    EXPECT_EQ(s.size() % (kRate / 2), 0u) << seconds << " s: the encoder's padding is in the loop";
    EXPECT_GE(seconds, c.minSeconds);
    const double whole = rmsDb(s, 0, s.size());
    const std::size_t quarter = kRate / 4;
    const double head = rmsDb(s, 0, quarter), tail = rmsDb(s, s.size() - quarter, quarter);
    std::printf("%s: %.3f s, %.1f dB RMS; first 0.25 s %.1f dB, last 0.25 s %.1f dB\n", c.asset, seconds, whole,
                head, tail);
    // Silence at the seam, even a short one, is heard as the music stopping.
    EXPECT_GT(head, whole - 8) << "the track starts on silence";
    EXPECT_GT(tail, whole - 8) << "the track ends on silence";
    // No stretch of 50 ms anywhere near the seam falls silent either.
    const std::size_t window = kRate / 20;
    for (std::size_t at = 0; at + window <= kRate; at += window / 2) {
      EXPECT_GT(rmsDb(s, at, window), whole - 20) << "a gap " << double(at) / kRate << " s after the start";
      EXPECT_GT(rmsDb(s, s.size() - at - window, window), whole - 20)
          << "a gap " << double(at) / kRate << " s before the end";
    }
  }
}

}  // namespace
