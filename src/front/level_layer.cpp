/*
 * Builds the whole scene in init, then lets one action sequence on the customer's node call the
 * steps in order, with named layer timers for shorter follow-ups. The row and dish it picks go
 * into the shared GameData, and the dish number is also passed to the next screen. Door leaves,
 * stool and figures may be missing and are checked before use. The steps use guestNode, talkBox
 * and dishPicture unchecked, so init must set all three before the sequence starts.
 */
#include "front/level_layer.h"

#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "core/asset_path.h"
#include "core/dish_table.h"
#include "core/game_data.h"
#include "core/random.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/transition.h"

namespace {

constexpr int kDoorLeftTag = 1;
constexpr int kDoorRightTag = 2;
constexpr int kSeatTag = 3;
constexpr int kCounterFrontTag = 4;
constexpr int kRoomPieceTag = 713;
constexpr int kTinkerPlaceTag = 674;
constexpr int kCustomerStartTag = 727;

// Above every other z-order set here; the highest of those is the counter front's 5.
constexpr int kTinkerZ = 1111;
constexpr float kTinkerScale = 0.5f;
constexpr float kFarScale = 0.425f;   // the customer outside, far from us
constexpr float kNearScale = 0.85f;   // at the counter, twice as big
constexpr float kSeatOffsetX = 40;    // the customer sits this far right of the stool's place

void playEffect(const std::string& path) { SoundManager::sharedSoundManager()->playEffectSound(path.c_str()); }

// The null check lets the visit keep its timing when a figure could not be made.
void play(ArmatureModel* figure, const std::string& movement) {
  if (figure != nullptr) figure->stopAndPlay(movement.c_str());
}

// randomBelow(3) yields 0..2, so the result is "talk1", "talk2" or "talk3".
std::string randomTalk() { return "talk" + std::to_string(randomBelow(3) + 1); }

}  // namespace

// The row number is stored in GameData::currentCustomer and read again by the meal screen, so row
// order is shared between both screens. Each talkCount must match the talk movements its figure
// has: the bear's 4 allows talk1 to talk4.
const LevelLayer::Customer LevelLayer::kCustomers[kCustomerCount] = {
    {ArmatEYu, 1}, {ArmatBear, 4}, {ArmatGiraffa, 1}, {ArmatRabit, 1}, {ArmatMonkey, 1},
};

std::vector<std::string> LevelLayer::readAheadPictures() {
  std::vector<std::string> sheets = GameData::armatPictures(ArmatTinker);
  for (const Customer& c : kCustomers)
    for (std::string& sheet : GameData::armatPictures(c.kind)) sheets.push_back(std::move(sheet));
  // The bubble belongs to no figure, so it is added by name.
  sheets.push_back("picTinker/caipu/order_talkbox.vexth");
  return sheets;
}

std::unique_ptr<eng::Node> LevelLayer::createGuest(int customer, ArmatureModel** figure) {
  ENG_ASSERT(customer >= 0 && customer < kCustomerCount, "a customer is a row of the customer table");
  *figure = nullptr;
  auto made = ArmatureModel::create(kCustomers[customer].kind);
  if (made == nullptr) return eng::Node::create();
  made->stopAndPlay("walk");
  *figure = made.get();
  // The move hands over ownership only; the object stays where it is, so *figure remains valid as
  // long as the returned node lives.
  return made;
}

std::unique_ptr<eng::Scene> LevelLayer::createScene() { return sceneOf<LevelLayer>(); }

std::unique_ptr<LevelLayer> LevelLayer::create() { return makeLayer(&LevelLayer::init); }

