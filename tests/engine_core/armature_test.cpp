// The skeletal player: reading descriptions, posing bones from key frames, blending, stopping,
// and what bad data and unknown names get.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/armature.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "engine_fixture.h"

namespace {

// A body with an arm: the arm waves (linear, then held by a step) and swaps its picture; the
// body slides with an eased curve; "jump" lifts the root once, with a blend.
constexpr const char* kPuppet = R"({"format": "tk-armature", "version": 1, "armatures": [{
  "name": "puppet",
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 10, "z": 2, "displays": ["body.png"]},
    {"name": "arm", "parent": "body", "x": 20, "z": 1, "displays": ["arm.png", "arm_up.png"], "pivot": [0, 0.5]}
  ],
  "movements": [
    {"name": "wave", "duration": 1, "loop": true, "blend": 0, "tracks": {
      "arm": [{"t": 0}, {"t": 0.5, "rotation": 90, "display": 1, "ease": "step"}, {"t": 1, "display": 0}],
      "body": [{"t": 0, "ease": "inOut"}, {"t": 1, "x": 10}]}},
    {"name": "jump", "duration": 0.5, "loop": false, "blend": 0.2, "tracks": {
      "root": [{"t": 0}, {"t": 0.5, "y": 40}]}}
  ]}]})";

class ArmatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tk-armature-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng::files::setAssetRoot(dir.string());
    eng::ArmatureDataManager::shared().clear();
    eng::setLogSink([this](eng::LogLevel, std::string_view line) { logs.emplace_back(line); });
  }
  void TearDown() override {
    eng::setLogSink({});
    eng::ArmatureDataManager::shared().clear();
    eng::director().reset();
    std::filesystem::remove_all(dir);
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
  }
  // Registers a description (the sheet is absent: poses work, pictures stay empty).
  bool add(const std::string& name, const std::string& text) {
    write(name, text);
    return eng::ArmatureDataManager::shared().addArmatureFile("none.png", "none.plist", name);
  }
  std::unique_ptr<eng::Armature> puppet() {
    EXPECT_TRUE(add("puppet.ExportJson", kPuppet));
    auto a = eng::Armature::create("puppet");
    EXPECT_NE(a, nullptr);
    return a;
  }
  int linesWith(const std::string& text) const {
    int n = 0;
    for (const std::string& l : logs) n += l.find(text) != std::string::npos;
    return n;
  }

  std::filesystem::path dir;
  std::vector<std::string> logs;
};

TEST_F(ArmatureTest, KeyFramesPoseTheBonesOverTime) {
  struct Case {
    const char* movement;
    float time;
    const char* bone;
    float x, y, rotation;
    int display;
  };
  const Case cases[] = {
      {"wave", 0.25f, "arm", 20, 0, 45, 0},       // linear half-way, display from the first key
      {"wave", 0.5f, "arm", 20, 0, 90, 1},        // a key's display from its time on
      {"wave", 0.75f, "arm", 20, 0, 90, 1},       // step: held until the next key
      {"wave", 1.25f, "arm", 20, 0, 45, 0},       // a looping movement wraps
      {"wave", 0.25f, "body", 1.5625f, 10, 0, 0}, // inOut: smoothstep(0.25) of 10, on the rest y
      {"wave", 0.5f, "body", 5, 10, 0, 0},
      {"jump", 0.25f, "root", 0, 20, 0, -1},      // blend over: the movement's own pose; no displays
      {"jump", 0.9f, "root", 0, 40, 0, -1},       // once: holds the last pose
      {"jump", 0.25f, "arm", 20, 0, 0, 0},        // a bone without a track is at rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.movement) + " " + std::to_string(c.time) + " " + c.bone);
    auto a = puppet();
    ASSERT_TRUE(a->play(c.movement, 0));
    a->advance(c.time);
    const eng::BonePose* p = a->bonePose(c.bone);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->x, c.x, 1e-3);
    EXPECT_NEAR(p->y, c.y, 1e-3);
    EXPECT_NEAR(p->rotation, c.rotation, 1e-3);
    EXPECT_EQ(p->display, c.display);
  }
}

