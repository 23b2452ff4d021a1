// The scheduler: node timers, node actions and per-frame hooks, run once per frame on the main thread.
//
// Order within a frame: the frame hooks (in order of registration), then every due timer (one-shot,
// repeating and per-frame update alike) in the order it was scheduled, then every running action in
// the order it was started. Timers and actions added during a frame start counting in the next one.
// Entries are bound to their node's life token: they run while the node lives, on screen or not, and
// once it is released they never run again.
// Game code uses the Node calls (runAction, scheduleOnce...) rather than this class.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/action.h"

namespace eng {

class Node;

class Scheduler {
 public:
  using TimerCallback = std::function<void(float)>;

  // repeat: false for a one-shot. interval 0 with repeat: every frame.
  void addTimer(Node& node, TimerCallback callback, double interval, bool repeat, std::string key);
  void removeTimer(const Node& node, std::string_view key);
  void removeTimers(const Node& node);
  bool hasTimer(const Node& node, std::string_view key) const;

  void addAction(Node& node, ActionPtr action, int tag);
  void stopActions(const Node& node);
  void stopActions(const Node& node, int tag);
  int actionCount(const Node& node) const;

  // Callbacks not bound to a node, run at the start of every frame (the HTTP client's pump...).
  int addFrameHook(std::function<void()> hook);
  void removeFrameHook(int id);

  void update(double dt);
  void clear();  // drops everything (hooks included)

  std::size_t timerCount() const;
  std::size_t actionCount() const;

 private:
  struct Timer {
    std::weak_ptr<const void> life;
    const Node* node;
    TimerCallback callback;
    double interval;
    double elapsed = 0;
    bool repeat;
    bool dead = false;
    std::string key;
  };
  struct Running {
    std::weak_ptr<const void> life;
    Node* node;
    ActionPtr action;
    int tag;
    bool started = false;
    bool dead = false;
  };
  struct Hook {
    int id;
    std::function<void()> fn;
    bool dead = false;
  };
  void runTimers(double dt);
  void runActions(double dt);

  std::vector<Timer> timers_, newTimers_;
  std::vector<Running> actions_, newActions_;
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;
  bool inHooks_ = false;
  Running* current_ = nullptr;  // the action being stepped

  friend bool currentActionCancelled();
};

// True while stepping an action that has been stopped, or whose node has been released, by something
// it called (composite actions stop there).
bool currentActionCancelled();

}  // namespace eng
