/*
 * Sets up two slicing boards that differ in their Board values, their slice counts and the way a
 * fragment's picture is chosen. Each init builds the frame, fills pieceName, finds the slices,
 * adds the overlay that passes touches on, and then plays the opening voice. After that the shared
 * slicing code runs the game and asks fragmentPicture for a path per fragment.
 */
#include "kitchen/prep/game_cut1.h"

#include <cstdio>

#include "core/asset_path.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"

namespace {

constexpr int kRedradish = 20, kPotato = 18;
constexpr int kRadishSoupDish = 1, kPotatoPorkDish = 3;

// The cutter keeps a pointer to its board, so both boards need static storage that outlives every
// cutter.
const SlicedCutter::Board kCut1Board{.markerTag = 100,
                                     .hint = CutterGame::Stroke::Down,
                                     .openingVoice = "snd/cut/cut1.wav",
                                     .cutSound = "snd/eft/cut.mp3",
                                     .fragmentsPerCut = 5};
const SlicedCutter::Board kBCBoard{.markerTag = 20,
                                   .hint = CutterGame::Stroke::Across,
                                   .openingVoice = "snd/cut/cut2.wav",
                                   .cutSound = "snd/eft/cutbc.mp3",
                                   .fragmentsPerCut = 1};

int currentDish() { return GameData::sharedGameData()->currentDish; }

}  // namespace

const int kSliceCounts[26] = {3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

std::unique_ptr<GameCut1> GameCut1::create(int ingredientId) { return makeLayer(&GameCut1::init, ingredientId); }

void GameCut1::init(int ingredientId) {
  initCutter(kFrame, ingredientId);
  // This check comes before the id is used as an index into the name and count tables. An id out
  // of range gets an empty name and no slices.
  const bool known = ingredientId >= 0 && ingredientId < kIngredientCount;
  if (known && currentDish() == kRadishSoupDish && ingredientId == kRedradish) {
    std::snprintf(pieceName, sizeof pieceName, "%s_soap", "redradish");
  } else if (known) {
    std::snprintf(pieceName, sizeof pieceName, "%sx", kIngredientNames[ingredientId]);
  }
  // The potato, id 18, is looked up under tag 28.
  initSlices(kCut1Board, ingredientId + 10, known ? kSliceCounts[ingredientId] : 0);
  addOverlay(this);
  SoundManager::sharedSoundManager()->playEffectSound(kCut1Board.openingVoice);
}

std::string GameCut1::fragmentPicture() {
  // This condition must match the one in init, because pieceName was built for it and here gets no
  // trailing 1.
  if (currentDish() == kRadishSoupDish && ingredientId() == kRedradish) {
    return assetPath("picTinker/cut/cut_%s.vexth", pieceName);
  }
  if (currentDish() == kPotatoPorkDish && ingredientId() == kPotato) {
    // The draw is made per fragment, so the five pieces of one cut can mix the three pictures.
    return assetPath("picTinker/cut/cut_potatob%i.vexth", randomBelow(3) + 1);
  }
  return assetPath("picTinker/cut/cut_%s1.vexth", pieceName);
}

std::unique_ptr<GameCutBC> GameCutBC::create(int ingredientId) { return makeLayer(&GameCutBC::init, ingredientId); }

void GameCutBC::init(int ingredientId) {
  initCutter(kFrame, ingredientId);
  std::snprintf(pieceName, sizeof pieceName, "%s", "cut_pakchoi");
  initSlices(kBCBoard, 10, 4);
  addOverlay(this);
  SoundManager::sharedSoundManager()->playEffectSound(kBCBoard.openingVoice);
}

std::string GameCutBC::fragmentPicture() { return assetPath("picTinker/cut/%s%i.vexth", pieceName, randomBelow(2) + 1); }
