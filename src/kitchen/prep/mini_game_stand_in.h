// MiniGameStandIn: stands in for any of the five mini-games, so that the station can be driven
// (in its tests, through GameShowCailiao::setMiniGameFactory) without playing each mini-game. It
// is a real mini-game (mini_game.h) under the class's name, so the station lays it over itself,
// traces it and spins it away exactly as the class itself: a full-screen layer that keeps every
// touch from the station, shows the ingredient big and pulsing, and reports the ingredient ready
// when it is tapped the first time (a lift; a cancelled touch reports nothing).
//
// Layout "tinkerkitchen/tinker _standin.json": a soft cover over the whole screen (tag 249).
#pragma once
#include <memory>
#include <string_view>

#include "kitchen/prep/mini_game.h"

class MiniGameStandIn : public MiniGame {
 public:
  // For one of the five mini-game classes (GameCut1, GameCutBC, GameCutXHS, GameCutEgg,
  // GameCutLaver) and its argument, the ingredient id.
  static std::unique_ptr<MiniGameStandIn> create(std::string_view className, int ingredientId);

  bool onTouchBegan(const eng::Touch& touch) override;
  void onTouchEnded(const eng::Touch& touch) override;

 private:
  void init(const FrameSpec& frame, int ingredientId);
};
