// GameCutLaver: the laver's preparation, laid over the preparation station. A sheet of laver
// soaks in a bowl of water; every move of the spoon inside the bowl stirs it, and the count
// breaks the laver up in four stages (one sheet, 2 halves, 6 pieces, 16 bits) while the water
// turns green. After 400 counted moves the laver is ready: fireworks, and the station is told
// (once); the station spins the layer away.
//
// Layout "tinkerkitchen/tinker _cutlaver.json": the content panel (tag 249) holds, as direct
// children, the spare widget (1, kept hidden), the bowl (2), the spoon (3) with its tip (4),
// the water (10, parent of the laver pieces) and the tint over it (11). Touches and boxes are
// taken in the panel's space; the pieces stand in the water's.
#pragma once
#include <memory>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/widget.h"
#include "kitchen/prep/mini_game.h"
#include "kitchen/prep/tool_drag.h"

class GameCutLaver : public MiniGame {
 public:
  static constexpr FrameSpec kFrame{.className = "GameCutLaver", .layoutFile = "tinkerkitchen/tinker _cutlaver.json",
                                    .touch = TouchInput::Registered};
  static constexpr int kStageCount = 4;
  static constexpr int kMaxPieces = 16;
  static constexpr int kStirsToDone = 400;
  // Per stage: the pieces it shows, the picture variants they take turns with, and the count
  // before a move from which it is reached.
  struct StageRow {
    int pieces;
    int variants;
    int from;
  };
  static constexpr StageRow kStages[kStageCount] = {{1, 1, 0}, {2, 2, 10}, {6, 3, 110}, {16, 2, 250}};

  // The layer for ingredient `ingredientId` (the station passes 10), with its frame, the whole
  // sheet in the water; plays "stir it".
  static std::unique_ptr<GameCutLaver> create(int ingredientId);
  // The laver as a screen of its own (`--start GameCutLaver:10`): it reports to the trace only.
  static std::unique_ptr<eng::Scene> createScene(int ingredientId) { return sceneOf<GameCutLaver>(ingredientId); }

  // One stir: the water and each piece of the stage turn by a random angle.
  void fanChao();

  bool onTouchBegan(const eng::Touch& touch) override;
  void onTouchMoved(const eng::Touch& touch) override;
  void onTouchEnded(const eng::Touch& touch) override;
  void onTouchCancelled(const eng::Touch& touch) override;
  // A child goes round and round in the bowl with the spoon.
  ChildMove childMove() const override;

  int stirCount() const { return spoonDrag.count(); }
  int stage() const { return stage_; }
  int shownStage() const { return shownStage_; }
  eng::Node* piece(int stageIndex, int i) const { return pieces[stageIndex][i]; }

 private:
  void init(int ingredient);
  // The n-th counted move.
  void stir(int n);
  // The pieces of the stage just reached, in place of the shown ones.
  void showStage();
  // One random offset into the water: |rand()| mod range, 0 where the range is empty.
  static int offsetWithin(int range);

  eng::Widget* bowl = nullptr;
  eng::Widget* spare = nullptr;
  eng::Widget* stirrer = nullptr;
  eng::Widget* water = nullptr;
  eng::Widget* tint = nullptr;
  eng::Widget* stirrerTip = nullptr;
  eng::Size waterSize;
  int stage_ = 0;
  int shownStage_ = 0;
  eng::Node* pieces[kStageCount][kMaxPieces] = {};
  ToolDrag spoonDrag;
};
