// The screen tests' harness: a fresh game process (GameEnv: store, recording audio, recording
// host), the engine reset with a headless frame, the built asset tree (the test is skipped
// without it) or a small made-up one, stand-in screens, the trace, and a child's hands: taps,
// presses, moves, lifts, cancels and keys through the engine's dispatcher, time on its clock.
//
//   class PickingTest : public ScreenEnv {};
//   TEST_F(PickingTest, ...) {
//     standIn("HomeLayer");                 // where the home button leads, seen by its name
//     open("GameSelect", 5);                // as `--start GameSelect:5` (traced)
//     drag(onScreen(cell), onScreen(slot));
//     advance(0.8);
//     EXPECT_EQ(sceneLines(), ...);
//   }
// See docs/screens.md.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene_frame.h"
#include "app/screen_registry.h"
#include "app/trace.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/platform.h"
#include "engine/texture_cache.h"
#include "fileio/scrambled_files.h"
#include "game_env.h"
#include "test_pictures.h"

class ScreenEnv : public GameEnv {
 protected:
  using Lines = std::vector<std::string>;
  using Vec2 = eng::Vec2;
  static constexpr long long kClock = 1797940800;  // the clock's seconds, so random choices repeat
  static constexpr float kFrame = 1.0f / 60;

  // Which assets the screens read: the built tree (skipped when it is not built), or a made-up
  // one with the frame's pictures and an empty layout for each of `frames` (useMadeUpAssets).
  virtual bool needsBuiltAssets() const { return true; }
  // A headless frame to draw into (shot()); without it frames run undrawn at 960 x 540.
  virtual bool headlessFrame() const { return true; }

  void SetUp() override {
    GameEnv::SetUp();
    if (needsBuiltAssets() && !std::filesystem::exists(std::filesystem::path(TK_TEST_ASSET_ROOT) / "tinkerkitchen")) {
      GTEST_SKIP() << "no built asset tree under " << TK_TEST_ASSET_ROOT;
    }
    eng::director().reset();
    if (headlessFrame()) {
      headless = std::make_unique<eng::Headless>(eng::HeadlessOptions{.rendering = false});
    } else {
      eng::director().setRenderingEnabled(false);
      eng::director().setFrameSize(960, 540);
    }
    eng::files::setAssetRoot(needsBuiltAssets() ? TK_TEST_ASSET_ROOT : (dataDir / "assets").string());
    installScrambledReadHook();
    tracePath = dataDir / "trace.txt";
    trace::open(tracePath.string());
  }

  void TearDown() override {
    trace::close();
    for (const std::string& name : standIns_) removeScreen(name);
    eng::director().reset();
    headless.reset();
    eng::TextureCache::shared().clear();
    eng::files::setReadHook(nullptr);
    eng::files::setAssetRoot("");
    GameEnv::TearDown();
  }

  // ---- Assets ----------------------------------------------------------------------------

  // The frame's button pictures (100 x 100 px, scrambled as shipped) and, for each screen, a
  // layout of a root holding the content panel under the screen's panel tag.
  void useMadeUpAssets(std::initializer_list<const FrameSpec*> frames) {
    const std::filesystem::path assets = dataDir / "assets";
    for (const char* name : {"menu_down1", "menu_down2", "exit", "exit2", "musicOn", "musicOff"}) {
      testpics::write(assets / "comm" / (std::string(name) + ".vexth"),
                      testpics::scrambled(testpics::solid(100, 100, 0xE0A040FF), kScrambleOffset));
    }
    for (const FrameSpec* frame : frames) {
      const std::string json = R"({"root": {"kind": "panel", "size": [960, 540], "children": [)"
                               R"({"kind": "panel", "tag": )" + std::to_string(frame->panelTag) +
                               R"(, "size": [960, 540]}]}})";
      testpics::write(assets / frame->layoutFile, testpics::Bytes(json.begin(), json.end()));
    }
    eng::files::setAssetRoot(assets.string());
  }

  // ---- Screens ---------------------------------------------------------------------------

  // An empty scene named `name`: where a screen leads, seen by its name.
  static std::unique_ptr<eng::Scene> standInScene(std::string_view name) {
    auto scene = eng::Scene::create();
    scene->setName(std::string(name));
    return scene;
  }
  // Registers a stand-in for a screen (removed again at the end of the test); each level it was
  // opened with goes into standInLevels[name].
  void standIn(const std::string& name, bool takesLevel = false) {
    standIn(name, takesLevel, [name](int) { return standInScene(name); });
  }
  void standIn(const std::string& name, bool takesLevel, std::function<std::unique_ptr<eng::Scene>(int)> factory) {
    standIns_.push_back(name);  // the entry's name lives here until the end of the test
    addScreen({standIns_.back().c_str(), takesLevel, [this, name, factory = std::move(factory)](int level) {
                 standInLevels[name].push_back(level);
                 return factory(level);
               }});
  }

