#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/variant.hpp"
#include "shared/data/map_registry.hpp"
#include "shared/data/npc_data.hpp"
#include "shared/entities/npc_entity.hpp"

namespace kasdor {

// One placed NPC; it stands where the floor scene put it for the life of the server.
struct ServerNpc {
  ServerNpc(std::int64_t id, NpcData data, Vector2 position);

  std::int64_t id = 0;
  std::shared_ptr<NpcEntity> entity;
  Vector2 position;
  NpcData data;
  std::string map_id{MapRegistry::DEFAULT_MAP_ID};
};

} // namespace kasdor
