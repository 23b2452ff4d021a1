// The game's figures: registration by kind, the movements the screens play, the idle cycle,
// play-once and the fireworks, on the game's own animation data.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/armature_model.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/texture_cache.h"
#include "fileio/scrambled_files.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "game_env.h"

namespace {

namespace fs = std::filesystem;

class ArmatureModelTest : public GameEnv {
 protected:
  void SetUp() override {
    GameEnv::SetUp();
    // The built asset tree when there is one (with the sheets); otherwise the descriptions from
    // the source tree, laid out as the game names them (the figures then draw nothing).
    const fs::path built = fs::path(TK_TEST_ASSET_ROOT);
    if (fs::exists(built / "picTinker/ani/bear/bear.ExportJson")) {
      eng::files::setAssetRoot(built.string());
    } else {
      const fs::path source = fs::path(TK_TEST_DATA_DIR) / "../../assets/armatures";
      const fs::path root = dataDir / "assets";
      for (const auto& figure : fs::directory_iterator(source)) {
        const std::string name = figure.path().filename().string();
        fs::create_directories(root / "picTinker/ani" / name);
        fs::copy_file(figure.path() / (name + ".ExportJson"), root / "picTinker/ani" / name / (name + ".ExportJson"));
      }
      eng::files::setAssetRoot(root.string());
    }
    eng::ArmatureDataManager::shared().clear();
    auto scene = eng::Scene::create();
    layer = scene.get();
    eng::director().runWithScene(std::move(scene));
    eng::director().stepFrame();
  }
  void TearDown() override {
    eng::director().reset();
    eng::ArmatureDataManager::shared().clear();
    GameEnv::TearDown();
  }

  ArmatureModel* add(ArmatType kind) {
    auto figure = ArmatureModel::create(kind);
    EXPECT_NE(figure, nullptr) << kind;
    return figure ? layer->addChild(std::move(figure)) : nullptr;
  }
  static void runFor(double seconds) {
    for (long i = std::lround(seconds * 60); i > 0; --i) eng::director().stepFrame();
  }

  eng::Node* layer = nullptr;
};

TEST_F(ArmatureModelTest, EveryMovementTheScreensPlayExists) {
  const std::vector<std::string> customer = {"walk", "idle", "talk1", "talk3", "eat", "happy"};
  std::vector<std::string> bear = customer;
  bear.insert(bear.end(), {"talk2", "talk4"});
  const std::map<ArmatType, std::vector<std::string>> needed = {
      {ArmatLihua, {"go"}},          {ArmatTinker, {"walk", "talk1", "talk2", "talk3"}},
      {ArmatSmoke, {"smoke1", "smoke2"}}, {ArmatEYu, customer},
      {ArmatBear, bear},             {ArmatGiraffa, customer},
      {ArmatRabit, customer},        {ArmatMonkey, customer},
  };
  for (const auto& [kind, movements] : needed) {
    ArmatureModel* figure = add(kind);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->kind, kind);
    for (const std::string& m : movements) {
      EXPECT_GE(figure->data().movementIndex(m), 0) << kArmatKinds[kind].name << " lacks " << m;
    }
  }
}

TEST_F(ArmatureModelTest, KindsRegisterTheirFilesOnce) {
  const auto& manager = eng::ArmatureDataManager::shared();
  ASSERT_NE(add(ArmatBear), nullptr);
  ASSERT_NE(add(ArmatBear), nullptr);
  EXPECT_EQ(manager.stats().filesLoaded, 1);

  // Kinds 8 and 9 have no name, so no figure; above 9 nothing is even registered.
  EXPECT_EQ(ArmatureModel::create(static_cast<ArmatType>(8)), nullptr);
  const int before = manager.stats().requests;
  GameData::sharedGameData()->initArmat(10);
  EXPECT_EQ(ArmatureModel::create(static_cast<ArmatType>(12)), nullptr);
  EXPECT_EQ(manager.stats().requests, before);

  // By name: the same (the data manager reads the file once).
  EXPECT_NE(ArmatureModel::create("monkey"), nullptr);
  EXPECT_NE(ArmatureModel::create("monkey"), nullptr);
  EXPECT_EQ(manager.stats().requests, before + 2);
  EXPECT_EQ(manager.stats().filesLoaded, 2);
  EXPECT_EQ(ArmatureModel::create("nobody"), nullptr);
}

