#include "engine_fixture.h"

#include <array>
#include <fstream>
#include <unistd.h>

#include "engine/clock.h"
#include "engine/files.h"

namespace enginetest {

namespace {
std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(body.data(), body.size()));
}
}  // namespace

std::vector<std::uint8_t> makePng(int width, int height, const std::function<eng::Color4B(int, int)>& pixel) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      const eng::Color4B c = pixel(x, y);
      raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
    }
  }
  // zlib stream of stored blocks.
  std::vector<std::uint8_t> z{0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n & 0xFF));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
    z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(width));
  put32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

std::string tempDir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("tk-engine-core-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string() + "/";
  }();
  return dir;
}

std::string writePng(const std::string& name, int width, int height, const std::function<eng::Color4B(int, int)>& pixel) {
  const std::string path = tempDir() + name;
  const auto bytes = makePng(width, height, pixel);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  return path;
}

std::string writePng(const std::string& name, int width, int height, eng::Color4B color) {
  return writePng(name, width, height, [color](int, int) { return color; });
}

LogCapture::LogCapture() {
  eng::setLogSink([this](eng::LogLevel, std::string_view line) { lines.emplace_back(line); });
}
LogCapture::~LogCapture() { eng::setLogSink({}); }
int LogCapture::count(const std::string& needle) const {
  int n = 0;
  for (const auto& l : lines) n += l.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

void EngineTest::SetUp() {
  eng::Director::shared().reset();
  eng::TextureCache::shared().clear();
  headless_ = std::make_unique<eng::Headless>();
}

void EngineTest::TearDown() {
  eng::Director::shared().reset();
  headless_.reset();
  eng::TextureCache::shared().clear();
}

eng::Scene* EngineTest::scene() {
  if (!director().runningScene()) director().runWithScene(eng::Scene::create());
  return director().runningScene();
}

}  // namespace enginetest
