/*
 * Counts the moves of a tool over an area: Carry does the dragging and each result is judged
 * afterwards. Once the limit is reached claims and moves are turned away, but lifts and cancels
 * still reach Carry, so the finger is let go.
 */
#include "kitchen/prep/tool_drag.h"

ToolDrag::ToolDrag(eng::Node* tool, eng::Node* area, int limit) : tool_(tool), area_(area), limit_(limit) {
  if (tool_ != nullptr) carry_ = Carry(tool_, {.onCancel = Carry::Cancel::Stay, .claimStopsActions = false});
}

bool ToolDrag::claim(const eng::Touch& touch) {
  if (tool_ == nullptr || done()) return false;
  return carry_.claim(touch);
}

int ToolDrag::move(const eng::Touch& touch) {
  if (tool_ == nullptr || done() || !carry_.carries(touch)) return 0;
  carry_.follow(touch);
  // The boxes are compared at the tool's new place, so the follow must come first. A partial
  // overlap is enough to count.
  if (area_ != nullptr && !tool_->boundingBox().intersects(area_->boundingBox())) {
    carry_.stepBack();
    return 0;
  }
  // With a limit of 3 the accepted moves return 1, 2 and 3, and the next one returns 0 because
  // done() is then true.
  return ++count_;
}

void ToolDrag::lift(const eng::Touch& touch) {
  if (tool_ != nullptr) carry_.lift(touch);
}

void ToolDrag::cancel(const eng::Touch& touch) {
  if (tool_ != nullptr) carry_.cancel(touch);
}
