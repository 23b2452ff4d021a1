// The screens' shared frame, driven as a child would: taps and keys through the dispatcher,
// time on the engine clock, results read from the scene, the sound log, the store and the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/scene_frame.h"
#include "app/screen_registry.h"
#include "app/trace.h"
#include "engine/director.h"
#include "engine/texture_cache.h"
#include "fileio/scrambled_files.h"
#include "game_env.h"
#include "test_pictures.h"

namespace {

using Lines = std::vector<std::string>;

// A screen with nothing but the frame, under any class name of the frame table.
class FrameOnly : public ScreenLayer {
 public:
  static std::unique_ptr<eng::Scene> scene(const char* className, int level = 0) {
    auto scene = eng::Scene::create();
    scene->addChild(layer(className, level));
    return scene;
  }
  static std::unique_ptr<FrameOnly> layer(const char* className, int level = 0) {
    auto layer = std::make_unique<FrameOnly>();
    layer->initFrame(className, level);
    return layer;
  }
  bool onTouchBegan(const eng::Touch&) override {
    ++touches;
    return true;
  }
  int touches = 0;
};

class FrameTest : public GameEnv {
 protected:
  void SetUp() override {
    GameEnv::SetUp();
    eng::director().reset();
    eng::director().setRenderingEnabled(false);
    eng::director().setFrameSize(960, 540);
    // The frame's button pictures, scrambled as shipped (100 x 100 px: 50 points before scaling).
    std::filesystem::path assets = dataDir / "assets";
    for (const char* name : {"menu_down1", "menu_down2", "exit", "exit2", "musicOn", "musicOff"}) {
      testpics::write(assets / "comm" / (std::string(name) + ".vexth"),
                      testpics::scrambled(testpics::solid(100, 100, 0xE0A040FF), kScrambleOffset));
    }
    // Each screen's layout: a root holding the content panel under the screen's panel tag.
    for (const char* name : {"HomeLayer", "LevelLayer", "GameSelect", "GameShowCailiao", "GameCut1", "GameCutEgg",
                             "GameCutLaver", "GameFry", "GameSoap", "UICustomEat"}) {
      const FrameSpec& frame = frameSpec(name);
      std::string json = R"({"root": {"kind": "panel", "size": [960, 540], "children": [)"
                         R"({"kind": "panel", "tag": )" + std::to_string(frame.panelTag) +
                         R"(, "size": [960, 540]}]}})";
      testpics::write(assets / frame.layoutFile, testpics::Bytes(json.begin(), json.end()));
    }
    eng::files::setAssetRoot(assets.string());
    installScrambledReadHook();
    // Stand-ins for the screens a frame leads to, so that each arrival can be seen.
    for (const char* name : {"HomeLayer", "LevelLayer"}) {
      addScreen({name, false, [name](int) { return FrameOnly::scene(name); }});
    }
    tracePath = dataDir / "trace.txt";
    trace::open(tracePath.string());
  }
  void TearDown() override {
    trace::close();
    removeScreen("HomeLayer");
    removeScreen("LevelLayer");
    eng::director().reset();
    eng::TextureCache::shared().clear();
    eng::files::setReadHook(nullptr);
    eng::files::setAssetRoot("");
    GameEnv::TearDown();
  }

  void run(const char* className, int level = 0) {
    eng::director().runWithScene(FrameOnly::scene(className, level));
    eng::director().stepFrame();
  }
  FrameOnly* screen(std::size_t index = 0) const {
    std::vector<eng::Node*> children = eng::director().runningScene()->children();
    return dynamic_cast<FrameOnly*>(children.at(index));
  }
  static eng::Vec2 musicButtonAt() { return {eng::director().visibleSize().width - 40, 500}; }
  static eng::Vec2 homeButtonAt() { return {40, 500}; }
  static void tap(eng::Vec2 at) {
    eng::director().dispatcher().tap(at);
    eng::director().stepFrame();
  }
  static void backKey() {
    eng::director().dispatcher().keyPressed(eng::keys::Back);
    eng::director().dispatcher().keyReleased(eng::keys::Back);
    eng::director().stepFrame();
  }
  // Trace lines of the given kinds, without their times.
  Lines traced(std::initializer_list<std::string_view> kinds) const {
    std::ifstream in(tracePath);
    Lines lines;
    for (std::string line; std::getline(in, line);) {
      std::string rest = line.substr(line.find(' ') + 1);
      for (std::string_view kind : kinds) {
        if (rest.starts_with(kind)) lines.push_back(rest);
      }
    }
    return lines;
  }
  static void advance(double seconds) {
    for (double t = 0; t < seconds; t += eng::director().animationInterval()) eng::director().stepFrame();
  }