TEST_F(ArmatureTest, ChildBonesFollowTheirParentsTurnClockwise) {
  auto a = puppet();
  EXPECT_EQ(a->boneToArmature("arm").apply({0, 0}), (eng::Vec2{20, 10}));
  a->play("wave");
  a->advance(0.5f);  // body slid to x 5, arm turned 90 degrees clockwise
  const eng::Vec2 tip = a->boneToArmature("arm").apply({1, 0});
  EXPECT_NEAR(tip.x, 25, 1e-4);
  EXPECT_NEAR(tip.y, 9, 1e-4);  // clockwise in a y-up space: (1, 0) points down
}

TEST_F(ArmatureTest, NonLoopingMovementCompletes) {
  auto a = puppet();
  a->play("jump", 0);
  a->advance(0.3f);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_FALSE(a->isComplete());
  a->advance(0.3f);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(a->isComplete());
  EXPECT_FLOAT_EQ(a->movementTime(), 0.5f);
}

TEST_F(ArmatureTest, NewMovementBlendsFromTheCurrentPose) {
  auto a = puppet();
  a->play("wave");
  a->advance(0.25f);  // arm at 45 degrees
  a->play("jump");    // blend 0.2 s from the data
  EXPECT_NEAR(a->bonePose("arm")->rotation, 45, 1e-3);
  a->advance(0.1f);  // half-way through the blend: smoothstep(0.5) = 0.5
  EXPECT_NEAR(a->bonePose("arm")->rotation, 22.5, 1e-3);
  EXPECT_NEAR(a->bonePose("root")->y, 4, 1e-3);  // half of jump's own 8 at 0.1 s
  a->advance(0.1f);
  EXPECT_NEAR(a->bonePose("arm")->rotation, 0, 1e-3);
  EXPECT_NEAR(a->bonePose("root")->y, 16, 1e-3);
  // A blend given to play overrides the data's; 0 jumps at once.
  a->play("wave", 0);
  EXPECT_NEAR(a->bonePose("root")->y, 0, 1e-3);
}

TEST_F(ArmatureTest, StopFreezesAndPlayRestarts) {
  auto a = puppet();
  a->play("wave");
  a->advance(0.25f);
  a->stop();
  a->advance(0.5f);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_NEAR(a->bonePose("arm")->rotation, 45, 1e-3);
  a->resume();
  a->advance(0.1f);
  EXPECT_NEAR(a->movementTime(), 0.35f, 1e-5);
  // Playing the movement already playing starts it again.
  a->play("wave");
  EXPECT_EQ(a->movementTime(), 0);
  EXPECT_NEAR(a->bonePose("arm")->rotation, 0, 1e-3);
  // A stop in the middle of a blend lands on the movement's own pose.
  a->advance(0.25f);
  a->play("jump");
  a->stop();
  EXPECT_NEAR(a->bonePose("arm")->rotation, 0, 1e-3);
}

TEST_F(ArmatureTest, UnknownNamesChangeNothingAndLogOnce) {
  auto a = puppet();
  a->play("wave");
  a->advance(0.25f);
  EXPECT_FALSE(a->play("dance"));
  EXPECT_FALSE(a->play("dance"));
  EXPECT_FALSE(a->playByIndex(7));
  EXPECT_EQ(a->movementName(), "wave");
  EXPECT_TRUE(a->isPlaying());
  EXPECT_NEAR(a->movementTime(), 0.25f, 1e-6);
  EXPECT_EQ(linesWith("no movement dance"), 1);
  EXPECT_TRUE(a->playByIndex(1));
  EXPECT_EQ(a->movementName(), "jump");

  EXPECT_EQ(eng::Armature::create("nobody"), nullptr);
  EXPECT_EQ(linesWith("nobody"), 1);
}