  // Opens a screen as the first scene, as `--start Class:level` does (the scene line traced),
  // with the clock's seconds fixed and the frame `frameWidth` pixels wide; runs its first frame.
  void open(std::string_view className, int level = 0, long long seconds = kClock, int frameWidth = 960) {
    eng::director().reset();
    eng::director().setFrameSize(frameWidth, 540);
    eng::clock::setStartSeconds(seconds);
    openScreen(className, level, {});
    openedAt_ = eng::clock::now();
    step();
  }
  // Runs `scene` as the first scene (a screen built by hand); runs its first frame.
  void run(std::unique_ptr<eng::Scene> scene) {
    eng::director().runWithScene(std::move(scene));
    openedAt_ = eng::clock::now();
    step();
  }
  // Seconds of game time since the screen was opened (its first frame counts from 0).
  double sinceOpen() const { return eng::clock::now() - openedAt_; }

  static eng::Scene* running() { return eng::director().runningScene(); }
  // The running scene's first layer of class T, or null.
  template <class T>
  static T* layer() {
    if (running() == nullptr) return nullptr;
    for (eng::Node* child : running()->children()) {
      if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
  }
  // Where a node stands on the screen.
  static Vec2 onScreen(const eng::Node* node) { return node->parent()->convertToWorldSpace(node->position()); }

  // ---- Time ------------------------------------------------------------------------------

  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) eng::director().stepFrame();
  }
  static void advance(double seconds) { step(static_cast<int>(seconds * 60 + 0.5)); }
  static void stepUntil(long long frame) {
    while (eng::director().frameCount() < frame) step();
  }

  // ---- Hands -----------------------------------------------------------------------------

  static eng::EventDispatcher& input() { return eng::director().dispatcher(); }
  // A finger going down, moving over `moves` frames, lifting; each runs one frame.
  static void press(Vec2 at, int finger = 0) {
    input().touchBegan(finger, at);
    step();
  }
  static void moveTo(Vec2 from, Vec2 to, int moves = 6, int finger = 0) {
    for (int i = 1; i <= moves; ++i) {
      input().touchMoved(finger, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
      step();
    }
  }
  static void lift(Vec2 at, int finger = 0) {
    input().touchEnded(finger, at);
    step();
  }
  // The system takes the touch away (focus lost, minimised): a cancel, never a lift.
  static void cancel(Vec2 at, int finger = 0) {
    input().touchCancelled(finger, at);
    step();
  }
  static void drag(Vec2 from, Vec2 to, int finger = 0) {
    press(from, finger);
    moveTo(from, to, 6, finger);
    lift(to, finger);
  }
  static void tap(Vec2 at) {
    input().tap(at);
    step();
  }
  static void backKey() {
    input().keyPressed(eng::keys::Back);
    input().keyReleased(eng::keys::Back);
    step();
  }

  // ---- What happened ---------------------------------------------------------------------

  // Starts the trace afresh (what came before is forgotten).
  void clearTrace() { trace::open(tracePath.string()); }
  // Trace lines ("<time> <kind> <detail>") of the given kinds ("scene", "effect", "host", ...).
  Lines traced(std::initializer_list<std::string_view> kinds) const {
    std::ifstream in(tracePath);
    Lines lines;
    for (std::string line; std::getline(in, line);) {
      const std::string rest = line.substr(line.find(' ') + 1);
      for (std::string_view kind : kinds) {
        if (rest.starts_with(std::string(kind) + " ") || rest == kind) lines.push_back(line);
      }
    }
    return lines;
  }
  static Lines withoutTimes(const Lines& lines) {
    Lines out;
    for (const std::string& line : lines) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }
  // The scene lines since the trace was last started, without times.
  Lines sceneLines() const { return withoutTimes(traced({"scene"})); }
  // The effects played, in order, and the last one.
  Lines effectsPlayed() const {
    Lines out;
    for (const std::string& op : audioOps()) {
      if (op.starts_with("effect ")) out.push_back(op.substr(7));
    }
    return out;
  }
  std::string lastEffect() const {
    const Lines effects = effectsPlayed();
    return effects.empty() ? "" : effects.back();
  }

  // Writes the current frame as a PNG (drawn for it) under $TK_SHOT_DIR, or the test's data
  // folder, to look at; returns the path.
  std::string shot(const std::string& name) {
    const char* dir = std::getenv("TK_SHOT_DIR");
    const std::filesystem::path path = std::filesystem::path(dir != nullptr ? dir : dataDir.string()) / name;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(headless != nullptr && headless->saveScreenshot(path.string())) << path;
    return path.string();
  }

  static void expectNear(Vec2 actual, Vec2 expected, float tolerance = 0.5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
  }

  std::unique_ptr<eng::Headless> headless;
  std::filesystem::path tracePath;
  std::map<std::string, std::vector<int>> standInLevels;

 private:
  std::deque<std::string> standIns_;
  double openedAt_ = 0;
};
