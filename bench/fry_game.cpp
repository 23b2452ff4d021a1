// The stir-fry of dish 5 (three plates) played from the oil to the end by its script, headless
// with rendering off, in one process: how many seconds of game time the wok runs per second of
// CPU time (scene build, layout, drops, 54 pieces flying and tossed, smoke figures, fireworks).
// BENCH fry_game_seconds_per_cpu_second: game seconds over CPU seconds (>= 2000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/screen_registry.h"
#include "app/script_player.h"
#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "bench_setup.h"
#include "script_run.h"
#include "fastest_times.h"
#include "fileio/scrambled_files.h"

namespace {

namespace fs = std::filesystem;

// The oil, the salt, the three plates, 200 stirs, the soy sauce and 200 more; the wok hands over
// to the next screen 1.8 s after the 400th move (about 22.7 s).
const char* const kScript = R"(
1.00 drag 735 236 310 240 0.5
3.50 drag 860 204 310 240 0.5
6.50 drag 660 440 330 300 0.4
7.50 drag 840 265 330 260 0.4
8.50 drag 660 95 330 240 0.4
10.00 drag 430 300 330 380 1.0
11.00 drag 330 380 480 330 1.0
12.00 drag 480 330 350 280 1.0
13.00 drag 350 280 430 300 1.0
16.00 drag 735 236 310 240 0.5
18.60 drag 430 300 330 380 1.0
19.60 drag 330 380 480 330 1.0
20.60 drag 480 330 350 280 1.0
21.60 drag 350 280 430 300 1.0
)";
constexpr double kGameSeconds = 24.0;

double gFastestCpu = 0;  // CPU seconds of the fastest run
bool gFinished = false;  // the wok handed over to the next screen

// Where the wok leads: an empty scene, so that only the wok is measured.
std::unique_ptr<eng::Scene> nextScreen(int) { return eng::Scene::create(); }

void BM_fry_dish5(benchmark::State& state) {
  std::string error;
  const auto steps = parseScript(kScript, &error);
  if (!steps) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    const auto script = startScriptRun(*steps);
    const std::clock_t start = std::clock();
    openScreen("GameFry", 5, {});
    while (eng::clock::now() < kGameSeconds) eng::director().stepFrame();
    const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    gFastestCpu = gFastestCpu == 0 ? cpu : std::min(gFastestCpu, cpu);
    gFinished = eng::director().runningScene() != nullptr && eng::director().runningScene()->name() == "next";
  }
}
BENCHMARK(BM_fry_dish5)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!useBuiltAssets("bench_fry_game", "tinkerkitchen/tinker _fry.json")) return 1;
  eng::setAudio(eng::makeSilentAudio());
  eng::setLogLevel(eng::LogLevel::Warn);
  for (const char* name : {"UICustomEat", "HomeLayer"}) {
    addScreen({name, true, [](int level) {
                 auto scene = nextScreen(level);
                 scene->setName("next");
                 return scene;
               }});
  }
  eng::Headless headless({.width = 0, .height = 0, .rendering = false});
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ratio = gFastestCpu > 0 ? kGameSeconds / gFastestCpu : 0.0;
  if (!gFinished) std::fprintf(stderr, "bench_fry_game: the wok did not reach the next screen\n");
  std::printf("BENCH fry_game_seconds_per_cpu_second %.0f target >=2000\n", gFinished ? ratio : 0.0);
  benchmark::Shutdown();
  return 0;
}
