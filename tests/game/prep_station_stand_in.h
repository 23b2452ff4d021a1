// A preparation station for the mini-game tests: a layer under the mini-game that counts every
// touch reaching it and every report it gets, as the real station would open a second mini-game
// on a touch that came through.
#pragma once
#include <memory>
#include <vector>

#include "engine/director.h"
#include "engine/input.h"
#include "engine/layer.h"
#include "kitchen/prep/mini_game.h"

class StationStandIn : public eng::Layer, public PrepStation {
 public:
  StationStandIn() {
    eng::TouchListener below;
    below.onBegan = [this](const eng::Touch&) {
      ++touches;
      return true;
    };
    below.swallowTouches = true;
    eng::director().dispatcher().addTouchListener(std::move(below), *this);
  }
  void processCutReady(int ingredientId) override { reports.push_back(ingredientId); }

  int touches = 0;
  std::vector<int> reports;
};

// A scene holding a station stand-in with the mini-game laid over it, as the station does.
template <class Game>
std::unique_ptr<eng::Scene> sceneOverStation(int ingredientId, StationStandIn** station, Game** game) {
  auto scene = eng::Scene::create();
  *station = scene->addChild(std::make_unique<StationStandIn>());
  *game = static_cast<Game*>(layMiniGameOver(**station, *scene, Game::create(ingredientId)));
  return scene;
}
