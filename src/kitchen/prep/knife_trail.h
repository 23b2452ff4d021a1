// The knife trail: the last points of the finger, oldest first, and the glowing ribbon drawn along
// them, widest just behind the fingertip and narrowing to nothing at the tail. The points are world
// (screen) points: the ribbon lies under the finger whatever moves the layers beneath it.
//
// Everything here has a fixed size: at most 16 points, at most 174 vertices, no allocation.
#pragma once
#include <array>
#include <span>

#include "engine/render.h"
#include "engine/types.h"

inline constexpr int kTrailPoints = 16;
// 2 tip triangles and 4 per segment behind it: 2 + 4 (16 - 2) = 58 triangles.
inline constexpr int kTrailVertices = 3 * (2 + 4 * (kTrailPoints - 2));
using TrailRibbon = std::array<eng::Vertex, kTrailVertices>;

// The ribbon's colours: a white core with an orange edge on one side and a yellow one on the other.
inline constexpr eng::Color4B kTrailWhite{255, 255, 255, 255};
inline constexpr eng::Color4B kTrailOrange{255, 200, 0, 255};
inline constexpr eng::Color4B kTrailYellow{255, 255, 0, 255};

// Builds the ribbon of the points (oldest first, at most 16) into out, in the same space as the
// points; returns the number of vertices written (three per triangle): 0 for fewer than 3 points.
int buildTrailRibbon(std::span<const eng::Vec2> points, TrailRibbon& out);

struct KnifeTrail {
  // A move closer than this to the last added point (squared, in whole points) adds nothing.
  static constexpr int kMinStepSquared = 25;
  // Fewer points than this draw nothing.
  static constexpr int kVisiblePoints = 3;

  eng::Vec2 trailPoints[kTrailPoints] = {};
  int trailLength = 0;
  eng::Vec2 lastPoint;  // the point added last, kept when it has since left the trail
  int decayPhase = 0;   // 0: this frame waits, 1: it drops the oldest point

  // A touch went down: the trail starts again at p.
  void restart(eng::Vec2 p);
  // A move to p: added (dropping the oldest when full) unless it is under 5 points from the last
  // added point. True when added.
  bool offer(eng::Vec2 p);
  // One frame's decay: every second frame, the first of them a waiting one, the oldest point goes.
  void decay();
  std::span<const eng::Vec2> points() const { return {trailPoints, static_cast<std::size_t>(trailLength)}; }
  bool visible() const { return trailLength >= kVisiblePoints; }

 private:
  void dropOldest();
};
