/*
 * Builds a playable substitute from a table of frames: create finds the row with the matching
 * class name, and init lays the frame, the guard and a picture over it. A touch that begins and
 * then lifts sends the report through the base class, after which new touches are refused here.
 */
#include "kitchen/prep/mini_game_stand_in.h"

#include "core/asset_path.h"
#include "core/game_data.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace {

constexpr const char* kLayout = "tinkerkitchen/tinker _standin.json";

// One frame per class, so that the trace and the frame name the class stood in for.
constexpr FrameSpec kStandInFrames[] = {
    {.className = "GameCut1", .layoutFile = kLayout, .touch = TouchInput::Registered},
    {.className = "GameCutBC", .layoutFile = kLayout, .touch = TouchInput::Registered},
    {.className = "GameCutXHS", .layoutFile = kLayout, .touch = TouchInput::Registered},
    {.className = "GameCutEgg", .layoutFile = kLayout, .touch = TouchInput::Registered},
    {.className = "GameCutLaver", .layoutFile = kLayout, .touch = TouchInput::Registered},
};

}  // namespace

std::unique_ptr<MiniGameStandIn> MiniGameStandIn::create(std::string_view className, int ingredientId) {
  for (const FrameSpec& frame : kStandInFrames) {
    if (className != frame.className) continue;
    auto layer = std::make_unique<MiniGameStandIn>();
    layer->init(frame, ingredientId);
    return layer;
  }
  // Reached when no row matches. The text is compared by content, so a name differing in one
  // letter also ends here, with null as the result if execution goes on.
  ENG_ASSERT(false, "a stand-in for a class that is no mini-game");
  return nullptr;
}

void MiniGameStandIn::init(const FrameSpec& frame, int ingredientId) {
  initMiniGame(frame, ingredientId);
  // Bounds the lookup in kIngredientNames. An id below 0 or from kIngredientCount up leaves a
  // layer with its frame and guard but no picture, and a tap on it still reports that id.
  if (ingredientId < 0 || ingredientId >= kIngredientCount) return;
  auto picture = eng::Sprite::create(assetPath("picTinker/choose/choice_%s.vexth", kIngredientNames[ingredientId]));
  picture->setPosition(visibleSize.width / 2, visibleSize.height / 2);
  picture->setScale(2.4f);
  GameData::sharedGameData()->DoScale(picture.get(), 1.05f);
  addChild(std::move(picture));
}

bool MiniGameStandIn::onTouchBegan(const eng::Touch&) { return !hasReported(); }

void MiniGameStandIn::onTouchEnded(const eng::Touch&) { reportReady(); }
