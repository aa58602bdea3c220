// The monster half of a floor's step: wake, refresh the target, decide, act, and tell the floor.
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/rng.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/managers/combat_strikes.hpp"
#include "server/managers/logout_manager.hpp"
#include "server/managers/spell_manager.hpp"
#include "server/managers/trade_manager.hpp"
#include "server/services/combat_broadcasts.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/simulation/world_tick.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/occupancy.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/ai/ai_system.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/combat_system.hpp"
#include "shared/systems/condition_system.hpp"
#include "shared/systems/damage_system.hpp"
#include "shared/systems/line_of_sight_system.hpp"
#include "shared/systems/morka_a_star_grid_2d.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/skill_system.hpp"
#include "shared/systems/spell_system.hpp"
#include "shared/systems/supporter_system.hpp"
#include "shared/systems/target_system.hpp"

namespace kasdor {

namespace {

using State = AiSystem::State;
constexpr double TILE = TileGridConfig::TILE_SIZE;

double distance(Vector2 a, Vector2 b) { return MovementSystem::distance(a, b); }

// Truncates toward zero instead of rounding, so 1.2345 s becomes 1234 ms.
std::int64_t whole_ms(double seconds) { return static_cast<std::int64_t>(seconds * 1000.0); }

State state_of(const ServerMonster& m) { return m.ai_state; }

// A negative peer id means the monster has no target. Callers test the result for null before
// using it, and the shared pointer they hold keeps the connection object alive for the rest of the
// turn.
std::shared_ptr<ClientConnection> target_connection(const MapInstance& instance,
                                                    const ServerMonster& m) {
  if (m.current_target_peer_id < 0)
    return nullptr;
  return instance.players.get(m.current_target_peer_id);
}

// The monster's own claim on a tile does not block it, because the holder is compared with
// self_id. A protection-zone tile is refused first, whether or not somebody stands on it.
bool blocked_tile(const MapInstance& instance, const OccupancyGrid& occupied, Vector2i tile,
                  std::int64_t self_id) {
  if (instance.is_protection_zone(tile))
    return true;
  const std::int64_t* holder = occupied.find(tile);
  return holder && *holder != self_id;
}

// What a surround choice is given: the floor's occupants with every protection-zone tile
// claimed. The choice reads only the eight tiles around the target, so on the fast path only
// those are copied (the same tiles and the same rounding as the choice).
const OccupancyMap& surround_claims(const MapInstance& instance, const OccupancyGrid& occupied,
                                    Vector2 target) {
  // The map is reused between calls on the same thread and handed out by reference, so the result
  // is valid until the next call on that thread. A caller must finish with it, or copy it, before
  // asking again.
  static thread_local OccupancyMap claimed;
  claimed.clear();
  if (!MorkaAStarGrid2D::fast_path()) {
    // The slow path copies the whole grid and then overwrites the protection-zone tiles, so -1
    // replaces a real occupant there. The fast path keeps the same precedence by testing the zone
    // before the occupant.
    claimed = occupied.to_map();
    for (const Vector2i& pz : instance.protection_tiles)
      claimed[pz] = -1;
    return claimed;
  }
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      // Rounding down matters for negative coordinates: half a tile left of the origin is tile -1,
      // while a plain cast would truncate it to tile 0 and read the wrong neighbour.
      const double fx = std::floor((static_cast<double>(target.x) + dx * TILE) / TILE);
      const double fy = std::floor((static_cast<double>(target.y) + dy * TILE) / TILE);
      // The target's own tile is skipped. The negated comparisons also reject NaN, which fails
      // every ordered comparison, and the 1e9 bound keeps the casts below inside the 32-bit range.
      if ((dx == 0 && dy == 0) || !(std::abs(fx) < 1e9) || !(std::abs(fy) < 1e9))
        continue;
      const Vector2i tile{static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy)};
      if (instance.protection_tiles.count(tile)) {
        claimed[tile] = -1;
      } else if (const std::int64_t* holder = occupied.find(tile)) {
        claimed[tile] = *holder;
      }
    }
  }
  return claimed;
}

