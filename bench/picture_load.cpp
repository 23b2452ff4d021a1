// One screen's real pictures (the order counter's layout: scrambled PNG and JPEG files) loaded
// whole through the texture cache (read through the file utility and its unscrambling hook,
// decode, texture, and the first upload to the device), against the bare decoder on the same plain
// bytes already in memory, in one process.
// BENCH picture_load_ratio: whole load time over bare decode time (<= 1.15).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "bench_setup.h"
#include "fastest_times.h"
#include "fileio/scrambled_files.h"

namespace {

namespace fs = std::filesystem;

const char* const kLayout = "tinkerkitchen/tinker _order.json";
std::vector<std::string> gPictures;
std::vector<eng::files::Bytes> gBytes;  // the plain bytes of each picture
eng::RenderDevice* gDevice = nullptr;

void BM_whole_load(benchmark::State& state) {
  eng::TextureCache& cache = eng::TextureCache::shared();
  // One pixel of the picture drawn in a corner: the first upload, and next to no drawing.
  const eng::Color4B white{255, 255, 255, 255};
  const eng::Vertex quad[4] = {{{0, 1}, white, {0, 1}}, {{1, 1}, white, {1, 1}}, {{1, 0}, white, {1, 0}}, {{0, 0}, white, {0, 0}}};
  const int indices[6] = {0, 1, 2, 2, 3, 0};
  for (auto _ : state) {
    for (const std::string& picture : gPictures) {
      std::shared_ptr<eng::Texture> texture = cache.addImage(picture);
      gDevice->drawTriangles(texture.get(), quad, indices, eng::BlendMode::Alpha);
      cache.remove(picture);
    }
  }
}

void BM_bare_decode(benchmark::State& state) {
  for (auto _ : state) {
    for (const eng::files::Bytes& bytes : gBytes) {
      SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
      benchmark::DoNotOptimize(decoded);
      SDL_FreeSurface(decoded);
    }
  }
}

BENCHMARK(BM_whole_load)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_bare_decode)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  initializeInterleaved(argc, argv);
  if (!useBuiltAssets("bench_picture_load", kLayout)) return 1;
  eng::setLogLevel(eng::LogLevel::Warn);
  eng::Headless headless({.width = 0, .height = 0, .rendering = false});  // the device of the first upload
  gDevice = &headless.device();
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  gPictures = eng::layoutPictures(kLayout);
  for (const std::string& picture : gPictures) gBytes.push_back(eng::files::readFile(picture));
  if (gPictures.empty() || !eng::TextureCache::shared().addImage(gPictures[0])) {
    std::fprintf(stderr, "bench_picture_load: no pictures of %s\n", kLayout);
    return 1;
  }
  eng::TextureCache::shared().clear();
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double whole = reporter.times["BM_whole_load"], bare = reporter.times["BM_bare_decode"];
  std::printf("BENCH picture_load_ratio %.3f target <=1.15 (%zu pictures)\n", bare > 0 ? whole / bare : 0.0,
              gPictures.size());
  benchmark::Shutdown();
  return 0;
}
