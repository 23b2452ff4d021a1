// The knife trail overlay, over a cutter that only records what it is asked: real touches through
// the engine's dispatcher, time on the engine clock, the trail read from the overlay and what was
// drawn read from the headless frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/platform.h"
#include "kitchen/prep/knife_trail.h"
#include "kitchen/prep/knife_trail_layer.h"

namespace {

using eng::Vec2;

// A cutter that cuts whenever its gate is open, and writes down every question.
class RecordingCutter : public eng::Layer, public SliceCutter {
 public:
  bool PorcessHit(const eng::Touch& touch, eng::TouchEventType event) override {
    const char* phase = event == eng::TouchEventType::Began   ? "down"
                        : event == eng::TouchEventType::Moved ? "move"
                                                              : "up";
    asked.push_back(std::string(phase) + (cutBusy ? " busy" : " open") + " " +
                    std::to_string(std::lround(touch.location().x)));
    if (cutBusy) return false;
    cutBusy = true;
    ++cuts;
    return true;
  }
  std::vector<std::string> asked;
  int cuts = 0;
};
using TestOverlay = KnifeTrailOverlay<RecordingCutter>;

class KnifeTrailTest : public ::testing::Test {
 protected:
  void SetUp() override { open(true); }
  void TearDown() override {
    eng::director().reset();
    headless.reset();
  }
  void open(bool rendering) {
    eng::director().reset();
    headless.reset();
    headless = std::make_unique<eng::Headless>(eng::HeadlessOptions{.rendering = rendering});
    auto scene = eng::Scene::create();
    cutter = scene->addChild(std::make_unique<RecordingCutter>());
    auto layer = TestOverlay::create(1);
    layer->setOwner(cutter);
    overlay = cutter->addChild(std::move(layer), 10);
    eng::director().runWithScene(std::move(scene));
    step();
  }
  void step(int frames = 1) { headless->step(frames); }
  static void down(Vec2 p, int id = 0) { eng::director().dispatcher().touchBegan(id, p); }
  static void move(Vec2 p, int id = 0) { eng::director().dispatcher().touchMoved(id, p); }
  static void up(Vec2 p, int id = 0) { eng::director().dispatcher().touchEnded(id, p); }
  int length() const { return overlay->trail().trailLength; }
  // Whether the frame drew a ribbon: its white core shows over the black clear colour.
  bool ribbonDrawn() const { return eng::director().lastFrameStats().triangleLists > 0; }

