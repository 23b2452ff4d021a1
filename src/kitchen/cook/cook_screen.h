// CookScreen: what the wok (GameFry) and the pot (GameSoap) share. Both are one content panel
// (tag 249) holding, as direct children, the inside of the wok or pot (709: the drop target, and
// the parent of all that goes into it), the stirrer (713, the spatula or the ladle, with its
// invisible tip 714), the tray (674), the bottle (30), the salt shaker (31) and the plates
// (11 to 13). The two screens run the same mechanics in their own order:
//   pour     the bottle over the inside, three drops 0.5 s apart, each falling for 0.3 s;
//   salt     the shaker over the inside, one sprinkle;
//   tip in   a plate over the inside, its 18 pieces flying in;
//   stir     the stirrer follows the finger while its tip stays inside; every accepted move counts,
//            a toss at 1, 61, 121 ...; 200 and 400 are the screen's two milestones;
//   return   what was carried slides home in 0.2 s, turning upright;
//   slick    a shimmering oil slick in the inside; smoke a puff figure rising from it.
// A screen says which object each step lets a finger take (claimFor) and fills in the landings.
//
// One pour per step: once a pour or a sprinkle is accepted, neither the bottle nor the shaker can
// be taken again until the step moves on, so each landing runs once per pour. The bottle and the
// shaker follow, and their lift counts, only for the touch that took them (the grip); a cancelled
// touch sends what it carries home and never pours or tips.
#pragma once
#include <functional>
#include <string>

#include "app/carry.h"
#include "app/scene_frame.h"
#include "core/dish_table.h"
#include "engine/sprite.h"
#include "engine/widget.h"

class CookScreen : public ScreenLayer {
 public:
  static constexpr int kPiecesPerPlate = 18;
  static constexpr int kDropsPerPour = 3;
  static constexpr int kStirHalfway = 200;  // the seasoning comes in
  static constexpr int kStirDone = 400;     // the dish is cooked
  static constexpr int kTossEvery = 60;     // a toss at every count that is 1 mod 60

  int stirCount() const { return stirCounter; }

  bool onTouchBegan(const eng::Touch& touch) override;
  void onTouchMoved(const eng::Touch& touch) override;
  void onTouchEnded(const eng::Touch& touch) override;
  // A touch taken away (focus lost, minimised): the bottle, the shaker or a plate goes home; the
  // stirrer stays where it is.
  void onTouchCancelled(const eng::Touch& touch) override;

 protected:
  // What a touch down may take in a step.
  enum class Claim { Nothing, OilBottle, Shaker, Plate, Stirrer, SoyBottle };
  virtual Claim claimFor(int step) const = 0;

  // A child takes what the step lets a finger take: the bottle or the shaker over the inside, the
  // next full plate into it, or the stirrer round and round in it.
  ChildMove childMove() const override;

  // Widget look-up and homes; the bottle, shaker and tray at z `condimentZ` when it is not 0.
  void findWidgets(bool withDecorations, int condimentZ);
  // The level as a dish (logged and taken as 0 outside 0..7) and its ingredient count.
  void takeLevel(int levelNumber);

  // The mechanics.
  void pourFromBottle(bool soy);  // oil (landing oilOver) or soy sauce (landing tiaoweiOver)
  void sprinkleSalt();
  // The plates appear (showCailiao): pieces "picTinker/cut/cut_<name><suffix>.vexth".
  void showPlates(const char* suffix, bool withPotatoRule);
  void tipIn(int plate);
  void stir(const eng::Touch& touch);
  void eggOver(int plate);  // the egg's pieces show
  void fanChao();
  // Everything is in: the pan shows (at 1.1) and the stirrer fades in, with the pan's sound.
  void beginStirring(const char* sound);
  void tiaoweiOver();
  void addYouHua();
  void addSmoke();
  void leaveStage(eng::Node* node, float seconds) const;  // 800 points to the right
  void comeBack(eng::Node* node, eng::Vec2 home) const;   // home in 0.5 s
  void goEat(float unused);
  void playEffect(const char* path) const;

  // The screen's own parts of the mechanics.
  virtual void beforeDrops(bool soy) = 0;     // the wok's oil shows the inside at scale 0
  virtual bool slickAfterPour(bool soy) const = 0;
  virtual void oilOver() = 0;
  virtual void saltOver() = 0;
  virtual void cailiaoOver(float unused) = 0;
  virtual void afterToss() {}
  virtual void stirredHalfway() = 0;
  virtual void stirredDone() = 0;
  virtual void tiaoweiOverII(float unused) = 0;
  virtual float saltFlight() const = 0;
  // The slick's frames: "<prefix>1.vexth" to "<prefix>4.vexth".
  virtual const char* slickPrefix() const = 0;
  // Tipping in: the pieces' z-order in the inside; and the egg: in the wok its pieces wait for
  // the poured egg (eggOver) and the egg stays, in the pot they come at once with the random
  // scales and turn of the other food, and the poured egg fades away.
  virtual int pieceZ() const = 0;
  virtual bool wokEgg() const = 0;

  // The picture path of piece j of ingredient `id` (the potato rule draws a random shape).
  std::string piecePicture(int id, int j) const;

  int ingredientCount = 0;
  int step = 0;  // the screen's Step, as its number
  eng::ImageView* pan = nullptr;  // 709: the inside of the wok or the pot
  eng::Sprite* sauceLayer = nullptr;
  eng::Widget* tool = nullptr;     // 713: the spatula or the ladle
  eng::Widget* toolTip = nullptr;  // 714
  Carry toolCarry;
  eng::Widget* tray = nullptr;
  eng::Vec2 trayHome;
  eng::Widget* decorations[4] = {};
  eng::ImageView* plates[kMaxDishIngredients] = {};
  int emptied[kMaxDishIngredients] = {};
  Carry plateCarries[kMaxDishIngredients];  // each plate under the finger, and its way home
  eng::ImageView* bottle = nullptr;
  eng::Widget* shaker = nullptr;
  Carry bottleCarry, shakerCarry;
  int dropCounter = 0;
  int stirCounter = 0;
  int tossCounter = 0;  // this screen's tosses: the egg browns at its first two
  eng::Sprite* pieces[kMaxDishIngredients][kPiecesPerPlate] = {};
  const char* pieceSuffix = "";
  bool potatoRule = false;

  // The one object under the finger, and whether the bottle or shaker still follows it (the
  // grip: set when the touch takes it, cleared at the lift or by the screen).
  Claim held = Claim::Nothing;
  int heldPlate = -1;
  bool gripped = false;
  int pourStep = 0;      // the step whose pour or sprinkle was accepted (0: none yet)
  bool eatScheduled = false;

 private:
  Carry& heldCarry();
  void releaseCarried(const eng::Touch& touch);
};
