// The knife trail overlay alone on a scene, its trail kept at 16 points by a moving finger.
// BENCH knife_trail_ratio: one engine frame (the finger's move, the trail's update, its ribbon,
//   queueing, and the submit to the headless renderer, flushed) over a hand-written clear plus one
//   SDL_RenderGeometry of the same vertices (<= 1.3).
// BENCH knife_trail_draw_calls: draw calls of such a frame (== 1).
// BENCH knife_trail_allocations_per_frame: heap allocations of such a frame beyond those of the
//   same finger moving over a plain listener that draws nothing, every frame drawn anew (== 0).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/director.h"
#include "engine/platform.h"
#include "engine/platform/sdl_device.h"
#include "fastest_times.h"
#include "kitchen/prep/knife_trail_layer.h"

// Every heap allocation of the program, counted. Kept out of line, so that the compiler does not
// pair an inlined malloc with a sized delete and warn of a mismatch that is none.
namespace {
std::atomic<long long> gAllocations{0};
}
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class IdleCutter : public eng::Layer, public SliceCutter {
 public:
  bool PorcessHit(const eng::Touch&, eng::TouchEventType) override { return false; }
};

KnifeTrailLayer* gOverlay = nullptr;
float gAngle = 0;

// What the finger moves over when the trail is left out: it takes the touch and draws nothing,
// but asks for a new drawing every frame as the trail does.
class PlainListener : public eng::Layer {
 public:
  PlainListener() {
    eng::TouchListener l;
    l.swallowTouches = true;
    l.onBegan = [](const eng::Touch&) { return true; };
    l.onMoved = [this](const eng::Touch& t) { last = t.location(); };
    eng::director().dispatcher().addTouchListener(std::move(l), *this);
  }
  void draw(eng::RenderQueue&, const eng::AffineTransform&, bool) override { markAnimatedDrawing(); }
  eng::Vec2 last;
};

void buildScene(bool withTrail = true) {
  eng::director().reset();
  auto scene = eng::Scene::create();
  IdleCutter* cutter = scene->addChild(std::make_unique<IdleCutter>());
  gOverlay = nullptr;
  if (withTrail) {
    auto overlay = KnifeTrailOverlay<IdleCutter>::create(1);
    overlay->setOwner(cutter);
    gOverlay = cutter->addChild(std::move(overlay), 10);
  } else {
    cutter->addChild(std::make_unique<PlainListener>(), 10);
  }
  eng::director().runWithScene(std::move(scene));
  eng::director().stepFrame();
  gAngle = 0;
  eng::director().dispatcher().touchBegan(0, {480, 370});
}

// The finger goes on round a circle, 12 points a step, one move a frame: the trail, full from the
// 16th frame on, holds 16 points on the frames that wait and 15 on those that drop one.
void fingerStep() {
  gAngle += 0.12f;
  eng::director().dispatcher().touchMoved(0, {480 + 100 * std::sin(gAngle), 270 + 100 * std::cos(gAngle)});
}

// Forwards to the headless renderer; present only flushes. Keeps the calls of the last frame.
struct CapturingDevice : eng::RenderDevice {
  eng::SdlDevice* real = nullptr;
  std::vector<eng::Vertex> vertices;
  int calls = 0;
  bool capture = false;
  int pixelWidth() const override { return real->pixelWidth(); }
  int pixelHeight() const override { return real->pixelHeight(); }
  void beginTarget(eng::Texture* t, eng::Color4B c) override {
    calls = 0;
    real->beginTarget(t, c);
  }
  void drawTriangles(const eng::Texture* t, std::span<const eng::Vertex> v, std::span<const int> i,
                     eng::BlendMode b) override {
    real->drawTriangles(t, v, i, b);
    ++calls;
    if (capture) vertices.assign(v.begin(), v.end());
  }
  std::shared_ptr<eng::Texture> createTarget() override { return real->createTarget(); }
  void present() override { SDL_RenderFlush(real->renderer()); }
};

CapturingDevice gCapture;

void settle() {
  for (int i = 0; i < 40; ++i) {
    fingerStep();
    eng::director().stepFrame();
  }
}

void BM_trail_frame(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gCapture);
  settle();
  for (auto _ : state) {
    fingerStep();
    eng::director().stepFrame();
  }
}

void BM_hand_submit(benchmark::State& state) {
  buildScene();
  eng::director().setRenderDevice(&gCapture);
  settle();
  // Two frames, as the trail alternates: one of 16 points and one of 15.
  std::vector<eng::Vertex> frames[2];
  gCapture.capture = true;
  for (auto& f : frames) {
    fingerStep();
    eng::director().stepFrame();
    f = gCapture.vertices;
  }
  gCapture.capture = false;
  SDL_Renderer* r = gCapture.real->renderer();
  int k = 0;
  for (auto _ : state) {
    const std::vector<eng::Vertex>& vertices = frames[k];
    k ^= 1;
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, nullptr, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                       static_cast<int>(vertices.size()), nullptr, 0);
    SDL_RenderFlush(r);
  }
}

BENCHMARK(BM_trail_frame);
BENCHMARK(BM_hand_submit);

// Allocations per frame over 600 frames, after 120 to settle.
double allocationsPerFrame(bool withTrail) {
  buildScene(withTrail);
  eng::director().setRenderDevice(&gCapture);
  const auto frame = [] {
    fingerStep();
    eng::director().stepFrame();
  };
  for (int i = 0; i < 120; ++i) frame();
  const long long before = gAllocations.load();
  for (int i = 0; i < 600; ++i) frame();
  return static_cast<double>(gAllocations.load() - before) / 600;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  eng::Headless headless;
  gCapture.real = static_cast<eng::SdlDevice*>(&headless.device());

  buildScene();
  eng::director().setRenderDevice(&gCapture);
  settle();
  int calls = 0, points = 0;
  for (int i = 0; i < 2; ++i) {
    fingerStep();
    eng::director().stepFrame();
    calls = std::max(calls, gCapture.calls);
    points = std::max(points, gOverlay->trail().trailLength);
  }
  const double withTrail = allocationsPerFrame(true), without = allocationsPerFrame(false);

  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  const double ratio = t["BM_hand_submit"] > 0 ? t["BM_trail_frame"] / t["BM_hand_submit"] : 0;
  std::printf("BENCH knife_trail_ratio %.3f target <=1.3\n", ratio);
  std::printf("BENCH knife_trail_draw_calls %d target ==1 (up to %d trail points)\n", calls, points);
  std::printf("BENCH knife_trail_allocations_per_frame %.3f target ==0 (%.3f with the trail, %.3f without)\n",
              withTrail - without, withTrail, without);

  eng::director().reset();
  eng::director().setRenderDevice(&headless.device());
  benchmark::Shutdown();
  return 0;
}
