/*
 * Carries a slicing game from its first hint to its last cut, working in the coordinates of the
 * content panel. initCutter has to run first, because it sets the container the other steps
 * convert through and add to. initSlices then collects the slices and sets nextSlice, which
 * PorcessHit lowers by one per accepted cut. The cut of slice 0 leads to finishCutting, while
 * childMove and strokeThrough offer a matching stroke for as long as a slice is left.
 */
#include "kitchen/prep/cutter_game.h"

#include <algorithm>

#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/layout.h"
#include "engine/log.h"

void CutterGame::initCutter(const FrameSpec& frame, int ingredientId) {
  initMiniGame(frame, ingredientId);
  container = panel;
}

void CutterGame::startHint(const eng::Node* target, Stroke stroke) {
  if (container == nullptr || target == nullptr) return;
  const eng::Vec2 at = target->position();
  const eng::Size size = target->contentSize();
  eng::Vec2 a, b;
  if (stroke == Stroke::Down) {
    a = {at.x, at.y + size.height};
    b = {at.x + 50, at.y - size.height};
  } else {
    // A target 90 wide gets a stroke from 60 left of its position to 60 right of it, dropping 50
    // on the way.
    a = {at.x - size.width * 2 / 3, at.y};
    b = {at.x + size.width * 2 / 3, at.y - 50};
  }
  auto hand = eng::Sprite::create("picTinker/hand.vexth");
  hand->setScale(0.6f);
  hand->setPosition(a);
  // Three strokes of 0.8 s, two returns of 0.2 s and the fade make 3.3 s, and the hand fades at
  // the far end of the last stroke.
  hand->runAction(eng::sequence(eng::moveTo(0.8f, b), eng::moveTo(0.2f, a), eng::moveTo(0.8f, b), eng::moveTo(0.2f, a),
                                eng::moveTo(0.8f, b), eng::fadeOut(0.5f)));
  container->addChild(std::move(hand), kHintZ);
}

eng::Vec2 CutterGame::toContainer(const eng::Touch& touch) const {
  return container->convertToNodeSpace(touch.location());
}

// A slice is a child of the target node, so its position counts from that node and has to go
// through world space. Direct children of the panel need no conversion, and a node without a
// parent gives its raw position.
eng::Vec2 CutterGame::inContainer(const eng::Node* node) const {
  if (node->parent() == nullptr || node->parent() == container) return node->position();
  return container->convertToNodeSpace(node->parent()->convertToWorldSpace(node->position()));
}

eng::Sprite* CutterGame::flyPiece(const std::string& picture, eng::Vec2 from, eng::Vec2 to, float rotation,
                                  float scaleX, float scaleY) {
  auto piece = eng::Sprite::create(picture);
  piece->setPosition(from);
  piece->setScale(scaleX, scaleY);
  piece->runAction(eng::spawn(eng::moveTo(kPieceFlight, to), eng::rotateTo(kPieceFlight, rotation)));
  return container->addChild(std::move(piece), kPieceZ);
}

void CutterGame::finishCutting() {
  GameData::sharedGameData()->shaoLihua(this, visibleSize);
  reportReady();
}

// ---- GameCut1 and GameCutBC ------------------------------------------------------------------

void SlicedCutter::initSlices(const Board& board, int targetTag, int count) {
  board_ = &board;
  // The clamp keeps the loop below inside the slices array. A count of 0 leaves nothing to cut.
  sliceCount = std::clamp(count, 0, kMaxSlices);
  targetNode = eng::getChildWidget(container, targetTag);
  if (targetNode != nullptr) {
    targetNode->setVisible(true);
    for (int i = 0; i < sliceCount; ++i) slices[i] = eng::getChildWidget(targetNode, i + 1);
  } else {
    eng::logError("%s: no ingredient to cut (tag %d) for ingredient %d", frame().className, targetTag,
                  ingredientId());
    sliceCount = 0;
  }
  // Four slices start at index 3, so the tags go 4, 3, 2, 1. Zero slices give -1, which PorcessHit
  // refuses.
  nextSlice = sliceCount - 1;
  landingMarker = eng::getChildWidget(container, board.markerTag);
  if (landingMarker != nullptr) landingMarker->setVisible(false);
  startHint(targetNode, board.hint);
}

bool SlicedCutter::PorcessHit(const eng::Touch& touch, eng::TouchEventType) {
  if (cutBusy || nextSlice < 0 || targetNode == nullptr) return false;
  // The bounding box is in the space of the target's parent, the panel, so the touch is converted
  // to that space first.
  if (!targetNode->boundingBox().contains(toContainer(touch))) return false;

  SoundManager::sharedSoundManager()->playEffectSound(board_->cutSound);
  cutBusy = true;
  // The fragments start at the cut slice's centre; without the slice, at the ingredient's.
  eng::Node* slice = slices[nextSlice];
  const eng::Vec2 from = slice != nullptr ? inContainer(slice) : targetNode->position();
  if (slice != nullptr) slice->setVisible(false);
  // Without a marker the heap is the ingredient itself (logged once, when it is first needed).
  if (landingMarker == nullptr && nextSlice == sliceCount - 1) {
    eng::logError("%s: no landing marker (tag %d): the pieces stay on the ingredient", frame().className,
                  board_->markerTag);
  }
  const eng::Vec2 heap = landingMarker != nullptr ? landingMarker->position() : targetNode->position();
  for (int i = 0; i < board_->fragmentsPerCut; ++i) {
    // Each random draw has its own statement because C++ does not fix the order in which call
    // arguments are evaluated, and the picture's draw must come first.
    const std::string picture = fragmentPicture();
    const float rotation = static_cast<float>(randomBelow(360));
    // The width scale comes out as 0.6 to 0.8 and the height scale, drawn separately, as 0.5 to
    // 0.8.
    const float scaleX = static_cast<float>(randomBelow(3) + 6) * 0.1f;
    const float scaleY = static_cast<float>(randomBelow(4) + 5) * 0.1f;
    const float x = heap.x - 100 + static_cast<float>(randomBelow(100));
    const float y = heap.y - 100 + static_cast<float>(randomBelow(100));
    flyPiece(picture, from, {x, y}, rotation, scaleX, scaleY);
  }
  // The test sees the value before the decrement, so cutting index 0 finishes. nextSlice then
  // rests at -1, which makes slicesLeft 0 and turns away later hits.
  if (nextSlice-- == 0) finishCutting();
  return true;
}

ChildMove CutterGame::strokeThrough(const eng::Rect& box, Stroke stroke) const {
  if (container == nullptr) return {};
  // The knife cuts where the finger comes down and where it first moves, so a stroke starts on it.
  const eng::Vec2 from = stroke == Stroke::Down ? eng::Vec2{box.midX(), box.midY() + box.size.height * 0.3f}
                                                : eng::Vec2{box.midX() - box.size.width * 0.3f, box.midY()};
  // The stroke ends 30 points past the edge. In a box 100 high, a downward one starts 30 above the
  // middle and covers 110 points.
  const eng::Vec2 to = stroke == Stroke::Down ? eng::Vec2{box.midX(), box.minY() - 30} : eng::Vec2{box.maxX() + 30, box.midY()};
  return ChildMove::drag(container->convertToWorldSpace(from), container->convertToWorldSpace(to), 0.4f);
}

ChildMove SlicedCutter::childMove() const {
  if (hasReported() || nextSlice < 0 || targetNode == nullptr || board_ == nullptr) return {};
  return strokeThrough(targetNode->boundingBox(), board_->hint);
}
