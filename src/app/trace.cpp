/*
 * Writes run events as timestamped lines to one file, whose pointer is also the on/off switch.
 * open stores the file and then hooks observers into the settings store, the host bridge and the
 * HTTP client; their callbacks, like the audio wrapper's methods, all end in event, which returns
 * at once while no file is open. close takes the pointer out, unhooks the observers and only then
 * closes the file.
 */
#include "app/trace.h"

#include <atomic>
#include <cstdio>

#include "core/host_bridge.h"
#include "engine/clock.h"
#include "engine/http.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace trace {
namespace {

// Atomic: the host's sound switch may trace from its own thread.
std::atomic<std::FILE*> traceFile{nullptr};

// Writes the line first and forwards second, so a sound call stands in the trace ahead of anything
// the inner engine traces while handling it. The two queries and preloadEffect pass through
// without a line.
class TracingAudio : public eng::AudioEngine {
 public:
  explicit TracingAudio(std::unique_ptr<eng::AudioEngine> inner) : inner_(std::move(inner)) {}

  void playMusic(const std::string& path, bool loop) override {
    event("music", path + (loop ? " loop=1" : " loop=0"));
    inner_->playMusic(path, loop);
  }
  void stopMusic() override {
    event("music-stop", {});
    inner_->stopMusic();
  }
  void pauseMusic() override {
    event("music-pause", {});
    inner_->pauseMusic();
  }
  void resumeMusic() override {
    event("music-resume", {});
    inner_->resumeMusic();
  }
  bool isMusicPlaying() const override { return inner_->isMusicPlaying(); }
  void setMusicVolume(float volume) override {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(volume));
    event("music-volume", text);
    inner_->setMusicVolume(volume);
  }
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    // A one-shot effect has no loop field, whereas music states loop=0 as well. Pitch, pan and
    // gain are passed on but not traced.
    event("effect", loop ? path + " loop=1" : path);
    return inner_->playEffect(path, loop, pitch, pan, gain);
  }
  void stopAllEffects() override {
    event("effects-stop", {});
    inner_->stopAllEffects();
  }
  void pauseAllEffects() override {
    event("effects-pause", {});
    inner_->pauseAllEffects();
  }
  void resumeAllEffects() override {
    event("effects-resume", {});
    inner_->resumeAllEffects();
  }
  void preloadEffect(const std::string& path) override { inner_->preloadEffect(path); }
  std::size_t decodedEffectBytes() const override { return inner_->decodedEffectBytes(); }

 private:
  std::unique_ptr<eng::AudioEngine> inner_;
};

// An address as one trace line shows it: control bytes as '?'.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and turn
    // into '?', spoiling UTF-8 text. A newline let through would split the event over two lines.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

}  // namespace

bool open(const std::string& path) {
  // Ends a trace already running, so its file is not leaked; if the new file then fails to open,
  // tracing stays off.
  close();
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    eng::logError("trace: cannot write %s", path.c_str());
    return false;
  }
  // Stored before the hooks go in, so the first observed call already has a file to write to.
  traceFile.store(f);
  eng::Settings::setWriteObserver([](std::string_view key, std::string_view value) {
    event("store", std::string(key) + "=" + std::string(value));
  });
  HostBridge::setCallObserver(
      [](const HostCall& call, std::optional<int> answer) { event("host", HostBridge::describe(call, answer)); });
  eng::HttpClient::shared().setObserver([](const std::string& url, const eng::HttpResponse* response) {
    // No response yet means the request is just starting; the same observer reports the end with a
    // response.
    if (response == nullptr) {
      event("http-get", printable(url));
      return;
    }
    std::string detail = printable(url) + " status=" + std::to_string(response->status) +
                         " bytes=" + std::to_string(response->body.size());
    if (!response->succeeded) detail += " error=" + printable(response->error);
    event("http-done", detail);
  });
  return true;
}

void close() {
  // The exchange leaves null behind, so a second close returns at the next check and does not
  // close the file twice.
  std::FILE* f = traceFile.exchange(nullptr);
  if (f == nullptr) return;
  eng::Settings::setWriteObserver(nullptr);
  HostBridge::setCallObserver(nullptr);
  eng::HttpClient::shared().setObserver(nullptr);
  std::fclose(f);
}

bool enabled() { return traceFile.load() != nullptr; }

void event(std::string_view kind, std::string_view detail) {
  // stdio locks each call, so one fprintf makes one whole line from any thread.
  std::FILE* f = traceFile.load();
  if (f == nullptr) return;
  // A string_view need not end in a zero byte, hence the explicit lengths. With no detail the
  // separating space is dropped too, as in "12.000 music-stop".
  std::fprintf(f, "%.3f %.*s%s%.*s\n", eng::clock::now(), static_cast<int>(kind.size()), kind.data(),
               detail.empty() ? "" : " ", static_cast<int>(detail.size()), detail.data());
  // Flushed per line so that the events before a crash are already out of the process.
  std::fflush(f);
}

std::unique_ptr<eng::AudioEngine> tracingAudio(std::unique_ptr<eng::AudioEngine> inner) {
  // The wrapper forwards without null checks, so it needs an engine; with the silent one, sound
  // calls are still traced.
  if (!inner) inner = eng::makeSilentAudio();
  return std::make_unique<TracingAudio>(std::move(inner));
}

}  // namespace trace
