#include "server/managers/spell_manager.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/combat_manager.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/data/monster_data.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/condition_system.hpp"
#include "shared/systems/damage_system.hpp"
#include "shared/systems/line_of_sight_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/skill_system.hpp"
#include "shared/systems/spell_system.hpp"
#include "shared/systems/spell_wave_geometry.hpp"
#include "shared/systems/target_system.hpp"
#include "shared/systems/training_system.hpp"

namespace kasdor {

namespace {

using Placement = SpellData::Placement;
constexpr double TILE = MovementSystem::TILE_SIZE;
const Vector2 EAST{1.0f, 0.0f};

bool is_dummy(const ServerMonster& monster) {
  return monster.data && monster.data->is_training_dummy;
}

bool on_protection_tile(const MapInstance& instance, Vector2 position) {
  return instance.is_protection_zone(MovementSystem::world_to_tile(position));
}

double distance(Vector2 a, Vector2 b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

bool is_tile_neighbour(Vector2 a, Vector2 b) {
  const Vector2i ta = MovementSystem::world_to_tile(a);
  const Vector2i tb = MovementSystem::world_to_tile(b);
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(ta.x) - tb.x);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(ta.y) - tb.y);
  return std::max(dx, dy) == 1;
}

template <typename Test>
SpellManager::Monsters gather_monsters(const MapInstance& instance, Test inside) {
  SpellManager::Monsters out;
  for (const auto& [id, monster] : instance.monsters) {
    if (!monster || !monster->is_alive())
      continue;
    if (on_protection_tile(instance, monster->position))
      continue;
    if (inside(monster->position))
      out.push_back(monster);
  }
  return out;
}

template <typename Test>
SpellManager::Players gather_players(World& world, const ClientConnection& caster,
                                     const MapInstance& instance, std::int64_t now_ms,
                                     Test inside) {
  SpellManager::Players out;
  for (const auto& [peer, target] : world.connections) {
    if (!target || peer == caster.peer_id || !target->session || !target->session->entity) {
      continue;
    }
    const PlayerSession& s = *target->session;
    if (s.is_ghost || s.map_id != instance.floor_id || s.entity->is_dead())
      continue;
    if (on_protection_tile(instance, s.position))
      continue;
    if (!SpellManager::_can_pvp_hit(caster, *target, now_ms))
      continue;
    if (inside(s.position))
      out.push_back(target);
  }
  return out;
}

struct Levels {
  std::int64_t magic = 0;
  std::int64_t skill = 0;
};

Levels levels_of(const PlayerEntity& entity, const SpellData& spell) {
  Levels l;
  l.magic = SkillSystem::skill_level(entity, "magic");
  l.skill =
      spell.damage_skill_key.empty() ? 0 : SkillSystem::skill_level(entity, spell.damage_skill_key);
  return l;
}

void send_damaged(World& world, std::int64_t entity_id, const Entity& entity,
                  const std::string& floor_id) {
  world.broadcast(
      NetworkProtocol::ENTITY_DAMAGED,
      Dictionary{{"entity_id", entity_id}, {"hp", entity.hp}, {"max_hp", entity.max_hp}}, floor_id);
}

// What the kills of one cast add up to.
struct KillTotals {
  std::int64_t gold = 0;
  Array items;
  Array quest_events;
  double xp_gained = 0.0;
  bool any_grant = false;
  KillResult last;
  bool leveled_up = false;

  void add(const KillResult& k) {
    gold += k.gold;
    for (const Variant& item : k.items)
      items.push_back(item);
    for (const Variant& event : k.quest_events)
      quest_events.push_back(event);
    if (k.xp_gained > 0) {
      xp_gained += static_cast<double>(k.xp_gained);
      any_grant = true;
      last = k;
    }
    leveled_up = leveled_up || k.leveled_up;
  }

