/*
 * Puts the shared director and texture cache back to empty around each test, and makes the picture
 * files and log records that tests check. The frame is created after the reset and outlives the
 * director's second reset in TearDown; the cache is cleared last. A scene starts on the first
 * request and is reused after that.
 */
#include "engine_fixture.h"

#include <fstream>
#include <unistd.h>

#include "engine/clock.h"
#include "engine/files.h"
#include "../support/png_writer.h"

namespace enginetest {

std::vector<std::uint8_t> makePng(int width, int height, const std::function<eng::Color4B(int, int)>& pixel) {
  return testpng::png(width, height, [&](int x, int y) {
    const eng::Color4B c = pixel(x, y);
    // Packed as 0xRRGGBBAA, so opaque red gives 0xFF0000FF. Each channel is widened first, since a
    // red of 128 or more shifted by 24 would not fit a signed int.
    return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
  });
}

std::string tempDir() {
  static const std::string dir = [] {
    // The process id keeps test programs running at the same time out of each other's files.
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
  // The sink holds a pointer to this object, so the destructor has to unhook it.
  eng::setLogSink([this](eng::LogLevel, std::string_view line) { lines.emplace_back(line); });
}
LogCapture::~LogCapture() { eng::setLogSink({}); }
int LogCapture::count(const std::string& needle) const {
  int n = 0;
  // Counts matching lines: a line holding the needle twice still adds one.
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
