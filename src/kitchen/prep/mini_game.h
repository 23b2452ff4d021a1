// MiniGame: the base of the preparation mini-games (the cutters, the egg, the laver). The
// preparation station lays a mini-game over itself, as a second layer of its running scene,
// with layMiniGameOver; the mini-game builds the usual frame there, plays until its ingredient is
// prepared, calls reportReady() and is spun away and removed by the station.
//
// What the base does, so that no mini-game writes it again:
//   - station: the PrepStation it reports to (null when the mini-game runs as a screen of its
//     own, `--start GameCut1:8`; it then reports to the trace only);
//   - reportReady(): traces "ready <id>" and calls station->processCutReady(id), once for the
//     layer's whole life; afterwards the mini-game's own touch listener is gone, so nothing more
//     is cut, cracked or stirred while the station spins it away;
//   - a guard: a touch listener on the layer itself that claims and swallows every touch the
//     mini-game's own widgets and listeners leave, for the layer's whole life (also while it
//     spins away), so nothing reaches the station underneath.
//
// A mini-game class:
//   class GameCutEgg : public MiniGame {
//    public:
//     static constexpr FrameSpec kFrame{.className = "GameCutEgg", .layoutFile = "...", .panelTag = 631,
//                                       .touch = TouchInput::Registered};
//     static std::unique_ptr<GameCutEgg> create(int id) { return makeLayer(&GameCutEgg::init, id); }
//     static std::unique_ptr<eng::Scene> createScene(int id) { return sceneOf<GameCutEgg>(id); }
//    private:
//     void init(int id) { initMiniGame(kFrame, id); ... }
//   };
// and its line `screenOf<GameCutEgg>()` in screen_table.cpp. See docs/screens.md.
//
// Its steps are named, with the numbers of the game's description, and never compared bare:
//   enum class Step : int { Crack = 0, Beat = 1, Done = 2 };
//   Step step = Step::Crack;
//
// A cutter takes its touches through its knife trail, not the frame's listener: its handlers
// check hasReported() themselves.
#pragma once
#include <memory>

#include "app/scene_frame.h"
#include "engine/input.h"

// The preparation station as its mini-games see it (GameShowCailiao implements it).
class PrepStation {
 public:
  // The mini-game's ingredient is prepared.
  virtual void processCutReady(int ingredientId) = 0;

 protected:
  ~PrepStation() = default;
};

// Where a mini-game lies over the station.
inline constexpr int kMiniGameZ = 10;

class MiniGame : public ScreenLayer {
 public:
  // The ingredient id the mini-game was created with (its create(int) argument).
  int ingredientId() const { return level; }
  // Reports the ingredient ready: once ("ready <id>" traced, the station told); later calls do
  // nothing.
  void reportReady();
  bool hasReported() const { return reported_; }

  PrepStation* station = nullptr;  // null: a screen of its own

 protected:
  // The frame (initFrame with the ingredient id as its level) and the guard.
  void initMiniGame(const FrameSpec& frame, int ingredientId);

 private:
  bool reported_ = false;
  eng::ListenerId guardId_ = 0;
};

// Lays `game` over the station's running scene `scene` at z-order `zOrder`, hands it the station,
// traces "layer <Class> <id>", and returns it as added (the station keeps it as its miniGame and
// removes it when it has spun it away).
MiniGame* layMiniGameOver(PrepStation& station, eng::Node& scene, std::unique_ptr<MiniGame> game,
                          int zOrder = kMiniGameZ);
