/*
 * Turns touch and key events into calls on registered listeners. A new touch is offered to
 * listeners in the order touchOrder works out; those whose onBegan returns true are kept in a
 * claim under the touch id, and later moves and the end go to them alone. While callbacks run,
 * depth_ is above zero and removing a listener only marks its entry; the outermost event erases
 * marked entries in afterEvent. Loops run over copies of shared pointers, so callbacks may add,
 * remove or clear listeners.
 */
#include "engine/input.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"

namespace eng {

Vec2 Touch::screenLocation() const { return Director::shared().worldToScreen(location_); }

struct EventDispatcher::Entry {
  ListenerId id;
  bool keyboard;
  TouchListener touch;
  KeyboardListener key;
  const Node* node;  // null: fixed priority without owner
  std::weak_ptr<const void> life;
  int fixedPriority;  // 0: scene-graph priority
  bool removed = false;

  // An entry without a node lives until it is removed; one with a node also ends with that node.
  // The raw pointer serves only for comparison and lookup, so check this first: after the node is
  // gone its address may belong to another one.
  bool alive() const { return !removed && (node == nullptr || !life.expired()); }
};

ListenerId EventDispatcher::addTouchListener(TouchListener listener, Node& node) {
  auto e = std::make_shared<Entry>(Entry{nextId_++, false, std::move(listener), {}, &node, node.lifetime(), 0});
  entries_.push_back(e);
  return e->id;
}

// The owner may be null. With one, the listener ends with it and is skipped while it is hidden or
// outside the running scene, though the order still comes from the priority.
ListenerId EventDispatcher::addTouchListenerWithFixedPriority(TouchListener listener, int priority, Node* owner) {
  ENG_ASSERT(priority != 0, "addTouchListenerWithFixedPriority: 0 is reserved for scene-graph priority");
  auto e = std::make_shared<Entry>(
      Entry{nextId_++, false, std::move(listener), {}, owner, owner ? owner->lifetime() : std::weak_ptr<const void>{},
            priority});
  entries_.push_back(e);
  return e->id;
}

ListenerId EventDispatcher::addKeyboardListener(KeyboardListener listener, Node& node) {
  auto e = std::make_shared<Entry>(Entry{nextId_++, true, {}, std::move(listener), &node, node.lifetime(), 0});
  entries_.push_back(e);
  return e->id;
}

void EventDispatcher::removeListener(ListenerId id) {
  for (auto& e : entries_)
    if (e->id == id) e->removed = true;
  // During dispatch the mark is enough, as alive() is checked before each callback.
  if (depth_ == 0) compact();
}

void EventDispatcher::removeListenersOf(const Node& node) {
  for (auto& e : entries_)
    if (e->node == &node) e->removed = true;
  if (depth_ == 0) compact();
}

bool EventDispatcher::hasListener(ListenerId id) const {
  return std::any_of(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id && e->alive(); });
}

std::size_t EventDispatcher::listenerCount() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->alive(); }));
}

void EventDispatcher::clear() {
  // A dispatch in progress holds its own references to these entries; the mark keeps it from
  // calling them after the list is emptied. Open claims are dropped without onCancelled.
  for (auto& e : entries_) e->removed = true;
  entries_.clear();
  claims_.clear();
}

namespace {
// Draw-order index of every node reachable through visible nodes from the root.
void numberNodes(const Node& n, std::unordered_map<const Node*, int>& order, int& next) {
  if (!n.isVisible()) return;
  const auto kids = n.children();
  std::size_t i = 0;
  // Relies on children being sorted by z-order, since the loop stops at the first non-negative
  // one. Leaf children at -1, 0 and 2 give: child -1 gets 0, the parent 1, then the others 2 and
  // 3.
  for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) numberNodes(*kids[i], order, next);
  order[&n] = next++;
  for (; i < kids.size(); ++i) numberNodes(*kids[i], order, next);
}
}  // namespace

// The listeners to ask, in order, for the event kind; skips hidden and out-of-scene nodes.
std::vector<std::shared_ptr<EventDispatcher::Entry>> EventDispatcher::touchOrder() {
  std::unordered_map<const Node*, int> drawOrder;
  int next = 0;
  if (Scene* s = Director::shared().runningScene()) numberNodes(*s, drawOrder, next);
  struct Ranked {
    std::shared_ptr<Entry> e;
    int group;  // 0 fixed below zero, 1 scene graph, 2 fixed above zero
    int rank;
  };
  std::vector<Ranked> ranked;
  for (const auto& e : entries_) {
    if (!e->alive()) continue;
    int rank = 0;
    if (e->node) {
      auto it = drawOrder.find(e->node);
      if (it == drawOrder.end()) continue;  // hidden, or not in the running scene
      rank = -it->second;                   // drawn last is asked first
    }
    // Example: priorities -5 and 3 with nodes at draw indexes 0 and 2 are asked as -5, index 2
    // (rank -2), index 0, then 3.
    const int group = e->fixedPriority < 0 ? 0 : e->fixedPriority == 0 ? 1 : 2;
    if (group != 1) rank = e->fixedPriority;
    ranked.push_back({e, group, rank});
  }
  // Stable, so listeners of equal rank, such as two on one node, keep the order they were added
  // in.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& a, const Ranked& b) { return a.group != b.group ? a.group < b.group : a.rank < b.rank; });
  std::vector<std::shared_ptr<Entry>> out;
  out.reserve(ranked.size());
  for (auto& r : ranked) out.push_back(std::move(r.e));
  return out;
}

