// GameShowCailiao: the preparation station, between picking and cooking. The dish's ingredients
// wait on up to three pulsing boards; a tap on a waiting board lays that ingredient's mini-game
// over the station (a second layer of the same running scene, see mini_game.h), and when the
// mini-game reports the ingredient ready the board stops pulsing, the prepared pieces land on it
// and the mini-game spins away. Peanut and spareribs need no preparation and are ready at once.
// 5 s after the last report the stir-fry or the soup opens for the same level.
//
// While a mini-game lies over the station (from the tap that opens it until it is taken away)
// the station opens nothing, whatever reaches its boards.
//
// Layout "tinkerkitchen/tinker _cutready.json": the container (tag 641) holds the boards (tags 1
// to 3) as direct children. The ingredient picture sits at each board's centre, the pieces are
// scattered in the board's own space.
#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "app/scene_frame.h"
#include "core/dish_table.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "kitchen/prep/mini_game.h"

class GameShowCailiao : public ScreenLayer, public PrepStation {
 public:
  static constexpr FrameSpec kFrame{.className = "GameShowCailiao",
                                    .layoutFile = "tinkerkitchen/tinker _cutready.json",
                                    .panelTag = 641,
                                    .levelIsDish = true};
  static constexpr int kPieceCount = 18;

  // A new scene: the station for `level` with its boards filled (initLevel), and its voice.
  static std::unique_ptr<eng::Scene> createScene(int level);
  // The station's layer for `level`: the frame and the hidden, pulsing boards.
  static std::unique_ptr<GameShowCailiao> create(int level);

  // The mini-game an ingredient opens: its class and its argument (the dispatch table).
  struct MiniGameRoute {
    const char* className;
    int argument;
  };
  static MiniGameRoute miniGameFor(int ingredientId);

  // Builds a mini-game by class name for its argument: the class itself, or what the factory set
  // here builds instead (the tests' stand-in, mini_game_stand_in.h).
  using MiniGameFactory = std::function<std::unique_ptr<MiniGame>(std::string_view className, int argument)>;
  static void setMiniGameFactory(MiniGameFactory factory);  // null: the default again
  static std::unique_ptr<MiniGame> createMiniGame(std::string_view className, int argument);

  // Fills the boards for the level (the argument carries nothing).
  void initLevel(float unused);
  // A board's touch events: a lift on a waiting board opens its mini-game.
  void imgCallback(eng::Widget* sender, eng::TouchEventType type);
  // A mini-game's ingredient is ready: the board shows its pieces, the mini-game spins away.
  void processCutReady(int ingredientId) override;
  // 1.5 s after a report: the mini-game spins away (0.7 s), the voice says how far we are.
  void hidClayer(float unused);
  // The spun-away mini-game is removed; the station can open the next one.
  void hidClayerII(float unused);
  // To the wok or the pot for this level.
  void goFry(float unused);

  // A child taps the first board still waiting, while no mini-game lies over the station.
  ChildMove childMove() const override;

  // State (zero when the layer is created).
  eng::Widget* container = nullptr;
  eng::ImageView* slotViews[kMaxDishIngredients] = {};
  eng::Sprite* slotSprites[kMaxDishIngredients] = {};
  int slotReady[kMaxDishIngredients] = {};
  int slotIds[kMaxDishIngredients] = {};
  int ingredientCount = 0;
  MiniGame* miniGame = nullptr;  // the mini-game over the station, until hidClayerII

 private:
  void init(int level);
  void scatterPieces(int slot, int ingredientId);
  bool allReady() const;

  bool fryScheduled_ = false;  // goFry is asked for once, by the report that made the dish ready
};
