// The window backend, on SDL's display-less video driver: it runs the first scene frame by frame
// until the director's end is asked, with the 540-point height filling the window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine_fixture.h"

using namespace eng;

namespace {

class WindowTest : public enginetest::EngineTest {};

TEST_F(WindowTest, RunsTheFirstSceneUntilTheLoopIsEnded) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  int frames = 0;
  Size visible;
  WindowOptions options;
  options.width = 720;
  options.height = 270;
  const int rc = runWindow(options, [&] {
    auto s = Scene::create();
    visible = director().visibleSize();
    s->scheduleUpdate([&frames](float) {
      if (++frames == 5) Director::shared().end();
    });
    return s;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(frames, 5);
  EXPECT_FLOAT_EQ(visible.height, 540);
  EXPECT_FLOAT_EQ(visible.width, 1440);  // 540 x 720 / 270
  EXPECT_EQ(director().runningScene(), nullptr);  // everything released on the way out
}

}  // namespace
