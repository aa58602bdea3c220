#include "server/managers/combat_manager.hpp"

#include "platform/clock.hpp"
#include "platform/rng.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/logout_manager.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/simulation/scheduler.hpp"
#include "server/simulation/world_tick.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/data/monster_data.hpp"
#include "shared/data/quest_data.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/experience_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {

namespace {

struct LootRoll {
  std::int64_t gold = 0;
  Array items;
};

// Gold uniform between the monster's bounds; each entry of the drop table by its percent.
LootRoll roll_loot(const ServerMonster& monster) {
  ProfileScope scope("Loot");
  LootRoll roll;
  roll.gold = monster.max_gold > 0 ? Rng::randi_range(monster.min_gold, monster.max_gold) : 0;
  for (const MonsterData::DropChance& drop : monster.drop_table) {
    if (Rng::chance_percent(drop.chance_percent))
      roll.items.emplace_back(drop.item_name);
  }
  return roll;
}

} // namespace

KillResult CombatManager::_finalize_kill(World& world, ServerMonster& monster,
                                         ClientConnection& connection, Scheduler& scheduler) {
  KillResult result;
  const LootRoll loot = roll_loot(monster);
  result.gold = loot.gold;
  result.items = loot.items;
  if (loot.gold > 0 || !loot.items.empty()) {
    Array bag_items;
    for (const Variant& name : loot.items) {
      bag_items.emplace_back(Dictionary{{"name", name}, {"quantity", 1}});
    }
    const std::int64_t drop_id =
        world.add_ground_item(std::move(bag_items), loot.gold, monster.position, monster.map_id,
                              monster.get_top_damage_player_id());
    scheduler.schedule_once(LOOT_DESPAWN_SEC,
                            [&world, drop_id] { world.remove_ground_item(drop_id); });
  }

  if (connection.session && connection.session->entity) {
    PlayerEntity& killer = *connection.session->entity;
    const std::int64_t old_level = killer.level;
    const std::int64_t reward = std::max<std::int64_t>(monster.xp_reward, 0);
    const std::int64_t levels = ExperienceSystem::gain_xp(killer, reward);
    if (levels > 0)
      StatCalculator::recalculate(killer);
    result.xp_gained = reward;
    result.new_xp = killer.xp;
    result.new_max_xp = killer.max_xp;
    result.new_level = killer.level;
    result.leveled_up = killer.level > old_level;
    result.quest_events = QuestSystem::report_event(killer, world.quest_definitions,
                                                    QuestData::KILL, monster.species, 1);
  }

  const std::string species = monster.species;
  const std::string floor_id = monster.map_id;
  const Vector2 origin = monster.spawn_position;
  const double wander = monster.max_wander_radius;
  const double configured_delay = monster.respawn_delay_sec;
  const double delay = configured_delay > 0.0 ? configured_delay : RESPAWN_DELAY_SEC;
  world.remove_monster(monster.id);

  scheduler.schedule_once(delay, [&world, species, floor_id, origin, wander, configured_delay] {
    ProfileScope scope("Respawn");
    auto instance = world.get_map_instance(floor_id);
    if (!instance)
      return;
    const OccupancyMap occupied = WorldTick::build_occupied_tiles(*instance);
    const Vector2 at = World::find_free_spawn_position(origin, RESPAWN_POSITION_JITTER,
                                                       instance->movement_grid, occupied);
    auto spawned = world.spawn_monster(species, at, floor_id);
    if (!spawned)
      return;
    spawned->spawn_position = origin;
    spawned->max_wander_radius = wander;
    spawned->respawn_delay_sec = configured_delay;
    spawned->recompute_leash();
  });
  return result;
}

bool CombatManager::_has_valid_self_defense(const PlayerSession& session,
                                            std::int64_t aggressor_entity_id, std::int64_t now_ms) {
  const std::int64_t* deadline = session.self_defense_entries.find(aggressor_entity_id);
  return now_ms < (deadline ? *deadline : 0);
}

void CombatManager::_finalize_pvp_kill(World& world, ClientConnection& connection,
                                       ClientConnection& target_connection, std::int64_t now_ms) {
  PlayerSession& killer = *connection.session;
  auto instance = world.get_map_instance(killer.map_id);
  if (instance && instance->is_protection_zone(MovementSystem::world_to_tile(killer.position))) {
    return;
  }
  const bool white = PlayerStateSystem::trigger_pk_white(killer, *killer.entity, now_ms);
  const bool skull = PlayerStateSystem::register_pvp_kill(*killer.entity, Clock::unix_seconds());
  if (white || skull)
    WorldSyncService::broadcast_combat_state(world, killer);
  if (target_connection.session->is_ghost) {
    WorldSyncService::finalize_player_disconnect(world, target_connection);
  }
}

bool CombatManager::_record_damaging_player_hit(World& world, ClientConnection& attacker,
                                                ClientConnection& target, std::int64_t damage,
                                                std::int64_t now_ms, Scheduler* scheduler,
                                                bool mark_hit_dealt) {
  PlayerSession& a = *attacker.session;
  PlayerSession& t = *target.session;
  const bool self_defense =
      !a.entity->pk_mode_enabled && _has_valid_self_defense(a, t.entity_id, now_ms);
  if (mark_hit_dealt)
    a.last_valid_hit_dealt_ms = now_ms;
  _end_login_protection(world, a, now_ms);
  t.last_combat_activity_ms = now_ms;
  LogoutManager::cancel_pending_on_damage(world, target, scheduler);
  if (a.entity->pk_mode_enabled) {
    t.self_defense_entries.set(a.entity_id, now_ms + PlayerStateSystem::PZ_BLOCK_PVP_DURATION_MS);
  }
  if (!self_defense && PlayerStateSystem::trigger_pz_block_pvp(a, *a.entity, now_ms)) {
    WorldSyncService::broadcast_combat_state(world, a);
  }
  world.push_to(target.peer_id, NetworkProtocol::PVP_ATTACK_RESULT,
                Dictionary{{"attacker_id", a.entity_id},
                           {"hp", t.entity->hp},
                           {"max_hp", t.entity->max_hp},
                           {"damage", damage}});
  return self_defense;
}

void CombatManager::_on_player_killed(World& world, ClientConnection& attacker,
                                      ClientConnection& target, bool self_defense,
                                      std::int64_t now_ms) {
  target.session->last_death_was_pvp = true;
  world.broadcast(NetworkProtocol::PLAYER_DIED,
                  Dictionary{{"entity_id", target.session->entity_id}}, attacker.session->map_id);
  if (!self_defense)
    _finalize_pvp_kill(world, attacker, target, now_ms);
}

void CombatManager::_end_login_protection(World& world, PlayerSession& session,
                                          std::int64_t now_ms) {
  if (PlayerStateSystem::cancel_login_protect(session, now_ms)) {
    WorldSyncService::broadcast_login_protect_state(world, session, false);
  }
}

void CombatManager::_trigger_pve_block(World& world, PlayerSession& session, std::int64_t now_ms) {
  if (PlayerStateSystem::trigger_pz_block_pve(session, *session.entity, now_ms)) {
    WorldSyncService::broadcast_combat_state(world, session);
  }
}

} // namespace kasdor
