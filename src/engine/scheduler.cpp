/*
 * Runs a frame's work in a fixed order: hooks, then timers, then actions. New timers and actions
 * wait in separate lists that are merged when their stage begins, so a timer started by a hook, or
 * an action started by a timer, is already advanced in the same update. Removal only marks an
 * entry dead; the entry is erased after its stage's loop, which lets callbacks cancel anything,
 * themselves included, while the loop runs. Entries whose node's lifetime has expired are dropped
 * in the same way.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"

namespace eng {

namespace {
// Frame times are sums of 1/60; a timer due "now" must not slip a frame on rounding.
constexpr double kEpsilon = 1e-6;
}  // namespace

// Lets code running inside an action's step find out that the action was stopped, or its node
// destroyed, during that very step. Outside a step current_ is null and the answer is false.
bool currentActionCancelled() {
  const Scheduler::Running* r = Director::shared().scheduler().current_;
  return r != nullptr && (r->dead || r->life.expired());
}

// --- Timers --------------------------------------------------------------------------------

void Scheduler::addTimer(Node& node, TimerCallback callback, double interval, bool repeat, std::string key) {
  ENG_ASSERT(callback != nullptr, "schedule: the callback is empty");
  // A named timer replaces the node's earlier one of that name. Unnamed timers are not replaced,
  // so a node can have several, and removeTimer with an empty key ends them all.
  if (!key.empty()) removeTimer(node, key);
  newTimers_.push_back(Timer{node.lifetime(), &node, std::move(callback), std::max(0.0, interval), 0, repeat, false,
                             std::move(key)});
}

void Scheduler::removeTimer(const Node& node, std::string_view key) {
  for (auto* list : {&timers_, &newTimers_})
    for (Timer& t : *list)
      if (t.node == &node && t.key == key) t.dead = true;
}

void Scheduler::removeTimers(const Node& node) {
  for (auto* list : {&timers_, &newTimers_})
    for (Timer& t : *list)
      if (t.node == &node) t.dead = true;
}

bool Scheduler::hasTimer(const Node& node, std::string_view key) const {
  // The lifetime is checked as well as the pointer, because a new node may occupy the address of a
  // destroyed one.
  for (const auto* list : {&timers_, &newTimers_})
    for (const Timer& t : *list)
      if (t.node == &node && t.key == key && !t.dead && !t.life.expired()) return true;
  return false;
}

void Scheduler::runTimers(double dt) {
  for (Timer& t : newTimers_) timers_.push_back(std::move(t));
  newTimers_.clear();
  // Timers added while this runs go to newTimers_, so references into timers_ stay valid.
  const std::size_t count = timers_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Timer& t = timers_[i];
    if (t.dead || t.life.expired()) {
      t.dead = true;
      continue;
    }
    t.elapsed += dt;
    if (t.elapsed + kEpsilon < t.interval) continue;
    // The callback gets the time gathered since the last firing, including any remainder carried
    // over, not the nominal interval.
    const auto since = static_cast<float>(t.elapsed);
    if (t.repeat) {
      // The overshoot is kept so that the average rate holds, but a timer fires at most once per
      // frame. With interval 0.1 and a step of 0.25 it fires once and keeps 0.15, so it fires
      // again next frame. An interval of 0 fires every frame.
      t.elapsed = t.interval > 0 ? std::max(0.0, t.elapsed - t.interval) : 0;
    } else {
      // Marked before the call, so hasTimer already answers false inside the callback, which may
      // schedule the same key again.
      t.dead = true;
    }
    t.callback(since);
  }
  std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

// --- Actions -------------------------------------------------------------------------------

void Scheduler::addAction(Node& node, ActionPtr action, int tag) {
  // Started at once so that it captures the node as it is when run.
  action->start(node);
  newActions_.push_back(Running{node.lifetime(), &node, std::move(action), tag, true, false});
}

void Scheduler::stopActions(const Node& node) {
  for (auto* list : {&actions_, &newActions_})
    for (Running& r : *list)
      if (r.node == &node && !r.dead) {
        // Set before stop(), so that a stop() leading back here does not stop the same action
        // twice.
        r.dead = true;
        r.action->stop();
      }
}

void Scheduler::stopActions(const Node& node, int tag) {
  for (auto* list : {&actions_, &newActions_})
    for (Running& r : *list)
      if (r.node == &node && r.tag == tag && !r.dead) {
        r.dead = true;
        r.action->stop();
      }
}

int Scheduler::actionCount(const Node& node) const {
  int n = 0;
  for (const auto* list : {&actions_, &newActions_})
    for (const Running& r : *list)
      if (r.node == &node && !r.dead && !r.life.expired()) ++n;
  return n;
}

void Scheduler::runActions(double dt) {
  for (Running& r : newActions_) actions_.push_back(std::move(r));
  newActions_.clear();
  const std::size_t count = actions_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Running& r = actions_[i];
    if (r.dead || r.life.expired()) {
      r.dead = true;
      continue;
    }
    current_ = &r;
    const double left = r.action->step(dt);
    current_ = nullptr;
    // A negative result means the action is still running; zero or more means it has finished.
    if (left >= 0) r.dead = true;
  }
  // Destroying an action may destroy what its call steps captured: do it outside the loop.
  std::erase_if(actions_, [](const Running& r) { return r.dead; });
}

// --- Hooks and the frame -------------------------------------------------------------------

int Scheduler::addFrameHook(std::function<void()> hook) {
  hooks_.push_back(Hook{nextHookId_, std::move(hook)});
  return nextHookId_++;
}

void Scheduler::removeFrameHook(int id) {
  for (Hook& h : hooks_)
    if (h.id == id) h.dead = true;
  // During update the hooks are only marked, since erasing would shift the indices its loop is
  // using; update erases them afterwards.
  if (!inHooks_) std::erase_if(hooks_, [](const Hook& h) { return h.dead; });
}

void Scheduler::update(double dt) {
  inHooks_ = true;
  // The size is read again on each pass, so a hook added by another hook runs in this same frame.
  for (std::size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].dead) continue;
    auto fn = hooks_[i].fn;  // a hook may add hooks (the vector may grow)
    fn();
  }
  inHooks_ = false;
  std::erase_if(hooks_, [](const Hook& h) { return h.dead; });
  runTimers(dt);
  runActions(dt);
}

void Scheduler::clear() {
  timers_.clear();
  newTimers_.clear();
  actions_.clear();
  newActions_.clear();
  hooks_.clear();
  current_ = nullptr;
}

std::size_t Scheduler::timerCount() const {
  std::size_t n = 0;
  for (const auto* list : {&timers_, &newTimers_})
    for (const Timer& t : *list) n += (!t.dead && !t.life.expired()) ? 1 : 0;
  return n;
}

std::size_t Scheduler::actionCount() const {
  std::size_t n = 0;
  for (const auto* list : {&actions_, &newActions_})
    for (const Running& r : *list) n += (!r.dead && !r.life.expired()) ? 1 : 0;
  return n;
}

}  // namespace eng
