// The screens look the same whichever form of the pictures they load: each screen is drawn at
// 960 x 540 and at 1920 x 1080 with the pictures in the form that fits the frame, and again with
// every picture in its 2x form and turned pictures filled as triangles (as before the 1x forms and
// the turned copies), at the same moment of the same visit. At 1920 x 1080 both load the 2x forms:
// the frames differ only along the edges of turned pictures (a tenth of a level on average). At
// 960 x 540 the 1x forms are the SVGs rendered at that size instead of the 2x pictures shrunk by
// the renderer, so the frames differ along edges: a mean difference of a few levels per channel. The frames are written
// under $TK_SHOT_DIR (scale-<screen>-<size>-{1x,2x}.png) to look at.
// Each picture shows at the same size in points in either form, figures included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "engine/armature.h"
#include "engine/platform/sdl_device.h"
#include "engine/sprite.h"
#include "engine/sprite_frames.h"
#include "screen_env.h"

namespace {

class PictureScaleScreens : public ScreenEnv {
 protected:
  void TearDown() override {
    eng::TextureCache::shared().setScaledPicturesEnabled(true);
    eng::ArmatureDataManager::shared().clear();
    ScreenEnv::TearDown();
  }

  // A fresh process's start of the screen in a frame of this size, its pictures in the form that
  // fits it (scaled) or all in their 2x form.
  void openIn(const char* className, int level, int width, int height, bool scaled) {
    eng::director().reset();
    headless.reset();
    headless = std::make_unique<eng::Headless>(eng::HeadlessOptions{.width = width, .height = height, .rendering = false});
    eng::ArmatureDataManager::shared().clear();
    eng::TextureCache::shared().clear();
    eng::TextureCache::shared().setScaledPicturesEnabled(scaled);
    // Drawn as before: every picture in its 2x form and turned pictures filled as triangles.
    if (auto* device = dynamic_cast<eng::SdlDevice*>(&headless->device())) device->setTurnedCopies(scaled);
    eng::clock::setStartSeconds(kClock);
    openScreen(className, level, {});
    step();
  }

  // The frame's pixels as RGB, drawn now; also written for a look when $TK_SHOT_DIR is set.
  std::vector<eng::Color4B> frame(int width, int height, const std::string& name) {
    if (std::getenv("TK_SHOT_DIR") != nullptr) shot(name);
    eng::director().drawFrame();
    std::vector<eng::Color4B> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(headless->pixel(x, y));
    return pixels;
  }
};

// The mean absolute difference per channel (levels of 255), and the share of pixels that differ
// by more than a third of the range in some channel (a picture missing or misplaced, rather than
// edges drawn another way).
struct Difference {
  double mean = 0, farShare = 0;
};
Difference difference(const std::vector<eng::Color4B>& a, const std::vector<eng::Color4B>& b) {
  double sum = 0;
  std::size_t far = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int dr = std::abs(a[i].r - b[i].r), dg = std::abs(a[i].g - b[i].g), db = std::abs(a[i].b - b[i].b);
    sum += dr + dg + db;
    far += std::max({dr, dg, db}) > 85 ? 1 : 0;
  }
  if (a.empty()) return {};
  const auto n = static_cast<double>(a.size());
  return {sum / (3.0 * n), static_cast<double>(far) / n};
}

TEST_F(PictureScaleScreens, EachScreenLooksTheSameWithThePicturesOfEitherForm) {
  struct Screen {
    const char* name;
    const char* className;
    int level;
    double at;  // seconds after it opens: something is under way
  };
  const Screen screens[] = {
      {"home", "HomeLayer", 0, 1.0},
      {"order", "LevelLayer", 0, 3.0},  // the customer walks in through the door
      {"picking", "GameSelect", 5, 1.5},
      {"cutter", "GameCut1", 0, 1.5},
  };
  struct Size {
    int width, height;
    double tolerance;  // mean absolute difference per channel, in levels of 255
  };
  const Size sizes[] = {{960, 540, 4.0}, {1920, 1080, 1.0}};
  for (const Screen& s : screens) {
    for (const Size& z : sizes) {
      const std::string tag = std::string("scale-") + s.name + "-" + std::to_string(z.width) + "x" + std::to_string(z.height);
      SCOPED_TRACE(tag);
      openIn(s.className, s.level, z.width, z.height, true);
      advance(s.at);
      const float scale = z.height <= 540 ? 1.0f : 2.0f;
      EXPECT_EQ(eng::TextureCache::shared().pictureScale(), scale);
      const auto perScale = frame(z.width, z.height, tag + "-fit.png");
      openIn(s.className, s.level, z.width, z.height, false);
      advance(s.at);
      const auto twice = frame(z.width, z.height, tag + "-2x.png");
      const Difference d = difference(perScale, twice);
      std::printf("%s: mean difference %.2f levels per channel, %.2f %% of pixels far apart\n", tag.c_str(), d.mean,
                  100 * d.farShare);
      EXPECT_LE(d.mean, z.tolerance);
      EXPECT_LE(d.farShare, 0.02);
    }
  }
}

