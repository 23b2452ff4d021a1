/*
 * Runs the touch-driven cooking that the wok and pot screens share. onTouchBegan asks claimFor
 * what the current step lets a finger take and records it in held; moves then drive that object,
 * and the lift, through releaseCarried, becomes a pour, a sprinkle, a tipped plate or a slide
 * home. Landings and counters call back into the derived screen, which advances step and so
 * decides what can be taken next. findWidgets has to run before any of this, and takeLevel before
 * the plates are shown, because the loops rely on the widgets and on ingredientCount.
 */
#include "kitchen/cook/cook_screen.h"

#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "core/armature_model.h"
#include "core/asset_path.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/layout.h"
#include "engine/log.h"

namespace {

constexpr int kTagPan = 709;
constexpr int kTagTool = 713;
constexpr int kTagToolTip = 714;
constexpr int kTagTray = 674;
constexpr int kTagFirstPlate = 11;
constexpr int kTagBottle = 30;
constexpr int kTagShaker = 31;
constexpr int kTagFirstDecoration = 1;

constexpr int kDropZ = 33;
constexpr int kPlatePieceZ = 111;
constexpr int kSauceZ = 12345;
constexpr int kEggId = 7;
constexpr int kPotatoId = 18;
constexpr int kPotatoDish = 3;
constexpr float kTilt = -45;
// Drop k lands k * 0.5 + 0.3 seconds after the pour starts: at 0.3, 0.8 and 1.3 s for the three
// drops.
constexpr float kDropGap = 0.5f;
constexpr float kDropFlight = 0.3f;

// The bottle, the shaker and the plates go home in 0.2 s, turning upright; a cancelled touch
// sends them home too. The stirrer stays where a cancel leaves it.
constexpr Carry::Options kObjectCarry{.homeSeconds = 0.2f, .upright = true, .onCancel = Carry::Cancel::GoHome};
constexpr Carry::Options kToolCarry{.homeSeconds = 0.2f, .upright = false, .onCancel = Carry::Cancel::Stay};

// The widget with the tag under parent; when the layout lacks it (the loader has logged the
// look-up), an empty picture in its place, so that the screen still runs with that part unseen.
template <class T = eng::ImageView>
T* widgetOrStandIn(eng::Node* parent, int tag) {
  if (T* found = eng::getChildWidget<T>(parent, tag)) return found;
  return parent->addChild(T::create(), 0, tag);
}

}  // namespace

void CookScreen::findWidgets(bool withDecorations, int condimentZ) {
  if (panel == nullptr) {  // a layout without its content panel: an empty one (the loader said why)
    auto content = eng::Widget::create();
    content->setContentSize(visibleSize);
    panel = root->addChild(std::move(content));
  }
  pan = widgetOrStandIn(panel, kTagPan);
  tool = widgetOrStandIn(panel, kTagTool);
  toolTip = widgetOrStandIn<eng::Widget>(tool, kTagToolTip);
  tray = widgetOrStandIn(panel, kTagTray);
  bottle = widgetOrStandIn(panel, kTagBottle);
  shaker = widgetOrStandIn(panel, kTagShaker);
  if (withDecorations) {
    for (int i = 0; i < 4; ++i) {
      decorations[i] = eng::getChildWidget(pan, kTagFirstDecoration + i);
      if (decorations[i] != nullptr) decorations[i]->setVisible(false);
    }
  }
  tool->setVisible(false);
  toolTip->setVisible(false);
  toolCarry = Carry(tool, kToolCarry);
  trayHome = tray->position();
  for (int i = 0; i < kMaxDishIngredients; ++i) {
    plates[i] = widgetOrStandIn(panel, kTagFirstPlate + i);
    plates[i]->setVisible(false);
    plateCarries[i] = Carry(plates[i], kObjectCarry);
  }
  bottleCarry = Carry(bottle, kObjectCarry);
  shakerCarry = Carry(shaker, kObjectCarry);
  // Zero keeps the layout's own order; any other value raises the bottle and the shaker, while the
  // tray keeps its z.
  if (condimentZ != 0) {
    bottle->setLocalZOrder(condimentZ);
    shaker->setLocalZOrder(condimentZ);
  }
}

