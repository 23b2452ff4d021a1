// The first screen on the frame, until the home screen takes its place: the layout, the exit
// and music buttons, a welcome voice, and a pulsing picture.
#pragma once
#include <memory>

#include "app/scene_frame.h"
#include "engine/layer.h"

class FirstLayer : public ScreenLayer {
 public:
  // Behaves as the home screen.
  static constexpr FrameSpec kFrame{.className = "FirstLayer", .layoutFile = "tinkerkitchen/first.json",
                                    .home = HomeAction::ExitGame, .adAt = BuildAd::AfterBackKey, .adCode = 1002};
  static std::unique_ptr<eng::Scene> createScene();
  static std::unique_ptr<FirstLayer> create();

 private:
  void init();
};