void broadcast(World& world, const ServerMonster& m, std::string_view type, Dictionary payload) {
  world.broadcast(type, std::move(payload), m.map_id);
}

// Builds text for the debug log and has no effect on behaviour. The distances are printed without
// decimals, so a leash of 64.0 exceeded at 64.4 reads as "64 > 64" although the comparison was
// made on the full values.
std::string describe_transition_reason(const ServerMonster& m, State new_state,
                                       double distance_to_target, double distance_to_spawn,
                                       bool target_detectable_now, bool target_tile_adjacent) {
  char buf[160];
  switch (new_state) {
  case State::IDLE:
    return m.current_target_peer_id < 0 ? "arrived home" : "target lost";
  case State::WANDER:
    return "no target detectable, patrolling";
  case State::CHASE:
    std::snprintf(buf, sizeof buf, "player within chase_range (%.0f <= %.0f)", distance_to_target,
                  m.data.chase_range);
    return buf;
  case State::ATTACK:
    std::snprintf(buf, sizeof buf, "adjacent and in attack_range (%.0f <= %.0f, tile_adjacent=%s)",
                  distance_to_target, m.data.attack_range, target_tile_adjacent ? "true" : "false");
    return buf;
  case State::RETURN_HOME:
    // Two causes lead home, and they are told apart by whether the target can still be detected.
    // If it can, the leash is named, with its numbers.
    if (!target_detectable_now)
      return "target lost, leash exceeded, or out of chase_range";
    std::snprintf(buf, sizeof buf, "leash exceeded (%.0f > %.0f from spawn)", distance_to_spawn,
                  m.leash_distance);
    return buf;
  case State::FLEE:
    return "hp dropped below flee_hp_percent";
  default:
    return "n/a";
  }
}

// A supporter who is a knight throws at a monster that turns to flee from it, as if the
// player had cast it: every check of the cast applies and its reply goes to nobody.
void supporter_throw(World& world, ServerMonster& monster, ClientConnection& target,
                     Scheduler* scheduler) {
  // The scheduler is optional for a monster's turn, but the cast takes it by reference, so without
  // one there is no throw.
  if (!scheduler || !target.session)
    return;
  if (!SupporterSystem::is_supporter(target.session->supporter_expires_at,
                                     Clock::unix_seconds_int())) {
    return;
  }
  SpellManager::handle_cast_spell(
      world, target, Dictionary{{"spell_name", "Throwing Weapon"}, {"target_id", monster.id}},
      *scheduler);
}

