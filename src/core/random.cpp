/*
 * Wraps the C library generator; two seedings within one clock second give the same draws.
 */
#include "core/random.h"

#include <cstdlib>

#include "engine/clock.h"
#include "engine/log.h"

void seedRandomFromClock() { std::srand(static_cast<unsigned>(eng::clock::currentTimeSeconds())); }

int randomBelow(int n) {
  ENG_ASSERT(n > 0, "randomBelow needs a positive count");
  return std::abs(std::rand()) % n;
}
