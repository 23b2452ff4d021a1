/*
 * Turns knife hits into flying pieces. init shows the whole, the first hit in PorcessHit swaps it
 * for two halves, and later hits pass the half under the finger to cutHalf. stage tells the two
 * rounds apart and halfCut records which halves are gone; once both are, cutHalf calls
 * finishCutting. The whole is hidden rather than removed, because its position stays the centre
 * around which the later pieces scatter.
 */
#include "kitchen/prep/game_cut_xhs.h"

#include <cstdio>

#include "core/asset_path.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/layout.h"
#include "engine/log.h"

std::unique_ptr<GameCutXHS> GameCutXHS::create(int ingredientId) { return makeLayer(&GameCutXHS::init, ingredientId); }

void GameCutXHS::init(int ingredientId) {
  initCutter(kFrame, ingredientId);
  // An id outside the name table is not looked up, and pieceName keeps its zeroed start value.
  if (ingredientId >= 0 && ingredientId < kIngredientCount) {
    std::snprintf(pieceName, sizeof pieceName, "%s", kIngredientNames[ingredientId]);
  }
  wholeView = eng::getChildWidget<eng::ImageView>(container, kWholeTag);
  if (wholeView != nullptr) {
    wholeView->setVisible(true);
    wholeView->loadTexture(assetPath("picTinker/cut/cut_%s0.vexth", pieceName));
  } else {
    eng::logError("GameCutXHS: no whole ingredient (tag %d) to cut", kWholeTag);
  }
  startHint(wholeView, Stroke::Down);
  addOverlay(this);
  SoundManager::sharedSoundManager()->playEffectSound("snd/cut/cut1.wav");
}

// Returns false while cutBusy is set, without a whole, or when the first hit misses it. Once
// halved, a hit returns true even if it touches no half.
bool GameCutXHS::PorcessHit(const eng::Touch& touch, eng::TouchEventType) {
  if (cutBusy || wholeView == nullptr) return false;
  const eng::Vec2 whole = wholeView->position();
  const eng::Vec2 p = toContainer(touch);
  if (stage == 0) {
    if (!wholeView->boundingBox().contains(p)) return false;
    cutBusy = true;
    wholeView->setVisible(false);
    for (int i = 0; i < 2; ++i) {
      const float offset = static_cast<float>(i);
      // With the whole at x 400, half 0 lands at 200 to 399 and half 1 at 400 to 599.
      const float x = whole.x - 200 + static_cast<float>(randomBelow(200)) + 200 * offset;
      const float y = whole.y - 100 + static_cast<float>(randomBelow(100)) + 100 * offset;
      const float rotation = static_cast<float>(randomBelow(360));
      const float scale = static_cast<float>(randomBelow(3) + 6) * 0.1f;
      halves[i] = flyPiece(assetPath("picTinker/cut/cut_%s1.vexth", pieceName), whole, {x, y}, rotation, scale, scale);
      halfCut[i] = 0;
    }
    stage = 1;
    return true;
  }
  // Halves: the first not yet cut under the finger.
  for (int i = 0; i < 2; ++i) {
    if (halfCut[i] == 0 && halves[i] != nullptr && halves[i]->boundingBox().contains(p)) {
      // One call cuts one half at most, so where the two overlap the other needs a further hit.
      cutHalf(i);
      break;
    }
  }
  return true;
}

void GameCutXHS::cutHalf(int i) {
  eng::Sprite* half = halves[i];
  half->setVisible(false);
  halfCut[i] = 1;
  // A half can be cut while it is still flying, so its pieces start from where it is now.
  const eng::Vec2 from = half->position();
  const eng::Vec2 whole = wholeView->position();
  for (int j = 0; j < kPiecesPerHalf; ++j) {
    const float step = static_cast<float>(j);
    // With the whole at x 400, piece 0 lands at 280 to 399 and piece 3 at 460 to 579; neighbouring
    // ranges overlap by half.
    const float x = whole.x - 120 + static_cast<float>(randomBelow(120)) + 60 * step;
    const float y = whole.y - 80 + static_cast<float>(randomBelow(80)) + 40 * step;
    const float rotation = static_cast<float>(randomBelow(360));
    const float scale = static_cast<float>(randomBelow(3) + 6) * 0.1f;
    flyPiece(assetPath("picTinker/cut/cut_%sx1.vexth", pieceName), from, {x, y}, rotation, scale, scale);
  }
  if (halfCut[0] != 0 && halfCut[1] != 0) finishCutting();
}

ChildMove GameCutXHS::childMove() const {
  if (hasReported() || wholeView == nullptr) return {};
  if (stage == 0) return strokeThrough(wholeView->boundingBox(), Stroke::Down);
  for (int i = 0; i < 2; ++i) {
    // A half still flying to its place waits for it to land.
    if (halfCut[i] == 0 && halves[i] != nullptr && halves[i]->runningActionCount() == 0) {
      return strokeThrough(halves[i]->boundingBox(), Stroke::Down);
    }
  }
  return {};
}