// Pictures of every kind from the built tree, and the figures: the same size in points in the 1x
// and the 2x form, the 1x form half the pixels.
TEST_F(PictureScaleScreens, EveryKindOfPictureShowsAtTheSameSizeInPointsInEitherForm) {
  struct Picture {
    const char* path;
  };
  const Picture pictures[] = {
      {"comm/musicOn.vexth"},          // scrambled PNG
      {"picTinker/order/outside.vxjpg"},  // scrambled JPEG
      {"picTinker/home/title.vexth"},
  };
  struct Form {
    int width, height;
    float scale;
  };
  const Form forms[] = {{960, 540, 1}, {1920, 1080, 2}};
  std::vector<eng::Size> sizes[2];
  std::vector<eng::Rect> boxes[2];
  for (int f = 0; f < 2; ++f) {
    openIn("LevelLayer", 0, forms[f].width, forms[f].height, true);
    for (const Picture& p : pictures) {
      auto sprite = eng::Sprite::create(p.path);
      ASSERT_NE(sprite->texture(), nullptr) << p.path;
      EXPECT_EQ(sprite->texture()->scale(), forms[f].scale) << p.path;
      sizes[f].push_back(sprite->contentSize());
    }
    for (const char* figure : {"tinker", "eYu", "bear"}) {
      GameData::sharedGameData()->initArmat(figure);
      auto data = eng::ArmatureDataManager::shared().find(figure);
      ASSERT_NE(data, nullptr) << figure;
      boxes[f].push_back(data->restBox);
    }
  }
  // Resized from 1920 x 1080 to 960 x 540: the figures registered before move to the 1x sheets,
  // each display the same size in points.
  auto displayPoints = [](const char* figure, float scale) {
    std::vector<eng::Size> points;
    auto data = eng::ArmatureDataManager::shared().find(figure);
    if (data == nullptr) return points;
    for (const eng::ArmatureBone& bone : data->bones) {
      for (const eng::SpriteFrame& f : bone.displays) {
        if (!f.texture) continue;
        EXPECT_EQ(f.texture->scale(), scale) << figure;
        auto shown = eng::Sprite::createWithFrame(f);
        points.push_back(shown->contentSize());
      }
    }
    return points;
  };
  for (const char* figure : {"tinker", "eYu", "bear"}) {
    const auto atTwo = displayPoints(figure, 2);
    eng::director().setFrameSize(960, 540);
    const auto atOne = displayPoints(figure, 1);
    eng::director().setFrameSize(1920, 1080);
    EXPECT_FALSE(atOne.empty()) << figure;
    EXPECT_EQ(atOne, atTwo) << figure;
  }
  for (std::size_t i = 0; i < sizes[0].size(); ++i) EXPECT_EQ(sizes[0][i], sizes[1][i]) << pictures[i].path;
  for (std::size_t i = 0; i < boxes[0].size(); ++i) {
    EXPECT_NEAR(boxes[0][i].size.width, boxes[1][i].size.width, 0.01f) << "figure " << i;
    EXPECT_NEAR(boxes[0][i].size.height, boxes[1][i].size.height, 0.01f) << "figure " << i;
    EXPECT_NEAR(boxes[0][i].origin.x, boxes[1][i].origin.x, 0.01f) << "figure " << i;
    EXPECT_NEAR(boxes[0][i].origin.y, boxes[1][i].origin.y, 0.01f) << "figure " << i;
  }
}

}  // namespace
