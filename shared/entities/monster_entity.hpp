#pragma once

#include "shared/entities/entity.hpp"

namespace kasdor {

// The World overwrites hit points and defense from the species table at spawn.
struct MonsterEntity : Entity {
  MonsterEntity() {
    max_hp = hp = 30.0;
    defense = 0;
  }
};

} // namespace kasdor
