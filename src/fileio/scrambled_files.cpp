#include "fileio/scrambled_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/log.h"

bool isScrambledPath(std::string_view path) { return path.ends_with(".vexth") || path.ends_with(".vxjpg"); }

void unscramble(std::span<std::uint8_t> bytes, std::uint8_t offset) {
  // GCC leaves a plain byte loop of unknown length scalar at -O2; blocks of vector-extension
  // type make the main part SIMD in every build type. memcpy keeps the loads unaligned-safe and
  // compiles to plain vector moves.
  using Block = std::uint8_t __attribute__((vector_size(16)));
  constexpr std::size_t kBlock = sizeof(Block);
  constexpr std::size_t kStride = 4 * kBlock;
  std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  const Block sub = offset - Block{};  // offset in every lane
  std::size_t i = 0;
  for (; i + kStride <= size; i += kStride) {
    Block a, b, c, d;
    std::memcpy(&a, data + i, kBlock);
    std::memcpy(&b, data + i + kBlock, kBlock);
    std::memcpy(&c, data + i + 2 * kBlock, kBlock);
    std::memcpy(&d, data + i + 3 * kBlock, kBlock);
    a -= sub;
    b -= sub;
    c -= sub;
    d -= sub;
    std::memcpy(data + i, &a, kBlock);
    std::memcpy(data + i + kBlock, &b, kBlock);
    std::memcpy(data + i + 2 * kBlock, &c, kBlock);
    std::memcpy(data + i + 3 * kBlock, &d, kBlock);
  }
  for (; i < size; ++i) data[i] = static_cast<std::uint8_t>(data[i] - offset);
}

eng::files::Bytes readScrambledData(std::string_view name, bool text) {
  if (name.empty()) return {};
  std::string path = eng::files::fullPath(name);
  if (path.empty()) {
    eng::logWarn("Get data from file(%.*s) failed!", static_cast<int>(name.size()), name.data());
    return {};
  }
  std::FILE* file = std::fopen(path.c_str(), text ? "r" : "rb");
  if (file == nullptr) {
    eng::logWarn("Get data from file(%s) failed!", path.c_str());
    return {};
  }
  eng::files::Bytes bytes;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  std::rewind(file);
  std::size_t got = 0;
  if (length > 0) {
    // One buffer of the file's size, unscrambled in place below: no second copy.
    bytes.resize(static_cast<std::size_t>(length) + (text ? 1 : 0));
    got = std::fread(bytes.data(), 1, static_cast<std::size_t>(length), file);
  }
  bool failed = length < 0 || std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    eng::logWarn("Get data from file(%s) failed!", path.c_str());
    return {};
  }
  if (got == 0) return {};
  bytes.resize(got + (text ? 1 : 0));
  if (text) bytes[got] = 0;
  if (isScrambledPath(path)) unscramble(std::span(bytes.data(), got));
  return bytes;
}

void installScrambledReadHook() {
  eng::files::setReadHook([](std::string_view name, const std::string& fullPath) -> std::optional<eng::files::Bytes> {
    if (!isScrambledPath(fullPath)) return std::nullopt;
    return readScrambledData(name, false);
  });
}