// A screen that is gone takes its figures with it, but for the fireworks, which nearly every
// screen ends with: they are not read again.
TEST_F(ArmatureModelTest, TheFireworksStayRegisteredWhenTheirScreenIsGone) {
  installScrambledReadHook();  // the sheets load: a figure whose sheet failed stays registered anyway
  eng::TextureCache::shared().clear();
  const auto& manager = eng::ArmatureDataManager::shared();
  ASSERT_NE(add(ArmatBear), nullptr);
  ASSERT_NE(add(ArmatLihua), nullptr);
  eng::director().replaceScene(eng::Scene::create());
  eng::director().stepFrame();
  const int read = manager.stats().filesLoaded;
  EXPECT_NE(ArmatureModel::create(ArmatLihua), nullptr);
  EXPECT_EQ(manager.stats().filesLoaded, read);
  EXPECT_NE(ArmatureModel::create(ArmatBear), nullptr);
  EXPECT_EQ(manager.stats().filesLoaded, read + 1);
  eng::files::setReadHook(nullptr);
  eng::TextureCache::shared().clear();
}

TEST_F(ArmatureModelTest, StopAndPlayRestartsThePlayingMovement) {
  ArmatureModel* tinker = add(ArmatTinker);
  tinker->stopAndPlay("talk1");
  runFor(0.5);
  EXPECT_NEAR(tinker->movementTime(), 0.5f, 0.02f);
  tinker->stopAndPlay("talk1");
  EXPECT_EQ(tinker->movementName(), "talk1");
  EXPECT_TRUE(tinker->isPlaying());
  EXPECT_EQ(tinker->movementTime(), 0);
  // A name the data lacks leaves the figure as it was.
  runFor(0.2);
  tinker->stopAndPlay("dance");
  EXPECT_EQ(tinker->movementName(), "talk1");
}

TEST_F(ArmatureModelTest, IdleCyclePlaysFromTwoToFiveSecondsAndAgainAtSeven) {
  ArmatureModel* bear = add(ArmatBear);
  bear->stopAndPlay("walk");
  bear->schedualPlay("idle", 2, 5);
  EXPECT_FALSE(bear->isPlaying());
  struct Check {
    double at;
    bool playing;
  };
  const Check checks[] = {{1.85, false}, {2.15, true}, {4.85, true}, {5.15, false}, {6.85, false}, {7.15, true}};
  double now = 0;
  for (const Check& c : checks) {
    runFor(c.at - now);
    now = c.at;
    EXPECT_EQ(bear->isPlaying(), c.playing) << "at " << c.at << " s";
  }
  EXPECT_EQ(bear->movementName(), "idle");
}

TEST_F(ArmatureModelTest, ClickClearStartsTheCycleWithinOneTick) {
  ArmatureModel* bear = add(ArmatBear);
  bear->schedualPlay("idle", 2, 5);
  runFor(5.5);  // waiting again since 5 s
  ASSERT_FALSE(bear->isPlaying());
  bear->clickClear();
  runFor(0.1 + 1.0 / 60);
  EXPECT_TRUE(bear->isPlaying());
  EXPECT_TRUE(bear->cyclePlaying);
}

TEST_F(ArmatureModelTest, PlayOnceEndsHoldingTheFirstPoseOfTheFirstMovement) {
  ArmatureModel* tinker = add(ArmatTinker);
  tinker->PlayOnce("talk2", 1.0f);
  runFor(0.9);
  EXPECT_EQ(tinker->movementName(), "talk2");
  runFor(0.2);
  EXPECT_EQ(tinker->movementIndex(), 0);
  EXPECT_FALSE(tinker->isPlaying());
  EXPECT_EQ(tinker->movementTime(), 0);
}

TEST_F(ArmatureModelTest, FireworksBurstAtTheCentreAndFadeAway) {
  GameData::sharedGameData()->shaoLihua(layer, {960, 540});
  ASSERT_EQ(layer->childCount(), 1u);
  auto* fireworks = dynamic_cast<ArmatureModel*>(layer->children().back());
  ASSERT_NE(fireworks, nullptr);
  EXPECT_EQ(fireworks->kind, ArmatLihua);
  EXPECT_EQ(fireworks->position(), (eng::Vec2{480, 270}));
  EXPECT_EQ(fireworks->localZOrder(), 1111);
  EXPECT_EQ(fireworks->movementName(), "go");
  EXPECT_TRUE(fireworks->isPlaying());

  // "go" plays once and leaves nothing on the screen.
  runFor(3);
  EXPECT_TRUE(fireworks->isComplete());
  const eng::ArmatureData& data = fireworks->data();
  for (std::size_t i = 0; i < data.bones.size(); ++i) {
    float opacity = 1;
    for (int b = static_cast<int>(i); b >= 0; b = data.bones[b].parent) opacity *= fireworks->bonePose(data.bones[b].name)->opacity;
    if (!data.bones[i].displayNames.empty()) {
      EXPECT_LT(opacity, 0.01f) << data.bones[i].name;
    }
  }
}

}  // namespace
