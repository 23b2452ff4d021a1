/*
 * Runs the picking screen from a shuffled shelf to the hand-over of the level. createScene builds
 * the layer, gives it the level and calls initLevel, which places the wanted ingredients first and
 * fills the other cells with decoys. A touch claims one cell's Carry; lifting it leads through
 * checkCanMerge to okAnimal or cancelAnimal. inputEnabled is the gate between these steps: it
 * closes when a drop is judged and opens again on rejection or when the accepted cell arrives.
 * moveOver closes it for good once each slot is filled, and goCut follows.
 */
#include "kitchen/prep/game_select.h"

#include <algorithm>

#include "app/screen_registry.h"
#include "core/asset_path.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/layout.h"
#include "engine/log.h"

namespace {

constexpr int kFirstCellTag = 1;
constexpr int kFirstSlotTag = 21;
// The first cell has tag 1 too; the backdrop is looked up from its slot, not from the panel, so
// the two do not mix.
constexpr int kBackdropTag = 1;
constexpr int kSlotPictureTag = 2;
constexpr int kCellZ = 5;
constexpr int kHandZ = 11;

constexpr Carry::Options kCellCarry{.homeSeconds = 0.9f, .upright = false, .onCancel = Carry::Cancel::GoHome};

std::string shelfPicture(int ingredient) { return assetPath("picTinker/choose/choice_%s.vexth", kIngredientNames[ingredient]); }

}  // namespace

std::vector<std::string> GameSelect::readAheadPictures() {
  std::vector<std::string> pictures{"picTinker/hand.vexth"};
  // Decoys are drawn at random, so any ingredient may turn up on the shelf.
  for (int i = 0; i < kIngredientCount; ++i) pictures.push_back(shelfPicture(i));
  return pictures;
}

std::unique_ptr<eng::Scene> GameSelect::createScene(int level) {
  auto scene = eng::Scene::create();
  std::unique_ptr<GameSelect> layer = create();
  // The level must be set before initLevel, which reads it to choose the dish; init has already
  // run inside create and does not need it.
  layer->level = level;
  layer->initLevel(0);
  scene->addChild(std::move(layer));
  return scene;
}

std::unique_ptr<GameSelect> GameSelect::create() { return makeLayer(&GameSelect::init); }

void GameSelect::init() {
  initFrame(kFrame);
  container = panel;
  for (int i = 0; i < kCellCount; ++i) {
    cellUsed[i] = 0;
    cellViews[i] = eng::getChildWidget<eng::ImageView>(container, kFirstCellTag + i);
    if (cellViews[i] != nullptr) {
      cellViews[i]->setLocalZOrder(kCellZ);
      cellCarries[i] = Carry(cellViews[i], kCellCarry);
    }
    // -1 marks a cell without an ingredient. Zero would not do, because 0 is a valid ingredient id
    // and initLevel takes any id from 0 up as placed.
    cellIds[i] = -1;
  }
  for (int k = 0; k < kMaxDishIngredients; ++k) {
    slotNodes[k] = eng::getChildWidget(container, kFirstSlotTag + k);
    if (slotNodes[k] != nullptr) slotNodes[k]->setVisible(false);
    slotBackdrops[k] = eng::getChildWidget<eng::ImageView>(slotNodes[k], kBackdropTag);
    slotPictures[k] = eng::getChildWidget<eng::ImageView>(slotBackdrops[k], kSlotPictureTag);
  }
  SoundManager::sharedSoundManager()->playEffectSound("snd/select/select.wav");
}

