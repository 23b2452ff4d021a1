/*
 * Holds the state that outlives a screen, and helpers the screens share. The first sharedGameData
 * call creates the object and loads it from the settings store, or fills in first-start values;
 * after that the setters change memory only, and Doflush carries the values to the store. The host
 * calls fall back step by step: showAd to ExitGame, and ExitGame to ending the main loop.
 */
#include "core/game_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/asset_path.h"
#include "core/host_bridge.h"
#include "core/snow_fall.h"
#include "core/sound_manager.h"
#include "engine/action.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/widget.h"

// The position is the ingredient id that the dish table uses: dish 2 lists 25 and 7, tomato and
// egg. Reordering the names would change every dish, so the order must stay.
const char kIngredientNames[kIngredientCount][50] = {
    "bean",   "cabbage", "cauliflower", "chicken", "colorpepper", "corn",      "cucumber",
    "egg",    "eggplant", "garlic",     "laver",   "mushroom",    "onion",     "pakchoi",
    "peanut", "peas",    "pepper",      "pork",    "potato",      "pumpkin",   "redradish",
    "shrimp", "spareribs", "ternip",    "tofu",    "tomato",
};

// Rows follow the ArmatType values, so row 3 is "eYu" for ArmatEYu. The last two have no name and
// no enumerator.
const ArmatKind kArmatKinds[kArmatKindCount] = {
    {"lihua", 1}, {"tinker", 1}, {"smoke", 1}, {"eYu", 1}, {"bear", 1},
    {"giraffa", 1}, {"rabit", 1}, {"monkey", 1}, {"", 1}, {"", 1},
};

// Atomic because peek may be called from another thread than the one that creates or purges the
// object.
std::atomic<GameData*> GameData::instance_{nullptr};

namespace {

void endMainLoop() { eng::director().end(); }

}  // namespace

GameData* GameData::sharedGameData() {
  eng::logDebug("GameData::sharedGameData");
  GameData* data = instance_.load(std::memory_order_acquire);
  if (data == nullptr) {
    data = new GameData();
    // Published before init, so a sharedGameData call made during the load gets this object and
    // does not create another.
    instance_.store(data, std::memory_order_release);
    data->init();
  }
  return data;
}

// The pointer is cleared before the delete, and deleting null does nothing, so a repeated purge is
// harmless. Changes not yet written by Doflush are lost.
void GameData::purge() { delete instance_.exchange(nullptr); }

GameData* GameData::peek() { return instance_.load(std::memory_order_acquire); }

void GameData::init() {
  eng::Settings& store = eng::Settings::shared();
  if (store.has("isFirstTime") && !store.isBool("isFirstTime")) {
    // A flag of the wrong type reads as a first start, which resets every value: the old file
    // is kept beside, as a corrupt one is, before anything is written over it.
    store.setAsideAndForget("holds an \"isFirstTime\" that is not true or false");
  }
  isFirstTime = store.getBool("isFirstTime", true);
  eng::logInfo("GameData: isFirstTime=%d", isFirstTime ? 1 : 0);
  if (isFirstTime) {
    // Cleared before Doflush writes it, so the next start finds false and takes the loading
    // branch; reset leaves this flag alone.
    isFirstTime = false;
    reset();
    // Runs before dlvl and dlvl_pos get their 3 and 2 below, so the store first receives the zeros
    // from reset.
    Doflush();
  } else {
    isloop = store.getInt("isloop");
    taskFinished = store.getInt("taskFinished");
    highScore = store.getInt("highScore");
    scoreList = store.getString("scoreList");
    lastLoadDate = store.getString("lastLoadDate");
    continueLoginDay = store.getInt("continueLoginDay");
    dlvl_pos = store.getInt("dlvl_pos");
    dlvl = store.getInt("dlvl");
    setBackGroundMusic(store.getBool("backGroundMusic"));
    sound = store.getBool("sound");
    eng::logDebug("GameData: levelStatus=%s", store.getString("levelStatus").c_str());
    eng::logDebug("GameData: levelSubSarts=%s", store.getString("levelSubSarts").c_str());
  }
  // Every load moves these on; they reach the store with the next Doflush.
  dlvl = 3;
  dlvl_pos = 2;
}

void GameData::Doflush() {
  eng::Settings& store = eng::Settings::shared();
  store.setBool("isFirstTime", isFirstTime);
  store.setInt("isloop", isloop);
  store.setInt("taskFinished", taskFinished);
  store.setInt("highScore", highScore);
  store.setString("lastLoadDate", lastLoadDate);
  store.setInt("continueLoginDay", continueLoginDay);
  store.setBool("backGroundMusic", getBackGroundMusic());
  store.setBool("sound", sound);
  store.setInt("dlvl_pos", dlvl_pos);
  store.setInt("dlvl", dlvl);
  store.flush();
}

// currentCustomer and currentDish keep their values, since they belong to the running process and
// not to the store.
void GameData::reset() {
  dlvl_pos = 0;
  isloop = 0;
  dlvl = 0;
  taskFinished = 1;
  highScore = 0;
  scoreList.clear();
  lastLoadDate.clear();
  continueLoginDay = 0;
  setBackGroundMusic(true);
  sound = true;
}