  std::unique_ptr<eng::Headless> headless;
  RecordingCutter* cutter = nullptr;
  TestOverlay* overlay = nullptr;
};

// Per touch: the down opens the gate and asks, the first taken move asks and closes it, the up asks
// once more; a tap asks twice with the gate open unless the down cut.
TEST_F(KnifeTrailTest, OpensTheGateAtEachDownAndClosesItAfterTheFirstTakenMove) {
  down({100, 200});
  move({102, 200});  // under 5 points: nothing asked
  move({110, 200});
  move({120, 200});
  up({130, 200});
  down({300, 200});
  up({300, 200});
  EXPECT_EQ(cutter->asked, (std::vector<std::string>{"down open 100", "move busy 110", "move busy 120",
                                                     "up busy 130", "down open 300", "up busy 300"}));
  EXPECT_EQ(cutter->cuts, 2);
}

// A move under 5 points from the last added point neither extends the trail nor reaches the
// cutter; 5 points does both. The distance is squared and cut to whole points.
TEST_F(KnifeTrailTest, TakesAMoveFromFivePointsOn) {
  struct Case {
    Vec2 to;
    bool taken;
  } cases[] = {{{104.9f, 200}, false}, {{105, 200}, true}, {{103, 204}, true}, {{103, 203.9f}, false},
               {{100, 195.1f}, false}, {{100, 195}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
    cutter->asked.clear();
    down({100, 200});
    move(c.to);
    EXPECT_EQ(length(), c.taken ? 2 : 1);
    EXPECT_EQ(cutter->asked.size(), c.taken ? 2u : 1u);
    if (c.taken) {
      EXPECT_EQ(overlay->trail().lastPoint, c.to);
    }
    up(c.to);
  }
}

// The trail keeps its newest 16 points: the 17th drops the oldest.
TEST_F(KnifeTrailTest, KeepsTheNewestSixteenPoints) {
  down({100, 100});
  for (int i = 1; i <= 16; ++i) move({100 + 10.0f * static_cast<float>(i), 100});
  ASSERT_EQ(length(), 16);
  EXPECT_EQ(overlay->trail().trailPoints[0], (Vec2{110, 100}));
  EXPECT_EQ(overlay->trail().trailPoints[15], (Vec2{260, 100}));
}

// Held still, the trail loses one point every second frame, the first frame after the touch
// waiting; below 3 points nothing is drawn. The decay is the frame's, not the drawing's: it runs
// with rendering off too.
TEST_F(KnifeTrailTest, ShrinksEverySecondFrameAndVanishesBelowThreePoints) {
  for (const bool rendering : {true, false}) {
    SCOPED_TRACE(rendering ? "rendering" : "rendering off");
    open(rendering);
    // Line up with the decay: the next frame is a waiting one.
    down({100, 100});
    for (int i = 1; i < 8; ++i) move({100 + 10.0f * static_cast<float>(i), 100});
    ASSERT_EQ(length(), 8);
    const int phase = overlay->trail().decayPhase;
    std::vector<int> lengths;
    std::vector<bool> drawn;
    for (int f = 0; f < 14; ++f) {
      step();
      lengths.push_back(length());
      if (rendering) drawn.push_back(ribbonDrawn());
    }
    std::vector<int> expected;
    int n = 8;
    for (int f = 0; f < 14; ++f) {
      if ((f + phase) % 2 == 1 && n > 0) --n;
      expected.push_back(n);
    }
    EXPECT_EQ(lengths, expected);
    for (std::size_t f = 0; f < drawn.size(); ++f) EXPECT_EQ(drawn[f], expected[f] >= 3) << "frame " << f;
    up({170, 100});
  }
}

// Only one finger cuts at a time: a second finger that goes down meanwhile is taken (it never
// reaches what lies below) and ignored, its moves and its up too.
TEST_F(KnifeTrailTest, IgnoresASecondFinger) {
  int below = 0;
  eng::TouchListener under;
  under.onBegan = [&below](const eng::Touch&) {
    ++below;
    return true;
  };
  eng::director().dispatcher().addTouchListener(std::move(under), *eng::director().runningScene());
  down({100, 100}, 1);
  move({120, 100}, 1);
  down({400, 300}, 2);
  move({450, 300}, 2);
  up({450, 300}, 2);
  move({140, 100}, 1);
  EXPECT_EQ(length(), 3);
  EXPECT_EQ(overlay->trail().trailPoints[2], (Vec2{140, 100}));
  up({140, 100}, 1);
  EXPECT_EQ(cutter->asked, (std::vector<std::string>{"down open 100", "move busy 120", "move busy 140", "up busy 140"}));
  // A finger the system took back frees the knife for the next.
  down({500, 100}, 3);
  eng::director().dispatcher().cancelAllTouches();
  down({600, 100}, 4);
  EXPECT_EQ(cutter->asked.back(), "down open 600");
  EXPECT_EQ(below, 0);
}

// The ribbon: 2 + 4 (n - 2) triangles, nothing under 3 points, 174 vertices at 16.
TEST(TrailRibbon, HasTwoTipTrianglesAndFourPerSegment) {
  TrailRibbon ribbon;
  std::vector<Vec2> points;
  for (int n = 0; n <= kTrailPoints; ++n) {
    EXPECT_EQ(buildTrailRibbon(points, ribbon), n < 3 ? 0 : 3 * (2 + 4 * (n - 2))) << n << " points";
    points.push_back({10.0f * static_cast<float>(n), 0});
  }
  EXPECT_EQ(kTrailVertices, 174);
}

// The ribbon's half-width at inner point m is m / 2 between 3 and 8, across the stroke whatever its
// direction (a vertical stroke as wide as a horizontal one); white along the core, orange on one
// edge and yellow on the other.
TEST(TrailRibbon, IsAsWideAcrossAnyStroke) {
  const Vec2 directions[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0.6f, 0.8f}};
  for (const Vec2 dir : directions) {
    SCOPED_TRACE(std::to_string(dir.x) + "," + std::to_string(dir.y));
    std::vector<Vec2> points;
    for (int i = 0; i < kTrailPoints; ++i) points.push_back(Vec2{300, 300} + dir * (20.0f * static_cast<float>(i)));
    TrailRibbon ribbon;
    const int count = buildTrailRibbon(points, ribbon);
    ASSERT_EQ(count, 174);
    // Every coloured edge vertex stands off the core line by the half-width of its point.
    for (int v = 0; v < count; ++v) {
      const eng::Vertex& vx = ribbon[static_cast<std::size_t>(v)];
      const Vec2 rel = vx.position - points[0];
      const float along = rel.x * dir.x + rel.y * dir.y;
      const float off = -rel.x * dir.y + rel.y * dir.x;  // to the left of the stroke
      const int m = static_cast<int>(std::lround(along / 20.0f));
      const float w = m == 0 ? 0 : std::fmin(std::fmax(0.5f * static_cast<float>(m), 3.0f), 8.0f);
      if (vx.color == kTrailOrange) {
        EXPECT_NEAR(off, w, 1e-3) << "vertex " << v;
      } else if (vx.color == kTrailYellow) {
        EXPECT_NEAR(off, -w, 1e-3) << "vertex " << v;
      } else {
        ASSERT_EQ(vx.color, kTrailWhite);
        // White vertices are core points, but for the upper edge point that starts a segment's
        // second triangle.
        EXPECT_TRUE(std::fabs(off) < 1e-3 || std::fabs(off - w) < 1e-3) << "vertex " << v;
      }
    }
  }
}

}  // namespace
