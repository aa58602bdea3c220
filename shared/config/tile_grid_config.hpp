#pragma once

#include <cstdint>

namespace kasdor {

// The one tile grid of every floor, client and server alike; the map readers, the rules and
// the views all measure in it.
struct TileGridConfig {
  static constexpr std::int32_t TILE_SIZE = 32;
  // World units on either axis beyond which a position lies on no floor: far beyond any map,
  // and small enough that tile arithmetic on it stays inside integer range.
  static constexpr double MAX_WORLD_COORDINATE = 1.0e7;
};

} // namespace kasdor
