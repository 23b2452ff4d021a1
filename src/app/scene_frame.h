// The frame every screen shares: its layout loaded, added and centred, the home (or exit) and
// music buttons in the top corners above everything, the shared button callback, the music
// picture refresh, and the back key. What differs between screens is one FrameSpec that each
// screen class carries itself (`static constexpr FrameSpec kFrame{...}`); a screen derives from
// ScreenLayer, calls initFrame(kFrame, level), then builds its own content. The table of screens
// (screen_table.cpp) lists the classes and reads their kFrame, so a class name is written once.
// How to write a screen: docs/screens.md.
#pragma once
#include <memory>
#include <utility>

#include "app/child_move.h"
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

// A screen's own description: its class name (as traced and as --start takes it), its layout and
// what its frame does.
struct FrameSpec {
  const char* className;
  const char* layoutFile;
  int panelTag = 249;
  HomeAction home = HomeAction::HomeTileFade;
  bool playsMusic = true;  // ShowBtnMusic starts "snd/bg.mp3"
  TouchInput touch = TouchInput::None;
  BuildAd adAt = BuildAd::None;
  int adCode = 0;
  // The level number is a dish (0..7): `--start Class:N` sets GameData::currentDish to N, as the
  // road through the order counter would have (the kitchen screens and the meal). Mini-games take
  // an ingredient id instead and leave it alone.
  bool levelIsDish = false;
};

// A new layer of class L, built by its own initialiser: `return makeLayer(&HomeLayer::init);`
// or `return makeLayer(&GameCut1::init, id);` (the initialiser may stay private).
template <class L, class... Params, class... Args>
std::unique_ptr<L> makeLayer(void (L::*init)(Params...), Args&&... args) {
  auto layer = std::make_unique<L>();
  (layer.get()->*init)(std::forward<Args>(args)...);
  return layer;
}

// A new scene holding a new L::create(args...): the body of a screen's createScene. The scene
// comes first, so the layer reads the view of the scene it is built for.
template <class L, class... Args>
std::unique_ptr<eng::Scene> sceneOf(Args&&... args) {
  auto scene = eng::Scene::create();
  if (auto layer = L::create(std::forward<Args>(args)...)) scene->addChild(std::move(layer));
  return scene;
}

// A pop-up laid over a screen that answers the back key itself (the cross-promotion panel). While
// one is on the running scene, and for the key event one took with claimBackKey (its handler may
// have removed it already), the screen's own back key does nothing: one back closes the pop-up only.
class BackKeyOwner {
 public:
  virtual ~BackKeyOwner() = default;
  // Called from the pop-up's key handler for the back key it answers.
  static void claimBackKey();
  // Whether the current back key belongs to a pop-up.
  static bool backKeyTaken();
};

class ScreenLayer : public eng::Layer {
 public:
  // The frame's build, steps in the order every screen shares: level stored, effects stopped,
  // back key registered, the touch listener made (where the row says), the random generator
  // seeded from the clock, the view read, the layout loaded, added and centred, the music
  // stopped, the content panel found (and the touch listener registered with it), the two
  // buttons made, ShowBtnMusic.
  void initFrame(const FrameSpec& frame, int level = 0);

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

  // The screen's touch handlers (for rows with a touch listener). A cancelled touch (focus lost,
  // minimised, scene change) is never a lift: it reaches onTouchCancelled, which drops, pours,
  // cracks and cuts nothing (a Carry's cancel sends its object home, see app/carry.h).
  virtual bool onTouchBegan(const eng::Touch&) { return false; }
  virtual void onTouchMoved(const eng::Touch&) {}
  virtual void onTouchEnded(const eng::Touch&) {}
  virtual void onTouchCancelled(const eng::Touch&) {}

  // What a child would do next here, in world points, and a wrong move it might make instead
  // (the robot child plays through these; Wait when the screen waits for nothing from the child).
  virtual ChildMove childMove() const { return {}; }
  virtual ChildMove childMistake() const { return {}; }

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
