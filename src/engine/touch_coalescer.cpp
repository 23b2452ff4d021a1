/*
 * Keeps at most one waiting move per touch id and passes it to the dispatcher ahead of that
 * touch's own begin or end, or together with the other touches' moves in flush.
 */
#include "engine/touch_coalescer.h"

#include <algorithm>

#include "engine/input.h"

namespace eng {

void TouchCoalescer::began(int id, Vec2 world) {
  deliver(id);
  in_.touchBegan(id, world);
}

void TouchCoalescer::moved(int id, Vec2 world) {
  for (Pending& p : pending_) {
    if (p.id == id) {
      p.at = world;
      return;
    }
  }
  pending_.push_back({id, world});
}

void TouchCoalescer::ended(int id, Vec2 world) {
  deliver(id);
  in_.touchEnded(id, world);
}

void TouchCoalescer::flush() {
  // Taken out first: a move's handler may start anything, even input of its own.
  delivering_.swap(pending_);
  for (const Pending& p : delivering_) in_.touchMoved(p.id, p.at);
  delivering_.clear();
}

void TouchCoalescer::deliver(int id) {
  const auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Pending& p) { return p.id == id; });
  if (it == pending_.end()) return;
  // Copied out and erased before the call, because the handler may add moves and so invalidate the
  // iterator.
  const Vec2 at = it->at;
  pending_.erase(it);
  in_.touchMoved(id, at);
}

}  // namespace eng
