/*
 * Plans a walk from the player's current position to a requested point and stores the path in the
 * session. The session changes only after a path is found, so a refused request leaves an earlier
 * walk as it was. Both kinds of reply carry the request's seq.
 */
#include "server/managers/movement_manager.hpp"

#include <cmath>

#include "platform/clock.hpp"
#include "platform/readers.hpp"
#include "server/entities/player_session.hpp"
#include "server/world/client_connection.hpp"
#include "server/world/map_instance.hpp"
#include "server/world/occupancy.hpp"
#include "server/world/world.hpp"
#include "shared/config/tile_grid_config.hpp"
#include "shared/events/request_result.hpp"

namespace kasdor {

namespace {

constexpr double MAX_TARGET_COORDINATE = TileGridConfig::MAX_WORLD_COORDINATE;

} // namespace

Dictionary MovementManager::handle_move(World& world, ClientConnection& connection,
                                        const Dictionary& payload) {
  PlayerSession& session = *connection.session;
  const std::int64_t seq = readers::read_int(payload, "seq", 0);
  const Dictionary no_path = RequestResult::refuse("no_path", {{"seq", seq}});

  // Without a usable target_position the target stays the player's own position.
  Vector2 target = session.position;
  if (const Variant* given = payload.find("target_position"); given && given->is_vector2()) {
    // A non-finite or absurd point lies on no floor.
    target = given->as_vector2();
    // NaN compares false with the limit, so finiteness has to be tested separately.
    if (!readers::is_finite(target) || std::fabs(target.x) > MAX_TARGET_COORDINATE ||
        std::fabs(target.y) > MAX_TARGET_COORDINATE) {
      return no_path;
    }
  }
  std::shared_ptr<MapInstance> instance = world.get_map_instance(session.map_id);
  if (!instance)
    return no_path;

  const OccupancyMap occupied = Occupancy::build_occupied_tiles(*instance);
  std::vector<Vector2> path = Occupancy::find_path_dynamic(
      session.position, target, instance->movement_grid, occupied, session.entity_id);
  if (path.empty())
    return no_path;

  // Path, target, recalculation time and blocked streak are replaced together, so the new walk
  // does not inherit the old one's streak.
  session._cached_path = std::move(path);
  session._path_target = target;
  session._next_path_recalc_ms = Clock::now_ms() + Occupancy::PATH_RECALC_INTERVAL_MS;
  session._blocked_step_streak = 0;
  return RequestResult::ok({{"position", session.position}, {"seq", seq}});
}

} // namespace kasdor
