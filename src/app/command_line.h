// The game binary's command line and its timed input scripts.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/types.h"

struct CommandLine {
  bool headless = false;
  bool autoplay = false;  // the robot child plays the game by itself
  bool firstFrameTime = false;  // headless: the first frame is drawn, and its time printed
  std::string autoplayShots;  // headless autoplay: a screenshot every five game minutes, here
  int width = 960, height = 540;  // window or offscreen frame, pixels
  std::string dataDir;            // empty: the default writable directory
  std::string assetsDir;          // empty: next to the executable, or $TK_ASSETS
  std::optional<long long> clockStart;
  std::optional<double> runFor;  // seconds of game time, then quit
  std::string startScreen;       // empty: the home screen
  int startLevel = 0;
  std::string scriptFile;
  std::string traceFile;
  std::set<std::string, std::less<>> hostMissing;
  int hostOpenday = 0, hostPkgType = 0, hostCommAgent = 1;
  int moreGamesMode = 0;
  std::optional<std::string> appListServer;  // for this run, not written to the store  // the home screen's more-games button: 0 host page, 1 panel
  // The desktop host's grown-up gate before a page leaves the game.
  enum class Gate { Default, Ask, Pass, Refuse };
  Gate hostGate = Gate::Default;  // Default: ask in a window, refuse headless
  std::string hostStorePage;      // an http(s) address with one %s for the package name
};

// Parses argv (without argv[0]). nullopt with *error set on a bad option or value.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error);
// The usage text.
const char* commandLineUsage();

// One line of a script: "<seconds> tap X Y", "<seconds> drag X1 Y1 X2 Y2 SECONDS",
// "<seconds> key back|menu|CODE", "<seconds> shot FILE", "<seconds> wait-net" (the clock held
// while the replies of the requests in flight come in). Coordinates are design points of the
// visible area, x right and y up from its bottom-left corner. '#' starts a comment.
struct ScriptStep {
  enum class Kind { Tap, Drag, Key, Shot, WaitNet };
  double time = 0;
  Kind kind = Kind::Tap;
  eng::Vec2 from, to;
  double duration = 0;  // drag
  int keyCode = 0;
  std::string file;  // shot
  int line = 0;
};

// The steps in time order (a stable sort), or nullopt with *error naming the bad line.
std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, std::string* error);