void LevelLayer::init() {
  // The frame: ad 1002 first, effects stopped, back key, layout centred, music stopped, the home
  // and music buttons (the music picture only: no music plays here).
  initFrame(kFrame);
  prefetchScreen("GameSelect");  // where the visit leads, read while the customer walks in
  GameData* data = GameData::sharedGameData();
  SoundManager* sound = SoundManager::sharedSoundManager();

  doorLeft = eng::findWidget(root, kDoorLeftTag);
  doorRight = eng::findWidget(root, kDoorRightTag);
  seat = eng::findWidget(root, kSeatTag);
  counterFront = eng::findWidget(root, kCounterFrontTag);
  auto onDoor = [this](eng::Widget* sender, eng::TouchEventType type) { imgClickCallback(sender, type); };
  for (eng::Widget* leaf : {doorLeft, doorRight}) {
    if (leaf == nullptr) continue;
    // The leaves' 3 fits the customer's path: 0 outside, 2 while coming in, still behind the
    // leaves, and 4 when seated, between the stool's 3 and the counter front's 5.
    leaf->setLocalZOrder(3);
    leaf->setTouchEnabled(true);
    leaf->addTouchEventListener(onDoor);
  }
  // Recorded before anything moves, because closeDoor returns the leaves to these exact places.
  if (doorLeft != nullptr) doorLeftHome = doorLeft->position();
  if (doorRight != nullptr) doorRightHome = doorRight->position();
  if (seat != nullptr) seat->setLocalZOrder(3);
  if (counterFront != nullptr) counterFront->setLocalZOrder(5);
  if (eng::Widget* piece = eng::findWidget(root, kRoomPieceTag)) piece->setLocalZOrder(2);
  seedRandomFromClock();

  // The tinker, at its place.
  eng::Vec2 tinkerAt;
  if (eng::Widget* place = eng::findWidget(root, kTinkerPlaceTag)) {
    place->setVisible(false);
    tinkerAt = place->position();
  }
  if (auto figure = ArmatureModel::create(ArmatTinker)) {
    figure->stopAndPlay("walk");
    figure->setScale(kTinkerScale);
    figure->setPosition(tinkerAt);
    tinker = root->addChild(std::move(figure), kTinkerZ);
  }

  // This visit's customer, outside, facing the door (mirrored).
  customer = randomBelow(kCustomerCount);
  // Saved for the meal screen, which must seat the same customer.
  data->currentCustomer = customer;
  data->Doflush();
  eng::Vec2 startAt;
  if (eng::Widget* place = eng::findWidget(root, kCustomerStartTag)) {
    place->setVisible(false);
    startAt = place->position();
  }
  std::unique_ptr<eng::Node> figure = createGuest(customer, &guest);
  figure->setScale(-kFarScale, kFarScale);
  figure->setPosition(startAt);
  guestNode = root->addChild(std::move(figure), 0);

  // The speech bubble, its tail (bottom-right corner) beside the customer's head; it moves and
  // scales with the customer.
  const eng::Size guestSize = guestNode->contentSize();
  auto bubble = eng::Sprite::create("picTinker/caipu/order_talkbox.vexth");
  bubble->setAnchorPoint({1, 0});
  // In the customer's own unscaled space: a figure 200 wide and 300 high puts the tail at (-100,
  // 150). The bubble is first shown after sitDowm has made the x scale positive, so neither it nor
  // the dish picture appears mirrored.
  bubble->setPosition(-0.5f * guestSize.width, 0.5f * guestSize.height);
  bubble->setVisible(false);
  talkBox = guestNode->addChild(std::move(bubble));
  dish = 0;
  auto picture = eng::Sprite::create(assetPath("picTinker/caipu/%i.vexth", dish));
  const eng::Size boxSize = talkBox->contentSize();
  picture->setPosition(boxSize.width / 2, boxSize.height / 2);
  picture->setScale(LevelLayer::kDishInBubbleScale);
  dishPicture = talkBox->addChild(std::move(picture));

  // The visit.
  const eng::Vec2 doorAt{(doorLeftHome.x + doorRightHome.x) / 2, doorLeftHome.y};
  // Without a stool the customer walks back to its starting point.
  const eng::Vec2 seatAt = seat != nullptr ? seat->position() + eng::Vec2{kSeatOffsetX, 0} : startAt;
  // The sequence belongs to the customer, a child of this layer: it cannot outlive the layer.
  guestNode->runAction(eng::sequence(
      eng::moveTo(1.8f, doorAt), eng::call([this] { openDoor(); }), eng::delay(0.5f), eng::call([this] { comeIn(); }),
      eng::spawn(eng::moveTo(2.2f, seatAt), eng::scaleTo(2.2f, -kNearScale, kNearScale)),
      eng::call([this] { closeDoor(); }), eng::call([this] { sitDowm(); }), eng::delay(2.3f),
      eng::call([this] { sayEat(); }), eng::delay(4.3f), eng::call([this] { sayGo(); })));
  sound->playEffectSound("snd/eft/walk.mp3");

  // The tinker's greeting.
  seedRandomFromClock();
  sound->stopAllEffectSound();
  tinkerSays("snd/order/o%i.wav");
}

