// The engine core's frame, on a busy scene: 200 sprites on 4 textures, 100 of them swinging and
// drifting (a cycle of 1.4 s, 84 frames), on the headless software device at 960 x 540.
// BENCH engine_submit_ratio: one engine frame (update, visit, batching, queueing and the device's
//   draws, flushed; no present) over the faster of two plain SDL loops drawing the same 84 poses
//   of the cycle: one SDL_RenderCopyExF per sprite with its angle, or the raw quads through
//   SDL_RenderGeometry, one call per texture (<= 1.3); engine_draw_calls_per_run checks one draw
//   call per texture run.
// BENCH engine_static_frame_ratio: a whole frame in which nothing changed over one in which one
//   sprite moved, on the same device with present (<= 0.1: an unchanged frame is not redrawn).
// (The headless run of the real screens is bench/scene_change.cpp's.)
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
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
#include "bench_setup.h"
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

// Forwards to the headless renderer; present only flushes (the frame ends before presenting).
// While capturing, the quads the engine hands over are kept, before the device touches them.
struct CapturingDevice : eng::RenderDevice {
  eng::SdlDevice* real = nullptr;
  struct Run {
    SDL_Texture* texture;
    std::vector<eng::Vertex> vertices;  // four corners per sprite
  };
  std::vector<Run> runs;
  bool capture = false;
  int pixelWidth() const override { return real->pixelWidth(); }
  int pixelHeight() const override { return real->pixelHeight(); }
  void beginTarget(eng::Texture* t, eng::Color4B c) override {
    runs.clear();
    real->beginTarget(t, c);
  }
  void drawTriangles(const eng::Texture* t, std::span<const eng::Vertex> v, std::span<const int> i,
                     eng::BlendMode b) override {
    real->drawTriangles(t, v, i, b);
    if (capture) runs.push_back({t ? t->native()->texture : nullptr, {v.begin(), v.end()}});
  }
  std::shared_ptr<eng::Texture> createTarget() override { return real->createTarget(); }
  void present() override { SDL_RenderFlush(real->renderer()); }
};

eng::Headless* gHeadless = nullptr;
CapturingDevice gCapture;

// One pose of the cycle, as a plain program keeps it: per texture, its sprites' quads (for the
// geometry) and each sprite's rectangle and angle (for the copies).
struct Pose {
  struct Sprite {
    SDL_FRect rect;
    double angle;  // degrees, clockwise on the screen
  };
  struct Run {
    SDL_Texture* texture;
    std::vector<eng::Vertex> vertices;
    std::vector<Sprite> sprites;
  };
  std::vector<Run> runs;
};
constexpr int kCycleFrames = 84;
std::vector<Pose> gPoses;
std::vector<int> gQuadIndices;

// The engine's own frames of one cycle, captured, each quad turned back into a sprite's rectangle
// and angle (corners bottom-left, bottom-right, top-right, top-left of the picture).
void capturePoses() {
  buildScene();
  eng::director().setRenderDevice(&gCapture);
  gCapture.capture = true;
  gPoses.clear();
  for (int f = 0; f < kCycleFrames; ++f) {
    eng::director().stepFrame();
    Pose pose;
    for (const auto& r : gCapture.runs) {
      Pose::Run run{r.texture, r.vertices, {}};
      for (std::size_t q = 0; q + 4 <= r.vertices.size(); q += 4) {
        const eng::Vertex* c = &r.vertices[q];
        const eng::Vec2 across = c[1].position - c[0].position, up = c[3].position - c[0].position;
        const float w = std::hypot(across.x, across.y), h = std::hypot(up.x, up.y);
        const eng::Vec2 centre = (c[0].position + c[2].position) * 0.5f;
        run.sprites.push_back({{centre.x - w / 2, centre.y - h / 2, w, h}, std::atan2(across.y, across.x) * 180 / M_PI});
      }
      pose.runs.push_back(std::move(run));
    }
    gPoses.push_back(std::move(pose));
  }
  gCapture.capture = false;
  for (int q = 0; q < kSprites; ++q)
    for (int k : {0, 1, 2, 0, 2, 3}) gQuadIndices.push_back(q * 4 + k);
}

void BM_engine_frame(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gCapture);
  for (auto _ : state) eng::director().stepFrame();
  state.counters["draw_calls"] = eng::director().lastFrameStats().drawCalls;
}

