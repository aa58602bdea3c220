#pragma once

#include <cstdint>
#include <string>

#include "platform/variant.hpp"

namespace kasdor {

// One floor of a map.
struct MapDefinition {
  std::string floor_id;
  std::string map_name; // the floor id when not given
  std::int64_t z_level = 0;
  std::string scene_path; // resource path of the floor scene

  // Keys are the field names; a missing or wrongly typed key keeps the default.
  static MapDefinition from_dict(const Dictionary& d);
  Dictionary to_dict() const;
};

// A one-way link between floors, asked for by a stairs trigger.
struct MapTransitionDefinition {
  std::string transition_id;
  std::string from_floor_id;
  std::string to_floor_id;
  Vector2 to_position; // world units; the player lands on its tile centre

  static MapTransitionDefinition from_dict(const Dictionary& d);
  Dictionary to_dict() const;
};

} // namespace kasdor