EventDispatcher::Claim* EventDispatcher::findClaim(int id) {
  for (Claim& c : claims_)
    if (c.touchId == id) return &c;
  return nullptr;
}

// Drops removed listeners and those whose node is gone (outside dispatching only): without it the
// listeners of released nodes would pile up between touches and make every removal slower.
void EventDispatcher::compact() {
  std::erase_if(entries_, [](const auto& e) { return !e->alive(); });
}

void EventDispatcher::afterEvent() {
  // A callback may send another event, for example through tap; that inner event returns here
  // because the outer loop is still running.
  if (--depth_ > 0) return;
  compact();
  Director::shared().destroyReleased();
}

void EventDispatcher::touchBegan(int id, Vec2 world) {
  if (!enabled_ || Director::shared().isInTransition()) return;
  if (findClaim(id)) endTouch(id, world, true);  // a lost end: the old touch is cancelled
  ++depth_;
  Touch t;
  t.id_ = id;
  t.location_ = t.previous_ = t.start_ = world;
  std::vector<std::shared_ptr<Entry>> claimers;
  for (auto& e : touchOrder()) {
    if (e->keyboard || !e->alive() || !e->touch.onBegan) continue;
    auto began = e->touch.onBegan;  // the listener may be removed (and its functions with it) inside
    if (!began(t)) continue;
    claimers.push_back(e);
    if (e->touch.swallowTouches) break;
  }
  // An unclaimed touch is not stored, so its moves and end do nothing.
  if (!claimers.empty()) claims_.push_back(Claim{id, std::move(claimers), t});
  afterEvent();
}

void EventDispatcher::touchMoved(int id, Vec2 world) {
  if (!enabled_) return;
  Claim* c = findClaim(id);
  if (!c) return;
  ++depth_;
  c->touch.previous_ = c->touch.location_;
  c->touch.location_ = world;
  const Touch t = c->touch;
  const auto claimers = c->claimers;  // callbacks may add claims (c may move)
  for (const auto& e : claimers) {
    if (!e->alive() || !e->touch.onMoved) continue;
    auto moved = e->touch.onMoved;
    moved(t);
  }
  afterEvent();
}

void EventDispatcher::endTouch(int id, Vec2 world, bool cancelled) {
  // The claim leaves the list before callbacks run, so a callback that cancels all touches cannot
  // end this one twice.
  auto it = std::find_if(claims_.begin(), claims_.end(), [id](const Claim& c) { return c.touchId == id; });
  if (it == claims_.end()) return;
  ++depth_;
  Claim claim = std::move(*it);
  claims_.erase(it);
  claim.touch.previous_ = claim.touch.location_;
  claim.touch.location_ = world;
  for (const auto& e : claim.claimers) {
    if (!e->alive()) continue;
    auto fn = cancelled ? e->touch.onCancelled : e->touch.onEnded;
    if (fn) fn(claim.touch);
  }
  afterEvent();
}

void EventDispatcher::touchEnded(int id, Vec2 world) {
  if (enabled_) endTouch(id, world, false);
}

// Unlike touchEnded, this also works while the dispatcher is disabled.
void EventDispatcher::touchCancelled(int id, Vec2 world) { endTouch(id, world, true); }

// Takes the front claim afresh each round because callbacks may change the list.
void EventDispatcher::cancelAllTouches() {
  while (!claims_.empty()) endTouch(claims_.front().touchId, claims_.front().touch.location_, true);
}

void EventDispatcher::keyPressed(int keyCode) {
  // Counted before the check, so ignored keys count too.
  ++keyEvents_;
  if (!enabled_ || Director::shared().isInTransition()) return;
  ++depth_;
  for (auto& e : touchOrder())
    if (e->keyboard && e->alive() && e->key.onKeyPressed) {
      auto fn = e->key.onKeyPressed;
      fn(keyCode);
    }
  afterEvent();
}

void EventDispatcher::keyReleased(int keyCode) {
  ++keyEvents_;
  if (!enabled_ || Director::shared().isInTransition()) return;
  ++depth_;
  for (auto& e : touchOrder())
    if (e->keyboard && e->alive() && e->key.onKeyReleased) {
      auto fn = e->key.onKeyReleased;
      fn(keyCode);
    }
  afterEvent();
}

void EventDispatcher::tap(Vec2 world, int id) {
  touchBegan(id, world);
  touchEnded(id, world);
}

}  // namespace eng
