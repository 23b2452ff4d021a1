// Scrambled pictures: ".vexth" (PNG) and ".vxjpg" (JPEG) files hold the picture's bytes with a
// fixed offset added to each byte, modulo 256. The read hook hands the engine their plain bytes,
// so the picture decoder never knows; every other file is read unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/files.h"

#ifndef TK_SCRAMBLE_OFFSET
#error "TK_SCRAMBLE_OFFSET must come from the build (the asset tool uses the same value)"
#endif
inline constexpr std::uint8_t kScrambleOffset = static_cast<std::uint8_t>(TK_SCRAMBLE_OFFSET);

// True when the path's last six characters are ".vexth" or ".vxjpg" (case-sensitive).
bool isScrambledPath(std::string_view path);

// Subtracts offset from every byte, in place, in one vectorised pass.
void unscramble(std::span<std::uint8_t> bytes, std::uint8_t offset = kScrambleOffset);

// The whole file named `name` (resolved through the search paths), unscrambled when its full
// path has a scrambled suffix; with `text` one terminating zero byte is appended. Empty when
// the name is empty or the file cannot be read.
eng::files::Bytes readScrambledData(std::string_view name, bool text = false);

// Installs the hook on eng::files::readFile.
void installScrambledReadHook();
