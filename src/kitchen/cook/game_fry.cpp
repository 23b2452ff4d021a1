/*
 * Drives the stir-fry as a chain of steps, each closed by a landing or a milestone of the shared
 * mechanics. The base class does the carrying, dropping and counting; the overrides here react to
 * its callbacks, set the next step and play its sounds. createScene takes the level before the
 * first step opens, since the plates need the dish's ingredient count.
 */
#include "kitchen/cook/game_fry.h"

#include "core/game_data.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/director.h"

std::unique_ptr<eng::Scene> GameFry::createScene(int level) {
  auto scene = eng::Scene::create();
  std::unique_ptr<GameFry> layer = create();
  layer->takeLevel(level);
  layer->playEffect("snd/fry/oil.wav");
  layer->setStep(Step::Oil);
  scene->addChild(std::move(layer));
  return scene;
}

std::unique_ptr<GameFry> GameFry::create() {
  return makeLayer(&GameFry::init);
}

void GameFry::init() {
  initFrame(kFrame);
  findWidgets(true, 0);
  pan->setVisible(false);
}

CookScreen::Claim GameFry::claimFor(int s) const {
  switch (static_cast<Step>(s)) {
    case Step::Oil: return Claim::OilBottle;
    case Step::Salt: return Claim::Shaker;
    case Step::Ingredients: return Claim::Plate;
    case Step::FirstStirring:
    case Step::SecondStirring: return Claim::Stirrer;
    case Step::SoySauce: return Claim::SoyBottle;
    default: return Claim::Nothing;
  }
}

void GameFry::beforeDrops(bool soy) {
  // Soy sauce falls on food already in the wok, so only oil shrinks the inside to nothing, ready
  // for oilOver to grow it again.
  if (soy) return;
  pan->setScale(0);
  pan->setVisible(true);
}

void GameFry::oilOver() {
  static constexpr float kPanScale[kDropsPerPour] = {0.3f, 0.6f, 1.0f};
  pan->setScale(kPanScale[dropCounter]);
  addSmoke();
  if (dropCounter == 0) SoundManager::sharedSoundManager()->playBackgroundMusic("snd/eft/oil.mp3");
  ++dropCounter;
  if (dropCounter < kDropsPerPour) return;
  bottleCarry.sendHome();
  playEffect("snd/fry/salt.wav");
  setStep(Step::Salt);
}

void GameFry::saltOver() {
  shakerCarry.sendHome();
  setStep(Step::Ingredients);
  showPlates("x1", true);
  playEffect("snd/fry/daocai.wav");
}

void GameFry::cailiaoOver(float) {
  setStep(Step::FirstStirring);
  beginStirring("snd/fry/fanchao.wav");
}

// For the next second the step is still FirstStirring, but the count of 200 keeps the spatula
// still. The bottle and the tray need 0.5 s to slide in, so both stand in place before the sauce
// can be taken.
void GameFry::showJiangyou() {
  playEffect("snd/eft/disk.mp3");
  bottle->loadTexture("picTinker/fry/fry_soy.vexth");
  dropCounter = 0;
  comeBack(bottle, bottleCarry.home());
  comeBack(tray, trayHome);
  scheduleOnce([this](float dt) { showJiangyouII(dt); }, 1.0f, "showJiangyouII");
}

void GameFry::showJiangyouII(float) {
  playEffect("snd/fry/tiaoliao.wav");
  setStep(Step::SoySauce);
}

void GameFry::tiaoweiOverII(float) {
  leaveStage(bottle, 1.0f);
  leaveStage(tray, 1.0f);
  setStep(Step::SecondStirring);
  playEffect("snd/fry/fanchao.wav");
}

void GameFry::stirredDone() {
  setStep(Step::Done);
  GameData::sharedGameData()->shaoLihua(this, visibleSize);
  scheduleOnce([this](float dt) { goEat(dt); }, 1.8f, "goEat");
}
