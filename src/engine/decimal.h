// Plain decimal numbers ("12", "-0.5", "1e3") read from text, the same on every standard library
// (some have no floating-point from_chars).
#pragma once
#include <cstddef>
#include <string_view>

namespace eng {

// The number at the very start of text: the characters it takes, or 0 (value untouched) when
// there is none, when it is out of range, or when it is spelled otherwise (leading space or '+',
// hexadecimal, infinity, NaN). At most 63 characters are read.
std::size_t readDecimal(std::string_view text, double& value);

}  // namespace eng
