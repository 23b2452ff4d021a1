// GameSoap: the soup, for dishes 1, 6 and 7. The wok's twin in another order: the food goes into
// the pot first, the child stirs 200 times, pours oil and shakes in salt, and stirs on to 400 while
// the broth darkens; fireworks, and 2.8 s later the customer eats the dish. Soy sauce can still be
// poured in those last seconds.
//
// Layout "tinkerkitchen/tinker _soup.json" (see CookScreen for the tags). The pot's water (709) is
// shown from the start; the bottle and the shaker stand above everything (z 12345).
#pragma once
#include <memory>

#include "kitchen/cook/cook_screen.h"

class GameSoap : public CookScreen {
 public:
  static constexpr FrameSpec kFrame{.className = "GameSoap", .layoutFile = "tinkerkitchen/tinker _soup.json",
                                    .touch = TouchInput::Registered, .levelIsDish = true};
  enum class Step : int {
    Ingredients = 1,     // the plates
    FirstStirring = 2,   // the ladle, to 200
    Oil = 3,             // the bottle
    Salt = 4,            // the shaker
    SecondStirring = 5,  // the ladle, to 400
    Finished = 6,        // fireworks; soy sauce may still go in
    Done = 7,            // the soy sauce is in
  };
  Step currentStep() const { return static_cast<Step>(step); }

  // A new scene: the pot with its frame, set up for the dish `level` (intLevel).
  static std::unique_ptr<eng::Scene> createScene(int level);
  static std::unique_ptr<GameSoap> create();

  // The pot starts with three slicks and two puffs of steam, and the plates come in.
  void intLevel();

 private:
  void init();
  void setStep(Step next) { step = static_cast<int>(next); }
  Claim claimFor(int step) const override;
  void beforeDrops(bool) override {}
  bool slickAfterPour(bool soy) const override { return soy; }
  float saltFlight() const override { return 0.6f; }
  void oilOver() override;
  void saltOver() override;
  void cailiaoOver(float unused) override;
  void afterToss() override;
  void stirredHalfway() override { showOilSalt(); }
  void stirredDone() override;
  void tiaoweiOverII(float unused) override;
  const char* slickPrefix() const override { return "picTinker/soap/soup_oilslick"; }
  int pieceZ() const override { return 10; }
  bool wokEgg() const override { return false; }

  void showOilSalt();
  void showOilSaltII(float unused);
  void comeOnStage(const Carry& carry) const;

  eng::Sprite* soupLayer = nullptr;  // the broth, from the first toss after 200
};
