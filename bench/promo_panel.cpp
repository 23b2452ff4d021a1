// Reopening the cross-promotion panel when its list holds ten records whose icons are cached
// (names hashed, files found, textures already in the cache) against reopening it without a list.
// BENCH panel_reopen_cached_icons: the time with the list over the time without (<= 1.2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/png_writer.h"
#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "core/host_bridge.h"
#include "bench_setup.h"
#include "fastest_times.h"
#include "fileio/scrambled_files.h"
#include "promo/promo_panel.h"

namespace {

namespace fs = std::filesystem;

// Filled once in main before the benchmarks run; reopen copies from it, so both variants can run
// in any order.
std::vector<MAppmodel> gList;

// The list is set once before the timed loop, so copying it costs nothing in the result. One scene
// serves every iteration, which times opening the panel, taking it off and destroying it.
void reopen(benchmark::State& state, bool withList) {
  UIDating::netAppList = withList ? gList : std::vector<MAppmodel>{};
  auto scene = eng::Scene::create();
  for (auto _ : state) {
    UIDating::PopDating(*scene, 0);
    scene->removeAllChildren();
    // No frame is stepped in this loop, so this has to be called by hand.
    eng::director().destroyReleased();  // what the end of a frame does
  }
}

void BM_reopen_cached_icons(benchmark::State& state) { reopen(state, true); }
void BM_reopen_without_list(benchmark::State& state) { reopen(state, false); }

BENCHMARK(BM_reopen_cached_icons)->Repetitions(7);
BENCHMARK(BM_reopen_without_list)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  initializeInterleaved(argc, argv);
  if (!useBuiltAssets("bench_promo_panel", "gmore/dt1.json")) return 1;
  const fs::path data = fs::temp_directory_path() / "tk-bench-panel";
  // A run that stopped early, as at the icon check below, leaves its folder behind; start from an
  // empty one.
  fs::remove_all(data);
  eng::files::setWritableDir(data.string());
  eng::setAudio(eng::makeSilentAudio());
  eng::setLogLevel(eng::LogLevel::Warn);
  eng::Headless headless({.width = 0, .height = 0, .rendering = false});
  struct QuietHost : Host {
    std::optional<int> callStatic(const HostCall&) override { return 0; }
  } host;
  HostBridge::setHost(&host);
  // Ten records, their icons (128 px) in the cache and their textures loaded once.
  for (int i = 0; i < UIDating::kSlotCount; ++i) {
    MAppmodel record;
    record.posid = i;
    record.packagename = "com.example.bench.app" + std::to_string(i);
    record.iconurl = "https://icons.example/app" + std::to_string(i) + ".png";
    const testpng::Bytes png = testpng::png(128, 128, [i](int x, int y) {
      // The sum can pass one byte: record 9 at x = 127 gives 307, or 0x133. Its low byte 0x33
      // stays in place and the extra bit falls in the top byte, which is already 0xFF.
      return 0xFF000000u | static_cast<std::uint32_t>(i * 20 + x) << 16 | static_cast<std::uint32_t>(y) << 8 | 0x80u;
    });
    const std::string path = DtModel::getImagePath(record.iconurl);
    fs::create_directories(fs::path(path).parent_path());
    eng::files::writeFile(path, png);
    gList.push_back(record);
  }
  {
    // One untimed opening loads the textures and proves the setup: slot 3 stands for the rest, and
    // its texture must bear the path written above. Otherwise the benchmark would time a panel
    // without its icons.
    UIDating::netAppList = gList;
    auto scene = eng::Scene::create();
    UIDating::PopDating(*scene, 0);
    auto* panel = dynamic_cast<UIDating*>(scene->children().back());
    if (panel == nullptr || panel->appIcons[3] == nullptr || panel->appIcons[3]->shownTexture() == nullptr ||
        panel->appIcons[3]->shownTexture()->name() != DtModel::getImagePath(gList[3].iconurl)) {
      std::fprintf(stderr, "bench_promo_panel: the cached icons were not shown\n");
      return 1;
    }
  }
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double with = reporter.times["BM_reopen_cached_icons"], without = reporter.times["BM_reopen_without_list"];
  // Without a baseline time this prints 0.000 instead of dividing by zero.
  std::printf("BENCH panel_reopen_cached_icons %.3f target <=1.2\n", without > 0 ? with / without : 0.0);
  benchmark::Shutdown();
  UIDating::resetProcessState();
  // The host is a local of main, so the bridge must drop its pointer before main returns.
  HostBridge::setHost(nullptr);
  eng::director().reset();
  GameData::purge();
  std::error_code ec;
  // With an error code, a failed removal does not throw after the result is printed.
  fs::remove_all(data, ec);
  return 0;
}
