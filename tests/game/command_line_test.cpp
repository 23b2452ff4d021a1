// The game binary's options and its input scripts, and the script played on the engine clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/command_line.h"
#include "app/script_player.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "game_env.h"

namespace {

using Args = std::vector<std::string>;

// Only --headless stands alone; the other options here take the argument after them. The values
// differ from the defaults checked below, so an option that is dropped shows up.
TEST(CommandLineTest, EveryOptionAndItsValue) {
  std::string error;
  auto line = parseCommandLine({"--headless", "--size", "1280x720", "--data-dir", "/tmp/d", "--assets", "/tmp/a",
                                "--clock-start", "1797940800", "--run-for", "2.5", "--start", "GameFry:4", "--script",
                                "s.txt", "--trace", "t.txt", "--host-missing", "info,getOpenday", "--host-openday",
                                "20270101", "--host-pkg-type", "2", "--host-comm-agent", "0"},
                               &error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->headless);
  EXPECT_EQ(line->width, 1280);
  EXPECT_EQ(line->height, 720);
  EXPECT_EQ(line->dataDir, "/tmp/d");
  EXPECT_EQ(line->assetsDir, "/tmp/a");
  EXPECT_EQ(line->clockStart, 1797940800);
  EXPECT_EQ(line->runFor, 2.5);
  // The value of --start is split at the colon: "GameFry:4" gives the screen GameFry and level 4.
  EXPECT_EQ(line->startScreen, "GameFry");
  EXPECT_EQ(line->startLevel, 4);
  EXPECT_EQ(line->scriptFile, "s.txt");
  EXPECT_EQ(line->traceFile, "t.txt");
  // A set, so the order of the names in the comma list does not matter.
  EXPECT_EQ(line->hostMissing, (std::set<std::string, std::less<>>{"getOpenday", "info"}));
  EXPECT_EQ(line->hostOpenday, 20270101);
  EXPECT_EQ(line->hostPkgType, 2);
  EXPECT_EQ(line->hostCommAgent, 0);

  // An empty list is a valid command line. It gives a 960 x 540 window and hostCommAgent 1, which
  // is why the list above passes 0 for that option.
  auto defaults = parseCommandLine({}, &error);
  ASSERT_TRUE(defaults);
  EXPECT_FALSE(defaults->headless);
  EXPECT_EQ(defaults->width, 960);
  EXPECT_EQ(defaults->height, 540);
  EXPECT_EQ(defaults->hostCommAgent, 1);
  EXPECT_TRUE(defaults->startScreen.empty());
  // Without a colon the whole value is the screen and the level is 0.
  EXPECT_EQ(parseCommandLine({"--start", "LevelLayer"}, &error)->startLevel, 0);
}

// A refusal has two parts, an empty result and a reason. The error string is made anew for each
// row, so a reason left by an earlier row cannot pass for this one's.
TEST(CommandLineTest, BadOptionsAreRefusedWithAReason) {
  // The rows cover a missing half, a zero or a word in the size, negative and non-numeric times, a
  // start without a screen or with a bad level, empty and absent values, an unknown option and a
  // stray word. The bounds are tried one past the limit: 7681 for 7680, 4321 for 4320,
  // 253402300800 for 253402300799.
  const Args bad[] = {
      {"--size", "960"},      {"--size", "0x540"},     {"--size", "axb"},         {"--run-for", "-1"},
      {"--run-for", "soon"},  {"--clock-start", "1.5"}, {"--start", ":3"},        {"--start", "GameFry:x"},
      {"--host-openday", ""}, {"--trace"},              {"--frobnicate", "1"},    {"stray"},
      // Bounded: an 8K frame at most, and a clock start from 1970 to the year 9999.
      {"--size", "7681x540"}, {"--size", "960x4321"},   {"--clock-start", "-1"},
      {"--clock-start", "9223372036854775807"},         {"--clock-start", "253402300800"},
  };
  for (const Args& args : bad) {
    std::string error;
    EXPECT_FALSE(parseCommandLine(args, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

// The other side of the bounds above: the limits themselves are accepted. The clock start needs
// more than 32 bits, so a narrower type anywhere on its way would show here.
TEST(CommandLineTest, TheLargestSizeAndClockStartAreTaken) {
  std::string error;
  auto line = parseCommandLine({"--size", "7680x4320", "--clock-start", "253402300799"}, &error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->width, 7680);
  EXPECT_EQ(line->height, 4320);
  EXPECT_EQ(*line->clockStart, 253402300799LL);
}

// Comments and blank lines make no step but still count as lines: these eight lines give six
// steps, sorted by time, so the tap at 1.50 comes before the shot written above it.
TEST(ScriptTest, LinesBecomeStepsInTimeOrder) {
  std::string error;
  auto steps = parseScript("# a comment\n"
                           "4.00 shot out.png\n"
                           "1.50 tap 480 270   # the middle\n"
                           "\n"
                           "2.00 drag 100 200 400 300 0.5\n"
                           "3.00 key back\n"
                           "3.00 key 35\n"
                           "5.00 wait-net\n",
                           &error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 6u);
  const ScriptStep& tap = (*steps)[0];
  EXPECT_EQ(tap.kind, ScriptStep::Kind::Tap);
  EXPECT_DOUBLE_EQ(tap.time, 1.5);
  EXPECT_EQ(tap.from, (eng::Vec2{480, 270}));
  const ScriptStep& drag = (*steps)[1];
  EXPECT_EQ(drag.kind, ScriptStep::Kind::Drag);
  EXPECT_EQ(drag.from, (eng::Vec2{100, 200}));
  EXPECT_EQ(drag.to, (eng::Vec2{400, 300}));
  EXPECT_DOUBLE_EQ(drag.duration, 0.5);
  EXPECT_EQ((*steps)[2].keyCode, eng::keys::Back);
  // Both keys are at 3.00, so the sort has to be a stable one.
  EXPECT_EQ((*steps)[3].keyCode, 35) << "same time: file order";
  EXPECT_EQ((*steps)[4].file, "out.png");
  // The shot is the fifth step by time but keeps the line it was written on, counted from 1 with
  // the comment line included.
  EXPECT_EQ((*steps)[4].line, 2);
  EXPECT_EQ((*steps)[5].kind, ScriptStep::Kind::WaitNet);

  for (const char* bad : {"tap 1 2", "1.0 tap 1", "1.0 drag 1 2 3 4", "1.0 key", "1.0 jump 1 2", "-1 tap 1 2",
                          "1.0 shot", "1.0 wait-net now"}) {
    EXPECT_FALSE(parseScript(std::string("0.5 tap 1 1\n") + bad + "\n", &error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

// Records what reaches a node's touch listener, with the clock's time.
struct TouchLog {
  // The kind is 'b' for began, 'm' for moved and 'e' for ended.
  struct Event {
    char kind;
    double time;
    eng::Vec2 at;
  };
  std::vector<Event> events;
  // The callbacks keep a pointer to this log, so it has to outlive the node's listener.
  void attach(eng::Node& node) {
    eng::TouchListener listener;
    listener.onBegan = [this](const eng::Touch& t) {
      events.push_back({'b', eng::clock::now(), t.location()});
      // Returning true claims the touch, so that its moves and its end are reported here too.
      return true;
    };
    listener.onMoved = [this](const eng::Touch& t) { events.push_back({'m', eng::clock::now(), t.location()}); };
    listener.onEnded = [this](const eng::Touch& t) { events.push_back({'e', eng::clock::now(), t.location()}); };
    eng::director().dispatcher().addTouchListener(std::move(listener), node);
  }
};

TEST(ScriptPlayerTest, TapsKeysAndDragsArriveOnTheClock) {
  eng::director().reset();
  eng::director().setRenderingEnabled(false);
  auto scene = eng::Scene::create();
  TouchLog touches;
  touches.attach(*scene);
  std::vector<std::pair<double, int>> keys;
  eng::KeyboardListener keyListener;
  keyListener.onKeyReleased = [&](int code) { keys.push_back({eng::clock::now(), code}); };
  eng::director().dispatcher().addKeyboardListener(std::move(keyListener), *scene);
  eng::director().runWithScene(std::move(scene));

  std::string error;
  std::vector<std::string> shots;
  // The shot callback only notes the file name and reports success; no picture is written.
  ScriptPlayer player(*parseScript("0.5 tap 10 20\n1.0 drag 100 100 400 400 0.5\n1.25 key back\n2.0 shot a.png\n", &error),
                      [&](const std::string& file) {
                        shots.push_back(file);
                        return true;
                      });
  // The player is driven once per frame and compares its steps with the engine clock, so the times
  // below are frame times.
  eng::director().addFrameHook([&] { player.update(); });
  EXPECT_DOUBLE_EQ(player.endTime(), 2.0);
  while (!player.finished()) eng::director().stepFrame();

  // Two events for the tap, two for the drag's ends and at least 20 moves: half a second is about
  // 30 frames, which leaves some room.
  ASSERT_GE(touches.events.size(), 2u + 2u + 20u);
  EXPECT_EQ(touches.events[0].kind, 'b');
  EXPECT_NEAR(touches.events[0].time, 0.5, 1e-6);
  EXPECT_EQ(touches.events[1].kind, 'e');
  EXPECT_EQ(touches.events[1].at, (eng::Vec2{10, 20}));
  // The drag: down at its start, a stream of moves toward the end, up at the end 0.5 s later.
  const TouchLog::Event& down = touches.events[2];
  const TouchLog::Event& up = touches.events.back();
  EXPECT_EQ(down.kind, 'b');
  EXPECT_NEAR(down.time, 1.0, 1e-6);
  EXPECT_EQ(down.at, (eng::Vec2{100, 100}));
  EXPECT_EQ(up.kind, 'e');
  // The finger goes up on a frame at the end of the drag or just after it, hence a tolerance of
  // one frame.
  EXPECT_NEAR(up.time, 1.5, 1.0 / 60 + 1e-6);
  EXPECT_EQ(up.at, (eng::Vec2{400, 400}));
  float lastX = 100;
  // Events 0 and 1 are the tap, 2 is the drag's down and the last is its up; what lies between
  // must be moves. From (100, 100) to (400, 400) every point on the line has equal x and y.
  for (std::size_t i = 3; i + 1 < touches.events.size(); ++i) {
    EXPECT_EQ(touches.events[i].kind, 'm');
    EXPECT_GE(touches.events[i].at.x, lastX);
    EXPECT_FLOAT_EQ(touches.events[i].at.x, touches.events[i].at.y) << "along the straight line";
    lastX = touches.events[i].at.x;
  }
  // The key falls at 1.25, in the middle of the drag from 1.0 to 1.5, so a running drag must not
  // hold up the steps after it.
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_NEAR(keys.at(0).first, 1.25, 1e-6);
  EXPECT_EQ(keys.at(0).second, eng::keys::Back);
  EXPECT_EQ(shots, (std::vector<std::string>{"a.png"}));
  eng::director().reset();
}

using AppTest = GameEnv;

TEST_F(AppTest, LaunchRunsTheFirstScreenAndTheBackgroundStopsOnlyTheFrameLoop) {
  eng::director().reset();
  eng::director().setRenderingEnabled(false);
  appInit(nullptr);
  AppDelegate* first = AppDelegate::instance();
  ASSERT_NE(first, nullptr);
  // A second start must leave an instance as well. The pointer is fetched again below, since the
  // first one need not be valid after this call.
  appInit(nullptr);
  EXPECT_NE(AppDelegate::instance(), nullptr);

  AppDelegate* app = AppDelegate::instance();
  SurfaceAttributes surface = app->initGLContextAttrs();
  EXPECT_EQ(surface.depthBits, 24);
  EXPECT_EQ(surface.stencilBits, 8);
  EXPECT_EQ(surface.multisamplingCount, 0);

  EXPECT_TRUE(app->applicationDidFinishLaunching());
  ASSERT_NE(eng::director().runningScene(), nullptr);
  EXPECT_DOUBLE_EQ(eng::director().animationInterval(), 1.0 / 60);
  // The exact calls in their order: opening the home screen asks the host these four things and
  // nothing more.
  EXPECT_EQ(host.callLog(), (std::vector<std::string>{"info(1002)", "getOpenday()", "getPkgType()", "IsShowCommAgent()"}))
      << "the first screen is the home screen, with its promotion buttons";

  // Drops the sounds of the launch, so that the check at the end sees only what going to the
  // background and back does.
  audio->clear();
  app->applicationDidEnterBackground();
  // The engine clock moves only with the frames, so a clock that stands still across stepFrame()
  // shows that the loop is stopped.
  double before = eng::clock::now();
  eng::director().stepFrame();
  EXPECT_EQ(eng::clock::now(), before) << "no frames in the background";
  app->applicationWillEnterForeground();
  eng::director().stepFrame();
  EXPECT_GT(eng::clock::now(), before);
  EXPECT_TRUE(audioOps().empty()) << "sound is the host's business";
  appShutdown();
  eng::director().reset();
}

}  // namespace
