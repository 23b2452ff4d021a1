// Internal to the window backend: who runs the frames. On the desktop a loop paced on the wall
// clock; in a browser the browser's animation frames.
#pragma once
#include <functional>

namespace eng {

enum class FrameTick {
  Stepped,  // a frame ran
  Idle,     // the game is in the background: no frame ran
  Ended,    // the game ended: the loop stops
};

// Calls tick once per frame interval (Director::animationInterval) until it answers Ended, then
// finish once. The desktop's returns after finish; the browser's returns at once to the page
// (the main function does not go on) and finishes when the game ends.
void runFrameLoop(std::function<FrameTick()> tick, std::function<void()> finish);

}  // namespace eng
