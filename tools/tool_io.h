// Small file helpers shared by the asset tools.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tk {

std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path);
// Writes through a temporary file and a rename, so a failed run never leaves half a file behind.
bool writeBytes(const std::filesystem::path& path, const void* data, std::size_t size);
inline bool writeText(const std::filesystem::path& path, const std::string& text) {
  return writeBytes(path, text.data(), text.size());
}

}  // namespace tk
