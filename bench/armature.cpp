// One frame of the eight figures playing (pose update and queueing their pictures) against the
// same number of plain sprites, each posed directly every frame, in one process.
// BENCH armature_vs_sprites_ratio: figures' frame time over the sprites' (<= 2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/armature_model.h"
#include "core/game_data.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "engine/platform.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "fileio/scrambled_files.h"
#include "fastest_times.h"

namespace {

namespace fs = std::filesystem;

const char* const kPlays[][2] = {{"lihua", "go"},   {"tinker", "talk1"}, {"smoke", "smoke1"}, {"eYu", "walk"},
                                 {"bear", "talk4"}, {"giraffa", "eat"},  {"rabit", "happy"},  {"monkey", "walk"}};

// The built asset tree next to the build's bench folder, else the descriptions of the source tree.
void findAssets() {
  const fs::path built = fs::path(eng::files::executableDir()) / "../assets";
  if (fs::exists(built / "picTinker/ani/bear/bear.ExportJson")) {
    eng::files::setAssetRoot(built.string());
    installScrambledReadHook();
    return;
  }
  const fs::path source = fs::path(__FILE__).parent_path() / "../assets/armatures";
  const fs::path root = fs::temp_directory_path() / "tk-bench-armature";
  for (const auto& plays : kPlays) {
    const fs::path folder = root / "picTinker/ani" / plays[0];
    fs::create_directories(folder);
    fs::copy_file(source / plays[0] / (std::string(plays[0]) + ".ExportJson"), folder / (std::string(plays[0]) + ".ExportJson"),
                  fs::copy_options::overwrite_existing);
  }
  eng::files::setAssetRoot(root.string());
  std::fprintf(stderr, "bench_armature: no built sheets; figures without pictures\n");
}

struct Stage {
  eng::Scene* scene = nullptr;
  eng::RenderQueue queue;
  int pictures = 0;
  // The plain sprites, posed directly each frame.
  struct Posed {
    eng::Sprite* sprite;
    eng::Vec2 home;
    float phase;
  };
  std::vector<Posed> posed;
};

// The eight figures, side by side; "go" is restarted whenever it ends so that it keeps moving.
void buildFigures(Stage& stage) {
  auto scene = eng::Scene::create();
  stage.scene = scene.get();
  float x = 60;
  for (const auto& plays : kPlays) {
    auto figure = ArmatureModel::create(plays[0]);
    if (!figure) continue;
    figure->setPosition(x, 100);
    figure->setScale(0.4f);
    x += 110;
    for (const auto& bone : figure->data().bones) stage.pictures += bone.displays.empty() ? 0 : 1;
    ArmatureModel* shown = stage.scene->addChild(std::move(figure));
    shown->stopAndPlay(plays[1]);
    if (!shown->data().movements[static_cast<std::size_t>(shown->movementIndex())].loop) {
      const std::string name = plays[1];
      shown->schedule([shown, name](float) { if (shown->isComplete()) shown->stopAndPlay(name.c_str()); }, 0, "again");
    }
  }
  eng::director().runWithScene(std::move(scene));
}

// As many sprites, with the sheets' frames, each swinging and bobbing, posed by frame().
void buildSprites(Stage& stage, int count) {
  auto scene = eng::Scene::create();
  stage.scene = scene.get();
  std::vector<eng::SpriteFrame> frames;
  for (const auto& plays : kPlays) {
    if (auto data = eng::ArmatureDataManager::shared().find(plays[0])) {
      for (const auto& bone : data->bones) {
        if (!bone.displays.empty()) frames.push_back(bone.displays[0]);
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    auto sprite = frames.empty() ? std::make_unique<eng::Sprite>() : eng::Sprite::createWithFrame(frames[i % frames.size()]);
    sprite->setPosition(static_cast<float>(60 + (i % 40) * 22), static_cast<float>(100 + (i / 40) * 40));
    sprite->setScale(0.4f);
    eng::Sprite* shown = stage.scene->addChild(std::move(sprite));
    stage.posed.push_back({shown, shown->position(), static_cast<float>(i) * 0.1f});
  }
  eng::director().runWithScene(std::move(scene));
}

void frame(Stage& stage) {
  // A swing of 20 degrees and a bob of 6 points every 0.8 s, set directly on each plain sprite.
  const auto t = static_cast<float>(eng::director().frameCount()) / 60;
  for (const Stage::Posed& p : stage.posed) {
    const float wave = std::sin((t + p.phase) * 7.853982f);  // 2 pi / 0.8 s
    p.sprite->setRotation(20 * wave);
    p.sprite->setPosition(p.home.x, p.home.y + 6 * wave);
  }
  eng::director().stepFrame();  // clock, timers (the figures' poses), actions
  stage.queue.clear();
  stage.queue.setWorldToPixels(eng::AffineTransform::scaling(2, -2) * eng::AffineTransform::translation(0, -540));
  stage.scene->visit(stage.queue, stage.queue.worldToPixels(), true, 255, eng::colors::white);
  benchmark::DoNotOptimize(stage.queue.empty());
}

int gPictures = 0;

void BM_figures(benchmark::State& state) {
  eng::director().reset();
  Stage stage;
  buildFigures(stage);
  for (int i = 0; i < 10; ++i) frame(stage);
  for (auto _ : state) frame(stage);
  state.counters["pictures"] = stage.pictures;
  eng::director().reset();
}

void BM_sprites(benchmark::State& state) {
  eng::director().reset();
  Stage stage;
  buildSprites(stage, gPictures);
  for (int i = 0; i < 10; ++i) frame(stage);
  for (auto _ : state) frame(stage);
  state.counters["sprites"] = gPictures;
  eng::director().reset();
}

BENCHMARK(BM_figures);
BENCHMARK(BM_sprites);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  eng::files::setWritableDir((fs::temp_directory_path() / "tk-bench-armature-data").string());
  findAssets();
  eng::Headless headless({.width = 0, .height = 0, .rendering = false});  // textures need a device
  {  // as many sprites as the figures show pictures, counted here (a filter may skip BM_figures)
    eng::director().reset();
    Stage stage;
    buildFigures(stage);
    gPictures = stage.pictures;
    eng::director().reset();
  }
  FastestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double figures = reporter.times["BM_figures"], sprites = reporter.times["BM_sprites"];
  std::printf("BENCH armature_vs_sprites_ratio %.3f target <=2\n", sprites > 0 ? figures / sprites : 0.0);
  benchmark::Shutdown();
  return 0;
}
