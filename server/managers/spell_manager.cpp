/*
 * Handles a player's request to cast a spell, from the checks to the reply. A cast first passes a
 * chain of refusals that change nothing, then pays mana and starts its cooldowns, then heals or
 * strikes, and at last trains magic. The aim found by the checks is carried in an Aim to the step
 * that acts on it, so the target is not looked up twice. Offensive casts gather everyone they will
 * strike before the first blow, and a lasting directional wave hands its victims to
 * SpellWaveFollowUp so they are not struck again.
 */
#include "server/managers/spell_manager.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/combat_strikes.hpp"
#include "server/managers/spell_area_gather.hpp"
#include "server/managers/spell_wave_followup.hpp"
#include "server/services/combat_broadcasts.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/line_of_sight_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/skill_system.hpp"
#include "shared/systems/spell_system.hpp"
#include "shared/systems/spell_wave_geometry.hpp"
#include "shared/systems/training_system.hpp"

namespace kasdor {

namespace {

using Placement = SpellData::Placement;
// World units to a tile: spell ranges are given in tiles, positions in world units.
constexpr double TILE = TileGridConfig::TILE_SIZE;
const Vector2 EAST{1.0f, 0.0f};

// Read once for each cast, so all its rolls, and a wave's later runs, use the levels the caster
// had when casting.
struct Levels {
  std::int64_t magic = 0;
  std::int64_t skill = 0;
};

Levels levels_of(const PlayerEntity& entity, const SpellData& spell) {
  Levels l;
  l.magic = SkillSystem::skill_level(entity, "magic");
  // A spell without a damage skill rolls with skill 0 instead of looking up an empty key.
  l.skill =
      spell.damage_skill_key.empty() ? 0 : SkillSystem::skill_level(entity, spell.damage_skill_key);
  return l;
}

// What the kills of one cast add up to.
struct KillTotals {
  std::int64_t gold = 0;
  Array items;
  Array quest_events;
  double xp_gained = 0.0;
  bool any_grant = false;
  // The grant of the latest kill that gave experience. Its new_* values are standings after that
  // grant, so they are taken from the last one and not summed.
  XpGrantResult last;
  bool leveled_up = false;

  void add(const KillResult& k) {
    gold += k.gold;
    for (const Variant& item : k.items)
      items.push_back(item);
    for (const Variant& event : k.quest_events)
      quest_events.push_back(event);
    // Kills worth 30 and then 20 experience report xp_gained 50 with the second kill's new_xp. A
    // kill worth nothing leaves the earlier grant in place.
    if (k.xp.xp_gained > 0) {
      xp_gained += static_cast<double>(k.xp.xp_gained);
      any_grant = true;
      last = k.xp;
    }
    // Kept from any kill: a level gained on the first must still be reported when the last one
    // brings none.
    leveled_up = leveled_up || k.xp.leveled_up;
  }

