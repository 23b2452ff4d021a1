#include "kitchen/prep/knife_trail.h"

#include <algorithm>
#include <cmath>

namespace {

using eng::Vec2;
using eng::Vertex;

struct Edge {
  Vec2 upper, lower;
};

}  // namespace

int buildTrailRibbon(std::span<const Vec2> points, TrailRibbon& out) {
  const int n = static_cast<int>(std::min<std::size_t>(points.size(), kTrailPoints));
  if (n < KnifeTrail::kVisiblePoints) return 0;
  // The edges of every point but the head: across the direction of the segment arriving there,
  // half as wide as half the point's place in the trail, 3 to 8 points. The tail has no width.
  Edge edges[kTrailPoints - 1];
  edges[0] = {points[0], points[0]};
  for (int m = 1; m <= n - 2; ++m) {
    const Vec2 p = points[m], before = points[m - 1];
    const float a = std::atan2(p.y - before.y, p.x - before.x);
    const float w = std::clamp(static_cast<float>(m) * 0.5f, 3.0f, 8.0f);
    const Vec2 across{-std::sin(a) * w, std::cos(a) * w};
    edges[m] = {p + across, p - across};
  }

  int k = 0;
  const auto tri = [&out, &k](Vec2 a, eng::Color4B ca, Vec2 b, eng::Color4B cb, Vec2 c, eng::Color4B cc) {
    out[k++] = Vertex{a, ca, {0, 0}};
    out[k++] = Vertex{b, cb, {0, 0}};
    out[k++] = Vertex{c, cc, {0, 0}};
  };
  // The sharp tip at the head.
  const Vec2 head = points[n - 1], neck = points[n - 2];
  tri(head, kTrailWhite, neck, kTrailWhite, edges[n - 2].upper, kTrailOrange);
  tri(head, kTrailWhite, edges[n - 2].lower, kTrailYellow, neck, kTrailWhite);
  // Then each segment from the head back to the tail: two triangles on each side of the core.
  for (int m = n - 3; m >= 0; --m) {
    const Vec2 p = points[m], q = points[m + 1];
    const Edge &ep = edges[m], &eq = edges[m + 1];
    tri(p, kTrailWhite, q, kTrailWhite, eq.upper, kTrailOrange);
    tri(eq.upper, kTrailWhite, p, kTrailWhite, ep.upper, kTrailOrange);
    tri(p, kTrailWhite, q, kTrailWhite, ep.lower, kTrailYellow);
    tri(eq.lower, kTrailYellow, ep.lower, kTrailYellow, q, kTrailWhite);
  }
  return k;
}

void KnifeTrail::restart(Vec2 p) {
  trailPoints[0] = p;
  trailLength = 1;
  lastPoint = p;
}

bool KnifeTrail::offer(Vec2 p) {
  const Vec2 d = p - lastPoint;
  if (static_cast<int>(d.x * d.x + d.y * d.y) < kMinStepSquared) return false;
  if (trailLength == kTrailPoints) {
    dropOldest();
  }
  trailPoints[trailLength++] = p;
  lastPoint = p;
  return true;
}

void KnifeTrail::decay() {
  if (decayPhase == 1 && trailLength > 0) dropOldest();
  decayPhase ^= 1;
}

void KnifeTrail::dropOldest() {
  std::copy(trailPoints + 1, trailPoints + trailLength, trailPoints);
  --trailLength;
}
