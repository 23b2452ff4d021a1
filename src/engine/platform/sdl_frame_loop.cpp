// The desktop's frame loop: frames paced on the wall clock (the platform's business; game time is
// the engine clock's).
#include <SDL.h>

#include "engine/director.h"
#include "engine/platform/frame_loop.h"

namespace eng {

void runFrameLoop(std::function<FrameTick()> tick, std::function<void()> finish) {
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 next = SDL_GetPerformanceCounter();
  for (;;) {
    const FrameTick result = tick();
    if (result == FrameTick::Ended) break;
    if (result == FrameTick::Idle) {
      SDL_Delay(50);  // in the background: wait for the window to come back
      next = SDL_GetPerformanceCounter();
      continue;
    }
    next += static_cast<Uint64>(Director::shared().animationInterval() * static_cast<double>(freq));
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) {
      SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
    } else if (now - next > freq / 4) {
      next = now;  // far behind (a stall): do not race to catch up
    }
  }
  finish();
}

}  // namespace eng
