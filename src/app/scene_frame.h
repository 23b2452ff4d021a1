// The frame every screen shares: its layout loaded, added and centred, the home (or exit) and
// music buttons in the top corners above everything, the shared button callback, the music
// picture refresh, and the back key. What differs between screens is one row of data in the
// frame table (scene_frame.cpp); a screen derives from ScreenLayer, calls initFrame with its
// class name, then builds its own content.
#pragma once
#include <string_view>

#include "engine/input.h"
#include "engine/layer.h"
#include "engine/types.h"
#include "engine/widget.h"

// Widget tags of the frame.
inline constexpr int kTagMusicButton = 102;
inline constexpr int kTagHomeButton = 103;
inline constexpr int kFrameButtonZ = 110;

// What the home button and the back key do.
enum class HomeAction {
  ExitGame,            // the home screen: ask the host to exit
  HomeTileFade,        // kitchen screens: the home screen, 0.8 s tile fade
  AdThenHomePageTurn,  // order counter: ad code 1, the home screen, 0.8 s backward page turn
  AdThenOrderTileFade  // meal: ad code 1, the order counter (next customer), 0.8 s tile fade
};

// The screen's single-touch listener: none, built and registered with the content panel's
// priority, or built only (the slice-cutting screens take their touches from the knife trail).
enum class TouchInput { None, Registered, BuiltOnly };

// Where the ad call of a screen's build comes (the order counter calls first thing, the home
// screen right after registering its back key).
enum class BuildAd { None, BeforeFrame, AfterBackKey };

struct FrameSpec {
  const char* className;
  const char* layoutFile;
  int panelTag = 249;
  HomeAction home = HomeAction::HomeTileFade;
  bool playsMusic = true;  // ShowBtnMusic starts "snd/bg.mp3"
  TouchInput touch = TouchInput::None;
  BuildAd adAt = BuildAd::None;
  int adCode = 0;
};

// The frame row of a screen class; ENG_ASSERTs on an unknown class (a programmer error).
const FrameSpec& frameSpec(std::string_view className);

class ScreenLayer : public eng::Layer {
 public:
  // The frame's build, steps in the order every screen shares: level stored, effects stopped,
  // back key registered, the touch listener made (where the row says), the random generator
  // seeded from the clock, the view read, the layout loaded, added and centred, the music
  // stopped, the content panel found (and the touch listener registered with it), the two
  // buttons made, ShowBtnMusic.
  void initFrame(std::string_view className, int level = 0);

  // The touch handler of the frame's buttons: acts on Ended only; 102 toggles music, 103 does
  // the row's home action. Screens with buttons of their own override it and call this one
  // for the other tags.
  virtual void btnCallback(eng::Widget* sender, eng::TouchEventType type);
  // Sets the music picture from the switch and, where the row says, starts "snd/bg.mp3".
  void ShowBtnMusic();
  // Key released: the back key (6) does what the home button does; other keys nothing.
  virtual void onKeyReleased(int keyCode);
  // What the home button and the back key do for this screen.
  void goHome();

  // The screen's three touch handlers (for rows with a touch listener).
  virtual bool onTouchBegan(const eng::Touch&) { return false; }
  virtual void onTouchMoved(const eng::Touch&) {}
  virtual void onTouchEnded(const eng::Touch&) {}

  const FrameSpec& frame() const { return *frame_; }

  // Members every screen has.
  int level = 0;
  eng::Size visibleSize;
  eng::Size frameSize;
  eng::Vec2 visibleOrigin;
  eng::Widget* root = nullptr;   // the layout's root widget
  eng::Widget* panel = nullptr;  // the content panel (tag 249, or the row's)
  eng::Button* musicButton = nullptr;
  eng::Button* homeButton = nullptr;
  eng::TouchListener touchListener;  // built where the row says
  eng::ListenerId touchListenerId = 0;

 private:
  void toggleMusic();
  const FrameSpec* frame_ = nullptr;
};
