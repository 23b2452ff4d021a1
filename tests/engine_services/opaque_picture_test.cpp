// A JPEG has no transparency, so at full opacity it is drawn as a plain copy; faded, tinted or
// added it still shows over what lies under it as any picture does.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "support.h"

using namespace eng;

namespace {

TEST(OpaquePicture, AJpegShowsOverWhatLiesUnderItAsAnyPictureDoes) {
  testing_support::FileStateGuard guard;
  testing_support::TempDir dir;
  files::setAssetRoot(dir.path());
  testing_support::writeJpeg(dir.file("blue.jpg"), 64, 64, 0x0000ff);
  struct Case {
    const char* what;
    std::uint8_t opacity;
    BlendMode blend;
    Color3B tint;
    Color4B expected;  // over red
  };
  const Case cases[] = {
      {"full", 255, BlendMode::Alpha, {255, 255, 255}, {0, 0, 255, 255}},
      {"half faded", 128, BlendMode::Alpha, {255, 255, 255}, {127, 0, 128, 255}},
      {"tinted", 255, BlendMode::Alpha, {0, 0, 128}, {0, 0, 128, 255}},
      {"added", 255, BlendMode::Additive, {255, 255, 255}, {255, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    director().reset();
    TextureCache::shared().clear();
    Headless frame;
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({255, 0, 0, 255}));
    auto* blue = scene->addChild(Sprite::create("blue.jpg"));
    ASSERT_TRUE(blue->texture() && blue->texture()->opaque());
    blue->setPosition({480, 270});
    blue->setOpacity(c.opacity);
    blue->setBlendMode(c.blend);
    blue->setColor(c.tint);
    director().runWithScene(std::move(scene));
    frame.step();
    const Color4B p = frame.pixel(480, 270);
    EXPECT_NEAR(p.r, c.expected.r, 3);
    EXPECT_NEAR(p.g, c.expected.g, 3);
    EXPECT_NEAR(p.b, c.expected.b, 3);
  }
  director().reset();
  TextureCache::shared().clear();
}

}  // namespace