TEST_F(ArmatureTest, EachDescriptionFileIsReadOnce) {
  auto& manager = eng::ArmatureDataManager::shared();
  EXPECT_TRUE(add("puppet.ExportJson", kPuppet));
  write("puppet.ExportJson", "not json any more");  // a second read would fail
  EXPECT_TRUE(manager.addArmatureFile("none.png", "none.plist", "puppet.ExportJson"));
  EXPECT_EQ(manager.stats().requests, 2);
  EXPECT_EQ(manager.stats().filesLoaded, 1);
  EXPECT_NE(manager.find("puppet"), nullptr);
}

TEST_F(ArmatureTest, BadDescriptionsRegisterNothingWithOneLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* logged;
  };
  const std::string head = R"({"armatures": [{"name": "bad", "bones": [{"name": "root"})";
  const Case cases[] = {
      {"not JSON", "{\"armatures\": [", "bad.ExportJson"},
      {"no armature list", R"({"bones": []})", "armatures is not a list"},
      {"parent after child", R"({"armatures": [{"name": "bad", "bones": [{"name": "a", "parent": "b"}, {"name": "b"}]}]})",
       "parent b is not an earlier bone"},
      {"a number as text", head + R"(, {"name": "b", "x": "3"}]}]})", ".x is not a number"},
      {"a huge draw order", head + R"(, {"name": "b", "z": 1e30}]}]})", ".z is not a whole number"},
      {"a track of no bone", head + R"(], "movements": [{"name": "m", "duration": 1, "tracks": {"tail": []}}]}]})",
       "names no bone"},
      {"keys out of order", head + R"(], "movements": [{"name": "m", "duration": 1, "tracks": {"root": [{"t": 0.5}, {"t": 0.1}]}}]}]})",
       "not in time order"},
      {"zero duration", head + R"(], "movements": [{"name": "m", "duration": 0}]}]})", "duration is not above 0"},
      {"unknown ease", head + R"(], "movements": [{"name": "m", "tracks": {"root": [{"t": 0, "ease": "bounce"}]}}]}]})",
       "bounce"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::ArmatureDataManager::shared().clear();
    logs.clear();
    EXPECT_FALSE(add("bad.ExportJson", c.text));
    EXPECT_EQ(eng::ArmatureDataManager::shared().find("bad"), nullptr);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(c.logged), std::string::npos) << logs[0];
  }
  EXPECT_FALSE(eng::ArmatureDataManager::shared().addArmatureFile("a.png", "a.plist", "missing.ExportJson"));
}

