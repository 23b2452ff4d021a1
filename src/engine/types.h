// Plain value types: points, sizes, rectangles, colours and the 2D affine transform.
// World (design) space has x to the right and y up, origin at the bottom-left of the view.
#pragma once
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  // Exact comparison of the floats, with no tolerance: two points reached by different arithmetic
  // may differ in the last bit and compare unequal.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
  float width = 0, height = 0;
  constexpr bool operator==(const Size&) const = default;
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// The origin is the corner with the smallest x and y only while the size is not negative. Sizes
// are not normalised: Rect(10, 0, -4, 5) has minX 10 and maxX 6, so contains is false for every
// point.
struct Rect {
  Vec2 origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  constexpr Rect(float x, float y, float w, float h) : origin{x, y}, size{w, h} {}

  constexpr float minX() const { return origin.x; }
  constexpr float minY() const { return origin.y; }
  constexpr float maxX() const { return origin.x + size.width; }
  constexpr float maxY() const { return origin.y + size.height; }
  constexpr float midX() const { return origin.x + size.width * 0.5f; }
  constexpr float midY() const { return origin.y + size.height * 0.5f; }
  // Edges count as inside.
  constexpr bool contains(Vec2 p) const { return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY(); }
  // True unless one rectangle lies wholly to one side of the other. The comparisons are strict, so
  // touching edges count: x ranges 0 to 10 and 10 to 15 meet, since 10 < 10 is false.
  constexpr bool intersects(const Rect& o) const {
    return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
  }
  constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
  std::uint8_t r = 255, g = 255, b = 255;
  constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color4B&) const = default;
};

namespace colors {
inline constexpr Color3B white{255, 255, 255};
inline constexpr Color3B black{0, 0, 0};
inline constexpr Color3B gray{166, 166, 166};  // the engine's standard grey for greyed-out pictures
inline constexpr Color3B red{255, 0, 0};
inline constexpr Color3B green{0, 255, 0};
inline constexpr Color3B blue{0, 0, 255};
}  // namespace colors

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Direction only (no translation).
  constexpr Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // (*this * o).apply(p) == apply(o.apply(p)): o first, then this.
  constexpr AffineTransform operator*(const AffineTransform& o) const {
    // The order matters: translation(10, 0) * scaling(2, 2) takes x = 3 to 2 * 3 + 10 = 16, while
    // scaling(2, 2) * translation(10, 0) takes it to 2 * (3 + 10) = 26.
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  AffineTransform inverse() const {
    const float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse. The
    // all-zero result sends every point to (0, 0) instead of dividing by zero.
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    const float inv = 1.0f / det;
    // The translation is undone through the inverted matrix, not just negated. With scale 2 and tx
    // 10, det is 4 and the result has a = 0.5 and tx = -20 * 0.25 = -5, so 16 goes back to 3.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
  }
  // Axis-aligned box around the transformed rectangle.
  Rect applyRect(const Rect& r) const;
};

// All four corners are needed, because a rotation or mirroring can make any of them the extreme
// one. A quarter turn (a 0, b 1, c -1, d 0) of {0, 0, 4, 2} gives {-2, 0, 2, 4}.
inline Rect AffineTransform::applyRect(const Rect& r) const {
  const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                     apply({r.maxX(), r.maxY()})};
  // Started from a real corner, not from zero, so that the box does not stretch to the origin.
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::fmin(x0, q.x); x1 = std::fmax(x1, q.x);
    y0 = std::fmin(y0, q.y); y1 = std::fmax(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace eng
