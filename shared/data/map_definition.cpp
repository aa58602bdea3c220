/*
 * Converts floor and transition records to and from a Dictionary, using the same keys both ways so
 * that what to_dict writes from_dict can read back.
 */
#include "shared/data/map_definition.hpp"

#include "platform/readers.hpp"

namespace kasdor {

MapDefinition MapDefinition::from_dict(const Dictionary& d) {
  MapDefinition m;
  m.floor_id = readers::read_string(d, "floor_id");
  // Needs floor_id to be read first: floor "cave_1" without a map_name is also named "cave_1".
  m.map_name = readers::read_string(d, "map_name", m.floor_id);
  m.z_level = readers::read_int(d, "z_level", 0);
  m.scene_path = readers::read_string(d, "scene_path");
  return m;
}

Dictionary MapDefinition::to_dict() const {
  return Dictionary{{"floor_id", floor_id},
                    {"map_name", map_name},
                    {"z_level", z_level},
                    {"scene_path", scene_path}};
}

MapTransitionDefinition MapTransitionDefinition::from_dict(const Dictionary& d) {
  MapTransitionDefinition t;
  t.transition_id = readers::read_string(d, "transition_id");
  t.from_floor_id = readers::read_string(d, "from_floor_id");
  t.to_floor_id = readers::read_string(d, "to_floor_id");
  // Without a finite position the link leads to the default Vector2 rather than being refused.
  t.to_position = readers::opt_finite_vector2(d, "to_position").value_or(Vector2{});
  return t;
}

Dictionary MapTransitionDefinition::to_dict() const {
  return Dictionary{{"transition_id", transition_id},
                    {"from_floor_id", from_floor_id},
                    {"to_floor_id", to_floor_id},
                    {"to_position", to_position}};
}

} // namespace kasdor
