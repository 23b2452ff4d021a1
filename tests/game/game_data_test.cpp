// The state store: first start, later loads, what Doflush writes, the int-array text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/snow_fall.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "game_env.h"

namespace {

using GameDataTest = GameEnv;

// Every settings write as "key=value", in order, while alive.
struct StoreWrites {
  // The observer captures this, so the object has to stay where it was built while it is
  // registered. Key and value arrive as views and are copied into one string, so the lines stay
  // readable after the call.
  StoreWrites() {
    eng::Settings::setWriteObserver([this](std::string_view key, std::string_view value) {
      lines.push_back(std::string(key) + "=" + std::string(value));
    });
  }
  // The captured pointer dies with this object, so the observer is taken off before any later
  // settings write can reach it.
  ~StoreWrites() { eng::Settings::setWriteObserver(nullptr); }
  std::vector<std::string> lines;
};

TEST_F(GameDataTest, FirstStartWritesTheDefaultsOnceAndLaterWritesMoveTheLevelsOn) {
  // Must exist before the first sharedGameData call, because the defaults are written during that
  // call.
  StoreWrites writes;
  GameData* data = GameData::sharedGameData();
  // Comparing the whole list pins the order and the count: an extra, missing or repeated write
  // fails.
  EXPECT_EQ(writes.lines, (std::vector<std::string>{"isFirstTime=false", "isloop=0", "taskFinished=1", "highScore=0",
                                                     "lastLoadDate=", "continueLoginDay=0", "backGroundMusic=true",
                                                     "sound=true", "dlvl_pos=0", "dlvl=0"}));
  EXPECT_EQ(data->currentDish, -1);
  EXPECT_EQ(data->currentCustomer, 0);
  EXPECT_TRUE(data->getBackGroundMusic());
  EXPECT_TRUE(data->getSound());

  // The file on disk holds the defaults: a new process reads them back, not first-start again.
  freshProcess();
  // Fetched after freshProcess, so the reads go to the store that was loaded again from the file.
  eng::Settings& store = eng::Settings::shared();
  // The fallback of true makes a missing key fail here, not just a wrong value.
  EXPECT_FALSE(store.getBool("isFirstTime", true));
  EXPECT_TRUE(store.getBool("backGroundMusic"));
  EXPECT_TRUE(store.getBool("sound"));
  EXPECT_EQ(store.getInt("taskFinished"), 1);
  EXPECT_EQ(store.getInt("dlvl"), 0);
  EXPECT_EQ(store.getInt("dlvl_pos"), 0);

  writes.lines.clear();
  data = GameData::sharedGameData();
  EXPECT_TRUE(writes.lines.empty()) << "a later load writes nothing";
  data->Doflush();
  // Nothing here assigns the level fields, so a single Doflush takes the stored pair from 0 and 0
  // to 3 and 2.
  EXPECT_EQ(store.getInt("dlvl"), 3);
  EXPECT_EQ(store.getInt("dlvl_pos"), 2);
  EXPECT_FALSE(store.has("scoreList"));
  EXPECT_FALSE(store.has("levelStatus"));
  EXPECT_FALSE(store.has("levelSubSarts"));
}

// The values set here differ from the first-start ones (isloop 4 against 0, taskFinished 7 against
// 1), so a value lost on the way shows up as its default.
TEST_F(GameDataTest, LaterLoadReadsBackEveryPersistedValue) {
  GameData* data = GameData::sharedGameData();
  data->setBackGroundMusic(false);
  data->setSound(false);
  data->isloop = 4;
  data->setTaskFinished(7);
  data->setHighScore(120);
  data->setLastLoadDate("2026_12_22");
  data->setContinueLoginDay(5);
  data->currentDish = 6;
  data->Doflush();
  // Doflush does not create scoreList, so the test puts it in the store itself and flushes before
  // freshProcess drops what is in memory.
  eng::Settings::shared().setString("scoreList", "1,2,3");
  eng::Settings::shared().flush();

  freshProcess();
  data = GameData::sharedGameData();
  EXPECT_FALSE(data->getBackGroundMusic());
  EXPECT_FALSE(data->getSound());
  EXPECT_EQ(data->isloop, 4);
  EXPECT_EQ(data->getTaskFinished(), 7);
  EXPECT_EQ(data->getHighScore(), 120);
  EXPECT_EQ(data->getLastLoadDate(), "2026_12_22");
  EXPECT_EQ(data->getContinueLoginDay(), 5);
  EXPECT_EQ(data->getScoreList(), "1,2,3");
  EXPECT_EQ(data->dlvl, 3);
  EXPECT_EQ(data->dlvl_pos, 2);
  EXPECT_EQ(data->currentDish, -1) << "the order starts anew with every process";
}

TEST_F(GameDataTest, MissingKeysReadAsTheStoreDefaults) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, bool>> stored;  // bool keys present in the store
    bool music;
    bool sound;
  };
  const Case cases[] = {
      {"empty store is a first start", {}, true, true},
      {"isFirstTime true is a first start", {{"isFirstTime", true}}, true, true},
      {"not first, switches missing: both off", {{"isFirstTime", false}}, false, false},
      {"not first, only sound stored", {{"isFirstTime", false}, {"sound", true}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshProcess();
    // freshProcess clears memory only. The file left by the case before holds isFirstTime=false
    // and both switches on, which would spoil the cases with missing switches. On the first pass
    // there may be no file, and remove then just returns false.
    std::filesystem::remove(dataDir / "settings.json");
    eng::Settings::resetShared();
    // The keys go in before sharedGameData, since GameData reads them as it loads.
    for (const auto& [key, value] : c.stored) eng::Settings::shared().setBool(key, value);
    GameData* data = GameData::sharedGameData();
    EXPECT_EQ(data->getBackGroundMusic(), c.music);
    EXPECT_EQ(data->getSound(), c.sound);
    EXPECT_FALSE(eng::Settings::shared().getBool("isFirstTime", true));
  }
}

TEST_F(GameDataTest, AWrongTypedFirstStartFlagKeepsTheOldFileBesideBeforeTheReset) {
  freshProcess();
  // The flag is text instead of a bool, while the music switch is a valid false. Reading music as
  // true afterwards shows that the rest of the old file was not used either.
  const std::string old = "{\"isFirstTime\": \"no\", \"highScore\": 120, \"backGroundMusic\": false}";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // store is loaded again.
  std::ofstream(dataDir / "settings.json") << old;
  eng::Settings::resetShared();
  GameData* data = GameData::sharedGameData();
  EXPECT_TRUE(data->getBackGroundMusic()) << "a first start";
  std::ifstream kept(dataDir / "settings.json.corrupt-1");
  // Compared byte for byte. If the kept file did not exist, the read would give an empty string
  // and fail.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), old);
  EXPECT_FALSE(eng::Settings::shared().getBool("isFirstTime", true)) << "the new file is written";
}

TEST_F(GameDataTest, ResetPutsFirstStartValuesInMemoryOnly) {
  GameData* data = GameData::sharedGameData();
  data->setBackGroundMusic(false);
  data->setHighScore(9);
  data->Doflush();
  data->reset();
  EXPECT_TRUE(data->getBackGroundMusic());
  EXPECT_EQ(data->getHighScore(), 0);
  EXPECT_EQ(data->getTaskFinished(), 1);
  EXPECT_EQ(data->dlvl, 0);
  // Memory now says true and 0 while the store still holds the false and 9 from Doflush, so reset
  // alone must not write.
  EXPECT_FALSE(eng::Settings::shared().getBool("backGroundMusic", true));
  EXPECT_EQ(eng::Settings::shared().getInt("highScore"), 9);
}

TEST_F(GameDataTest, IntArraysAsCommaText) {
  GameData* data = GameData::sharedGameData();
  const int values[] = {3, -1, 12};
  data->saveIntArray(values, "levelStatus");
  EXPECT_EQ(eng::Settings::shared().getString("levelStatus"), "3,-1,12");
  data->saveIntArray({}, "levelStatus");
  EXPECT_EQ(eng::Settings::shared().getString("levelStatus"), "");

  const std::pair<std::string, std::vector<int>> parses[] = {
      {"3,,12", {3, 12}},   {"3,-1,12", {3, -1, 12}}, {",5,", {5}}, {"", {}},
      {"7,x,8", {7, 0, 8}}, {"-0004", {-4}},
  };
  // Empty fields are skipped, so "3,,12" gives two values, but a field without digits keeps its
  // place as 0, as in "7,x,8".
  for (const auto& [text, expected] : parses) EXPECT_EQ(GameData::getIntArray(text), expected) << text;

  // Only the first 399 characters are looked at: the field cut by the limit is shortened.
  std::string longText;
  // The first 99 groups take 396 characters, so the limit of 399 ends right after the digits of
  // the 100th. The last value is therefore a whole 123, and the 9 is never reached.
  for (int i = 0; i < 100; ++i) longText += "123,";  // 400 characters
  longText += "9";
  std::vector<int> parsed = GameData::getIntArray(longText);
  // An assertion that stops the test, because back() on an empty vector is undefined.
  ASSERT_EQ(parsed.size(), 100u);
  EXPECT_EQ(parsed.back(), 123);
}

TEST_F(GameDataTest, DateComesFromTheEngineClock) {
  eng::clock::setStartSeconds(1797940800);  // 2026-12-22 12:00 UTC: the 22nd from UTC-11 to UTC+11
  eng::clock::reset();
  EXPECT_EQ(GameData::getDate(), "2026_12_22");
}

TEST_F(GameDataTest, PulseGoesToTheFactorAndBackForever) {
  eng::director().reset();
  eng::director().setRenderingEnabled(false);
  auto scene = eng::Scene::create();
  eng::Node* button = scene->addChild(eng::Node::create());
  // Set before DoScale because the factor multiplies the button's own scale: 0.5 times 1.1 peaks
  // at 0.55.
  button->setScale(0.5f);
  GameData::sharedGameData()->DoScale(button, 1.1f);
  // The scene moves to the director, which keeps it alive, so the raw button pointer stays usable
  // until the director is reset.
  eng::director().runWithScene(std::move(scene));
  auto runTo = [](double t) {
    while (eng::clock::now() < t - 1e-9) eng::director().stepFrame();
  };
  const std::pair<double, float> expected[] = {{0.9, 0.55f}, {1.8, 0.5f}, {2.7, 0.55f}, {9.0, 0.5f}};
  for (auto [time, scale] : expected) {
    // Each way takes 0.9 s, so a full pulse is 1.8 s: 2.7 s is one and a half pulses, at the peak,
    // and 9.0 s is five, back at the start. Times must rise, as runTo only steps forward.
    runTo(time);
    EXPECT_NEAR(button->scale(), scale, 1e-4) << "at " << time;
  }
  eng::director().reset();
}

TEST(GameDataPoints, NarrowScreensShiftXOnly) {
  struct Case {
    eng::Size frame;
    float x;
  };
  // 850 points wide at a 540-point height is still narrow; 851 is not.
  for (const Case c : {Case{{1024, 768}, 90}, Case{{850, 540}, 90}, Case{{1700, 1080}, 90}, Case{{851, 540}, 100},
                       Case{{1920, 1080}, 100}}) {
    // Width is judged after scaling the frame to 540 high: 1700x1080 becomes 850 and loses the
    // shift of 10, while 1920x1080 becomes 960 and keeps x at 100.
    eng::Vec2 p = GameData::get4sPoint({100, 50}, c.frame, 10);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.frame.width << "x" << c.frame.height;
    EXPECT_FLOAT_EQ(p.y, 50);
  }
}

}  // namespace