// Damage from a monster's hit or ultimate lands on a player: blocks, logout, training, messages.
void land_hit_on_player(World& world, const ServerMonster& m, ClientConnection& target,
                        std::int64_t raw, std::int64_t final_damage, bool trains_shielding,
                        std::int64_t now_ms, Scheduler* scheduler) {
  // The caller must already have applied the damage and must pass a connection whose session and
  // entity are set, since both are dereferenced unchecked. raw is the amount before DamageSystem
  // handled it and final_damage the amount after.
  PlayerSession& session = *target.session;
  PlayerEntity& player = *session.entity;
  // Set even when nothing got through, so a missed or fully absorbed attack still counts as combat
  // activity.
  session.last_combat_activity_ms = now_ms;
  // The block trigger and the cancelling of a pending logout need real damage. An attack that ends
  // at 0 leaves a logout running.
  if (final_damage > 0) {
    CombatStrikes::trigger_pve_block(world, session, now_ms);
    LogoutManager::cancel_pending_on_damage(world, target, scheduler);
  }
  // Blocking is trained whenever something struck the shield, even when armour took it all.
  if (trains_shielding && raw > 0 && SkillSystem::has_shield_equipped(player.equipment)) {
    // The test is on raw: raw 12 with final_damage 0 trains, a roll of 0 does not. An ultimate
    // passes trains_shielding as false and so does not train either.
    SkillSystem::add_skill_exp(player, "shielding", SkillSystem::EXP_PER_BLOCK,
                               SkillSystem::vocation_multiplier(player.vocation, "shielding"));
    PlayerStatePushes::skills(world, target);
  }
  // The whole floor learns that an attack took place, and "hit" follows the final damage, so a
  // blow that was fully absorbed is shown as no hit. The exact numbers go to the struck player
  // alone, in the next message.
  broadcast(world, m, NetworkProtocol::ENTITY_ATTACK,
            Dictionary{{"attacker_id", m.id},
                       {"target_id", session.entity_id},
                       {"hit", final_damage > 0}});
  world.push_to(target.peer_id, NetworkProtocol::MONSTER_ATTACK_RESULT,
                Dictionary{{"monster_id", m.id},
                           {"damage", final_damage},
                           {"player_hp", player.hp},
                           {"player_max_hp", player.max_hp}});
  if (final_damage > 0) {
    // The new health is announced before the death, so clients see the health drop first and then
    // PLAYER_DIED. An open trade is cancelled last, once the death is known.
    CombatBroadcasts::entity_damaged(world, session.entity_id, player, m.map_id);
    if (player.is_dead()) {
      broadcast(world, m, NetworkProtocol::PLAYER_DIED,
                Dictionary{{"entity_id", session.entity_id}});
      TradeManager::cancel_open_trade_on_death(world, session.entity_id);
    }
  }
}

} // namespace

// The cheap tests come first, and the line-of-sight check runs only for a living player within
// range. The range limit is inclusive: a player at exactly sight_range can still be detected.
bool WorldTick::_is_detectable(const MapInstance& instance, const ServerMonster& monster,
                               const ClientConnection& connection, std::int64_t now_ms) {
  if (!connection.session || !connection.session->entity)
    return false;
  const PlayerSession& s = *connection.session;
  if (s.entity->is_dead())
    return false;
  if (distance(monster.position, s.position) > monster.data.sight_range)
    return false;
  if (!LineOfSightSystem::has_line_of_sight(monster.position, s.position, instance.movement_grid)) {
    return false;
  }
  if (instance.is_protection_zone(MovementSystem::world_to_tile(s.position)))
    return false;
  // Protection needs both the flag and an unexpired time. At the very millisecond of expiry the
  // player becomes detectable, even if the flag is still set.
  if (s.login_protected && now_ms < s.login_protect_expires_at_ms)
    return false;
  return true;
}

void WorldTick::_refresh_target(const MapInstance& instance, ServerMonster& monster,
                                std::int64_t now_ms) {
  // A challenged monster keeps the target it has: returning here leaves the id untouched until the
  // challenge has run out.
  if (!monster.data.can_target_players || monster.is_challenged(now_ms))
    return;
  static thread_local std::vector<AiSystem::TargetCandidate> candidates; // kept between turns
  candidates.clear();
  for (const auto& [peer, c] : instance.players) {
    if (!c || !_is_detectable(instance, monster, *c, now_ms))
      continue;
    AiSystem::TargetCandidate t;
    t.peer_id = peer;
    t.position = c->session->position;
    t.hp = c->session->entity->hp;
    // Damage is looked up by entity id while the target itself is stored by peer id, so the two
    // must not be swapped here.
    t.damage_dealt = monster.damage_by_player.get(c->session->entity_id);
    candidates.push_back(t);
  }
  // One roll from 1 to 100 picks the strategy from the three weights. It is made anew at each
  // refresh, so the same monster may favour the nearest player now and the one who hurt it most
  // next time.
  AiSystem::TargetStrategy strategy = AiSystem::roll_target_strategy(
      Rng::randi_range(1, 100), monster.data.target_weight_nearest,
      monster.data.target_weight_health, monster.data.target_weight_damage);
  std::optional<AiSystem::TargetCandidate> chosen =
      AiSystem::select_target(candidates, monster.position, monster.spawn_position, strategy,
                              Rng::randi_range(0, std::numeric_limits<std::uint32_t>::max()));
  // With no candidate the old target id stays as it is. _tick_monster clears it later in the turn
  // if the target cannot be detected and the monster is not fighting.
  if (!chosen)
    return;
  const bool has_target = monster.current_target_peer_id >= 0;
  // A monster that may not retarget still takes a first target. It then holds it until the id is
  // cleared to -1.
  if (!monster.data.can_retarget && has_target)
    return;
  if (!AiSystem::can_switch_target(monster.current_target_peer_id, chosen->peer_id, now_ms,
                                   monster._next_target_switch_ms)) {
    return;
  }
  // Choosing the same player again ends here, before the cooldown is restarted, so repeated
  // refreshes do not postpone a later switch.
  if (chosen->peer_id == monster.current_target_peer_id)
    return;
  // The chance roll guards changes only. A monster without a target takes the chosen one without
  // rolling.
  if (has_target && !AiSystem::should_change_target(Rng::randi_range(1, 100),
                                                    monster.data.change_target_chance_percent)) {
    return;
  }
  monster.current_target_peer_id = static_cast<int>(chosen->peer_id);
  // The cooldown also starts with a first target. With 2.5 s, the next switch time is 2500 ms from
  // now.
  monster._next_target_switch_ms = now_ms + whole_ms(monster.data.target_switch_cooldown_sec);
}

