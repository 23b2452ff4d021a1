#include "front/ui_custom_eat.h"

#include <string>

#include "app/screen_registry.h"
#include "core/asset_path.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/transition.h"
#include "front/level_layer.h"

namespace {

constexpr int kGuestPlaceTag = 1;
constexpr int kNextButtonTag = 3;
constexpr int kTinkerPlaceTag = 674;
constexpr int kPlateTag = 200;
constexpr int kBowlTag = 201;
constexpr int kFoodTag = 5;
constexpr int kTopTag = 6;

constexpr float kTinkerScale = 0.4f;
constexpr int kTinkerZ = 1111;
constexpr float kGuestScale = 0.95f;
constexpr float kGuestOffsetX = 50;  // the customer sits this far right of its place
constexpr int kNextButtonZ = 12234;
constexpr int kPotatoId = 18;
constexpr int kPotatoDish = 3;  // potato with pork: the potato in chunks, sticks and wedges
constexpr int kSmallPiecesDish = 7;

void play(ArmatureModel* figure, const std::string& movement) {
  if (figure != nullptr) figure->stopAndPlay(movement.c_str());
}

void playEffect(const std::string& path) { SoundManager::sharedSoundManager()->playEffectSound(path.c_str()); }

}  // namespace

std::unique_ptr<eng::Scene> UICustomEat::createScene(int dish) { return sceneOf<UICustomEat>(dish); }

std::unique_ptr<UICustomEat> UICustomEat::create(int dish) { return makeLayer(&UICustomEat::init, dish); }

void UICustomEat::init(int requested) {
  // Without a dish no container would be chosen and no food laid out.
  const int chosen = requested >= 0 && requested < kDishCount ? requested : 0;
  if (chosen != requested) eng::logWarn("meal: level %d is no dish; showing dish 0", requested);
  // The frame: effects stopped, back key, layout centred, random seeded, music stopped, the home
  // and music buttons (the music picture only: no music plays here).
  initFrame(kFrame, chosen);
  dish = chosen;
  ingredientCount = dishIngredientCount[dish];
  for (int i = 0; i < ingredientCount; ++i) ingredientIds[i] = dishIngredients[dish][i];
  isSoup = !dishIsFried(dish);

  if (eng::Widget* place = eng::findWidget(panel, kGuestPlaceTag)) place->setLocalZOrder(0);
  nextButton = eng::findWidget(panel, kNextButtonTag);
  if (nextButton != nullptr) {
    nextButtonHome = nextButton->position();
    nextButton->setScale(0);
    // Connected, but it takes no tap until it pops out when the plate is empty.
    nextButton->setTouchEnabled(false);
    nextButton->addTouchEventListener(
        [this](eng::Widget* sender, eng::TouchEventType type) { menuCloseCallback(sender, type); });
  }
  findDishContainer();

  // The tinker, at its place, in front of everything in the room.
  eng::Vec2 tinkerAt;
  if (eng::Widget* place = eng::findWidget(panel, kTinkerPlaceTag)) {
    place->setVisible(false);
    tinkerAt = place->position();
  }
  if (auto figure = ArmatureModel::create(ArmatTinker); figure != nullptr && panel != nullptr) {
    figure->stopAndPlay("walk");
    figure->setScale(kTinkerScale);
    figure->setAnchorPoint({0.5f, 0});
    figure->setPosition(tinkerAt);
    tinker = panel->addChild(std::move(figure), kTinkerZ);
  }

  // The customer who ordered the dish, at its chair, still facing the way it came (mirrored).
  customer = GameData::sharedGameData()->currentCustomer;
  eng::Vec2 guestAt;
  if (eng::Widget* place = eng::findWidget(panel, kGuestPlaceTag)) guestAt = place->position();
  guestAt.x += kGuestOffsetX;
  std::unique_ptr<eng::Node> figure = LevelLayer::createGuest(customer, &guest);
  figure->setScale(-kGuestScale, kGuestScale);
  figure->setPosition(guestAt);
  eng::Node* parent = panel != nullptr ? static_cast<eng::Node*>(panel) : this;
  guestNode = parent->addChild(std::move(figure), 1);
  guestNode->setLocalZOrder(3);
  // The sequence belongs to the customer, a child of this layer: it cannot outlive the layer.
  guestNode->runAction(eng::sequence(eng::delay(2.0f), eng::call([this] { sitDowm(); }), eng::delay(4.3f),
                                     eng::call([this] { sayEat(); }), eng::delay(2.3f)));

  layOutFood();

  // Served.
  SoundManager::sharedSoundManager()->stopAllEffectSound();
  tinkerSays("snd/eat/manyong.wav");
}

void UICustomEat::findDishContainer() {
  eng::Widget* fried = eng::findWidget(root, kPlateTag);
  eng::Widget* soup = eng::findWidget(root, kBowlTag);
  if (fried != nullptr) fried->setVisible(false);
  if (soup != nullptr) soup->setVisible(false);
  plate = isSoup ? soup : fried;
  if (plate == nullptr) return;
  plate->setVisible(true);
  plateFood = eng::getChildWidget(plate, kFoodTag);
  plateTop = eng::getChildWidget(plate, kTopTag);
  if (isSoup) return;  // the bowl keeps the pictures the layout gives it
  // The serving plate, the sauce the food lies in, and the steam over it.
  if (auto* picture = dynamic_cast<eng::ImageView*>(plate)) picture->loadTexture("picTinker/eat/eat_pan0.vexth");
  if (auto* picture = dynamic_cast<eng::ImageView*>(plateFood)) picture->loadTexture("picTinker/eat/eat_pan1.vexth");
  if (auto* picture = dynamic_cast<eng::ImageView*>(plateTop)) picture->loadTexture("picTinker/eat/eat_pan2.vexth");
}

