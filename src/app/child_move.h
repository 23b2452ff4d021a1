// What a child would do next on a screen, in world points: the robot child (--autoplay) plays the
// game through these and never reaches into a screen's state. A screen that waits for nothing
// from the child (a voice playing, a scene on its way) says Wait.
#pragma once
#include "engine/types.h"

namespace eng {
class Node;
}

struct ChildMove {
  enum class Kind { Wait, Tap, Drag, Stir };
  Kind kind = Kind::Wait;
  eng::Vec2 at;          // the tap, the drag's start, where the stir takes its tool
  eng::Vec2 to;          // the drag's end, the stir's centre (of the finger's circle)
  float radius = 0;      // the stir's circle
  float seconds = 0.6f;  // how long the drag or the stir lasts

  static ChildMove tap(eng::Vec2 at) { return {Kind::Tap, at, at, 0, 0.1f}; }
  static ChildMove drag(eng::Vec2 from, eng::Vec2 to, float seconds = 0.8f) { return {Kind::Drag, from, to, 0, seconds}; }
  // The finger takes the tool at `grab`, goes to the circle and goes round it.
  static ChildMove stir(eng::Vec2 grab, eng::Vec2 centre, float radius, float seconds = 3.0f) {
    return {Kind::Stir, grab, centre, radius, seconds};
  }
  bool waits() const { return kind == Kind::Wait; }
};

// The centre of a node's content, in world points (where a child touches it).
eng::Vec2 worldCentre(const eng::Node& node);
