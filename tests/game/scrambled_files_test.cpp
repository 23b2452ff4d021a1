// Scrambled pictures through the engine's whole-file read.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "fileio/scrambled_files.h"
#include "test_pictures.h"

namespace {

using Bytes = eng::files::Bytes;

// Each test writes files into a temporary tree, reads them back through the engine's file lookup
// with the unscrambling hook installed, and compares the bytes with the plain ones. The hook and
// the search folders are process-wide state, so they are set before each test and reset after it.
// The byte arithmetic itself is tested without files or fixture.
class ScrambledReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folders;
    // clearing first drops leftovers of an earlier process with the same id.
    root = std::filesystem::temp_directory_path() / ("tk-scrambled-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "first");
    std::filesystem::create_directories(root / "second/comm");
    // The tests write only under second, so a relative name misses in first and has to be resolved
    // through the added search path.
    eng::files::setAssetRoot((root / "first").string());
    eng::files::addSearchPath((root / "second").string());
    installScrambledReadHook();
    // Every byte value, twice, then a tail that is not a multiple of any block size.
    plain.resize(2 * 256 + 37);
    // 7 is odd, so i * 7 + 3 modulo 256 takes 256 different values before it repeats.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  void TearDown() override {
    eng::files::setReadHook(nullptr);
    eng::files::setAssetRoot("");
    std::filesystem::remove_all(root);
  }
  // The folder must already exist. The stream closes on return, so a read straight afterwards sees
  // the whole file.
  void write(const std::string& relative, const Bytes& bytes) {
    std::ofstream out(root / relative, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The inverse of the unscrambling: adds the offset modulo 256. With an offset of 10, 250 becomes
  // 4, and subtracting 10 gives 250 again. The copy taken by value leaves the caller's bytes
  // plain.
  static Bytes scrambled(Bytes bytes) {
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(b + kScrambleOffset);
    return bytes;
  }

  std::filesystem::path root;
  Bytes plain;
};

TEST_F(ScrambledReadTest, BothScrambledSuffixesReadAsThePlainBytes) {
  write("second/comm/pic.vexth", scrambled(plain));
  write("second/comm/back.vxjpg", scrambled(plain));
  // Found through the second search path: the suffix of the resolved path decides.
  EXPECT_EQ(eng::files::readFile("comm/pic.vexth"), plain);
  EXPECT_EQ(eng::files::readFile("comm/back.vxjpg"), plain);
  EXPECT_EQ(eng::files::readFile((root / "second/comm/pic.vexth").string()), plain);
}

TEST_F(ScrambledReadTest, ScrambledPngDecodesToThePixelsOfThePlainOne) {
  // Quadrants of four colours, so a shifted or mirrored decode shows.
  testpics::Bytes picture = testpics::png(64, 64, [](int x, int y) -> std::uint32_t {
    if (y < 32) return x < 32 ? 0xD04030FFu : 0x30A050FFu;
    return x < 32 ? 0x3050C0FFu : 0xF0E0A0FFu;
  });
  testpics::write(root / "second/comm/plain.png", picture);
  testpics::write(root / "second/comm/shipped.vexth", testpics::scrambled(picture, kScrambleOffset));

  eng::director().reset();
  eng::Headless frame({.width = 960, .height = 540});
  auto scene = eng::Scene::create();
  eng::Sprite* plainSprite = scene->addChild(eng::Sprite::create("comm/plain.png"));
  eng::Sprite* shippedSprite = scene->addChild(eng::Sprite::create("comm/shipped.vexth"));
  plainSprite->setPosition(100, 100);
  shippedSprite->setPosition(300, 100);
  eng::director().runWithScene(std::move(scene));
  frame.step();
  ASSERT_EQ(shippedSprite->contentSize(), plainSprite->contentSize());
  // 64 pixels make 32 units, so each sprite covers 16 units either side of its centre and a step
  // of 8 lands in the middle of a quadrant.
  ASSERT_EQ(shippedSprite->contentSize(), (eng::Size{32, 32}));
  // The same pixel of each picture, in each quadrant (frame pixels, y down).
  for (auto [dx, dy] : {std::pair{-8, -8}, std::pair{8, -8}, std::pair{-8, 8}, std::pair{8, 8}}) {
    // Sprite positions count y upwards and frame pixels downwards, hence 540 - 100; a dy of -8 is
    // the upper half.
    eng::Color4B plainPixel = frame.pixel(100 + dx, 540 - 100 + dy);
    eng::Color4B shippedPixel = frame.pixel(300 + dx, 540 - 100 + dy);
    EXPECT_EQ(shippedPixel, plainPixel) << dx << "," << dy;
  }
  // Comparing the two sprites would not notice both being mirrored alike, so the upper left
  // quadrant is also checked against its known colour.
  EXPECT_EQ(frame.pixel(100 - 8, 540 - 100 - 8), (eng::Color4B{0xD0, 0x40, 0x30, 0xFF}));
  // The scene goes before the cache, while the headless frame still exists.
  eng::director().reset();
  eng::TextureCache::shared().clear();
}

TEST_F(ScrambledReadTest, OtherFilesAreReturnedByteForByte) {
  Bytes looksScrambled = scrambled(plain);
  // The suffix must match in case, stand at the very end and follow a dot; a wrongly applied hook
  // would return the plain bytes instead.
  for (const char* name : {"comm/pic.png", "comm/pic.jpg", "comm/pic.VEXTH", "comm/pic.Vxjpg", "comm/pic.vexth.bak",
                           "comm/layout.json", "comm/vexth"}) {
    SCOPED_TRACE(name);
    write(std::string("second/") + name, looksScrambled);
    EXPECT_EQ(eng::files::readFile(name), looksScrambled);
  }
}

TEST_F(ScrambledReadTest, EmptyOrMissingFilesGiveAnEmptyBuffer) {
  write("second/comm/empty.vexth", {});
  EXPECT_TRUE(eng::files::readFile("comm/empty.vexth").empty());
  EXPECT_TRUE(eng::files::readFile("comm/missing.vexth").empty());
  EXPECT_TRUE(readScrambledData("").empty());
  EXPECT_TRUE(readScrambledData("comm/missing.vexth").empty());
}

TEST_F(ScrambledReadTest, TextFlagAppendsOneZeroAfterTheUnscrambledBytes) {
  write("second/comm/pic.vexth", scrambled(plain));
  Bytes text = readScrambledData("comm/pic.vexth", true);
  ASSERT_EQ(text.size(), plain.size() + 1);
  // The last plain byte is 548 * 7 + 3 = 3839, which is 255 modulo 256, so a zero here can only be
  // the appended one.
  EXPECT_EQ(text.back(), 0);
  text.pop_back();
  EXPECT_EQ(text, plain);
}

TEST(Unscramble, MatchesTheByteRuleForEveryLengthAndOffset) {
  // The fixed seed gives the same bytes in each run, so a failing length and offset can be
  // reproduced.
  std::mt19937 random(12345);
  Bytes source(300);
  for (std::uint8_t& b : source) b = static_cast<std::uint8_t>(random());
  // Lengths around the block sizes, and offsets including the wrap-around ones.
  for (std::uint8_t offset : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{73}, std::uint8_t{255}}) {
    for (std::size_t length = 0; length <= source.size(); ++length) {
      Bytes data(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
      Bytes expected = data;
      // Wraps below zero: 10 - 73 gives 203 - 10 = 193, and subtracting 255 equals adding 1.
      for (std::uint8_t& b : expected) b = static_cast<std::uint8_t>(b - offset);
      unscramble(data, offset);
      ASSERT_EQ(data, expected) << "length " << length << " offset " << int{offset};
    }
  }
  // An unaligned start inside a buffer leaves the bytes around it alone.
  Bytes buffer(100, 50);
  // Covers indexes 3 to 92, so 2 and 93 are the nearest bytes that must keep their 50.
  unscramble(std::span(buffer.data() + 3, 90), 10);
  EXPECT_EQ(buffer[2], 50);
  EXPECT_EQ(buffer[3], 40);
  EXPECT_EQ(buffer[92], 40);
  EXPECT_EQ(buffer[93], 50);
}

}  // namespace
