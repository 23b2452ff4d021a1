// Every screen of the game, by class: one line per screen.
#include "app/screen_registry.h"
#include "core/figure_gallery.h"
#include "front/home_layer.h"
#include "front/level_layer.h"
#include "front/ui_custom_eat.h"
#include "kitchen/cook/game_fry.h"
#include "kitchen/cook/game_soap.h"
#include "kitchen/prep/game_cut1.h"
#include "kitchen/prep/game_cut_xhs.h"
#include "kitchen/prep/game_cut_egg.h"
#include "kitchen/prep/game_cut_laver.h"
#include "kitchen/prep/game_select.h"
#include "kitchen/prep/game_show_cailiao.h"

// The array is local and static, so it is filled on the first call, once for the process, and
// later calls return a view of the same rows.
std::span<const ScreenEntry> screenTable() {
  // A class can stand here if it has kFrame or kClassName and a createScene factory; without them
  // its row does not compile.
  static const ScreenEntry kScreens[] = {
      screenOf<HomeLayer>(),
      screenOf<LevelLayer>(),
      screenOf<GameSelect>(),
      screenOf<GameShowCailiao>(),
      screenOf<GameCut1>(),
      screenOf<GameCutBC>(),
      screenOf<GameCutXHS>(),
      screenOf<GameCutEgg>(),
      screenOf<GameCutLaver>(),
      screenOf<GameFry>(),
      screenOf<GameSoap>(),
      screenOf<UICustomEat>(),
      // Developer screen: the eight figures side by side.
      screenOf<FigureGallery>(),
  };
  // The span takes its length from the array, so a new row needs no count changed.
  return kScreens;
}
