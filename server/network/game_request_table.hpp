#pragma once

#include <functional>
#include <string_view>

#include "platform/variant.hpp"

namespace kasdor {

class World;
class Scheduler;
struct ClientConnection;

// How the game server answers one request type: the feature's handler and the fixed reply
// type. A feature adds its rows in game_request_table.cpp when it is built; a type without a
// row is answered "unknown_request_type".
struct GameRequestRoute {
  // The scheduler is null when the game server runs without a simulation.
  using Handler = std::function<Dictionary(World&, ClientConnection&, const Dictionary& payload,
                                           Scheduler* scheduler)>;
  Handler handler;
  // The reply type; for a route with an error type, the reply type on "success" only.
  std::string_view reply_type;
  // Non-empty for handlers that answer a SuccessResult: the reply type when "success" is false.
  std::string_view error_reply_type;
  // An "ok" result is followed by a "world_snapshot" of the result's floor.
  bool snapshot_on_ok = false;
};

class GameRequestTable {
public:
  // Attacks and spells need the simulation's scheduler; without one they are answered
  // "simulation_not_wired" and their handlers are not called.
  static bool needs_scheduler(std::string_view type);
  // Null for a type without a route ("ping_request" and "snapshot_request" are the game
  // server's own and have none).
  static const GameRequestRoute* find(std::string_view type);
};

} // namespace kasdor
