#pragma once

#include <string>

#include "engine/visual.hpp"
#include "shared/systems/combat_system.hpp"

namespace kasdor {

// A scene object an area effect can strike: a node in PHYSICS_BODIES that stands in "enemies" and
// takes damage. The
// networked client's puppets are none of these (the server deals all damage), so online an
// area effect is only a picture.
class EnemyBody : public CombatTargetView {
public:
  static constexpr const char* PHYSICS_BODIES = "physics_bodies";
  static constexpr const char* DAMAGE_OPERATION = "take_damage";
  virtual void take_damage(int amount) = 0;
  // The body's position in the world, tested against the effect's hit circles.
  virtual Vector2 body_position() const = 0;
  virtual std::string body_name() const = 0;
};

} // namespace kasdor
