// Building a layout of about 40 widgets from its file (read, parse, check, make the widgets)
// against the bare JSON parse of the same bytes already in memory, in one process.
// BENCH layout_build_ratio: build time over bare parse time (<= 2).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "bench_setup.h"
#include "fastest_times.h"

namespace {

namespace fs = std::filesystem;

const std::string kLayout = "bench-layout.json";
std::string gText;

// A screen as the editor saves them: a content panel with a shelf of twelve cells, three slots
// with a plate and a picture each, frame buttons and a few decorations: 41 widgets.
std::string makeLayout() {
  std::string cells, slots;
  for (int i = 0; i < 12; ++i) {
    cells += "{\"kind\": \"image\", \"name\": \"cell" + std::to_string(i + 1) + "\", \"tag\": " + std::to_string(i + 1) +
             ", \"picture\": \"cell.png\", \"position\": [" + std::to_string(175 + (i % 6) * 122) + ", " +
             std::to_string(i < 6 ? 405 : 270) + "], \"size\": [110, 110], \"touchEnabled\": true},\n";
  }
  for (int k = 0; k < 3; ++k) {
    slots += "{\"kind\": \"widget\", \"name\": \"slot" + std::to_string(k + 1) + "\", \"tag\": " + std::to_string(21 + k) +
             ", \"position\": [" + std::to_string(300 + k * 180) + ", 110], \"children\": [\n"
             "  {\"kind\": \"image\", \"tag\": 1, \"picture\": \"plate.png\", \"anchor\": [0.5, 0.5], \"children\": [\n"
             "    {\"kind\": \"image\", \"tag\": 2, \"picture\": \"cell.png\", \"position\": [60, 40], \"scale\": 0.8, "
             "\"opacity\": 0}]}]},\n";
  }
  std::string decorations;
  for (int d = 0; d < 16; ++d) {
    decorations += ",\n{\"kind\": \"image\", \"name\": \"leaf" + std::to_string(d) + "\", \"picture\": \"plate.png\", "
                   "\"position\": [" + std::to_string(30 + d * 55) + ", 520], \"rotation\": " + std::to_string(d * 7) +
                   ", \"scale\": [0.5, -0.5], \"zOrder\": " + std::to_string(d % 3) + "}";
  }
  return "{\n\"version\": 1, \"designSize\": [960, 540],\n\"root\": {\"kind\": \"panel\", \"name\": \"root\", \"size\": [960, 540], "
         "\"children\": [\n{\"kind\": \"image\", \"name\": \"wall\", \"tag\": 250, \"picture\": \"wall.png\", \"position\": [480, 270], "
         "\"zOrder\": -1},\n{\"kind\": \"panel\", \"name\": \"content\", \"tag\": 249, \"size\": [960, 540], \"children\": [\n" +
         cells + slots +
         "{\"kind\": \"button\", \"tag\": 102, \"pictures\": {\"normal\": \"button.png\", \"pressed\": \"button2.png\"}, "
         "\"position\": [900, 500]},\n{\"kind\": \"button\", \"tag\": 103, \"pictures\": {\"normal\": \"button.png\"}, "
         "\"position\": [840, 500]}" + decorations + "]}]}}\n";
}

void BM_build_from_file(benchmark::State& state) {
  int widgets = 0;
  for (auto _ : state) {
    std::unique_ptr<eng::Widget> root = eng::loadLayout(kLayout);
    benchmark::DoNotOptimize(root.get());
    widgets = static_cast<int>(root->childCount());
  }
  state.counters["top"] = widgets;
}

void BM_bare_parse(benchmark::State& state) {
  for (auto _ : state) {
    nlohmann::json document = nlohmann::json::parse(gText);
    benchmark::DoNotOptimize(document);
  }
}

// For reading the split: the engine's bounded parse of the same bytes, without building.
void BM_checked_parse(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<nlohmann::json> document = eng::json::parse(gText, "bench");
    benchmark::DoNotOptimize(document);
  }
}

BENCHMARK(BM_build_from_file)->Repetitions(7);
BENCHMARK(BM_checked_parse)->Repetitions(7);
BENCHMARK(BM_bare_parse)->Repetitions(7);

int countWidgets(const eng::Node& node) {
  int n = 1;
  for (const eng::Node* child : node.children()) n += countWidgets(*child);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  initializeInterleaved(argc, argv);
  const fs::path folder = fs::temp_directory_path() / "tk-bench-layout";
  fs::create_directories(folder);
  gText = makeLayout();
  std::ofstream(folder / kLayout) << gText;
  eng::files::setAssetRoot(folder.string());
  eng::Headless headless({.width = 0, .height = 0, .rendering = false});
  // The pictures are small and stay in the texture cache, as a screen's do once shown.
  for (const char* picture : {"cell.png", "plate.png", "wall.png", "button.png", "button2.png"}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 160, 40, 255));
    IMG_SavePNG(s, (folder / picture).c_str());
    SDL_FreeSurface(s);
  }
  const int widgets = countWidgets(*eng::loadLayout(kLayout));
  std::fprintf(stderr, "bench_layout_build: %d widgets\n", widgets);
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double build = reporter.times["BM_build_from_file"], bare = reporter.times["BM_bare_parse"];
  std::printf("BENCH layout_build_ratio %.3f target <=2\n", bare > 0 ? build / bare : 0.0);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
