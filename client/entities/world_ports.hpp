#pragma once

#include "engine/visual.hpp"
#include "platform/variant.hpp"

namespace kasdor {

struct SpellData;

// Offered by the local player (the first member of "player"): its movement takes the server's
// positions of the own character, and a floor change stops and places it.
class PlayerMotionPort {
public:
  virtual ~PlayerMotionPort() = default;
  // Jumps to a position; `release_previous_tile` frees the tile it held before.
  virtual void snap_to_position(Vector2 position, bool release_previous_tile) = 0;
  virtual void reconcile_server_position(Vector2 position) = 0;
  // Cancels the step under way and empties the path without asking the server to walk.
  virtual void stop_for_floor_change() = 0;
};

// Plays the shots and spell effects the world view resolves, in the current scene.
class WorldEffectsPort {
public:
  virtual ~WorldEffectsPort() = default;
  // A ranged attack's projectile from the attacker to the target: an orb for a wand, else an
  // arrow.
  virtual void play_projectile(Visual& attacker, Visual& target, bool wand) = 0;
  // A spell's effect; caster and target only for single-target spells (both live then).
  virtual void play_spell_effect(const SpellData& spell, const Dictionary& payload, Visual* caster,
                                 Visual* target) = 0;
};

} // namespace kasdor
