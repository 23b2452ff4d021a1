// Actions: small step objects that change a node over time. Build one with the functions below and
// hand it to Node::runAction; the node's action list owns it from then on and drops it when it ends,
// when it is stopped, or when the node is released (it never runs against a released node).
//
// Timing: an action started during frame k takes its first step in frame k+1 with one frame
// interval, so a 1 s move started at t ends exactly at t + 1 s. In a sequence, time left over when
// one step ends goes to the next, and instant steps (call, show, hide) run in the frame in which the
// step before them ends.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/texture.h"
#include "engine/types.h"

namespace eng {

class Node;

class Action {
 public:
  virtual ~Action() = default;
  // Seconds; infinite for repeatForever.
  double duration() const { return duration_; }

  // Used by the engine: start binds the node and (re)captures start values, step advances by dt
  // seconds and returns the time left over once the action has finished (>= 0), or a negative value
  // while it still runs. stop is called when the action is stopped before its end.
  virtual void start(Node& target) { target_ = &target; }
  virtual double step(double dt) = 0;
  virtual void stop() {}

 protected:
  Node* target_ = nullptr;
  double duration_ = 0;
};

using ActionPtr = std::unique_ptr<Action>;

// An action over a fixed duration that sets its node from its progress (0..1).
class IntervalAction : public Action {
 public:
  explicit IntervalAction(double duration) { duration_ = duration; }
  void start(Node& target) override;
  double step(double dt) override;
  virtual void update(float progress) = 0;

 protected:
  double elapsed_ = 0;
};

enum class Ease { Linear, QuadIn, QuadOut, QuadInOut, SineInOut, BackOut };

// Frame animation data: frames shown one after the other, delay seconds each.
struct Animation {
  std::vector<SpriteFrame> frames;
  float delayPerFrame = 0.1f;
  bool restoreOriginalFrame = false;  // back to the sprite's frame from before, at the end or on stop
  // Frames from picture files (through the texture cache); missing pictures are left out.
  static Animation fromFiles(const std::vector<std::string>& paths, float delayPerFrame, bool restoreOriginalFrame = false);
};

// Movement and shape.
ActionPtr moveTo(float duration, Vec2 position);
ActionPtr moveBy(float duration, Vec2 delta);
ActionPtr scaleTo(float duration, float scale);
ActionPtr scaleTo(float duration, float scaleX, float scaleY);
ActionPtr scaleBy(float duration, float factor);
ActionPtr rotateTo(float duration, float degreesClockwise);
ActionPtr rotateBy(float duration, float degreesClockwise);
// Opacity and tint.
ActionPtr fadeIn(float duration);   // to 255
ActionPtr fadeOut(float duration);  // to 0
ActionPtr fadeTo(float duration, std::uint8_t opacity);
ActionPtr tintTo(float duration, Color3B color);
// Flow.
ActionPtr delay(float duration);
ActionPtr call(std::function<void()> function);
ActionPtr show();
ActionPtr hide();
ActionPtr removeSelf();  // releases the node (as removeFromParent)
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr spawn(std::vector<ActionPtr> actions);  // all at once; ends with the longest
ActionPtr repeat(ActionPtr action, int times);
ActionPtr repeatForever(ActionPtr action);
ActionPtr ease(ActionPtr intervalAction, Ease curve);
// Frame animation, on a sprite.
ActionPtr animate(Animation animation);

template <class... A>
ActionPtr sequence(ActionPtr first, A&&... rest) {
  std::vector<ActionPtr> v;
  v.push_back(std::move(first));
  (v.push_back(std::forward<A>(rest)), ...);
  return sequence(std::move(v));
}
template <class... A>
ActionPtr spawn(ActionPtr first, A&&... rest) {
  std::vector<ActionPtr> v;
  v.push_back(std::move(first));
  (v.push_back(std::forward<A>(rest)), ...);
  return spawn(std::move(v));
}

}  // namespace eng
