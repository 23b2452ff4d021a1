// The scene-graph node.
//
// Ownership: a parent owns its children (std::unique_ptr). addChild hands ownership over and
// returns the raw pointer for the caller to keep as an observer. removeFromParent detaches a node
// at once and releases it: from that moment none of its actions, timers or listeners (nor those of
// its children, nor of any node added under it later) ever runs again, and its lifetime() token
// expires; the object itself is destroyed at the end of the current frame or input event, so a
// callback may remove its own node or its parent.
// detach() instead hands the node back, still alive, to be added elsewhere.
//
// Space: position is in the parent's space (points, y up); the anchor point (0..1 of the content
// size) is what sits at the position and what the node scales and rotates about. Rotation is in
// degrees clockwise; a negative scale mirrors.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace eng {

class Action;
class RenderQueue;
class Scene;

inline constexpr int kNoTag = -1;

class Node {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }

  // --- Children -----------------------------------------------------------------------------
  // Children draw in order of local z-order, ties in order of arrival (a z-order change counts as
  // an arrival); children with negative z draw before the node itself.
  Node* addChild(std::unique_ptr<Node> child, int localZOrder = 0, int tag = kNoTag);
  template <class T>
  T* addChild(std::unique_ptr<T> child, int localZOrder = 0, int tag = kNoTag) {
    T* raw = child.get();
    addChild(std::unique_ptr<Node>(std::move(child)), localZOrder, tag);
    return raw;
  }
  // Releases this node (see above). Programmer error when it has no parent.
  void removeFromParent();
  void removeChild(Node* child);
  void removeChildByTag(int tag);
  void removeAllChildren();
  // Takes the node out of its parent and hands it back alive (actions and timers keep running).
  std::unique_ptr<Node> detach();

  Node* parent() const { return parent_; }
  // The children in draw order.
  std::vector<Node*> children() const;
  std::size_t childCount() const { return children_.size(); }
  // The direct child with the tag (the first in draw order), or null.
  Node* getChildByTag(int tag) const;
  // Depth-first, parents before children, children in draw order; null when absent.
  Node* findByTag(int tag) const;
  Node* getChildByName(std::string_view name) const;
  Node* findByName(std::string_view name) const;
  // The scene at the root of this node's tree, or null when it is not under one.
  Scene* scene() const;

  // --- Identity -----------------------------------------------------------------------------
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // --- Geometry -----------------------------------------------------------------------------
  Vec2 position() const { return position_; }
  void setPosition(Vec2 p);
  void setPosition(float x, float y) { setPosition({x, y}); }
  float positionX() const { return position_.x; }
  float positionY() const { return position_.y; }
  Vec2 anchorPoint() const { return anchor_; }
  void setAnchorPoint(Vec2 anchor);
  // When set, the position places the content's bottom-left corner while scaling and rotation still
  // happen about the anchor point: a full-screen layer spins about the screen's centre.
  bool ignoresAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
  void setIgnoreAnchorPointForPosition(bool ignore);
  Size contentSize() const { return contentSize_; }
  virtual void setContentSize(Size size);
  float scale() const { return scaleX_; }  // the x scale; meaningful when both are equal
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void setScale(float s) { setScale(s, s); }
  void setScale(float sx, float sy);
  void setScaleX(float sx) { setScale(sx, scaleY_); }
  void setScaleY(float sy) { setScale(scaleX_, sy); }
  float rotation() const { return rotation_; }
  void setRotation(float degreesClockwise);
  int localZOrder() const { return localZ_; }
  void setLocalZOrder(int z);
  // Draw order across the whole scene: higher draws later, whatever the tree says (0 for all by
  // default, so the tree decides).
  float globalZOrder() const { return globalZ_; }
  void setGlobalZOrder(float order);

  bool isVisible() const { return visible_; }
  void setVisible(bool visible);

  // --- Opacity and tint -----------------------------------------------------------------------
  // The displayed opacity is the node's opacity times its parent's displayed opacity when the
  // parent cascades (the default): a plate fading in carries the pieces on it. setSelfOpacity is a
  // second factor for the node's own drawing only, which children never see (a pot can show as
  // almost nothing while the soup in it shows fully).
  std::uint8_t opacity() const { return opacity_; }
  void setOpacity(std::uint8_t opacity);
  std::uint8_t selfOpacity() const { return selfOpacity_; }
  void setSelfOpacity(std::uint8_t opacity);
  bool cascadesOpacity() const { return cascadeOpacity_; }
  void setCascadeOpacityEnabled(bool enabled);
  std::uint8_t displayedOpacity() const;  // own opacity x the parent's displayed one when it cascades
  // Tint: multiplies the pictures' colours. Cascades to children only when enabled (off by default).
  Color3B color() const { return color_; }
  void setColor(Color3B color);
  bool cascadesColor() const { return cascadeColor_; }
  void setCascadeColorEnabled(bool enabled);
  Color3B displayedColor() const;

  // --- Spaces -------------------------------------------------------------------------------
  // The content rectangle (0, 0, width, height) mapped into the parent's space, as an axis-aligned box.
  Rect boundingBox() const;
  const AffineTransform& nodeToParentTransform() const;
  AffineTransform nodeToWorldTransform() const;
  AffineTransform worldToNodeTransform() const;
  Vec2 convertToNodeSpace(Vec2 world) const;
  Vec2 convertToWorldSpace(Vec2 local) const;
  // Relative to the anchor point instead of the content's bottom-left.
  Vec2 convertToNodeSpaceAR(Vec2 world) const;
  Vec2 convertToWorldSpaceAR(Vec2 local) const;

  // --- Actions ------------------------------------------------------------------------------
  // The node runs the action from the next frame on; tag lets it be stopped on its own.
  void runAction(std::unique_ptr<Action> action, int tag = kNoTag);
  void stopAllActions();
  void stopActionsByTag(int tag);
  int runningActionCount() const;

  // --- Timers -------------------------------------------------------------------------------
  // Callbacks get the seconds since their last run (the interval or delay). A key names the timer
  // for unschedule; scheduling a key again replaces its timer. Timers are counted from the next
  // frame: a 0 s one-shot runs on the next frame, a 2 s one 120 frames later.
  using TimerCallback = std::function<void(float)>;
  void scheduleOnce(TimerCallback callback, float delay, std::string key = {});
  void schedule(TimerCallback callback, float interval, std::string key = {});  // repeating; 0 = every frame
  void scheduleUpdate(TimerCallback callback);                                 // every frame, key "update"
  void unschedule(std::string_view key);
  void unscheduleUpdate() { unschedule("update"); }
  void unscheduleAll();
  bool isScheduled(std::string_view key) const;

  // --- Life ---------------------------------------------------------------------------------
  // Expires when the node is released (removed or destroyed); async work checks it before acting.
  std::weak_ptr<const void> lifetime() const { return life_; }
  bool isReleased() const { return life_ == nullptr; }

  // --- Drawing (for node kinds) --------------------------------------------------------------
  // Queues this node's own drawing. toPixels maps the node's space to the target's pixels.
  virtual void draw(RenderQueue& queue, const AffineTransform& toPixels, bool transformChanged);
  // Walks the subtree in draw order (the director calls it on the scene).
  void visit(RenderQueue& queue, const AffineTransform& parentToPixels, bool parentChanged, std::uint8_t parentOpacity,
             Color3B parentColor);

 protected:
  // What the node's own drawing uses: displayed opacity (times self opacity) and colour.
  std::uint8_t drawOpacity() const { return drawOpacity_; }
  Color4B drawColor() const { return {drawColor_.r, drawColor_.g, drawColor_.b, drawOpacity_}; }
  // Called by property setters so that the renderer knows something changed.
  static void markSceneChanged();
  // Node kinds that draw something every frame (a trail) call this from draw().
  static void markAnimatedDrawing();

 private:
  friend class Director;
  static std::uint64_t generation_;      // bumped by every change that can alter a frame
  static bool animatedDrawingThisFrame_;  // a node drew something that changes every frame
  void sortChildren() const;
  void release();  // expires this subtree's life token
  void markTransformDirty();
  std::unique_ptr<Node> takeChild(Node* child);

  Node* parent_ = nullptr;
  mutable std::vector<std::unique_ptr<Node>> children_;
  mutable bool childrenSorted_ = true;
  std::shared_ptr<char> life_;
  std::uint64_t arrival_ = 0;

  int tag_ = kNoTag;
  std::string name_;
  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  int localZ_ = 0;
  float globalZ_ = 0;
  bool visible_ = true;
  bool ignoreAnchorForPosition_ = false;
  bool cascadeOpacity_ = true;
  bool cascadeColor_ = false;
  std::uint8_t opacity_ = 255;
  std::uint8_t selfOpacity_ = 255;
  Color3B color_;

  mutable AffineTransform localTransform_;
  mutable bool localDirty_ = true;
  bool drawDirty_ = true;  // the pixel transform must be recomputed on the next visit
  AffineTransform toPixels_;
  std::uint8_t drawOpacity_ = 255;
  Color3B drawColor_;
};

}  // namespace eng