// Only a tile taken or protected at the moment of stepping gives true. A step still under way, no
// speed, no path and a completed step all give false, and the chase code relies on this by
// clearing its blocked timer on false.
bool WorldTick::_step_toward(MapInstance& instance, ServerMonster& monster, Vector2 move_target,
                             double speed, std::int64_t now_ms, OccupancyGrid& occupied_tiles) {
  // Written as a negation so that a NaN speed is refused along with zero and negative ones.
  if (is_step_in_progress(monster, now_ms) || !(speed > 0.0))
    return false;
  // The goal may drift a little without a new search: a shift of exactly 32.0 units keeps the
  // cached path, anything beyond it forces a new one. The comparison is with the goal of the last
  // search, so small shifts add up.
  const bool goal_moved =
      !monster._path_target || distance(*monster._path_target, move_target) > PATH_RECALC_DISTANCE;
  // An empty path does not wait for the timer, so it is searched for again on the next turn that
  // gets this far.
  if (monster._cached_path.empty() || goal_moved || now_ms >= monster._next_path_recalc_ms) {
    ProfileScope scope("Pathfinding");
    monster._cached_path = Occupancy::find_path_dynamic(
        monster.position, move_target, instance.movement_grid, occupied_tiles, monster.id);
    monster._path_target = move_target;
    monster._next_path_recalc_ms = now_ms + PATH_RECALC_INTERVAL_MS;
  }
  if (monster._cached_path.empty())
    return false;
  // Copied, not referenced, because the front element is erased before the step is committed.
  const Vector2 next = monster._cached_path.front();
  const Vector2i tile = MovementSystem::world_to_tile(next);
  // The path may be some turns old and others have moved since, so its next tile is checked again
  // against the present occupants.
  if (blocked_tile(instance, occupied_tiles, tile, monster.id)) {
    // Moving the deadline to now makes the next turn search afresh around the obstacle instead of
    // waiting out the interval.
    monster._next_path_recalc_ms = now_ms;
    return true;
  }
  // The claim is entered at once, so a monster whose turn comes later with the same grid finds the
  // tile taken. Without it two could step onto one tile in the same tick.
  occupied_tiles.set(tile, monster.id);
  monster._cached_path.erase(monster._cached_path.begin());
  commit_step(monster, next, now_ms, speed);
  return false;
}

