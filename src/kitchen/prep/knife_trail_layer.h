// The knife trail overlay of the slicing screens: a transparent full-screen layer over the cutter
// that takes every touch on it, hands the touch to the cutter's PorcessHit, keeps the cutter's busy
// flag so that only the start of a touch can cut, and draws the finger's path as a glowing ribbon
// over everything, the frame's buttons included.
//
// The gate, per touch: the down clears the cutter's busy flag and asks it to cut; the first move
// that adds a trail point asks again and then closes the gate; the up asks once more (so a tap
// asks twice, and the up point counts when no move was taken). A move under 5 points from the last
// added point is ignored altogether.
//
// One overlay serves the three cutters, through the small interface a cutter gives it
// (SliceCutter); GameColorLayer, GameColorBCLayer and GameColorXHSLayer are its names for each.
#pragma once
#include <memory>

#include "engine/input.h"
#include "engine/layer.h"
#include "engine/widget.h"
#include "kitchen/prep/knife_trail.h"

// What the overlay needs of the cutter it serves.
class SliceCutter {
 public:
  // While set, PorcessHit cuts nothing; set from creation until the first touch down.
  bool cutBusy = true;
  // Judges the touch's current location; true when it cut (or, halving, touched a half).
  virtual bool PorcessHit(const eng::Touch& touch, eng::TouchEventType event) = 0;

 protected:
  ~SliceCutter() = default;
};

class KnifeTrailLayer : public eng::LayerColor {
 public:
  static constexpr float kTrailDrawOrder = 111;  // over the frame's buttons (110)

  // Transparent over the whole window; its touch listener (swallowing every touch) and its
  // per-frame decay start at once.
  KnifeTrailLayer();

  // Queues the ribbon (from 3 points on) at draw order 111, in world points.
  void drawLine(eng::RenderQueue& queue);
  void draw(eng::RenderQueue& queue, const eng::AffineTransform& toPixels, bool transformChanged) override;

  const KnifeTrail& trail() const { return trail_; }
  SliceCutter* cutter() const { return owner_; }

 protected:
  SliceCutter* owner_ = nullptr;

 private:
  static constexpr int kNoTouch = -1;
  bool onTouchBegan(const eng::Touch& touch);
  void onTouchMoved(const eng::Touch& touch);
  void onTouchEnded(const eng::Touch& touch);
  void onTouchCancelled(const eng::Touch& touch);
  void frameUpdate(float dt);

  KnifeTrail trail_;
  TrailRibbon ribbon_;
  int activeTouch_ = kNoTouch;  // the finger that cuts; any other finger meanwhile is ignored
};

// The overlay of one kind of cutter.
template <class Cutter>
class KnifeTrailOverlay final : public KnifeTrailLayer {
 public:
  // The argument carries nothing (cutters pass 1).
  static std::unique_ptr<KnifeTrailOverlay> create(int) { return std::make_unique<KnifeTrailOverlay>(); }
  void setOwner(Cutter* cutter) { owner_ = cutter; }
  Cutter* owner() const { return static_cast<Cutter*>(owner_); }
};

class GameCut1;
class GameCutBC;
class GameCutXHS;
using GameColorLayer = KnifeTrailOverlay<GameCut1>;
using GameColorBCLayer = KnifeTrailOverlay<GameCutBC>;
using GameColorXHSLayer = KnifeTrailOverlay<GameCutXHS>;
