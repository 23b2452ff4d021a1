// Pictures in the form that fits the frame: the 1x form ("1x/" + path) in a frame of at most one
// pixel per point, the 2x one above it, or when the picture has no 1x form (without a word), or
// when the 1x forms are switched off. Whatever the form, a picture and a sheet's frame (from the
// one frame list, in 2x pixels) show at the same size in points and draw the same part.
#include "engine/picture_scale.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/platform.h"
#include "engine/sprite_frames.h"
#include "engine/texture_cache.h"
#include "support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

class PictureScaleTest : public ::testing::Test {
 protected:
  PictureScaleTest() {
    TextureCache::shared().clear();
    FrameCache::shared().clear();
    files::setAssetRoot(dir.path());
    // p.png: 40 x 20 px, its 1x form 20 x 10; only.png has no 1x form.
    testing_support::writePng(dir.file("p.png"), 40, 20);
    testing_support::writePng(dir.file("1x/p.png"), 20, 10);
    testing_support::writePng(dir.file("only.png"), 30, 30);
    // A sheet, red left half and blue right half, in both forms; the frame list in 2x pixels.
    for (const char* form : {"", "1x/"}) {
      const int k = form[0] == '\0' ? 1 : 2;
      testing_support::writePng(dir.file(std::string(form) + "s.png"), 64 / k, 32 / k,
                                [k](int x, int) -> std::uint32_t { return x < 32 / k ? 0xff0000u : 0x0000ffu; });
    }
    dir.write("s.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
              "<key>blue.png</key><dict><key>frame</key><string>{{36,4},{24,20}}</string><key>offset</key>"
              "<string>{2,-2}</string><key>rotated</key><false/><key>sourceSize</key><string>{28,24}</string></dict>"
              "</dict><key>metadata</key><dict><key>textureFileName</key><string>s.png</string></dict></dict></plist>");
  }
  ~PictureScaleTest() override {
    FrameCache::shared().clear();
    TextureCache::shared().clear();
    TextureCache::shared().setScaledPicturesEnabled(true);
    director().reset();
    director().setFrameSize(960, 540);
  }

  testing_support::FileStateGuard guard;
  TempDir dir;
};

TEST_F(PictureScaleTest, TheFrameChoosesTheSmallestScaleAtLeastItsPixelsPerPoint) {
  EXPECT_EQ(pictureScaleFor(0), 2.0f);
  struct Case {
    int width, height;
    float scale;
  };
  const Case cases[] = {
      {960, 540, 1},  {480, 270, 1},   {720, 540, 1},    {1260, 540, 1},   {962, 541, 1},
      {1024, 576, 2}, {1280, 720, 2}, {1920, 1080, 2}, {3840, 2160, 2},
  };
  for (const Case& c : cases) {
    director().setFrameSize(c.width, c.height);
    EXPECT_EQ(TextureCache::shared().pictureScale(), c.scale) << c.width << " x " << c.height;
  }
  TextureCache::shared().setScaledPicturesEnabled(false);
  director().setFrameSize(960, 540);
  EXPECT_EQ(TextureCache::shared().pictureScale(), 2.0f) << "the 1x forms switched off";
  EXPECT_EQ(scaledPicturePath("comm/bg.png", 1), "1x/comm/bg.png");
  EXPECT_EQ(scaledPicturePath("comm/bg.png", 2), "comm/bg.png");
  EXPECT_EQ(scaledPicturePath("/abs/bg.png", 1), "/abs/bg.png");
}

TEST_F(PictureScaleTest, EveryFormShowsAtTheSameSizeInPointsAndDrawsTheSamePart) {
  struct Case {
    const char* what;
    int width, height;
    bool scaled;
    float scale;  // of the pictures that have a 1x form
  };
  const Case cases[] = {
      {"960 x 540", 960, 540, true, 1},
      {"1920 x 1080", 1920, 1080, true, 2},
      {"960 x 540, 1x forms off", 960, 540, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    director().reset();
    FrameCache::shared().clear();
    TextureCache::shared().clear();
    TextureCache::shared().setScaledPicturesEnabled(c.scaled);
    Headless frame({.width = c.width, .height = c.height});
    LogCapture log;

    auto p = Sprite::create("p.png");
    EXPECT_EQ(p->contentSize(), (Size{20, 10}));
    EXPECT_EQ(p->texture()->scale(), c.scale);
    EXPECT_EQ(p->texture()->pixelWidth(), static_cast<int>(20 * c.scale));
    auto only = Sprite::create("only.png");
    EXPECT_EQ(only->contentSize(), (Size{15, 15}));
    EXPECT_EQ(only->texture()->scale(), 2.0f);

    // The frame list's rectangle, offset and source size follow the sheet's form.
    ASSERT_TRUE(FrameCache::shared().addSheet("s.plist"));
    const SpriteFrame blue = FrameCache::shared().frame("blue.png");
    const float k = c.scale / 2;
    EXPECT_EQ(blue.rect, (Rect{36 * k, 4 * k, 24 * k, 20 * k}));
    EXPECT_EQ(blue.offset, (Vec2{2 * k, -2 * k}));
    auto sprite = FrameCache::shared().makeSprite("blue.png");
    EXPECT_EQ(sprite->contentSize(), (Size{14, 12}));
    // Shown 20 times as large in the middle of the view: blue where the frame lies, nothing red.
    auto scene = Scene::create();
    Sprite* shown = scene->addChild(std::move(sprite));
    shown->setPosition({director().visibleSize().width / 2, 270});
    shown->setScale(20);
    director().runWithScene(std::move(scene));
    frame.step();
    // The trimmed 240 x 200 point rectangle spans -100 to 140 points across the middle and -80
    // to 120 down from it; pixel() takes frame pixels.
    auto at = [&](float right, float down) {
      const float px = director().viewScale();
      return frame.pixel(c.width / 2 + static_cast<int>(right * px), c.height / 2 + static_cast<int>(down * px));
    };
    const Color4B inside = at(20, 20);
    EXPECT_EQ(inside.b, 255);
    EXPECT_EQ(inside.r, 0);
    const Color4B edge = at(-95, 20);
    EXPECT_EQ(edge.r, 0) << "the frame's left edge shows the sheet's red half";

    // Read ahead on the worker, the same form.
    TextureCache::shared().clear();
    const std::string ahead[] = {"p.png"};
    TextureCache::shared().prefetch(ahead);
    EXPECT_EQ(TextureCache::shared().addImage("p.png")->scale(), c.scale);
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
  }
}

// Across a resize: a sprite keeps the picture it has; one made after takes the new form (the same
// size in points), and back again.
TEST_F(PictureScaleTest, AfterAResizeAcrossTheThresholdNewSpritesTakeTheNewForm) {
  director().setFrameSize(960, 540);
  auto before = Sprite::create("p.png");
  ASSERT_EQ(before->texture()->scale(), 1.0f);
  director().setFrameSize(1920, 1080);
  auto after = Sprite::create("p.png");
  EXPECT_EQ(after->texture()->scale(), 2.0f);
  EXPECT_EQ(before->texture()->scale(), 1.0f);
  EXPECT_EQ(after->contentSize(), before->contentSize());
  EXPECT_EQ(Sprite::create("only.png")->texture()->scale(), 2.0f);
  director().setFrameSize(960, 540);
  EXPECT_EQ(Sprite::create("p.png")->texture()->scale(), 1.0f);
  EXPECT_EQ(Sprite::create("only.png")->texture(), TextureCache::shared().find("only.png")) << "no 1x form: kept";
}

}  // namespace
