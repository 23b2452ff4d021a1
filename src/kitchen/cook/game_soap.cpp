/*
 * Drives the pot, where the food goes in first and the oil and salt follow partway through the
 * stirring. The shared mechanics call the overrides here at their landings and milestones; these
 * set the step, which through claimFor decides what a finger can take. createScene has to call
 * takeLevel before intLevel, because the plates shown there depend on the dish and its ingredient
 * count.
 */
#include "kitchen/cook/game_soap.h"

#include "core/game_data.h"
#include "core/random.h"
#include "engine/action.h"
#include "engine/director.h"

namespace {

constexpr int kCondimentZ = 12345;
// Tossed pieces get a z-order below 10 inside the pan, so the soup at 11 is drawn over them.
constexpr int kSoupZ = 11;

}  // namespace

std::unique_ptr<eng::Scene> GameSoap::createScene(int level) {
  auto scene = eng::Scene::create();
  std::unique_ptr<GameSoap> layer = create();
  layer->takeLevel(level);
  layer->intLevel();
  scene->addChild(std::move(layer));
  return scene;
}

std::unique_ptr<GameSoap> GameSoap::create() {
  return makeLayer(&GameSoap::init);
}

void GameSoap::init() {
  initFrame(kFrame);
  findWidgets(false, kCondimentZ);
}

void GameSoap::intLevel() {
  for (int i = 0; i < 3; ++i) addYouHua();
  setStep(Step::Ingredients);
  playEffect("snd/soap/soapbegin.wav");
  showPlates("_soap", false);
  addSmoke();
  addSmoke();
}

CookScreen::Claim GameSoap::claimFor(int s) const {
  switch (static_cast<Step>(s)) {
    case Step::Ingredients: return Claim::Plate;
    case Step::FirstStirring:
    case Step::SecondStirring: return Claim::Stirrer;
    case Step::Oil: return Claim::OilBottle;
    case Step::Salt: return Claim::Shaker;
    case Step::Finished: return Claim::SoyBottle;
    default: return Claim::Nothing;
  }
}

void GameSoap::cailiaoOver(float) {
  setStep(Step::FirstStirring);
  beginStirring("snd/soap/jiaoban.wav");
}

// Runs right after a toss, so the counter is 1, 61, 121 or 181 before the halfway mark and 241,
// 301 or 361 after it. The early tosses reshuffle plate 1 at 61 and plate 0 otherwise; the late
// ones set the soup's opacity to 10, 40 and 70. The null check covers a plate that the dish does
// not use.
void GameSoap::afterToss() {
  if (stirCounter >= kStirHalfway) {
    if (soupLayer == nullptr) {
      auto soup = eng::Sprite::create("picTinker/fry/jy_bg.vexth");
      soup->setPosition(pan->contentSize().width / 2, pan->contentSize().height / 2);
      soupLayer = pan->addChild(std::move(soup), kSoupZ);
      pan->setSelfOpacity(1);  // the clear water gives way; the broth and the food stay drawn
    }
    soupLayer->setOpacity(stirCounter <= 280 ? 10 : stirCounter <= 350 ? 40 : 70);
    return;
  }
  const int plate = stirCounter >= 61 && stirCounter <= 120 ? 1 : 0;
  for (eng::Sprite* piece : pieces[plate]) {
    if (piece != nullptr) piece->setLocalZOrder(randomBelow(10));
  }
}

// The Oil step opens at once, so the bottle can be taken while it is still sliding in. When
// showOilSaltII clears gripped 1.5 s later, a bottle in hand stops following and its lift pours
// nothing; pourStep is not set by such a lift, so the bottle can be taken again.
void GameSoap::showOilSalt() {
  gripped = false;
  setStep(Step::Oil);
  dropCounter = 0;
  comeOnStage(bottleCarry);
  comeOnStage(shakerCarry);
  tray->setVisible(true);
  tray->setOpacity(255);
  comeBack(tray, trayHome);
  scheduleOnce([this](float dt) { showOilSaltII(dt); }, 1.5f, "showOilSaltII");
}

void GameSoap::comeOnStage(const Carry& carry) const {
  carry.object()->setVisible(true);
  carry.object()->setOpacity(255);
  comeBack(carry.object(), carry.home());
}

void GameSoap::showOilSaltII(float) {
  playEffect("snd/soap/oil.wav");
  gripped = false;  // a bottle already in hand stays where and as it was left
}

void GameSoap::oilOver() {
  addSmoke();
  ++dropCounter;
  if (dropCounter < kDropsPerPour) return;
  bottleCarry.sendHome();
  setStep(Step::Salt);
  playEffect("snd/fry/salt.wav");
}

void GameSoap::saltOver() {
  ++stirCounter;  // 200 becomes 201: the ladle moves again
  shakerCarry.sendHome();
  setStep(Step::SecondStirring);
  playEffect("snd/soap/jiaoban.wav");
}

void GameSoap::stirredDone() {
  setStep(static_cast<Step>(step + 1));  // whatever the step, the next one
  playEffect("snd/soap/smellgood.wav");
  GameData::sharedGameData()->shaoLihua(this, visibleSize);
  scheduleOnce([this](float dt) { goEat(dt); }, 2.8f, "goEat");
}

void GameSoap::tiaoweiOverII(float) {
  leaveStage(bottle, 1.0f);
  leaveStage(tray, 1.0f);
  setStep(Step::Done);
  playEffect("snd/soap/jiaoban.wav");
}