// Leaves level usable as an index whatever comes in, since it selects the row of
// dishIngredientCount here and of dishIngredients later. A call with 9, for example, logs the
// error and goes on as dish 0.
void CookScreen::takeLevel(int levelNumber) {
  level = levelNumber;
  if (level < 0 || level >= kDishCount) {
    eng::logError("%s: level %d is no dish (0..7); cooking dish 0", frame().className, level);
    level = 0;
  }
  ingredientCount = dishIngredientCount[level];
}

void CookScreen::playEffect(const char* path) const { SoundManager::sharedSoundManager()->playEffectSound(path); }

// --- The finger ---------------------------------------------------------------------------------

bool CookScreen::onTouchBegan(const eng::Touch& touch) {
  if (held != Claim::Nothing) return false;  // one object, one finger
  const Claim claim = claimFor(step);
  switch (claim) {
    case Claim::Nothing:
      return false;
    case Claim::OilBottle:
    case Claim::SoyBottle:
    case Claim::Shaker: {
      if (pourStep == step) return false;  // this step's pour is under way or done
      Carry& carry = claim == Claim::Shaker ? shakerCarry : bottleCarry;
      if (!carry.claim(touch)) return false;
      carry.object()->setRotation(kTilt);
      gripped = true;
      break;
    }
    case Claim::Plate:
      heldPlate = -1;
      // The loop ends at the first plate that accepts the touch, so one touch never claims two.
      // Plates already tipped in are passed over without being asked.
      for (int i = 0; i < ingredientCount && heldPlate < 0; ++i) {
        if (emptied[i] == 0 && plateCarries[i].claim(touch)) heldPlate = i;
      }
      if (heldPlate < 0) return false;
      plates[heldPlate]->setOpacity(255);  // a plate taken while it fades in shows at once
      break;
    case Claim::Stirrer:
      if (!toolCarry.claim(touch)) return false;
      tool->setOpacity(255);  // taken while it fades in, it shows at once
      break;
  }
  held = claim;
  return true;
}

void CookScreen::onTouchMoved(const eng::Touch& touch) {
  if (held == Claim::Nothing || !heldCarry().carries(touch)) return;
  if (held == Claim::Stirrer) {
    stir(touch);
  } else if (held == Claim::Plate || gripped) {
    heldCarry().follow(touch);
  }
}

// If lift refuses the touch, the object stays held. The fields are cleared only after
// releaseCarried, which needs held, heldPlate and gripped to pick the carry and the outcome.
void CookScreen::onTouchEnded(const eng::Touch& touch) {
  if (held == Claim::Nothing || !heldCarry().lift(touch)) return;
  releaseCarried(touch);
  held = Claim::Nothing;
  heldPlate = -1;
  gripped = false;
}

void CookScreen::onTouchCancelled(const eng::Touch& touch) {
  if (held == Claim::Nothing) return;
  Carry& carry = heldCarry();
  // A bottle that lost its grip stays as it was left; everything else as its Carry says.
  if (held == Claim::Plate || held == Claim::Stirrer || gripped) {
    if (!carry.cancel(touch)) return;
  } else if (!carry.lift(touch)) {
    return;
  }
  held = Claim::Nothing;
  heldPlate = -1;
  gripped = false;
}

// Pouring goes by the finger, whose point must lie in the pan's box. A plate goes by its picture:
// an overlap of the two boxes is enough, even with the finger still outside. The stirrer is simply
// left where it was let go.
void CookScreen::releaseCarried(const eng::Touch& touch) {
  Carry& carry = heldCarry();
  const eng::Vec2 at = carry.pointOf(touch);
  switch (held) {
    case Claim::OilBottle:
    case Claim::SoyBottle:
    case Claim::Shaker:
      if (!gripped) return;  // the grip was taken away: the object stays as it was left
      if (!pan->boundingBox().contains(at)) {
        carry.sendHome();
        return;
      }
      // Set before the pour starts, because the step does not change until the landings are
      // through. Without it the bottle could be taken again in the meantime, and pourFromBottle
      // would reset dropCounter while earlier drops are still falling.
      pourStep = step;
      if (held == Claim::Shaker) {
        sprinkleSalt();
      } else {
        pourFromBottle(held == Claim::SoyBottle);
      }
      return;
    case Claim::Plate:
      if (plates[heldPlate]->boundingBox().intersects(pan->boundingBox())) {
        tipIn(heldPlate);
      } else {
        carry.sendHome();
      }
      return;
    case Claim::Stirrer:
    case Claim::Nothing:
      return;
  }
}

