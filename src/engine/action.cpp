/*
 * Drives node properties over time through step objects that a caller builds with the factory
 * functions at the end. IntervalAction turns elapsed seconds into progress from 0 to 1 and passes
 * it to update, where a subclass sets its property from values captured in start. Sequence, Spawn
 * and Repeat combine other actions by passing on the leftover time that step returns, a negative
 * result meaning still running. start has to come before step, because it binds the node and
 * resets the counters, which also lets Repeat run the same object again.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

namespace eng {

namespace {
constexpr double kEpsilon = 1e-6;

float lerp(float a, float b, float t) { return a + (b - a) * t; }
// The clamp matters for eased progress above 1: a fade from 0 to 255 at 1.08 gives about 275,
// which would wrap in eight bits instead of staying at 255.
std::uint8_t lerp8(std::uint8_t a, std::uint8_t b, float t) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(lerp(a, b, t)), 0L, 255L));
}
}  // namespace

void IntervalAction::start(Node& target) {
  Action::start(target);
  elapsed_ = 0;
}

double IntervalAction::step(double dt) {
  elapsed_ += dt;
  // A duration of 0 ends here on its first step, so the division below is not reached with 0.
  if (elapsed_ + kEpsilon >= duration_) {
    update(1);
    // With a duration of 1, an elapsed time of 1.2 returns 0.2 for the next action. When the
    // tolerance ended the action a little early the difference is negative, and the max keeps it
    // from reading as still running.
    return std::max(0.0, elapsed_ - duration_);
  }
  update(static_cast<float>(elapsed_ / duration_));
  return -1;
}

namespace {

class MoveTo : public IntervalAction {
 public:
  MoveTo(float d, Vec2 to, bool relative) : IntervalAction(d), to_(to), relative_(relative) {}
  void start(Node& target) override {
    IntervalAction::start(target);
    from_ = target.position();
    // For a relative move to_ is an offset. It is resolved at start, so a repeated moveBy goes on
    // from where the last round ended.
    end_ = relative_ ? from_ + to_ : to_;
  }
  void update(float p) override { target_->setPosition(from_ + (end_ - from_) * p); }

 private:
  Vec2 to_, from_, end_;
  bool relative_;
};

class ScaleTo : public IntervalAction {
 public:
  ScaleTo(float d, float sx, float sy, bool relative) : IntervalAction(d), sx_(sx), sy_(sy), relative_(relative) {}
  void start(Node& target) override {
    IntervalAction::start(target);
    fx_ = target.scaleX();
    fy_ = target.scaleY();
    // A relative scale multiplies: factor 2 on a node at 1.5 ends at 3.
    ex_ = relative_ ? fx_ * sx_ : sx_;
    ey_ = relative_ ? fy_ * sy_ : sy_;
  }
  void update(float p) override { target_->setScale(lerp(fx_, ex_, p), lerp(fy_, ey_, p)); }

 private:
  float sx_, sy_, fx_ = 1, fy_ = 1, ex_ = 1, ey_ = 1;
  bool relative_;
};

class RotateTo : public IntervalAction {
 public:
  RotateTo(float d, float angle, bool relative) : IntervalAction(d), angle_(angle), relative_(relative) {}
  void start(Node& target) override {
    IntervalAction::start(target);
    from_ = target.rotation();
    if (relative_) {
      delta_ = angle_;
    } else {
      // The short way round.
      from_ = std::fmod(from_, 360.0f);
      // From 350 to 10 the difference is -340, which becomes +20, so the node turns through 360
      // and ends at 370, the same direction as 10.
      delta_ = std::fmod(angle_ - from_, 360.0f);
      if (delta_ > 180) delta_ -= 360;
      if (delta_ < -180) delta_ += 360;
    }
  }
  void update(float p) override { target_->setRotation(from_ + delta_ * p); }

 private:
  float angle_, from_ = 0, delta_ = 0;
  bool relative_;
};

class FadeTo : public IntervalAction {
 public:
  FadeTo(float d, std::uint8_t to) : IntervalAction(d), to_(to) {}
  void start(Node& target) override {
    IntervalAction::start(target);
    from_ = target.opacity();
  }
  void update(float p) override { target_->setOpacity(lerp8(from_, to_, p)); }

 private:
  std::uint8_t to_, from_ = 255;
};

class TintTo : public IntervalAction {
 public:
  TintTo(float d, Color3B to) : IntervalAction(d), to_(to) {}
  void start(Node& target) override {
    IntervalAction::start(target);
    from_ = target.color();
  }
  void update(float p) override {
    target_->setColor({lerp8(from_.r, to_.r, p), lerp8(from_.g, to_.g, p), lerp8(from_.b, to_.b, p)});
  }

 private:
  Color3B to_, from_;
};

// Takes up time without touching the node; the inherited step does the counting.
class Delay : public IntervalAction {
 public:
  explicit Delay(float d) : IntervalAction(d) {}
  void update(float) override {}
};

// An instant step: runs once, in the step in which it is reached.
class Instant : public IntervalAction {
 public:
  explicit Instant(std::function<void(Node&)> fn) : IntervalAction(0), fn_(std::move(fn)) {}
  void start(Node& target) override {
    IntervalAction::start(target);
    done_ = false;
  }
  void update(float) override {
    if (done_) return;
    // Set before the call, so a further update after the same start does not run the function
    // again.
    done_ = true;
    fn_(*target_);
  }

 private:
  std::function<void(Node&)> fn_;
  bool done_ = false;
};

// Runs its steps one after the other. A step is started when the one before it has ended, so it
// captures the values that one left on the node.
class Sequence : public Action {
 public:
  explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {
    for (const auto& s : steps_) {
      ENG_ASSERT(s != nullptr, "sequence: a step is null");
      duration_ += s->duration();
    }
  }
  void start(Node& target) override {
    Action::start(target);
    index_ = 0;
    if (!steps_.empty()) steps_[0]->start(target);
  }
  double step(double dt) override {
    double left = dt;
    while (index_ < steps_.size()) {
      const double r = steps_[index_]->step(left);
      // A step may run a caller's function that cancels this action; no later step may start on
      // the node then.
      if (r < 0 || currentActionCancelled()) return -1;
      // With steps of 0.5 s and 1 s, a dt of 0.7 ends the first with 0.2 left, and the second
      // starts and advances by 0.2 in the same call.
      left = r;
      if (++index_ < steps_.size()) steps_[index_]->start(*target_);
    }
    return left;
  }
  void stop() override {
    // Steps before index_ have ended and later ones have not started, so the current one alone is
    // told.
    if (index_ < steps_.size()) steps_[index_]->stop();
  }

 private:
  std::vector<ActionPtr> steps_;
  std::size_t index_ = 0;
};

// Steps its actions side by side with the same dt and ends once they have all ended.
class Spawn : public Action {
 public:
  explicit Spawn(std::vector<ActionPtr> actions) : actions_(std::move(actions)) {
    for (const auto& a : actions_) {
      ENG_ASSERT(a != nullptr, "spawn: an action is null");
      duration_ = std::max(duration_, a->duration());
    }
    done_.assign(actions_.size(), false);
  }
  void start(Node& target) override {
    Action::start(target);
    elapsed_ = 0;
    std::fill(done_.begin(), done_.end(), false);
    for (auto& a : actions_) a->start(target);
  }
  double step(double dt) override {
    elapsed_ += dt;
    bool all = true;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
      if (done_[i]) continue;
      done_[i] = actions_[i]->step(dt) >= 0;
      if (currentActionCancelled()) return -1;
      all = all && done_[i];
    }
    // The leftover is measured against the longest duration, not taken from a child: with children
    // of 0.3 s and 1 s, a total of 1.1 s leaves 0.1.
    return all ? std::max(0.0, elapsed_ - duration_) : -1;
  }
  void stop() override {
    for (std::size_t i = 0; i < actions_.size(); ++i)
      if (!done_[i]) actions_[i]->stop();
  }

 private:
  std::vector<ActionPtr> actions_;
  std::vector<bool> done_;
  double elapsed_ = 0;
};

class Repeat : public Action {
 public:
  Repeat(ActionPtr inner, int times) : inner_(std::move(inner)), times_(times) {
    ENG_ASSERT(inner_ != nullptr, "repeat: the action is null");
    // A negative count means endless, and the infinite duration carries into an enclosing Sequence
    // or Spawn.
    duration_ = times < 0 ? std::numeric_limits<double>::infinity() : inner_->duration() * times;
  }
  void start(Node& target) override {
    Action::start(target);
    count_ = 0;
    inner_->start(target);
  }
  double step(double dt) override {
    if (times_ == 0) return dt;
    double r = inner_->step(dt);
    // With a 0.4 s body, three rounds and a dt of 1.0, the first step leaves 0.6, the second 0.2,
    // and the third round is 0.2 s in when the loop ends.
    while (r >= 0 && !currentActionCancelled()) {
      if (++count_ == times_) return r;
      inner_->start(*target_);
      // An instant body runs once per frame, not in an endless loop.
      if (inner_->duration() <= kEpsilon) return -1;
      r = inner_->step(r);
    }
    return -1;
  }
  void stop() override { inner_->stop(); }

 private:
  ActionPtr inner_;
  int times_;
  int count_ = 0;
};

// Bends the progress of another interval action. The time is counted here; the inner action's own
// step is not called, just its start, update and stop.
class Eased : public IntervalAction {
 public:
  Eased(ActionPtr inner, Ease curve) : IntervalAction(0), owned_(std::move(inner)), curve_(curve) {
    // Points into the object that owned_ keeps alive. A Sequence, Spawn or Repeat is no
    // IntervalAction, so the assertion rejects it.
    inner_ = dynamic_cast<IntervalAction*>(owned_.get());
    ENG_ASSERT(inner_ != nullptr, "ease: only actions over a fixed time (move, scale, rotate, fade, tint) can be eased");
    duration_ = inner_->duration();
  }
  void start(Node& target) override {
    IntervalAction::start(target);
    inner_->start(target);
  }
  void update(float p) override { inner_->update(apply(p)); }
  void stop() override { inner_->stop(); }

 private:
  // The curves map 0 to 0 and 1 to 1, so an eased action ends on its exact end value.
  float apply(float t) const {
    switch (curve_) {
      case Ease::Linear: return t;
      case Ease::QuadIn: return t * t;
      case Ease::QuadOut: return t * (2 - t);
      case Ease::QuadInOut: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
      case Ease::SineInOut: return static_cast<float>(-0.5 * (std::cos(std::numbers::pi * t) - 1));
      // Overshoots before settling: at t = 0.5 it gives about 1.09.
      case Ease::BackOut: {
        const float s = 1.70158f, u = t - 1;
        return u * u * ((s + 1) * u + s) + 1;
      }
    }
    return t;
  }
  ActionPtr owned_;
  IntervalAction* inner_;
  Ease curve_;
};

class Animate : public IntervalAction {
 public:
  // The base is initialised before animation_, so the frame count is read before the move empties
  // the list.
  explicit Animate(Animation a)
      : IntervalAction(a.delayPerFrame * static_cast<double>(a.frames.size())), animation_(std::move(a)) {}
  void start(Node& target) override {
    IntervalAction::start(target);
    sprite_ = dynamic_cast<Sprite*>(&target);
    ENG_ASSERT(sprite_ != nullptr, "animate: a frame animation runs on a sprite");
    original_ = sprite_->spriteFrame();
    shown_ = -1;
  }
  void update(float p) override {
    const int n = static_cast<int>(animation_.frames.size());
    if (n == 0) return;
    // Frame i shows from i x delay on (the epsilon keeps float delays from slipping a frame).
    const int i = std::min(n - 1, static_cast<int>(p * static_cast<float>(n) + 1e-4f));
    // The sprite is touched only on a change of frame, not in each update.
    if (i != shown_) {
      shown_ = i;
      sprite_->setSpriteFrame(animation_.frames[static_cast<std::size_t>(i)]);
    }
    if (p >= 1 && animation_.restoreOriginalFrame) sprite_->setSpriteFrame(original_);
  }
  void stop() override {
    if (animation_.restoreOriginalFrame && sprite_) sprite_->setSpriteFrame(original_);
  }

 private:
  Animation animation_;
  Sprite* sprite_ = nullptr;
  SpriteFrame original_;
  int shown_ = -1;
};

}  // namespace

Animation Animation::fromFiles(const std::vector<std::string>& paths, float delayPerFrame, bool restoreOriginalFrame) {
  Animation a;
  a.delayPerFrame = delayPerFrame;
  a.restoreOriginalFrame = restoreOriginalFrame;
  // A picture left out also shortens the animation, as its duration comes from the number of
  // frames.
  for (const auto& p : paths)
    if (auto t = TextureCache::shared().addImage(p)) a.frames.push_back(SpriteFrame::whole(std::move(t)));
  return a;
}

ActionPtr moveTo(float d, Vec2 p) { return std::make_unique<MoveTo>(d, p, false); }
ActionPtr moveBy(float d, Vec2 delta) { return std::make_unique<MoveTo>(d, delta, true); }
ActionPtr scaleTo(float d, float s) { return std::make_unique<ScaleTo>(d, s, s, false); }
ActionPtr scaleTo(float d, float sx, float sy) { return std::make_unique<ScaleTo>(d, sx, sy, false); }
ActionPtr scaleBy(float d, float f) { return std::make_unique<ScaleTo>(d, f, f, true); }
ActionPtr rotateTo(float d, float deg) { return std::make_unique<RotateTo>(d, deg, false); }
ActionPtr rotateBy(float d, float deg) { return std::make_unique<RotateTo>(d, deg, true); }
ActionPtr fadeIn(float d) { return std::make_unique<FadeTo>(d, 255); }
ActionPtr fadeOut(float d) { return std::make_unique<FadeTo>(d, 0); }
ActionPtr fadeTo(float d, std::uint8_t o) { return std::make_unique<FadeTo>(d, o); }
ActionPtr tintTo(float d, Color3B c) { return std::make_unique<TintTo>(d, c); }
ActionPtr delay(float d) { return std::make_unique<Delay>(d); }
ActionPtr call(std::function<void()> fn) {
  ENG_ASSERT(fn != nullptr, "call: the function is empty");
  return std::make_unique<Instant>([fn = std::move(fn)](Node&) { fn(); });
}
ActionPtr show() {
  return std::make_unique<Instant>([](Node& n) { n.setVisible(true); });
}
ActionPtr hide() {
  return std::make_unique<Instant>([](Node& n) { n.setVisible(false); });
}
ActionPtr removeSelf() {
  return std::make_unique<Instant>([](Node& n) {
    // A node without a parent is left as it is.
    if (n.parent()) n.removeFromParent();
  });
}
ActionPtr sequence(std::vector<ActionPtr> steps) { return std::make_unique<Sequence>(std::move(steps)); }
ActionPtr spawn(std::vector<ActionPtr> actions) { return std::make_unique<Spawn>(std::move(actions)); }
// Negative counts become 0, which ends at once without stepping the body, since -1 is what
// repeatForever passes for endless.
ActionPtr repeat(ActionPtr action, int times) { return std::make_unique<Repeat>(std::move(action), std::max(0, times)); }
ActionPtr repeatForever(ActionPtr action) { return std::make_unique<Repeat>(std::move(action), -1); }
ActionPtr ease(ActionPtr action, Ease curve) { return std::make_unique<Eased>(std::move(action), curve); }
ActionPtr animate(Animation animation) { return std::make_unique<Animate>(std::move(animation)); }

}  // namespace eng