  std::filesystem::path tracePath;
};

TEST_F(FrameTest, MusicToggleTwiceRestoresSwitchAndPictureAndWritesTheStoreEachTime) {
  struct Case {
    const char* className;
    bool playsMusic;
  };
  for (const Case c : {Case{"GameSelect", true}, Case{"LevelLayer", false}, Case{"UICustomEat", false}}) {
    SCOPED_TRACE(c.className);
    run(c.className);
    EXPECT_EQ(screen()->musicButton->normalPath(), "comm/musicOn.vexth");
    audio->clear();
    trace::open(tracePath.string());

    tap(musicButtonAt());
    EXPECT_FALSE(GameData::sharedGameData()->getBackGroundMusic());
    EXPECT_EQ(screen()->musicButton->normalPath(), "comm/musicOff.vexth");
    EXPECT_EQ(audioOps(), (Lines{"music-stop"}));
    freshProcess();  // what a restart would read
    EXPECT_FALSE(GameData::sharedGameData()->getBackGroundMusic());

    tap(musicButtonAt());
    EXPECT_TRUE(GameData::sharedGameData()->getBackGroundMusic());
    EXPECT_EQ(screen()->musicButton->normalPath(), "comm/musicOn.vexth");
    EXPECT_EQ(audioOps(), c.playsMusic ? (Lines{"music-stop", "music snd/bg.mp3"}) : (Lines{"music-stop"}));

    // Each tap writes the whole store twice (before and after the flip).
    Lines music = traced({"store backGroundMusic"});
    EXPECT_EQ(music, (Lines{"store backGroundMusic=true", "store backGroundMusic=false", "store backGroundMusic=false",
                            "store backGroundMusic=true"}));
    EXPECT_EQ(traced({"store"}).size(), 40u);
  }
}

TEST_F(FrameTest, MusicOffFromTheStartShowsOffAndStartsNothing) {
  GameData::sharedGameData()->setBackGroundMusic(false);
  for (const char* className : {"HomeLayer", "GameFry", "LevelLayer"}) {
    SCOPED_TRACE(className);
    audio->clear();
    run(className);
    EXPECT_EQ(screen()->musicButton->normalPath(), "comm/musicOff.vexth");
    EXPECT_EQ(audioOps(), (Lines{"effects-stop", "music-stop"}));
  }
}

TEST_F(FrameTest, BuildingAScreenRestartsTheMusicAndMakesItsAdCall) {
  struct Case {
    const char* className;
    Lines audio;
    Lines host;
  };
  const Case cases[] = {
      {"HomeLayer", {"effects-stop", "music-stop", "music snd/bg.mp3"}, {"info(1002)"}},
      {"LevelLayer", {"effects-stop", "music-stop"}, {"info(1002)"}},
      {"GameSoap", {"effects-stop", "music-stop", "music snd/bg.mp3"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    audio->clear();
    host.clear();
    run(c.className);
    EXPECT_EQ(audioOps(), c.audio);
    EXPECT_EQ(host.callLog(), c.host);
  }
}

TEST_F(FrameTest, BackKeyAndHomeButtonPerScreenKind) {
  struct Case {
    const char* className;
    Lines host;   // after the screen was built
    Lines scene;  // the replacement asked for
  };
  // The host calls include the arriving screen's own ad call (1002 on the home screen and the
  // order counter).
  const Case cases[] = {
      {"HomeLayer", {"backButtonClicked()"}, {}},
      {"GameSelect", {"info(1002)"}, {"scene HomeLayer transition=tile-fade"}},
      {"GameCutLaver", {"info(1002)"}, {"scene HomeLayer transition=tile-fade"}},
      {"LevelLayer", {"info(1)", "info(1002)"}, {"scene HomeLayer transition=page-turn-backward"}},
      {"UICustomEat", {"info(1)", "info(1002)"}, {"scene LevelLayer transition=tile-fade"}},
  };
  for (bool byKey : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.className) + (byKey ? " back key" : " home button"));
      run(c.className, 3);
      host.clear();
      trace::open(tracePath.string());
      if (byKey) {
        eng::director().dispatcher().keyReleased(eng::keys::Menu);  // other keys do nothing
        backKey();
      } else {
        bool exitButton = std::string_view(c.className) == "HomeLayer";  // bottom-left on the home screen
        tap(exitButton ? eng::Vec2{40, 40} : homeButtonAt());
      }
      EXPECT_EQ(host.callLog(), c.host);
      EXPECT_EQ(traced({"scene"}), c.scene);
      advance(0.9);
      if (!c.scene.empty()) {
        EXPECT_EQ(screen()->frame().className, c.scene[0].substr(6, c.scene[0].find(' ', 6) - 6));
      }
    }
  }
}

