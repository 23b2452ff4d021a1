// All eight figures drawn headless from the built sheets, mid-movement: each one shows up in its
// cell. The picture is written to $TK_FIGURE_SHEET when that is set (to look at it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/armature_model.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "engine/platform.h"
#include "fileio/scrambled_files.h"
#include "game_env.h"

namespace {

namespace fs = std::filesystem;

class FigureSheetTest : public GameEnv {
 protected:
  void TearDown() override {
    eng::director().reset();
    eng::files::setReadHook({});
    eng::ArmatureDataManager::shared().clear();
    GameEnv::TearDown();
  }
};

TEST_F(FigureSheetTest, EveryFigureDrawsMidMovement) {
  const fs::path built = fs::path(TK_TEST_ASSET_ROOT);
  if (!fs::exists(built / "picTinker/ani/bear/bear0.vexth")) GTEST_SKIP() << "no built sheets under " << built;
  eng::files::setAssetRoot(built.string());
  installScrambledReadHook();
  eng::ArmatureDataManager::shared().clear();

  eng::Headless headless({.width = 1920, .height = 1080});
  auto scene = eng::Scene::create();
  scene->addChild(eng::LayerColor::create({255, 246, 229, 255}));
  struct Cell {
    ArmatType kind;
    const char* movement;
    float scale;
    eng::Vec2 at;  // where the figure stands (points)
  };
  const Cell cells[] = {
      {ArmatTinker, "talk1", 0.5f, {120, 290}}, {ArmatEYu, "walk", 0.6f, {360, 290}},
      {ArmatBear, "talk4", 0.6f, {600, 290}},   {ArmatGiraffa, "eat", 0.55f, {840, 290}},
      {ArmatRabit, "happy", 0.55f, {120, 20}},  {ArmatMonkey, "talk3", 0.6f, {360, 20}},
      {ArmatSmoke, "smoke1", 1.0f, {600, 40}},  {ArmatLihua, "go", 0.22f, {840, 130}},
  };
  for (const Cell& c : cells) {
    auto figure = ArmatureModel::create(c.kind);
    ASSERT_NE(figure, nullptr) << kArmatKinds[c.kind].name;
    figure->setPosition(c.at);
    figure->setScale(c.scale);
    scene->addChild(std::move(figure))->stopAndPlay(c.movement);
  }
  eng::director().runWithScene(std::move(scene));
  headless.advance(0.55);

  if (const char* out = std::getenv("TK_FIGURE_SHEET")) {
    EXPECT_TRUE(headless.saveScreenshot(out));
  }
  // Each cell (240 x 270 points) shows its figure over the background.
  for (int i = 0; i < 8; ++i) {
    const int x0 = (i % 4) * 480, y0 = (i / 4) * 540;
    int shown = 0;
    for (int y = y0; y < y0 + 540; y += 4) {
      for (int x = x0; x < x0 + 480; x += 4) {
        const eng::Color4B p = headless.pixel(x, y);
        shown += (std::abs(p.r - 255) + std::abs(p.g - 246) + std::abs(p.b - 229) > 40) ? 1 : 0;
      }
    }
    EXPECT_GT(shown, 100) << kArmatKinds[cells[i].kind].name << " does not show";
  }
}

}  // namespace
