/*
 * Formats a path into a fixed stack buffer and returns it as a string of its own.
 */
#include "core/asset_path.h"

#include <cstdarg>
#include <cstdio>

#include "engine/log.h"

std::string assetPath(const char* format, ...) {
  char path[256];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(path, sizeof path, format, args);
  va_end(args);
  // vsnprintf returns the length the full text needs, so 256 or more means the path was cut.
  ENG_ASSERT(length >= 0 && length < static_cast<int>(sizeof path), "an asset path too long for assetPath");
  return path;
}
