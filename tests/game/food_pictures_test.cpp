// The food pictures of the built asset tree, read the way the game reads them: every picture that
// a dish's screens ask for is there and is a PNG, and each is drawn at a size its screen can use
// (a shelf cubby, a child's finger, the customer's speech bubble). Skipped without a built tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "core/game_data.h"
#include "engine/files.h"
#include "fileio/scrambled_files.h"
#include "front/level_layer.h"
#include "core/dish_table.h"

namespace {

struct PixelSize {
  int w = 0;
  int h = 0;
  bool found() const { return w > 0 && h > 0; }
};

// The size of a built picture after unscrambling; 0 x 0 when it is missing or not a PNG.
PixelSize pictureSize(const std::string& path) {
  const eng::files::Bytes bytes = readScrambledData(path);
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return {};
  auto be32 = [&](std::size_t at) {
    return static_cast<int>(static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
                            static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3]);
  };
  return {be32(16), be32(20)};  // IHDR width and height
}

// Pictures are drawn at 2 px per design point.
double points(int px) { return px / 2.0; }

class FoodPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path root(TK_TEST_ASSET_ROOT);
    if (!std::filesystem::exists(root / "picTinker/choose/choice_bean.vexth")) {
      GTEST_SKIP() << "no built asset tree at " << root;
    }
    eng::files::setAssetRoot(root.string());
  }
  void TearDown() override { eng::files::setAssetRoot(""); }
};

TEST_F(FoodPicturesTest, EveryIngredientHasAShelfPictureThatFillsACubby) {
  for (const char* name : kIngredientNames) {
    const PixelSize size = pictureSize(std::string("picTinker/choose/choice_") + name + ".vexth");
    ASSERT_TRUE(size.found()) << name;
    EXPECT_EQ(size.w, size.h) << name;
    EXPECT_GE(points(size.w), 100) << name;
    EXPECT_LE(points(size.w), 120) << name;
  }
}

// Every piece picture a dish goes through, from the cutting board to the customer's table, by the
// naming rules of the screens: "x1" raw, "x2" fried and served, "_soap" in the pot, "_soap1" in
// the served soup; the radish soup's radish and the potato-and-pork dish's potato have their own.
TEST_F(FoodPicturesTest, EveryDishHasEveryPieceFromBoardToTableAtPieceSize) {
  auto cut = [](const std::string& name) { return "picTinker/cut/" + name + ".vexth"; };
  std::set<std::string> pieces;  // small food pieces: 30 to 60 points as drawn
  std::set<std::string> others;  // bowls, wholes, halves, laver stages
  for (int dish = 0; dish < kDishCount; ++dish) {
    const bool soup = dish == 1 || dish == 6 || dish == 7;
    for (int slot = 0; slot < dishIngredientCount[dish]; ++slot) {
      const int id = dishIngredients[dish][slot];
      const std::string n = kIngredientNames[id];
      if (id == 7) {  // egg: the bowl, the pieces in the wok or the pot, browned ones, and served
        others.insert({cut("cut_eggpot_OK"), cut("cut_eggpot1"), "tinkerkitchen/bbts/cut/cut_eggbeat11.png"});
        for (const char* p : {"cut_eggcook1", "cut_eggcook2", "cut_eggcook3", "cut_eggcook4", "cut_eggcookb0", "cut_eggcookb1"}) {
          pieces.insert(cut(p));
        }
        pieces.insert(cut(soup ? "cut_egg_soap1" : "cut_eggx2"));
        continue;
      }
      if (dish == 3 && id == 18) {  // potato with pork: three chunk shapes everywhere
        for (const char* p : {"cut_potatob1", "cut_potatob2", "cut_potatob3"}) pieces.insert(cut(p));
        continue;
      }
      if (id != 14 && id != 22) {  // peanut and spareribs are never cut
        pieces.insert(cut(dish == 1 && id == 20 ? "cut_redradish_soap" : "cut_" + n + "x1"));
      }
      if (id == 13) pieces.insert({cut("cut_pakchoi1"), cut("cut_pakchoi2")});
      if (id == 3 || id == 25) others.insert({cut("cut_" + n + "0"), cut("cut_" + n + "1")});
      if (id == 10) {
        others.insert("tinkerkitchen/bbts/cut/cut_laver0.png");
        for (const char* p : {"00", "01", "10", "11", "12", "20", "21"}) others.insert(cut(std::string("cut_laver") + p));
      }
      pieces.insert(cut("cut_" + n + (soup ? "_soap" : "x1")));     // on the cooking plate, in the wok or pot
      pieces.insert(cut("cut_" + n + (soup ? "_soap1" : "x2")));    // on the served dish
    }
  }
  for (const std::string& path : pieces) {
    const PixelSize size = pictureSize(path);
    ASSERT_TRUE(size.found()) << path;
    EXPECT_GE(points(std::min(size.w, size.h)), 30) << path;
    EXPECT_LE(points(std::max(size.w, size.h)), 60) << path;
  }
  for (const std::string& path : others) EXPECT_TRUE(pictureSize(path).found()) << path;
}

// What a child drags or cuts is at least 72 points across at the smallest scale it is shown at.
TEST_F(FoodPicturesTest, WhatAFingerDragsOrCutsIsBigEnough) {
  const struct {
    const char* path;
    double scale;
  } cases[] = {
      {"picTinker/cut/cut_eggpot_OK.vexth", 0.4},  // the egg's station slot and cooking plate
      {"picTinker/cut/cut_eggpot1.vexth", 0.4},    // the emptied plate going home
      {"picTinker/cut/cut_tomato0.vexth", 1.0},    // the whole on the board
      {"picTinker/cut/cut_chicken0.vexth", 1.0},
      {"picTinker/cut/cut_tomato1.vexth", 0.6},    // halves land at 0.6 to 0.8 and are cut again
      {"picTinker/cut/cut_chicken1.vexth", 0.6},
  };
  for (const auto& c : cases) {
    const PixelSize size = pictureSize(c.path);
    ASSERT_TRUE(size.found()) << c.path;
    EXPECT_GE(points(std::min(size.w, size.h)) * c.scale, 72) << c.path;
  }
}

TEST_F(FoodPicturesTest, DishPicturesFitInsideTheSpeechBubble) {
  const PixelSize bubble = pictureSize("picTinker/caipu/order_talkbox.vexth");
  if (!bubble.found()) GTEST_SKIP() << "no speech bubble in this tree";
  for (int dish = 0; dish < kDishCount; ++dish) {
    const PixelSize size = pictureSize("picTinker/caipu/" + std::to_string(dish) + ".vexth");
    ASSERT_TRUE(size.found()) << dish;
    // As the order counter shows it in the bubble: the bubble's rim and tail take the rest; the
    // dish still reads at a glance.
    EXPECT_LE(double(size.w) * LevelLayer::kDishInBubbleScale, bubble.w * 0.8) << dish;
    EXPECT_LE(double(size.h) * LevelLayer::kDishInBubbleScale, bubble.h * 0.65) << dish;
    EXPECT_GE(points(size.w), 100) << dish;
  }
}

}  // namespace
