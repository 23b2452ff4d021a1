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

// SDL events as the system sends them, queued for the window's next poll.
void pushWindow(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}
void pushKey(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}
void pushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}
// The window's close button; and a timer ending the loop should the events never come.
void pushQuit(Scene& scene) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  scene.scheduleOnce([](float) { Director::shared().end(); }, 1.0f, "stuck");
}
std::string at(const Touch& t) {
  return std::to_string(std::lround(t.location().x)) + "," + std::to_string(std::lround(t.location().y));
}

// What the window hands on, from SDL events as the system sends them: the app goes to the
// background and back once per minimise or hide (a maximised window restored does not bring it
// back, one maximised again from the minimised state does), the fullscreen keys stay out of the game (their
// releases too), Escape is the back key, and a click lands in design points.
TEST_F(WindowTest, HandsOnWindowKeyAndMouseEventsOnce) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::vector<std::string> log;
  WindowOptions options;
  options.onEnterBackground = [&] { log.push_back("background"); };
  options.onEnterForeground = [&] { log.push_back("foreground"); };
  const int rc = runWindow(options, [&] {
    auto s = Scene::create();  // built for the 960 x 540 window
    KeyboardListener k;
    k.onKeyPressed = [&](int code) { log.push_back("press " + std::to_string(code)); };
    k.onKeyReleased = [&](int code) { log.push_back("release " + std::to_string(code)); };
    director().dispatcher().addKeyboardListener(std::move(k), *s);
    TouchListener t;
    t.onBegan = [&](const Touch& touch) {
      log.push_back("touch " + at(touch));
      return true;
    };
    director().dispatcher().addTouchListener(std::move(t), *s);

    pushWindow(SDL_WINDOWEVENT_MAXIMIZED);
    pushWindow(SDL_WINDOWEVENT_RESTORED);  // out of the maximised state: the app never left
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_MAXIMIZED);  // back to the maximised state it was minimised from
    pushWindow(SDL_WINDOWEVENT_HIDDEN);     // hidden: the background too
    pushWindow(SDL_WINDOWEVENT_SHOWN);
    pushWindow(SDL_WINDOWEVENT_HIDDEN);     // X11 unmapping a minimised window: one change
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_SHOWN);      // shown, still minimised: still in the background
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushKey(SDL_KEYDOWN, SDLK_F11);
    pushKey(SDL_KEYUP, SDLK_F11);
    pushKey(SDL_KEYDOWN, SDLK_F11);
    pushKey(SDL_KEYUP, SDLK_F11);
    pushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    pushKey(SDL_KEYUP, SDLK_RETURN);  // Alt let go first
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushMouse(SDL_MOUSEBUTTONDOWN, 480, 135);
    pushMouse(SDL_MOUSEBUTTONUP, 480, 135);
    pushQuit(*s);
    return s;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_THAT(log, ::testing::ElementsAre("background", "foreground", "background", "foreground", "background",
                                          "foreground", "background", "foreground", "press 6", "release 6",
                                          "touch 480,405"));
}

// A frame in which nothing changed is not drawn again; the window asks for a redraw whenever its
// picture may be lost: exposed, resized, restored from the background.
TEST_F(WindowTest, AnUnchangedFrameIsDrawnAgainWhenTheWindowNeedsIt) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string drawn;  // frame by frame from the first: D drawn, - left standing
  runWindow({}, [&] {
    auto s = Scene::create();
    s->scheduleUpdate([&drawn](float) {
      Director& d = Director::shared();
      if (d.frameCount() > 1) drawn += d.lastFrameStats().presented ? 'D' : '-';
      switch (d.frameCount()) {  // the events reach the next frame
        case 3: pushWindow(SDL_WINDOWEVENT_EXPOSED); break;
        case 5: pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED); break;
        case 7:
          pushWindow(SDL_WINDOWEVENT_MINIMIZED);
          pushWindow(SDL_WINDOWEVENT_RESTORED);
          break;
        case 10: d.end(); break;
        default: break;
      }
    });
    return s;
  });
  EXPECT_EQ(drawn, "D--D-D-D-");
}

