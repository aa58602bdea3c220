#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace kasdor {

// An integer pair: a tile, a cell of a tile layer, or a size in tiles.
struct Vector2i {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Vector2i&) const = default;
};

struct Vector2iHash {
  std::size_t operator()(const Vector2i& v) const noexcept {
    const auto packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.x)) << 32) |
                        static_cast<std::uint32_t>(v.y);
    return std::hash<std::uint64_t>{}(packed);
  }
};

// A rectangle of tiles: origin <= tile < origin + size on both axes.
struct Rect2i {
  Vector2i position;
  Vector2i size;
  bool operator==(const Rect2i&) const = default;
  bool has_point(Vector2i p) const {
    // 64-bit sums: an origin near the int limits must not wrap.
    return p.x >= position.x && p.y >= position.y &&
           static_cast<std::int64_t>(p.x) < static_cast<std::int64_t>(position.x) + size.x &&
           static_cast<std::int64_t>(p.y) < static_cast<std::int64_t>(position.y) + size.y;
  }
};

using TileCoordSet = std::unordered_set<Vector2i, Vector2iHash>;

// Tile -> occupant. An occupant is an entity id, or OCCUPANT_FLAG for "blocked, by no entity"
// (a claimed tile, a plain obstacle): a flag never matches an exempt id. A floor's
// OccupancyMap is one of these.
using OccupancyMap = std::unordered_map<Vector2i, std::int64_t, Vector2iHash>;
inline constexpr std::int64_t OCCUPANT_FLAG = std::numeric_limits<std::int64_t>::min();

} // namespace kasdor
