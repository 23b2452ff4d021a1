// Every screen of the game, by class name: one line per screen.
#include "app/first_layer.h"
#include "app/screen_registry.h"
#include "core/figure_gallery.h"
#include "front/home_layer.h"
#include "front/level_layer.h"
#include "kitchen/prep/game_select.h"

namespace {

const ScreenEntry kScreens[] = {
    {"FirstLayer", false, [](int) { return FirstLayer::createScene(); }},
    {"HomeLayer", false, [](int) { return HomeLayer::createScene(); }},
    {"LevelLayer", false, [](int) { return LevelLayer::createScene(); }},
    {"GameSelect", true, [](int level) { return GameSelect::createScene(level); }},
    // Developer screen: the eight figures side by side.
    {"FigureGallery", false, [](int) { return FigureGallery::createScene(); }},
};

}  // namespace

std::span<const ScreenEntry> screenTable() { return kScreens; }