namespace {

TEST_F(GameDataTest, SnowFallsOverTheLayerAndRemovesItself) {
  eng::director().reset();
  eng::director().setRenderingEnabled(false);
  auto scene = eng::Scene::create();
  eng::Node* layer = scene->addChild(eng::Layer::create());
  GameData::sharedGameData()->showSnowParticle(layer, "picTinker/snow.vexth");
  eng::director().runWithScene(std::move(scene));
  ASSERT_EQ(layer->childCount(), 1u);
  auto* snow = dynamic_cast<SnowFall*>(layer->children()[0]);
  ASSERT_NE(snow, nullptr);
  EXPECT_EQ(snow->localZOrder(), 210);
  EXPECT_EQ(snow->position(), (eng::Vec2{480, 540 + 10 - 40}));

  auto runTo = [](double t) {
    while (eng::clock::now() < t - 1e-9) eng::director().stepFrame();
  };
  runTo(1.0);
  // The bound is half the expected count, which leaves room for random variation.
  EXPECT_GT(snow->flakeCount(), 20u) << "about 40 a second";
  // Every flake falls from where it started; the first ones have gone about 130 points.
  float lowest = 0;
  for (eng::Node* flake : snow->children()) {
    EXPECT_LT(flake->positionY(), 0);
    lowest = std::min(lowest, flake->positionY());
  }
  EXPECT_LT(lowest, -90);
  // The snow node is gone after this, so only the layer may be used from here on.
  runTo(10.0);  // 5 s of snow, then at most 4 s of life
  EXPECT_EQ(layer->childCount(), 0u);
  eng::director().reset();
}

}  // namespace