// heldPlate must be a valid index when held is Plate. With nothing held the stirrer's carry comes
// back, so callers check held first.
Carry& CookScreen::heldCarry() {
  switch (held) {
    case Claim::OilBottle:
    case Claim::SoyBottle: return bottleCarry;
    case Claim::Shaker: return shakerCarry;
    case Claim::Plate: return plateCarries[heldPlate];
    case Claim::Stirrer:
    case Claim::Nothing: break;
  }
  return toolCarry;
}

// Running actions are stopped first, so that an older move cannot compete with the slide. The
// target is reckoned from the current position, so a second call would shift the node by another
// 800 points.
void CookScreen::leaveStage(eng::Node* node, float seconds) const {
  node->stopAllActions();
  node->runAction(eng::moveTo(seconds, {node->positionX() + 800, node->positionY()}));
}

void CookScreen::comeBack(eng::Node* node, eng::Vec2 home) const {
  node->stopAllActions();
  node->runAction(eng::moveTo(0.5f, home));
}

// --- Pouring and salt ---------------------------------------------------------------------------

void CookScreen::pourFromBottle(bool soy) {
  playEffect("snd/eft/pull_water.mp3");
  const eng::Vec2 p = pan->position();
  const float h = pan->contentSize().height;
  bottle->stopAllActions();
  bottle->setPosition(p.x + bottle->contentSize().width / 2, p.y + h / 2);
  beforeDrops(soy);
  dropCounter = 0;
  for (int k = 0; k < kDropsPerPour; ++k) {
    auto drop = eng::Sprite::create(soy ? "picTinker/fry/fry_sauce.vexth" : "picTinker/fry/oil.vexth");
    drop->setScale(0);
    drop->setPosition(p.x, p.y + h / 2);
    eng::Sprite* shown = panel->addChild(std::move(drop), kDropZ);
    auto landing = soy ? std::function<void()>([this] { tiaoweiOver(); }) : std::function<void()>([this] { oilOver(); });
    shown->runAction(eng::sequence(eng::delay(static_cast<float>(k) * kDropGap),
                                   eng::spawn(eng::moveTo(kDropFlight, p), eng::scaleTo(kDropFlight, 1.0f)),
                                   eng::call(std::move(landing)), eng::fadeOut(0.1f), eng::removeSelf()));
  }
  if (slickAfterPour(soy)) addYouHua();
}

// Unlike a pour this has a single landing: saltOver fires when the picture has flown for
// saltFlight seconds, before it fades and is removed. The slick is added at once, without waiting
// for that.
void CookScreen::sprinkleSalt() {
  playEffect("snd/eft/sa.mp3");
  const eng::Vec2 p = pan->position();
  const float h = pan->contentSize().height;
  shaker->stopAllActions();
  shaker->setPosition(p.x + shaker->contentSize().width / 2, p.y + h / 2);
  const float flight = saltFlight();
  auto salt = eng::Sprite::create("picTinker/fry/fry_oilslick3.vexth");
  salt->setScale(0);
  salt->setPosition(p.x, p.y + h / 2);
  eng::Sprite* shown = panel->addChild(std::move(salt), kDropZ);
  shown->runAction(eng::sequence(eng::spawn(eng::moveTo(flight, p), eng::scaleTo(flight, 1.0f)),
                                 eng::call([this] { saltOver(); }), eng::fadeOut(0.1f), eng::removeSelf()));
  addYouHua();
}

// --- The plates ---------------------------------------------------------------------------------

