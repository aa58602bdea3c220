#pragma once

#include <algorithm>
#include <cmath>

#include "platform/variant.hpp"

namespace kasdor {

inline Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
inline Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
inline Vector2& operator+=(Vector2& a, Vector2 b) { return a = a + b; }
inline float length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

inline Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline Color with_alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// An axis-aligned rectangle: top-left corner and size.
struct Rect2 {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect2&) const = default;
  bool contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  // Whether the two share some area: rectangles that only touch at an edge do not.
  bool intersects(const Rect2& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  // Whether `o` lies wholly inside, its edges on ours included.
  bool encloses(const Rect2& o) const {
    return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
  }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {w, h}; }
  Vector2 end() const { return {x + w, y + h}; }
  Rect2 intersection(const Rect2& o) const {
    float nx = std::max(x, o.x), ny = std::max(y, o.y);
    float ex = std::min(x + w, o.x + o.w), ey = std::min(y + h, o.y + o.h);
    return {nx, ny, std::max(0.0f, ex - nx), std::max(0.0f, ey - ny)};
  }
};

// Translation and per-axis scale: all the engine's drawing needs (no rotation of subtrees).
struct Transform2 {
  Vector2 origin{0, 0};
  Vector2 scale{1, 1};
  Vector2 apply(Vector2 p) const { return {origin.x + p.x * scale.x, origin.y + p.y * scale.y}; }
  Vector2 inverse(Vector2 p) const {
    return {(p.x - origin.x) / scale.x, (p.y - origin.y) / scale.y};
  }
  Transform2 then(Vector2 position, Vector2 local_scale) const {
    return {apply(position), {scale.x * local_scale.x, scale.y * local_scale.y}};
  }
  Rect2 apply(const Rect2& r) const {
    Vector2 a = apply(Vector2{r.x, r.y});
    return {a.x, a.y, r.w * scale.x, r.h * scale.y};
  }
};

} // namespace kasdor