  void write(Dictionary& result) const {
    if (gold > 0 || !items.empty()) {
      result.set("loot", Dictionary{{"gold", gold}, {"items", items}});
    }
    if (!quest_events.empty())
      result.set("quest_events", quest_events);
    if (any_grant && xp_gained > 0.0) {
      result.set("xp_gained", xp_gained);
      result.set("new_xp", last.new_xp);
      result.set("new_max_xp", last.new_max_xp);
      result.set("new_level", last.new_level);
      if (leveled_up)
        result.set("leveled_up", true);
    }
  }
};

// One follow-up of a directional wave. Ids only: the caster and the struck may be gone by the
// time a run comes.
struct WaveFollowUp {
  int caster_peer_id = 0;
  std::int64_t caster_entity_id = -1;
  std::string floor_id;
  std::shared_ptr<const SpellData> spell;
  Vector2 direction;
  Vector2 cast_position;
  Levels levels;
  std::unordered_set<std::int64_t> hit_monsters;
  std::unordered_set<std::int64_t> hit_players;
  int runs_left = 0;
  int handle = 0;
};

void run_followup(World& world, Scheduler& scheduler, WaveFollowUp& f) {
  f.runs_left -= 1;
  if (f.runs_left <= 0)
    scheduler.cancel(f.handle);

  const auto caster = world.connections.get(f.caster_peer_id);
  if (!caster || !caster->session || !caster->session->entity ||
      caster->session->entity_id != f.caster_entity_id || caster->session->entity->is_dead()) {
    return;
  }
  auto instance = world.get_map_instance(f.floor_id);
  if (!instance)
    return;
  PlayerSession& session = *caster->session;
  PlayerEntity& entity = *session.entity;
  const std::int64_t now = Clock::now_ms();
  const SpellData& spell = *f.spell;
  bool marked_any = false;
  bool marked_monster = false;

  for (const auto& monster :
       SpellManager::_gather_wave_monsters(*instance, f.cast_position, f.direction, spell)) {
    if (!f.hit_monsters.insert(monster->id).second)
      continue;
    marked_any = marked_monster = true;
    const std::int64_t dealt = DamageSystem::apply_to_monster(
        *monster->entity, spell.roll_damage(f.levels.magic, f.levels.skill, entity.level));
    monster->record_damage(session.entity_id, dealt);
    if (is_dummy(*monster))
      monster->entity->hp = monster->entity->max_hp;
    send_damaged(world, monster->id, *monster->entity, monster->map_id);
    if (monster->entity->is_dead()) {
      const KillResult kill = CombatManager::_finalize_kill(world, *monster, *caster, scheduler);
      if (kill.xp_gained > 0)
        WorldSyncService::push_stats(world, *caster);
      if (!kill.quest_events.empty()) {
        world.push_to(caster->peer_id, NetworkProtocol::QUEST_EVENTS_PUSH,
                      Dictionary{{"quest_events", kill.quest_events}});
      }
    }
  }

  for (const auto& target : SpellManager::_gather_wave_players(
           world, *caster, *instance, f.cast_position, f.direction, spell, now)) {
    PlayerSession& victim = *target->session;
    if (!f.hit_players.insert(victim.entity_id).second)
      continue;
    marked_any = true;
    const std::int64_t dealt = DamageSystem::apply_to_player(
        *victim.entity, spell.roll_damage(f.levels.magic, f.levels.skill, entity.level));
    send_damaged(world, victim.entity_id, *victim.entity, f.floor_id);
    if (dealt > 0) {
      const bool self_defense = CombatManager::_record_damaging_player_hit(
          world, *caster, *target, dealt, now, &scheduler, false);
      if (victim.entity->is_dead()) {
        CombatManager::_on_player_killed(world, *caster, *target, self_defense, now);
      }
    }
  }

  if (marked_any) {
    session.last_valid_hit_dealt_ms = now;
    CombatManager::_end_login_protection(world, session, now);
    if (marked_monster)
      CombatManager::_trigger_pve_block(world, session, now);
  }
}

} // namespace

