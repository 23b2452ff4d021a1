/*
 * Lets the child stir a laver sheet in a bowl of water, passing through stages as the count of
 * moves grows. Moves counted by spoonDrag go to stir, which sets stage_ from the count and calls
 * showStage when that is ahead of shownStage_. showStage adds the new pieces as children of the
 * water, fades the old ones and brings the two numbers level. The last counted move hides the
 * stirrer and reports the ingredient.
 */
#include "kitchen/prep/game_cut_laver.h"

#include "core/asset_path.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace {

constexpr int kSpareTag = 1;
constexpr int kBowlTag = 2;
constexpr int kStirrerTag = 3;
constexpr int kStirrerTipTag = 4;
constexpr int kWaterTag = 10;
constexpr int kTintTag = 11;

}  // namespace

std::unique_ptr<GameCutLaver> GameCutLaver::create(int ingredientId) { return makeLayer(&GameCutLaver::init, ingredientId); }

void GameCutLaver::init(int ingredient) {
  initMiniGame(kFrame, ingredient);
  bowl = eng::getChildWidget(panel, kBowlTag);
  spare = eng::getChildWidget(panel, kSpareTag);
  stirrer = eng::getChildWidget(panel, kStirrerTag);
  water = eng::getChildWidget(panel, kWaterTag);
  tint = eng::getChildWidget(panel, kTintTag);
  stirrerTip = eng::getChildWidget(stirrer, kStirrerTipTag);
  if (stirrer != nullptr) stirrer->setOpacity(255);
  if (spare != nullptr) spare->setVisible(false);
  if (tint != nullptr) tint->setOpacity(0);
  if (stirrerTip != nullptr) stirrerTip->setOpacity(0);
  if (water != nullptr) waterSize = water->contentSize();
  spoonDrag = ToolDrag(stirrer, bowl, kStirsToDone);

  if (water != nullptr) water->setOpacity(255);
  // The whole sheet at the water's centre.
  const int turn = randomBelow(60);
  // The sheet is scaled to between 0.90 and 1.04. Both draws are made even without water, which
  // keeps later draws in order.
  const int size = 90 + randomBelow(15);
  if (water != nullptr) {
    auto sheet = eng::Sprite::create("tinkerkitchen/bbts/cut/cut_laver0.png");
    sheet->setPosition(waterSize.width / 2, waterSize.height / 2);
    sheet->setRotation(static_cast<float>(turn));
    sheet->setScale(static_cast<float>(size) * 0.01f);
    // The whole sheet takes the first slot of row 0, where showStage finds it to fade it out.
    pieces[0][0] = water->addChild(std::move(sheet));
  }
  SoundManager::sharedSoundManager()->playEffectSound("snd/soap/jiaoban.wav");
}

bool GameCutLaver::onTouchBegan(const eng::Touch& touch) { return spoonDrag.claim(touch); }

void GameCutLaver::onTouchMoved(const eng::Touch& touch) {
  if (const int n = spoonDrag.move(touch); n > 0) stir(n);
}

void GameCutLaver::onTouchEnded(const eng::Touch& touch) { spoonDrag.lift(touch); }

void GameCutLaver::onTouchCancelled(const eng::Touch& touch) { spoonDrag.cancel(touch); }

void GameCutLaver::stir(int n) {
  const int before = n - 1;
  // The last row whose start has been reached wins, so the rows must be in rising order. A stage
  // that starts from 100 appears on move 101, because the test uses the count before this move.
  for (int s = 1; s < kStageCount; ++s) {
    if (before >= kStages[s].from) stage_ = s;
  }
  if (stage_ > shownStage_) showStage();
  if (n % 50 == 1) fanChao();
  if (n == kStirsToDone) {
    if (stirrer != nullptr) stirrer->setOpacity(0);
    GameData::sharedGameData()->shaoLihua(this, visibleSize);
    reportReady();
  }
}

// A range of zero or less would be no valid bound, so it draws below 1 and yields 0.
int GameCutLaver::offsetWithin(int range) {
  // Always one draw, so that the draws after it stay in their order.
  return range > 0 ? randomBelow(range) : randomBelow(1);
}

void GameCutLaver::showStage() {
  if (water != nullptr) water->setOpacity(255);
  // Stage 1 gives 70, stage 2 gives 140 and stage 3 gives 210. The remainder keeps the value
  // within a byte.
  if (tint != nullptr) tint->setOpacity(static_cast<std::uint8_t>((70 * stage_) % 255));
  // Turn and size are drawn once here, so the pieces of a stage share them and differ in place and
  // picture.
  const float turn = static_cast<float>(randomBelow(60));
  const float size = static_cast<float>(80 + randomBelow(15)) * 0.01f;
  // The pieces stand in the middle of the water: 80 points in from its corner, within half its size.
  const int halfWidth = static_cast<int>(waterSize.width) / 2;
  const int halfHeight = static_cast<int>(waterSize.height) / 2;
  const StageRow& row = kStages[stage_];
  for (int i = 0; i < row.pieces; ++i) {
    // Water 400 wide gives x from 80 to 279.
    const int x = offsetWithin(halfWidth) + 80;
    const int y = offsetWithin(halfHeight) + 80;
    // The skip comes after both draws, so missing water does not change the random sequence.
    if (water == nullptr) continue;
    // The picture's first digit counts stages from 0 and the second cycles through the variants.
    // With three variants, five pieces use 0, 1, 2, 0, 1.
    auto bit = eng::Sprite::create(assetPath("picTinker/cut/cut_laver%i%i.vexth", stage_ - 1, i % row.variants));
    bit->setPosition(static_cast<float>(x), static_cast<float>(y));
    bit->setRotation(turn);
    bit->setScale(size);
    pieces[stage_][i] = water->addChild(std::move(bit));
  }
  // This must run before shownStage_ moves on, or the new pieces would fade instead of the old.
  // The old ones stay children of the water, only transparent.
  for (eng::Node* old : pieces[shownStage_]) {
    if (old != nullptr) old->runAction(eng::fadeOut(0.2f));
  }
  shownStage_ = stage_;
  fanChao();
}

void GameCutLaver::fanChao() {
  SoundManager::sharedSoundManager()->playEffectSound("snd/eft/laver.mp3");
  const int waterTurn = randomBelow(30);
  if (water != nullptr) water->runAction(eng::rotateBy(0.1f, static_cast<float>(waterTurn)));
  // Only the current stage's pieces get a turn of their own, each up to 79 degrees, on top of the
  // water's turn that carries them along.
  for (eng::Node* bit : pieces[stage_]) {
    if (bit == nullptr) continue;
    bit->runAction(eng::rotateBy(0.1f, static_cast<float>(randomBelow(80))));
  }
}

ChildMove GameCutLaver::childMove() const {
  if (hasReported() || bowl == nullptr || stirrer == nullptr) return {};
  const eng::Vec2 grab = worldCentre(*stirrer);
  // The stirrer is held at its centre but must stir with its tip, so the circle's centre is moved
  // by the distance from tip to centre.
  const eng::Vec2 tipOffset = stirrerTip != nullptr ? grab - worldCentre(*stirrerTip) : eng::Vec2{};
  return ChildMove::stir(grab, worldCentre(*bowl) + tipOffset, bowl->boundingBox().size.width * 0.15f, 4.0f);
}
