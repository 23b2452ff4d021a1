// SHA-256 (FIPS 180-4) of a byte string, for names that stand for their content or address.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
// The digest as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace eng