  // Writes only the keys that have something to tell, so a cast without kills leaves the reply as
  // it was.
  void write(Dictionary& result) const {
    if (gold > 0 || !items.empty()) {
      result.set("loot", Dictionary{{"gold", gold}, {"items", items}});
    }
    if (!quest_events.empty())
      result.set("quest_events", quest_events);
    // Without a grant, last still holds its default values, which must not reach the client as the
    // player's experience.
    if (any_grant && xp_gained > 0.0) {
      result.set("xp_gained", xp_gained);
      result.set("new_xp", last.new_xp);
      result.set("new_max_xp", last.new_max_xp);
      result.set("new_level", last.new_level);
      result.set("leveled_up", leveled_up);
    }
  }
};

// Where the checks found a cast to be aimed: the point, and the ally, monster or player named.
struct Aim {
  // The caster's own position unless the spell is aimed elsewhere.
  Vector2 point;
  std::shared_ptr<ClientConnection> ally;
  std::shared_ptr<ServerMonster> monster;
  std::shared_ptr<ClientConnection> player;
  // Set for a training dummy, which may be struck where the protection zone forbids other strikes.
  bool at_dummy = false;
};

// Such spells need no target: check_and_aim skips the aim for them, and the effect is shown at the
// caster.
bool strikes_around_caster(const SpellData& spell) {
  return spell.melee_aoe_around_caster || spell.placement == Placement::SELF;
}

// The checks after the spell's own (vocation, level, cooldown) and before the mana, in their
// order: the caster's zone, the ally, then the aim of an offensive spell placed elsewhere. The
// refusal's reason, or empty with `aim` filled in.
std::string_view check_and_aim(World& world, const ClientConnection& connection,
                               const SpellData& spell, const Dictionary& payload,
                               const MapInstance* instance, std::int64_t now, Aim& aim) {
  const PlayerSession& session = *connection.session;
  const PlayerEntity& entity = *session.entity;
  const bool offensive = spell.is_offensive();
  const bool at_caster = strikes_around_caster(spell);
  // Heals and spells around the caster return before an aim is read and keep this point.
  aim.point = session.position;
  // Heals may go on without a map instance, offensive spells may not: the code below and
  // cast_offensive dereference it.
  if (offensive && !instance)
    return "invalid_target";
  if (offensive && at_caster && SpellAreaGather::on_protection_tile(*instance, session.position))
    return "protection_zone";

  // The ally is looked up by name and must be a living character, no ghost, on the caster's floor.
  // Once this passes, aim.ally and its entity are set, which heal_ally relies on.
  if (spell.placement == Placement::ALLY_TARGET) {
    aim.ally = world.find_player_connection_by_name(readers::read_string(payload, "target_name"));
    if (!aim.ally || !aim.ally->session || !aim.ally->session->entity ||
        aim.ally->session->is_ghost || aim.ally->session->map_id != session.map_id ||
        aim.ally->session->entity->is_dead()) {
      return "player_not_found";
    }
  }
  if (!offensive || at_caster)
    return {};

  if (spell.placement == Placement::TARGET_POSITION) {
    const Variant& raw = payload.get("target_position");
    // A value that is not a vector becomes the default point and still has to pass the range and
    // sight tests like any other aim.
    aim.point = raw.is_vector2() ? raw.as_vector2() : Vector2{};
    // Finiteness comes first because a NaN compares false with the limit and would slip past it.
    // Both tests must precede any conversion of the point to a tile.
    if (!readers::is_finite(aim.point) ||
        std::fabs(aim.point.x) > SpellManager::MAX_AIM_COORDINATE ||
        std::fabs(aim.point.y) > SpellManager::MAX_AIM_COORDINATE) {
      return "out_of_range";
    }
  } else {
    // A request without a target reads as -1, which ends in invalid_target when no monster is
    // found under it.
    const std::int64_t requested = readers::read_int(payload, "target_id", -1);
    if (requested == session.entity_id)
      return "invalid_target";
    // The registry decides which lookup follows. Any id that is not a player's goes to the monster
    // lookup and is refused if that finds nothing.
    if (world.entity_registry.get_type(requested) == EntityType::PLAYER) {
      aim.player = world.get_player_connection(requested);
      if (!aim.player || !aim.player->session || !aim.player->session->entity ||
          aim.player->session->map_id != session.map_id || aim.player->session->entity->is_dead()) {
        return "invalid_target";
      }
      // The rule of _can_pvp_hit taken apart, so that the client learns which half refused the
      // cast.
      if (PlayerStateSystem::is_login_protected(*aim.player->session, now))
        return "login_protect";
      if (!entity.pk_mode_enabled &&
          !CombatStrikes::has_valid_self_defense(session, aim.player->session->entity_id, now)) {
        return "pk_mode_disabled";
      }
      aim.point = aim.player->session->position;
    } else {
      aim.monster = world.get_monster(requested);
      // Monsters are looked up in the whole world, so the floor has to be compared here; otherwise
      // a cast could reach one on another map.
      if (!aim.monster || aim.monster->map_id != session.map_id)
        return "invalid_target";
      aim.point = aim.monster->position;
      aim.at_dummy = aim.monster->is_training_dummy();
    }
  }
  // Both ends count: neither striking into a protection zone nor out of one is allowed, except at
  // a dummy. Range and line of sight still hold for dummies.
  if (!aim.at_dummy && (SpellAreaGather::on_protection_tile(*instance, aim.point) ||
                        SpellAreaGather::on_protection_tile(*instance, session.position))) {
    return "protection_zone";
  }
  // Measured between the exact positions, not tile to tile; a target at exactly the full range is
  // still reached.
  if (MovementSystem::distance(session.position, aim.point) > spell.range_tiles * TILE)
    return "out_of_range";
  if (!LineOfSightSystem::has_line_of_sight(session.position, aim.point, instance->movement_grid))
    return "no_line_of_sight";
  return {};
}

// The roll uses the caster's magic and level; the ally's own play no part. Expects the aim check
// to have passed, since the ally's session and entity are read without a test.
void heal_ally(World& world, ClientConnection& connection, const SpellData& spell,
               const Levels& levels, const ClientConnection& ally, Dictionary& result) {
  const PlayerSession& session = *connection.session;
  PlayerEntity& friend_entity = *ally.session->entity;
  const std::int64_t heal = spell.roll_heal(levels.magic, session.entity->level);
  // Capped at max_hp, while the reply and the push carry the rolled amount: an ally at 90 of 100
  // healed for 30 ends at 100 and is told 30.
  friend_entity.hp = std::min(friend_entity.hp + static_cast<double>(heal), friend_entity.max_hp);
  result.set("healed_target_name", ally.session->display_name);
  result.set("healed_amount", heal);
  CombatBroadcasts::entity_damaged(world, ally.session->entity_id, friend_entity, session.map_id);
  world.push_to(ally.peer_id, NetworkProtocol::ALLY_HEAL_RESULT,
                Dictionary{{"healer_id", session.entity_id},
                           {"healer_name", session.display_name},
                           {"hp", friend_entity.hp},
                           {"max_hp", friend_entity.max_hp},
                           {"healed", heal}});
}

void heal_self(PlayerEntity& entity, const SpellData& spell, const Levels& levels,
               Dictionary& result) {
  const std::int64_t heal = spell.roll_heal(levels.magic, entity.level);
  // Same cap as for an ally: the reply's healed is the roll and its hp the value after the cap.
  entity.hp = std::min(entity.hp + static_cast<double>(heal), entity.max_hp);
  result.set("healed", heal);
  result.set("hp", entity.hp);
}

// The offensive cast: its effect, the shape's strikes, the caster's bookkeeping and the kills'
// totals, and a directional wave's follow-up. True when it struck a training dummy.
bool cast_offensive(World& world, ClientConnection& connection,
                    const std::shared_ptr<const SpellData>& found, const Dictionary& payload,
                    const Aim& aim, const MapInstance& instance, const Levels& levels,
                    std::int64_t now, Scheduler& scheduler, Dictionary& result) {
  const SpellData& spell = *found;
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;
  // Casting counts as combat activity even if the spell finds nobody to strike.
  session.last_combat_activity_ms = now;
  const bool ring = spell.melee_aoe_around_caster;
  const bool wave = spell.is_wave();
  // Snapped once and then used for the effect, the strikes and the follow-up, so what players see
  // is the area that hurts. Other spells get a fixed direction, whatever the request says.
  const Vector2 direction =
      spell.directional_wave
          ? SpellManager::_resolve_wave_direction(readers::read_vector2(payload, "direction"))
          : EAST;
  // Sent before anything is struck, so the effect shows on the floor even when the cast hits
  // nothing.
  world.broadcast(
      NetworkProtocol::ENTITY_SPELL_EFFECT,
      Dictionary{{"caster_id", session.entity_id},
                 {"position", strikes_around_caster(spell) ? session.position : aim.point},
                 {"spell_name", spell.name},
                 {"target_id", readers::read_int(payload, "target_id", -1)},
                 {"direction", direction}},
      session.map_id);

  // The first shape that fits wins: a ring spell with a splash radius strikes only its ring. Both
  // lists are complete before the first blow, so a death in the middle of the cast does not change
  // who else is struck.
  SpellAreaGather::Monsters monsters;
  SpellAreaGather::Players players;
  if (ring) {
    monsters = SpellAreaGather::_gather_adjacent_monsters(instance, session.position);
    players = SpellAreaGather::_gather_adjacent_players(world, connection, instance, now);
  } else if (wave) {
    monsters = SpellAreaGather::_gather_wave_monsters(instance, session.position, direction, spell);
    players = SpellAreaGather::_gather_wave_players(world, connection, instance, session.position,
                                                    direction, spell, now);
  } else if (spell.splash_radius > 0.0) {
    monsters =
        SpellAreaGather::_gather_monsters_near_position(instance, aim.point, spell.splash_radius);
    players = SpellAreaGather::_gather_players_near_position(world, connection, instance, aim.point,
                                                             spell.splash_radius, now);
  } else if (spell.placement == Placement::SINGLE_TARGET) {
    // Life is tested here because the aim check does not refuse a dead monster; such a cast
    // strikes nobody.
    if (aim.monster && aim.monster->is_alive()) {
      monsters.push_back(aim.monster);
    } else if (aim.player) {
      players.push_back(aim.player);
    }
  }
  // A self-aimed spell without its circles strikes nothing rather than whatever target_id
  // the request names: its aim was never checked.

  bool dealt_any = false;
  bool died = false;
  bool hit_dummy = false;
  std::int64_t dealt = 0; // of the last strike: the one strike when there is one
  KillTotals kills;
  // Shared by all the strikes of this cast; only raw_damage changes from one target to the next.
  Strike strike;
  strike.source = StrikeSource::SPELL_CAST;
  strike.now_ms = now;
  strike.taunt_duration_sec = spell.taunt_duration_sec;
  strike.root_duration_sec = spell.pvp_root_duration_sec;
  for (const auto& monster : monsters) {
    // Rolled anew for each target, so two monsters in one wave can take different damage.
    strike.raw_damage = spell.roll_damage(levels.magic, levels.skill, entity.level);
    const MonsterStrikeResult struck =
        CombatStrikes::strike_monster(world, connection, *monster, strike, scheduler);
    dealt = struck.dealt;
    // One dummy among many targets is enough to change the training multiplier for the whole cast.
    hit_dummy = hit_dummy || struck.training_dummy;
    if (struck.kill) {
      died = true;
      kills.add(*struck.kill);
    }
    // Tells a cast that hurt someone from one whose every strike dealt 0; only the former counts
    // as landed below.
    dealt_any = dealt_any || dealt > 0;
  }
  for (const auto& target : players) {
    strike.raw_damage = spell.roll_damage(levels.magic, levels.skill, entity.level);
    const PlayerStrikeResult struck =
        CombatStrikes::strike_player(world, connection, *target, strike, scheduler);
    dealt = struck.dealt;
    died = died || struck.died;
    dealt_any = dealt_any || dealt > 0;
  }
  // One entity struck in all: the reply names it.
  if (monsters.size() + players.size() == 1) {
    // Hit points are read after the strike and so show its result. The list's shared pointer keeps
    // a monster readable here even when the strike killed it and the floor has dropped it.
    if (!monsters.empty()) {
      const ServerMonster& m = *monsters.front();
      result.set("target_id", m.id);
      result.set("damage", dealt);
      result.set("monster_hp", m.entity->hp);
    } else {
      const PlayerSession& v = *players.front()->session;
      result.set("target_id", v.entity_id);
      result.set("damage", dealt);
      result.set("target_hp", v.entity->hp);
      result.set("target_max_hp", v.entity->max_hp);
    }
  }
  // Called once for the cast, not for each target. The last argument says whether monsters were
  // among the targets, not whether they were the ones hurt.
  if (dealt_any)
    CombatStrikes::spell_hits_landed(world, session, now, !monsters.empty());
  if (died)
    result.set("died", true);
  kills.write(result);

  // A ring spell also flagged as a directional wave would have struck its ring above; whether it
  // gets a follow-up depends only on these flags.
  if (spell.directional_wave && spell.wave_duration_sec > 0.0 && wave) {
    WaveFollowUpState followup;
    followup.caster_peer_id = connection.peer_id;
    followup.caster_entity_id = session.entity_id;
    followup.floor_id = session.map_id;
    // Shares ownership of the spell data, so it stays valid for the later runs after this call has
    // returned.
    followup.spell = found;
    followup.direction = direction;
    // Copied, because the wave stays where it was cast while the caster walks on.
    followup.cast_position = session.position;
    followup.magic_level = levels.magic;
    followup.skill_level = levels.skill;
    // Everyone gathered counts as struck, those who took 0 damage included, so the follow-up
    // leaves them alone.
    for (const auto& m : monsters)
      followup.hit_monsters.insert(m->id);
    for (const auto& p : players)
      followup.hit_players.insert(p->session->entity_id);
    SpellWaveFollowUp::start(world, scheduler, std::move(followup));
  }
  return hit_dummy;
}

} // namespace

// Every refusal comes before the cooldowns are recorded, so a refused cast can be tried again at
// once. The steps after payment have no refusals, and mana is never taken for a cast that is then
// turned down.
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
  // A cast at 5000 ms sets 6000: at 5999 the next one is refused, at 6000 it goes through.
  if (now < session.next_spell_ready_ms)
    return RequestResult::refuse("on_global_cooldown");
  // A dead caster's cast (the hunt helper heals its owner at any hp) would act from the grave.
  if (entity.is_dead())
    return RequestResult::refuse("player_dead");
  // The spell's own conditions, cooldown included, are judged with the same now that record_cast
  // stores below.
  const CastCheck check = spells.validate_cast(&spell, entity, now, connection.peer_id);
  if (!check.ok)
    return RequestResult::refuse(check.reason.c_str());
  // Held for the whole cast, so the map outlives every strike made on it. It may be null, which
  // check_and_aim refuses for offensive spells only.
  const std::shared_ptr<MapInstance> instance = world.get_map_instance(session.map_id);
  Aim aim;
  if (const std::string_view refusal =
          check_and_aim(world, connection, spell, payload, instance.get(), now, aim);
      !refusal.empty()) {
    return RequestResult::refuse(refusal);
  }
  // Tests and takes the mana in one step, so it has to be the last check: a refusal after it would
  // cost the player mana for nothing.
  if (!SpellSystem::try_consume_mana(entity, spell.mana_cost))
    return RequestResult::refuse("insufficient_mana");

