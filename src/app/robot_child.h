// The robot child (--autoplay): plays the game by itself, visit after visit, through real touch
// events at the places the screens name (ScreenLayer::childMove), as a child who hesitates a
// little between moves and sometimes does the wrong thing: drags a wrong ingredient, taps beside
// the target, or presses back. It is the game's demo mode for a parent and the project's soak test.
// Everything runs on the engine clock, from a frame hook; its choices come from its own seeded
// generator, so a run with the same seed and clock start plays the same game.
#pragma once
#include <random>

#include "app/child_move.h"

class ScreenLayer;

class RobotChild {
 public:
  struct Options {
    unsigned seed = 1;
    float mistakeChance = 0.08f;   // a screen's own wrong move, where it names one
    float besideChance = 0.06f;    // a tap or drag that starts beside the target
    float backChance = 0.004f;     // a back press instead of a move (never on the home screen)
    double stuckSeconds = 30;      // a screen that asks for nothing this long: the home button
  };
  explicit RobotChild(Options options);

  // Called once per frame: goes on with the move under way, or picks the next one.
  void update();

  struct Counts {
    int moves = 0;
    int mistakes = 0;
    int besides = 0;
    int backPresses = 0;
    int homeTaps = 0;  // stuck on a screen that asked for nothing
  };
  const Counts& counts() const { return counts_; }

  // The screen a child is looking at: the topmost framed layer of the running scene (a mini-game
  // over the station before the station), or null.
  static ScreenLayer* activeScreen();

 private:
  void start(const ChildMove& move);
  void play();

  Options options_;
  std::mt19937 random_;
  Counts counts_;
  ChildMove move_;
  bool moving_ = false;
  double started_ = 0;     // engine time the move began
  double readyAt_ = 0;     // no new move before this (a child's pause)
  const void* waitingOn_ = nullptr;  // the screen that last asked for nothing, and since when
  double waitingSince_ = 0;
  eng::Vec2 last_;
};
