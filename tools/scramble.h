// The scrambled picture form: every byte plus one fixed offset, modulo 256. The offset is the
// build setting TK_SCRAMBLE_OFFSET, shared with the game's reading hook.
#pragma once
#include <cstdint>
#include <span>

#ifndef TK_SCRAMBLE_OFFSET
#error "TK_SCRAMBLE_OFFSET must come from the build"
#endif

namespace tk {

inline constexpr std::uint8_t kScrambleOffset = static_cast<std::uint8_t>(TK_SCRAMBLE_OFFSET);

inline void scramble(std::span<std::uint8_t> bytes, std::uint8_t offset = kScrambleOffset) {
  for (auto& b : bytes) b = static_cast<std::uint8_t>(b + offset);
}

inline void unscramble(std::span<std::uint8_t> bytes, std::uint8_t offset = kScrambleOffset) {
  for (auto& b : bytes) b = static_cast<std::uint8_t>(b - offset);
}

}  // namespace tk
