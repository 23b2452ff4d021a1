// The demo scene: sprites rotated, scaled, mirrored, tinted and faded, with a triangle-list ribbon
// over everything. Writes engine-demo.png into the working folder (look at it after a change to the
// renderer) and checks a few of its pixels.
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>

#include "engine/action.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// A fish pointing right (tail on the left, eye at the front), 120 x 80 px, so that rotation and
// mirroring are plain to see.
std::string fishPicture() {
  return enginetest::writePng("fish.png", 120, 80, [](int x, int y) {
    const float fx = (static_cast<float>(x) - 70) / 48, fy = (static_cast<float>(y) - 40) / 30;
    const bool body = fx * fx + fy * fy <= 1;
    const bool tail = x < 30 && static_cast<float>(std::abs(y - 40)) < static_cast<float>(30 - x) * 0.9f + 4 && x > 4;
    const bool eye = (x - 98) * (x - 98) + (y - 32) * (y - 32) < 36;
    if (eye) return Color4B{20, 20, 40, 255};
    if (body) return Color4B{255, static_cast<std::uint8_t>(150 + y), 60, 255};
    if (tail) return Color4B{240, 120, 40, 255};
    return Color4B{0, 0, 0, 0};
  });
}

std::string platePicture() {
  return enginetest::writePng("plate.png", 160, 160, [](int x, int y) {
    const float d = std::hypot(static_cast<float>(x) - 80, static_cast<float>(y) - 80);
    if (d > 78) return Color4B{0, 0, 0, 0};
    if (d > 66) return Color4B{90, 140, 220, 255};
    return Color4B{250, 250, 245, 255};
  });
}

struct Ribbon : Node {
  void draw(RenderQueue& queue, const AffineTransform&, bool) override {
    markAnimatedDrawing();
    std::vector<Vertex> v;
    const int n = 40;
    for (int i = 0; i < n; ++i) {
      auto at = [](int k, float side) {
        const float x = 60 + static_cast<float>(k) * 21, y = 300 + 80 * std::sin(static_cast<float>(k) * 0.25f);
        const float w = 3 + static_cast<float>(k) * 0.35f;
        return Vec2{x, y + side * w};
      };
      const auto a = static_cast<std::uint8_t>(60 + i * 4);
      const Color4B c0{255, 255, 255, a}, c1{120, 220, 255, a};
      const Vec2 p0 = at(i, -1), p1 = at(i, 1), p2 = at(i + 1, -1), p3 = at(i + 1, 1);
      v.insert(v.end(), {{p0, c0, {}}, {p1, c1, {}}, {p2, c0, {}}, {p2, c0, {}}, {p1, c1, {}}, {p3, c1, {}}});
    }
    queue.addTriangles(111, v);
  }
};

class DemoTest : public EngineTest {};

TEST_F(DemoTest, DemoSceneLooksRight) {
  Scene* s = scene();
  s->addChild(LayerColor::create({250, 226, 180, 255}));
  const std::string fish = fishPicture(), plate = platePicture();

  auto* plain = s->addChild(Sprite::create(fish));
  plain->setPosition(120, 440);
  auto* mirrored = s->addChild(Sprite::create(fish));
  mirrored->setPosition(300, 440);
  mirrored->setScaleX(-1);
  auto* turned = s->addChild(Sprite::create(fish));
  turned->setPosition(480, 430);
  turned->setRotation(90);  // clockwise: nose down
  auto* big = s->addChild(Sprite::create(fish));
  big->setPosition(700, 420);
  big->setScale(1.6f, 0.8f);
  big->setColor({120, 200, 255});  // tinted

  // A plate fading in carries the pieces on it.
  auto* dish = s->addChild(Sprite::create(plate));
  dish->setPosition(200, 140);
  for (int i = 0; i < 3; ++i) {
    auto* piece = dish->addChild(Sprite::create(fish));
    piece->setScale(0.35f);
    piece->setPosition(25 + 15 * static_cast<float>(i), 25 + 12 * static_cast<float>(i));
    piece->setRotation(static_cast<float>(-30 * i));
  }
  dish->setOpacity(0);
  dish->runAction(fadeTo(1.0f, 255));
  auto* faded = s->addChild(Sprite::create(plate));
  faded->setPosition(480, 140);
  faded->setOpacity(90);
  auto* spun = s->addChild(Sprite::create(fish));
  spun->setPosition(760, 140);
  spun->runAction(rotateBy(1.0f, -45));
  s->addChild(std::make_unique<Ribbon>(), -1);  // first in the tree, above everything by its draw order

  advance(1.0);
  const std::string out = (std::filesystem::current_path() / "engine-demo.png").string();
  ASSERT_TRUE(headless().saveScreenshot(out));
  std::printf("demo screenshot: %s\n", out.c_str());

  auto px = [&](float x, float y) { return headless().pixel(static_cast<int>(x), static_cast<int>(540 - y)); };
  // The eye is at the front: right for the plain fish, left for the mirrored one, below for the turned one.
  EXPECT_LT(px(120 + 19, 440 + 4).r, 60);
  EXPECT_LT(px(300 - 19, 440 + 4).r, 60);
  EXPECT_LT(px(480 + 4, 430 - 19).r, 60);
  EXPECT_GT(px(300 + 19, 440 + 4).r, 200);
  // The tint takes the red out of the big fish; the faded plate lets the background through.
  EXPECT_LT(px(700, 420).r, 140);
  const Color4B plateCentre = px(480, 140);
  EXPECT_GT(plateCentre.r, 245);
  EXPECT_LT(plateCentre.b, 215);
  // The dish has faded in fully.
  EXPECT_GT(px(200, 108).b, 235);
}

}  // namespace
