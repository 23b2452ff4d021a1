// Backdrops wider than the window (the home and order screens' 1280-point pictures) drawn by the
// headless software renderer: every column shows the part of the picture that belongs there,
// whether the picture hangs over both edges, fits the frame exactly, or is mirrored.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "test_pictures.h"

namespace {

// Four vertical bands of 640 px (320 points each), a picture of 1280 x 540 points.
constexpr std::uint32_t kBands[4] = {0xE8483BFF, 0x5DBB46FF, 0x3A6FD8FF, 0xFFD93DFF};
constexpr int kPictureWidth = 2560, kPictureHeight = 1080;

eng::Color4B bandColor(int band) {
  const std::uint32_t c = kBands[band];
  return {static_cast<std::uint8_t>(c >> 24), static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), 255};
}

bool near(eng::Color4B a, eng::Color4B b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24;
}

class WidePictureTest : public ::testing::Test {
 protected:
  void TearDown() override {
    eng::director().reset();
    eng::TextureCache::shared().clear();
  }
};

TEST_F(WidePictureTest, EveryColumnShowsItsOwnBand) {
  const testpics::Bytes bands =
      testpics::png(kPictureWidth, kPictureHeight, [](int x, int) { return kBands[x / (kPictureWidth / 4)]; });
  struct Case {
    int frameWidth;  // pixels, at a 540-pixel height: one point per pixel
    bool mirrored;
  };
  for (const Case c : {Case{960, false}, Case{1280, false}, Case{1260, false}, Case{720, false}, Case{960, true}}) {
    SCOPED_TRACE(::testing::Message() << c.frameWidth << (c.mirrored ? " mirrored" : ""));
    eng::director().reset();
    eng::Headless headless({.width = c.frameWidth, .height = 540});
    auto texture = eng::TextureCache::shared().addImageData("wide-bands", bands);
    ASSERT_NE(texture, nullptr);
    auto scene = eng::Scene::create();
    auto picture = eng::Sprite::createWithTexture(texture);
    const float visibleWidth = eng::director().visibleSize().width;
    picture->setPosition(visibleWidth / 2, 270);  // centred: it hangs over the edges of narrower frames
    if (c.mirrored) picture->setScaleX(-1);
    scene->addChild(std::move(picture));
    eng::director().runWithScene(std::move(scene));
    headless.step(1);

    const float left = visibleWidth / 2 - 640;  // the picture's left edge, in points = pixels
    for (int y : {5, 135, 270, 405, 534}) {
      for (int x = 4; x < c.frameWidth; x += 37) {
        int band = static_cast<int>((static_cast<float>(x) - left) / 320);
        if (c.mirrored) band = 3 - band;
        const float intoBand = static_cast<float>(x) - left - 320.0f * static_cast<float>((x - static_cast<int>(left)) / 320);
        if (intoBand < 2 || intoBand > 318) continue;  // band edges may blend
        ASSERT_TRUE(near(headless.pixel(x, y), bandColor(band))) << "pixel " << x << ", " << y << " is not band " << band;
      }
    }
  }
}

}  // namespace
