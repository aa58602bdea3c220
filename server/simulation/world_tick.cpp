/*
 * Advances the world by one step: due scheduler work first, then the floors with players on them,
 * then trades and parties. On a floor the monsters take their turns before the players, and both
 * work on one occupancy grid, so a step taken earlier in the tick blocks the tile for those who
 * come later. A player's turn runs conditions, walking, the interest sweep, regeneration and the
 * timed states in a set order. Results are queued in the world as messages.
 */
#include "server/simulation/world_tick.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "server/diagnostics/performance_profiler.hpp"
#include "server/entities/player_session.hpp"
#include "server/entities/server_monster.hpp"
#include "server/entities/server_npc.hpp"
#include "server/managers/hunt_helper_manager.hpp"
#include "server/managers/party_manager.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/managers/trade_manager.hpp"
#include "server/managers/training_manager.hpp"
#include "server/services/appearance_broadcasts.hpp"
#include "server/services/combat_broadcasts.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/services/world_sync_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/occupancy.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/systems/condition_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/quest_system.hpp"
#include "shared/systems/regen_system.hpp"
#include "shared/systems/stamina_system.hpp"
#include "shared/systems/supporter_system.hpp"

namespace kasdor {

double WorldTick::step_duration(Vector2 from, Vector2 to, double speed) {
  return MovementSystem::get_step_duration(from, to, speed);
}

void WorldTick::tick(World& world, Scheduler& scheduler, double delta) {
  ProfileScope scope("WorldTick");
  scheduler.advance(delta);

  // Both clocks are read once for the whole tick, so deadlines on all floors are tested against
  // the same moment.
  const std::int64_t now_ms = Clock::now_ms();
  const double now_unix = Clock::unix_seconds();

  for (const std::string& floor_id : world.map_instances.keys()) {
    auto instance = world.get_map_instance(floor_id);
    // A floor without players stands completely still; a ghost counts as a player.
    if (!instance || instance->players.empty())
      continue;
    const std::int64_t started_usec = Clock::now_usec();
    const int awake = tick_floor(world, *instance, scheduler, delta, now_ms, now_unix);
    // Whole milliseconds, rounded down: 25900 microseconds count as 25.
    note_floor_time(*instance, (Clock::now_usec() - started_usec) / 1000, awake, now_ms);
  }

  TradeManager::tick_active_trades(world, now_ms);
  PartyManager::tick_party_activity(world);
}

void WorldTick::note_floor_time(MapInstance& instance, std::int64_t elapsed_ms, int awake_monsters,
                                std::int64_t now_ms) {
  if (elapsed_ms <= TICK_BUDGET_MS)
    return;
  // An unset time means the floor has not warned yet, so its first slow tick is logged at once.
  // Each floor keeps its own time, so one slow floor does not silence another.
  if (instance._last_budget_warning_ms &&
      now_ms - *instance._last_budget_warning_ms < BUDGET_WARNING_INTERVAL_MS) {
    return;
  }
  instance._last_budget_warning_ms = now_ms;
  Log::warn("WorldTick: floor '" + instance.floor_id + "' took " + std::to_string(elapsed_ms) +
            " ms for one tick (budget " + std::to_string(TICK_BUDGET_MS) + " ms) with " +
            std::to_string(awake_monsters) + " monsters awake.");
}

int WorldTick::tick_floor(World& world, MapInstance& instance, Scheduler& scheduler, double delta,
                          std::int64_t now_ms, double now_unix) {
  int awake = 0;
  // The monster pass is measured with the occupancy map that it builds first.
  std::optional<ProfileScope> monster_pass(std::in_place, "AiSystem");
  // Laid out anew for this tick and passed to both loops below. The players' walk also writes to
  // it.
  OccupancyGrid& occupied = Occupancy::lay_out(instance);
  // Walk a snapshot of ids: a turn may remove monsters (its own included).
  for (std::int64_t id : instance.monsters.keys()) {
    std::shared_ptr<ServerMonster> monster = instance.monsters.get(id);
    if (!monster)
      continue;
    _tick_monster(world, instance, *monster, delta, now_ms, occupied, &scheduler);
    // A sleeping monster has just put its next look a second ahead.
    awake += monster->_next_awareness_check_ms <= now_ms;
  }
  // Ends the monster measurement here, so that the player loop is not counted in it.
  monster_pass.reset();
  ProfileScope scope("PlayerTick");
  for (int peer : instance.players.keys()) {
    std::shared_ptr<ClientConnection> connection = instance.players.get(peer);
    // Left the floor or the world earlier in this loop.
    if (!connection || !connection->session)
      continue;
    tick_player(world, instance, *connection, scheduler, occupied, delta, now_ms, now_unix);
  }
  return awake;
}

void WorldTick::tick_player(World& world, MapInstance& instance, ClientConnection& connection,
                            Scheduler& scheduler, OccupancyGrid& occupied, double delta,
                            std::int64_t now_ms, double now_unix) {
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;

  // Taken before the conditions run, so the trade is cancelled in the tick in which a condition
  // kills, and not again in each tick the player stays dead.
  const bool alive_before_conditions = !entity.is_dead();
  for (const ConditionEvent& event : ConditionSystem::tick(entity, delta)) {
    // Every damage tick is told, one that dealt nothing too; an expiry is not.
    if (event.expired)
      continue;
    world.push_to(connection.peer_id, NetworkProtocol::CONDITION_TICK_RESULT,
                  Dictionary{{"condition_type", static_cast<std::int64_t>(event.type)},
                             {"damage", event.damage},
                             {"player_hp", entity.hp},
                             {"player_max_hp", entity.max_hp}});
  }
  if (alive_before_conditions && entity.is_dead())
    TradeManager::cancel_open_trade_on_death(world, session.entity_id);

  // Walking comes before the sweep, so that range is measured from the new position.
  walk(world, instance, connection, occupied, now_ms);

  WorldSyncService::run_interest_sweep(world, connection, instance, now_ms);

  TrainingManager::tick_player(world, connection, instance, delta, now_ms);

  if (RegenSystem::tick(entity, session.regen_accum, delta)) {
    PlayerStatePushes::stats(world, connection);
  }

  // take_push is asked only when the stamina tick reports true, because of the short circuit; it
  // then decides whether the client is told.
  if (StaminaSystem::tick(entity, session.last_valid_hit_dealt_ms, session.last_combat_activity_ms,
                          now_ms, delta) &&
      StaminaSystem::take_push(entity, session.last_stamina_pushed_minutes,
                               session.last_stamina_pushed_bonus_active)) {
    PlayerStatePushes::stamina(world, connection);
  }

  if (PlayerStateSystem::tick_pz_block(session, entity, now_ms)) {
    CombatBroadcasts::combat_state(world, session);
  }
  // The result is kept until the ghost check is done, so a ghost released in this tick leaves
  // without this last combat state message.
  const bool pvp_block_ended = PlayerStateSystem::tick_pz_block_pvp(session, entity, now_ms);
  if (session.is_ghost && PlayerStateSystem::can_logout(entity, session, now_ms)) {
    // The ghost leaves the world as a player who may leave at once does: its friends and the
    // other players hear of it.
    PresenceManager::leave_world(world, connection, &scheduler,
                                 PresenceManager::Departure::GHOST_RELEASED);
    // The player has left the world, so the rest of the turn must not run for this connection.
    return;
  }
  if (pvp_block_ended)
    CombatBroadcasts::combat_state(world, session);
  if (PlayerStateSystem::tick_pk_white(session, entity, now_ms)) {
    CombatBroadcasts::combat_state(world, session);
  }
  if (PlayerStateSystem::tick_skull_expiry(entity, now_unix)) {
    CombatBroadcasts::combat_state(world, session);
  }
  if (PlayerStateSystem::tick_login_protect(session, now_ms)) {
    CombatBroadcasts::login_protect_state(world, session, false);
  }
  const auto now_unix_whole = static_cast<std::int64_t>(now_unix);
  if (SupporterSystem::tick_expiry(session, now_unix_whole)) {
    AppearanceBroadcasts::supporter_state(world, session, false);
  }
  HuntHelperManager::tick(world, connection, instance, now_ms, now_unix_whole, scheduler);
}

// Takes at most one step along the stored path per call. A path may come with a target, and is
// then recalculated from time to time, or without one, and is then followed as it stands.
void WorldTick::walk(World& world, MapInstance& instance, ClientConnection& connection,
                     OccupancyGrid& occupied, std::int64_t now_ms) {
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;

  // The dead do not walk: a walk stored before death would otherwise carry the body on.
  if (entity.is_dead()) {
    session._cached_path.clear();
    session._path_target.reset();
    session._blocked_step_streak = 0;
    return;
  }
  const double speed = entity.speed * ConditionSystem::get_speed_multiplier(entity);
  if (is_step_in_progress(session, now_ms))
    return;
  if (session._cached_path.empty() && !session._path_target)
    return;
  // Written as a negated comparison so that a speed that is not a number stops the walk too.
  if (!(speed > 0.0))
    return; // frozen: the walk resumes when the speed returns

  if (session._path_target &&
      (session._cached_path.empty() || now_ms >= session._next_path_recalc_ms)) {
    ProfileScope scope("Pathfinding");
    session._cached_path =
        Occupancy::find_path_dynamic(session.position, *session._path_target,
                                     instance.movement_grid, occupied, session.entity_id);
    session._next_path_recalc_ms = now_ms + PATH_RECALC_INTERVAL_MS;
  }

  // The search found no way. Clearing the target makes this message go out once instead of at each
  // tick.
  if (session._cached_path.empty()) {
    session._path_target.reset();
    session._blocked_step_streak = 0;
    world.push_to(connection.peer_id, NetworkProtocol::MOVE_UNREACHABLE, Dictionary{});
    return;
  }

  const Vector2 next = session._cached_path.front();
  const Vector2i next_tile = MovementSystem::world_to_tile(next);
  const std::int64_t* holder = occupied.find(next_tile);
  // A tile held by the player's own id does not block.
  if (holder && *holder != session.entity_id) {
    if (++session._blocked_step_streak >= MAX_PLAYER_BLOCKED_ATTEMPTS) {
      session._blocked_step_streak = 0;
      session._cached_path.clear();
      session._path_target.reset();
      world.push_to(connection.peer_id, NetworkProtocol::MOVE_UNREACHABLE, Dictionary{});
    } else {
      // Makes the recalculation due at once, so with a target the next attempt looks for a way
      // around the holder. The streak counts such attempts in a row, and a free tile resets it.
      session._next_path_recalc_ms = now_ms;
    }
    return;
  }

  session._blocked_step_streak = 0;
  // Claims the tile now, so that players whose turn comes later in this tick find it taken.
  occupied.set(next_tile, session.entity_id);
  session._cached_path.erase(session._cached_path.begin());
  if (session._cached_path.empty())
    session._path_target.reset();
  const Vector2 before = session.position;
  const double duration = commit_step(session, next, now_ms, speed);
  // No change of position means there is nothing to announce, and zone and quest checks are
  // skipped.
  if (session.position == before)
    return;

  // A step refreshes this time as well as fighting; the stamina tick in tick_player reads it.
  session.last_combat_activity_ms = now_ms;
  world.broadcast(NetworkProtocol::ENTITY_MOVED,
                  Dictionary{{"entity_id", session.entity_id},
                             {"position", session.position},
                             {"duration", duration}},
                  session.map_id);
  // Needs the new position, as do the quest goals checked next.
  CombatBroadcasts::update_pz_state(world, connection, instance);
  Array events = QuestSystem::check_reach(entity, world.quest_definitions, session.position);
  if (!events.empty()) {
    world.push_to(connection.peer_id, NetworkProtocol::QUEST_EVENTS_PUSH,
                  Dictionary{{"quest_events", std::move(events)}});
  }
}

// Stops at the first player in range, with the edge counted as inside: an offset of 3 by 4 is
// within a radius of 5. Entries without a session are passed over.
bool WorldTick::_any_player_within_range(const MapInstance& instance, Vector2 position,
                                         double awareness_radius) {
  for (const auto& [peer, connection] : instance.players) {
    if (!connection || !connection->session)
      continue;
    const Vector2 p = connection->session->position;
    const double dx = static_cast<double>(p.x) - position.x;
    const double dy = static_cast<double>(p.y) - position.y;
    if (std::sqrt(dx * dx + dy * dy) <= awareness_radius)
      return true;
  }
  return false;
}

} // namespace kasdor
