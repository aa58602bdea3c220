/*
 * Applies one strike to a monster or a player and carries its consequences through. Damage comes
 * first, then what others are shown and the combat timers, and death last, because it may take the
 * victim out of the world. Weapon strikes do their bookkeeping inside the strike, while a spell's
 * marks on its caster are partly left to a separate call after the whole cast or run. A monster's
 * death pays out loot, experience and quest progress and leaves timed work with the scheduler; a
 * player's death can mark the killer and send a ghost away.
 */
#include "server/managers/combat_strikes.hpp"

#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/combat_manager.hpp"
#include "server/managers/logout_manager.hpp"
#include "server/managers/party_manager.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/managers/trade_manager.hpp"
#include "server/services/combat_broadcasts.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/occupancy.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/data/quest_data.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/condition_system.hpp"
#include "shared/systems/damage_system.hpp"
#include "shared/systems/loot_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/skill_system.hpp"
#include "shared/systems/target_system.hpp"
#include "shared/systems/training_system.hpp"

namespace kasdor {

namespace {

// An empty result means the weapon shows no projectile. The views point at string literals, so
// they stay valid after the return.
std::string_view projectile_kind(std::int64_t weapon_type) {
  if (weapon_type == static_cast<std::int64_t>(WeaponData::WeaponType::DISTANCE))
    return "distance";
  if (weapon_type == static_cast<std::int64_t>(WeaponData::WeaponType::WAND))
    return "wand";
  return {};
}

// Ranged weapons show their shot, hit or miss; melee shows none.
void send_projectile(World& world, const PlayerSession& attacker, std::int64_t target_id,
                     const Strike& strike, std::int64_t dealt) {
  const std::string_view kind = projectile_kind(strike.weapon_type);
  if (kind.empty())
    return;
  // The hit flag follows the damage dealt, not the raw roll, so a shot that mitigation brings down
  // to 0 is shown as a miss.
  world.broadcast(NetworkProtocol::ENTITY_PROJECTILE,
                  Dictionary{{"attacker_id", attacker.entity_id},
                             {"target_id", target_id},
                             {"weapon_type", kind},
                             {"hit", dealt > 0}},
                  attacker.map_id);
}

// The weapon skill of a damaging hit on a monster; the dummy trains at half the rate, and
// shielding too when a shield is worn.
void train_weapon_hit(World& world, ClientConnection& connection, const std::string& skill,
                      bool training_dummy) {
  PlayerEntity& entity = *connection.session->entity;
  // The vocation's rate is taken first and the dummy's reduction is applied on top of it.
  double multiplier = SkillSystem::vocation_multiplier(entity.vocation, skill);
  if (training_dummy)
    multiplier = TrainingSystem::apply_dummy_skill_multiplier(multiplier);
  SkillSystem::add_skill_exp(entity, skill, SkillSystem::EXP_PER_HIT, multiplier);
  // Only a dummy trains shielding here; a hit on any other monster trains the weapon skill alone.
  if (training_dummy && SkillSystem::has_shield_equipped(entity.equipment)) {
    SkillSystem::add_skill_exp(entity, "shielding", SkillSystem::EXP_PER_BLOCK,
                               TrainingSystem::apply_dummy_skill_multiplier(
                                   SkillSystem::vocation_multiplier(entity.vocation, "shielding")));
  }
  // Sent after both gains, so a single push covers them.
  PlayerStatePushes::skills(world, connection);
}

// Pulls the victim onto the open neighbour of the striker's tile nearest to it (it stays where
// it is when every neighbour is closed), then roots it there.
void pull_and_root(World& world, ClientConnection& target, Vector2 striker_position,
                   double duration_sec) {
  PlayerSession& victim = *target.session;
  if (auto floor = world.get_map_instance(victim.map_id)) {
    // The occupancy map is passed empty, so the choice is told of no bodies standing on tiles;
    // only the movement grid can close one.
    const SurroundChoice pull = TargetSystem::choose_surround_tile(
        victim.position, striker_position, TileGridConfig::TILE_SIZE, OccupancyMap{},
        &floor->movement_grid);
    if (pull.position)
      PresenceManager::move_player_to_floor(world, target, victim.map_id, *pull.position);
  }
  // Outside the map test, so the victim is rooted even when no tile was found to pull it to.
  ConditionSystem::apply_condition(*victim.entity, ConditionType::FREEZE, duration_sec, 0.0, 0.0);
}

} // namespace

// Pays out the kill, removes the monster and schedules its successor. It must run once per death,
// and the caller must keep the monster object alive during the call, since its fields are read up
// to the removal.
KillResult CombatStrikes::finalize_kill(World& world, ServerMonster& monster,
                                        ClientConnection& connection, Scheduler& scheduler) {
  KillResult result;
  LootRoll loot;
  {
    // The inner block limits the profiled span to the roll itself.
    ProfileScope scope("Loot");
    loot = LootSystem::roll_loot(monster.data.min_gold, monster.data.max_gold,
                                 monster.data.drop_table);
  }
  result.gold = loot.gold;
  result.items = loot.items;
  // A roll with neither gold nor items puts no bag on the ground.
  if (loot.gold > 0 || !loot.items.empty()) {
    Array bag_items;
    for (const Variant& name : loot.items) {
      // Each rolled name becomes its own entry of quantity 1, so the same item rolled twice gives
      // two entries.
      bag_items.emplace_back(Dictionary{{"name", name}, {"quantity", 1}});
    }
    // The bag belongs to whoever dealt the most damage, who need not be the player whose strike
    // killed.
    const std::int64_t drop_id =
        world.add_ground_item(std::move(bag_items), loot.gold, monster.position, monster.map_id,
                              monster.get_top_damage_player_id());
    // An id of -1 means there is no bag to remove later.
    if (drop_id != -1) {
      // The task holds the world by reference, so the world must outlive it; the id is copied.
      scheduler.schedule_once(CombatManager::LOOT_DESPAWN_SEC,
                              [&world, drop_id] { world.remove_ground_item(drop_id); });
    }
  }

  // Without a session and entity the kill still drops loot and respawns, but grants no experience
  // or quest progress.
  if (connection.session && connection.session->entity) {
    result.xp = PartyManager::award_kill_xp(world, connection, monster.data.xp_reward);
    result.quest_events = QuestSystem::report_event(
        *connection.session->entity, world.quest_definitions, QuestData::KILL, monster.species, 1);
  }

  // Copied before the removal, because the respawn runs when this monster is gone.
  const std::string species = monster.species;
  const std::string floor_id = monster.map_id;
  const Vector2 origin = monster.spawn_position;
  const double wander = monster.max_wander_radius;
  const double configured_delay = monster.respawn_delay_sec;
  // A delay of 0 or less falls back to the default: 0 waits 15 seconds, 40 waits 40.
  const double delay = configured_delay > 0.0 ? configured_delay : CombatManager::RESPAWN_DELAY_SEC;
  world.remove_monster(monster.id);

  // The map is looked up again by its id, and its occupied tiles are gathered when the task runs,
  // not at the kill. If the map is gone or the spawn fails, the task ends and schedules no other.
  scheduler.schedule_once(delay, [&world, species, floor_id, origin, wander, configured_delay] {
    ProfileScope scope("Respawn");
    auto instance = world.get_map_instance(floor_id);
    if (!instance)
      return;
    const OccupancyMap occupied = Occupancy::build_occupied_tiles(*instance);
    const Vector2 at = World::find_free_spawn_position(
        origin, CombatManager::RESPAWN_POSITION_JITTER, instance->movement_grid, occupied);
    auto spawned = world.spawn_monster(species, at, floor_id);
    if (!spawned)
      return;
    // The origin is put back in place of the jittered position, so positions don't drift from kill
    // to kill: a monster from x 320 that reappears at 350 is next searched for around 320 again.
    // The configured delay is restored as it was, not as the default that replaced it.
    spawned->spawn_position = origin;
    spawned->max_wander_radius = wander;
    spawned->respawn_delay_sec = configured_delay;
    spawned->recompute_leash();
  });
  return result;
}

// The deadline itself no longer counts: with an entry at 50000, 49999 is valid and 50000 is not.
bool CombatStrikes::has_valid_self_defense(const PlayerSession& session,
                                           std::int64_t aggressor_entity_id, std::int64_t now_ms) {
  const std::int64_t* deadline = session.self_defense_entries.find(aggressor_entity_id);
  return now_ms < (deadline ? *deadline : 0);
}

void CombatStrikes::finalize_pvp_kill(World& world, ClientConnection& connection,
                                      ClientConnection& target_connection, std::int64_t now_ms,
                                      Scheduler* scheduler) {
  PlayerSession& killer = *connection.session;
  auto instance = world.get_map_instance(killer.map_id);
  if (instance && instance->is_protection_zone(MovementSystem::world_to_tile(killer.position))) {
    return;
  }
  // Both calls are made before either result is tested; joined directly by ||, a fresh white mark
  // would skip counting the kill. The mark runs on the millisecond clock passed in, the kill count
  // on Unix seconds.
  const bool white = PlayerStateSystem::trigger_pk_white(killer, *killer.entity, now_ms);
  const bool skull = PlayerStateSystem::register_pvp_kill(*killer.entity, Clock::unix_seconds());
  // One broadcast covers either change or both.
  if (white || skull)
    CombatBroadcasts::combat_state(world, killer);
  if (target_connection.session->is_ghost) {
    // The ghost leaves as any departing player does: the others and its friends hear of it.
    PresenceManager::leave_world(world, target_connection, scheduler,
                                 PresenceManager::Departure::GHOST_KILLED);
  }
}

MonsterStrikeResult CombatStrikes::strike_monster(World& world, ClientConnection& striker,
                                                  ServerMonster& monster, const Strike& strike,
                                                  Scheduler& scheduler) {
  PlayerSession& session = *striker.session;
  const bool weapon = strike.source == StrikeSource::WEAPON;
  MonsterStrikeResult out;
  out.training_dummy = monster.is_training_dummy();
  out.dealt = DamageSystem::apply_to_monster(*monster.entity, strike.raw_damage);
  // Must come before the kill is finalized, which reads this record to choose the bag's owner. It
  // is keyed by entity id, while the challenge below takes the peer id.
  monster.record_damage(session.entity_id, out.dealt);
  if (strike.taunt_duration_sec > 0.0)
    monster.apply_challenge(striker.peer_id, strike.now_ms, strike.taunt_duration_sec);
  // Refilled before the broadcast and the death test, so onlookers see a full dummy and the strike
  // doesn't kill it.
  if (out.training_dummy)
    monster.entity->hp = monster.entity->max_hp;
  const bool landed = out.dealt > 0;
  if (weapon) {
    send_projectile(world, session, monster.id, strike, out.dealt);
    if (landed)
      train_weapon_hit(world, striker, strike.skill, out.training_dummy);
  }
  // A spell shows every strike, one that deals nothing too; a weapon only those that hurt.
  if (!weapon || landed)
    CombatBroadcasts::entity_damaged(world, monster.id, *monster.entity, monster.map_id);
  // Spells skip this step; spell_hits_landed does the same for them once per cast or run.
  if (weapon && landed) {
    session.last_valid_hit_dealt_ms = strike.now_ms;
    trigger_pve_block(world, session, strike.now_ms);
    end_login_protection(world, session, strike.now_ms);
  }
  // Stays last, because finalizing removes the monster from the world. The damage has been
  // broadcast by then.
  if (monster.entity->is_dead())
    out.kill = finalize_kill(world, monster, striker, scheduler);
  return out;
}

// Works in two halves split by the damage test: what is shown and the root happen for every
// strike, while timers, self-defense, the victim's notice and death need damage above 0.
PlayerStrikeResult CombatStrikes::strike_player(World& world, ClientConnection& striker,
                                                ClientConnection& target, const Strike& strike,
                                                Scheduler& scheduler) {
  PlayerSession& a = *striker.session;
  PlayerSession& v = *target.session;
  const bool weapon = strike.source == StrikeSource::WEAPON;
  const std::int64_t now = strike.now_ms;
  PlayerStrikeResult out;
  out.dealt = DamageSystem::apply_to_player(*v.entity, strike.raw_damage);
  // A weapon shows only its shot here, and its damage further down if there was any; a spell shows
  // its result at once.
  if (weapon) {
    send_projectile(world, a, v.entity_id, strike, out.dealt);
  } else {
    CombatBroadcasts::entity_damaged(world, v.entity_id, *v.entity, v.map_id);
  }
  // The root holds whatever the damage.
  if (strike.root_duration_sec > 0.0)
    pull_and_root(world, target, a.position, strike.root_duration_sec);
  if (out.dealt <= 0)
    return out;

  // True only for a striker with PK mode off who answers an earlier aggressor. It later spares
  // that striker the PvP block and the consequences of a kill.
  const bool self_defense =
      !a.entity->pk_mode_enabled && has_valid_self_defense(a, v.entity_id, now);
  // A follow-up run marks the caster's last hit once for the whole run.
  if (strike.source != StrikeSource::WAVE_FOLLOWUP)
    a.last_valid_hit_dealt_ms = now;
  end_login_protection(world, a, now);
  v.last_combat_activity_ms = now;
  // A damaging hit stops a logout the victim has pending.
  LogoutManager::cancel_pending_on_damage(world, target, &scheduler);
  // Only a striker in PK mode gives the victim the right to hit back, and each damaging hit renews
  // the deadline. A defender's answer therefore gives the aggressor no such entry.
  if (a.entity->pk_mode_enabled)
    v.self_defense_entries.set(a.entity_id, now + PlayerStateSystem::PZ_BLOCK_PVP_DURATION_MS);
  // The short circuit skips the trigger itself in self-defense, not just the broadcast.
  if (!self_defense && PlayerStateSystem::trigger_pz_block_pvp(a, *a.entity, now))
    CombatBroadcasts::combat_state(world, a);
  if (weapon)
    CombatBroadcasts::entity_damaged(world, v.entity_id, *v.entity, v.map_id);
  world.push_to(target.peer_id, NetworkProtocol::PVP_ATTACK_RESULT,
                Dictionary{{"attacker_id", a.entity_id},
                           {"hp", v.entity->hp},
                           {"max_hp", v.entity->max_hp},
                           {"damage", out.dealt}});

  // The death is announced and an open trade cancelled before the kill is finalized, since that
  // step may make a ghost leave the world.
  if (v.entity->is_dead()) {
    out.died = true;
    v.last_death_was_pvp = true;
    world.broadcast(NetworkProtocol::PLAYER_DIED, Dictionary{{"entity_id", v.entity_id}}, a.map_id);
    TradeManager::cancel_open_trade_on_death(world, v.entity_id);
    if (!self_defense)
      finalize_pvp_kill(world, striker, target, now, &scheduler);
  }
  return out;
}

// Call it once after the strikes, not once per target, and only when the cast or run qualifies:
// the method doesn't check that itself.
void CombatStrikes::spell_hits_landed(World& world, PlayerSession& caster, std::int64_t now_ms,
                                      bool struck_a_monster) {
  caster.last_valid_hit_dealt_ms = now_ms;
  end_login_protection(world, caster, now_ms);
  // A cast that struck only players gets no block against monsters here.
  if (struck_a_monster)
    trigger_pve_block(world, caster, now_ms);
}

// Broadcasts only when there was protection to end, so repeated hits send nothing more.
void CombatStrikes::end_login_protection(World& world, PlayerSession& session,
                                         std::int64_t now_ms) {
  if (PlayerStateSystem::cancel_login_protect(session, now_ms)) {
    CombatBroadcasts::login_protect_state(world, session, false);
  }
}

// Can be called on every hit, as only a reported change is broadcast.
void CombatStrikes::trigger_pve_block(World& world, PlayerSession& session, std::int64_t now_ms) {
  if (PlayerStateSystem::trigger_pz_block_pve(session, *session.entity, now_ms)) {
    CombatBroadcasts::combat_state(world, session);
  }
}

} // namespace kasdor
