// GameFry: the stir-fry, where the fried dishes (0, 2, 3, 4 and 5) are cooked. The child pours oil
// into the wok, shakes in salt, tips in each plate of prepared food, stirs 200 times, pours soy
// sauce and stirs on to 400; fireworks, and 1.8 s later the customer eats the dish.
//
// Layout "tinkerkitchen/tinker _fry.json" (see CookScreen for the tags). The inside of the wok
// (709) is hidden until the oil: it grows with each drop (0.3, 0.6, 1.0) and carries the food.
#pragma once
#include <memory>

#include "kitchen/cook/cook_screen.h"

class GameFry : public CookScreen {
 public:
  static constexpr FrameSpec kFrame{.className = "GameFry", .layoutFile = "tinkerkitchen/tinker _fry.json",
                                    .touch = TouchInput::Registered, .levelIsDish = true};
  enum class Step : int {
    Oil = 1,             // the bottle over the wok
    Salt = 2,            // the shaker
    Ingredients = 3,     // the plates
    FirstStirring = 4,   // the spatula, to 200
    SoySauce = 5,        // the bottle, now soy sauce
    SecondStirring = 6,  // the spatula, to 400
    Done = 7,            // fireworks; the meal follows
  };
  Step currentStep() const { return static_cast<Step>(step); }

  // A new scene: the wok with its frame, set up for the dish `level` (the oil voice, step 1).
  static std::unique_ptr<eng::Scene> createScene(int level);
  static std::unique_ptr<GameFry> create();

 private:
  void init();
  void setStep(Step next) { step = static_cast<int>(next); }
  Claim claimFor(int step) const override;
  void beforeDrops(bool soy) override;
  bool slickAfterPour(bool) const override { return true; }
  float saltFlight() const override { return 0.3f; }
  void oilOver() override;
  void saltOver() override;
  void cailiaoOver(float unused) override;
  void stirredHalfway() override { showJiangyou(); }
  void stirredDone() override;
  void tiaoweiOverII(float unused) override;
  const char* slickPrefix() const override { return "picTinker/fry/fry_oilslick"; }
  int pieceZ() const override { return 111; }
  bool wokEgg() const override { return true; }

  void showJiangyou();
  void showJiangyouII(float unused);
};
