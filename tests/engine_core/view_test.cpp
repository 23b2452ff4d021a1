// The view: a scene fills a frame of its own shape, and is shown whole and centred (letterboxed)
// when the frame changes shape under it, with touches mapped into it, until the next scene.
#include <gmock/gmock.h>

#include "engine/layer.h"
#include "engine/view.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

TEST(ViewFit, FitsTheViewWholeAndCentredAndMapsBothWays) {
  struct Case {
    Size view, frame;
    float scale;
    Vec2 offset;
    bool fills;
  };
  const Case cases[] = {
      {{960, 540}, {960, 540}, 1, {0, 0}, true},           // the frame's own shape
      {fixedHeightView({1260, 540}), {1260, 540}, 1, {0, 0}, true},
      {fixedHeightView({2400, 1080}), {2400, 1080}, 2, {0, 0}, true},
      {fixedHeightView({1024, 768}), {1024, 768}, 768.0f / 540, {0, 0}, true},
      {fixedHeightView({1280, 701}), {1280, 701}, 701.0f / 540, {0, 0}, true},  // a rounding width
      {{960, 540}, {1260, 540}, 1, {150, 0}, false},       // wider frame: bars left and right
      {{960, 540}, {720, 540}, 0.75f, {0, 68}, false},     // narrower: bars above and below (67.5 rounded)
      {{720, 540}, {1920, 1080}, 2, {240, 0}, false},      // 4:3 scene on a 16:9 screen
      {{1260, 540}, {960, 1080}, 960.0f / 1260, {0, 334}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view.width << "x" << c.view.height << " in " << c.frame.width << "x"
                                    << c.frame.height);
    const ViewFit fit = ViewFit::of(c.view, c.frame);
    EXPECT_FLOAT_EQ(fit.scale, c.scale);
    EXPECT_FLOAT_EQ(fit.offset.x, c.offset.x);
    EXPECT_FLOAT_EQ(fit.offset.y, c.offset.y);
    EXPECT_EQ(fit.fills(c.frame), c.fills);
    // The view's corners: bottom-left and top-right land on the fitted rectangle (y down).
    const Vec2 bottomLeft = fit.pixelsOf({0, 0}), topRight = fit.pixelsOf({c.view.width, c.view.height});
    EXPECT_NEAR(bottomLeft.x, c.offset.x, 1e-3f);
    EXPECT_NEAR(bottomLeft.y, c.offset.y + c.view.height * c.scale, 1e-2f);
    EXPECT_NEAR(topRight.x, c.offset.x + c.view.width * c.scale, 1e-2f);
    EXPECT_NEAR(topRight.y, c.offset.y, 1e-3f);
    // Pixels back to points, also in the bars (outside the view).
    for (const Vec2 p : {Vec2{0, 0}, Vec2{c.frame.width / 2, c.frame.height / 2}, Vec2{c.frame.width, c.frame.height}}) {
      const Vec2 back = fit.pixelsOf(fit.worldOf(p));
      EXPECT_NEAR(back.x, p.x, 1e-2f);
      EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    // The frame's centre is the view's centre.
    const Vec2 centre = fit.worldOf({c.frame.width / 2, c.frame.height / 2});
    EXPECT_NEAR(centre.x, c.view.width / 2, 0.7f);
    EXPECT_NEAR(centre.y, c.view.height / 2, 0.7f);
  }
}

class LetterboxTest : public EngineTest {
 protected:
  // A scene of one colour that reaches 200 points past both side edges (as wide pictures do), with
  // a 100-point target in its centre that counts the touches it is given.
  std::unique_ptr<Scene> screen(Color4B fill, int* hits) {
    auto s = Scene::create();
    const Size view = s->viewSize();
    auto wide = LayerColor::create(fill, {view.width + 400, view.height});
    wide->setPosition(-200, 0);
    s->addChild(std::move(wide));
    Node* target = s->addChild(Node::create(), 1);
    target->setContentSize({100, 100});
    target->setPosition(view.width / 2 - 50, view.height / 2 - 50);
    TouchListener l;
    l.onBegan = [target, hits](const Touch& t) {
      const bool inside = Rect{{0, 0}, target->contentSize()}.contains(target->convertToNodeSpace(t.location()));
      if (inside) ++*hits;
      return inside;
    };
    input().addTouchListener(std::move(l), *target);
    return s;
  }
  // A touch where the window's pixel is, mapped as the window backend maps it.
  void tapPixel(Vec2 pixel) { input().tap(director().screenToWorld(pixel)); }

  static constexpr Color4B kRed{200, 0, 0, 255}, kGreen{0, 160, 0, 255}, kBar{0, 0, 0, 255};
};

TEST_F(LetterboxTest, AResizedFrameShowsTheRunningSceneCentredUntilTheNextScene) {
  int hits = 0;
  director().runWithScene(screen(kRed, &hits));  // built for the fixture's 960 x 540 frame
  step();

  // Wider: bars of 150 pixels beside the scene; the picture past its edges stays hidden.
  {
    Headless wide({1260, 540});
    step();
    EXPECT_FLOAT_EQ(director().visibleSize().width, 960);
    EXPECT_EQ(wide.pixel(10, 270), kBar);
    EXPECT_EQ(wide.pixel(1250, 270), kBar);
    EXPECT_EQ(wide.pixel(160, 270), kRed);
    EXPECT_EQ(wide.pixel(1100, 270), kRed);
    tapPixel({630, 270});  // the window's centre is the scene's centre
    EXPECT_EQ(hits, 1);
    tapPixel({630 - 480 + 10, 270});  // the scene's left edge is 150 pixels in
    EXPECT_EQ(hits, 1);
    EXPECT_NEAR(director().screenToWorld({150, 540}).x, 0, 1e-3f);
    // A layer laid over the running scene is made for the scene's view, not the window's.
    EXPECT_FLOAT_EQ(Layer::create()->contentSize().width, 960);
  }

  // Narrower: scaled to 0.75, bars above and below.
  Headless narrow({720, 540});
  step();
  EXPECT_EQ(narrow.pixel(360, 30), kBar);
  EXPECT_EQ(narrow.pixel(360, 520), kBar);
  EXPECT_EQ(narrow.pixel(360, 80), kRed);
  tapPixel({360, 270});
  EXPECT_EQ(hits, 2);

  // The next scene is built for the new shape and fills the frame.
  int newHits = 0;
  director().replaceScene(screen(kGreen, &newHits));
  EXPECT_FLOAT_EQ(director().visibleSize().width, 720);
  step();
  EXPECT_EQ(narrow.pixel(360, 30), kGreen);
  EXPECT_EQ(narrow.pixel(2, 2), kGreen);
  EXPECT_EQ(narrow.pixel(717, 537), kGreen);
  tapPixel({360, 270});
  EXPECT_EQ(newHits, 1);
  EXPECT_EQ(hits, 2);
  const Vec2 topRight = director().worldToScreen({720, 540});
  EXPECT_NEAR(topRight.x, 720, 1e-3f);
  EXPECT_NEAR(topRight.y, 0, 1e-3f);
}

TEST_F(LetterboxTest, AResetLeavesNoOldViewBehind) {
  int hits = 0;
  director().runWithScene(screen(kRed, &hits));
  Headless wide({1260, 540});
  EXPECT_FLOAT_EQ(director().visibleSize().width, 960);  // the running scene's
  director().reset();
  EXPECT_FLOAT_EQ(director().visibleSize().width, 1260);
}

}  // namespace
