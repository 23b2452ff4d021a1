/*
 * Builds the common part of a screen from its FrameSpec row and answers its two buttons and the
 * back key. The row is kept in frame_, which ShowBtnMusic and goHome read long after the build, so
 * initFrame has to run before either. Home button and back key meet in goHome, which either asks
 * for the exit or leaves through openScreen. The music switch lives in GameData, not in the layer,
 * so ShowBtnMusic brings each new screen's picture and sound into line with it.
 */
#include "app/scene_frame.h"

#include "app/screen_registry.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/director.h"
#include "engine/layout.h"
#include "engine/log.h"

namespace {

constexpr const char* kMusicOn = "comm/musicOn.vexth";
constexpr const char* kMusicOff = "comm/musicOff.vexth";
constexpr const char* kBackgroundMusic = "snd/bg.mp3";

}  // namespace

void ScreenLayer::initFrame(const FrameSpec& frameRow, int levelNumber) {
  frame_ = &frameRow;
  const FrameSpec& frame = *frame_;
  GameData* data = GameData::sharedGameData();
  SoundManager* sound = SoundManager::sharedSoundManager();
  eng::Director& director = eng::director();

  level = levelNumber;
  if (frame.adAt == BuildAd::BeforeFrame) GameData::showAd(frame.adCode);
  sound->stopAllEffectSound();
  eng::KeyboardListener keys;
  keys.onKeyReleased = [this](int key) { onKeyReleased(key); };
  // The callback holds a bare this, so the listener is registered with this layer as its node.
  director.dispatcher().addKeyboardListener(std::move(keys), *this);
  if (frame.adAt == BuildAd::AfterBackKey) GameData::showAd(frame.adCode);
  if (frame.touch != TouchInput::None) {
    touchListener.onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
    touchListener.onMoved = [this](const eng::Touch& t) { onTouchMoved(t); };
    touchListener.onEnded = [this](const eng::Touch& t) { onTouchEnded(t); };
    touchListener.onCancelled = [this](const eng::Touch& t) { onTouchCancelled(t); };
    touchListener.swallowTouches = true;
  }
  seedRandomFromClock();
  visibleSize = director.visibleSize();
  frameSize = director.frameSize();
  visibleOrigin = director.visibleOrigin();

  // A missing or broken layout gives an empty root (the loader logs why): the buttons still come.
  root = addChild(eng::loadLayout(frame.layoutFile));
  // root is set from here on; the panel search and the fallback for the touch listener below both
  // need it.
  data->AddNodeX(root, 0.5f);
  sound->stopBackgroundMusic();

  panel = eng::findWidget(root, frame.panelTag);
  // With BuiltOnly the listener is filled in above but touchListenerId stays 0. A layout without
  // the panel tag registers the listener with root instead.
  if (frame.touch == TouchInput::Registered) {
    touchListenerId = director.dispatcher().addTouchListener(touchListener, panel != nullptr ? *panel : *root);
  }

  // Both buttons share this handler. btnCallback is virtual, so a screen's override sees the
  // frame's tags too and must pass them on.
  auto onButton = [this](eng::Widget* sender, eng::TouchEventType type) { btnCallback(sender, type); };
  std::unique_ptr<eng::Button> home;
  if (frame.home == HomeAction::ExitGame) {
    home = eng::Button::create("comm/exit.vexth", "comm/exit2.vexth");
    home->setPosition(visibleOrigin.x + 40, visibleOrigin.y + 40);
    home->setScale(0.4f);
  } else {
    home = eng::Button::create("comm/menu_down1.vexth", "comm/menu_down2.vexth");
    home->setPosition(visibleOrigin.x + 40, visibleSize.height - 40);
    home->setScale(0.7f);
  }
  home->addTouchEventListener(onButton);
  // The layer takes ownership here; homeButton is only a plain pointer into the tree.
  homeButton = addChild(std::move(home), kFrameButtonZ, kTagHomeButton);

  std::unique_ptr<eng::Button> music = eng::Button::create(kMusicOn);
  music->setScale(0.6f);
  music->setPosition(visibleOrigin.x + visibleSize.width - 40, visibleSize.height - 40);
  music->addTouchEventListener(onButton);
  musicButton = addChild(std::move(music), kFrameButtonZ, kTagMusicButton);

  // Comes last because it changes the picture of musicButton, and because the music was stopped
  // above and would otherwise stay silent.
  ShowBtnMusic();
}

void ScreenLayer::btnCallback(eng::Widget* sender, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  switch (sender->tag()) {
    case kTagMusicButton: toggleMusic(); break;
    case kTagHomeButton: goHome(); break;
    default: break;
  }
}

// Switching off has to stop the music here, since ShowBtnMusic only changes the picture in that
// case. Switching on leaves the start to ShowBtnMusic, which knows whether this screen plays
// music.
void ScreenLayer::toggleMusic() {
  GameData* data = GameData::sharedGameData();
  data->Doflush();
  if (data->getBackGroundMusic()) {
    SoundManager::sharedSoundManager()->stopBackgroundMusic();
    data->setBackGroundMusic(false);
  } else {
    data->setBackGroundMusic(true);
  }
  data->Doflush();
  ShowBtnMusic();
}

void ScreenLayer::ShowBtnMusic() {
  if (GameData::sharedGameData()->getBackGroundMusic()) {
    // On a row without playsMusic the picture still shows the switch as on, but nothing is
    // started.
    if (frame_->playsMusic) SoundManager::sharedSoundManager()->playBackgroundMusic(kBackgroundMusic);
    musicButton->loadTextureNormal(kMusicOn);
  } else {
    musicButton->loadTextureNormal(kMusicOff);
  }
}

namespace {
std::uint64_t claimedKeyEvent = 0;  // the key event a pop-up took, 0 for none
}

// Stores the dispatcher's event count rather than a flag, so the claim needs no reset: one made at
// count 7 no longer matches at count 8.
void BackKeyOwner::claimBackKey() { claimedKeyEvent = eng::director().dispatcher().keyEventCount(); }

bool BackKeyOwner::backKeyTaken() {
  eng::Director& director = eng::director();
  if (claimedKeyEvent != 0 && claimedKeyEvent == director.dispatcher().keyEventCount()) return true;
  if (eng::Scene* scene = director.runningScene()) {
    for (eng::Node* child : scene->children()) {
      // Looks at direct children of the scene only, so a pop-up nested deeper does not hold the
      // key. A released one no longer counts.
      if (dynamic_cast<BackKeyOwner*>(child) != nullptr && !child->isReleased()) return true;
    }
  }
  return false;
}

void ScreenLayer::onKeyReleased(int keyCode) {
  if (keyCode != eng::keys::Back || BackKeyOwner::backKeyTaken()) return;
  goHome();
}

void ScreenLayer::goHome() {
  switch (frame_->home) {
    case HomeAction::ExitGame:
      GameData::ExitGame();
      break;
    case HomeAction::HomeTileFade:
      openScreen("HomeLayer", 0, eng::tileFade(0.8f));
      break;
    case HomeAction::AdThenHomePageTurn:
      GameData::showAd(1);
      openScreen("HomeLayer", 0, eng::pageTurn(0.8f, true));
      break;
    case HomeAction::AdThenOrderTileFade:
      GameData::showAd(1);
      openScreen("LevelLayer", 0, eng::tileFade(0.8f));
      break;
  }
}
