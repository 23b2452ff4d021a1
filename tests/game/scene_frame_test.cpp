// The screens' shared frame, driven as a child would: taps and keys through the dispatcher,
// time on the engine clock, results read from the scene, the sound log, the store and the host.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "front/home_layer.h"
#include "front/level_layer.h"
#include "front/ui_custom_eat.h"
#include "kitchen/prep/game_select.h"
#include "screen_env.h"

namespace {

using Lines = std::vector<std::string>;

// The rows of the screens that have no class here yet, as they will carry them.
constexpr FrameSpec kStation{.className = "GameShowCailiao", .layoutFile = "tinkerkitchen/tinker _cutready.json",
                             .panelTag = 641, .levelIsDish = true};
constexpr FrameSpec kCut1{.className = "GameCut1", .layoutFile = "tinkerkitchen/tinker _cut1.json",
                          .touch = TouchInput::BuiltOnly};
constexpr FrameSpec kCutEgg{.className = "GameCutEgg", .layoutFile = "tinkerkitchen/tinker _cutegg.json",
                            .panelTag = 631, .touch = TouchInput::Registered};
constexpr FrameSpec kCutLaver{.className = "GameCutLaver", .layoutFile = "tinkerkitchen/tinker _cutlaver.json",
                              .touch = TouchInput::Registered};
constexpr FrameSpec kFry{.className = "GameFry", .layoutFile = "tinkerkitchen/tinker _fry.json",
                         .touch = TouchInput::Registered, .levelIsDish = true};
constexpr FrameSpec kSoup{.className = "GameSoap", .layoutFile = "tinkerkitchen/tinker _soup.json",
                          .touch = TouchInput::Registered, .levelIsDish = true};
constexpr const FrameSpec& kHome = HomeLayer::kFrame;
constexpr const FrameSpec& kOrder = LevelLayer::kFrame;
constexpr const FrameSpec& kPicking = GameSelect::kFrame;
constexpr const FrameSpec& kMeal = UICustomEat::kFrame;

// A screen with nothing but the frame of a given row.
class FrameOnly : public ScreenLayer {
 public:
  static std::unique_ptr<eng::Scene> scene(const FrameSpec& frame, int level = 0) { return sceneOf<FrameOnly>(frame, level); }
  static std::unique_ptr<FrameOnly> create(const FrameSpec& frame, int level) { return layer(frame, level); }
  static std::unique_ptr<FrameOnly> layer(const FrameSpec& frame, int level = 0) {
    auto layer = std::make_unique<FrameOnly>();
    layer->initFrame(frame, level);
    return layer;
  }
  bool onTouchBegan(const eng::Touch&) override {
    ++touches;
    return true;
  }
  int touches = 0;
};

class FrameTest : public ScreenEnv {
 protected:
  bool needsBuiltAssets() const override { return false; }
  bool headlessFrame() const override { return false; }
  void SetUp() override {
    ScreenEnv::SetUp();
    useMadeUpAssets({&kHome, &kOrder, &kPicking, &kStation, &kCut1, &kCutEgg, &kCutLaver, &kFry, &kSoup, &kMeal});
    // Stand-ins for the screens a frame leads to, so that each arrival can be seen.
    standIn("HomeLayer", false, [](int) { return FrameOnly::scene(kHome); });
    standIn("LevelLayer", false, [](int) { return FrameOnly::scene(kOrder); });
  }

  void run(const FrameSpec& frame, int level = 0) { ScreenEnv::run(FrameOnly::scene(frame, level)); }
  FrameOnly* screen(std::size_t index = 0) const {
    std::vector<eng::Node*> children = running()->children();
    return dynamic_cast<FrameOnly*>(children.at(index));
  }
  static eng::Vec2 musicButtonAt() { return {eng::director().visibleSize().width - 40, 500}; }
  static eng::Vec2 homeButtonAt() { return {40, 500}; }
  // Trace lines that start with `prefix` ("scene", "store backGroundMusic"), without times.
  Lines details(std::string_view prefix) const {
    Lines out;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) {
      const std::string rest = line.substr(line.find(' ') + 1);
      if (rest.starts_with(prefix)) out.push_back(rest);
    }
    return out;
  }
};

TEST_F(FrameTest, MusicToggleTwiceRestoresSwitchAndPictureAndWritesTheStoreEachTime) {
  struct Case {
    const FrameSpec* frame;
    bool playsMusic;
  };
  for (const Case c : {Case{&kPicking, true}, Case{&kOrder, false}, Case{&kMeal, false}}) {
    SCOPED_TRACE(c.frame->className);
    run(*c.frame);
    EXPECT_EQ(screen()->musicButton->normalPath(), "comm/musicOn.vexth");
    audio->clear();
    clearTrace();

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
    Lines music = details("store backGroundMusic");
    EXPECT_EQ(music, (Lines{"store backGroundMusic=true", "store backGroundMusic=false", "store backGroundMusic=false",
                            "store backGroundMusic=true"}));
    EXPECT_EQ(details("store").size(), 40u);
  }
}