void WorldTick::_step_wander(MapInstance& instance, ServerMonster& monster, double speed,
                             std::int64_t now_ms, OccupancyGrid& occupied_tiles) {
  if (is_step_in_progress(monster, now_ms) || !(speed > 0.0))
    return;
  const Vector2i here = MovementSystem::world_to_tile(monster.position);
  // Each component is rounded to a whole tile offset, so a diagonal direction moves on both axes:
  // from (10, 5), a direction of (0.71, -0.71) leads to (11, 4).
  const Vector2i tile{here.x + static_cast<int>(std::lround(monster.wander_direction.x)),
                      here.y + static_cast<int>(std::lround(monster.wander_direction.y))};
  if (!instance.movement_grid.is_walkable(tile) ||
      blocked_tile(instance, occupied_tiles, tile, monster.id)) {
    // A zero direction makes the monster stand until the next wander pick, instead of pushing at
    // the same obstacle each turn.
    monster.wander_direction = Vector2{};
    return;
  }
  occupied_tiles.set(tile, monster.id);
  commit_step(monster, MovementSystem::tile_to_world_center(tile), now_ms, speed);
}

// The connection must have a session and an entity. The cooldown starts whether or not the roll
// hits, so a miss costs the monster its full attack interval.
bool WorldTick::_attack_player(World& world, ServerMonster& monster, ClientConnection& connection,
                               std::int64_t now_ms, Scheduler* scheduler) {
  PlayerEntity& player = *connection.session->entity;
  const std::int64_t raw = CombatSystem::roll_monster_attack(
      monster.data.hit_chance, monster.data.min_damage, monster.data.max_damage);
  const std::int64_t final_damage = DamageSystem::apply_to_player(player, raw);
  monster._next_attack_ready_ms = now_ms + whole_ms(monster.data.attack_interval_sec);
  land_hit_on_player(world, monster, connection, raw, final_damage, true, now_ms, scheduler);
  return final_damage > 0;
}

void WorldTick::_monster_cast_ultimate(World& world, ServerMonster& monster,
                                       ClientConnection& connection, std::int64_t now_ms,
                                       Scheduler* scheduler) {
  PlayerEntity& player = *connection.session->entity;
  std::shared_ptr<const SpellData> spell =
      SpellSystem::instance().get_spell("Ultimate Fire Explosion");
  // If the spell is not available, the monster's ordinary damage range is used, so the ultimate
  // still lands.
  const std::int64_t raw = spell
                               ? spell->roll_damage(0, 0, 0)
                               : Rng::randi_range(monster.data.min_damage, monster.data.max_damage);
  const std::int64_t final_damage = DamageSystem::apply_to_player(player, raw);
  monster._next_attack_ready_ms = now_ms + whole_ms(monster.data.attack_interval_sec);
  // The effect is sent before the damage messages, so clients can show the explosion ahead of its
  // result.
  broadcast(world, monster, NetworkProtocol::ENTITY_SPELL_EFFECT,
            Dictionary{{"caster_id", monster.id},
                       {"position", monster.position},
                       {"spell_name", "Ultimate Fire Explosion"}});
  land_hit_on_player(world, monster, connection, raw, final_damage, false, now_ms, scheduler);
}

void WorldTick::_monster_self_heal(World& world, ServerMonster& monster, std::int64_t now_ms) {
  MonsterEntity& e = *monster.entity;
  // Healing is capped at the maximum: 90 of 100 plus 25 gives 100.
  e.hp = std::min(e.hp + static_cast<double>(monster.data.heal_amount), e.max_hp);
  // A heal uses up the attack slot, so the monster cannot strike again until the interval has
  // passed.
  monster._next_attack_ready_ms = now_ms + whole_ms(monster.data.attack_interval_sec);
  CombatBroadcasts::entity_damaged(world, monster.id, e, monster.map_id);
}

