/*
 * Runs the preparation station, where each unprepared ingredient lies on a board that opens a
 * mini-game when tapped. imgCallback chooses the game through miniGameFor, builds it with
 * createMiniGame and keeps it in miniGame, which blocks other taps while it is set. The game's
 * report arrives in processCutReady, which marks the board and changes its picture; hidClayer then
 * spins the game away and hidClayerII removes it. When all boards are ready, hidClayer also
 * schedules goFry, which opens the next screen. slotReady, slotIds and slotViews share one index,
 * the board's tag minus one.
 */
#include "kitchen/prep/game_show_cailiao.h"

#include <cmath>

#include "app/screen_registry.h"
#include "core/asset_path.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "kitchen/prep/game_cut1.h"
#include "kitchen/prep/game_cut_egg.h"
#include "kitchen/prep/game_cut_laver.h"
#include "kitchen/prep/game_cut_xhs.h"

namespace {

constexpr int kPeanut = 14;
constexpr int kSpareribs = 22;
constexpr int kEgg = 7;
constexpr int kRedRadish = 20;
constexpr int kPotato = 18;
constexpr int kPieceZ = 1;

// Every mini-game class the dispatch table names, with its factory.
template <class Game>
std::unique_ptr<MiniGame> build(int argument) {
  // The unique_ptr to the concrete game converts to one for MiniGame here, which lets one function
  // pointer type serve the whole table.
  return Game::create(argument);
}

struct MiniGameClass {
  const char* className;
  std::unique_ptr<MiniGame> (*create)(int argument);
};

// These names must match the ones miniGameFor returns, since createMiniGame finds the factory by
// comparing them.
const MiniGameClass kMiniGames[] = {
    {"GameCut1", &build<GameCut1>},
    {"GameCutBC", &build<GameCutBC>},
    {"GameCutXHS", &build<GameCutXHS>},
    {"GameCutEgg", &build<GameCutEgg>},
    {"GameCutLaver", &build<GameCutLaver>},
};

GameShowCailiao::MiniGameFactory& factoryOverride() {
  // A static inside the function is built on first use, so it exists however early
  // setMiniGameFactory is called. While it is empty, the table above is used.
  static GameShowCailiao::MiniGameFactory factory;
  return factory;
}

}  // namespace

GameShowCailiao::MiniGameRoute GameShowCailiao::miniGameFor(int id) {
  switch (id) {
    case 3:   // chicken
    case 25:  // tomato
      return {"GameCutXHS", id};
    case kEgg: return {"GameCutEgg", kEgg};
    case 10: return {"GameCutLaver", 10};  // laver
    case 13: return {"GameCutBC", 13};     // pakchoi
    // Peanut and spareribs would land here too, but their boards start ready and imgCallback turns
    // such taps away.
    default: return {"GameCut1", id};
  }
}

void GameShowCailiao::setMiniGameFactory(MiniGameFactory factory) { factoryOverride() = std::move(factory); }

std::unique_ptr<MiniGame> GameShowCailiao::createMiniGame(std::string_view className, int argument) {
  // A factory that has been set answers for every class name, and its result is returned as it is;
  // imgCallback opens nothing on null.
  if (factoryOverride()) return factoryOverride()(className, argument);
  for (const MiniGameClass& game : kMiniGames) {
    if (className == game.className) return game.create(argument);
  }
  ENG_ASSERT(false, "a mini-game class the dispatch table does not know");
  return nullptr;
}

std::unique_ptr<eng::Scene> GameShowCailiao::createScene(int level) {
  // The scene first, so that the station reads the view of the scene it is built for.
  auto scene = eng::Scene::create();
  GameShowCailiao* station = scene->addChild(create(level));
  station->initLevel(0);
  SoundManager::sharedSoundManager()->playEffectSound("snd/select/selectok.wav");
  return scene;
}

std::unique_ptr<GameShowCailiao> GameShowCailiao::create(int level) {
  return makeLayer(&GameShowCailiao::init, level);
}

