/*
 * Keeps the scene tree and works out where, in what order and with what opacity and tint its nodes
 * draw. Setters store a value, flag stale transforms and bump a shared change counter; the costly
 * work waits until a matrix is asked for or a drawing pass walks the tree. Children are likewise
 * sorted on demand, before a lookup or a pass. Removal expires the life tokens of the whole
 * subtree first and leaves destruction to the director, whose scheduler also holds the actions and
 * timers; a released node starts no new ones.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"

namespace eng {

std::uint64_t Node::generation_ = 0;
bool Node::animatedDrawingThisFrame_ = false;

namespace {
// One counter for all parents, so no two arrivals are equal and a later one has the higher number.
std::uint64_t nextArrival = 0;

// Multiplies two values as fractions of 255, rounded to the nearest: 255 leaves the other
// unchanged, 0 gives 0, and 128 with 128 gives 16511 / 255 = 64. The product is computed as int,
// so it cannot overflow.
std::uint8_t mul8(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }
Color3B mulColor(Color3B a, Color3B b) { return {mul8(a.r, b.r), mul8(a.g, b.g), mul8(a.b, b.b)}; }
}  // namespace

// Only the token's existence matters, not the char in it: release() drops this one strong
// reference and the weak pointers from lifetime() expire.
Node::Node() : life_(std::make_shared<char>(0)) {}

Node::~Node() {
  // Children go first, while this node is still whole.
  children_.clear();
}

void Node::markSceneChanged() { ++generation_; }
void Node::markAnimatedDrawing() { animatedDrawingThisFrame_ = true; }

// --- Children ------------------------------------------------------------------------------

Node* Node::addChild(std::unique_ptr<Node> child, int localZOrder, int tag) {
  ENG_ASSERT(child != nullptr, "addChild: the child is null");
  ENG_ASSERT(child.get() != this, "addChild: a node cannot be its own child");
  ENG_ASSERT(child->parent_ == nullptr, "addChild: the node already has a parent");
  ENG_ASSERT(!child->isReleased(), "addChild: the node was released (removed) before");
  Node* raw = child.get();
  raw->parent_ = this;
  raw->localZ_ = localZOrder;
  raw->arrival_ = ++nextArrival;
  // Without a tag argument the child keeps the tag it already had.
  if (tag != kNoTag) raw->tag_ = tag;
  // A node that was detached still holds a pixel transform computed under its former parent, so it
  // must be recomputed here.
  raw->markTransformDirty();
  children_.push_back(std::move(child));
  childrenSorted_ = false;
  if (isReleased()) raw->release();  // a released tree stays released: nothing new runs in it
  return raw;
}

// The step shared by removal and detaching: it unlinks the child but leaves its life token alone.
// Erasing keeps the others in order, so no new sort is needed.
std::unique_ptr<Node> Node::takeChild(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  ENG_ASSERT(it != children_.end(), "removeChild: the node is not a child of this parent");
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  markSceneChanged();
  return owned;
}

void Node::release() {
  life_.reset();
  for (auto& c : children_) c->release();
}

void Node::removeFromParent() {
  ENG_ASSERT(parent_ != nullptr, "removeFromParent: the node has no parent (removed twice, or never added)");
  parent_->removeChild(this);
}

void Node::removeChild(Node* child) {
  ENG_ASSERT(child != nullptr, "removeChild: the child is null");
  ENG_ASSERT(child->parent_ == this, "removeChild: the node is not a child of this parent (removed twice?)");
  std::unique_ptr<Node> owned = takeChild(child);
  // Expires the tokens before the director gets the node, so the subtree already counts as
  // released while the object waits for destruction.
  owned->release();
  Director::shared().destroyLater(std::move(owned));
}

// Removes only the first match in draw order; a tag that no direct child has is ignored.
void Node::removeChildByTag(int tag) {
  if (Node* c = getChildByTag(tag)) removeChild(c);
}

void Node::removeAllChildren() {
  while (!children_.empty()) removeChild(children_.back().get());
}

std::unique_ptr<Node> Node::detach() {
  ENG_ASSERT(parent_ != nullptr, "detach: the node has no parent");
  return parent_->takeChild(this);
}

// Sorts by z, then by arrival. Arrivals are unique, so std::sort need not be stable: z 0 arrival
// 5, z 0 arrival 7 and z -1 arrival 9 come out as 9, 5, 7. It is const because lookups call it;
// the vector and the flag are mutable.
void Node::sortChildren() const {
  if (childrenSorted_) return;
  std::sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
    return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
  });
  childrenSorted_ = true;
}

// Returns a separate list, so the caller can add or remove children while walking it.
std::vector<Node*> Node::children() const {
  sortChildren();
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

Node* Node::getChildByTag(int tag) const {
  sortChildren();
  for (const auto& c : children_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

// Does not test this node itself. Each child's subtree is searched before its next sibling, so a
// match deep under the first child wins over the second child.
Node* Node::findByTag(int tag) const {
  sortChildren();
  for (const auto& c : children_) {
    if (c->tag_ == tag) return c.get();
    if (Node* n = c->findByTag(tag)) return n;
  }
  return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
  sortChildren();
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::findByName(std::string_view name) const {
  sortChildren();
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* n = c->findByName(name)) return n;
  }
  return nullptr;
}

Scene* Node::scene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  // The topmost node may be something other than a scene, as in a detached tree; the cast then
  // gives null.
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- Properties ----------------------------------------------------------------------------

void Node::markTransformDirty() {
  localDirty_ = true;
  // Descendants need no flag of their own: visit() passes the change down to them.
  drawDirty_ = true;
  markSceneChanged();
}

void Node::setPosition(Vec2 p) {
  if (p == position_) return;
  position_ = p;
  markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
  if (anchor == anchor_) return;
  anchor_ = anchor;
  markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  if (ignore == ignoreAnchorForPosition_) return;
  ignoreAnchorForPosition_ = ignore;
  markTransformDirty();
}

void Node::setContentSize(Size size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  markTransformDirty();
}

void Node::setScale(float sx, float sy) {
  if (sx == scaleX_ && sy == scaleY_) return;
  scaleX_ = sx;
  scaleY_ = sy;
  markTransformDirty();
}

void Node::setRotation(float degreesClockwise) {
  if (degreesClockwise == rotation_) return;
  rotation_ = degreesClockwise;
  markTransformDirty();
}

// Has no early return for an equal z, unlike setPosition and its like: setting the same value
// again still moves the node above its equals.
void Node::setLocalZOrder(int z) {
  // A change counts as an arrival, so among equals the node changed last draws on top.
  localZ_ = z;
  arrival_ = ++nextArrival;
  if (parent_) parent_->childrenSorted_ = false;
  markSceneChanged();
}

void Node::setGlobalZOrder(float order) {
  if (order == globalZ_) return;
  globalZ_ = order;
  markSceneChanged();
}

void Node::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  drawDirty_ = true;  // not visited while hidden: its pixel transform may be stale
  markSceneChanged();
}

void Node::setOpacity(std::uint8_t opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  markSceneChanged();
}

void Node::setSelfOpacity(std::uint8_t opacity) {
  if (opacity == selfOpacity_) return;
  selfOpacity_ = opacity;
  markSceneChanged();
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  cascadeOpacity_ = enabled;
  markSceneChanged();
}

// Climbs until a parent does not cascade. A node at 128 under a parent displayed at 128 gives 64;
// self opacity is left out on purpose, being for the node's own drawing.
std::uint8_t Node::displayedOpacity() const {
  if (parent_ && parent_->cascadeOpacity_) return mul8(opacity_, parent_->displayedOpacity());
  return opacity_;
}

void Node::setColor(Color3B color) {
  if (color == color_) return;
  color_ = color;
  markSceneChanged();
}

void Node::setCascadeColorEnabled(bool enabled) {
  cascadeColor_ = enabled;
  markSceneChanged();
}

Color3B Node::displayedColor() const {
  if (parent_ && parent_->cascadeColor_) return mulColor(color_, parent_->displayedColor());
  return color_;
}

// --- Spaces --------------------------------------------------------------------------------

const AffineTransform& Node::nodeToParentTransform() const {
  if (localDirty_) {
    const double radians = rotation_ * std::numbers::pi / 180.0;
    const auto c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    // Clockwise rotation in a y-up space, after scaling, about the anchor point.
    AffineTransform t{c * scaleX_, -s * scaleX_, s * scaleY_, c * scaleY_, 0, 0};
    const Vec2 anchorPoints{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    const Vec2 shifted = t.applyVector(anchorPoints);
    const Vec2 at = ignoreAnchorForPosition_ ? position_ + anchorPoints : position_;
    // Chooses the offset that puts the anchor at its target. Size 100 x 50, anchor (0.5, 0.5),
    // scale 2, no rotation, position (200, 100): the scaled anchor is (100, 50), so the offset is
    // (100, 50). When the anchor is ignored for position, the target is (250, 125) and the offset
    // (150, 75); at scale 1 that offset would be (200, 100), the position itself.
    t.tx = at.x - shifted.x;
    t.ty = at.y - shifted.y;
    localTransform_ = t;
    localDirty_ = false;
  }
  return localTransform_;
}

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform t = nodeToParentTransform();
  // Each ancestor multiplies from the left, so the node's own transform applies first and the
  // root's last. It uses no result of the drawing pass, so it also holds for hidden nodes and
  // before the first frame.
  for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
  return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Rect Node::boundingBox() const {
  return nodeToParentTransform().applyRect({0, 0, contentSize_.width, contentSize_.height});
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Vec2 Node::convertToNodeSpaceAR(Vec2 world) const {
  // With size 100 x 50 and anchor (0.5, 0.5), the local point (50, 25) becomes (0, 0).
  return convertToNodeSpace(world) - Vec2{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

Vec2 Node::convertToWorldSpaceAR(Vec2 local) const {
  return convertToWorldSpace(local + Vec2{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height});
}

// --- Actions and timers --------------------------------------------------------------------

void Node::runAction(std::unique_ptr<Action> action, int tag) {
  ENG_ASSERT(action != nullptr, "runAction: the action is null");
  // A released node drops the action, which is destroyed on return; callers need not check first.
  if (isReleased()) return;
  Director::shared().scheduler().addAction(*this, std::move(action), tag);
}

void Node::stopAllActions() { Director::shared().scheduler().stopActions(*this); }
void Node::stopActionsByTag(int tag) { Director::shared().scheduler().stopActions(*this, tag); }
int Node::runningActionCount() const { return Director::shared().scheduler().actionCount(*this); }

void Node::scheduleOnce(TimerCallback callback, float delay, std::string key) {
  if (isReleased()) return;
  Director::shared().scheduler().addTimer(*this, std::move(callback), delay, false, std::move(key));
}

void Node::schedule(TimerCallback callback, float interval, std::string key) {
  if (isReleased()) return;
  Director::shared().scheduler().addTimer(*this, std::move(callback), interval, true, std::move(key));
}

// The key is fixed, so a second call replaces the first callback instead of adding to it.
void Node::scheduleUpdate(TimerCallback callback) { schedule(std::move(callback), 0, "update"); }
void Node::unschedule(std::string_view key) { Director::shared().scheduler().removeTimer(*this, key); }
void Node::unscheduleAll() { Director::shared().scheduler().removeTimers(*this); }
bool Node::isScheduled(std::string_view key) const { return Director::shared().scheduler().hasTimer(*this, key); }

// --- Drawing -------------------------------------------------------------------------------

void Node::draw(RenderQueue&, const AffineTransform&, bool) {}

void Node::visit(RenderQueue& queue, const AffineTransform& parentToPixels, bool parentChanged,
                 std::uint8_t parentOpacity, Color3B parentColor) {
  // Skips the whole subtree and leaves the dirty flag set. Parent moves go unseen meanwhile, which
  // is why setVisible() marks the node dirty.
  if (!visible_) return;
  const bool changed = parentChanged || drawDirty_;
  if (changed) {
    toPixels_ = parentToPixels * nodeToParentTransform();
    drawDirty_ = false;
  }
  const std::uint8_t shown = mul8(opacity_, parentOpacity);
  const Color3B shownColor = mulColor(color_, parentColor);
  // Self opacity enters only here, after the value for children is split off: opacity 255 with
  // self opacity 10 draws the node at 10 and still passes 255 on.
  drawOpacity_ = mul8(shown, selfOpacity_);
  drawColor_ = shownColor;
  // Without cascading, children get 255, and white for the tint, which leave their own values
  // unchanged.
  const std::uint8_t childOpacity = cascadeOpacity_ ? shown : 255;
  const Color3B childColor = cascadeColor_ ? shownColor : colors::white;

  sortChildren();
  std::size_t i = 0;
  // Sorting has put negative z first, so one index serves both loops: children at -1, 0 and 3 draw
  // as -1, this node, 0, 3.
  for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
    children_[i]->visit(queue, toPixels_, changed, childOpacity, childColor);
  draw(queue, toPixels_, changed);
  for (; i < children_.size(); ++i) children_[i]->visit(queue, toPixels_, changed, childOpacity, childColor);
}

}  // namespace eng
