#include "engine/decimal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace eng {

std::size_t readDecimal(std::string_view text, double& value) {
  char buffer[64];
  const std::size_t n = std::min(text.size(), sizeof buffer - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = '\0';
  if (n == 0 || !((buffer[0] >= '0' && buffer[0] <= '9') || buffer[0] == '-' || buffer[0] == '.')) return 0;
  // The C library's reading, in the "C" locale the game keeps.
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(buffer, &end);
  const std::size_t used = static_cast<std::size_t>(end - buffer);
  if (used == 0 || errno == ERANGE || used == sizeof buffer - 1) return 0;  // none, out of range, or maybe cut off
  const bool plain = std::all_of(buffer, end, [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
  });
  if (!plain) return 0;
  value = read;
  return used;
}

}  // namespace eng
