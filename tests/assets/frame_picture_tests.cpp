// The frame's buttons and the hint hand are big enough for a child's finger at the scales the
// screens show them: at least 72 design points across (pictures are drawn at 2 px per point).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files.h"
#include "fileio/scrambled_files.h"

namespace {

struct PixelSize {
  int w = 0, h = 0;
};

// Width and height from the PNG header of a scrambled picture, read through the game's hook.
PixelSize pngSize(const char* asset) {
  const eng::files::Bytes b = eng::files::readFile(asset);
  if (b.size() < 24 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {};
  auto be32 = [&](std::size_t i) { return b[i] << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]; };
  return {be32(16), be32(20)};
}

TEST(FramePictures, EveryButtonIsAtLeast72PointsAcrossAsShown) {
  if (!std::filesystem::exists(std::filesystem::path(TK_TEST_ASSET_ROOT) / "comm/musicOn.vexth"))
    GTEST_SKIP() << "no built asset tree";
  eng::files::setAssetRoot(TK_TEST_ASSET_ROOT);
  installScrambledReadHook();
  struct Shown {
    const char* asset;
    double scale;
  };
  const Shown shown[] = {
      {"comm/menu_down1.vexth", 0.7}, {"comm/menu_down2.vexth", 0.7}, {"comm/exit.vexth", 0.4},
      {"comm/exit2.vexth", 0.4},      {"comm/musicOn.vexth", 0.6},    {"comm/musicOff.vexth", 0.6},
      {"picTinker/hand.vexth", 0.6},
  };
  for (const auto& s : shown) {
    const PixelSize px = pngSize(s.asset);
    ASSERT_GT(px.w, 0) << s.asset << " is not a PNG in the tree";
    EXPECT_GE(px.w / 2.0 * s.scale, 72.0) << s.asset << ": " << px.w << " px wide at scale " << s.scale;
    EXPECT_GE(px.h / 2.0 * s.scale, 72.0) << s.asset << ": " << px.h << " px high at scale " << s.scale;
  }
  // Pressed and normal pictures swap in place, so they have the same size.
  EXPECT_EQ(pngSize("comm/menu_down1.vexth").w, pngSize("comm/menu_down2.vexth").w);
  EXPECT_EQ(pngSize("comm/exit.vexth").w, pngSize("comm/exit2.vexth").w);
  EXPECT_EQ(pngSize("comm/musicOn.vexth").w, pngSize("comm/musicOff.vexth").w);
  eng::files::setReadHook(nullptr);
  eng::files::setAssetRoot("");
}

}  // namespace
