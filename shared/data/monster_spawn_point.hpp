#pragma once

#include <cstdint>
#include <string>

#include "platform/variant.hpp"

namespace kasdor {

// A marker whose position is the centre of a spawn area: `quantity` monsters of `species` are
// placed within the square of half-side `radius`, each with that wander radius and respawn time.
struct MonsterSpawnPoint {
  std::string name; // the marker's name in the scene (log lines)
  Vector2 position;
  std::string species = "slime";
  std::int64_t quantity = 5;
  double respawn_time = 15.0; // seconds
  double radius = 160.0;      // world units
};

} // namespace kasdor
