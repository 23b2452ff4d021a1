// GameSelect: ingredient picking, the first kitchen screen. A shelf of twelve cells shows twelve
// different ingredients; under it stand the dish's two or three slots, each showing its wanted
// ingredient in grey. The child drags each wanted ingredient onto its slot; anything else slides
// back to the shelf. When every slot is filled the screen celebrates and, 1.8 s later, hands the
// level on to the preparation station.
//
// Layout "tinkerkitchen/tinker _choose.json": the content panel (tag 249) holds, as direct
// children, the cells (tags 1 to 12) and the slots (21 to 23); each slot holds its backdrop
// (tag 1), which holds the slot's picture (tag 2). Touches, boxes and move targets are all taken
// in the panel's space.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/carry.h"
#include "app/scene_frame.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "core/dish_table.h"

class GameSelect : public ScreenLayer {
 public:
  static constexpr FrameSpec kFrame{.className = "GameSelect", .layoutFile = "tinkerkitchen/tinker _choose.json",
                                    .touch = TouchInput::Registered, .levelIsDish = true};
  static constexpr int kCellCount = 12;

  // A new scene: the layer is built, takes the level and fills its shelf (initLevel).
  static std::unique_ptr<eng::Scene> createScene(int level);
  // The hand and every ingredient's shelf picture, read ahead with the layout's pictures.
  static std::vector<std::string> readAheadPictures();
  // The layer with its frame, cells and hidden slots; the level is not known yet.
  static std::unique_ptr<GameSelect> create();

  // Fills the shelf and the slots for `level` and starts the hint hand; then input is on.
  void initLevel(float unused);
  // Judges the drop of the dragged cell when the finger lifts.
  void checkCanMerge(const eng::Touch& touch);
  // Accepts the dragged cell onto slot matchedSlot: it travels there in 0.8 s.
  void okAnimal();
  // Rejects the drop: the wrong sound, and the cell slides home in 0.9 s (a cancelled drag slides
  // home the same way, silently, and is never judged).
  void cancelAnimal();
  // An accepted cell has arrived; the last one starts the celebration and the way out.
  void moveOver();
  // Leaves for the preparation station with the level.
  void goCut(float unused);

  bool onTouchBegan(const eng::Touch& touch) override;
  void onTouchMoved(const eng::Touch& touch) override;
  void onTouchEnded(const eng::Touch& touch) override;
  void onTouchCancelled(const eng::Touch& touch) override;

  // A child drags the first wanted ingredient still on the shelf onto its slot; the wrong move
  // drags an ingredient the dish does not want there.
  ChildMove childMove() const override;
  ChildMove childMistake() const override;

 private:
  void init();

  // State (zero when the layer is created).
  int ingredientCount = 0;
  int requiredIds[kMaxDishIngredients] = {};
  int requiredCells[kMaxDishIngredients] = {};
  int cellIds[kCellCount] = {};
  eng::Widget* container = nullptr;
  eng::ImageView* cellViews[kCellCount] = {};
  Carry cellCarries[kCellCount];  // each cell under the finger, and its way home
  eng::Node* slotNodes[kMaxDishIngredients] = {};
  eng::ImageView* slotBackdrops[kMaxDishIngredients] = {};
  eng::ImageView* slotPictures[kMaxDishIngredients] = {};
  int cellUsed[kCellCount] = {};
  int slotFilled[kMaxDishIngredients] = {};
  bool inputEnabled = false;
  eng::ImageView* draggedCell = nullptr;
  int draggedIndex = -1;
  int matchedSlot = -1;

  // The first slot still empty, or -1.
  int nextEmptySlot() const;
};