// A figure's file stays registered while a node shows one of its figures (or when it is kept);
// once a left scene is gone, the files of figures no one shows are forgotten, their sheets leave
// the texture cache, and they are read again when next asked for.
TEST_F(ArmatureTest, AFileNoSceneShowsAnyMoreIsReadAgainWhenNextAsked) {
  auto& manager = eng::ArmatureDataManager::shared();
  for (const char* name : {"puppet", "robot", "kept"}) {
    std::string text = kPuppet;
    text.replace(text.find("\"puppet\""), 8, std::string("\"") + name + "\"");
    write(std::string(name) + ".ExportJson", text);
    const std::vector<std::uint8_t> png = enginetest::makePng(8, 8, [](int, int) { return eng::Color4B{9, 9, 9, 255}; });
    std::ofstream(dir / (std::string(name) + ".png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::string frames;
    for (const char* frame : {"body.png", "arm.png", "arm_up.png"})
      frames += std::string("<key>") + frame + "</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>";
    write(std::string(name) + ".plist", "<plist><dict><key>frames</key><dict>" + frames + "</dict></dict></plist>");
    ASSERT_TRUE(manager.addArmatureFile(std::string(name) + ".png", std::string(name) + ".plist", std::string(name) + ".ExportJson"));
  }
  auto left = eng::Scene::create();
  left->addChild(eng::Armature::create("puppet"));
  left->addChild(eng::Armature::create("robot"));
  left->addChild(eng::Armature::create("kept"));
  manager.keepRegistered("kept.ExportJson");
  eng::director().runWithScene(std::move(left));
  eng::director().stepFrame();
  auto next = eng::Scene::create();
  next->addChild(eng::Armature::create("robot"));  // the next screen shows the robot too
  eng::director().replaceScene(std::move(next));
  eng::director().stepFrame();

  EXPECT_EQ(eng::TextureCache::shared().find("puppet.png"), nullptr);
  EXPECT_NE(eng::TextureCache::shared().find("robot.png"), nullptr);
  EXPECT_NE(eng::TextureCache::shared().find("kept.png"), nullptr);
  for (const char* file : {"puppet.ExportJson", "robot.ExportJson", "kept.ExportJson"}) write(file, "not json any more");
  EXPECT_EQ(manager.find("puppet"), nullptr);
  EXPECT_FALSE(manager.addArmatureFile("puppet.png", "puppet.plist", "puppet.ExportJson")) << "read again";
  EXPECT_NE(manager.find("robot"), nullptr);
  EXPECT_TRUE(manager.addArmatureFile("robot.png", "robot.plist", "robot.ExportJson")) << "still registered";
  EXPECT_TRUE(manager.addArmatureFile("kept.png", "kept.plist", "kept.ExportJson")) << "kept";
  EXPECT_NE(manager.find("kept"), nullptr);
  EXPECT_EQ(manager.stats().filesLoaded, 3);
}

TEST_F(ArmatureTest, FigureMovesOnTheEngineClock) {
  auto scene = eng::Scene::create();
  auto* a = scene->addChild(puppet());
  eng::director().runWithScene(std::move(scene));
  a->play("wave");
  for (int i = 0; i < 30; ++i) eng::director().stepFrame();
  EXPECT_NEAR(a->movementTime(), 0.5f, 1e-3);
  EXPECT_NEAR(a->bonePose("arm")->rotation, 90, 1e-2);
}


// Drawing: a sheet of two 32-point squares (red, blue). "high" (red) is listed first but drawn
// last by its z; "left" hangs to the left of the origin by its pivot.
constexpr const char* kSquares = R"({"armatures": [{
  "name": "squares",
  "bones": [
    {"name": "root"},
    {"name": "high", "parent": "root", "z": 1, "displays": ["red.png", "blue.png"], "pivot": [0, 0]},
    {"name": "low", "parent": "root", "displays": ["blue.png"], "pivot": [0, 0]},
    {"name": "left", "parent": "root", "displays": ["blue.png"], "pivot": [1, 0]}
  ],
  "movements": [
    {"name": "rest", "duration": 1},
    {"name": "fade", "duration": 1, "tracks": {"high": [{"t": 0, "opacity": 0}]}},
    {"name": "swap", "duration": 1, "tracks": {"high": [{"t": 0, "display": 1}]}},
    {"name": "hide", "duration": 1, "tracks": {"root": [{"t": 0, "opacity": 0}]}}
  ]}]})";