void UICustomEat::layOutFood() {
  if (plateFood == nullptr) return;
  // The pieces lie around plateFood's own position, taken in its own space: its middle when its
  // size is twice its position (as the layout draws it).
  const eng::Vec2 at = plateFood->position();
  const float base = isSoup ? 0.7f : 0.9f;
  for (int i = 0; i < ingredientCount; ++i) {
    const char* name = kIngredientNames[ingredientIds[i]];
    for (int n = 0; n < kPiecesPerIngredient; ++n) {
      const std::string picture =
          dish == kPotatoDish && ingredientIds[i] == kPotatoId
              ? assetPath("picTinker/cut/cut_potatob%i.vexth", randomBelow(3) + 1)
              : assetPath("picTinker/cut/%s%s.vexth", assetPath("cut_%s", name).c_str(), isSoup ? "_soap1" : "x2");
      eng::Sprite* piece = plateFood->addChild(eng::Sprite::create(picture), 1);
      const float x = at.x - 35 + static_cast<float>(randomBelow(70));
      const float y = at.y + 5 + static_cast<float>(randomBelow(15));
      piece->setPosition(x, y);
      piece->setOpacity(255);
      piece->setRotation(static_cast<float>(randomBelow(360)));
      float scaleX = base * static_cast<float>(randomBelow(3) + 3) * 0.1f;
      float scaleY = base * static_cast<float>(randomBelow(3) + 3) * 0.1f;
      if (dish == kSmallPiecesDish) {
        scaleX *= 0.6f;
        scaleY *= 0.6f;
      }
      piece->setScale(scaleX, scaleY);
      piece->setLocalZOrder(randomBelow(10));  // also the bite in which it is eaten
      foodPieces[i][n] = piece;
    }
  }
}

void UICustomEat::tinkerSays(const char* voice) {
  play(tinker, "talk" + std::to_string(randomBelow(3) + 1));
  playEffect(voice);
  scheduleOnce([this](float t) { goIdle(t); }, 2.0f, "goIdle");
}

void UICustomEat::sitDowm() {
  play(guest, "idle");
  guestNode->setScaleX(kGuestScale);  // turns round to face the tinker
  guestNode->setLocalZOrder(1);       // behind the table
  play(guest, "talk" + std::to_string(randomBelow(LevelLayer::kCustomers[customer].talkCount) + 1));
  playEffect(assetPath("snd/dw/go%i.wav", randomBelow(2) + 1));
  scheduleOnce([this](float t) { Eat(t); }, 1.8f, "Eat");
}

void UICustomEat::Eat(float) {
  play(guest, "eat");
  schedule([this](float t) { EatOver(t); }, 0.8f, "EatOver");
}

void UICustomEat::EatOver(float) {
  if (bites >= kBiteCount) return;
  const int threshold = kBiteThresholds[bites];
  for (int i = 0; i < ingredientCount; ++i) {
    for (eng::Sprite* piece : foodPieces[i]) {
      if (piece != nullptr && piece->localZOrder() >= threshold) piece->setVisible(false);
    }
  }
  ++bites;
  if (bites < kBiteCount) return;
  // The plate is empty.
  unschedule("EatOver");
  GameData::sharedGameData()->shaoLihua(this, visibleSize);
  if (plateTop != nullptr) plateTop->setVisible(false);
  play(guest, "idle");
  if (nextButton != nullptr) {
    // It pops out of the customer, and from now on takes a tap.
    nextButton->setLocalZOrder(kNextButtonZ);
    nextButton->setPosition(guestNode->position());
    nextButton->runAction(eng::spawn(eng::scaleTo(0.5f, 1.0f), eng::moveTo(0.5f, nextButtonHome)));
    nextButton->setTouchEnabled(true);
  }
}

void UICustomEat::sayEat() {
  play(guest, "happy");
  playEffect(assetPath("snd/dw/buy%i.wav", randomBelow(2) + 1));
  scheduleOnce([this](float t) { sayGoodBy(t); }, 3.3f, "sayGoodBy");
}

void UICustomEat::sayGoodBy(float) {
  play(guest, "idle");
  play(guest, "talk3");
  tinkerSays("snd/eat/manzou.wav");
  scheduleOnce([this](float t) { goNext(t); }, 3.3f, "goNext");
}

void UICustomEat::goIdle(float) { play(tinker, "walk"); }

void UICustomEat::goNext(float) { openScreen(LevelLayer::kFrame.className, 0, eng::tileFade(0.8f)); }

void UICustomEat::menuCloseCallback(eng::Widget* sender, eng::TouchEventType type) {
  if (type == eng::TouchEventType::Ended && sender->tag() == kNextButtonTag) {
    openScreen(LevelLayer::kFrame.className, 0, eng::horizontalWipe(0.8f));
    return;
  }
  ScreenLayer::btnCallback(sender, type);
}