void GameShowCailiao::init(int levelNumber) {
  // Checked before anything else, because initLevel indexes the dish tables with the level and
  // does no check of its own.
  if (levelNumber < 0 || levelNumber >= kDishCount) {
    eng::logError("GameShowCailiao: level %d is no dish (0..7); showing dish 0", levelNumber);
    levelNumber = 0;
  }
  initFrame(kFrame, levelNumber);
  container = panel;
  GameData* data = GameData::sharedGameData();
  // Boards are prepared up to the largest dish and hidden; initLevel shows the ones its dish uses.
  for (int k = 0; k < kMaxDishIngredients; ++k) {
    eng::ImageView* slot = eng::getChildWidget<eng::ImageView>(container, k + 1);
    slotViews[k] = slot;
    if (slot == nullptr) continue;  // the loader said which; the board is left out
    slot->setTouchEnabled(true);
    slot->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType type) { imgCallback(sender, type); });
    slot->setVisible(false);
    data->DoScale(slot, 1.05f);
    auto picture = std::make_unique<eng::Sprite>();
    picture->setPosition(slot->contentSize().width / 2, slot->contentSize().height / 2);
    // A slot sprite is set exactly when its board exists, so later code tests slotViews alone
    // before using either.
    slotSprites[k] = slot->addChild(std::move(picture));
  }
}

void GameShowCailiao::initLevel(float) {
  ingredientCount = dishIngredientCount[level];
  for (int i = 0; i < ingredientCount; ++i) {
    const int id = dishIngredients[level][i];
    slotReady[i] = 0;
    // Recorded even when the board is missing, so that processCutReady can still match a report to
    // its index.
    slotIds[i] = id;
    if (slotViews[i] == nullptr) continue;
    slotViews[i]->setVisible(true);
    slotSprites[i]->setTexture(assetPath("picTinker/choose/choice_%s.vexth", kIngredientNames[id]));
    if (id == kSpareribs || id == kPeanut) {
      slotReady[i] = 1;
      // Stopping an action can leave the board at a scale in between, hence the reset to 1.
      slotViews[i]->stopAllActions();
      slotViews[i]->setScale(1.0f);
    }
  }
  // Ready without preparation, even where a board is missing.
  for (int i = 0; i < ingredientCount; ++i) {
    // The loop above skips missing boards before it reaches the ready mark. Left at 0, such an
    // ingredient would keep allReady false, as there is no board to tap.
    if (slotIds[i] == kSpareribs || slotIds[i] == kPeanut) slotReady[i] = 1;
  }
}

void GameShowCailiao::imgCallback(eng::Widget* sender, eng::TouchEventType type) {
  if (type != eng::TouchEventType::Ended) return;
  // One mini-game at a time: from the tap that opens it until it is taken away.
  if (miniGame != nullptr) return;
  // Tags count from 1, so the board with tag 2 is index 1. A tag beyond the dish's ingredients is
  // ignored.
  const int index = sender->tag() - 1;
  if (index < 0 || index >= ingredientCount || slotReady[index] != 0) return;
  const MiniGameRoute route = miniGameFor(slotIds[index]);
  std::unique_ptr<MiniGame> game = createMiniGame(route.className, route.argument);
  if (game == nullptr) return;
  // The game is laid over by way of the station's parent, so the station must already be in a
  // scene when a board is tapped. The pointer kept here does not own the game.
  miniGame = layMiniGameOver(*this, *parent(), std::move(game));
}

void GameShowCailiao::processCutReady(int id) {
  // An id that none of the boards holds falls to board 0.
  int i = 0;
  for (int k = 0; k < ingredientCount; ++k) {
    if (slotIds[k] == id) {
      i = k;
      break;
    }
  }
  // A report for a board that is ready already adds nothing; its mini-game is still taken away.
  if (slotReady[i] == 0) {
    slotReady[i] = 1;
    eng::ImageView* slot = slotViews[i];
    if (slot != nullptr) {
      slot->stopAllActions();
      slot->setScale(1.0f);
      slotSprites[i]->setVisible(false);
      if (id == kEgg) {
        // The egg gets no scattered pieces: the board itself takes the finished picture, at 0.4 of
        // its size.
        slot->setScale(0.4f);
        slot->loadTexture("picTinker/cut/cut_eggpot_OK.vexth");
      } else if (id >= 0 && id < kIngredientCount) {
        scatterPieces(i, id);
      } else {
        // No ingredient has this id, so no picture is named after it: the board's own pieces.
        eng::logWarn("GameShowCailiao: ready for ingredient %d, which does not exist; board %d shows its own", id, i + 1);
        scatterPieces(i, slotIds[i]);
      }
    }
  }
  // A report while the last one's spin is still to come keeps that one's time.
  if (!isScheduled("hidClayer")) scheduleOnce([this](float dt) { hidClayer(dt); }, 1.5f, "hidClayer");
}