void beginPlainFrame(SDL_Renderer* r) {
  SDL_SetRenderTarget(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
}

void BM_plain_copy_ex(benchmark::State& state) {
  SDL_Renderer* r = gCapture.real->renderer();
  std::size_t frame = 0;
  for (auto _ : state) {
    beginPlainFrame(r);
    for (const auto& run : gPoses[frame].runs) {
      SDL_SetTextureBlendMode(run.texture, SDL_BLENDMODE_BLEND);
      for (const auto& s : run.sprites) SDL_RenderCopyExF(r, run.texture, nullptr, &s.rect, s.angle, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(r);
    frame = (frame + 1) % gPoses.size();
  }
}

void BM_plain_geometry(benchmark::State& state) {
  SDL_Renderer* r = gCapture.real->renderer();
  std::size_t frame = 0;
  for (auto _ : state) {
    beginPlainFrame(r);
    for (const auto& run : gPoses[frame].runs) {
      SDL_SetTextureBlendMode(run.texture, SDL_BLENDMODE_BLEND);
      const int n = static_cast<int>(run.vertices.size());
      SDL_RenderGeometry(r, run.texture, reinterpret_cast<const SDL_Vertex*>(run.vertices.data()), n,
                         gQuadIndices.data(), n / 4 * 6);
    }
    SDL_RenderFlush(r);
    frame = (frame + 1) % gPoses.size();
  }
}

// Whole frames on the headless device, presented: one sprite nudged each frame, or nothing.
void BM_moved_frame(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gHeadless->device());
  for (auto& s : gSprites) s->stopAllActions();
  eng::Sprite* moving = gSprites.back();
  float shift = 0;
  for (auto _ : state) {
    shift = shift > 10 ? 0 : shift + 0.5f;
    moving->setPosition(moving->positionX() + (shift > 5 ? -0.5f : 0.5f), moving->positionY());
    eng::director().stepFrame();
  }
}

void BM_static_frame(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gHeadless->device());
  for (auto& s : gSprites) s->stopAllActions();
  eng::director().stepFrame();
  for (auto _ : state) eng::director().stepFrame();
}

BENCHMARK(BM_engine_frame)->Repetitions(5);
BENCHMARK(BM_plain_copy_ex)->Repetitions(5);
BENCHMARK(BM_plain_geometry)->Repetitions(5);
BENCHMARK(BM_moved_frame)->Repetitions(5);
BENCHMARK(BM_static_frame)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  initializeInterleaved(argc, argv);
  eng::Headless headless;
  gHeadless = &headless;
  gCapture.real = static_cast<eng::SdlDevice*>(&headless.device());
  makeTextures();
  capturePoses();

  // The draw calls of one frame against the texture runs of the scene (one layer per texture).
  buildScene();
  eng::director().setRenderDevice(&gCapture);
  eng::director().stepFrame();
  const eng::RenderStats stats = eng::director().lastFrameStats();

  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  const double plain = std::min(t["BM_plain_copy_ex"], t["BM_plain_geometry"]);
  const double submit = plain > 0 ? t["BM_engine_frame"] / plain : 0;
  const double still = t["BM_moved_frame"] > 0 ? t["BM_static_frame"] / t["BM_moved_frame"] : 0;
  std::printf("BENCH engine_submit_ratio %.3f target <=1.3 (plain copies %.0f us, plain geometry %.0f us)\n", submit,
              t["BM_plain_copy_ex"] / 1e3, t["BM_plain_geometry"] / 1e3);
  std::printf("BENCH engine_draw_calls_per_run %.3f target ==1 (%d calls, %d texture runs, %d in the scene)\n",
              stats.textureRuns > 0 ? static_cast<double>(stats.drawCalls) / stats.textureRuns : 0.0, stats.drawCalls,
              stats.textureRuns, kTextures);
  std::printf("BENCH engine_static_frame_ratio %.5f target <=0.1 (unchanged %.2f us, one sprite moved %.0f us)\n", still,
              t["BM_static_frame"] / 1e3, t["BM_moved_frame"] / 1e3);

  eng::director().reset();
  eng::director().setRenderDevice(&headless.device());
  gTextures.clear();
  eng::TextureCache::shared().clear();
  benchmark::Shutdown();
  return 0;
}
