// Pictures made at test time (with the tests' one PNG writer), so no binary file is committed and
// no test needs the built asset tree.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/png_writer.h"

namespace testpics {

using testpng::Bytes;

using testpng::png;

inline Bytes solid(int width, int height, std::uint32_t rgba) {
  return png(width, height, [rgba](int, int) { return rgba; });
}

inline Bytes scrambled(Bytes bytes, std::uint8_t offset) {
  for (std::uint8_t& v : bytes) v = static_cast<std::uint8_t>(v + offset);
  return bytes;
}

inline void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testpics
