// A steady frame of the order counter while the customer walks in (0.5 s to 4.4 s of the screen:
// the figure moves, the door slides, the tinker idles), drawn headless with SDL's software
// renderer, at 960 x 540 and at 1920 x 1080, with the built asset tree.
// BENCH steady_frame_ms_960: the median frame's CPU time in milliseconds at 960 x 540 (<= 4).
// BENCH steady_frame_ms_1080: the same at 1920 x 1080 (<= 8).
// Each line also gives the same frames with every picture loaded in its 2x form (as before the
// pictures came in the form that fits the window), and the spread over the runs.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "core/game_data.h"
#include "engine/armature.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "bench_setup.h"
#include "fastest_times.h"

namespace {

constexpr double kFrom = 0.5, kUntil = 4.4;  // seconds of the screen: the customer walks

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The median frame of each run, by "<height> <form>".
std::map<std::string, std::vector<double>> gRuns;

void BM_order_counter_frame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const bool scaled = state.range(2) != 0;
  for (auto _ : state) {
    eng::Headless headless({.width = width, .height = height, .rendering = true});
    eng::director().reset();
    eng::ArmatureDataManager::shared().clear();
    eng::TextureCache::shared().clear();
    eng::TextureCache::shared().setScaledPicturesEnabled(scaled);
    eng::clock::setStartSeconds(1797940800);
    openScreen("LevelLayer", 0, {});
    while (eng::clock::now() < kFrom) eng::director().stepFrame();
    std::vector<double> frames;
    while (eng::clock::now() < kUntil) {
      const double t0 = threadCpuMs();
      eng::director().stepFrame();
      frames.push_back(threadCpuMs() - t0);
    }
    gRuns[std::to_string(height) + (scaled ? " scaled" : " 2x")].push_back(median(frames));
    eng::director().reset();
  }
  eng::TextureCache::shared().setScaledPicturesEnabled(true);
}
BENCHMARK(BM_order_counter_frame)
    ->Args({960, 540, 1})
    ->Args({1920, 1080, 1})
    ->Args({960, 540, 0})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

void report(const char* name, int height, const char* target) {
  const std::vector<double>& now = gRuns[std::to_string(height) + " scaled"];
  const std::vector<double>& old = gRuns[std::to_string(height) + " 2x"];
  if (now.empty() || old.empty()) {
    std::fprintf(stderr, "bench_steady_frame: no runs at height %d\n", height);
    return;
  }
  const auto [lo, hi] = std::minmax_element(now.begin(), now.end());
  const auto [oldLo, oldHi] = std::minmax_element(old.begin(), old.end());
  std::printf("BENCH %s %.2f target %s (runs %.2f to %.2f; 2x pictures only %.2f to %.2f)\n", name, *lo, target, *lo, *hi,
              *oldLo, *oldHi);
}

}  // namespace

int main(int argc, char** argv) {
  initializeInterleaved(argc, argv);
  if (!useBuiltAssets("bench_steady_frame", "tinkerkitchen")) return 1;
  eng::setAudio(eng::makeSilentAudio());
  eng::setLogLevel(eng::LogLevel::Warn);
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  report("steady_frame_ms_960", 540, "<=4");
  report("steady_frame_ms_1080", 1080, "<=8");
  eng::director().reset();
  eng::TextureCache::shared().clear();
  benchmark::Shutdown();
  return 0;
}
