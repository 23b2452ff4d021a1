// HomeLayer: the title screen the game opens on and every kitchen screen's home button returns
// to. The restaurant's front with a pulsing start button, the exit button (bottom-left) and the
// music button; a welcome voice greets the child each time it is built.
//
// Layout "tinkerkitchen/tinker _bt.json": the content panel (tag 249) holds the start button
// (tag 252).
#pragma once
#include <memory>

#include "app/scene_frame.h"
#include "engine/layer.h"

class HomeLayer : public ScreenLayer {
 public:
  static constexpr FrameSpec kFrame{.className = "HomeLayer", .layoutFile = "tinkerkitchen/tinker _bt.json",
                                    .home = HomeAction::ExitGame, .adAt = BuildAd::AfterBackKey, .adCode = 1002};
  static constexpr int kStartTag = 252;

  // A new scene holding a new home layer, then the more-games button (in moreGamesMode) and
  // the privacy buttons, each laid over it at z-order 100.
  static std::unique_ptr<eng::Scene> createScene();
  // The more-games button's mode on this screen: 0 (the host's page) unless the game was started
  // with --more-games-mode 1 (the cross-promotion panel).
  static int moreGamesMode;
  static std::unique_ptr<HomeLayer> create();

  // Touches of the start, exit and music buttons: on Ended, start opens the order counter
  // through a 0.8 s horizontal wipe, exit asks the host to exit, music toggles the switch.
  void menuCloseCallback(eng::Widget* sender, eng::TouchEventType type);
  void btnCallback(eng::Widget* sender, eng::TouchEventType type) override { menuCloseCallback(sender, type); }
  // A child taps the start button.
  ChildMove childMove() const override;

 private:
  void init();
};
