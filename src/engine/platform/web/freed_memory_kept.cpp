// The browser's memory only grows: there is nothing to hand back.
#include "engine/platform/freed_memory.h"

namespace eng {

void returnFreedMemory() {}

}  // namespace eng
