#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry.hpp"

namespace kasdor {

// What a puppet looks like and which way it faces: the species and vocation tables, and the
// walk clip a step's direction picks. Kept apart from the puppets so the rules are tested alone.
class PuppetLooks {
public:
  struct Species {
    const char* frames; // sprite-frame resource
    float sprite_scale;
    float size_multiplier; // of the drawn squares and the click area
    float bar_y;           // top of the hit-point bar, just over the drawn body
  };
  // Any species not in the table looks like a slime.
  static Species species(const std::string& name);

  struct Vocation {
    const char* frames;
    Vector2 offset; // added to the sprite's base position
  };
  // The look id is the outfit when it is not -1, else the vocation; unknown ids look knight.
  static std::int64_t look_id(std::int64_t vocation, std::int64_t outfit) {
    return outfit != -1 ? outfit : vocation;
  }
  static Vocation vocation(std::int64_t look_id);

  // A monster's walk clip for a step: sideways "Walk_Right" (mirrored going left, the mirroring
  // changed only past half a unit sideways), else "Walk_Down" or "Walk_Up" unmirrored.
  struct MonsterWalk {
    const char* clip;
    bool mirrored;
  };
  static MonsterWalk monster_walk(Vector2 direction, bool mirrored_before);

  // A player's facing after a step; steps shorter than 0.1 keep the facing and the mirroring.
  struct PlayerFacing {
    std::string facing = "down";
    bool mirrored = false;
  };
  static PlayerFacing player_facing(Vector2 direction, const PlayerFacing& before);
};

} // namespace kasdor
