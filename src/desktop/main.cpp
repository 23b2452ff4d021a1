// tinker-kitchen: the desktop's stand-in for the phone's native-library glue. It finds the
// assets and the data folder, sets up sound, the host and the trace, makes the application
// object and runs the frame loop in a window or headless.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/command_line.h"
#include "app/resident_memory.h"
#include "app/robot_child.h"
#include "app/script_player.h"
#include "app/trace.h"
#include "core/host_bridge.h"
#include "desktop/desktop_host.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/texture_cache.h"
#include "fileio/scrambled_files.h"
#include "front/home_layer.h"
#include "promo/promo_panel.h"

namespace {

// --assets, else $TK_ASSETS, else the build's tree next to the binary (<build>/src/desktop/..
// /../assets), else an "assets" folder beside the binary, else the tree this build was configured
// with (a sanitizer build borrows the debug build's tree).
std::string findAssetRoot(const CommandLine& line) {
  if (!line.assetsDir.empty()) return line.assetsDir;
  if (const char* env = std::getenv("TK_ASSETS"); env != nullptr && env[0] != '\0') return env;
  std::string exe = eng::files::executableDir();
  std::error_code ec;
  for (const char* relative : {"../../assets", "assets"}) {
    std::filesystem::path candidate = std::filesystem::path(exe) / relative;
    if (std::filesystem::is_directory(candidate, ec)) return std::filesystem::weakly_canonical(candidate, ec).string();
  }
  if (std::filesystem::is_directory(TK_BUILT_ASSET_ROOT, ec)) return TK_BUILT_ASSET_ROOT;
  return exe + "../../assets";
}

std::optional<std::vector<ScriptStep>> loadScript(const std::string& path) {
  eng::files::Bytes bytes = eng::files::readPlainFile(path);
  if (bytes.empty() && !std::filesystem::exists(path)) {
    eng::logError("cannot read the script %s", path.c_str());
    return std::nullopt;
  }
  std::string error;
  auto steps = parseScript(std::string(bytes.begin(), bytes.end()), &error);
  if (!steps) eng::logError("%s", error.c_str());
  return steps;
}

void controlSound(int flag) { Java_com_quenby_kcDiner_TinkerActivity_ControlSound(nullptr, nullptr, flag); }

// The host's sound switch: off while the window is minimised or out of focus, one call per change
// (minimising also takes the focus, and a restore gives it back).
struct SoundPause {
  bool minimised = false, unfocused = false, paused = false;
  void update() {
    const bool pause = minimised || unfocused;
    if (pause == paused) return;
    paused = pause;
    controlSound(pause ? 0 : 1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const auto mainStart = std::chrono::steady_clock::now();
  std::string error;
  std::optional<CommandLine> parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!parsed) {
    std::fprintf(stderr, "tinker-kitchen: %s\n%s", error.c_str(), commandLineUsage());
    return 2;
  }
  const CommandLine& line = *parsed;

  if (!line.dataDir.empty()) eng::files::setWritableDir(line.dataDir);
  std::string assets = findAssetRoot(line);
  eng::files::setAssetRoot(assets);
  eng::logInfo("assets: %s", assets.c_str());
  installScrambledReadHook();
  if (line.clockStart) eng::clock::setStartSeconds(*line.clockStart);
  eng::clock::reset();

  std::optional<std::vector<ScriptStep>> steps;
  if (!line.scriptFile.empty()) {
    steps = loadScript(line.scriptFile);
    if (!steps) return 2;
  }
  if (!line.traceFile.empty() && !trace::open(line.traceFile)) return 2;

  // Headless runs play their sounds into SDL's silent device: every sound is read and decoded as
  // in a window, so a broken sound file shows in their log too.
  if (line.headless) ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::unique_ptr<eng::AudioEngine> audio = eng::makeMixerAudio();
  if (trace::enabled()) audio = trace::tracingAudio(std::move(audio));
  eng::setAudio(std::move(audio));

  DesktopHost host(!line.headless, builtInHostTexts());
  host.configure(line);
  HostBridge::setHost(&host);
  HomeLayer::moreGamesMode = line.moreGamesMode;
  UIDating::setRunAppListServer(line.appListServer);

  appInit(nullptr);
  AppDelegate* app = AppDelegate::instance();
  if (!line.startScreen.empty()) app->setFirstScreen(line.startScreen, line.startLevel);

  eng::Director& director = eng::director();
  std::unique_ptr<ScriptPlayer> script;
  std::unique_ptr<eng::Headless> headless;
  // Headless frames run without drawing: the game's state never depends on it, and a screenshot
  // draws the frame it shows.
  if (line.headless) headless = std::make_unique<eng::Headless>(eng::HeadlessOptions{line.width, line.height, false});
  if (steps) {
    script = std::make_unique<ScriptPlayer>(std::move(*steps), [&](const std::string& file) {
      if (!headless) return false;
      eng::logInfo("screenshot %s", file.c_str());
      return headless->saveScreenshot(file);
    });
    director.addFrameHook([&] { script->update(); });
  }
  std::unique_ptr<RobotChild> robot;
  double nextReport = 60;  // game seconds
  if (line.autoplay) {
    robot = std::make_unique<RobotChild>(RobotChild::Options{.seed = static_cast<unsigned>(eng::clock::currentTimeSeconds())});
    director.addFrameHook([&] { robot->update(); });
    if (headless && !line.autoplayShots.empty()) {
      // The soak's run: its memory is the game's as a window holds it, pictures decoded.
      eng::TextureCache::shared().setDecodedWithoutDrawing(true);
      // Each game minute a report line (what the robot did, the resident memory); every five a
      // screenshot.
      director.addFrameHook([&] {
        if (eng::clock::now() < nextReport) return;
        const double next = nextReport;
        const RobotChild::Counts& c = robot->counts();
        eng::logInfo("autoplay: %.0f s, %d moves, %d mistakes, %d beside, %d back, resident %ld KiB", next, c.moves,
                     c.mistakes, c.besides, c.backPresses, residentKiB());
        if (static_cast<long>(next) % 300 == 0) {
          headless->saveScreenshot(line.autoplayShots + "/autoplay-" + std::to_string(static_cast<long>(next)) + ".png");
        }
        nextReport += 60;
      });
    }
  }
  if (line.runFor) {
    double until = *line.runFor;
    director.addFrameHook([&director, until] {
      if (eng::clock::now() >= until - 1e-9) director.end();
    });
  }

  int status = 0;
  if (headless) {
    app->applicationDidFinishLaunching();
    // Without --run-for: until the script has played (and one more frame), or 5 s.
    double until = line.runFor ? *line.runFor : script ? script->endTime() + 0.05 : 5.0;
    if (line.firstFrameTime && !director.hasEnded()) {
      // The first frame as a window shows it: stepped, drawn and presented.
      headless->step();
      director.drawFrame();
      const auto done = std::chrono::steady_clock::now();
      std::printf("first-frame %.2f ms after main started, at %lld us of the monotonic clock\n",
                  std::chrono::duration<double, std::milli>(done - mainStart).count(),
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(done.time_since_epoch()).count()));
      std::fflush(stdout);
    }
    while (!director.hasEnded() && eng::clock::now() < until - 1e-9) headless->step();
  } else {
    eng::WindowOptions window;
    window.width = line.width;
    window.height = line.height;
    window.title = AppDelegate::kViewTitle;
    // The host's part: sound pauses while the window is minimised or out of focus.
    SoundPause sound;
    window.onEnterBackground = [app, &sound] {
      sound.minimised = true;
      sound.update();
      app->applicationDidEnterBackground();
    };
    window.onEnterForeground = [app, &sound] {
      app->applicationWillEnterForeground();
      sound.minimised = false;
      sound.update();
    };
    window.onFocusLost = [&sound] {
      sound.unfocused = true;
      sound.update();
    };
    window.onFocusGained = [&sound] {
      sound.unfocused = false;
      sound.update();
    };
    status = eng::runWindow(window, [app] {
      app->configureView();
      return app->createFirstScene();
    });
  }

  eng::HttpClient::shared().shutdown();
  eng::Settings::shared().flush();
  trace::close();
  director.reset();
  eng::TextureCache::shared().clear();  // stops reading pictures ahead before the files' state goes
  HostBridge::setHost(nullptr);
  appShutdown();
  return status;
}
