// Touch moves gathered between two frames. A window's system sends a motion event for every few
// pixels the finger or mouse travels, many per frame when it is fast; the game counts moves (stir,
// beat) and samples its knife trail by them, so it wants at most one move per touch per frame, at the
// latest point. The coalescer holds each touch's newest move back until its own end (the move comes
// just before the end) or until the frame's events have all been read (flush).
#pragma once
#include <vector>

#include "engine/types.h"

namespace eng {

class EventDispatcher;

class TouchCoalescer {
 public:
  explicit TouchCoalescer(EventDispatcher& in) : in_(in) {}

  void began(int id, Vec2 world);  // a pending move of the same touch (from before) goes first
  void moved(int id, Vec2 world);  // kept, replacing the touch's pending move
  void ended(int id, Vec2 world);  // the touch's pending move, then its end
  // Hands on every pending move, in the order the touches first moved (after the frame's events).
  void flush();

 private:
  struct Pending {
    int id;
    Vec2 at;
  };
  void deliver(int id);
  EventDispatcher& in_;
  std::vector<Pending> pending_, delivering_;  // both keep their room: no allocation per frame
};

}  // namespace eng
