// Internal to the engine: handing freed memory back to the system.
#pragma once

namespace eng {

// Gives the allocator's wholly free pages back to the system (after a screen's pictures went:
// they are megabytes each, and the next screen's rarely fit their holes). Nothing where the
// allocator has no such call.
void returnFreedMemory();

}  // namespace eng
