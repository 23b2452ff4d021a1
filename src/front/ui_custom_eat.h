// UICustomEat: the meal that ends a customer's visit. The cooked dish stands on the table in front
// of the customer who ordered it; the tinker serves it, the customer sits, eats it in three bites
// (the food goes in three steps), fireworks go off, the next button pops out of the customer, the
// customer says it was yummy and the tinker says goodbye; then the order counter calls the next
// customer. It all runs on the customer's action sequence and the layer's timers; the child has
// the frame's buttons and, once the plate is empty, the next button.
//
// Times from the start of the screen: served 0 s, seated 2.0 s, eating 3.8 s, bites at 4.6, 5.4
// and 6.2 s (the last with the fireworks and the next button), pleased 6.3 s, goodbye 9.6 s, the
// next customer 12.9 s.
//
// Layout "tinkerkitchen/tinker _eat.json": in the content panel, the customer's chair 1, the next
// button 3, the table 4 and the tinker's hidden place holder 674; under the root, the fried dish's
// plate 200 and the soup bowl 201, each holding the food (child 5) and the steam over it (child 6).
#pragma once
#include <memory>

#include "app/scene_frame.h"
#include "core/armature_model.h"
#include "core/dish_table.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "engine/widget.h"

class UICustomEat : public ScreenLayer {
 public:
  static constexpr FrameSpec kFrame{.className = "UICustomEat", .layoutFile = "tinkerkitchen/tinker _eat.json",
                                    .home = HomeAction::AdThenOrderTileFade, .playsMusic = false,
                                    .levelIsDish = true};
  static constexpr int kPiecesPerIngredient = 18;
  static constexpr int kBiteCount = 3;
  // A piece whose z-order is at least the bite's threshold is eaten in that bite.
  static constexpr int kBiteThresholds[kBiteCount] = {7, 3, 0};

  // A new scene holding the meal of `dish` (0..7; anything else is logged and taken as 0).
  static std::unique_ptr<eng::Scene> createScene(int dish);
  static std::unique_ptr<UICustomEat> create(int dish);

  // The steps of the meal, run by the customer's sequence and the layer's timers.
  void sitDowm();
  void Eat(float unused);
  void EatOver(float unused);
  void sayEat();
  void sayGoodBy(float unused);
  void goNext(float unused);
  void goIdle(float unused);

  // The frame's buttons (home: ad 1, the order counter, tile fade) and the next button (the order
  // counter with a horizontal wipe, no ad).
  void menuCloseCallback(eng::Widget* sender, eng::TouchEventType type);
  void btnCallback(eng::Widget* sender, eng::TouchEventType type) override { menuCloseCallback(sender, type); }

  // State (zero when the layer is created).
  int dish = 0;
  int customer = 0;  // 0..4, GameData::currentCustomer: a row of the order counter's customer table
  int ingredientCount = 0;
  int ingredientIds[kMaxDishIngredients] = {};
  bool isSoup = false;
  eng::Sprite* foodPieces[kMaxDishIngredients][kPiecesPerIngredient] = {};
  eng::Widget* plate = nullptr;      // 200 for a fried dish, 201 for a soup
  eng::Widget* plateFood = nullptr;  // the container's child 5: the food pieces
  eng::Widget* plateTop = nullptr;   // the container's child 6: the steam, gone when eaten
  eng::Widget* nextButton = nullptr;
  eng::Vec2 nextButtonHome;          // where the next button pops out to
  ArmatureModel* tinker = nullptr;   // null when the figure data is missing
  ArmatureModel* guest = nullptr;    // likewise
  eng::Node* guestNode = nullptr;    // the customer as a node: the figure, or an empty stand-in
  int bites = 0;

 private:
  void init(int requested);
  void findDishContainer();
  void layOutFood();
  // The tinker says a line: one of talk1..talk3 and the voice; 2 s later it walks again.
  void tinkerSays(const char* voice);
};
