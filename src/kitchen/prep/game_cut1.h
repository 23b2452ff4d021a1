// GameCut1 and GameCutBC: slicing an ingredient that lies on the board in slices.
//
// GameCut1 serves every sliced ingredient without a cutter of its own (bean, corn, cucumber,
// eggplant, pork, potato, redradish, tofu): layout "tinkerkitchen/tinker _cut1.json", one hidden
// node per ingredient (tag id + 10) with its slices, the heap's marker 100. Bean takes 3 cuts, the
// others 4; each cut sends 5 fragments to the heap ("cut_<name>x1"; the radish of the soup, dish 1,
// its "_soap" chunks; the potato of dish 3 one of its three chunks b1..b3 for each fragment).
//
// GameCutBC serves pak choi: layout "tinkerkitchen/tinker _cut2.json", the standing head (10) in
// four bands cut across, the marker 20; each cut sends one leaf or stem piece.
#pragma once
#include <memory>
#include <string>

#include "kitchen/prep/cutter_game.h"

// Cuts of each ingredient id: 3 for the bean (id 0), 4 for every other.
extern const int kSliceCounts[26];

class GameCut1 : public SlicedCutter {
 public:
  static constexpr FrameSpec kFrame{.className = "GameCut1",
                                    .layoutFile = "tinkerkitchen/tinker _cut1.json",
                                    .touch = TouchInput::BuiltOnly};
  static std::unique_ptr<GameCut1> create(int ingredientId);
  static std::unique_ptr<eng::Scene> createScene(int ingredientId) { return sceneOf<GameCut1>(ingredientId); }

 private:
  void init(int ingredientId);
  std::string fragmentPicture() override;
};

class GameCutBC : public SlicedCutter {
 public:
  static constexpr FrameSpec kFrame{.className = "GameCutBC",
                                    .layoutFile = "tinkerkitchen/tinker _cut2.json",
                                    .touch = TouchInput::BuiltOnly};
  static std::unique_ptr<GameCutBC> create(int ingredientId);
  static std::unique_ptr<eng::Scene> createScene(int ingredientId) { return sceneOf<GameCutBC>(ingredientId); }

 private:
  void init(int ingredientId);
  std::string fragmentPicture() override;
};