// The order of the steps matters. The target is observed once, after the refresh, and the same
// distances feed the decision, the log text and the clean-up of the target. Movement comes last,
// so the decision rests on where the monster stood at the start of its turn. The scheduler may be
// null.
void WorldTick::_tick_monster(World& world, MapInstance& instance, ServerMonster& monster,
                              double delta, std::int64_t now_ms, OccupancyGrid& occupied_tiles,
                              Scheduler* scheduler) {
  // 1. Sleep while nobody is near.
  if (now_ms < monster._next_awareness_check_ms)
    return;
  if (!_any_player_within_range(instance, monster.position, monster.data.sight_range)) {
    // A sleeping monster skips its whole turn, conditions and state changes included. If nobody is
    // near at 5000 ms, it looks again at 6000 ms, so it can notice an arriving player up to a
    // second late.
    monster._next_awareness_check_ms = now_ms + whole_ms(AWARENESS_CHECK_INTERVAL_SEC);
    return;
  }
  // While awake, the deadline is kept at the present time, so the range check runs again on the
  // next turn.
  monster._next_awareness_check_ms = now_ms;

  // 2. Conditions (nothing puts one on a monster yet; their effects are honoured).
  ConditionSystem::tick(*monster.entity, delta);

  // 3. Target refresh.
  if (now_ms >= monster._next_search_ms) {
    _refresh_target(instance, monster, now_ms);
    // The refresh runs at most once in 300 ms. Between refreshes the stored target is used, but
    // whether it can be detected is worked out anew each turn.
    monster._next_search_ms = now_ms + whole_ms(SEARCH_INTERVAL_SEC);
  }

  // 4. Observe.
  std::shared_ptr<ClientConnection> target = target_connection(instance, monster);
  // An undetectable target counts as infinitely far and not adjacent, so the decision cannot act
  // on a position the monster does not perceive. The pointer itself stays set and is still used
  // further down.
  const bool detectable = target && _is_detectable(instance, monster, *target, now_ms);
  const double distance_to_target =
      detectable ? distance(monster.position, target->session->position) : AiSystem::INF;
  const double distance_to_spawn = distance(monster.position, monster.spawn_position);
  const bool adjacent = detectable && AiSystem::is_tile_adjacent(
                                          MovementSystem::world_to_tile(monster.position),
                                          MovementSystem::world_to_tile(target->session->position));
  // Monsters with the SPELL pattern may attack from a distance; the others are required to stand
  // on a neighbouring tile.
  const bool needs_adjacency = monster.data.attack_pattern != MonsterData::AttackPattern::SPELL;

  // 5. Decide.
  const State old_state = state_of(monster);
  AiSystem::DecisionInputs in;
  in.current_state = old_state;
  in.hp = monster.entity->hp;
  in.max_hp = monster.entity->max_hp;
  in.distance_to_target = distance_to_target;
  in.distance_to_spawn = distance_to_spawn;
  in.sight_range = monster.data.sight_range;
  in.attack_range = monster.data.attack_range;
  in.max_wander_radius = monster.max_wander_radius;
  in.flee_hp_percent = monster.data.flee_hp_percent;
  in.leash_distance = monster.leash_distance;
  in.can_flee = monster.data.can_flee;
  in.target_tile_adjacent = adjacent;
  in.chase_range = monster.data.chase_range;
  in.requires_tile_adjacency = needs_adjacency;
  in.challenge_active = monster.is_challenged(now_ms);
  const State new_state = AiSystem::decide_state(in);
  monster.ai_state = new_state;

  // 6. Speed under conditions.
  const double speed = monster.data.speed * ConditionSystem::get_speed_multiplier(*monster.entity);

  // 7. A supporter's knight throws at a monster that starts to flee from it.
  if (new_state == State::FLEE && old_state != State::FLEE && target) {
    supporter_throw(world, monster, *target, scheduler);
    // The throw may have killed it: a removed monster takes no further part in the tick.
    if (!instance.monsters.get(monster.id))
      return;
  }

  // 8. Drop a target it can no longer see unless it is still fighting.
  if (new_state != State::CHASE && new_state != State::ATTACK &&
      monster.current_target_peer_id >= 0 && !detectable) {
    // Done before the announcement and the action. The local target pointer is not cleared with
    // the id, so a retreat later in this turn can still use that player's position.
    monster.current_target_peer_id = -1;
  }

  // 9. Announce a change of state.
  if (new_state != old_state) {
    // The level is tested first so that the text is not built when debug output is off.
    if (Log::debug_enabled()) {
      Log::debug("[AI] Monster " + std::to_string(monster.id) + ": " +
                 std::string(AiSystem::state_name(old_state)) + " -> " +
                 std::string(AiSystem::state_name(new_state)) + " (reason: " +
                 describe_transition_reason(monster, new_state, distance_to_target,
                                            distance_to_spawn, detectable, adjacent) +
                 ")");
    }
    const bool fighting = new_state == State::CHASE || new_state == State::ATTACK;
    // Clients are given a target only while the monster chases or attacks. A fleeing monster may
    // still hold a peer id, but -1 is sent for it.
    broadcast(world, monster, NetworkProtocol::ENTITY_TARGET,
              Dictionary{{"entity_id", monster.id},
                         {"target_id", fighting ? monster.current_target_peer_id : -1}});
  }

  // 10. Act.
  const Vector2 before = monster.position;
  switch (new_state) {
  case State::CHASE: {
    if (!monster.data.can_walk || !target)
      break;
    const Vector2 target_pos = target->session->position;
    bool still_free = false, still_near = false;
    if (monster.has_surround_tile) {
      const std::int64_t* holder = occupied_tiles.find(monster.surround_tile);
      // The monster's own claim counts as free. Otherwise, once it had arrived, it would see its
      // tile as taken and look for another.
      still_free = !holder || *holder == monster.id;
      // Measured from the tile's centre to where the target stands now: 48.0 units is still near,
      // anything more means the player has walked away from the tile.
      still_near = distance(MovementSystem::tile_to_world_center(monster.surround_tile),
                            target_pos) <= SURROUND_TILE_STALE_DISTANCE;
    }
    if (AiSystem::needs_new_surround_tile(monster.has_surround_tile,
                                          monster.surround_target_peer_id,
                                          monster.current_target_peer_id, still_free, still_near)) {
      // The returned map belongs to the helper and is overwritten by its next call, so it is used
      // right away.
      const OccupancyMap& claimed = surround_claims(instance, occupied_tiles, target_pos);
      SurroundChoice choice = TargetSystem::choose_surround_tile(
          monster.position, target_pos, TILE, claimed, &instance.movement_grid, monster.id,
          monster._stuck_excluded_tile);
      // The exclusion lasts for a single choice. The tile may be picked again later, when whoever
      // blocked the way may have gone.
      monster._stuck_excluded_tile = TargetSystem::NO_TILE;
      if (choice.position) {
        monster.surround_tile = MovementSystem::world_to_tile(*choice.position);
        monster.has_surround_tile = true;
        // Remembering whom the tile was chosen for lets the check above notice a change of target.
        monster.surround_target_peer_id = monster.current_target_peer_id;
      } else {
        monster.has_surround_tile = false;
      }
    }
    if (!monster.has_surround_tile)
      break;
    const bool blocked =
        _step_toward(instance, monster, MovementSystem::tile_to_world_center(monster.surround_tile),
                     speed, now_ms, occupied_tiles);
    // The timer measures an unbroken wait. Blocked first at 10000 ms and on each turn after that,
    // the monster gives up its tile at 11200 ms; a single unblocked turn in between starts the
    // count over.
    if (!blocked) {
      monster._blocked_since_ms = -1;
    } else if (monster._blocked_since_ms < 0) {
      monster._blocked_since_ms = now_ms;
    } else if (now_ms - monster._blocked_since_ms >= STUCK_TIMEOUT_MS) {
      monster.has_surround_tile = false;
      // Clearing the flag leaves the coordinates in surround_tile, so they can still be copied
      // here and kept out of the next choice.
      monster._stuck_excluded_tile = monster.surround_tile;
      monster._blocked_since_ms = -1;
    }
    break;
  }
  case State::FLEE:
  case State::RETURN_HOME: {
    if (!monster.data.can_walk)
      break;
    // RETURN_HOME can be reached without a target, so the spawn point stands in for the player's
    // position and nothing null is dereferenced.
    const Vector2 from = target ? target->session->position : monster.spawn_position;
    const Vector2 goal =
        AiSystem::decide_move_target(new_state, monster.position, from, monster.spawn_position);
    // The result is ignored: the stuck timeout belongs to the chase and its surround tile. A
    // blocked retreat just searches for a new path next turn.
    _step_toward(instance, monster, goal, speed, now_ms, occupied_tiles);
    break;
  }
  case State::WANDER: {
    if (!monster.data.can_walk)
      break;
    // The direction is kept until the next pick, so the monster may take several steps the same
    // way. With limits of 1.5 and 3.0 s, the next pick comes 1500 to 3000 ms later.
    if (now_ms >= monster._next_wander_pick_ms) {
      monster.wander_direction = AiSystem::pick_wander_direction(
          monster.position, monster.spawn_position, monster.max_wander_radius, TILE);
      const double lo = monster.data.walk_interval_min_sec;
      const double hi = monster.data.walk_interval_max_sec;
      monster._next_wander_pick_ms = now_ms + Rng::randi_range(whole_ms(lo), whole_ms(hi));
    }
    if (monster.wander_direction.x != 0.0f || monster.wander_direction.y != 0.0f) {
      _step_wander(instance, monster, speed, now_ms, occupied_tiles);
    }
    break;
  }
  case State::ATTACK: {
    // While the cooldown runs or a condition forbids acting, the turn passes without a roll and
    // the cooldown is not restarted, so the monster acts on the first turn it can.
    if (!target || !AiSystem::can_attack_now(now_ms, monster._next_attack_ready_ms) ||
        !ConditionSystem::can_act(*monster.entity)) {
      break;
    }
    ProfileScope scope("CombatSystem");
    const MonsterEntity& e = *monster.entity;
    // One action is taken per interval, tried in order: heal, ultimate, ordinary attack. Health is
    // tested first, so an unhurt monster makes no heal roll. For a hurt one with chances of 20 and
    // 10, the ultimate comes up in 80% of 10%, that is 8% of its actions.
    if (monster.data.can_heal && e.hp < e.max_hp &&
        Rng::chance_percent(monster.data.heal_chance_percent)) {
      _monster_self_heal(world, monster, now_ms);
    } else if (monster.data.can_cast_ultimate &&
               Rng::chance_percent(monster.data.ultimate_chance_percent)) {
      _monster_cast_ultimate(world, monster, *target, now_ms, scheduler);
    } else {
      _attack_player(world, monster, *target, now_ms, scheduler);
      const bool spell_pattern = monster.data.attack_pattern == MonsterData::AttackPattern::SPELL;
      const double gfb = monster.data.gfb_chance_percent;
      // The effect is for show: the damage was already dealt by _attack_player, and the effect is
      // sent even if that attack missed. It is centred on the target, unlike the ultimate, which
      // is centred on the caster.
      if (spell_pattern || (gfb > 0.0 && Rng::chance_percent(gfb))) {
        broadcast(world, monster, NetworkProtocol::ENTITY_SPELL_EFFECT,
                  Dictionary{{"caster_id", monster.id},
                             {"position", target->session->position},
                             {"spell_name", "Fire Storm"}});
      }
    }
    break;
  }
  default:
    break;
  }

  // 11. Tell the floor where it went.
  if (!(monster.position == before)) {
    // commit_step set the ready time to now plus the step's length, so the difference gives that
    // length back: 400 ms left becomes 0.4 s. Clients receive the destination at once together
    // with the time the walk should take.
    const double duration =
        std::max(0.0, static_cast<double>(monster._next_step_ready_ms - now_ms) / 1000.0);
    broadcast(world, monster, NetworkProtocol::ENTITY_MOVED,
              Dictionary{{"entity_id", monster.id},
                         {"position", monster.position},
                         {"duration", duration}});
  }
}

} // namespace kasdor