// voiceFormat needs one %i. The calls come at 0, 4.5 and 11.1 s, so each 2 s goIdle timer has run
// out before the next begins.
void LevelLayer::tinkerSays(const char* voiceFormat) {
  play(tinker, randomTalk());
  playEffect(assetPath(voiceFormat, randomBelow(2)));
  scheduleOnce([this](float t) { goIdle(t); }, 2.0f, "goIdle");
}

// Both leaves slide by the left one's width, in opposite directions; if either is missing, neither
// moves.
void LevelLayer::openDoor() {
  playEffect("snd/eft/opendoor.mp3");
  if (doorLeft == nullptr || doorRight == nullptr) return;
  const float w = doorLeft->contentSize().width;
  doorLeft->runAction(eng::moveBy(0.5f, {-w, 0}));
  doorRight->runAction(eng::moveBy(0.5f, {w, 0}));
}

void LevelLayer::comeIn() {
  playEffect("snd/eft/walk.mp3");
  guestNode->setLocalZOrder(2);
}

// Moves to absolute positions, so it also suits a leaf that never opened. The slide does not hold
// up the sequence: sitDowm follows at once.
void LevelLayer::closeDoor() {
  playEffect("snd/eft/opendoor.mp3");
  if (doorLeft != nullptr) doorLeft->runAction(eng::moveTo(0.5f, doorLeftHome));
  if (doorRight != nullptr) doorRight->runAction(eng::moveTo(0.5f, doorRightHome));
}

// The walk ends at x scale -0.85; setting +0.85 in one step flips the figure without squeezing it
// through zero width.
void LevelLayer::sitDowm() {
  play(guest, "idle");
  guestNode->setScaleX(kNearScale);  // turns round to face the tinker
  guestNode->setLocalZOrder(4);      // in front of the stool, behind the counter's front
  // Must come before tinkerSays, or it would cut off the voice started there.
  SoundManager::sharedSoundManager()->stopAllEffectSound();
  tinkerSays("snd/order/want%i.wav");
}

void LevelLayer::sayEat() {
  GameData* data = GameData::sharedGameData();
  // The first order since the start is a random dish; every later one the next in turn.
  const int next = data->currentDish == -1 ? randomBelow(kDishCount) : data->currentDish + 1;
  // Wraps after the last dish: 7 + 1 = 8 becomes 0.
  dish = next % kDishCount;
  data->currentDish = dish;
  data->Doflush();
  play(guest, "talk" + std::to_string(randomBelow(kCustomers[customer].talkCount) + 1));
  playEffect(assetPath("snd/dw/want%i.wav", randomBelow(2) + 1));
  scheduleOnce([this](float t) { sayEatII(t); }, 1.8f, "sayEatII");
}

// The picture is the bubble's child and appears with it; the texture changes in the same call, so
// the initial dish 0 is not seen first.
void LevelLayer::sayEatII(float) {
  talkBox->setVisible(true);
  dishPicture->setTexture(assetPath("picTinker/caipu/%i.vexth", dish));
  playEffect(assetPath("snd/caipu/%i.wav", dish));
}

// The tinker is back to walking at 2 s, before the screen changes at 2.83 s.
void LevelLayer::sayGo() {
  play(guest, "idle");
  tinkerSays("snd/order/go%i.wav");
  schedule([this](float t) { goChufang(t); }, 2.83f, "goChufang");
}

void LevelLayer::goIdle(float) { play(tinker, "walk"); }

void LevelLayer::goChufang(float) {
  GameData::showAd(1001);
  openScreen("GameSelect", dish, eng::tileFade(0.8f));
}

void LevelLayer::menuCloseCallback(eng::Widget* sender, eng::TouchEventType type) {
  // The class name is required: btnCallback is overridden to call this method, so an unqualified
  // call would recurse without end.
  ScreenLayer::btnCallback(sender, type);
}

void LevelLayer::imgClickCallback(eng::Widget* sender, eng::TouchEventType type) {
  // Logs once per completed tap, not for each touch phase.
  if (type != eng::TouchEventType::Ended) return;
  eng::logInfo("order counter: door leaf %d touched", sender->tag());
}
