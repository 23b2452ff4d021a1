// GameCutEgg: the egg's preparation, laid over the preparation station. The child drags the
// whole egg onto the bowl: the shell breaks open where it lands and the raw egg drops into the
// bowl. Then the whisk fades in, and every move of the whisk inside the bowl beats the egg a
// little more: the white and the yolk give way to seven yellow layers that thicken together, a
// swirl and a foam. After 512 counted moves the egg is beaten: fireworks, and the station is
// told (once); the station spins the layer away.
//
// Layout "tinkerkitchen/tinker _cutegg.json": the content panel (tag 631) holds, as direct
// children, the beaten-egg layers (tags 1 to 7), the swirl (8), the white (9), the foam (10),
// the yolk (11), the bowl (111), the egg (20) and the whisk (0) with its tip (766). Touches,
// boxes and move targets are all taken in the panel's space.
#pragma once
#include <memory>

#include "app/carry.h"
#include "engine/input.h"
#include "engine/sprite.h"
#include "engine/widget.h"
#include "kitchen/prep/mini_game.h"
#include "kitchen/prep/tool_drag.h"

class GameCutEgg : public MiniGame {
 public:
  static constexpr FrameSpec kFrame{.className = "GameCutEgg", .layoutFile = "tinkerkitchen/tinker _cutegg.json",
                                    .panelTag = 631, .touch = TouchInput::Registered};
  // The steps of the egg.
  enum class Step : int { Crack = 0, Beat = 1, Done = 2 };
  static constexpr int kBeatLayerCount = 7;
  static constexpr int kBeatsToDone = 512;

  // The layer for ingredient `ingredientId` (the station passes 7), with its frame, its widgets at
  // their starting opacities, the pulsing egg and the hidden shell halves; plays "crack the egg".
  static std::unique_ptr<GameCutEgg> create(int ingredientId);
  // The egg as a screen of its own (`--start GameCutEgg:7`): it reports to the trace only.
  static std::unique_ptr<eng::Scene> createScene(int ingredientId) { return sceneOf<GameCutEgg>(ingredientId); }

  // The shell opens at p: the two halves turn apart, drop and fade.
  void heartAction(eng::Vec2 p);
  // The cracked egg has reached the bowl: the raw egg and the whisk fade in, beating begins.
  void daEggOver();
  // One turn of the whisk: the swirl and each beaten-egg layer turn by a random angle.
  void fanChao();

  bool onTouchBegan(const eng::Touch& touch) override;
  void onTouchMoved(const eng::Touch& touch) override;
  void onTouchEnded(const eng::Touch& touch) override;
  void onTouchCancelled(const eng::Touch& touch) override;
  // A child drags the egg onto the bowl, then goes round and round in it with the whisk.
  ChildMove childMove() const override;

  Step step() const { return step_; }
  int beatCount() const { return whiskDrag.count(); }

 private:
  void init(int ingredient);
  // Step 0, the finger lifted on the bowl: the egg is gone, the shell opens, the egg falls in.
  void crack(eng::Vec2 at);
  // Step 1, the n-th counted whisk move.
  void beat(int n);
  // The egg's centre kept inside the visible part of the screen.
  eng::Vec2 keptOnScreen(eng::Vec2 at) const;

  Step step_ = Step::Crack;
  eng::ImageView* beatLayers[kBeatLayerCount] = {};
  eng::ImageView* swirlLayer = nullptr;
  eng::ImageView* foamLayer = nullptr;
  eng::ImageView* yolkLayer = nullptr;
  eng::ImageView* bowl = nullptr;
  eng::ImageView* whiteLayer = nullptr;
  eng::ImageView* egg = nullptr;
  eng::ImageView* whisk = nullptr;
  eng::Widget* whiskTip = nullptr;
  eng::Sprite* shellHalves[2] = {};  // left, right
  float eggScale = 1;                // the egg's own scale, about which it pulses
  Carry eggCarry;
  ToolDrag whiskDrag;
};
