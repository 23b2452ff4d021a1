#include "front/home_layer.h"

#include "app/screen_registry.h"
#include "core/asset_path.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/layout.h"
#include "engine/transition.h"
#include "promo/more_games_button.h"
#include "promo/privacy_buttons.h"

int HomeLayer::moreGamesMode = 0;

std::unique_ptr<eng::Scene> HomeLayer::createScene() {
  std::unique_ptr<eng::Scene> scene = sceneOf<HomeLayer>();
  UIDtBtn::PopDating(*scene, moreGamesMode);
  UIPrivcy::PopPriv(*scene, 0);
  return scene;
}

std::unique_ptr<HomeLayer> HomeLayer::create() { return makeLayer(&HomeLayer::init); }

void HomeLayer::init() {
  // The frame: effects stopped, back key, ad 1002, layout centred, music restarted (when on),
  // the exit and music buttons.
  initFrame(kFrame);
  prefetchScreen("LevelLayer");  // the start button's screen, read while the child looks here

  if (auto* start = eng::getChildWidget<eng::Button>(panel, kStartTag)) {
    start->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType type) { menuCloseCallback(sender, type); });
    GameData::sharedGameData()->DoScale(start, 1.1f);
  }

  SoundManager* sound = SoundManager::sharedSoundManager();
  sound->stopAllEffectSound();
  sound->playEffectSound(assetPath("snd/wel/w%i.wav", randomBelow(2)).c_str());
}

void HomeLayer::menuCloseCallback(eng::Widget* sender, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  if (sender->tag() == kStartTag) {
    openScreen("LevelLayer", 0, eng::horizontalWipe(0.8f));
    return;
  }
  // 102 music, 103 exit: the frame's own handling.
  ScreenLayer::btnCallback(sender, type);
}

ChildMove HomeLayer::childMove() const {
  const eng::Widget* start = panel != nullptr ? eng::findWidget(panel, kStartTag) : nullptr;
  return start != nullptr ? ChildMove::tap(worldCentre(*start)) : ChildMove{};
}