  // 2. The cast.
  spells.record_cast(spell, now, connection.peer_id);
  session.next_spell_ready_ms = now + GLOBAL_COOLDOWN_MS;
  // Built after the payment, so the mana reported is what is left.
  Dictionary result = RequestResult::ok({{"spell_name", spell.name}, {"mana", entity.mana}});
  const Levels levels = levels_of(entity, spell);
  bool hit_dummy = false;
  // Placement is asked before is_healing, so a healing spell meant for an ally never falls through
  // to healing the caster.
  if (spell.placement == Placement::ALLY_TARGET) {
    heal_ally(world, connection, spell, levels, *aim.ally, result);
  } else if (spell.is_healing()) {
    heal_self(entity, spell, levels, result);
  } else if (spell.is_offensive()) {
    hit_dummy = cast_offensive(world, connection, found, payload, aim, *instance, levels, now,
                               scheduler, result);
  }

  // 3. Every successful cast trains magic, whatever it hit.
  double multiplier = SkillSystem::vocation_multiplier(entity.vocation, "magic");
  // Applied to the multiplier and not to the experience, which stays the spell's mana cost.
  if (hit_dummy)
    multiplier = TrainingSystem::apply_dummy_skill_multiplier(multiplier);
  SkillSystem::add_skill_exp(entity, "magic", static_cast<double>(spell.mana_cost), multiplier);
  PlayerStatePushes::skills(world, connection);
  return result;
}

// Reads both sessions and the caster's entity without null tests, so callers check them first;
// gather_players does so for each target. Login protection is asked first, so that player-killing
// mode cannot override it.
bool SpellManager::_can_pvp_hit(const ClientConnection& connection,
                                const ClientConnection& target_connection, std::int64_t now_ms) {
  const PlayerSession& caster = *connection.session;
  const PlayerSession& target = *target_connection.session;
  if (PlayerStateSystem::is_login_protected(target, now_ms))
    return false;
  if (caster.entity->pk_mode_enabled)
    return true;
  return CombatStrikes::has_valid_self_defense(caster, target.entity_id, now_ms);
}

// Keeps the choice of allowed directions in SpellWaveGeometry, the same code that lays the wave's
// circles.
Vector2 SpellManager::_resolve_wave_direction(Vector2 raw) {
  return SpellWaveGeometry::snap_direction(raw);
}

} // namespace kasdor
