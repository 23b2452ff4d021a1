// One screen's real pictures (the order counter's layout: scrambled PNG and JPEG files) loaded
// whole through the texture cache (read through the file utility and its unscrambling hook,
// decode, texture, and the first upload to the device), against a bare decode of the same plain
// bytes already in memory into a buffer of their own, in one process: the faster of SDL_image and
// the decoding libraries called plainly (libspng for PNG, libjpeg-turbo for JPEG, each into its
// 32-bit layout).
// BENCH picture_load_ratio: whole load time over the faster bare decode time (<= 1.15).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/picture_scale.h"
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

// libspng and libjpeg-turbo as their documentation shows them, into a malloc'd buffer.
void decodePlainly(const eng::files::Bytes& bytes) {
  if (bytes.size() > 8 && bytes[0] == 0x89) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    std::size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    void* out = std::malloc(size);
    spng_decode_image(ctx, out, size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    benchmark::DoNotOptimize(out);
    std::free(out);
    spng_ctx_free(ctx);
    return;
  }
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  const std::size_t pitch = std::size_t{info.output_width} * 4;
  auto* out = static_cast<unsigned char*>(std::malloc(pitch * info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out + pitch * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  benchmark::DoNotOptimize(out);
  std::free(out);
}

void BM_bare_decode_libraries(benchmark::State& state) {
  for (auto _ : state)
    for (const eng::files::Bytes& bytes : gBytes) decodePlainly(bytes);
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
BENCHMARK(BM_bare_decode_libraries)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  initializeInterleaved(argc, argv);
  if (!useBuiltAssets("bench_picture_load", kLayout)) return 1;
  eng::setLogLevel(eng::LogLevel::Warn);
  eng::Headless headless({.width = 0, .height = 0, .rendering = false});  // the device of the first upload
  gDevice = &headless.device();
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  gPictures = eng::layoutPictures(kLayout);
  // The bare decode reads the form the cache loads for this frame (the 1x one at 960 x 540).
  const float scale = eng::TextureCache::shared().pictureScale();
  for (const std::string& picture : gPictures) {
    const std::string form = eng::scaledPicturePath(picture, scale);
    gBytes.push_back(eng::files::readFile(eng::files::exists(form) ? form : picture));
  }
  if (gPictures.empty() || !eng::TextureCache::shared().addImage(gPictures[0])) {
    std::fprintf(stderr, "bench_picture_load: no pictures of %s\n", kLayout);
    return 1;
  }
  eng::TextureCache::shared().clear();
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double whole = reporter.times["BM_whole_load"], sdlImage = reporter.times["BM_bare_decode"],
               libraries = reporter.times["BM_bare_decode_libraries"];
  const double bare = std::min(sdlImage, libraries);
  std::printf("BENCH picture_load_ratio %.3f target <=1.15 (%zu pictures; whole %.2f ms, bare SDL_image %.2f ms, "
              "bare libspng and libjpeg-turbo %.2f ms)\n",
              bare > 0 ? whole / bare : 0.0, gPictures.size(), whole, sdlImage, libraries);
  benchmark::Shutdown();
  return 0;
}
