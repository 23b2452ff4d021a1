// GameCutXHS: chicken and tomato, cut in two stages on the board (layout
// "tinkerkitchen/tinker _cut3.json", the whole in the image view 16). The first cut on the whole
// halves it: the two halves fly apart, one down to the left and one up to the right. Then each
// half takes a cut of its own and falls into four pieces around where the whole lay. Halving a
// piece does not close the knife's gate, so one stroke can cut both halves: three cuts in all, and
// no cut sound (the knife goes through silently).
#pragma once
#include <memory>

#include "kitchen/prep/cutter_game.h"

class GameCutXHS : public CutterGame {
 public:
  static constexpr FrameSpec kFrame{.className = "GameCutXHS",
                                    .layoutFile = "tinkerkitchen/tinker _cut3.json",
                                    .touch = TouchInput::BuiltOnly};
  static constexpr int kWholeTag = 16;
  static constexpr int kPiecesPerHalf = 4;

  static std::unique_ptr<GameCutXHS> create(int ingredientId);
  static std::unique_ptr<eng::Scene> createScene(int ingredientId) { return sceneOf<GameCutXHS>(ingredientId); }

  bool PorcessHit(const eng::Touch& touch, eng::TouchEventType event) override;
  int currentStage() const { return stage; }
  // A child strokes down through the whole piece, then through each half still uncut.
  ChildMove childMove() const override;

 private:
  void init(int ingredientId);
  void cutHalf(int i);

  char pieceName[200] = {};
  eng::ImageView* wholeView = nullptr;
  int stage = 0;
  eng::Sprite* halves[2] = {};
  int halfCut[2] = {};
};
