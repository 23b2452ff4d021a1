#include "app/first_layer.h"

#include <cstdio>
#include <cstdlib>

#include "core/game_data.h"
#include "core/sound_manager.h"

std::unique_ptr<eng::Scene> FirstLayer::createScene() {
  auto scene = eng::Scene::create();
  scene->addChild(create());
  return scene;
}

std::unique_ptr<FirstLayer> FirstLayer::create() {
  auto layer = std::make_unique<FirstLayer>();
  layer->init();
  return layer;
}

void FirstLayer::init() {
  initFrame("FirstLayer");
  // The layout's pulsing picture (tag 252, as the home screen's start button).
  if (eng::Node* start = root->findByTag(252)) GameData::sharedGameData()->DoScale(start, 1.1f);
  SoundManager* sound = SoundManager::sharedSoundManager();
  sound->stopAllEffectSound();
  char voice[32];
  std::snprintf(voice, sizeof voice, "snd/wel/w%i.wav", std::abs(std::rand()) % 2);
  sound->playEffectSound(voice);
}
