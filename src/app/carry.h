// Carry: one object under one finger, the shared drag of every screen where the child moves
// something (a shelf cell, the egg, the whisk, a bottle, a plate).
//
// The screen keeps one Carry per object and calls it from its touch handlers:
//   onTouchBegan:     return carry.claim(touch);   // inside the object's box only
//   onTouchMoved:     carry.follow(touch);         // the object sits exactly under the finger
//   onTouchEnded:     if (carry.lift(touch)) judge the drop, and carry.sendHome() if it missed;
//   onTouchCancelled: carry.cancel(touch);         // never a lift
// A cancelled touch (focus lost, minimised) never drops, pours, cracks or cuts: an object whose
// lift acts goes home (Cancel::GoHome); a tool whose lift does nothing stays where it is
// (Cancel::Stay). Everything is in the object's parent's space; the Carry holds no reference to
// anything but the object, which must outlive it (both belong to the same layer).
#pragma once
#include <functional>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/types.h"

class Carry {
 public:
  enum class Cancel { GoHome, Stay };
  struct Options {
    float homeSeconds = 0.2f;  // the slide home
    bool upright = true;       // turns back to rotation 0 on the way home
    Cancel onCancel = Cancel::GoHome;
    // Taking the object stops its actions (one sliding home is caught where it is); a tool that
    // never slides home keeps them (a whisk still fading in goes on fading).
    bool claimStopsActions = true;
  };

  Carry() = default;
  // Home is where the object stands now.
  explicit Carry(eng::Node* object, Options options);
  explicit Carry(eng::Node* object) : Carry(object, Options{}) {}

  eng::Node* object() const { return object_; }
  eng::Vec2 home() const { return home_; }
  void setHome(eng::Vec2 home) { home_ = home; }
  const Options& options() const { return options_; }

  // Claims the touch when nothing is carried, the object is visible and the touch goes down
  // inside its bounding box. The object's actions stop (unless the options keep them): one
  // sliding home is caught where it is.
  bool claim(const eng::Touch& touch);
  bool carrying() const { return touchId_ >= 0; }
  bool carries(const eng::Touch& touch) const { return touchId_ >= 0 && touch.id() == touchId_; }
  // The carried object moves to the touch point. False (nothing moves) for any other touch.
  bool follow(const eng::Touch& touch);
  // Puts the object back where it stood before the last follow (a tool kept inside a bowl).
  void stepBack();
  // The finger lifted: the carry ends. True when this carry had the touch; the screen judges
  // the drop (and sends the object home when it missed).
  bool lift(const eng::Touch& touch);
  // The touch was cancelled: the carry ends and, with Cancel::GoHome, the object goes home.
  // True when this carry had the touch.
  bool cancel(const eng::Touch& touch);
  // The object moves home over the options' time (or `seconds`), turning upright where the
  // options say; `then` runs when it has arrived.
  void sendHome(std::function<void()> then = {});
  void sendHome(float seconds, std::function<void()> then = {});

  // A touch's point in the object's parent's space.
  eng::Vec2 pointOf(const eng::Touch& touch) const;

 private:
  eng::Node* object_ = nullptr;
  Options options_;
  eng::Vec2 home_;
  eng::Vec2 before_;  // where the object stood before the last follow
  int touchId_ = -1;
};
