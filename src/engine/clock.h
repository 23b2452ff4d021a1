// The engine's clock: the only source of time for game code.
// The director advances it by one frame interval per frame (1/60 s), in a window as in a headless
// run, so a headless run fast-forwards deterministically.
#pragma once
#include <cstdint>

namespace eng::clock {

// Game seconds since the clock was reset (the start of the run).
double now();

// "Current time in seconds" as screens use it to seed the C library generator: the start value
// plus the game seconds elapsed. The start value is the wall clock at reset unless fixed with
// setStartSeconds (the --clock-start option), which makes every random choice repeat.
std::int64_t currentTimeSeconds();

void setStartSeconds(std::int64_t seconds);
void advance(double seconds);
void reset();  // game time back to 0; start value back to the wall clock (or the fixed value)

}  // namespace eng::clock
