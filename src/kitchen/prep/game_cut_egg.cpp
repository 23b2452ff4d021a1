/*
 * Takes the egg from whole to beaten in steps, with step_ deciding whether a touch goes to
 * eggCarry or to whiskDrag. Letting the egg go on the bowl hides it and sends a raw egg falling,
 * and the end of that fall calls daEggOver, which opens the beating. From there each counted whisk
 * move reaches beat, which works out the layer opacities from the count alone. The last counted
 * move closes the step before the result is reported.
 */
#include "kitchen/prep/game_cut_egg.h"

#include <algorithm>

#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/layout.h"

namespace {

constexpr int kSwirlTag = 8;
constexpr int kWhiteTag = 9;
constexpr int kFoamTag = 10;
constexpr int kYolkTag = 11;
constexpr int kBowlTag = 111;
constexpr int kEggTag = 20;
constexpr int kWhiskTag = 0;
constexpr int kWhiskTipTag = 766;
constexpr int kShellZ = 110;
constexpr int kFallingEggZ = 33;
// The fade-ins of the raw egg, stopped by the first counted whisk move.
constexpr int kFadeInAction = 1;

// The clamp has to come before the cast, since 256 would wrap round to 0 in eight bits.
void setOpacityOf(eng::Node* node, int opacity) {
  if (node != nullptr) node->setOpacity(static_cast<std::uint8_t>(std::clamp(opacity, 0, 255)));
}

// The tag lets beat stop this fade without touching other actions on the node, such as a turn.
void fadeInRaw(eng::Node* node) {
  if (node != nullptr) node->runAction(eng::fadeIn(0.5f), kFadeInAction);
}

}  // namespace

std::unique_ptr<GameCutEgg> GameCutEgg::create(int ingredientId) { return makeLayer(&GameCutEgg::init, ingredientId); }

void GameCutEgg::init(int ingredient) {
  initMiniGame(kFrame, ingredient);
  for (int k = 0; k < kBeatLayerCount; ++k) beatLayers[k] = eng::getChildWidget<eng::ImageView>(panel, k + 1);
  swirlLayer = eng::getChildWidget<eng::ImageView>(panel, kSwirlTag);
  foamLayer = eng::getChildWidget<eng::ImageView>(panel, kFoamTag);
  yolkLayer = eng::getChildWidget<eng::ImageView>(panel, kYolkTag);
  bowl = eng::getChildWidget<eng::ImageView>(panel, kBowlTag);
  whiteLayer = eng::getChildWidget<eng::ImageView>(panel, kWhiteTag);
  egg = eng::getChildWidget<eng::ImageView>(panel, kEggTag);
  whisk = eng::getChildWidget<eng::ImageView>(panel, kWhiskTag);
  whiskTip = eng::getChildWidget(whisk, kWhiskTipTag);

  // The casts give the list a single element type, as the pointers differ. All of these start
  // transparent, and the whisk stays so until daEggOver.
  for (eng::Node* node : {static_cast<eng::Node*>(whisk), static_cast<eng::Node*>(whiskTip),
                          static_cast<eng::Node*>(whiteLayer), static_cast<eng::Node*>(yolkLayer),
                          static_cast<eng::Node*>(foamLayer), static_cast<eng::Node*>(swirlLayer)}) {
    setOpacityOf(node, 0);
  }
  for (eng::ImageView* layer : beatLayers) setOpacityOf(layer, 0);
  if (egg != nullptr) {
    // The scale is read before the pulse starts, so that later resets return to the layout's own
    // size.
    eggScale = egg->scale();
    GameData::sharedGameData()->DoScale(egg, 1.1f);
    eggCarry = Carry(egg, {.homeSeconds = 0.2f, .upright = true, .onCancel = Carry::Cancel::GoHome});
  }
  whiskDrag = ToolDrag(whisk, bowl, kBeatsToDone);

  const char* halves[2] = {"picTinker/egg/left.vexth", "picTinker/egg/right.vexth"};
  for (int i = 0; i < 2; ++i) {
    auto half = eng::Sprite::create(halves[i]);
    half->setVisible(false);
    half->setScale(0.8f);
    // The left half turns about its bottom right corner and the right half about its bottom left.
    // Both corners sit on the same point, so the shell opens like a hinge.
    half->setAnchorPoint(i == 0 ? eng::Vec2{1, 0} : eng::Vec2{0, 0});
    shellHalves[i] = (panel != nullptr ? panel : static_cast<eng::Node*>(this))->addChild(std::move(half), kShellZ);
  }
  SoundManager::sharedSoundManager()->playEffectSound("snd/egg/daegg.wav");
}

