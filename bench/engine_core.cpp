// The engine core's frame, on a busy scene: 200 sprites on 4 textures, 100 of them running actions.
// BENCH engine_submit_ratio: one engine frame (update, visit, batching, queueing and the
//   SDL_RenderGeometry calls, flushed; no present) over a hand-written loop that submits the same
//   quads with SDL_RenderGeometry (<= 1.3); engine_draw_calls_per_run checks one call per texture run.
// BENCH engine_static_frame_ratio: the engine's side of a frame where nothing moved over one where
//   every node moved, drawn into a device that does nothing (<= 0.3).
// (The headless run of the real screens is bench/scene_change.cpp's.)
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/platform.h"
#include "engine/platform/sdl_device.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "fastest_times.h"

namespace {

constexpr int kSprites = 200, kTextures = 4, kMoving = 100;
std::vector<std::shared_ptr<eng::Texture>> gTextures;
std::vector<eng::Sprite*> gSprites;

// Pictures made in memory: 64 x 64 px discs of four colours.
void makeTextures() {
  for (int t = 0; t < kTextures; ++t) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool in = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 30 * 30;
        const Uint32 c = SDL_MapRGBA(s->format, static_cast<Uint8>(60 * t), 200, static_cast<Uint8>(255 - 60 * t),
                                     in ? 255 : 0);
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = c;
      }
    // Through the real cache: encode to PNG in memory, decode by content.
    const std::string path = "/tmp/tk-bench-engine-" + std::to_string(t) + ".png";
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    gTextures.push_back(eng::TextureCache::shared().addImage(path));
  }
}

// One layer per texture (so 4 texture runs), sprites spread over the view; the first 100 swing
// and drift forever.
void buildScene() {
  eng::Director& d = eng::director();
  d.reset();
  gSprites.clear();
  auto scene = eng::Scene::create();
  for (int t = 0; t < kTextures; ++t) {
    eng::Node* layer = scene->addChild(eng::Node::create(), t);
    for (int i = 0; i < kSprites / kTextures; ++i) {
      const int n = t * (kSprites / kTextures) + i;
      eng::Sprite* s = layer->addChild(eng::Sprite::createWithTexture(gTextures[static_cast<std::size_t>(t)]));
      s->setPosition(40 + static_cast<float>((n * 37) % 880), 40 + static_cast<float>((n * 53) % 460));
      gSprites.push_back(s);
    }
  }
  for (int i = 0; i < kMoving; ++i) {
    eng::Sprite* s = gSprites[static_cast<std::size_t>(i * 2)];
    s->runAction(eng::repeatForever(eng::sequence(eng::spawn(eng::moveBy(0.7f, {30, 10}), eng::rotateBy(0.7f, 40)),
                                                  eng::spawn(eng::moveBy(0.7f, {-30, -10}), eng::rotateBy(0.7f, -40)))));
  }
  d.runWithScene(std::move(scene));
}

// Forwards to the headless renderer; present only flushes (the frame ends before presenting), and
// the calls of the last frame are kept for the hand-written loop.
struct CapturingDevice : eng::RenderDevice {
  eng::SdlDevice* real = nullptr;
  struct Call {
    SDL_Texture* texture;
    std::vector<eng::Vertex> vertices;
    std::vector<int> indices;
  };
  std::vector<Call> calls;
  bool capture = false;
  int pixelWidth() const override { return real->pixelWidth(); }
  int pixelHeight() const override { return real->pixelHeight(); }
  void beginTarget(eng::Texture* t, eng::Color4B c) override {
    calls.clear();
    real->beginTarget(t, c);
  }
  void drawTriangles(const eng::Texture* t, std::span<const eng::Vertex> v, std::span<const int> i,
                     eng::BlendMode b) override {
    real->drawTriangles(t, v, i, b);
    if (capture) calls.push_back({t ? t->native()->texture : nullptr, {v.begin(), v.end()}, {i.begin(), i.end()}});
  }
  std::shared_ptr<eng::Texture> createTarget() override { return real->createTarget(); }
  void present() override { SDL_RenderFlush(real->renderer()); }
};