constexpr const char* kSquaresPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>red.png</key><dict><key>frame</key><string>{{0,0},{64,64}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{64,64}</string></dict>
    <key>blue.png</key><dict><key>frame</key><string>{{64,0},{64,64}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/><key>sourceSize</key><string>{64,64}</string></dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>two_squares.png</string>
    <key>size</key><string>{128,64}</string></dict>
</dict></plist>)";

TEST_F(ArmatureTest, DisplaysDrawByZAtTheirPivotsAndFollowOpacity) {
  eng::Headless headless;  // 960 x 540 pixels: one pixel per point
  write("squares.plist", kSquaresPlist);
  write("squares.ExportJson", kSquares);
  ASSERT_TRUE(eng::ArmatureDataManager::shared().addArmatureFile(std::string(TK_TEST_DATA_DIR) + "/armature/two_squares.png",
                                                                 "squares.plist", "squares.ExportJson"));
  struct Case {
    const char* movement;
    bool mirrored;
    char right, left, below;  // colour 10 points right of, left of and below the origin: r, b or w
  };
  const Case cases[] = {
      {"rest", false, 'r', 'b', 'w'},  // z beats list order; the pivot hangs "left" to the left
      {"fade", false, 'b', 'b', 'w'},  // a transparent bone lets the one below show
      {"swap", false, 'b', 'b', 'w'},  // a key's display
      {"hide", false, 'w', 'w', 'w'},  // opacity cascades down the bone tree
      {"rest", true, 'b', 'r', 'w'},   // a mirrored node mirrors the whole figure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.movement) + (c.mirrored ? " mirrored" : ""));
    auto scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create({255, 255, 255, 255}));
    auto figure = eng::Armature::create("squares");
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->contentSize(), (eng::Size{64, 32}));
    figure->setPosition(100, 100);
    figure->setScaleX(c.mirrored ? -1.0f : 1.0f);
    figure->play(c.movement);
    scene->addChild(std::move(figure));
    eng::director().runWithScene(std::move(scene));
    headless.step();
    auto colour = [&](float x, float y) {
      const eng::Color4B p = headless.pixel(static_cast<int>(x), static_cast<int>(540 - y));
      if (p.r > 200 && p.g > 200 && p.b > 200) return 'w';
      return p.r > p.b ? 'r' : 'b';
    };
    EXPECT_EQ(colour(110, 110), c.right);
    EXPECT_EQ(colour(90, 110), c.left);
    EXPECT_EQ(colour(110, 90), c.below);
  }

  // A frame list whose red frame lies outside the sheet: that display draws nothing (logged),
  // the rest of the figure still does.
  std::string shifted = kSquaresPlist;
  shifted.replace(shifted.find("{{0,0},{64,64}}"), 15, "{{100,0},{64,64}}");
  write("shifted.plist", shifted);
  std::string renamed = kSquares;
  renamed.replace(renamed.find("\"squares\""), 9, "\"shifted\"");
  write("shifted.ExportJson", renamed);
  ASSERT_TRUE(eng::ArmatureDataManager::shared().addArmatureFile(std::string(TK_TEST_DATA_DIR) + "/armature/two_squares.png",
                                                                 "shifted.plist", "shifted.ExportJson"));
  EXPECT_EQ(linesWith("red.png of shifted.plist lies outside its sheet"), 1);
  auto scene = eng::Scene::create();
  scene->addChild(eng::LayerColor::create({255, 255, 255, 255}));
  eng::Node* figure = scene->addChild(eng::Armature::create("shifted"));
  figure->setPosition(100, 100);
  eng::director().runWithScene(std::move(scene));
  headless.step();
  const eng::Color4B p = headless.pixel(110, 430);
  EXPECT_GT(p.b, p.r);  // the blue one below shows where the red one would be
}

}  // namespace

namespace {

// A sheet picture that is missing is an asset fault, not an unknown armature: the figure is still
// made and moves (the screens keep their timing), draws nothing, and the picture is named once.
TEST_F(ArmatureTest, MissingSheetGivesAFigureThatMovesAndDrawsNothing) {
  eng::Headless headless;
  write("squares.plist", kSquaresPlist);
  write("squares.ExportJson", kSquares);
  ASSERT_TRUE(eng::ArmatureDataManager::shared().addArmatureFile("gone.png", "squares.plist", "squares.ExportJson"));
  EXPECT_EQ(linesWith("gone.png"), 1);
  auto scene = eng::Scene::create();
  scene->addChild(eng::LayerColor::create({255, 255, 255, 255}));
  auto made = eng::Armature::create("squares");
  ASSERT_NE(made, nullptr);
  eng::Armature* figure = scene->addChild(std::move(made));
  figure->setPosition(100, 100);
  EXPECT_TRUE(figure->play("swap"));
  eng::director().runWithScene(std::move(scene));
  headless.step();
  EXPECT_TRUE(figure->isPlaying());
  for (auto [x, y] : {std::pair{110, 430}, std::pair{90, 430}, std::pair{100, 440}}) {
    const eng::Color4B p = headless.pixel(x, y);
    EXPECT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << x << "," << y;
  }
  EXPECT_EQ(linesWith("gone.png"), 1);
}

}  // namespace
