// The first initNetPic of an icon already in the cache (its name hashed, the file checked, then
// decoded) against the texture cache's plain load of the same file, textures not cached.
// BENCH icon_cached_vs_decode: the icon's time over the plain load's (<= 1.2).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "bench_setup.h"
#include "fastest_times.h"
#include "promo/remote_icon.h"

namespace {

namespace fs = std::filesystem;

const std::string kUrl = "https://icons.example/app/tile.png?size=256";
std::string gPath;

// A 256 x 256 icon with soft shapes and a little grain, as a server would send it.
void writeIcon(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  std::uint32_t seed = 777;
  for (int y = 0; y < 256; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < 256; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const float d = std::hypot(static_cast<float>(x - 128), static_cast<float>(y - 128));
      const auto grain = static_cast<Uint8>((seed >> 24) & 15);
      row[x] = SDL_MapRGBA(s->format, static_cast<Uint8>(d < 100 ? 230 + grain / 2 : 80 + grain),
                           static_cast<Uint8>(90 + (x >> 2)), static_cast<Uint8>(140 + (y >> 3)), 255);
    }
  }
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
}

void BM_icon_first_init(benchmark::State& state) {
  for (auto _ : state) {
    DtModel icon;
    benchmark::DoNotOptimize(icon.initNetPic(kUrl));
    eng::TextureCache::shared().remove(gPath);
  }
}

void BM_plain_load(benchmark::State& state) {
  eng::TextureCache& cache = eng::TextureCache::shared();
  for (auto _ : state) {
    std::shared_ptr<eng::Texture> texture = cache.addImage(gPath);
    benchmark::DoNotOptimize(texture.get());
    cache.remove(gPath);
  }
}

BENCHMARK(BM_icon_first_init)->Repetitions(7);
BENCHMARK(BM_plain_load)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  initializeInterleaved(argc, argv);
  const fs::path folder = fs::temp_directory_path() / "tk-bench-icon";
  eng::files::setWritableDir(folder.string());
  eng::Headless headless({.width = 0, .height = 0, .rendering = false});  // the texture cache's device
  IMG_Init(IMG_INIT_PNG);
  gPath = DtModel::getImagePath(kUrl);
  writeIcon(gPath);
  {
    DtModel icon;
    if (!icon.initNetPic(kUrl) || !icon.shownTexture() || icon.shownTexture()->pixelWidth() != 256) {
      std::fprintf(stderr, "bench_icon_cache: the cached icon was not shown\n");
      return 1;
    }
  }
  eng::TextureCache::shared().remove(gPath);
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double icon = reporter.times["BM_icon_first_init"], plain = reporter.times["BM_plain_load"];
  std::printf("BENCH icon_cached_vs_decode %.3f target <=1.2\n", plain > 0 ? icon / plain : 0.0);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
