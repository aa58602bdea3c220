#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shared/data/map_definition.hpp"

namespace kasdor {

// Every floor and transition of the world, read once from the map root's configuration files.
// Client and server read the same files, so both know the same floors and transitions.
class MapRegistry {
public:
  static constexpr std::string_view MAPS_ROOT = "maps";
  static constexpr std::string_view DEFAULT_MAP_ID = "overworld";

  // Loads the resource root's "maps" at first use.
  static MapRegistry& instance();

  // Discovery: each directory of the root (sorted by name, dot-directories skipped) with its
  // "config.json". Problems are logged on the error channel and skip only that map.
  void load_from(const std::filesystem::path& maps_root);
  void clear();

  // Registering an id again replaces its record and keeps its place.
  void register_map(MapDefinition definition);
  void register_transition(MapTransitionDefinition definition);

  std::optional<MapDefinition> get_data(std::string_view floor_id) const;
  bool has_floor(std::string_view floor_id) const;
  // In order of first registration: the server builds its floors in this order.
  std::vector<std::string> all_floor_ids() const;
  std::optional<MapTransitionDefinition> get_transition(std::string_view transition_id) const;
  std::vector<std::string> all_transition_ids() const;

private:
  void load_config(const std::filesystem::path& dir);

  std::vector<std::string> _floor_order;
  std::unordered_map<std::string, MapDefinition> _floors;
  std::vector<std::string> _transition_order;
  std::unordered_map<std::string, MapTransitionDefinition> _transitions;
};

} // namespace kasdor