void GameSelect::initLevel(float) {
  if (level < 0 || level >= kDishCount) {
    eng::logError("GameSelect: level %d is no dish (0..7); showing dish 0", level);
    level = 0;
  }
  ingredientCount = dishIngredientCount[level];
  for (int i = 0; i < ingredientCount; ++i) {
    requiredIds[i] = dishIngredients[level][i];
    // A cell of its own: draw again until no earlier wanted ingredient has it.
    int cell = randomBelow(kCellCount);
    for (int k = 0; k < i; ++k) {
      if (cell == requiredCells[k]) {
        cell = randomBelow(kCellCount);
        // The loop's ++k turns -1 into 0, so the new cell is checked against all earlier ones
        // again. With cells 4 and 7 taken, a draw of 7 passes the first check and fails the
        // second; if the redraw gives 4, only the restart catches it.
        k = -1;
      }
    }
    requiredCells[i] = cell;
    cellIds[cell] = requiredIds[i];

    if (slotNodes[i] != nullptr) slotNodes[i]->setVisible(true);
    if (slotPictures[i] != nullptr) {
      slotPictures[i]->loadTexture(shelfPicture(requiredIds[i]));
      slotPictures[i]->setColor(eng::colors::gray);
    }
    if (slotBackdrops[i] != nullptr) slotBackdrops[i]->setColor(eng::colors::gray);
  }
  // Decoys: a random id, stepped on until it is not on the shelf yet.
  for (int j = 0; j < kCellCount; ++j) {
    // Wanted ingredients already have their cells. Placing them first also keeps decoys from
    // repeating them.
    if (cellIds[j] >= 0) continue;
    int id = randomBelow(kIngredientCount);
    for (int k = 0; k < kCellCount; ++k) {
      if (id == cellIds[k]) {
        // Steps to the next id, wrapping at the end, and scans the whole shelf again: with 5 and 6
        // on it, a draw of 5 becomes 6 and then 7. The search ends only because there are at least
        // as many ingredients as cells; a shelf larger than the ingredient table would loop
        // forever.
        id = (id + 1) % kIngredientCount;
        k = -1;
      }
    }
    cellIds[j] = id;
  }
  for (int j = 0; j < kCellCount; ++j) {
    if (cellViews[j] != nullptr) cellViews[j]->loadTexture(shelfPicture(cellIds[j]));
  }

  // The hint: the hand shows the first wanted ingredient's way to its slot three times.
  if (container != nullptr) {
    const eng::Vec2 from = cellCarries[requiredCells[0]].home();
    // Without a slot node the hand stays over the cell and then fades.
    const eng::Vec2 to = slotNodes[0] != nullptr ? slotNodes[0]->position() : from;
    auto hand = eng::Sprite::create("picTinker/hand.vexth");
    hand->setScale(0.6f);
    hand->setPosition(from);
    // The trips and the fade take 3.3 s together. Input is switched on below without waiting for
    // them, so the child can start dragging while the hand still moves.
    hand->runAction(eng::sequence(eng::moveTo(0.8f, to), eng::moveTo(0.2f, from), eng::moveTo(0.8f, to),
                                  eng::moveTo(0.2f, from), eng::moveTo(0.8f, to), eng::fadeOut(0.5f)));
    container->addChild(std::move(hand), kHandZ);
  }
  inputEnabled = true;
}

bool GameSelect::onTouchBegan(const eng::Touch& touch) {
  // One cell at a time: a second finger while one drags is not claimed (small hands often rest
  // on the screen), so the carried cell stays with the finger that took it.
  if (!inputEnabled || container == nullptr || draggedCell != nullptr) return false;
  for (int i = 0; i < kCellCount; ++i) {
    // A cell that was accepted stays in the tree on its slot, so cellUsed is what keeps it from
    // being picked up again.
    if (cellUsed[i] != 0 || cellViews[i] == nullptr) continue;
    if (!cellCarries[i].claim(touch)) continue;  // a cell sliding home is caught where it is
    draggedCell = cellViews[i];
    draggedIndex = i;
    // Same z-order again: it now draws above the other cells while it is carried.
    draggedCell->setLocalZOrder(kCellZ);
    SoundManager::sharedSoundManager()->stopAllEffectSound();
    return true;
  }
  return false;
}

void GameSelect::onTouchMoved(const eng::Touch& touch) {
  if (draggedCell != nullptr) cellCarries[draggedIndex].follow(touch);
}

void GameSelect::onTouchEnded(const eng::Touch& touch) {
  if (draggedCell != nullptr && cellCarries[draggedIndex].lift(touch)) checkCanMerge(touch);
  // Cleared only after the judging, since checkCanMerge, okAnimal and cancelAnimal all read the
  // dragged cell and its index.
  draggedCell = nullptr;
  draggedIndex = -1;
}

void GameSelect::onTouchCancelled(const eng::Touch& touch) {
  // Not a drop: the cell slides home, nothing is judged and nothing is heard.
  if (draggedCell != nullptr) cellCarries[draggedIndex].cancel(touch);
  draggedCell = nullptr;
  draggedIndex = -1;
}