Dictionary SpellManager::handle_cast_spell(World& world, ClientConnection& connection,
                                           const Dictionary& payload, Scheduler& scheduler) {
  SpellSystem& spells = SpellSystem::instance();
  const std::shared_ptr<const SpellData> found =
      spells.get_spell(readers::read_string(payload, "spell_name"));
  if (!found)
    return RequestResult::refuse("unknown_spell");
  const SpellData& spell = *found;
  if (!connection.session || !connection.session->entity)
    return RequestResult::refuse("player_not_found");
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;

  // 1. Checks; nothing changes before the last one has passed.
  const std::int64_t now = Clock::now_ms();
  if (now < session.next_spell_ready_ms)
    return RequestResult::refuse("on_global_cooldown");
  // A dead caster's cast (the hunt helper heals its owner at any hp) would act from the grave.
  if (entity.is_dead())
    return RequestResult::refuse("player_dead");
  const CastCheck check = spells.validate_cast(&spell, entity, now, connection.peer_id);
  if (!check.ok)
    return RequestResult::refuse(check.reason.c_str());

  const bool offensive = spell.is_offensive();
  const bool ring = spell.melee_aoe_around_caster;
  const bool at_caster = ring || spell.placement == Placement::SELF;
  const std::shared_ptr<MapInstance> instance = world.get_map_instance(session.map_id);
  if (offensive && !instance)
    return RequestResult::refuse("invalid_target");
  if (offensive && at_caster && on_protection_tile(*instance, session.position)) {
    return RequestResult::refuse("protection_zone");
  }

  std::shared_ptr<ClientConnection> ally;
  if (spell.placement == Placement::ALLY_TARGET) {
    ally = world.find_player_connection_by_name(readers::read_string(payload, "target_name"));
    if (!ally || !ally->session || !ally->session->entity || ally->session->is_ghost ||
        ally->session->map_id != session.map_id || ally->session->entity->is_dead()) {
      return RequestResult::refuse("player_not_found");
    }
  }

  const std::int64_t requested_target = readers::read_int(payload, "target_id", -1);
  Vector2 aim = session.position;
  std::shared_ptr<ServerMonster> aimed_monster;
  std::shared_ptr<ClientConnection> aimed_player;
  bool aimed_at_dummy = false;
  if (offensive && !at_caster) {
    if (spell.placement == Placement::TARGET_POSITION) {
      const Variant& raw = payload.get("target_position");
      aim = raw.is_vector2() ? raw.as_vector2() : Vector2{};
      if (!readers::is_finite(aim) || std::fabs(aim.x) > MAX_AIM_COORDINATE ||
          std::fabs(aim.y) > MAX_AIM_COORDINATE) {
        return RequestResult::refuse("out_of_range");
      }
    } else {
      if (requested_target == session.entity_id)
        return RequestResult::refuse("invalid_target");
      const auto type = world.entity_registry.get_type(requested_target);
      if (type == EntityType::PLAYER) {
        aimed_player = world.get_player_connection(requested_target);
        if (!aimed_player || !aimed_player->session || !aimed_player->session->entity ||
            aimed_player->session->map_id != session.map_id ||
            aimed_player->session->entity->is_dead()) {
          return RequestResult::refuse("invalid_target");
        }
        if (PlayerStateSystem::is_login_protected(*aimed_player->session, now)) {
          return RequestResult::refuse("login_protect");
        }
        if (!entity.pk_mode_enabled && !CombatManager::_has_valid_self_defense(
                                           session, aimed_player->session->entity_id, now)) {
          return RequestResult::refuse("pk_mode_disabled");
        }
        aim = aimed_player->session->position;
      } else {
        aimed_monster = world.get_monster(requested_target);
        if (!aimed_monster || aimed_monster->map_id != session.map_id) {
          return RequestResult::refuse("invalid_target");
        }
        aim = aimed_monster->position;
        aimed_at_dummy = is_dummy(*aimed_monster);
      }
    }
    if (!aimed_at_dummy &&
        (on_protection_tile(*instance, aim) || on_protection_tile(*instance, session.position))) {
      return RequestResult::refuse("protection_zone");
    }
    if (distance(session.position, aim) > spell.range_tiles * TILE)
      return RequestResult::refuse("out_of_range");
    if (!LineOfSightSystem::has_line_of_sight(session.position, aim, instance->movement_grid)) {
      return RequestResult::refuse("no_line_of_sight");
    }
  }
  if (!SpellSystem::try_consume_mana(entity, spell.mana_cost))
    return RequestResult::refuse("insufficient_mana");

  // 2. The cast.
  spells.record_cast(spell, now, connection.peer_id);
  session.next_spell_ready_ms = now + GLOBAL_COOLDOWN_MS;
  Dictionary result = RequestResult::ok({{"spell_name", spell.name}, {"mana", entity.mana}});
  const Levels levels = levels_of(entity, spell);
  bool hit_dummy = false;

  if (spell.placement == Placement::ALLY_TARGET) {
    PlayerEntity& friend_entity = *ally->session->entity;
    const std::int64_t heal = spell.roll_heal(levels.magic, entity.level);
    friend_entity.hp = std::min(friend_entity.hp + static_cast<double>(heal), friend_entity.max_hp);
    result.set("healed_target_name", ally->session->display_name);
    result.set("healed_amount", heal);
    send_damaged(world, ally->session->entity_id, friend_entity, session.map_id);
    world.push_to(ally->peer_id, NetworkProtocol::ALLY_HEAL_RESULT,
                  Dictionary{{"healer_id", session.entity_id},
                             {"healer_name", session.display_name},
                             {"hp", friend_entity.hp},
                             {"max_hp", friend_entity.max_hp},
                             {"healed", heal}});
  } else if (spell.is_healing()) {
    const std::int64_t heal = spell.roll_heal(levels.magic, entity.level);
    entity.hp = std::min(entity.hp + static_cast<double>(heal), entity.max_hp);
    result.set("healed", heal);
    result.set("hp", entity.hp);
  } else if (offensive) {
    session.last_combat_activity_ms = now;
    const bool wave = spell.is_wave();
    const Vector2 direction =
        spell.directional_wave
            ? _resolve_wave_direction(readers::read_vector2(payload, "direction"))
            : EAST;
    world.broadcast(NetworkProtocol::ENTITY_SPELL_EFFECT,
                    Dictionary{{"caster_id", session.entity_id},
                               {"position", at_caster ? session.position : aim},
                               {"spell_name", spell.name},
                               {"target_id", requested_target},
                               {"direction", direction}},
                    session.map_id);

    Monsters monsters;
    Players players;
    if (ring) {
      monsters = _gather_adjacent_monsters(*instance, session.position);
      players = _gather_adjacent_players(world, connection, *instance, now);
    } else if (wave) {
      monsters = _gather_wave_monsters(*instance, session.position, direction, spell);
      players = _gather_wave_players(world, connection, *instance, session.position, direction,
                                     spell, now);
    } else if (spell.splash_radius > 0.0) {
      monsters = _gather_monsters_near_position(*instance, aim, spell.splash_radius);
      players = _gather_players_near_position(world, connection, *instance, aim,
                                              spell.splash_radius, now);
    } else if (spell.placement == Placement::SINGLE_TARGET) {
      if (aimed_monster && aimed_monster->is_alive()) {
        monsters.push_back(aimed_monster);
      } else if (aimed_player) {
        players.push_back(aimed_player);
      }
    }
    // A self-aimed spell without its circles strikes nothing rather than whatever target_id
    // the request names: its aim was never checked.

    const bool single = monsters.size() + players.size() == 1;
    bool dealt_any = false;
    bool died = false;
    KillTotals kills;
    for (const auto& monster : monsters) {
      const std::int64_t dealt = DamageSystem::apply_to_monster(
          *monster->entity, spell.roll_damage(levels.magic, levels.skill, entity.level));
      monster->record_damage(session.entity_id, dealt);
      dealt_any = dealt_any || dealt > 0;
      if (spell.taunt_duration_sec > 0.0) {
        monster->apply_challenge(connection.peer_id, now, spell.taunt_duration_sec);
      }
      if (is_dummy(*monster)) {
        monster->entity->hp = monster->entity->max_hp;
        hit_dummy = true;
      }
      send_damaged(world, monster->id, *monster->entity, monster->map_id);
      if (single) {
        result.set("target_id", monster->id);
        result.set("damage", dealt);
        result.set("monster_hp", monster->entity->hp);
      }
      if (monster->entity->is_dead()) {
        died = true;
        kills.add(CombatManager::_finalize_kill(world, *monster, connection, scheduler));
      }
    }
    for (const auto& target : players) {
      PlayerSession& victim = *target->session;
      const std::int64_t dealt = DamageSystem::apply_to_player(
          *victim.entity, spell.roll_damage(levels.magic, levels.skill, entity.level));
      dealt_any = dealt_any || dealt > 0;
      if (single) {
        result.set("target_id", victim.entity_id);
        result.set("damage", dealt);
        result.set("target_hp", victim.entity->hp);
        result.set("target_max_hp", victim.entity->max_hp);
      }
      send_damaged(world, victim.entity_id, *victim.entity, session.map_id);
      if (spell.pvp_root_duration_sec > 0.0) {
        if (auto victim_floor = world.get_map_instance(victim.map_id)) {
          const SurroundChoice pull =
              TargetSystem::choose_surround_tile(victim.position, session.position, TILE,
                                                 OccupancyMap{}, &victim_floor->movement_grid);
          if (pull.position) {
            WorldSyncService::move_player_to_floor(world, *target, victim.map_id, *pull.position);
          }
        }
        ConditionSystem::apply_condition(*victim.entity, ConditionType::FREEZE,
                                         spell.pvp_root_duration_sec, 0.0, 0.0);
      }
      if (dealt > 0) {
        const bool self_defense = CombatManager::_record_damaging_player_hit(
            world, connection, *target, dealt, now, &scheduler, true);
        if (victim.entity->is_dead()) {
          died = true;
          CombatManager::_on_player_killed(world, connection, *target, self_defense, now);
        }
      }
    }
    if (dealt_any) {
      session.last_valid_hit_dealt_ms = now;
      CombatManager::_end_login_protection(world, session, now);
      if (!monsters.empty())
        CombatManager::_trigger_pve_block(world, session, now);
    }
    if (died)
      result.set("died", true);
    kills.write(result);

    if (spell.directional_wave && spell.wave_duration_sec > 0.0 && wave) {
      auto followup = std::make_shared<WaveFollowUp>();
      followup->caster_peer_id = connection.peer_id;
      followup->caster_entity_id = session.entity_id;
      followup->floor_id = session.map_id;
      followup->spell = found;
      followup->direction = direction;
      followup->cast_position = session.position;
      followup->levels = levels;
      for (const auto& m : monsters)
        followup->hit_monsters.insert(m->id);
      for (const auto& p : players)
        followup->hit_players.insert(p->session->entity_id);
      followup->runs_left =
          static_cast<int>(std::ceil(spell.wave_duration_sec / WAVE_FOLLOWUP_INTERVAL_SEC - 1e-9));
      followup->handle =
          scheduler.schedule_repeating(WAVE_FOLLOWUP_INTERVAL_SEC, [&world, &scheduler, followup] {
            run_followup(world, scheduler, *followup);
          });
    }
  }

  // 3. Every successful cast trains magic, whatever it hit.
  double multiplier = SkillSystem::vocation_multiplier(entity.vocation, "magic");
  if (hit_dummy)
    multiplier = TrainingSystem::apply_dummy_skill_multiplier(multiplier);
  SkillSystem::add_skill_exp(entity, "magic", static_cast<double>(spell.mana_cost), multiplier);
  WorldSyncService::push_skills(world, connection);
  return result;
}

