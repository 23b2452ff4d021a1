#include "front/home_layer.h"

#include <cstdio>
#include <cstdlib>

#include "app/screen_registry.h"
#include "core/game_data.h"
#include "core/sound_manager.h"
#include "engine/layout.h"
#include "engine/transition.h"

std::unique_ptr<eng::Scene> HomeLayer::createScene() {
  auto scene = eng::Scene::create();
  scene->addChild(create());
  return scene;
}

std::unique_ptr<HomeLayer> HomeLayer::create() {
  auto layer = std::make_unique<HomeLayer>();
  layer->init();
  return layer;
}

void HomeLayer::init() {
  // The frame: effects stopped, back key, ad 1002, layout centred, music restarted (when on),
  // the exit and music buttons.
  initFrame("HomeLayer");

  if (auto* start = eng::getChildWidget<eng::Button>(panel, kStartTag)) {
    start->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType type) { menuCloseCallback(sender, type); });
    GameData::sharedGameData()->DoScale(start, 1.1f);
  }

  SoundManager* sound = SoundManager::sharedSoundManager();
  sound->stopAllEffectSound();
  char voice[32];
  std::snprintf(voice, sizeof voice, "snd/wel/w%i.wav", std::abs(std::rand()) % 2);
  sound->playEffectSound(voice);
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
