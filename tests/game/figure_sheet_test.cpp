// The figure gallery drawn headless from the built sheets, mid-movement: each of the eight
// figures shows up in its cell. The picture is written to $TK_FIGURE_SHEET when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/armature_model.h"
#include "core/figure_gallery.h"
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
  eng::director().runWithScene(FigureGallery::createScene());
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
    EXPECT_GT(shown, 100) << kArmatKinds[FigureGallery::kCells[i].kind].name << " does not show";
  }
}

}  // namespace