std::string CookScreen::piecePicture(int id, int j) const {
  if (id == kEggId) return assetPath("picTinker/cut/cut_eggcook%i.vexth", j % 4 + 1);
  // The potato of the potato and pork dish comes in chunks, sticks and wedges.
  if (potatoRule && id == kPotatoId && GameData::sharedGameData()->currentDish == kPotatoDish) {
    return assetPath("picTinker/cut/cut_potatob%i.vexth", 1 + randomBelow(3));
  }
  return assetPath("picTinker/cut/cut_%s%s.vexth", kIngredientNames[id], pieceSuffix);
}

// Keeps the suffix as a pointer, not a copy, because tipIn builds the piece pictures from it again
// later; the text must therefore live as long as the screen uses it, as a literal does. Clearing
// emptied makes the dish's plates available to a finger.
void CookScreen::showPlates(const char* suffix, bool withPotatoRule) {
  pieceSuffix = suffix;
  potatoRule = withPotatoRule;
  playEffect("snd/eft/disk.mp3");
  leaveStage(bottle, 1.0f);
  leaveStage(shaker, 1.0f);
  leaveStage(tray, 1.0f);
  for (int i = 0; i < ingredientCount; ++i) {
    const int id = dishIngredients[level][i];
    eng::ImageView* plate = plates[i];
    emptied[i] = 0;
    plate->setOpacity(0);
    plate->setVisible(true);
    plate->runAction(eng::sequence(eng::delay(1.0f), eng::fadeIn(0.5f)));
    // The egg has one picture for plate and food together, shrunk to 0.4, so no loose pieces are
    // scattered on it.
    if (id == kEggId) {
      plate->loadTexture("picTinker/cut/cut_eggpot_OK.vexth");
      plate->setScale(0.4f);
      continue;
    }
    for (int j = 0; j < kPiecesPerPlate; ++j) {
      auto piece = eng::Sprite::create(piecePicture(id, j));
      const float x = static_cast<float>(90 + randomBelow(60));
      const float y = static_cast<float>(60 + randomBelow(60));
      piece->setPosition(x, y);
      piece->setRotation(static_cast<float>(randomBelow(360)));
      const float sx = static_cast<float>(6 + randomBelow(3)) * 0.1f;
      const float sy = static_cast<float>(5 + randomBelow(4)) * 0.1f;
      piece->setScale(sx, sy);
      plate->addChild(std::move(piece), kPlatePieceZ);
    }
    // The plate fades in with its food from the start.
    plate->setOpacity(0);
    plate->runAction(eng::fadeIn(1.5f));
  }
}

// Empties plate p into the pan. New sprites replace the ones on the plate, fly in and are
// remembered in pieces, where the later tosses find them. showPlates must have run, as it sets the
// suffix and the potato rule that piecePicture reads.
void CookScreen::tipIn(int p) {
  const int id = dishIngredients[level][p];
  eng::ImageView* plate = plates[p];
  playEffect("snd/eft/pull_cai.mp3");
  const eng::Vec2 at = pan->position();
  const float top = at.y + pan->contentSize().height / 2;
  if (id == kEggId) {
    plate->loadTexture("picTinker/cut/cut_eggpot1.vexth");
    const float x = static_cast<float>(75 + randomBelow(150));
    auto egg = eng::Sprite::create("picTinker/fry/egg.vexth");
    egg->setPosition(x, top);
    egg->setOpacity(0);
    eng::Sprite* shown = pan->addChild(std::move(egg), kPlatePieceZ);
    const float y = static_cast<float>(75 + randomBelow(150));
    // A fade of 0.1 s and a fall of 0.5 s bring eggOver at 0.6 s, just when the egg's pieces,
    // moving on the same timing, reach their places. In the wok they travel hidden until then.
    auto pour = eng::sequence(eng::fadeIn(0.1f), eng::moveTo(0.5f, {x, y}), eng::call([this, p] { eggOver(p); }));
    shown->runAction(wokEgg() ? std::move(pour) : eng::sequence(std::move(pour), eng::fadeOut(0.1f)));
  }
  plate->setPosition(at.x + plate->contentSize().width / 2, top);
  pan->setVisible(true);
  emptied[p] = 1;
  plate->removeAllChildren();
  for (int j = 0; j < kPiecesPerPlate; ++j) {
    auto piece = eng::Sprite::create(piecePicture(id, j));
    const float tx = static_cast<float>(75 + randomBelow(150));
    const float ty = static_cast<float>(75 + randomBelow(150));
    piece->setPosition(tx, top);
    piece->setOpacity(0);
    float turn = 0;
    if (id == kEggId && wokEgg()) {
      piece->setVisible(false);
    } else {
      const float sx = static_cast<float>(6 + randomBelow(3)) * 0.1f;
      const float sy = static_cast<float>(5 + randomBelow(4)) * 0.1f;
      piece->setScale(sx, sy);
      turn = static_cast<float>(randomBelow(360));
    }
    eng::Sprite* shown = pan->addChild(std::move(piece), pieceZ());
    pieces[p][j] = shown;
    shown->runAction(eng::sequence(eng::fadeIn(0.1f), eng::spawn(eng::rotateBy(0.5f, turn), eng::moveTo(0.5f, {tx, ty}))));
  }
  plateCarries[p].sendHome();
  // emptied[p] is already set, so only the last plate of the dish gets past this loop. The 0.8 s
  // wait outlasts the 0.6 s flight, so the pieces have landed before the step changes.
  for (int i = 0; i < ingredientCount; ++i) {
    if (emptied[i] == 0) return;
  }
  scheduleOnce([this](float dt) { cailiaoOver(dt); }, 0.8f, "cailiaoOver");
}

