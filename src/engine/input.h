// Touch and keyboard input: the event dispatcher and its listeners.
//
// Touches are in world (design) points of the visible area: x to the right, y up from the
// bottom-left. Mouse, touch screen and scripted input all arrive through the inject calls below.
//
// Single-touch listeners: at touch down they are asked one after the other (fixed priorities below
// zero first, in rising order; then listeners bound to a node by scene-graph priority, the node drawn
// on top first; then fixed priorities above zero). A listener claims the touch by returning true from
// onBegan and then alone (with any other claimer above it that did not swallow) receives its moves
// and its end or cancel. A claiming listener that swallows stops the asking. Listeners whose node is
// hidden (or has a hidden ancestor), or is not in the running scene, are skipped; listeners die with
// their node. Listeners may be added and removed, and nodes removed, from inside any callback.
//
// Keyboard listeners all receive every key (nothing consumes it). During a scene transition no input
// reaches either scene.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/types.h"

namespace eng {

class Node;

namespace keys {
inline constexpr int Back = 6;  // Escape and the phone's back key
inline constexpr int Menu = 15;
inline constexpr int Enter = 35;
inline constexpr int Space = 59;
// Other keys: Other + the platform's key code.
inline constexpr int Other = 1000;
}  // namespace keys

class Touch {
 public:
  int id() const { return id_; }
  Vec2 location() const { return location_; }  // world points
  Vec2 previousLocation() const { return previous_; }
  Vec2 startLocation() const { return start_; }
  Vec2 delta() const { return location_ - previous_; }
  // Pixels of the window, y down from its top-left.
  Vec2 screenLocation() const;

 private:
  friend class EventDispatcher;
  int id_ = 0;
  Vec2 location_, previous_, start_;
};

struct TouchListener {
  std::function<bool(const Touch&)> onBegan;  // unset: never claims
  std::function<void(const Touch&)> onMoved;
  std::function<void(const Touch&)> onEnded;
  std::function<void(const Touch&)> onCancelled;
  bool swallowTouches = false;
};

struct KeyboardListener {
  std::function<void(int keyCode)> onKeyPressed;
  std::function<void(int keyCode)> onKeyReleased;
};

// Handle of a registered listener; 0 is no listener.
using ListenerId = std::uint64_t;

class EventDispatcher {
 public:
  // Bound to node: scene-graph priority, dies with the node.
  ListenerId addTouchListener(TouchListener listener, Node& node);
  // Fixed priority (not 0); with an owner it dies with the owner and is skipped while the owner is
  // hidden or out of the running scene.
  ListenerId addTouchListenerWithFixedPriority(TouchListener listener, int priority, Node* owner = nullptr);
  ListenerId addKeyboardListener(KeyboardListener listener, Node& node);
  void removeListener(ListenerId id);
  void removeListenersOf(const Node& node);
  bool hasListener(ListenerId id) const;

  // Input injection (the platform backends, tests and scripts).
  void touchBegan(int id, Vec2 world);
  void touchMoved(int id, Vec2 world);
  void touchEnded(int id, Vec2 world);
  void touchCancelled(int id, Vec2 world);
  void keyPressed(int keyCode);
  void keyReleased(int keyCode);
  // A whole tap at one point: down then up.
  void tap(Vec2 world, int id = 0);

  // Cancels every claimed touch (scene change, going to the background).
  void cancelAllTouches();
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void clear();

  std::size_t listenerCount() const;
  // Key events injected so far (presses and releases): tells one key event from the next.
  std::uint64_t keyEventCount() const { return keyEvents_; }

 private:
  struct Entry;
  struct Claim {
    int touchId;
    std::vector<std::shared_ptr<Entry>> claimers;
    Touch touch;
  };
  bool usable(const Entry& e) const;
  std::vector<std::shared_ptr<Entry>> touchOrder();
  Claim* findClaim(int id);
  void endTouch(int id, Vec2 world, bool cancelled);
  void afterEvent();
  void compact();

  std::vector<std::shared_ptr<Entry>> entries_;
  std::vector<Claim> claims_;
  ListenerId nextId_ = 1;
  bool enabled_ = true;
  int depth_ = 0;
  std::uint64_t keyEvents_ = 0;
};

}  // namespace eng