TEST_F(FrameTest, MusicOffFromTheStartShowsOffAndStartsNothing) {
  GameData::sharedGameData()->setBackGroundMusic(false);
  for (const FrameSpec* frame : {&kHome, &kFry, &kOrder}) {
    SCOPED_TRACE(frame->className);
    audio->clear();
    run(*frame);
    EXPECT_EQ(screen()->musicButton->normalPath(), "comm/musicOff.vexth");
    EXPECT_EQ(audioOps(), (Lines{"effects-stop", "music-stop"}));
  }
}

TEST_F(FrameTest, BuildingAScreenRestartsTheMusicAndMakesItsAdCall) {
  struct Case {
    const FrameSpec* frame;
    Lines audio;
    Lines host;
  };
  const Case cases[] = {
      {&kHome, {"effects-stop", "music-stop", "music snd/bg.mp3"}, {"info(1002)"}},
      {&kOrder, {"effects-stop", "music-stop"}, {"info(1002)"}},
      {&kSoup, {"effects-stop", "music-stop", "music snd/bg.mp3"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame->className);
    audio->clear();
    host.clear();
    run(*c.frame);
    EXPECT_EQ(audioOps(), c.audio);
    EXPECT_EQ(host.callLog(), c.host);
  }
}

TEST_F(FrameTest, BackKeyAndHomeButtonPerScreenKind) {
  struct Case {
    const FrameSpec* frame;
    Lines host;   // after the screen was built
    Lines scene;  // the replacement asked for
  };
  // The host calls include the arriving screen's own ad call (1002 on the home screen and the
  // order counter).
  const Case cases[] = {
      {&kHome, {"backButtonClicked()"}, {}},
      {&kPicking, {"info(1002)"}, {"scene HomeLayer transition=tile-fade"}},
      {&kCutLaver, {"info(1002)"}, {"scene HomeLayer transition=tile-fade"}},
      {&kOrder, {"info(1)", "info(1002)"}, {"scene HomeLayer transition=page-turn-backward"}},
      {&kMeal, {"info(1)", "info(1002)"}, {"scene LevelLayer transition=tile-fade"}},
  };
  for (bool byKey : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.frame->className) + (byKey ? " back key" : " home button"));
      run(*c.frame, 3);
      host.clear();
      clearTrace();
      if (byKey) {
        eng::director().dispatcher().keyReleased(eng::keys::Menu);  // other keys do nothing
        backKey();
      } else {
        bool exitButton = c.frame == &kHome;  // bottom-left on the home screen
        tap(exitButton ? eng::Vec2{40, 40} : homeButtonAt());
      }
      EXPECT_EQ(host.callLog(), c.host);
      EXPECT_EQ(details("scene"), c.scene);
      advance(0.9);
      if (!c.scene.empty()) {
        EXPECT_EQ(screen()->frame().className, c.scene[0].substr(6, c.scene[0].find(' ', 6) - 6));
      }
    }
  }
}

TEST_F(FrameTest, TwoFramedLayersOverOneAnotherLeaveOnceOnOneBackKey) {
  run(kStation, 2);
  eng::Scene* scene = eng::director().runningScene();
  auto* miniGame = static_cast<FrameOnly*>(layOver(*scene, FrameOnly::layer(kCutEgg, 2), 1, "GameCutEgg", "7"));
  step();
  EXPECT_EQ(details("layer"), (Lines{"layer GameCutEgg 7"}));

  // The mini-game's buttons lie over the station's: one tap, one toggle.
  tap(musicButtonAt());
  EXPECT_EQ(miniGame->musicButton->normalPath(), "comm/musicOff.vexth");
  EXPECT_EQ(screen(0)->musicButton->normalPath(), "comm/musicOn.vexth");
  EXPECT_EQ(details("store backGroundMusic").size(), 3u) << "first start, then the one tap's two writes";

  // The key reaches both layers' handlers, but the first one leaves: the scene is left, and the
  // other layer, part of it, does nothing more. One home screen is built (one ad call).
  backKey();
  advance(0.9);
  EXPECT_EQ(withoutTimes(traced({"scene", "host"})),
            (Lines{"scene HomeLayer transition=tile-fade", "host info(1002)"}));
  ASSERT_EQ(eng::director().runningScene()->childCount(), 1u);
  EXPECT_STREQ(screen()->frame().className, "HomeLayer");
  EXPECT_FALSE(eng::director().isInTransition());
}

TEST_F(FrameTest, OpeningAScreenByNameTracesItsLevelAndTransition) {
  standIn("GameFry", true, [](int level) { return FrameOnly::scene(kFry, level); });
  run(kPicking, 4);
  openScreen("GameFry", 4, eng::tileFade(0.8f));
  openScreen("NoSuchLayer", 1, eng::tileFade(0.8f));  // logged, nothing else
  advance(0.9);
  EXPECT_EQ(details("scene"), (Lines{"scene GameFry level=4 transition=tile-fade"}));
  EXPECT_STREQ(screen()->frame().className, "GameFry");
  EXPECT_EQ(screen()->level, 4);
}

TEST_F(FrameTest, TouchListenerWhereTheRowSaysRegisteredWithThePanel) {
  struct Case {
    const FrameSpec* frame;
    int touches;
  };
  for (const Case c : {Case{&kFry, 1}, Case{&kCut1, 0}, Case{&kStation, 0}}) {
    SCOPED_TRACE(c.frame->className);
    run(*c.frame);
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
    run(kPicking);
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
