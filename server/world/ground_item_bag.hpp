#pragma once

#include <cstdint>
#include <string>

#include "platform/variant.hpp"
#include "shared/data/map_registry.hpp"

namespace kasdor {

// Items and gold lying on a floor. The registry and the floor's ground_items share one bag, so
// the loot rules change it in one place.
struct GroundItemBag {
  Array items; // ItemEntry dictionaries
  std::int64_t gold = 0;
  Vector2 position; // always a tile centre
  std::string map_id{MapRegistry::DEFAULT_MAP_ID};
  std::int64_t owner_entity_id = -1; // -1: nobody in particular
};

} // namespace kasdor