void GameShowCailiao::scatterPieces(int i, int id) {
  // The picture depends on the current dish in GameData, not on this layer's level.
  const int dish = GameData::sharedGameData()->currentDish;
  std::string suffix = "x1";
  if (dish == 1 && id == kRedRadish) suffix = "_soap";
  // Drawn once per call, so all pieces on a board share the same one of b1, b2 and b3.
  if (dish == 3 && id == kPotato) suffix = assetPath("b%i", randomBelow(3) + 1);

  eng::ImageView* slot = slotViews[i];
  const eng::Size size = slot->contentSize();
  // On a board 300 wide and 200 high the ranges are 180 and 120, which puts pieces at x 80 to 259
  // and y 40 to 159. A width of 120 or less gives no range.
  const int rangeX = static_cast<int>(std::floor(size.width - 120));
  const int rangeY = static_cast<int>(std::floor(size.height - 80));
  const std::string picture = assetPath("picTinker/cut/cut_%s%s.vexth", kIngredientNames[id], suffix.c_str());
  eng::Sprite* pieces[kPieceCount];
  for (eng::Sprite*& piece : pieces) piece = slot->addChild(eng::Sprite::create(picture), kPieceZ);
  for (eng::Sprite* piece : pieces) {
    // A board too small for the scatter keeps its pieces at its centre.
    const float x = rangeX >= 1 ? static_cast<float>(randomBelow(rangeX) + 80) : size.width / 2;
    const float y = rangeY >= 1 ? static_cast<float>(randomBelow(rangeY) + 40) : size.height / 2;
    piece->setPosition(x, y);
    piece->setOpacity(255);
    piece->setRotation(static_cast<float>(randomBelow(360)));
    // Width and height are drawn separately, 0.4 to 0.6 and 0.3 to 0.6, so copies of one picture
    // differ in shape.
    piece->setScaleX(static_cast<float>(randomBelow(3) + 4) * 0.1f);
    piece->setScaleY(static_cast<float>(randomBelow(4) + 3) * 0.1f);
    // Replaces the order given at creation with a random one from 0 to 9, so the pieces overlap in
    // a mixed order.
    piece->setLocalZOrder(randomBelow(10));
  }
}

bool GameShowCailiao::allReady() const {
  for (int i = 0; i < ingredientCount; ++i) {
    if (slotReady[i] == 0) return false;
  }
  return true;
}

void GameShowCailiao::hidClayer(float) {
  // Without an open game nothing is scheduled, neither the removal nor the way out.
  if (miniGame == nullptr) return;
  // Matches the spin below, two half turns of 0.35 s while the game shrinks to nothing. Change
  // both times together, or the game vanishes early or lingers.
  scheduleOnce([this](float dt) { hidClayerII(dt); }, 0.7f, "hidClayerII");
  miniGame->runAction(eng::spawn(eng::sequence(eng::rotateBy(0.35f, 180), eng::rotateBy(0.35f, 180)),
                                 eng::scaleTo(0.7f, 0)));
  SoundManager* sound = SoundManager::sharedSoundManager();
  if (!allReady()) {
    sound->playEffectSound("snd/cut/qieok.wav");
  } else if (!fryScheduled_) {
    fryScheduled_ = true;
    sound->playEffectSound("snd/cut/allok.wav");
    scheduleOnce([this](float dt) { goFry(dt); }, 3.5f, "goFry");
  }
}

void GameShowCailiao::hidClayerII(float) {
  if (miniGame == nullptr) return;
  miniGame->removeFromParent();
  // Clearing the pointer is what lets imgCallback open the next board.
  miniGame = nullptr;
  eng::director().layerLeft();  // its pictures go, as a left screen's
}

void GameShowCailiao::goFry(float) {
  openScreen(dishIsFried(level) ? "GameFry" : "GameSoap", level, eng::tileFade(0.8f));
}

ChildMove GameShowCailiao::childMove() const {
  // While a game is open, tapping a board would do nothing, so no move is offered here.
  if (miniGame != nullptr) return {};
  for (int i = 0; i < ingredientCount; ++i) {
    if (slotReady[i] == 0 && slotViews[i] != nullptr) return ChildMove::tap(worldCentre(*slotViews[i]));
  }
  return {};
}