// The screen's corners are converted into the panel's space because the egg's position is given
// there. std::clamp needs low not above high, so the panel must not be mirrored.
eng::Vec2 GameCutEgg::keptOnScreen(eng::Vec2 at) const {
  if (panel == nullptr) return at;
  const eng::Vec2 low = panel->convertToNodeSpace(visibleOrigin);
  const eng::Vec2 high = panel->convertToNodeSpace(visibleOrigin + eng::Vec2{visibleSize.width, visibleSize.height});
  return {std::clamp(at.x, low.x, high.x), std::clamp(at.y, low.y, high.y)};
}

bool GameCutEgg::onTouchBegan(const eng::Touch& touch) {
  switch (step_) {
    case Step::Crack:
      // The egg is hidden once it cracked: the cracked egg falling into the bowl takes no touch.
      if (!eggCarry.claim(touch)) return false;
      // The egg may have been dropped off the bowl earlier, so home is wherever it lies now and a
      // cancelled touch returns it there.
      eggCarry.setHome(egg->position());
      // Taking the egg stops what it was doing; it goes on pulsing in the hand.
      egg->setScale(eggScale);
      GameData::sharedGameData()->DoScale(egg, 1.1f);
      return true;
    case Step::Beat:
      return whiskDrag.claim(touch);
    default:
      return false;
  }
}

void GameCutEgg::onTouchMoved(const eng::Touch& touch) {
  if (step_ == Step::Crack) {
    if (eggCarry.follow(touch)) egg->setPosition(keptOnScreen(egg->position()));
  } else if (step_ == Step::Beat) {
    // A move that does not count yields 0 and leaves the picture as it was.
    if (const int n = whiskDrag.move(touch); n > 0) beat(n);
  }
}

void GameCutEgg::onTouchEnded(const eng::Touch& touch) {
  if (step_ == Step::Crack) {
    if (!eggCarry.lift(touch)) return;
    const eng::Vec2 at = eggCarry.pointOf(touch);
    // Off the bowl the egg stays where it was let go, still pulsing.
    if (bowl != nullptr && bowl->boundingBox().contains(at)) crack(at);
  } else {
    // This branch also serves the Done step, so a finger still down after the last beat releases
    // the whisk.
    whiskDrag.lift(touch);
  }
}

void GameCutEgg::onTouchCancelled(const eng::Touch& touch) {
  if (step_ == Step::Crack) {
    // Never a crack: the egg goes back to where it was taken, and pulses on there.
    if (eggCarry.cancel(touch)) {
      egg->setScale(eggScale);
      GameData::sharedGameData()->DoScale(egg, 1.1f);
    }
  } else {
    whiskDrag.cancel(touch);
  }
}

// step_ stays at Crack during the half second of the fall, and only daEggOver moves it on. The
// caller has already checked the bowl, which is used here without a test.
void GameCutEgg::crack(eng::Vec2 at) {
  egg->stopAllActions();
  egg->setVisible(false);
  heartAction(at);
  SoundManager::sharedSoundManager()->playEffectSound("snd/eft/egg_broken.mp3");
  if (panel == nullptr) return;
  auto falling = eng::Sprite::create("tinkerkitchen/bbts/cut/cut_eggbeat11.png");
  falling->setScale(0);
  falling->setPosition(at);
  const eng::Vec2 into = bowl->position();
  // The egg moves and grows together for 0.5 s. The callback comes before the fade-out, so the raw
  // egg's layers begin to appear while this sprite is still there.
  falling->runAction(eng::sequence(eng::spawn(eng::moveTo(0.5f, into), eng::scaleTo(0.5f, 1.0f)),
                                   eng::call([this] { daEggOver(); }), eng::fadeOut(0.1f)));
  panel->addChild(std::move(falling), kFallingEggZ);
}