void GameSelect::checkCanMerge(const eng::Touch&) {
  if (draggedCell == nullptr) return;
  // cancelAnimal opens the gate again at once; okAnimal leaves it closed until moveOver runs 0.8 s
  // later, so only one accepted cell travels at a time.
  inputEnabled = false;
  const int id = cellIds[draggedIndex];
  matchedSlot = -1;
  // Only the dish's own slots count; a two-ingredient dish has no third wanted ingredient.
  for (int i = 0; i < ingredientCount; ++i) {
    if (requiredIds[i] != id) continue;
    matchedSlot = i;
    // The boxes decide, not the finger: any overlap with the ingredient's own slot is enough. A
    // wanted ingredient dropped on another slot alone is rejected like a decoy.
    if (slotNodes[i] != nullptr && draggedCell->boundingBox().intersects(slotNodes[i]->boundingBox())) {
      okAnimal();
      return;
    }
    break;
  }
  cancelAnimal();
}

void GameSelect::cancelAnimal() {
  if (draggedCell == nullptr) return;
  SoundManager::sharedSoundManager()->playEffectSound("snd/wrong.mp3");
  cellCarries[draggedIndex].sendHome();
  // Open again while the cell is still sliding, which lets onTouchBegan catch it on its way home.
  inputEnabled = true;
}

void GameSelect::okAnimal() {
  if (draggedCell == nullptr || matchedSlot < 0 || slotNodes[matchedSlot] == nullptr) return;
  SoundManager* sound = SoundManager::sharedSoundManager();
  sound->stopAllEffectSound();
  sound->playEffectSound("snd/right.mp3");
  // Marked at the drop, not on arrival, so the slot already counts as filled when moveOver checks.
  slotFilled[matchedSlot] = 1;
  cellUsed[draggedIndex] = 1;
  // The cell belongs to this layer's tree, so the call can never outlive the layer.
  draggedCell->runAction(
      eng::sequence(eng::moveTo(0.8f, slotNodes[matchedSlot]->position()), eng::call([this] { moveOver(); })));
  if (slotPictures[matchedSlot] != nullptr) slotPictures[matchedSlot]->setColor(eng::colors::white);
  if (slotBackdrops[matchedSlot] != nullptr) slotBackdrops[matchedSlot]->setColor(eng::colors::white);
}

void GameSelect::moveOver() {
  // Opened first, because the loop returns early while a slot is still empty. After the last one
  // it is closed again, so no further drag can reach moveOver and schedule goCut twice.
  inputEnabled = true;
  for (int i = 0; i < ingredientCount; ++i) {
    if (slotFilled[i] == 0) return;
  }
  inputEnabled = false;
  GameData::sharedGameData()->shaoLihua(this, visibleSize);
  SoundManager::sharedSoundManager()->playEffectSound(assetPath("snd/applause%i.mp3", randomBelow(4) + 1).c_str());
  scheduleOnce([this](float dt) { goCut(dt); }, 1.8f, "goCut");
}

void GameSelect::goCut(float) {
  openScreen("GameShowCailiao", level, eng::tileFade(0.8f));
}

int GameSelect::nextEmptySlot() const {
  for (int i = 0; i < ingredientCount; ++i) {
    // A slot without a node is passed over, as there is nowhere to drag to.
    if (slotFilled[i] == 0 && slotNodes[i] != nullptr) return i;
  }
  return -1;
}

ChildMove GameSelect::childMove() const {
  const int slot = nextEmptySlot();
  if (!inputEnabled || draggedCell != nullptr || slot < 0) return {};
  for (int i = 0; i < kCellCount; ++i) {
    if (cellUsed[i] == 0 && cellViews[i] != nullptr && cellIds[i] == requiredIds[slot]) {
      return ChildMove::drag(worldCentre(*cellViews[i]), worldCentre(*slotNodes[slot]));
    }
  }
  return {};
}

ChildMove GameSelect::childMistake() const {
  const int slot = nextEmptySlot();
  if (!inputEnabled || draggedCell != nullptr || slot < 0) return {};
  for (int i = 0; i < kCellCount; ++i) {
    // Searches only the dish's own entries. In a two-ingredient dish the third entry is still 0,
    // and including it would make ingredient 0 look wanted. Getting the end pointer back means the
    // cell holds a decoy.
    const int* wanted = std::find(requiredIds, requiredIds + ingredientCount, cellIds[i]);
    if (cellUsed[i] == 0 && cellViews[i] != nullptr && wanted == requiredIds + ingredientCount) {
      return ChildMove::drag(worldCentre(*cellViews[i]), worldCentre(*slotNodes[slot]));
    }
  }
  return {};
}
