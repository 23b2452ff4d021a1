#include "app/script_player.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/clock.h"
#include "engine/director.h"
#include "engine/http.h"
#include "engine/log.h"

namespace {
constexpr int kTouchId = 0;
// How long a wait-net step waits for the network, in real time, at the most.
constexpr auto kNetWaitLimit = std::chrono::seconds(40);

// Holds the engine clock while the replies come in: pumps the HTTP client until nothing is in
// flight (a handler may ask for more, which is waited for too).
void waitForNetwork(int line) {
  eng::HttpClient& http = eng::HttpClient::shared();
  const auto until = std::chrono::steady_clock::now() + kNetWaitLimit;
  for (;;) {
    http.pump();
    if (http.pendingCount() == 0) return;
    if (std::chrono::steady_clock::now() >= until) {
      eng::logWarn("script line %d: %zu requests still in flight after 40 s", line, http.pendingCount());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, ShotFunction shot)
    : steps_(std::move(steps)), shot_(std::move(shot)) {}

double ScriptPlayer::endTime() const {
  double end = 0;
  for (const ScriptStep& step : steps_) end = std::max(end, step.time + step.duration);
  return end;
}

void ScriptPlayer::update() {
  const double now = eng::clock::now();
  eng::EventDispatcher& input = eng::director().dispatcher();
  if (dragging_) {
    double progress = drag_.duration > 0 ? (now - drag_.time) / drag_.duration : 1.0;
    if (progress >= 1.0) {
      input.touchMoved(kTouchId, drag_.to);
      input.touchEnded(kTouchId, drag_.to);
      dragging_ = false;
    } else {
      input.touchMoved(kTouchId, drag_.from + (drag_.to - drag_.from) * static_cast<float>(progress));
    }
  }
  // One finger: a tap or drag due while a drag is under way waits for its end; keys and shots
  // run on time.
  while (next_ < steps_.size() && steps_[next_].time <= now + 1e-9) {
    const ScriptStep& step = steps_[next_];
    bool touches = step.kind == ScriptStep::Kind::Tap || step.kind == ScriptStep::Kind::Drag;
    if (touches && dragging_) break;
    ++next_;
    switch (step.kind) {
      case ScriptStep::Kind::Tap:
        input.tap(step.from, kTouchId);
        break;
      case ScriptStep::Kind::Drag:
        input.touchBegan(kTouchId, step.from);
        drag_ = step;
        dragging_ = true;  // the moves come with the next frames
        break;
      case ScriptStep::Kind::Key:
        input.keyPressed(step.keyCode);
        input.keyReleased(step.keyCode);
        break;
      case ScriptStep::Kind::WaitNet:
        waitForNetwork(step.line);
        break;
      case ScriptStep::Kind::Shot:
        if (!shot_ || !shot_(step.file)) eng::logWarn("script line %d: no screenshot %s", step.line, step.file.c_str());
        break;
    }
  }
}