// A drag that the window interrupts (its focus taken, or minimised) is cancelled, as a phone
// cancels touches when the app is interrupted: the button's later release is no tap, and the next
// press starts afresh.
TEST_F(WindowTest, AnInterruptedDragIsCancelled) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const Uint8 interruption : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    SCOPED_TRACE(static_cast<int>(interruption));
    std::vector<std::string> log;
    runWindow({}, [&] {
      auto s = Scene::create();
      TouchListener t;
      t.onBegan = [&](const Touch& touch) {
        log.push_back("began " + at(touch));
        return true;
      };
      t.onMoved = [&](const Touch& touch) { log.push_back("moved " + at(touch)); };
      t.onEnded = [&](const Touch& touch) { log.push_back("ended " + at(touch)); };
      t.onCancelled = [&](const Touch&) { log.push_back("cancelled"); };
      director().dispatcher().addTouchListener(std::move(t), *s);
      pushMouse(SDL_MOUSEBUTTONDOWN, 100, 440);
      pushMouse(SDL_MOUSEMOTION, 120, 440);
      pushWindow(interruption);
      pushMouse(SDL_MOUSEMOTION, 140, 440);
      pushMouse(SDL_MOUSEBUTTONUP, 140, 440);
      pushMouse(SDL_MOUSEBUTTONDOWN, 200, 440);
      pushMouse(SDL_MOUSEBUTTONUP, 200, 440);
      pushQuit(*s);
      return s;
    });
    EXPECT_THAT(log, ::testing::ElementsAre("began 100,100", "moved 120,100", "cancelled", "began 200,100",
                                            "ended 200,100"));
  }
}

// A fast mouse or finger sends many motion events between two frames; the game gets at most one
// move per touch per frame, at the latest point, after the touch's own down and before its own up,
// whatever the other touches do meanwhile.
TEST_F(WindowTest, HandsOnOneMovePerTouchPerFrame) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::vector<std::string> log;
  runWindow({}, [&] {
    auto s = Scene::create();
    TouchListener t;
    t.onBegan = [&](const Touch& touch) {
      log.push_back("began " + std::to_string(touch.id()) + " " + at(touch));
      return true;
    };
    t.onMoved = [&](const Touch& touch) { log.push_back("moved " + std::to_string(touch.id()) + " " + at(touch)); };
    t.onEnded = [&](const Touch& touch) { log.push_back("ended " + std::to_string(touch.id()) + " " + at(touch)); };
    director().dispatcher().addTouchListener(std::move(t), *s);
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 440);
    for (int x = 110; x <= 160; x += 10) pushMouse(SDL_MOUSEMOTION, x, 440);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 1;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    SDL_PushEvent(&finger);
    finger.type = SDL_FINGERMOTION;
    finger.tfinger.x = 0.55f;
    SDL_PushEvent(&finger);
    finger.tfinger.x = 0.6f;
    SDL_PushEvent(&finger);
    finger.type = SDL_FINGERUP;
    SDL_PushEvent(&finger);
    pushMouse(SDL_MOUSEMOTION, 170, 440);
    // The next frame's events.
    s->scheduleOnce(
        [](float) {
          pushMouse(SDL_MOUSEMOTION, 200, 440);
          pushMouse(SDL_MOUSEMOTION, 210, 440);
          pushMouse(SDL_MOUSEBUTTONUP, 220, 440);
          pushMouse(SDL_MOUSEMOTION, 230, 440);  // the button is up: no touch
        },
        0, "second");
    s->scheduleOnce([s = s.get()](float) { pushQuit(*s); }, 0.1f, "quit");
    return s;
  });
  EXPECT_THAT(log, ::testing::ElementsAre("began 0 100,100", "began 2 480,270", "moved 2 576,270", "ended 2 576,270",
                                          "moved 0 170,100", "moved 0 210,100", "ended 0 220,100"));
}

}  // namespace