void CookScreen::eggOver(int plate) {
  for (eng::Sprite* piece : pieces[plate]) {
    if (piece != nullptr) piece->setVisible(true);
  }
}

// --- Stirring -----------------------------------------------------------------------------------

void CookScreen::stir(const eng::Touch& touch) {
  if (stirCounter == kStirHalfway || stirCounter >= kStirDone) return;
  toolCarry.follow(touch);
  // The tip and the inside's box, both in the inside's parent space.
  const eng::Vec2 tip = pan->parent()->convertToNodeSpace(tool->convertToWorldSpace(toolTip->position()));
  if (!pan->boundingBox().contains(tip)) {
    toolCarry.stepBack();  // the tip stays in the wok
    return;
  }
  ++stirCounter;
  if (stirCounter % kTossEvery == 1) {
    fanChao();
    afterToss();
  }
  if (stirCounter == kStirDone) {
    stirredDone();
  } else if (stirCounter == kStirHalfway) {
    stirredHalfway();
  }
}

// Opacity drops to 0 before the stirrer is made visible; the other way round it could flash up
// fully drawn before its fade.
void CookScreen::beginStirring(const char* sound) {
  tool->setOpacity(0);
  tool->setVisible(true);
  tool->runAction(eng::fadeIn(0.5f));
  pan->setVisible(true);
  pan->setScale(1.1f);
  pan->setOpacity(255);
  playEffect(sound);
}

// The first toss changes the egg pieces with even j, the second those with odd j, and later tosses
// leave the egg's pictures alone. The random z-order replaces the one the pieces were added with,
// which reshuffles what lies on top.
void CookScreen::fanChao() {
  playEffect("snd/eft/chao.mp3");
  pan->runAction(eng::rotateBy(0.5f, static_cast<float>(randomBelow(60))));
  for (int i = 0; i < ingredientCount; ++i) {
    const bool egg = dishIngredients[level][i] == kEggId;
    for (int j = 0; j < kPiecesPerPlate; ++j) {
      eng::Sprite* piece = pieces[i][j];
      if (piece == nullptr) continue;
      if (egg && tossCounter < 2 && j % 2 == tossCounter) {
        piece->setTexture(assetPath("picTinker/cut/cut_eggcookb%i.vexth", randomBelow(2)));
      }
      piece->setLocalZOrder(randomBelow(10));
      piece->runAction(eng::rotateBy(0.5f, static_cast<float>(randomBelow(60))));
    }
  }
  ++tossCounter;
}

// --- Soy sauce, slicks, smoke -------------------------------------------------------------------