// Draws nothing: what is left is the engine's own work.
struct NullDevice : eng::RenderDevice {
  int pixelWidth() const override { return 960; }
  int pixelHeight() const override { return 540; }
  void beginTarget(eng::Texture*, eng::Color4B) override {}
  void drawTriangles(const eng::Texture*, std::span<const eng::Vertex>, std::span<const int>, eng::BlendMode) override {}
  std::shared_ptr<eng::Texture> createTarget() override { return nullptr; }
  void present() override {}
};

eng::Headless* gHeadless = nullptr;
CapturingDevice gCapture;
NullDevice gNull;

void BM_engine_frame(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gCapture);
  for (auto _ : state) eng::director().stepFrame();
  state.counters["draw_calls"] = eng::director().lastFrameStats().drawCalls;
}

void BM_hand_submit(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gCapture);
  gCapture.capture = true;
  eng::director().stepFrame();
  gCapture.capture = false;
  const auto calls = gCapture.calls;
  SDL_Renderer* r = gCapture.real->renderer();
  for (auto _ : state) {
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const auto& c : calls) {
      SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(r, c.texture, reinterpret_cast<const SDL_Vertex*>(c.vertices.data()),
                         static_cast<int>(c.vertices.size()), c.indices.data(), static_cast<int>(c.indices.size()));
    }
    SDL_RenderFlush(r);
  }
}

void BM_moved_frame(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gNull);
  for (auto& s : gSprites) s->stopAllActions();
  float shift = 0;
  for (auto _ : state) {
    shift = shift > 10 ? 0 : shift + 0.5f;
    for (eng::Sprite* s : gSprites) s->setPosition(s->positionX() + (shift > 5 ? -0.5f : 0.5f), s->positionY());
    eng::director().stepFrame();
  }
}

void BM_static_frame(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gNull);
  for (auto& s : gSprites) s->stopAllActions();
  eng::director().stepFrame();
  for (auto _ : state) eng::director().stepFrame();
}

double gGameSecondsPerCpuSecond = 0;

void BM_headless_advance(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gNull);
  eng::director().setRenderingEnabled(false);
  double game = 0, cpu = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    for (int i = 0; i < 600; ++i) eng::director().stepFrame();  // 10 game seconds
    cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    game += 600 * eng::director().animationInterval();
  }
  eng::director().setRenderingEnabled(true);
  gGameSecondsPerCpuSecond = cpu > 0 ? game / cpu : 0;
  state.counters["game_s_per_cpu_s"] = gGameSecondsPerCpuSecond;
}

BENCHMARK(BM_engine_frame);
BENCHMARK(BM_hand_submit);
BENCHMARK(BM_moved_frame);
BENCHMARK(BM_static_frame);
BENCHMARK(BM_headless_advance);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  eng::Headless headless;
  gHeadless = &headless;
  gCapture.real = static_cast<eng::SdlDevice*>(&headless.device());
  makeTextures();

  // The draw calls of one frame against the texture runs of the scene (one layer per texture).
  buildScene();
  eng::director().setRenderDevice(&gCapture);
  eng::director().stepFrame();
  const eng::RenderStats stats = eng::director().lastFrameStats();

  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  const double submit = t["BM_hand_submit"] > 0 ? t["BM_engine_frame"] / t["BM_hand_submit"] : 0;
  const double still = t["BM_moved_frame"] > 0 ? t["BM_static_frame"] / t["BM_moved_frame"] : 0;
  std::printf("BENCH engine_submit_ratio %.3f target <=1.3\n", submit);
  std::printf("BENCH engine_draw_calls_per_run %.3f target ==1 (%d calls, %d texture runs, %d in the scene)\n",
              stats.textureRuns > 0 ? static_cast<double>(stats.drawCalls) / stats.textureRuns : 0.0, stats.drawCalls,
              stats.textureRuns, kTextures);
  std::printf("BENCH engine_static_frame_ratio %.3f target <=0.3\n", still);

  eng::director().reset();
  eng::director().setRenderDevice(&headless.device());
  gTextures.clear();
  eng::TextureCache::shared().clear();
  benchmark::Shutdown();
  return 0;
}
