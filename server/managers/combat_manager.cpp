#include "server/managers/combat_manager.hpp"

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/logout_manager.hpp"
#include "server/managers/party_manager.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/occupancy.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/data/monster_data.hpp"
#include "shared/data/quest_data.hpp"
#include "shared/data/weapon_data.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/combat_system.hpp"
#include "shared/systems/damage_system.hpp"
#include "shared/systems/line_of_sight_system.hpp"
#include "shared/systems/loot_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/skill_system.hpp"
#include "shared/systems/training_system.hpp"

namespace kasdor {

namespace {

bool is_training_dummy(const ServerMonster& monster) {
  return monster.data != nullptr && monster.data->is_training_dummy;
}

std::string_view projectile_kind(std::int64_t weapon_type) {
  if (weapon_type == static_cast<std::int64_t>(WeaponData::WeaponType::DISTANCE))
    return "distance";
  if (weapon_type == static_cast<std::int64_t>(WeaponData::WeaponType::WAND))
    return "wand";
  return {};
}

void send_projectile(World& world, std::int64_t attacker_id, std::int64_t target_id,
                     const AttackRoll& roll, std::int64_t dealt, const std::string& floor_id) {
  const std::string_view kind = projectile_kind(roll.weapon_type);
  if (kind.empty())
    return;
  world.broadcast(NetworkProtocol::ENTITY_PROJECTILE,
                  Dictionary{{"attacker_id", attacker_id},
                             {"target_id", target_id},
                             {"weapon_type", kind},
                             {"hit", dealt > 0}},
                  floor_id);
}

void send_damaged(World& world, std::int64_t entity_id, const Entity& entity,
                  const std::string& floor_id) {
  world.broadcast(
      NetworkProtocol::ENTITY_DAMAGED,
      Dictionary{{"entity_id", entity_id}, {"hp", entity.hp}, {"max_hp", entity.max_hp}}, floor_id);
}

Dictionary attack_monster(World& world, ClientConnection& connection, std::int64_t target_id,
                          std::int64_t now, Scheduler& scheduler) {
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;
  std::shared_ptr<ServerMonster> monster = world.get_monster(target_id);
  if (!monster || !monster->is_alive() || monster->map_id != session.map_id)
    return RequestResult::refuse("invalid_target");
  const bool dummy = is_training_dummy(*monster);
  const AttackRoll roll =
      CombatManager::_roll_attack_against(world, connection, monster->position, now, dummy);
  if (!roll.reason.empty())
    return RequestResult::refuse(roll.reason);

  const std::int64_t dealt = DamageSystem::apply_to_monster(*monster->entity, roll.raw_damage);
  monster->record_damage(session.entity_id, dealt);
  if (dummy)
    monster->entity->hp = monster->entity->max_hp;
  Dictionary result = RequestResult::ok({{"target_id", target_id},
                                         {"damage", dealt},
                                         {"monster_hp", monster->entity->hp},
                                         {"monster_max_hp", monster->entity->max_hp},
                                         {"died", false}});
  if (roll.ammo_spent)
    result.set("equipment", entity.equipment);
  send_projectile(world, session.entity_id, target_id, roll, dealt, monster->map_id);

  if (dealt > 0) {
    double multiplier = SkillSystem::vocation_multiplier(entity.vocation, roll.skill);
    if (dummy)
      multiplier = TrainingSystem::apply_dummy_skill_multiplier(multiplier);
    SkillSystem::add_skill_exp(entity, roll.skill, SkillSystem::EXP_PER_HIT, multiplier);
    if (dummy && SkillSystem::has_shield_equipped(entity.equipment)) {
      SkillSystem::add_skill_exp(
          entity, "shielding", SkillSystem::EXP_PER_BLOCK,
          TrainingSystem::apply_dummy_skill_multiplier(
              SkillSystem::vocation_multiplier(entity.vocation, "shielding")));
    }
    WorldSyncService::push_skills(world, connection);
    send_damaged(world, monster->id, *monster->entity, monster->map_id);
    session.last_valid_hit_dealt_ms = now;
    CombatManager::_trigger_pve_block(world, session, now);
    CombatManager::_end_login_protection(world, session, now);
  }

  if (monster->entity->is_dead()) {
    result.set("died", true);
    const KillResult kill = CombatManager::_finalize_kill(world, *monster, connection, scheduler);
    result.set("loot", Dictionary{{"gold", kill.gold}, {"items", kill.items}});
    result.set("quest_events", kill.quest_events);
    result.set("xp_gained", kill.xp_gained);
    result.set("new_xp", kill.new_xp);
    result.set("new_max_xp", kill.new_max_xp);
    result.set("new_level", kill.new_level);
    result.set("leveled_up", kill.leveled_up);
  }
  return result;
}

Dictionary attack_player(World& world, ClientConnection& connection, std::int64_t target_id,
                         std::int64_t now, Scheduler& scheduler) {
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;
  const bool self_defense =
      !entity.pk_mode_enabled && CombatManager::_has_valid_self_defense(session, target_id, now);
  if (!entity.pk_mode_enabled && !self_defense)
    return RequestResult::refuse("pk_mode_disabled");
  // Ghosts are found too: they stay in the registry until their block ends.
  std::shared_ptr<ClientConnection> target = world.get_player_connection(target_id);
  if (!target || !target->session || !target->session->entity ||
      target->session->entity->is_dead() || target->session->map_id != session.map_id) {
    return RequestResult::refuse("invalid_target");
  }
  PlayerSession& victim = *target->session;
  if (PlayerStateSystem::is_login_protected(victim, now))
    return RequestResult::refuse("login_protect");
  const AttackRoll roll =
      CombatManager::_roll_attack_against(world, connection, victim.position, now, false);
  if (!roll.reason.empty())
    return RequestResult::refuse(roll.reason);

  const std::int64_t dealt = DamageSystem::apply_to_player(*victim.entity, roll.raw_damage);
  Dictionary result = RequestResult::ok({{"target_id", target_id},
                                         {"damage", dealt},
                                         {"target_hp", victim.entity->hp},
                                         {"target_max_hp", victim.entity->max_hp},
                                         {"died", false}});
  if (roll.ammo_spent)
    result.set("equipment", entity.equipment);
  send_projectile(world, session.entity_id, target_id, roll, dealt, session.map_id);
  if (dealt <= 0)
    return result;

  send_damaged(world, target_id, *victim.entity, session.map_id);
  const bool defended = CombatManager::_record_damaging_player_hit(world, connection, *target,
                                                                   dealt, now, &scheduler, true);
  if (victim.entity->is_dead()) {
    result.set("died", true);
    CombatManager::_on_player_killed(world, connection, *target, defended, now);
  }
  return result;
}

} // namespace

Dictionary CombatManager::handle_attack(World& world, ClientConnection& connection,
                                        const Dictionary& payload, Scheduler& scheduler) {
  PlayerSession& session = *connection.session;
  const std::int64_t target_id = readers::read_int(payload, "target_id", -1);
  // A body waiting to respawn strikes nobody.
  if (session.entity->is_dead())
    return RequestResult::refuse("player_dead");
  if (target_id == session.entity_id)
    return RequestResult::refuse("invalid_target");
  const std::int64_t now = Clock::now_ms();
  if (world.entity_registry.get_type(target_id) == EntityType::PLAYER)
    return attack_player(world, connection, target_id, now, scheduler);
  return attack_monster(world, connection, target_id, now, scheduler);
}

AttackRoll CombatManager::_roll_attack_against(World& world, ClientConnection& connection,
                                               Vector2 target_position, std::int64_t now_ms,
                                               bool allow_in_protection_zone) {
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
  const bool uses_ammo = type == WeaponData::WeaponType::DISTANCE;
  if (uses_ammo) {
    const Variant& ammo = entity.equipment.get("ammo");
    if (!ammo.is_dictionary() || readers::read_int(ammo.as_dictionary(), "quantity") <= 0) {
      roll.reason = "no_ammo";
      return roll;
    }
  }
  if (now_ms < session.next_attack_ready_ms) {
    roll.reason = "attack_on_cooldown";
    return roll;
  }
  session.next_attack_ready_ms =
      now_ms + static_cast<std::int64_t>(1000.0 / WeaponData::get_attack_speed(weapon));
  session.last_combat_activity_ms = now_ms;
  if (uses_ammo) {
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
  roll.skill = std::string(SkillSystem::weapon_skill_for_attack(entity.equipment));
  roll.raw_damage =
      CombatSystem::roll_player_attack(entity.hit_chance, entity.min_damage, entity.attack_damage,
                                       SkillSystem::skill_level(entity, roll.skill), entity.level);
  return roll;
}

KillResult CombatManager::_finalize_kill(World& world, ServerMonster& monster,
                                         ClientConnection& connection, Scheduler& scheduler) {
  KillResult result;
  LootRoll loot;
  {
    ProfileScope scope("Loot");
    loot = LootSystem::roll_loot(monster.min_gold, monster.max_gold, monster.drop_table);
  }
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
    if (drop_id != -1) {
      scheduler.schedule_once(LOOT_DESPAWN_SEC,
                              [&world, drop_id] { world.remove_ground_item(drop_id); });
    }
  }

  if (connection.session && connection.session->entity) {
    const XpGrantResult xp = PartyManager::award_kill_xp(world, connection, monster.xp_reward);
    result.xp_gained = xp.xp_gained;
    result.new_xp = xp.new_xp;
    result.new_max_xp = xp.new_max_xp;
    result.new_level = xp.new_level;
    result.leveled_up = xp.leveled_up;
    result.quest_events = QuestSystem::report_event(
        *connection.session->entity, world.quest_definitions, QuestData::KILL, monster.species, 1);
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
    const OccupancyMap occupied = Occupancy::build_occupied_tiles(*instance);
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
    // The ghost leaves as any departing player does: the others and its friends hear of it.
    LogoutManager::depart(world, target_connection);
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
