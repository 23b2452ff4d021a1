// The dish table read by name: a wrong id in the table shows up as a wrong ingredient here.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/game_data.h"
#include "core/dish_table.h"

namespace {

std::string dishNames(int level) {
  std::string names;
  for (int slot = 0; slot < dishIngredientCount[level]; ++slot) {
    if (!names.empty()) names += ",";
    names += kIngredientNames[dishIngredients[level][slot]];
  }
  return names;
}

TEST(DishTable, EachLevelNamesItsIngredientsInSlotOrder) {
  const char* const expected[kDishCount] = {
      "eggplant,bean",
      "redradish,corn,spareribs",
      "tomato,egg",
      "potato,pork",
      "chicken,peanut",
      "cucumber,potato,redradish",
      "egg,laver",
      "pakchoi,tofu",
  };
  for (int level = 0; level < kDishCount; ++level) {
    EXPECT_EQ(dishNames(level), expected[level]) << "level " << level;
  }
}

// What the screens rely on when they size their slots and fill a shelf of twelve.
TEST(DishTable, EveryDishHasTwoOrThreeDistinctValidIngredients) {
  for (int level = 0; level < kDishCount; ++level) {
    const int count = dishIngredientCount[level];
    ASSERT_TRUE(count == 2 || count == 3) << "level " << level;
    std::set<int> ids;
    for (int slot = 0; slot < count; ++slot) {
      const int id = dishIngredients[level][slot];
      EXPECT_GE(id, 0) << "level " << level;
      EXPECT_LT(id, kIngredientCount) << "level " << level;
      ids.insert(id);
    }
    EXPECT_EQ(static_cast<int>(ids.size()), count) << "level " << level << " repeats an id";
    if (count == 2) {
      EXPECT_EQ(dishIngredients[level][2], 0) << "level " << level;
    }
  }
}

}  // namespace
