#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "shared/data/tilemap_grid_map.hpp"

namespace kasdor {

class TiledProperties;

// The object markers of a floor scene: the player anchor, monster and NPC spawn points,
// training portals and transition areas. A field that cannot be trusted keeps its default and
// leaves a warning.
class FloorObjectReader {
public:
  FloorObjectReader(std::string_view resource_dir, std::string_view source,
                    std::vector<std::string>& warnings)
      : _dir(resource_dir), _source(source), _warnings(warnings) {}

  // One object of an object layer inside the group `group`.
  void read(const nlohmann::json& obj, TilemapGridMap& scene, const std::string& group);

private:
  MonsterSpawnPoint read_monster_spawn(const nlohmann::json& obj, const std::string& name,
                                       const TiledProperties& props);
  NpcSpawnPoint read_npc_spawn(const nlohmann::json& obj, const std::string& name,
                               const TiledProperties& props);

  std::string _dir;
  std::string_view _source;
  std::vector<std::string>& _warnings;
};

} // namespace kasdor
