// The browser's frame loop: the browser's animation frames run the game's frames at the game's
// own rate, and the writable directory (IndexedDB-backed, mounted by the page before the game
// starts) is copied to the browser's storage after every settings flush.
#include <emscripten.h>

#include <memory>

#include "engine/clock.h"
#include "engine/director.h"
#include "engine/platform/frame_loop.h"
#include "engine/settings.h"

namespace eng {
namespace {

// One copy at a time; a flush during a copy asks for one more after it.
EM_JS(void, syncWritableDir, (), {
  var state = Module.tkSync || (Module.tkSync = {running : false, again : false});
  if (state.running) {
    state.again = true;
    return;
  }
  var run = function() {
    state.running = true;
    FS.syncfs(false, function(error) {
      if (error) console.warn('storage: cannot save the writable directory: ' + error);
      state.running = false;
      if (state.again) {
        state.again = false;
        run();
      }
    });
  };
  run();
});

// The page's hook for its first drawn frame (its loading screen goes, the time is kept).
EM_JS(void, tellFirstFrame, (), {
  if (Module.onFirstFrame) Module.onFirstFrame();
});

// The game's clock for the page (and its smoke test, which waits on game time).
EM_JS(void, tellClock, (double seconds), {
  Module.gameSeconds = seconds;
});

struct BrowserLoop {
  std::function<FrameTick()> tick;
  std::function<void()> finish;
  double next = 0;  // when the next frame is due, in milliseconds of the page's clock
  bool drawn = false;
};
BrowserLoop* loop = nullptr;

// At most a few frames per animation frame; a stall (a hidden tab) is not raced through.
void onAnimationFrame() {
  const double now = emscripten_get_now();
  const double interval = Director::shared().animationInterval() * 1000.0;
  for (int i = 0; i < 4 && now >= loop->next - interval / 4; ++i) {
    const FrameTick result = loop->tick();
    if (result == FrameTick::Ended) {
      emscripten_cancel_main_loop();
      loop->finish();
      return;
    }
    if (result == FrameTick::Idle) {
      loop->next = now + interval;
      return;
    }
    loop->next += interval;
    if (!loop->drawn) {
      loop->drawn = true;
      tellFirstFrame();
    }
  }
  if (now - loop->next > 250.0) loop->next = now;
  tellClock(clock::now());
}

}  // namespace

void runFrameLoop(std::function<FrameTick()> tick, std::function<void()> finish) {
  Settings::setFlushObserver(syncWritableDir);
  loop = new BrowserLoop{std::move(tick), std::move(finish), emscripten_get_now(), false};
  // 0: the browser's animation frames; true: the caller's code after this call never runs (its
  // locals stay where they are, for the frames to use).
  emscripten_set_main_loop(onAnimationFrame, 0, true);
}

}  // namespace eng
