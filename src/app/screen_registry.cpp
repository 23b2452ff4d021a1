/*
 * Finds screens by class name and builds, opens or prefetches them. Screens added at run time are
 * searched before the fixed table, so an added entry hides a table entry of the same name.
 * openScreen carries a whole scene change: it turns down a request while another change is
 * pending, looks up the entry, traces, builds the scene and hands it to the director. createScreen
 * stops after building, and prefetchScreen builds no scene.
 */
#include "app/screen_registry.h"

#include <string>
#include <vector>

#include "app/trace.h"
#include "engine/director.h"
#include "engine/layout.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace {

const char* transitionName(const eng::Transition& transition) {
  switch (transition.kind) {
    case eng::TransitionKind::FadeTiles: return "tile-fade";
    case eng::TransitionKind::PageTurn: return transition.backward ? "page-turn-backward" : "page-turn";
    case eng::TransitionKind::Wipe: return "wipe";
    case eng::TransitionKind::None: break;
  }
  return "none";
}

// A static inside the function is made on first use, so addScreen works even when called during
// the start-up of another source file.
std::vector<ScreenEntry>& addedScreens() {
  static std::vector<ScreenEntry> added;
  return added;
}

}  // namespace

void addScreen(ScreenEntry entry) {
  // Keeps at most one added entry per name: the latest one wins.
  removeScreen(entry.className);
  addedScreens().push_back(std::move(entry));
}

void removeScreen(std::string_view className) {
  // Touches only added entries; a table entry hidden by the removed one is found again.
  std::erase_if(addedScreens(), [&](const ScreenEntry& e) { return className == e.className; });
}

// The pointer may lead into the added vector, so use it before the next addScreen or removeScreen,
// which can move or erase entries.
const ScreenEntry* findScreen(std::string_view className) {
  for (const ScreenEntry& entry : addedScreens()) {
    if (className == entry.className) return &entry;
  }
  for (const ScreenEntry& entry : screenTable()) {
    if (className == entry.className) return &entry;
  }
  return nullptr;
}

std::unique_ptr<eng::Scene> createScreen(std::string_view className, int level) {
  const ScreenEntry* entry = findScreen(className);
  if (entry == nullptr) {
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    eng::logError("no screen named %.*s", static_cast<int>(className.size()), className.data());
    return nullptr;
  }
  return entry->createScene(level);
}

void traceSceneChange(std::string_view className, int level, bool takesLevel, eng::Transition transition) {
  if (!trace::enabled()) return;
  std::string detail(className);
  // Level 3 with a wipe gives the class name followed by " level=3 transition=wipe".
  if (takesLevel) detail += " level=" + std::to_string(level);
  if (transition.kind != eng::TransitionKind::None) detail += std::string(" transition=") + transitionName(transition);
  trace::event("scene", detail);
}

void prefetchScreen(std::string_view className) {
  const ScreenEntry* entry = findScreen(className);
  // An unknown name is passed over silently here, unlike in createScreen and openScreen, which log
  // it.
  if (entry == nullptr) return;
  std::vector<std::string> pictures;
  if (entry->layoutFile != nullptr) pictures = eng::layoutPictures(entry->layoutFile);
  if (entry->pictures != nullptr)
    for (std::string& picture : entry->pictures()) pictures.push_back(std::move(picture));
  eng::TextureCache::shared().prefetch(pictures);
}

void openScreen(std::string_view className, int level, eng::Transition transition) {
  eng::Director& director = eng::director();
  if (director.hasPendingScene()) {
    // The screen asking has been left already (or another asked first): nothing is built, so
    // nothing of a second screen (its ad call, its first voice) happens.
    eng::logDebug("scene %.*s not opened: a scene change is already under way", static_cast<int>(className.size()),
                  className.data());
    return;
  }
  const ScreenEntry* entry = findScreen(className);
  if (entry == nullptr) {
    eng::logError("no screen named %.*s", static_cast<int>(className.size()), className.data());
    return;
  }
  // Traced before the build, so this line precedes anything the new screen traces while it is
  // being made.
  traceSceneChange(className, level, entry->takesLevel, transition);
  std::unique_ptr<eng::Scene> scene = entry->createScene(level);
  if (!scene) return;
  // The first scene has nothing to replace, so the transition goes unused.
  if (director.runningScene() == nullptr) {
    director.runWithScene(std::move(scene));
  } else {
    director.replaceScene(std::move(scene), transition);
  }
}

eng::Node* layOver(eng::Node& scene, std::unique_ptr<eng::Node> layer, int zOrder, std::string_view className,
                   std::string_view arg) {
  if (trace::enabled()) trace::event("layer", arg.empty() ? std::string(className) : std::string(className) + " " + std::string(arg));
  return scene.addChild(std::move(layer), zOrder);
}