void CookScreen::tiaoweiOver() {
  static constexpr std::uint8_t kSauceOpacity[kDropsPerPour] = {60, 80, 100};
  if (dropCounter == 0) {
    auto sauce = eng::Sprite::create("picTinker/fry/jy_bg.vexth");
    sauce->setPosition(pan->contentSize().width / 2, pan->contentSize().height / 2);
    sauceLayer = pan->addChild(std::move(sauce), kSauceZ);
    pan->setRotation(-pan->rotation());
  }
  sauceLayer->setOpacity(kSauceOpacity[dropCounter]);
  ++dropCounter;
  if (dropCounter < kDropsPerPour) return;
  bottleCarry.sendHome();
  ++stirCounter;  // 200 becomes 201: the stirrer moves again
  scheduleOnce([this](float dt) { tiaoweiOverII(dt); }, 0.6f, "tiaoweiOverII");
}

// A pan 300 wide gives half = 150, so x and y start at 75 and spread by less than 150, which keeps
// the slick around the middle. Both axes go by the width. The animation has no end, so each call
// leaves one more slick in the pan.
void CookScreen::addYouHua() {
  std::vector<std::string> frames;
  for (int i = 1; i <= 4; ++i) frames.push_back(slickPrefix() + std::to_string(i) + ".vexth");
  auto slick = eng::Sprite::create(frames.front());
  // A missing inside picture has no width: the slick then sits at its corner.
  const int half = static_cast<int>(pan->contentSize().width * 0.5f);
  if (half > 0) {
    const float x = static_cast<float>(half / 2 + randomBelow(half));
    const float y = static_cast<float>(half / 2 + randomBelow(half));
    slick->setPosition(x, y);
  }
  eng::Sprite* shown = pan->addChild(std::move(slick), 0);
  shown->runAction(eng::repeatForever(eng::animate(eng::Animation::fromFiles(frames, 0.05f, true))));
}

void CookScreen::addSmoke() {
  std::unique_ptr<ArmatureModel> smoke = ArmatureModel::create(ArmatSmoke);
  if (!smoke) return;
  smoke->setScale(0.5f);
  const int width = static_cast<int>(pan->contentSize().width);
  // Keeps randomBelow from being given an empty range when the pan has no picture.
  if (width > 0) {
    const float x = static_cast<float>(randomBelow(width));
    const float y = static_cast<float>(randomBelow(width));
    smoke->setPosition(x, y);
  }
  ArmatureModel* shown = pan->addChild(std::move(smoke), 0);
  shown->stopAndPlay(randomBelow(2) == 0 ? "smoke1" : "smoke2");
}

void CookScreen::goEat(float) { openScreen("UICustomEat", level, eng::tileFade(0.8f)); }

// The answer is an empty move while something is held or this step's pour is under way, as
// onTouchBegan would refuse a new object then. For plates it picks the first one not yet emptied,
// in the order in which onTouchBegan tries them.
ChildMove CookScreen::childMove() const {
  if (pan == nullptr || held != Claim::Nothing || pourStep == step) return {};
  const eng::Vec2 inside = worldCentre(*pan);
  switch (claimFor(step)) {
    case Claim::OilBottle:
    case Claim::SoyBottle:
      return bottle != nullptr ? ChildMove::drag(worldCentre(*bottle), inside) : ChildMove{};
    case Claim::Shaker:
      return shaker != nullptr ? ChildMove::drag(worldCentre(*shaker), inside) : ChildMove{};
    case Claim::Plate:
      for (int i = 0; i < ingredientCount; ++i) {
        if (emptied[i] == 0 && plates[i] != nullptr) return ChildMove::drag(worldCentre(*plates[i]), inside);
      }
      return {};
    case Claim::Stirrer: {
      if (tool == nullptr) return {};
      // The finger's circle sits where it keeps the tip, not the grip, inside.
      const eng::Vec2 grab = worldCentre(*tool);
      // With the tool's centre at (500, 400) and the tip at (420, 300) the offset is (80, 100);
      // moving the circle's centre by that much lets the tip go round the pan's centre. A pan 300
      // wide gives a radius of 45.
      const eng::Vec2 tipOffset = toolTip != nullptr ? grab - worldCentre(*toolTip) : eng::Vec2{};
      return ChildMove::stir(grab, inside + tipOffset, pan->boundingBox().size.width * 0.15f);
    }
    case Claim::Nothing: break;
  }
  return {};
}
