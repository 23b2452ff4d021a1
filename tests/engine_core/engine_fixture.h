// Shared by the engine core tests: a fresh engine per test, a headless frame, pictures made at test
// time, and input helpers that go through the real dispatcher.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"

namespace enginetest {

// An uncompressed (stored-deflate) RGBA PNG: real PNG bytes for the real decoder.
std::vector<std::uint8_t> makePng(int width, int height, const std::function<eng::Color4B(int x, int y)>& pixel);
// Writes a PNG of one colour (or of pixel()) into the test's temporary folder; returns its path.
std::string writePng(const std::string& name, int width, int height, eng::Color4B color);
std::string writePng(const std::string& name, int width, int height,
                     const std::function<eng::Color4B(int x, int y)>& pixel);
std::string tempDir();

// Captured log lines.
struct LogCapture {
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines;
  int count(const std::string& needle) const;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  eng::Director& director() { return eng::Director::shared(); }
  eng::EventDispatcher& input() { return eng::Director::shared().dispatcher(); }
  // A running scene to put things in.
  eng::Scene* scene();
  void step(int frames = 1) { headless_->step(frames); }
  void advance(double seconds) { headless_->advance(seconds); }
  eng::Headless& headless() { return *headless_; }

 private:
  std::unique_ptr<eng::Headless> headless_;
};

}  // namespace enginetest