SpellManager::Monsters SpellManager::_gather_adjacent_monsters(const MapInstance& instance,
                                                               Vector2 caster_position) {
  return gather_monsters(instance,
                         [&](Vector2 p) { return is_tile_neighbour(p, caster_position); });
}

SpellManager::Players SpellManager::_gather_adjacent_players(World& world,
                                                             const ClientConnection& connection,
                                                             const MapInstance& instance,
                                                             std::int64_t now_ms) {
  const Vector2 caster = connection.session->position;
  return gather_players(world, connection, instance, now_ms,
                        [&](Vector2 p) { return is_tile_neighbour(p, caster); });
}

SpellManager::Monsters SpellManager::_gather_wave_monsters(const MapInstance& instance,
                                                           Vector2 caster_position,
                                                           Vector2 direction,
                                                           const SpellData& spell) {
  // Most of a floor lies beyond the wave: one distance test spares the circle tests.
  const double reach = SpellWaveGeometry::reach(spell);
  return gather_monsters(instance, [&](Vector2 p) {
    return distance(p, caster_position) <= reach &&
           SpellWaveGeometry::covers(spell, caster_position, direction, p);
  });
}

SpellManager::Players
SpellManager::_gather_wave_players(World& world, const ClientConnection& connection,
                                   const MapInstance& instance, Vector2 caster_position,
                                   Vector2 direction, const SpellData& spell, std::int64_t now_ms) {
  const double reach = SpellWaveGeometry::reach(spell);
  return gather_players(world, connection, instance, now_ms, [&](Vector2 p) {
    return distance(p, caster_position) <= reach &&
           SpellWaveGeometry::covers(spell, caster_position, direction, p);
  });
}

SpellManager::Monsters SpellManager::_gather_monsters_near_position(const MapInstance& instance,
                                                                    Vector2 center, double radius) {
  return gather_monsters(instance, [&](Vector2 p) { return distance(p, center) <= radius; });
}

SpellManager::Players
SpellManager::_gather_players_near_position(World& world, const ClientConnection& connection,
                                            const MapInstance& instance, Vector2 center,
                                            double radius, std::int64_t now_ms) {
  return gather_players(world, connection, instance, now_ms,
                        [&](Vector2 p) { return distance(p, center) <= radius; });
}

bool SpellManager::_can_pvp_hit(const ClientConnection& connection,
                                const ClientConnection& target_connection, std::int64_t now_ms) {
  const PlayerSession& caster = *connection.session;
  const PlayerSession& target = *target_connection.session;
  if (PlayerStateSystem::is_login_protected(target, now_ms))
    return false;
  if (caster.entity->pk_mode_enabled)
    return true;
  return CombatManager::_has_valid_self_defense(caster, target.entity_id, now_ms);
}

Vector2 SpellManager::_resolve_wave_direction(Vector2 raw) {
  return SpellWaveGeometry::snap_direction(raw);
}

} // namespace kasdor
