// ToolDrag: a tool worked inside a bowl, the whisk that beats the egg and the spoon that stirs
// the laver. One finger takes the tool by touching down inside its box; the tool then sits
// under the finger; a move that would take the tool's box off the bowl's box is undone and not
// counted; every other move counts one, however short, up to a limit after which the tool takes
// no more moves. Lifting or a cancelled touch leaves the tool where it is.
//
//   onTouchBegan:     return whisk.claim(touch);
//   onTouchMoved:     if (int n = whisk.move(touch)) { ...the n-th counted move... }
//   onTouchEnded:     whisk.lift(touch);
//   onTouchCancelled: whisk.cancel(touch);
//
// Built on Carry (app/carry.h): one tool, one finger; everything in the tool's parent's space.
#pragma once
#include "app/carry.h"
#include "engine/input.h"
#include "engine/node.h"

class ToolDrag {
 public:
  ToolDrag() = default;
  // tool: what the finger drags (null: nothing is ever claimed); area: what it must stay over
  // (null: anywhere); limit: the count at which the work is done.
  ToolDrag(eng::Node* tool, eng::Node* area, int limit);

  // Claims the touch when the work is not done, no other finger has the tool and the touch goes
  // down inside the tool's box.
  bool claim(const eng::Touch& touch);
  // A move of the claimed finger: the tool follows it. Returns the count after an accepted move
  // (1 for the first), or 0 when nothing was counted: another finger, the work done, or the move
  // undone because the tool left the area.
  int move(const eng::Touch& touch);
  // The finger lifted or the touch was cancelled: the tool stays where it is.
  void lift(const eng::Touch& touch);
  void cancel(const eng::Touch& touch);

  int count() const { return count_; }
  int limit() const { return limit_; }
  bool done() const { return count_ >= limit_; }
  bool carrying() const { return carry_.carrying(); }

 private:
  Carry carry_;
  eng::Node* tool_ = nullptr;
  eng::Node* area_ = nullptr;
  int count_ = 0;
  int limit_ = 0;
};
