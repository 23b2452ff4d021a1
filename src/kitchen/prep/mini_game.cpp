/*
 * Connects a mini-game to the station beneath it. Laying it over stores the station pointer before
 * the layer joins the scene, and a report travels back through that pointer once. The guard
 * listener sits on the mini-game's own layer and catches what nothing above it claimed.
 */
#include "kitchen/prep/mini_game.h"

#include <string>

#include "app/screen_registry.h"
#include "app/trace.h"
#include "engine/director.h"
#include "engine/log.h"

void MiniGame::initMiniGame(const FrameSpec& frame, int ingredient) {
  initFrame(frame, ingredient);
  // Asked after everything the mini-game draws above its layer (its panel's listener, its
  // widgets, the frame's buttons), before anything of the station below.
  eng::TouchListener guard;
  guard.onBegan = [](const eng::Touch&) { return true; };
  guard.swallowTouches = true;
  guardId_ = eng::director().dispatcher().addTouchListener(std::move(guard), *this);
}

void MiniGame::reportReady() {
  if (reported_) return;
  // Set before the station is called, so a report made again from inside processCutReady returns
  // at once.
  reported_ = true;
  // Id 0 means the mini-game has no listener of its own here. The guard keeps a separate id and
  // stays registered.
  if (touchListenerId != 0) {
    eng::director().dispatcher().removeListener(touchListenerId);
    touchListenerId = 0;
  }
  const int id = ingredientId();
  if (trace::enabled()) trace::event("ready", std::to_string(id));
  if (station != nullptr) station->processCutReady(id);
}

MiniGame* layMiniGameOver(PrepStation& station, eng::Node& scene, std::unique_ptr<MiniGame> game, int zOrder) {
  ENG_ASSERT(game != nullptr, "layMiniGameOver needs a mini-game");
  game->station = &station;
  // The class name and id are read before the move below, because game is null once it has been
  // handed on.
  const char* className = game->frame().className;
  const std::string id = std::to_string(game->ingredientId());
  return static_cast<MiniGame*>(layOver(scene, std::move(game), zOrder, className, id));
}