void GameCutEgg::heartAction(eng::Vec2 p) {
  for (int i = 0; i < 2; ++i) {
    eng::Sprite* half = shellHalves[i];
    if (half == nullptr) continue;
    half->stopAllActions();
    half->setRotation(0);
    half->setPosition(p);
    half->setVisible(true);
    // Opening takes 0.2 s, the drop of 50 points another 0.2 s and the fade 0.5 s, so the shell is
    // gone after 0.9 s.
    half->runAction(eng::sequence(eng::rotateBy(0.2f, i == 0 ? -90.0f : 90.0f), eng::moveTo(0.2f, {p.x, p.y - 50}),
                                  eng::fadeOut(0.5f)));
  }
}

void GameCutEgg::daEggOver() {
  fadeInRaw(yolkLayer);
  fadeInRaw(whiteLayer);
  fadeInRaw(swirlLayer);
  if (whisk != nullptr) whisk->runAction(eng::sequence(eng::delay(0.5f), eng::fadeIn(0.5f)));
  // Beating opens at once, without waiting for the fades, so the first counted move can arrive
  // while they still run.
  step_ = Step::Beat;
  SoundManager* sound = SoundManager::sharedSoundManager();
  // Earlier sounds are stopped first, so that the opening voice does not talk over this one.
  sound->stopAllEffectSound();
  sound->playEffectSound("snd/egg/jiaoegg.wav");
}

void GameCutEgg::beat(int n) {
  const int before = n - 1;
  if (before == 0) {
    // From the first counted move on the beating sets these opacities; the raw egg's fade-ins
    // would otherwise overwrite them for half a second. The whisk's own fade-in goes on.
    for (eng::Node* node : {static_cast<eng::Node*>(yolkLayer), static_cast<eng::Node*>(whiteLayer),
                            static_cast<eng::Node*>(swirlLayer)}) {
      if (node != nullptr) node->stopActionsByTag(kFadeInAction);
    }
  }
  // The turns come at moves 1, 31, 61 and so on up to 511, which makes 18 in all.
  if (n % 30 == 1) fanChao();
  // The last move to change opacities is n = 509, which gives the beaten layers 254 and the foam
  // 63. The three moves after it leave the picture alone.
  if (before <= 508) {
    for (eng::ImageView* layer : beatLayers) setOpacityOf(layer, n / 2);
    setOpacityOf(swirlLayer, n / 2);
    setOpacityOf(whiteLayer, n / 2);
    setOpacityOf(foamLayer, n / 8);
    // The yolk starts at 100, is at 50 by move 100 and reaches 0 at move 200.
    setOpacityOf(yolkLayer, before <= 200 ? std::max(0, 100 - n / 2) : 0);
  }
  if (n == kBeatsToDone) {
    // The step closes before the report, so further touches no longer reach beat.
    step_ = Step::Done;
    if (whisk != nullptr) {
      whisk->stopAllActions();  // a whisk still fading in would come back
      whisk->setOpacity(0);
    }
    GameData::sharedGameData()->shaoLihua(this, visibleSize);
    reportReady();
  }
}

void GameCutEgg::fanChao() {
  SoundManager::sharedSoundManager()->playEffectSound("snd/eft/egg_jiao.mp3");
  // Angles are drawn before the null checks, so a missing layer does not shift the random values
  // that follow. The turns are relative and add up over the game.
  const int swirlTurn = randomBelow(80);
  if (swirlLayer != nullptr) swirlLayer->runAction(eng::rotateBy(0.1f, static_cast<float>(swirlTurn)));
  for (eng::ImageView* layer : beatLayers) {
    const int turn = randomBelow(60);
    if (layer != nullptr) layer->runAction(eng::rotateBy(0.1f, static_cast<float>(turn)));
  }
}

ChildMove GameCutEgg::childMove() const {
  if (hasReported() || bowl == nullptr) return {};
  if (step_ == Step::Crack) return egg != nullptr ? ChildMove::drag(worldCentre(*egg), worldCentre(*bowl)) : ChildMove{};
  if (step_ != Step::Beat || whisk == nullptr) return {};
  const eng::Vec2 grab = worldCentre(*whisk);
  // The finger holds the whisk's centre while its tip has to circle in the bowl, so the path is
  // shifted by the gap between them. With the tip 60 below the centre, the circle lies 60 above
  // the middle of the bowl. Its radius is 15 percent of the bowl's width, 45 for a width of 300.
  const eng::Vec2 tipOffset = whiskTip != nullptr ? grab - worldCentre(*whiskTip) : eng::Vec2{};
  return ChildMove::stir(grab, worldCentre(*bowl) + tipOffset, bowl->boundingBox().size.width * 0.15f, 4.0f);
}
