/*
 * Builds the opening screen on the shared frame, then starts its pulsing picture and a randomly
 * numbered welcome voice.
 */
#include "app/first_layer.h"

#include "core/asset_path.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"

std::unique_ptr<eng::Scene> FirstLayer::createScene() { return sceneOf<FirstLayer>(); }

std::unique_ptr<FirstLayer> FirstLayer::create() { return makeLayer(&FirstLayer::init); }

void FirstLayer::init() {
  // Has to come first: it sets root, which findByTag searches, and stops all effects, which would
  // cut the voice.
  initFrame(kFrame);
  // The layout's pulsing picture (tag 252, as the home screen's start button).
  if (eng::Node* start = root->findByTag(252)) GameData::sharedGameData()->DoScale(start, 1.1f);
  SoundManager* sound = SoundManager::sharedSoundManager();
  sound->stopAllEffectSound();
  sound->playEffectSound(assetPath("snd/wel/w%i.wav", randomBelow(2)).c_str());
}
