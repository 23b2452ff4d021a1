#include "app/app_delegate.h"

#include <utility>

#include "app/screen_registry.h"
#include "app/trace.h"
#include "core/dish_table.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {

constexpr const char* kHomeScreen = "HomeLayer";

std::unique_ptr<AppDelegate>& appSlot() {
  static std::unique_ptr<AppDelegate> app;
  return app;
}

}  // namespace

AppDelegate* AppDelegate::instance() { return appSlot().get(); }

void appInit(void* /*env*/) {
  eng::logInfo("appInit: making the application object");
  std::unique_ptr<AppDelegate> older = std::exchange(appSlot(), std::make_unique<AppDelegate>());
  older.reset();  // after the new one is stored
}

void appShutdown() { appSlot().reset(); }

void AppDelegate::configureView() {
  eng::Director& director = eng::director();
  // The design resolution (960 x 540, fixed height) is the director's own view policy; the
  // frame size comes from the window or the headless frame.
  director.setAnimationInterval(1.0 / 60);
}

std::unique_ptr<eng::Scene> AppDelegate::createFirstScene() {
  std::string name = firstScreen_.empty() ? std::string(kHomeScreen) : firstScreen_;
  const ScreenEntry* entry = findScreen(name);
  if (entry == nullptr) {
    eng::logError("no screen named %s; opening %s", name.c_str(), kHomeScreen);
    name = kHomeScreen;
    entry = findScreen(name);
  }
  int level = firstLevel_;
  if (entry->levelIsDish) {
    // Started straight on a dish's screen: the dish is what the order counter would have chosen.
    if (level < 0 || level >= kDishCount) {
      eng::logError("--start %s:%d: level %d is no dish (0..7); taking dish 0", name.c_str(), level, level);
      level = 0;
    }
    GameData::sharedGameData()->currentDish = level;
  }
  traceSceneChange(name, level, entry->takesLevel, {});
  return entry->createScene(level);
}

bool AppDelegate::applicationDidFinishLaunching() {
  configureView();
  eng::director().runWithScene(createFirstScene());
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  eng::director().stopAnimation();
  trace::event("app", "background");
}

void AppDelegate::applicationWillEnterForeground() {
  trace::event("app", "foreground");
  eng::director().startAnimation();
}

void AppDelegate::setFirstScreen(std::string className, int level) {
  firstScreen_ = std::move(className);
  firstLevel_ = level;
}
