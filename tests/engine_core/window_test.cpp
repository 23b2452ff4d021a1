// The window backend, on SDL's display-less video driver: it runs the first scene frame by frame
// until the director's end is asked, with the 540-point height filling the window.
#include <SDL.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <vector>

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

// What the window hands on, from SDL events as the system sends them: the app goes to the
// background and back once per minimise (a maximised window restored does not bring it back), the
// fullscreen keys stay out of the game (their releases too), Escape is the back key, and a click
// lands in design points of the scene's view, also after the window changed shape under it.
TEST_F(WindowTest, HandsOnWindowKeyAndMouseEventsOnce) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::vector<std::string> log;
  WindowOptions options;
  options.onEnterBackground = [&] { log.push_back("background"); };
  options.onEnterForeground = [&] { log.push_back("foreground"); };
  auto window = [](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  };
  auto key = [](Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  };
  auto mouse = [](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  const int rc = runWindow(options, [&] {
    auto s = Scene::create();  // built for the 960 x 540 window
    KeyboardListener k;
    k.onKeyPressed = [&](int code) { log.push_back("press " + std::to_string(code)); };
    k.onKeyReleased = [&](int code) { log.push_back("release " + std::to_string(code)); };
    director().dispatcher().addKeyboardListener(std::move(k), *s);
    TouchListener t;
    t.onBegan = [&](const Touch& touch) {
      log.push_back("touch " + std::to_string(std::lround(touch.location().x)) + "," +
                    std::to_string(std::lround(touch.location().y)));
      return true;
    };
    director().dispatcher().addTouchListener(std::move(t), *s);

    window(SDL_WINDOWEVENT_MAXIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);  // out of the maximised state: the app never left
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_RESTORED);
    key(SDL_KEYDOWN, SDLK_F11);
    key(SDL_KEYUP, SDLK_F11);
    key(SDL_KEYDOWN, SDLK_F11);
    key(SDL_KEYUP, SDLK_F11);
    key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    key(SDL_KEYUP, SDLK_RETURN);  // Alt let go first
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    mouse(SDL_MOUSEBUTTONDOWN, 480, 135);
    mouse(SDL_MOUSEBUTTONUP, 480, 135);
    SDL_Event quit{};
    quit.type = SDL_QUIT;  // the window's close button
    SDL_PushEvent(&quit);
    s->scheduleOnce([](float) { Director::shared().end(); }, 1.0f, "stuck");  // the test never hangs
    return s;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_THAT(log, ::testing::ElementsAre("background", "foreground", "press 6", "release 6", "touch 480,405"));
}

}  // namespace
