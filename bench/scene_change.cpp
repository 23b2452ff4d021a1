// The frames a player feels when the screen changes, drawn headless with SDL's software renderer at
// 960 x 540 in one process: the home screen, the start button at 1 s, the wipe to the order counter,
// the customer's visit, and the tile fade to picking (the order counter's whole visit).
// BENCH scene_change_frame_ms_960: the frame that builds, starts and first draws the order counter,
//   and the one that does it for picking, in milliseconds of wall time: the costlier (<= 33, two
//   frame budgets).
// BENCH transition_frame_ratio: a frame of the tile fade to picking over a plain frame of picking
//   after it (medians; <= 1.5).
// BENCH headless_game_seconds_per_cpu_second: the same visit and picking level 5 with its script,
//   headless without drawing: game seconds over CPU seconds, the fastest run (>= 500).
// Each frame is the fastest of its runs (the script repeats exactly), as other work on the machine
// only ever adds time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/screen_registry.h"
#include "app/script_player.h"
#include "core/game_data.h"
#include "engine/armature.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "bench_setup.h"
#include "script_run.h"
#include "fastest_times.h"
#include "fileio/scrambled_files.h"

namespace {

namespace fs = std::filesystem;

const char* const kScript = "1.00 tap 480 72\n";
constexpr double kGameSeconds = 18.5;

enum class Mark { Plain, Open, Fade };
struct Frame {
  double ms = 1e9;
  Mark mark = Mark::Plain;
  int change = 0;  // 1: to the order counter, 2: to picking
};
std::vector<Frame> gFrames;
bool gReachedPicking = false;

void BM_order_visit(benchmark::State& state) {
  std::string error;
  const auto steps = parseScript(kScript, &error);
  if (!steps) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    const auto script = startScriptRun(*steps);
    // Every run reads its pictures and figures again.
    eng::ArmatureDataManager::shared().clear();
    eng::TextureCache::shared().clear();
    openScreen("HomeLayer", 0, {});
    eng::director().stepFrame();
    int changes = 0;
    for (std::size_t i = 0; eng::clock::now() < kGameSeconds; ++i) {
      const eng::Scene* before = eng::director().runningScene();
      const auto t0 = std::chrono::steady_clock::now();
      eng::director().stepFrame();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (gFrames.size() <= i) gFrames.resize(i + 1);
      Frame& f = gFrames[i];
      f.ms = std::min(f.ms, ms);
      // The scene is built by a tap or a timer of the frame, and starts and draws in the same one.
      if (eng::director().runningScene() != before) {
        f.mark = Mark::Open;
        f.change = ++changes;
      } else if (eng::director().isInTransition()) {
        f.mark = Mark::Fade;
        f.change = changes;
      }
    }
    gReachedPicking = changes >= 2;
  }
}
BENCHMARK(BM_order_visit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The game binary's headless run (frames without drawing, as no screenshot is asked for): the
// home screen and the order counter's whole visit, then picking level 5 played by its script.
const char* const kPickingScript = R"(
4.00 drag 422 389 560 96 0.6
5.50 drag 190 389 400 96 0.8
7.50 drag 538 259 560 96 0.7
9.00 drag 422 259 720 96 0.7
)";
constexpr double kPickingSeconds = 14.0;
double gHeadlessRatio = 0;

void BM_headless_screens(benchmark::State& state) {
  std::string error;
  const auto visit = parseScript(kScript, &error), picking = parseScript(kPickingScript, &error);
  if (!visit || !picking) {
    state.SkipWithError("the scripts do not parse");
    return;
  }
  eng::director().setRenderingEnabled(false);
  for (auto _ : state) {
    double game = 0;
    const std::clock_t start = std::clock();
    for (const auto* run : {&*visit, &*picking}) {
      const bool isVisit = run == &*visit;
      const auto script = startScriptRun(*run);
      openScreen(isVisit ? "HomeLayer" : "GameSelect", isVisit ? 0 : 5, {});
      const double until = isVisit ? kGameSeconds : kPickingSeconds;
      while (eng::clock::now() < until) eng::director().stepFrame();
      game += eng::clock::now();
    }
    const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (cpu > 0) gHeadlessRatio = std::max(gHeadlessRatio, game / cpu);
  }
  eng::director().setRenderingEnabled(true);
}
BENCHMARK(BM_headless_screens)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!useBuiltAssets("bench_scene_change", "tinkerkitchen")) return 1;
  eng::setAudio(eng::makeSilentAudio());
  eng::setLogLevel(eng::LogLevel::Warn);
  eng::Headless headless({.width = 960, .height = 540, .rendering = true});
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  double change[3] = {0, 0, 0};
  std::vector<double> fade, plain;
  int current = 0;  // the last change so far
  for (const Frame& f : gFrames) {
    if (f.mark == Mark::Open) {
      current = f.change;
      if (current <= 2) change[current] = std::max(change[current], f.ms);
    }
    if (current == 2 && f.mark == Mark::Fade) fade.push_back(f.ms);
    if (current == 2 && f.mark == Mark::Plain) plain.push_back(f.ms);
  }
  if (!gReachedPicking) std::fprintf(stderr, "bench_scene_change: the visit did not reach picking\n");
  std::printf("BENCH scene_change_frame_ms_960 %.1f target <=33 (to the order counter %.1f, to picking %.1f)\n",
              std::max(change[1], change[2]), change[1], change[2]);
  const double m = median(plain);
  std::printf("BENCH transition_frame_ratio %.2f target <=1.5 (fade %.2f ms over %zu frames, plain %.2f ms over %zu)\n",
              m > 0 ? median(fade) / m : 0.0, median(fade), fade.size(), m, plain.size());
  std::printf("BENCH headless_game_seconds_per_cpu_second %.0f target >=500\n", gHeadlessRatio);
  eng::director().reset();
  eng::TextureCache::shared().clear();
  benchmark::Shutdown();
  return 0;
}
