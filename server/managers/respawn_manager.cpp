/*
 * Charges the price of a death in one shared step that two routes reach: a player asking to
 * respawn, and a dead character leaving the world. The respawn route then moves the player, saves
 * and pushes stats. The leaving route changes no location, so its caller places the character with
 * move_to_respawn_place. Penalties have to come before either move, since a dropped backpack lands
 * at the session's current position.
 */
#include "server/managers/respawn_manager.hpp"

#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/services/combat_broadcasts.hpp"
#include "server/services/persistence_service.hpp"
#include "server/services/player_state_pushes.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/scheduler.hpp"
#include "server/world/world.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/experience_system.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/player_state_system.hpp"
#include "shared/systems/stat_calculator.hpp"

namespace kasdor {

// Session and entity are dereferenced unchecked, so the caller must hold a connection with a
// character.
XpLossResult RespawnManager::apply_death_penalties(World& world, ClientConnection& connection,
                                                   Scheduler* scheduler) {
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;
  // A red or black skull drops the backpack where the player died; anyone may take it.
  const bool skull_drop = entity.combat_state == PlayerStateSystem::PK_RED ||
                          entity.combat_state == PlayerStateSystem::PK_BLACK;
  if (skull_drop && !entity.items.empty()) {
    const std::int64_t drop_id =
        world.add_ground_item(entity.items, 0, session.position, session.map_id, -1);
    if (scheduler != nullptr) {
      // The task keeps a reference to the world, which must outlive it. Without a scheduler no
      // removal is arranged here.
      scheduler->schedule_once(LOOT_DESPAWN_SEC,
                               [&world, drop_id] { world.remove_ground_item(drop_id); });
    }
    entity.items = Array{};
  }

  // The kill record is touched only after a death by a player, and the others are told only when
  // the reset reports a change.
  if (session.last_death_was_pvp && PlayerStateSystem::reset_pvp_kill_record(entity)) {
    CombatBroadcasts::combat_state(world, session);
  }
  session.last_death_was_pvp = false;

  XpLossResult loss = ExperienceSystem::lose_xp(entity, ExperienceSystem::death_loss(entity));

  // Losing experience can also lower the level, so the stats are derived again before health and
  // mana are filled from the new maximums.
  StatCalculator::recalculate(entity);
  // The combat state is read afresh because the kill record step has run since the skull was
  // checked for the drop.
  entity.hp = entity.combat_state == PlayerStateSystem::PK_BLACK ? 1.0 : entity.max_hp;
  entity.mana = entity.max_mana;
  return loss;
}

Dictionary RespawnManager::handle_respawn(World& world, ClientConnection& connection,
                                          const Dictionary& /*payload*/, Scheduler* scheduler) {
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;
  // Respawning alive would be a free heal and a teleport to town.
  if (entity.hp > 0)
    return RequestResult::refuse("not_dead");

  // Once health is above 0 again, a repeated request stops at the check above and is not charged
  // twice.
  const XpLossResult loss = apply_death_penalties(world, connection, scheduler);

  PresenceManager::move_player_to_floor(world, connection, World::DEFAULT_FLOOR_ID, Vector2{0, 0});
  // A failed save is only logged: the player stays respawned in memory and still gets an ok reply.
  if (!PersistenceService::save_character_record(world, session)) {
    Log::error("RespawnManager: '" + session.display_name + "' could not be saved after respawn");
  }
  PlayerStatePushes::stats(world, connection);

  std::shared_ptr<MapInstance> home = world.get_map_instance(World::DEFAULT_FLOOR_ID);
  return RequestResult::ok({{"new_xp", entity.xp},
                            {"new_max_xp", entity.max_xp},
                            {"new_level", entity.level},
                            {"xp_lost", loss.xp_lost},
                            {"de_leveled", loss.de_leveled},
                            {"old_level", loss.old_level},
                            {"map_id", World::DEFAULT_FLOOR_ID},
                            {"scene_path", home ? home->scene_path : std::string()},
                            {"position", Vector2{0, 0}},
                            {"items", entity.items}});
}

bool RespawnManager::apply_death_on_leaving(World& world, ClientConnection& connection,
                                            Scheduler* scheduler) {
  if (!connection.session->entity->is_dead())
    return false;
  // The loss figures are dropped here; the caller learns only that a death was settled.
  apply_death_penalties(world, connection, scheduler);
  return true;
}

void RespawnManager::move_to_respawn_place(PlayerSession& session) {
  session.map_id = World::DEFAULT_FLOOR_ID;
  session.position = MovementSystem::snap_to_tile_center(Vector2{0, 0});
  // A path left from the floor of death would lead nowhere sensible from the new place.
  session._cached_path.clear();
  session._path_target.reset();
}

} // namespace kasdor