bool GameData::saveIntArray(std::span<const int> values, std::string_view key) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += std::to_string(values[i]);
  }
  eng::Settings& store = eng::Settings::shared();
  // The log's %s needs a terminated string, which a string_view does not promise.
  std::string name(key);
  store.setString(key, text);
  eng::logDebug("GameData: saved %s=%s", name.c_str(), text.c_str());
  eng::logDebug("GameData: read back %s=%s", name.c_str(), store.getString(key).c_str());
  return true;
}

std::vector<int> GameData::getIntArray(std::string_view text) {
  // Zero-filled, with at most 399 bytes copied, so the last byte stays zero and ends the scan
  // below even for a longer text.
  char buffer[400] = {};
  std::memcpy(buffer, text.data(), std::min(text.size(), sizeof buffer - 1));
  std::vector<int> values;
  for (const char* field = buffer; *field != '\0';) {
    std::size_t length = std::strcspn(field, ",");
    // "3,,x,12" gives 3, 0, 12: the empty field has length 0 and is skipped, while atoi turns "x"
    // into 0.
    if (length > 0) values.push_back(std::atoi(std::string(field, length).c_str()));
    field += length;
    if (*field == ',') ++field;
  }
  return values;
}

std::string GameData::getDate() {
  std::time_t seconds = static_cast<std::time_t>(eng::clock::currentTimeSeconds());
  std::tm local{};
  // localtime_r fills the caller's struct, not a buffer shared with other callers.
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y_%m_%d", &local);
  return text;
}

void GameData::showAd(int code) {
  eng::logInfo("GameData::showAd %d", code);
  if (!HostBridge::info(code)) {
    eng::logWarn("jni-java: info method not exist!");
    ExitGame();
  }
}

void GameData::ExitGame() {
  if (!HostBridge::backButtonClicked()) {
    eng::logWarn("jni-java: backButtonClicked method not exist!");
    endMainLoop();
  }
}

void GameData::AddNodeX(eng::Node* node, float f) {
  if (node == nullptr) return;
  // At a visible width of 1136 and f 0.5 the shift is (1136 - 960) * 0.5 = 88 points. It is added
  // to the present position, so a second call moves the node again.
  float shift = (eng::director().visibleSize().width - eng::Director::kDesignWidth) * f;
  node->setPosition(node->positionX() + shift, node->positionY());
}

void GameData::DoScale(eng::Node* node, float f) {
  // The scale at the time of the call becomes the pulse's resting size: from 1.0 with f 1.1 it
  // swings between 1.0 and 1.1. The node must not be null here.
  float s = node->scale();
  node->runAction(eng::repeatForever(eng::sequence(eng::scaleTo(0.9f, s * f), eng::scaleTo(0.9f, s))));
}

eng::Vec2 GameData::get4sPoint(eng::Vec2 point, eng::Size frameSize, float offset) {
  // The frame's width at a 540-point height, truncated.
  int width = static_cast<int>(frameSize.width * eng::Director::kDesignHeight / frameSize.height);
  // A 960x640 frame gives 810 and is shifted; 1136x640 gives 958 and keeps its x. The height must
  // not be zero.
  if (width <= 850) point.x -= offset;
  return point;
}

void GameData::copyArry(const int (*source)[2], int (*target)[2], int rowCount, int columnCount) {
  for (int row = 0; row < rowCount; ++row) {
    // The cap at 2 keeps a larger columnCount inside the row. Rows are not checked, so both arrays
    // need at least rowCount of them.
    for (int column = 0; column < columnCount && column < 2; ++column) target[row][column] = source[row][column];
  }
}

void GameData::refreshMusicSts(bool toggle, eng::Button* button, const char* musicPath) {
  // Without toggle the present setting is only applied to the button and the music, and nothing is
  // written.
  if (toggle) {
    setBackGroundMusic(!getBackGroundMusic());
    Doflush();
  }
  SoundManager* manager = SoundManager::sharedSoundManager();
  if (getBackGroundMusic()) {
    if (button != nullptr) button->loadTextureNormal("comm/musicOn.vexth");
    manager->playBackgroundMusic(musicPath);
  } else {
    if (button != nullptr) button->loadTextureNormal("comm/musicOff.vexth");
    manager->stopBackgroundMusic();
  }
}

void GameData::showSnowParticle(eng::Node* layer, const char* texturePath) {
  if (layer == nullptr) return;
  // Life 3 s (variance 1 s), gravity (0, -10), speed 130 (variance 30), rate total / life.
  std::unique_ptr<SnowFall> snow = SnowFall::create(texturePath);
  // The position has to be set before the move below, which leaves snow empty.
  snow->setPosition(snow->positionX(), snow->positionY() - 40);
  layer->addChild(std::move(snow), 210);
}

void GameData::PlayFanyici(int first, int second, float /*ignored*/) {
  // The temporary path string lives until the whole statement ends, so the pointer holds during
  // the call. 2 and 5 give "snd/ci/2-5.mp3".
  SoundManager::sharedSoundManager()->playEffectSound(assetPath("snd/ci/%i-%i.mp3", first, second).c_str());
}
