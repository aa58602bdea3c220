/*
 * Resolves a player's weapon attack from request to reply. The target id picks the monster or the
 * player branch. Each branch makes its own checks, then both go through one shared roll that tests
 * position, ammunition and cooldown and yields raw damage. That damage travels as a Strike into
 * CombatStrikes, and the reply is built from what comes back. Cooldown, ammunition and combat
 * timers live in the session and its entity, so nothing is kept here between attacks.
 */
#include "server/managers/combat_manager.hpp"

#include <memory>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/combat_strikes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/combat_system.hpp"
#include "shared/systems/line_of_sight_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/skill_system.hpp"

namespace kasdor {

namespace {

// The outcome of the shared attack roll: a refusal reason, or the raw damage.
struct AttackRoll {
  std::string reason; // empty when the attack went ahead
  std::int64_t raw_damage = 0;
  // Tells the callers to put the equipment in their reply, since its ammunition count has changed.
  bool ammo_spent = false;
  std::int64_t weapon_type = 0; // WeaponData::WeaponType
  std::string skill;            // the skill the attack trains
};

// Zone, reach, sight, ammunition and cooldown, then the roll. A refusal changes nothing; from
// the cooldown on, the interval runs and a piece of ammunition is spent even for a miss.
AttackRoll roll_attack_against(World& world, ClientConnection& connection, Vector2 target_position,
                               std::int64_t now_ms, bool allow_in_protection_zone) {
  // The session and its entity must exist; neither is tested here.
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;
  AttackRoll roll;
  const Variant weapon = entity.equipment.get("weapon");
  const WeaponData::WeaponType type = WeaponData::get_weapon_type(weapon);
  roll.weapon_type = static_cast<std::int64_t>(type);

  std::shared_ptr<MapInstance> instance = world.get_map_instance(session.map_id);
  if (!instance) {
    roll.reason = "invalid_target";
    return roll;
  }
  // Either end inside a zone refuses the attack, so nobody strikes out of one or into one. The
  // exemption is passed as true only for a training dummy.
  if (!allow_in_protection_zone &&
      (instance->is_protection_zone(MovementSystem::world_to_tile(session.position)) ||
       instance->is_protection_zone(MovementSystem::world_to_tile(target_position)))) {
    roll.reason = "protection_zone";
    return roll;
  }
  if (!MovementSystem::is_within_tile_range(session.position, target_position,
                                            WeaponData::get_range_tiles(weapon))) {
    roll.reason = "out_of_range";
    return roll;
  }
  if (!LineOfSightSystem::has_line_of_sight(session.position, target_position,
                                            instance->movement_grid)) {
    roll.reason = "no_line_of_sight";
    return roll;
  }
  // A wand also shows a projectile, but only DISTANCE weapons use up ammunition.
  const bool uses_ammo = type == WeaponData::WeaponType::DISTANCE;
  if (uses_ammo) {
    const Variant& ammo = entity.equipment.get("ammo");
    // An emptied slot holds a plain Variant rather than a dictionary, so it fails the first half
    // of this test.
    if (!ammo.is_dictionary() || readers::read_int(ammo.as_dictionary(), "quantity") <= 0) {
      roll.reason = "no_ammo";
      return roll;
    }
  }
  // Tested last, so a refusal for any other reason never starts an interval. The exact ready
  // millisecond already passes.
  if (now_ms < session.next_attack_ready_ms) {
    roll.reason = "attack_on_cooldown";
    return roll;
  }
  // The interval is 1000 ms divided by the attack speed, cut to whole milliseconds: at speed 1.5
  // an attack at 10000 makes the next one ready at 10666. The speed must be above zero.
  session.next_attack_ready_ms =
      now_ms + static_cast<std::int64_t>(1000.0 / WeaponData::get_attack_speed(weapon));
  session.last_combat_activity_ms = now_ms;
  if (uses_ammo) {
    // Works on a copy and sets it back. A quantity of 20 becomes 19; a quantity of 1 empties the
    // slot, so no stack of zero is left behind.
    Dictionary ammo = entity.equipment.get("ammo").as_dictionary();
    const std::int64_t left = readers::read_int(ammo, "quantity") - 1;
    if (left <= 0) {
      entity.equipment.set("ammo", Variant());
    } else {
      ammo.set("quantity", left);
      entity.equipment.set("ammo", ammo);
    }
    roll.ammo_spent = true;
  }
  // One skill serves twice: its level goes into the roll, and the strike carries its name on so
  // that a damaging hit trains the same skill.
  roll.skill = std::string(SkillSystem::weapon_skill_for_attack(entity.equipment));
  roll.raw_damage =
      CombatSystem::roll_player_attack(entity.hit_chance, entity.min_damage, entity.attack_damage,
                                       SkillSystem::skill_level(entity, roll.skill), entity.level);
  return roll;
}

// Leaves the taunt and root durations at 0, so a weapon strike neither taunts nor pulls.
Strike weapon_strike(const AttackRoll& roll, std::int64_t now) {
  Strike strike;
  strike.source = StrikeSource::WEAPON;
  strike.raw_damage = roll.raw_damage;
  strike.now_ms = now;
  strike.weapon_type = roll.weapon_type;
  strike.skill = roll.skill;
  return strike;
}

Dictionary attack_monster(World& world, ClientConnection& connection, std::int64_t target_id,
                          std::int64_t now, Scheduler& scheduler) {
  PlayerSession& session = *connection.session;
  // Holding the shared pointer keeps the monster readable for the reply below, even after a kill
  // has removed it from the world.
  std::shared_ptr<ServerMonster> monster = world.get_monster(target_id);
  if (!monster || !monster->is_alive() || monster->map_id != session.map_id)
    return RequestResult::refuse("invalid_target");
  // A training dummy may be attacked inside a protection zone; other monsters may not.
  const AttackRoll roll =
      roll_attack_against(world, connection, monster->position, now, monster->is_training_dummy());
  if (!roll.reason.empty())
    return RequestResult::refuse(roll.reason);

  const MonsterStrikeResult struck = CombatStrikes::strike_monster(
      world, connection, *monster, weapon_strike(roll, now), scheduler);
  // An attack that deals nothing is still an ok reply, with damage 0. Hit points are read after
  // the strike, so a dummy reports its refilled maximum.
  Dictionary result = RequestResult::ok({{"target_id", target_id},
                                         {"damage", struck.dealt},
                                         {"monster_hp", monster->entity->hp},
                                         {"monster_max_hp", monster->entity->max_hp},
                                         {"died", struck.kill.has_value()}});
  if (roll.ammo_spent)
    result.set("equipment", session.entity->equipment);
  // Loot, quest events and experience appear in the reply only for a killing strike.
  if (const std::optional<KillResult>& kill = struck.kill) {
    result.set("loot", Dictionary{{"gold", kill->gold}, {"items", kill->items}});
    result.set("quest_events", kill->quest_events);
    kill->xp.write_to(result);
  }
  return result;
}

// Permission comes first (PK mode, or a running self-defense entry against this target), then the
// target, then its login protection, and only then the roll. A refusal at any of the early steps
// therefore costs neither cooldown nor ammunition.
Dictionary attack_player(World& world, ClientConnection& connection, std::int64_t target_id,
                         std::int64_t now, Scheduler& scheduler) {
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;
  const bool self_defense =
      !entity.pk_mode_enabled && CombatStrikes::has_valid_self_defense(session, target_id, now);
  if (!entity.pk_mode_enabled && !self_defense)
    return RequestResult::refuse("pk_mode_disabled");
  // Ghosts are found too: they stay in the registry until their block ends.
  std::shared_ptr<ClientConnection> target = world.get_player_connection(target_id);
  // The order matters: each test guards the dereference in the next one.
  if (!target || !target->session || !target->session->entity ||
      target->session->entity->is_dead() || target->session->map_id != session.map_id) {
    return RequestResult::refuse("invalid_target");
  }
  PlayerSession& victim = *target->session;
  if (PlayerStateSystem::is_login_protected(victim, now))
    return RequestResult::refuse("login_protect");
  // Between players a protection zone has no exemption, hence the false.
  const AttackRoll roll = roll_attack_against(world, connection, victim.position, now, false);
  if (!roll.reason.empty())
    return RequestResult::refuse(roll.reason);

  const PlayerStrikeResult struck =
      CombatStrikes::strike_player(world, connection, *target, weapon_strike(roll, now), scheduler);
  Dictionary result = RequestResult::ok({{"target_id", target_id},
                                         {"damage", struck.dealt},
                                         {"target_hp", victim.entity->hp},
                                         {"target_max_hp", victim.entity->max_hp},
                                         {"died", struck.died}});
  if (roll.ammo_spent)
    result.set("equipment", entity.equipment);
  return result;
}

} // namespace

// Refuses a dead attacker and an attack on oneself, then sends the request to the branch for its
// target. The connection must have a session with an entity.
Dictionary CombatManager::handle_attack(World& world, ClientConnection& connection,
                                        const Dictionary& payload, Scheduler& scheduler) {
  PlayerSession& session = *connection.session;
  const std::int64_t target_id = readers::read_int(payload, "target_id", -1);
  // A body waiting to respawn strikes nobody.
  if (session.entity->is_dead())
    return RequestResult::refuse("player_dead");
  if (target_id == session.entity_id)
    return RequestResult::refuse("invalid_target");
  // Read once, so the cooldown, the self-defense deadline and the strike's timers all use the same
  // instant.
  const std::int64_t now = Clock::now_ms();
  // Any id not registered as a player goes the monster way, where an unknown one, such as the
  // default -1, is refused as an invalid target.
  if (world.entity_registry.get_type(target_id) == EntityType::PLAYER)
    return attack_player(world, connection, target_id, now, scheduler);
  return attack_monster(world, connection, target_id, now, scheduler);
}

} // namespace kasdor
