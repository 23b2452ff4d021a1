// Every screen by class name, with its scene factory: the --start option opens one by name, and
// screens hand over to each other through openScreen so that each scene change is traced.
// The table itself is src/app/screen_table.cpp: a screen adds its one line there,
// `screenOf<GameFry>()`, which reads the class's own description (kFrame) and factory.
#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer.h"
#include "engine/transition.h"

struct ScreenEntry {
  const char* className;  // "GameSelect"
  bool takesLevel;        // createScene(level) rather than createScene()
  std::function<std::unique_ptr<eng::Scene>(int level)> createScene;
  bool levelIsDish = false;  // FrameSpec::levelIsDish
  const char* layoutFile = nullptr;  // FrameSpec::layoutFile, for reading its pictures ahead
  // The pictures the screen shows besides its layout's (S::readAheadPictures()), or null.
  std::vector<std::string> (*pictures)() = nullptr;
};

// The entry of a screen class: its name and flags from its FrameSpec kFrame (or, for a screen
// without the frame, its kClassName), its factory createScene(int) or createScene().
template <class S>
ScreenEntry screenOf() {
  ScreenEntry entry{};
  if constexpr (requires { S::kFrame; }) {
    entry.className = S::kFrame.className;
    entry.levelIsDish = S::kFrame.levelIsDish;
    entry.layoutFile = S::kFrame.layoutFile;
  } else {
    entry.className = S::kClassName;
  }
  if constexpr (requires { S::readAheadPictures(); }) entry.pictures = &S::readAheadPictures;
  if constexpr (requires { S::createScene(0); }) {
    entry.takesLevel = true;
    entry.createScene = [](int level) { return S::createScene(level); };
  } else {
    entry.takesLevel = false;
    entry.createScene = [](int) { return S::createScene(); };
  }
  return entry;
}

// The table (screen_table.cpp).
std::span<const ScreenEntry> screenTable();

// A screen added at run time (tools and tests stand in for screens with it); found before the
// table's entry of the same name. removeScreen takes it away again.
void addScreen(ScreenEntry entry);
void removeScreen(std::string_view className);

// The entry for a class name (added ones first), or null.
const ScreenEntry* findScreen(std::string_view className);

// Builds the named screen's scene through its own factory; null (with a log line) for an
// unknown name.
std::unique_ptr<eng::Scene> createScreen(std::string_view className, int level = 0);

// Replaces the running scene with a new scene of the named screen, inside the transition
// (the first scene when nothing runs yet), and traces "scene <Class> [level=N] [transition=...]".
// While a scene change waits to start (the asking screen has been left), it does nothing.
void openScreen(std::string_view className, int level, eng::Transition transition);

// Reads and decodes the pictures of the named screen ahead (its layout's and its own list), on the
// texture cache's worker, so that opening it later only makes their textures. A screen calls it
// for the screen it leads to; an unknown name does nothing.
void prefetchScreen(std::string_view className);

// Traces a scene change made without openScreen (a screen that builds its scene itself).
void traceSceneChange(std::string_view className, int level, bool takesLevel, eng::Transition transition);

// Lays a layer over the running scene (the preparation mini-games over the station) and traces
// "layer <Class> [arg]". Returns the layer as added.
eng::Node* layOver(eng::Node& scene, std::unique_ptr<eng::Node> layer, int zOrder, std::string_view className,
                   std::string_view arg = {});
