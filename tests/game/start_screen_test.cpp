// `--start Class:level`: on a dish's screen the level is also the current dish, as the road
// through the order counter would have left it; a mini-game's argument (an ingredient id) is not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "core/game_data.h"
#include "kitchen/prep/game_select.h"
#include "screen_env.h"

namespace {

using StartTest = ScreenEnv;

TEST_F(StartTest, ADishScreenStartedDirectlySetsTheCurrentDishAndAMiniGameLeavesIt) {
  // A mini-game's row: its argument is an ingredient id.
  standIn("IngredientGame", true);
  struct Case {
    const char* className;
    int level;
    int dish;       // currentDish afterwards
    const char* scene;
  };
  for (const Case c : {Case{"GameSelect", 6, 6, "scene GameSelect level=6"},
                       Case{"GameSelect", 0, 0, "scene GameSelect level=0"},
                       Case{"GameSelect", 8, 0, "scene GameSelect level=0"},
                       Case{"GameSelect", -1, 0, "scene GameSelect level=0"},
                       Case{"IngredientGame", 8, -1, "scene IngredientGame level=8"}}) {
    SCOPED_TRACE(std::string(c.className) + ":" + std::to_string(c.level));
    freshProcess();  // no order yet: currentDish -1
    eng::director().reset();
    clearTrace();
    appInit(nullptr);
    AppDelegate::instance()->setFirstScreen(c.className, c.level);
    run(AppDelegate::instance()->createFirstScene());
    EXPECT_EQ(GameData::sharedGameData()->currentDish, c.dish);
    EXPECT_EQ(sceneLines(), (Lines{c.scene}));
    if (c.dish >= 0) {
      ASSERT_NE(layer<GameSelect>(), nullptr);
      EXPECT_EQ(layer<GameSelect>()->level, c.dish);
    }
  }
  EXPECT_EQ(standInLevels["IngredientGame"], (std::vector<int>{8}));
  appShutdown();
}

}  // namespace
