// The game's random choices: the C library generator, reseeded from the clock's seconds whenever
// a screen is built (the frame does it), and a choice among n as |rand()| mod n, drawn in the
// order the screen's description gives. With the clock fixed (--clock-start, tests) every choice
// repeats.
#pragma once

// Seeds the generator with the engine clock's current time in seconds.
void seedRandomFromClock();

// One draw: |rand()| mod n, 0..n-1 (n > 0).
int randomBelow(int n);
