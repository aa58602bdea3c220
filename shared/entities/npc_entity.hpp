/*
 * Extends Entity with a name that reads "NPC" until set.
 */
#pragma once

#include <string>

#include "shared/entities/entity.hpp"

namespace kasdor {

struct NpcEntity : Entity {
  std::string npc_name = "NPC";
};

} // namespace kasdor