TEST_F(FrameTest, TwoFramedLayersOverOneAnotherBothAnswerOneBackKey) {
  run("GameShowCailiao", 2);
  eng::Scene* scene = eng::director().runningScene();
  auto* miniGame = static_cast<FrameOnly*>(layOver(*scene, FrameOnly::layer("GameCutEgg", 2), 1, "GameCutEgg", "7"));
  eng::director().stepFrame();
  EXPECT_EQ(traced({"layer"}), (Lines{"layer GameCutEgg 7"}));

  // The mini-game's buttons lie over the station's: one tap, one toggle.
  tap(musicButtonAt());
  EXPECT_EQ(miniGame->musicButton->normalPath(), "comm/musicOff.vexth");
  EXPECT_EQ(screen(0)->musicButton->normalPath(), "comm/musicOn.vexth");
  EXPECT_EQ(traced({"store backGroundMusic"}).size(), 3u) << "first start, then the one tap's two writes";

  // Keys are not consumed: both layers go home; one home screen is left.
  backKey();
  EXPECT_EQ(traced({"scene"}),
            (Lines{"scene HomeLayer transition=tile-fade", "scene HomeLayer transition=tile-fade"}));
  advance(0.9);
  ASSERT_EQ(eng::director().runningScene()->childCount(), 1u);
  EXPECT_STREQ(screen()->frame().className, "HomeLayer");
  EXPECT_FALSE(eng::director().isInTransition());
}

TEST_F(FrameTest, OpeningAScreenByNameTracesItsLevelAndTransition) {
  addScreen({"GameFry", true, [](int level) { return FrameOnly::scene("GameFry", level); }});
  run("GameSelect", 4);
  openScreen("GameFry", 4, eng::tileFade(0.8f));
  openScreen("NoSuchLayer", 1, eng::tileFade(0.8f));  // logged, nothing else
  advance(0.9);
  EXPECT_EQ(traced({"scene"}), (Lines{"scene GameFry level=4 transition=tile-fade"}));
  EXPECT_STREQ(screen()->frame().className, "GameFry");
  EXPECT_EQ(screen()->level, 4);
  removeScreen("GameFry");
}

TEST_F(FrameTest, TouchListenerWhereTheRowSaysRegisteredWithThePanel) {
  struct Case {
    const char* className;
    int touches;
  };
  for (const Case c : {Case{"GameFry", 1}, Case{"GameCut1", 0}, Case{"GameShowCailiao", 0}}) {
    SCOPED_TRACE(c.className);
    run(c.className);
    ASSERT_NE(screen()->panel, nullptr);
    tap({480, 270});
    EXPECT_EQ(screen()->touches, c.touches);
  }
}

TEST_F(FrameTest, WideAndNarrowViewsCentreTheLayoutAndKeepTheButtonsAtTheEdges) {
  struct Case {
    int frameWidth;
    float rootX, musicX;
  };
  for (const Case c : {Case{1080, 60, 1040}, Case{720, -120, 680}, Case{960, 0, 920}}) {
    SCOPED_TRACE(c.frameWidth);
    eng::director().setFrameSize(c.frameWidth, 540);
    run("GameSelect");
    EXPECT_FLOAT_EQ(screen()->root->positionX(), c.rootX);
    EXPECT_EQ(screen()->musicButton->position(), (eng::Vec2{c.musicX, 500}));
    EXPECT_EQ(screen()->homeButton->position(), (eng::Vec2{40, 500}));
    EXPECT_EQ(screen()->musicButton->localZOrder(), 110);
    EXPECT_EQ(screen()->homeButton->localZOrder(), 110);
    // The buttons answer where they are drawn.
    tap({c.musicX, 500});
    EXPECT_EQ(screen()->musicButton->normalPath(), "comm/musicOff.vexth");
    tap({c.musicX, 500});
  }
}

}  // namespace
