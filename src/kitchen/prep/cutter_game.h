// What the three slicing mini-games share: GameCut1 (every sliced ingredient without a cutter of
// its own), GameCutBC (pak choi) and GameCutXHS (chicken and tomato, halved and then cut).
//
// A cutter is a mini-game over the station (kitchen/prep/mini_game.h): its frame, its hint (the
// hand strokes three times across the ingredient and fades), its knife trail overlay (z-order 10,
// under the frame's buttons), which takes every touch and asks the cutter's PorcessHit, and its
// opening voice. Cut pieces fly from where they were cut to where they land in 0.5 s, turning, and
// stay there (z-order 111 in the content panel). The last cut starts the celebration and reports
// the ingredient ready, once.
//
// Everything is placed in the content panel's space: the ingredient, the heap's marker and the
// pieces are its direct children (docs/layouts.md: the slicing layouts).
#pragma once
#include <memory>
#include <string>

#include "engine/sprite.h"
#include "engine/widget.h"
#include "kitchen/prep/knife_trail_layer.h"
#include "kitchen/prep/mini_game.h"

class CutterGame : public MiniGame, public SliceCutter {
 public:
  static constexpr int kOverlayZ = 10;
  static constexpr int kHintZ = 11;
  static constexpr int kPieceZ = 111;
  static constexpr float kPieceFlight = 0.5f;  // seconds from the cut to the heap

  // The hint's stroke: down from above the ingredient, or across it from the left.
  enum class Stroke { Down, Across };

  KnifeTrailLayer* overlay() const { return overlay_; }

  // A child's stroke through `box` (in the panel's space): from on it, down through its middle or
  // across it.
  ChildMove strokeThrough(const eng::Rect& box, Stroke stroke) const;

 protected:

  // The frame and the guard (MiniGame), then the content panel.
  void initCutter(const FrameSpec& frame, int ingredientId);
  // The hint hand's strokes over `target` (its position and content size in the panel): down
  // from above it, or across it from the left.
  void startHint(const eng::Node* target, Stroke stroke);
  // The overlay of this kind of cutter, owned by it.
  template <class Cutter>
  void addOverlay(Cutter* self) {
    auto layer = KnifeTrailOverlay<Cutter>::create(1);
    layer->setOwner(self);
    overlay_ = addChild(std::move(layer), kOverlayZ);
  }
  // The touch's current location in the panel's space.
  eng::Vec2 toContainer(const eng::Touch& touch) const;
  // A cut piece: added to the panel at `from`, flying to `to` while turning to `rotation` degrees.
  eng::Sprite* flyPiece(const std::string& picture, eng::Vec2 from, eng::Vec2 to, float rotation, float scaleX,
                        float scaleY);
  // The last cut: the fireworks over the cutter and the report to the station.
  void finishCutting();
  // A node's position in the panel's space (for a node anywhere under the panel).
  eng::Vec2 inContainer(const eng::Node* node) const;

  eng::Widget* container = nullptr;

 private:
  KnifeTrailLayer* overlay_ = nullptr;
};

// GameCut1 and GameCutBC: the ingredient lies on the board in slices (the widgets 1..sliceCount of
// the target node), cut one per touch from the highest tag down; each cut hides a slice and sends
// its fragments to the heap beside the board, within 100 points left of and below the marker.
class SlicedCutter : public CutterGame {
 public:
  static constexpr int kMaxSlices = 8;

  bool PorcessHit(const eng::Touch& touch, eng::TouchEventType event) override;
  int slicesLeft() const { return nextSlice + 1; }
  // A child strokes through the ingredient, the way the hint shows.
  ChildMove childMove() const override;

  // What differs between the two boards.
  struct Board {
    int markerTag;
    Stroke hint;
    const char* openingVoice;
    const char* cutSound;
    int fragmentsPerCut;
  };

 protected:
  // Finds the target node (made visible), its slices and the marker (hidden); starts the hint, the
  // overlay is added by the class itself.
  void initSlices(const Board& board, int targetTag, int count);
  // The picture of the next fragment (drawn first of its random choices where it has one).
  virtual std::string fragmentPicture() = 0;

  eng::Widget* targetNode = nullptr;
  int sliceCount = 0;
  eng::Node* slices[kMaxSlices] = {};
  int nextSlice = -1;
  eng::Widget* landingMarker = nullptr;
  char pieceName[200] = {};

 private:
  const Board* board_ = nullptr;
};
