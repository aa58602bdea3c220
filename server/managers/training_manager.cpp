/*
 * Counts down a player's remaining training time while it stands on a training room tile, moves it
 * to the exit when the time runs out, and answers the two portals. The world tick drives the
 * countdown through tick_player, while portal requests only move the player. Both paths read the
 * entity's remaining time through TrainingSystem, and the session carries the tick and save
 * accumulators from one tick to the next.
 */
#include "server/managers/training_manager.hpp"

#include <string>

#include "platform/log.hpp"
#include "server/entities/player_session.hpp"
#include "server/managers/presence_manager.hpp"
#include "server/services/persistence_service.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/world.hpp"
#include "shared/data/training_data.hpp"
#include "shared/events/network_protocol.hpp"
#include "shared/events/request_result.hpp"
#include "shared/systems/movement_system.hpp"
#include "shared/systems/training_system.hpp"

namespace kasdor {

namespace {

void tell(World& world, const ClientConnection& connection, const char* text) {
  world.push_to(connection.peer_id, NetworkProtocol::SYSTEM_MESSAGE,
                Dictionary{{"text", text}, {"level", "system"}});
}

// Built once on first use, so the returned reference stays valid between calls.
const std::string& training_floor() {
  static const std::string id(TrainingData::FLOOR_ID);
  return id;
}

void move_to_exit(World& world, ClientConnection& connection) {
  PresenceManager::move_player_to_floor(world, connection, training_floor(),
                                        TrainingData::EXIT_POSITION);
}

void eject(World& world, ClientConnection& connection) {
  // Without the training floor the player cannot be moved; telling it every tick helps nobody.
  if (!world.get_map_instance(training_floor()))
    return;
  move_to_exit(world, connection);
  tell(world, connection, "Your training time has ended.");
}

} // namespace

void TrainingManager::tick_player(World& world, ClientConnection& connection, MapInstance& instance,
                                  double delta, std::int64_t) {
  PlayerSession& session = *connection.session;
  PlayerEntity& entity = *session.entity;
  if (!instance.is_training_room(MovementSystem::world_to_tile(session.position)))
    return;
  // A player already out of time is sent away before the countdown runs, so no update is pushed
  // for it.
  if (!TrainingSystem::has_training(entity)) {
    eject(world, connection);
    return;
  }
  // Read before the tick, which changes the counter in place; the difference is the time spent.
  const std::int64_t before = entity.training_seconds;
  if (!TrainingSystem::tick(entity, session.training_tick_accum, delta))
    return;
  world.push_to(connection.peer_id, NetworkProtocol::TRAINING_UPDATE,
                Dictionary{{"training_seconds", entity.training_seconds}});
  session.training_save_accum += static_cast<double>(before - entity.training_seconds);
  // Measures training seconds spent, not ticks: at one second per update, the sixtieth brings 59.0
  // to 60.0 and triggers the save.
  if (session.training_save_accum >= SAVE_INTERVAL_SEC) {
    // Cleared before the outcome is known, so a failed save is tried again only after another 60
    // spent seconds.
    session.training_save_accum = 0.0;
    if (!PersistenceService::save_character_record(world, session)) {
      Log::error("TrainingManager: '" + session.display_name +
                 "' could not be saved during training");
    }
  }
  // Tested again because this tick may have used up the last second; the client has then already
  // received the final count.
  if (!TrainingSystem::has_training(entity))
    eject(world, connection);
}

Dictionary TrainingManager::handle_portal_request(World& world, ClientConnection& connection,
                                                  bool is_entrance) {
  PlayerSession& session = *connection.session;
  if (is_entrance) {
    if (!TrainingSystem::has_training(*session.entity)) {
      tell(world, connection, "You dont have treiner hours left.");
      return RequestResult::refuse("no_training_hours");
    }
    if (!world.get_map_instance(training_floor())) {
      return RequestResult::refuse("floor_unavailable");
    }
    PresenceManager::move_player_to_floor(world, connection, training_floor(),
                                          TrainingData::ROOM_ENTRY_POSITION);
    return RequestResult::ok({{"reason", ""}});
  }
  // Leaving depends on the floor alone, so a player without training time can still use the exit.
  if (session.map_id != training_floor()) {
    return RequestResult::refuse("not_in_training_area");
  }
  move_to_exit(world, connection);
  return RequestResult::ok({{"reason", ""}});
}

} // namespace kasdor
