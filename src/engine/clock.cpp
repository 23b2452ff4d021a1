#include "engine/clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>

namespace eng::clock {
namespace {

std::int64_t wallSeconds() {
  // The one place where the wall clock is read: the start of the run.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Written on the main thread only; atomics because the recording audio backend may read the
// time from the host's thread.
std::atomic<double> gameSeconds{0.0};
std::optional<std::int64_t> fixedStart;
std::atomic<std::int64_t> startSeconds{wallSeconds()};

}  // namespace

double now() { return gameSeconds.load(std::memory_order_relaxed); }

std::int64_t currentTimeSeconds() {
  return startSeconds.load(std::memory_order_relaxed) + static_cast<std::int64_t>(std::floor(now()));
}

void setStartSeconds(std::int64_t seconds) {
  fixedStart = seconds;
  startSeconds = seconds;
}

void advance(double seconds) { gameSeconds.store(now() + seconds, std::memory_order_relaxed); }

void reset() {
  gameSeconds = 0.0;
  startSeconds = fixedStart ? *fixedStart : wallSeconds();
}

}  // namespace eng::clock
