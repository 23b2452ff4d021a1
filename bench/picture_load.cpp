// The whole picture load (read through the file utility, decode, make the texture) against the
// bare decoder on the same bytes already in memory, in one process.
// BENCH picture_load_ratio: whole load time over bare decode time (<= 1.15).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "fastest_times.h"

namespace {

namespace fs = std::filesystem;

const std::string kName = "bench-picture.png";
eng::files::Bytes gBytes;

// A 512 x 512 picture with soft shapes and a little grain, the kind the game ships, compressed
// as the asset tools write PNGs.
void writePicture(const fs::path& folder) {
  fs::create_directories(folder);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_RGBA32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < 512; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < 512; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const float d = std::hypot(static_cast<float>(x - 256), static_cast<float>(y - 256));
      const bool inside = d < 200;
      const auto grain = static_cast<Uint8>((seed >> 24) & 7);
      row[x] = SDL_MapRGBA(s->format, static_cast<Uint8>(inside ? 220 + grain : 40), static_cast<Uint8>(120 + (x >> 3)),
                           static_cast<Uint8>(60 + (y >> 3)), inside ? 255 : static_cast<Uint8>(d > 240 ? 0 : 128));
    }
  }
  IMG_SavePNG(s, (folder / kName).c_str());
  SDL_FreeSurface(s);
}

void BM_whole_load(benchmark::State& state) {
  eng::TextureCache& cache = eng::TextureCache::shared();
  for (auto _ : state) {
    std::shared_ptr<eng::Texture> texture = cache.addImage(kName);
    benchmark::DoNotOptimize(texture.get());
    cache.remove(kName);
  }
}

void BM_bare_decode(benchmark::State& state) {
  for (auto _ : state) {
    SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(gBytes.data(), static_cast<int>(gBytes.size())), 1);
    benchmark::DoNotOptimize(decoded);
    SDL_FreeSurface(decoded);
  }
}

BENCHMARK(BM_whole_load)->Repetitions(7);
BENCHMARK(BM_bare_decode)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  // Repetitions of the two run interleaved, so a burst of other work on the machine falls on both.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  const fs::path folder = fs::temp_directory_path() / "tk-bench-picture";
  eng::Headless headless({.width = 0, .height = 0, .rendering = false});  // the texture cache's device
  IMG_Init(IMG_INIT_PNG);
  writePicture(folder);
  eng::files::setAssetRoot(folder.string());
  gBytes = eng::files::readFile(kName);
  if (gBytes.empty() || !eng::TextureCache::shared().addImage(kName)) {
    std::fprintf(stderr, "bench_picture_load: could not make the picture\n");
    return 1;
  }
  eng::TextureCache::shared().remove(kName);
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double whole = reporter.times["BM_whole_load"], bare = reporter.times["BM_bare_decode"];
  std::printf("BENCH picture_load_ratio %.3f target <=1.15\n", bare > 0 ? whole / bare : 0.0);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
