/*
 * Checks how much raw damage reaches hit points, using one table for monsters and players. Each
 * row builds fresh entities, writes the stats through an Entity reference, then compares the
 * returned damage with the hit points left. The closing lines tie hit points below zero to
 * is_dead().
 */
#include "shared/systems/damage_system.hpp"

#include <gtest/gtest.h>

#include "shared/entities/monster_entity.hpp"
#include "shared/entities/player_entity.hpp"

namespace kasdor {
namespace {

TEST(DamageSystem, MitigatedDamageComesOffHitPoints) {
  struct Case {
    const char* what;
    bool monster;
    double hp;
    std::int64_t defense, armor, raw;
    std::int64_t dealt;
    double hp_after;
  };
  // The kinds differ once protection outweighs the hit: a monster with defense 5 still loses 1 to
  // a raw 2, while a player with defense 5 and armour 3 loses nothing to a raw 5.
  const Case cases[] = {
      {"monster, defense 3, 10 raw", true, 30, 3, 0, 10, 7, 23},
      {"monster, defense 5, 2 raw still hurts", true, 30, 5, 0, 2, 1, 29},
      {"monster, 0 raw is a miss", true, 30, 3, 0, 0, 0, 30},
      {"monster, negative raw is a miss", true, 30, 3, 0, -4, 0, 30},
      {"player, defense 5, 20 raw", false, 100, 5, 0, 20, 15, 85},
      {"player, defense 5, armour 3, 5 raw absorbed", false, 100, 5, 3, 5, 0, 100},
      {"player, 0 raw", false, 100, 5, 0, 0, 0, 100},
      {"player at 3 hp taking 10 goes below zero", false, 3, 0, 0, 10, 10, -7},
  };
  for (const Case& c : cases) {
    MonsterEntity monster;
    PlayerEntity player;
    // The cast gives both branches the type Entity&, so target refers to the local object and is
    // not a sliced copy.
    Entity& target = c.monster ? static_cast<Entity&>(monster) : player;
    target.hp = c.hp;
    target.defense = c.defense;
    target.armor = c.armor;
    const std::int64_t dealt = c.monster ? DamageSystem::apply_to_monster(target, c.raw)
                                         : DamageSystem::apply_to_player(target, c.raw);
    EXPECT_EQ(dealt, c.dealt) << c.what;
    EXPECT_EQ(target.hp, c.hp_after) << c.what;
  }
  PlayerEntity p;
  p.hp = 3;
  p.defense = 0;
  DamageSystem::apply_to_player(p, 10);
  EXPECT_TRUE(p.is_dead());
}

} // namespace
} // namespace kasdor
