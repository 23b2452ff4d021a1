// The desktop's allocator (glibc) keeps the pages of what was freed until asked.
#include "engine/platform/freed_memory.h"

#include <malloc.h>

namespace eng {

void returnFreedMemory() { malloc_trim(0); }

}  // namespace eng
